// The steps between an operation's battles as the runner takes them: the
// strip cut with its units, zones and flags, the units carried back and
// tended, a reserve committed, a strip without one side ending the
// operation, and a game saved between or during battles going on as the
// unsaved one does.

#include "engine/FileTestFolder.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "battle/GameFile.h"
#include "battle/Reinforcement.h"
#include "battle/UnitList.h"
#include "battle/VictoryFlag.h"
#include "engine/GFile.h"
#include "map/Map.h"
#include "scenarios/OperationFixture.h"
#include "tools/scenarios/BattleRunner.h"
#include "tools/scenarios/OperationRunner.h"
#include "units/Infantry.h"
#include "units/Unit.h"
#include "units/UnitFactory.h"
#include "WholeBattleTurns.h"

namespace {

constexpr uint16_t kSeed = 4407;
constexpr int32_t kAssaultGun = 17; // the reserve's vehicle type in the demo operation

int32_t CountUnits(Campaign* op, Battle* battle) {
    int32_t n = op->mUnits->GetCount() + op->mOpUnitsB->GetCount();
    for (int32_t s = 0; s < 2; ++s)
        for (int32_t k = 0; k < op->mReinforcements[s].GetCount(); ++k)
            n += static_cast<Reinforcement*>(op->mReinforcements[s].GetObjectA(k))->mUnits->GetCount();
    return n + (battle && battle->mUnits ? battle->mUnits->GetCount() : 0);
}

// Plays an operation to its end and gives, per battle, the digests of its
// turns and the digest after its steps.
std::vector<std::string> PlayToEnd(OperationRunner* runner, int32_t turns) {
    std::vector<std::string> digests;
    runner->LimitTurns(turns);
    std::string error;
    while (!runner->Over()) {
        OperationBattle b;
        if (!runner->PlayBattle(&b, &error)) {
            ADD_FAILURE() << error;
            break;
        }
        for (const RunnerTurn& t : b.turns)
            digests.push_back(t.battleDigest);
        digests.push_back(b.stepDigest);
    }
    return digests;
}

// The test operation from its first battle to its end, two turns a battle.
std::vector<std::string> PlayTestOperationToEnd() {
    Campaign* op = MakeTestOperation();
    if (!op) {
        ADD_FAILURE() << "no test operation";
        return {};
    }
    OperationRunner runner;
    runner.Adopt(op, nullptr, kSeed);
    return PlayToEnd(&runner, 2);
}

// A copy of the operation and its battle through a saved game.
void SaveAndLoad(Campaign* op, Battle* battle, Campaign** opCopy, Battle** battleCopy) {
    GFile file;
    ASSERT_TRUE(file.ITempFile(false));
    GameFileState state;
    state.players = 1;
    state.side = kAxis;
    state.scenarioName = op->mTitle;
    Battle* kept = gBattle;
    gBattle = battle;
    WriteGameFile(&file, &state, battle, op);
    gBattle = kept;
    file.Rewind();
    GameFileContents contents;
    ASSERT_EQ(ReadGameFile(&file, &state, &contents, {}), kGameFileLoaded);
    *opCopy = contents.campaign;
    *battleCopy = contents.battle;
}

// How far off the middle of the screen (degrees from the camera's heading,
// seen from the eye 270 m behind its focus at the opening height) a side's
// fighting units stand as the battle opens, taken at their mean place.
double OwnUnitsOffTheMiddle(Battle* battle, int32_t side) {
    const Map* map = battle->mMap;
    const double h = map->mCameraHeading[side], c = std::cos(h), s = std::sin(h);
    const double ex = map->mCameraX[side] - 270.0 * c, ey = map->mCameraY[side] - 270.0 * s;
    double x = 0.0, y = 0.0;
    int32_t all = 0;
    for (int32_t i = 0; i < battle->mUnits->GetCount(); ++i) {
        const Unit* u = battle->mUnits->GetUnit(i);
        if (u->GetAffiliation() != side || (u->mUnitType != kUnitInfantry && u->mUnitType != kUnitVehicle) ||
            !u->mActive || u->mSurrendered || u->mTransport)
            continue;
        x += u->mX, y += u->mY, ++all;
    }
    if (all == 0) return 0.0;
    const double dx = x / all - ex, dy = y / all - ey;
    return std::fabs(std::atan2(-dx * s + dy * c, dx * c + dy * s)) * 180.0 / 3.14159265;
}

} // namespace

TEST(OperationSteps, TheStripIsCutWithItsUnitsZonesAndFlags) {
    Campaign* op = MakeTestOperation();
    ASSERT_NE(op, nullptr);
    op->mFoxholeAllowance = 4;
    OperationRunner runner;
    runner.Adopt(op, nullptr, kSeed);
    Battle* b = runner.GetBattle();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mMap->mFoxholeAllowance, 4); // the defender's foxholes, all still to place
    EXPECT_EQ(b->mMap->mFoxholesLeft, 4);
    EXPECT_EQ(b->mMap->mWidth, 32);
    EXPECT_EQ(b->mMap->mHeight, op->mMap->mHeight);
    EXPECT_EQ(op->mSleeveOffsetX, 2);
    EXPECT_EQ(b->mTimeOfDay, kMorning);
    EXPECT_EQ(b->mLastTurn, kOperationBattleTurns);
    EXPECT_TRUE(b->mSetupPhase);
    // Every unit of the operation map stands in the strip: all of them
    // fight, on the strip's own ground, and the reserve waits.
    EXPECT_EQ(op->mUnits->GetCount(), 0);
    int32_t sides[2] = {0, 0};
    for (int32_t i = 0; i < b->mUnits->GetCount(); ++i) {
        Unit* u = b->mUnits->GetUnit(i);
        EXPECT_TRUE(b->mMap->OnMap(u->mX, u->mY));
        ++sides[u->GetAffiliation()];
    }
    EXPECT_EQ(sides[0], 7); // hecken's platoon with its MG team
    EXPECT_EQ(sides[1], 8);
    EXPECT_EQ(op->mReinforcements[1].GetCount(), 1);
    // The first Allied rifleman stood at 120 m of the operation map.
    EXPECT_FLOAT_EQ(b->mUnits->GetUnit(0)->mX, 120.0f - 40.0f);
    // The zones: the attacker's behind the front line, the defender's beyond.
    const Map* m = b->mMap;
    EXPECT_EQ(m->GetSquare(0, 5)->mSetupZone, 1);
    EXPECT_EQ(m->GetSquare(15, 5)->mSetupZone, 1);
    EXPECT_EQ(m->GetSquare(16, 5)->mSetupZone, 0);
    EXPECT_EQ(m->GetSquare(17, 5)->mSetupZone, 4);
    EXPECT_EQ(m->GetSquare(31, 5)->mSetupZone, 4);
    ASSERT_EQ(b->mFlags.GetCount(), 3);
    EXPECT_FLOAT_EQ(static_cast<VictoryFlag*>(b->mFlags.GetObjectA(0))->mX, 560.0f - 40.0f);
    EXPECT_EQ(m->mBuildings->GetCount(), op->mMap->mBuildings->GetCount());
}

// The next battle takes each side's own fanaticism setting of the operation.
TEST(OperationSteps, TheNextBattleTakesEachSidesOwnFanaticism) {
    for (const auto& levels : {std::pair{1, 2}, std::pair{2, 0}}) {
        Campaign* op = MakeTestOperation();
        ASSERT_NE(op, nullptr);
        op->mFanaticism[0] = levels.first;
        op->mFanaticism[1] = levels.second;
        OperationRunner runner;
        runner.Adopt(op, nullptr, kSeed);
        Battle* b = runner.GetBattle();
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->mFanaticism[0], levels.first);
        EXPECT_EQ(b->mFanaticism[1], levels.second);
    }
}

// The battle's file holds neither the region nor the rarity mode: each
// battle cut from the operation, the first and the next, takes the
// operation's. Region 3 and mode 1 differ from a fresh battle's, from each
// other and from the foxhole allowance.
TEST(OperationSteps, EachBattleTakesTheOperationsRegionAndRarityMode) {
    Campaign* op = MakeTestOperation();
    ASSERT_NE(op, nullptr);
    op->mRegion = 3;
    op->mRarityMode = 1;
    op->mFoxholeAllowance = 4;
    OperationRunner runner;
    runner.Adopt(op, nullptr, kSeed);
    runner.LimitTurns(1);
    for (int32_t battle = 1; battle <= 2; ++battle) {
        Battle* b = runner.GetBattle();
        ASSERT_NE(b, nullptr) << "battle " << battle;
        ASSERT_EQ(op->mTurn, battle);
        EXPECT_EQ(b->mRegion, 3) << "battle " << battle;
        EXPECT_EQ(b->mRarityMode, 1) << "battle " << battle;
        OperationBattle played;
        std::string error;
        ASSERT_TRUE(runner.PlayBattle(&played, &error)) << error;
    }
}

TEST(OperationSteps, UnitsComeBackTendedAndTheReserveCommits) {
    Campaign* op = MakeTestOperation();
    ASSERT_NE(op, nullptr);
    OperationRunner runner;
    runner.Adopt(op, nullptr, kSeed);
    const int32_t units = CountUnits(op, runner.GetBattle());
    runner.LimitTurns(3);
    OperationBattle first;
    std::string error;
    ASSERT_TRUE(runner.PlayBattle(&first, &error)) << error;
    EXPECT_EQ(first.number, 1);
    EXPECT_EQ(first.turns.size(), 3u);
    EXPECT_EQ(op->mTurn, 2);
    Battle* next = runner.GetBattle();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->mTimeOfDay, kMidday);
    // No unit is made or lost by the steps: fighting, held out, lost for
    // good or waiting in reserve.
    EXPECT_EQ(CountUnits(op, next), units);
    // A unit that fights again starts with its casualties made lasting
    // and no orders left over.
    for (int32_t i = 0; i < next->mUnits->GetCount(); ++i) {
        Unit* u = next->mUnits->GetUnit(i);
        EXPECT_TRUE(u->mActive);
        EXPECT_FALSE(u->mSurrendered);
        EXPECT_EQ(u->mOldCasualties, u->mCasualties > 0 ? u->mCasualties : u->mOldCasualties);
        EXPECT_EQ(u->mNrWaypoints, 0);
        EXPECT_TRUE(next->mMap->OnMap(u->mX, u->mY));
    }
    // The losses of the battle went into the totals of both sides.
    EXPECT_EQ(op->mSideLosses[0][0] + op->mSideLosses[1][0],
              op->mTotals[0][0] + op->mTotals[0][1] + op->mTotals[1][0] + op->mTotals[1][1]);
}

TEST(OperationSteps, FortificationsButTrenchesStayBetweenBattles) {
    Campaign* op = MakeTestOperation();
    ASSERT_NE(op, nullptr);
    // Wire and a trench where the first unit stands, in the strip.
    const Unit* beside = op->mUnits->GetUnit(0);
    for (InanimateType kind : {kInanimateWire, kInanimateTrenches, kInanimateDaisyChain}) {
        Unit* item = MakeUnit(kUnitInanimate, kind, beside->mForce, 2, 0, 100);
        item->mX = beside->mX + kind;
        item->mY = beside->mY;
        item->SetIDCode('Z', 1, kind);
        item->AssignID();
        op->mUnits->Add(item);
    }
    OperationRunner runner;
    runner.Adopt(op, nullptr, kSeed);
    runner.LimitTurns(1);
    OperationBattle first;
    std::string error;
    ASSERT_TRUE(runner.PlayBattle(&first, &error)) << error;
    std::vector<int32_t> kinds;
    for (UnitList* list : {op->mUnits, runner.GetBattle()->mUnits})
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (list->GetUnit(i)->mUnitType == kUnitInanimate) kinds.push_back(list->GetUnit(i)->mSubtype);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int32_t>{kInanimateWire, kInanimateDaisyChain}));
}

TEST(OperationSteps, ARemnantReserveCommitsByTheTable) {
    // The Allies attack with nearly nothing left beside a reserve of their
    // own strength: their ratio is below 1.8, so row 0 commits at once.
    Campaign* op = MakeTestOperation();
    ASSERT_NE(op, nullptr);
    gCampaign = op;
    for (int32_t i = 0; i < op->mUnits->GetCount(); ++i) {
        Unit* u = op->mUnits->GetUnit(i);
        if (u->GetAffiliation() == 1 && u->mX > 110.0f) u->mSurrendered = true;
    }
    op->CrunchData();
    EXPECT_EQ(op->mReinforcements[1].GetCount(), 0);
    int32_t arrived = 0;
    for (int32_t i = 0; i < op->mUnits->GetCount(); ++i) {
        Unit* u = op->mUnits->GetUnit(i);
        if (u->GetAffiliation() == 1 && u->mX < 200.0f && u->mHeading == 0.0f && !u->mSurrendered) ++arrived;
    }
    EXPECT_GE(arrived, 2);
    gCampaign = nullptr;
    delete op;
}

TEST(OperationSteps, ACrewTakesItsGunBackOutsideItsOwnZoneOrItIsLost) {
    // Two German units stand for a gun and the crew that left it: the gun
    // out of action, the crew still in being. A gun knocked out in the
    // battle stays lost wherever it lies.
    for (const auto& [gunX, knockedOut] : {std::pair{300.0f, false}, {600.0f, false}, {300.0f, true}}) {
        Campaign* op = MakeTestOperation();
        ASSERT_NE(op, nullptr);
        gCampaign = op;
        Unit* gun = nullptr;
        Unit* crew = nullptr;
        for (int32_t i = 0; i < op->mUnits->GetCount(); ++i) {
            Unit* u = op->mUnits->GetUnit(i);
            if (u->GetAffiliation() != 0 || u->mUnitType != kUnitInfantry) continue;
            if (!gun)
                gun = u;
            else if (!crew)
                crew = u;
        }
        ASSERT_NE(crew, nullptr);
        gun->mX = gunX;
        gun->mActive = false;
        gun->mGunKnockedOut = knockedOut;
        gun->mCasualties = gun->GetOriginalNrMen();
        crew->mAbandonedVehicle = gun;
        crew->mCasualties = crew->GetOriginalNrMen() - 2;
        const int32_t crewMen = 2;
        op->CrunchData();
        if (gunX == 300.0f && !knockedOut) {
            // Between the lines: the crew takes it back, and its men are in
            // the gun alone: the crew is no longer a unit of the operation.
            EXPECT_TRUE(gun->mActive);
            EXPECT_GE(op->mUnits->IndexOf(gun), 0);
            EXPECT_EQ(gun->GetOriginalNrMen() - gun->mCasualties, crewMen);
            EXPECT_LT(op->mUnits->IndexOf(crew), 0) << "the same men in two units";
            EXPECT_FALSE(crew->mActive);
        } else {
            // In its own side's set-up zone, or knocked out: lost for good.
            EXPECT_TRUE(gun->mGunKnockedOut);
            EXPECT_LT(op->mUnits->IndexOf(gun), 0);
            EXPECT_GE(op->mOpUnitsB->IndexOf(gun), 0);
        }
        gCampaign = nullptr;
        delete op;
    }
}

// Two crews side by side in the list take their guns back and leave it:
// the unit after them is still tended like every other, once.
TEST(OperationSteps, CrewsLeavingTheListSideBySidePassNoUnitOver) {
    Campaign* op = MakeTestOperation();
    ASSERT_NE(op, nullptr);
    gCampaign = op;
    std::vector<Unit*> germans;
    for (int32_t i = 0; i < op->mUnits->GetCount(); ++i) {
        Unit* u = op->mUnits->GetUnit(i);
        if (u->GetAffiliation() == 0 && u->mUnitType == kUnitInfantry && u->GetOriginalNrMen() >= 3)
            germans.push_back(u);
    }
    ASSERT_GE(germans.size(), 5u);
    Unit* guns[2] = {germans[0], germans[1]};
    Unit* crews[2] = {germans[2], germans[3]};
    Unit* after = germans[4];
    // The two crews and the unit after them at the list's end, in this order.
    for (Unit* u : {crews[0], crews[1], after}) {
        op->mUnits->DeleteIndex(op->mUnits->IndexOf(u), false);
        op->mUnits->Add(u);
    }
    for (int32_t k = 0; k < 2; ++k) {
        guns[k]->mX = 300.0f + 20.0f * k; // between the lines
        guns[k]->mActive = false;
        guns[k]->mCasualties = guns[k]->GetOriginalNrMen();
        crews[k]->mAbandonedVehicle = guns[k];
        crews[k]->mCasualties = crews[k]->GetOriginalNrMen() - 2;
    }
    // Every unit that stays has a man down in this battle.
    std::vector<Unit*> staying;
    for (int32_t i = 0; i < op->mUnits->GetCount(); ++i) {
        Unit* u = op->mUnits->GetUnit(i);
        if (u == crews[0] || u == crews[1] || u == guns[0] || u == guns[1]) continue;
        if (u->mUnitType == kUnitInanimate || !u->mActive || u->GetOriginalNrMen() < 2) continue;
        u->mCasualties = 1;
        u->mOldCasualties = 0;
        staying.push_back(u);
    }
    op->CrunchData();
    for (int32_t k = 0; k < 2; ++k) {
        EXPECT_TRUE(guns[k]->mActive) << "gun " << k;
        EXPECT_LT(op->mUnits->IndexOf(crews[k]), 0) << "crew " << k;
    }
    ASSERT_GE(op->mUnits->IndexOf(after), 0);
    for (size_t i = 0; i < staying.size(); ++i) {
        Unit* u = staying[i];
        if (op->mUnits->IndexOf(u) < 0) continue;
        // Tended: the man is back, or a lasting loss.
        EXPECT_LE(u->mCasualties, 1) << "unit " << i;
        EXPECT_EQ(u->mOldCasualties, u->mCasualties) << "unit " << i << (u == after ? " (after the crews)" : "");
    }
    gCampaign = nullptr;
    delete op;
}

TEST(OperationSteps, AStripWithoutOneSideEndsTheOperation) {
    Campaign* op = MakeTestOperation();
    ASSERT_NE(op, nullptr);
    // The Axis platoon is gone from the map before the first battle.
    for (int32_t i = op->mUnits->GetCount() - 1; i >= 0; --i)
        if (op->mUnits->GetUnit(i)->GetAffiliation() == 0)
            op->mOpUnitsB->Add(op->mUnits->GetUnit(i)), op->mUnits->DeleteIndex(i, false);
    OperationRunner runner;
    runner.Adopt(op, nullptr, kSeed);
    EXPECT_EQ(runner.GetBattle(), nullptr);
    EXPECT_TRUE(op->Over());
    EXPECT_TRUE(runner.Over());
    OperationBattle b;
    std::string error;
    EXPECT_FALSE(runner.PlayBattle(&b, &error));
}

// The steps copy the operation, the strip's map and the battle in memory:
// a temporary folder that takes no file (/proc refuses one even to root)
// neither stops the operation nor changes a battle it cuts.
TEST(OperationSteps, AFolderThatTakesNoTemporaryFileChangesNoStep) {
    const std::vector<std::string> asItIs = PlayTestOperationToEnd();
    ASSERT_GE(asItIs.size(), 5u);
    Campaign* op = MakeTestOperation();
    ASSERT_NE(op, nullptr);
    const char* was = std::getenv("TMPDIR");
    const std::string kept = was ? was : "";
    setenv("TMPDIR", "/proc", 1);
    GFile probe;
    const bool made = probe.ITempFile(false);
    std::vector<std::string> refused;
    {
        OperationRunner runner;
        runner.Adopt(op, nullptr, kSeed);
        if (runner.GetBattle()) refused = PlayToEnd(&runner, 2);
    }
    if (was)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_FALSE(made) << "the temporary folder took a file";
    // Every battle is cut, fought and stepped from as with a working folder.
    EXPECT_EQ(refused, asItIs);
}

TEST(OperationSteps, AGameSavedBetweenOrDuringBattlesGoesOnAlike) {
    // The whole operation, short battles, as one run.
    const std::vector<std::string> whole = PlayTestOperationToEnd();
    ASSERT_GE(whole.size(), 5u);
    // Saved right after the steps to battle 2 (its set-up), loaded, played on.
    {
        Campaign* op = MakeTestOperation();
        OperationRunner runner;
        runner.Adopt(op, nullptr, kSeed);
        runner.LimitTurns(2);
        OperationBattle first;
        std::string error;
        ASSERT_TRUE(runner.PlayBattle(&first, &error)) << error;
        Campaign* opCopy = nullptr;
        Battle* battleCopy = nullptr;
        SaveAndLoad(op, runner.GetBattle(), &opCopy, &battleCopy);
        ASSERT_NE(opCopy, nullptr);
        ASSERT_NE(battleCopy, nullptr);
        EXPECT_EQ(OperationFileDigest(opCopy, battleCopy), first.stepDigest);
        OperationRunner again;
        again.Adopt(opCopy, battleCopy, kSeed);
        std::vector<std::string> rest = PlayToEnd(&again, 2);
        std::vector<std::string> expected(whole.begin() + 3, whole.end());
        EXPECT_EQ(rest, expected);
    }
    // Saved after the first turn of battle 2: every load of it goes on
    // alike to the operation's end (the runner keeps the Axis plan of its
    // own outside the file, so a load is compared with a load).
    {
        Campaign* op = MakeTestOperation();
        OperationRunner runner;
        runner.Adopt(op, nullptr, kSeed);
        runner.LimitTurns(2);
        OperationBattle first, second;
        std::string error;
        ASSERT_TRUE(runner.PlayBattle(&first, &error)) << error;
        ASSERT_TRUE(runner.PlayTurns(1, &second, &error)) << error;
        std::vector<std::string> runs[2];
        for (auto& run : runs) {
            Campaign* opCopy = nullptr;
            Battle* battleCopy = nullptr;
            SaveAndLoad(op, runner.CurrentBattle(), &opCopy, &battleCopy);
            ASSERT_NE(battleCopy, nullptr);
            EXPECT_FALSE(battleCopy->mSetupPhase);
            EXPECT_EQ(opCopy->mTurn, 2);
            OperationRunner again;
            again.Adopt(opCopy, battleCopy, kSeed);
            OperationBattle resumed;
            ASSERT_TRUE(again.PlayTurns(1, &resumed, &error)) << error;
            ASSERT_TRUE(again.FinishBattle(&resumed, &error)) << error;
            run.push_back(resumed.turns.at(0).battleDigest);
            run.push_back(resumed.stepDigest);
            for (const std::string& d : PlayToEnd(&again, 2))
                run.push_back(d);
        }
        EXPECT_EQ(runs[0].size(), 3u); // its last turn, the steps, and the night
        EXPECT_EQ(runs[0], runs[1]);
    }
}

TEST(OperationSteps, TheRunnerPlaysTheOperationFileToItsEnd) {
    FileTestFolder folder;
    Campaign* made = MakeTestOperation();
    ASSERT_NE(made, nullptr);
    const std::string path = folder.File("hecken.mvh");
    ASSERT_TRUE(WriteTestOperation(made, path));
    delete made;
    OperationRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Load(path, &error)) << error;
    std::vector<OperationBattle> battles;
    while (!runner.Over()) {
        OperationBattle b;
        ASSERT_TRUE(runner.PlayBattle(&b, &error)) << error;
        battles.push_back(b);
    }
    ASSERT_EQ(battles.size(), 3u);
    EXPECT_EQ(battles[0].timeOfDay, kMorning);
    EXPECT_EQ(battles[1].timeOfDay, kMidday);
    // Battle 3 is a night: nobody chose to fight, so it ends after its set-up.
    EXPECT_EQ(battles[2].timeOfDay, kNight);
    EXPECT_TRUE(battles[2].turns.empty());
    EXPECT_TRUE(battles[2].stepDigest.empty());
    EXPECT_TRUE(runner.GetCampaign()->Over());
    for (const OperationBattle& b : battles) {
        EXPECT_GE(b.grade, -4);
        EXPECT_LE(b.grade, 4);
    }
    // Pinned: the file after each step and each battle's last turn.
    EXPECT_EQ(battles[0].stepDigest, "a665cbed8a9d005a28897a76e7a2bad83d81a6428fef8fc7e344812ad793426e");
    EXPECT_EQ(battles[1].stepDigest, "485a2645045a82aca44714826722f49a8be7df760abcec05b7dacaee685173f8");
    EXPECT_EQ(battles[0].turns.back().battleDigest,
              "06a182932f9d9b8edabf90c5a2224ca77056030302aae7e43f8828f53cbb8406");
    EXPECT_EQ(battles[1].turns.back().battleDigest,
              "cb82e8f7eaf52ba59ce60c8ac7c22d1f4a7052141c71fe395e485ada121ab7f5");
    // The front moved forward twice and the night kept it.
    EXPECT_EQ(battles[0].frontLine, 24);
    EXPECT_EQ(battles[1].frontLine, 30);
    EXPECT_EQ(battles[2].frontLine, 30);
}

// The shipped demo operation, as dm_run plays it: a night that passes, the
// morning and midday fought to their ends by the computer on both sides.
TEST(DemoOperation, TheRunnerPlaysItFromItsFirstBattleToItsGrade) {
    ASSERT_TRUE(DecryptData());
    OperationRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/mortain.mvh", &error)) << error;
    Campaign* op = runner.GetCampaign();
    const int32_t units = CountUnits(op, runner.CurrentBattle());
    std::vector<OperationBattle> battles;
    while (!runner.Over()) {
        // Each battle opens with either side's camera on its own units.
        for (const int32_t side : {kAxis, kAllies})
            EXPECT_LT(OwnUnitsOffTheMiddle(runner.CurrentBattle(), side), 10.0)
                << "battle " << battles.size() + 1 << " side " << side;
        OperationBattle b;
        ASSERT_TRUE(runner.PlayBattle(&b, &error)) << error;
        battles.push_back(b);
        // Nothing goes missing; crews that bailed out are units of their own.
        if (runner.CurrentBattle()) {
            EXPECT_GE(CountUnits(op, runner.CurrentBattle()), units);
        }
    }
    ASSERT_EQ(battles.size(), 3u);
    EXPECT_EQ(battles[0].timeOfDay, kNight);
    EXPECT_EQ(battles[1].timeOfDay, kMorning);
    EXPECT_EQ(battles[2].timeOfDay, kMidday);
    EXPECT_EQ(battles[1].turns.size(), static_cast<size_t>(kOperationBattleTurns));
    EXPECT_EQ(battles[2].turns.size(), static_cast<size_t>(kOperationBattleTurns));
    EXPECT_EQ(battles[0].frontLine, 40); // the night kept the front
    EXPECT_EQ(battles[1].frontLine, 52);
    EXPECT_EQ(battles[2].frontLine, 52);
    // The Allies hold the village and the bridge before a shot is fired. In
    // the morning the Axis takes one of them and wins the battle, narrowly,
    // on the heavier losses it inflicts; at midday the Americans hold one
    // again, the Axis none, and the Allies win the day and the operation.
    EXPECT_EQ(battles[0].grade, 4);
    EXPECT_EQ(battles[1].grade, -1);
    EXPECT_EQ(battles[1].flagsHeld[kAxis], 1);
    EXPECT_EQ(battles[1].flagsHeld[kAllies], 0);
    EXPECT_EQ(battles[2].grade, 4);
    EXPECT_EQ(battles[2].flagsHeld[kAxis], 0);
    EXPECT_EQ(battles[2].flagsHeld[kAllies], 1);
    EXPECT_TRUE(op->Over());
    // A neutral flag counts for nobody: each side holds the flags the report
    // names it the holder of, and the score beside the flags is the
    // operation's own (the last battle's is where the operation ended).
    bool neutral = false;
    for (const OperationBattle& b : battles) {
        int32_t held[2] = {0, 0};
        for (const OperationBattle::Flag& f : b.flags)
            if (f.holder >= 0)
                ++held[f.holder];
            else
                neutral = true;
        EXPECT_EQ(b.flagsHeld[kAxis], held[kAxis]) << "battle " << b.number;
        EXPECT_EQ(b.flagsHeld[kAllies], held[kAllies]) << "battle " << b.number;
    }
    EXPECT_TRUE(neutral);
    for (const int32_t side : {kAxis, kAllies}) {
        EXPECT_EQ(battles[2].menInflicted[side], op->mSideLosses[side][0]) << "side " << side;
        EXPECT_EQ(battles[2].materialInflicted[side], op->mSideLosses[side][1]) << "side " << side;
    }
    EXPECT_EQ(battles[0].stepDigest, "12e0fbeae8d8aad6262e4f5078301874b94241eeced163073bf7256d73003867");
    EXPECT_EQ(battles[1].stepDigest, "5926d6725f9227fb7e1355f4c17b265937c5cec91093644c96a8e61523a3eb1d");
    EXPECT_EQ(battles[1].turns.back().battleDigest,
              "6580a4c9e1f81e2b8f673e4116f19a06a014b14fa5e762da88fb30cce2e186f2");
    EXPECT_EQ(battles[2].turns.back().battleDigest,
              "9b198aa8c3a49fc634c4beb16caa24826810dc01fcc7c661844badb2549141d2");
}

// The demo operation played by the runner with the sides given planned
// (with the computer's experience bonus when one is) and the other giving
// no orders: each battle's report. A seed other than 0 replaces the file's.
// Under the sanitizers each battle plays its first turns (WholeBattleTurns.h):
// the operation must still reach its end, and who wins it is checked where
// its battles play whole.
std::vector<OperationBattle> PlayDemoOperation(bool planAxis, bool planAllies, int32_t bonus,
                                               uint16_t seed = 0) {
    OperationRunner runner;
    if (kWholeBattleTurns > 0) runner.LimitTurns(kWholeBattleTurns);
    if (seed != 0) runner.OverrideSeed(seed);
    runner.PlanSides(planAxis, planAllies);
    runner.SetComputerBonus(bonus);
    std::vector<OperationBattle> battles;
    std::string error;
    if (!runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/mortain.mvh", &error)) return battles;
    while (!runner.Over()) {
        OperationBattle b;
        if (!runner.PlayBattle(&b, &error)) return {};
        battles.push_back(b);
    }
    return battles;
}

// An Axis that wins both day battles (the flags and the heavier losses)
// wins the operation; the Allies, who lose them, lose it. Planned on both
// sides, the Axis is the stronger with seed 10.
TEST(DemoOperation, TheAxisWinningItsBattlesWinsTheOperation) {
    ASSERT_TRUE(DecryptData());
    const std::vector<OperationBattle> battles = PlayDemoOperation(true, true, 0, 10);
    ASSERT_EQ(battles.size(), 3u);
    if (kWholeBattleTurns > 0) return; // the outcome of whole battles only
    EXPECT_EQ(battles[0].grade, 4); // the night passes: the Allies hold the village and the bridge
    for (size_t i = 1; i < battles.size(); ++i) {
        EXPECT_LT(battles[i].grade, 0) << "battle " << battles[i].number;
        EXPECT_GT(battles[i].menInflicted[kAxis], 0);
    }
    EXPECT_EQ(battles[1].flagsHeld[kAllies], 0);
    EXPECT_EQ(battles.back().grade, -4);
}

// The computer on both sides, at a few seeds: who wins the operation (its
// last grade) and the flags the Axis holds at each day battle's end. Either
// side wins some, as the flags stand when midday ends: the Allies where
// they hold one again, the Axis where it holds a flag and they none.
TEST(DemoOperation, EitherSideWinsAtSomeSeedsWithTheComputerOnBoth) {
    ASSERT_TRUE(DecryptData());
    struct Case {
        uint16_t seed;
        int32_t grade;           // the operation's last grade (below 0: the Axis wins)
        int32_t axisFlags[2];    // briefed flags the Axis holds after the morning, at midday
        const char* why;
    } cases[] = {
        {20, 4, {1, 0}, "the Axis takes a flag in the morning; at midday the Americans take one back"},
        {40, -1, {0, 1}, "the Axis holds no flag after the morning and one at midday, the Americans none"},
        {10, -4, {2, 2}, "the Axis takes both flags in the morning and holds both at midday"},
    };
    for (const Case& c : cases) {
        const std::vector<OperationBattle> battles = PlayDemoOperation(true, true, 0, c.seed);
        ASSERT_EQ(battles.size(), 3u) << "seed " << c.seed;
        if (kWholeBattleTurns > 0) continue; // the outcome of whole battles only
        EXPECT_EQ(battles.back().grade, c.grade) << "seed " << c.seed << ": " << c.why;
        for (int day = 0; day < 2; ++day)
            EXPECT_EQ(battles[day + 1].flagsHeld[kAxis], c.axisFlags[day])
                << "seed " << c.seed << " battle " << day + 2 << ": " << c.why;
    }
}

// Allies holding every battle against an attack that gives no orders win
// the operation.
TEST(DemoOperation, TheAlliesHoldingTheirBattlesWinTheOperation) {
    ASSERT_TRUE(DecryptData());
    const std::vector<OperationBattle> battles = PlayDemoOperation(false, true, 0);
    ASSERT_EQ(battles.size(), 3u);
    if (kWholeBattleTurns > 0) return; // the outcome of whole battles only
    for (const OperationBattle& b : battles)
        EXPECT_EQ(b.grade, 4) << "battle " << b.number;
    EXPECT_EQ(battles.back().flagsHeld[kAxis], 0);
}

// The experience bonus reaches every battle the operation cuts, as the
// sides screen gives it to the operation; without it the file's own stays.
TEST(DemoOperation, TheComputerBonusReachesEveryBattle) {
    ASSERT_TRUE(DecryptData());
    for (const int32_t bonus : {-1, 2}) {
        OperationRunner runner;
        runner.PlanSides(true, false);
        runner.SetComputerBonus(bonus);
        runner.LimitTurns(1);
        std::string error;
        ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/mortain.mvh", &error)) << error;
        const int32_t expected = bonus < 0 ? 0 : bonus;
        EXPECT_EQ(runner.GetCampaign()->mComputerBonus, expected);
        while (!runner.Over()) {
            ASSERT_EQ(runner.CurrentBattle()->mComputerBonus, expected);
            OperationBattle b;
            ASSERT_TRUE(runner.PlayBattle(&b, &error)) << error;
        }
    }
}

// The demo operation's reserve comes in as one group of three assault guns:
// each battle of the operation, as the runner cuts it, has no two vehicles
// standing hull in hull.
TEST(DemoOperation, AnArrivingGroupsVehiclesStandApart) {
    ASSERT_TRUE(DecryptData());
    OperationRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/mortain.mvh", &error)) << error;
    runner.LimitTurns(1);
    int32_t arrived = 0;
    while (!runner.Over()) {
        OperationBattle b;
        ASSERT_TRUE(runner.PlayBattle(&b, &error)) << error;
        Battle* battle = runner.CurrentBattle();
        if (!battle || !battle->mUnits) continue;
        std::vector<Unit*> vehicles;
        for (int32_t i = 0; i < battle->mUnits->GetCount(); ++i) {
            Unit* u = battle->mUnits->GetUnit(i);
            if (u->mUnitType == kUnitVehicle && u->mOffMapState == 0) vehicles.push_back(u);
            arrived += u->mUnitType == kUnitVehicle && u->mSubtype == kAssaultGun;
        }
        for (size_t i = 0; i < vehicles.size(); ++i)
            for (size_t j = i + 1; j < vehicles.size(); ++j)
                EXPECT_FALSE(std::fabs(vehicles[i]->mX - vehicles[j]->mX) < 5.0f &&
                             std::fabs(vehicles[i]->mY - vehicles[j]->mY) < 5.0f)
                    << "two vehicles at " << vehicles[i]->mX << ", " << vehicles[i]->mY;
    }
    EXPECT_GE(arrived, 3) << "the reserve never came in";
}

namespace {

// How far a side's fighting units stand on average from an edge of the
// battle's map (metres).
double MeanDistanceFromEdge(const Battle* b, Affiliation side, Direction edge) {
    const double w = b->mMap->mWidthMetres, h = b->mMap->mHeightMetres;
    double sum = 0.0;
    int32_t n = 0;
    for (int32_t i = 0; i < b->mUnits->GetCount(); ++i) {
        const Unit* u = b->mUnits->GetUnit(i);
        if (u->GetAffiliation() != side || (u->mUnitType != kUnitInfantry && u->mUnitType != kUnitVehicle) ||
            !u->mActive || u->mOffMapState != 0)
            continue;
        const double d[4] = {u->mX, h - u->mY, w - u->mX, u->mY}; // West, North, East, South
        sum += d[edge];
        ++n;
    }
    return n ? sum / n : -1.0;
}

} // namespace

// Each battle of the demo operation as the game cuts it: at the set-up's
// end each side's home edge lies behind its own units, not the enemy's,
// and in each day battle the foremost German squad made to rout runs away
// from the Americans.
TEST(DemoOperation, EachSidesHomeEdgeLiesBehindItsOwnUnits) {
    ASSERT_TRUE(DecryptData());
    OperationRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/mortain.mvh", &error)) << error;
    int32_t routed = 0;
    while (!runner.Over()) {
        OperationBattle b;
        ASSERT_TRUE(runner.OpenBattle(&b, &error)) << error;
        Battle* battle = runner.CurrentBattle();
        ASSERT_TRUE(battle && battle->mMap && battle->mUnits);
        for (const Affiliation side : {kAxis, kAllies}) {
            const Direction home = battle->HomeMapEdge(side);
            EXPECT_LT(MeanDistanceFromEdge(battle, side, home), MeanDistanceFromEdge(battle, 1 - side, home))
                << "battle " << b.number << " side " << side << " edge " << home;
        }
        // The foremost German squad, pinned hard, routs: its goal lies
        // farther from the nearest American than the squad does.
        Infantry* squad = nullptr;
        for (int32_t i = 0; i < battle->mUnits->GetCount(); ++i) {
            Unit* u = battle->mUnits->GetUnit(i);
            if (u->GetAffiliation() == kAxis && u->mUnitType == kUnitInfantry && u->mActive &&
                u->mOffMapState == 0 && !u->mTransport && (!squad || u->mX < squad->mX))
                squad = static_cast<Infantry*>(u);
        }
        if (b.timeOfDay != kNight && squad) {
            auto nearestAmerican = [battle](float x, float y) {
                float best = 1e9f;
                for (int32_t i = 0; i < battle->mUnits->GetCount(); ++i) {
                    const Unit* u = battle->mUnits->GetUnit(i);
                    if (u->GetAffiliation() == kAllies && u->mActive && u->mOffMapState == 0)
                        best = std::min(best, std::hypot(u->mX - x, u->mY - y));
                }
                return best;
            };
            Battle* kept = gBattle;
            gBattle = battle;
            squad->CancelMovementOrders();
            const bool moved = squad->RoutMove(true, false);
            gBattle = kept;
            ASSERT_TRUE(moved) << "battle " << b.number;
            ASSERT_GE(squad->mNrWaypoints, 1);
            const Waypoint& goal = squad->mWaypoints[squad->mNrWaypoints - 1];
            EXPECT_GT(nearestAmerican(goal.mX, goal.mY), nearestAmerican(squad->mX, squad->mY))
                << "battle " << b.number;
            ++routed;
        }
        // Ended unplayed: the next battle is cut from the operation as it stands.
        ASSERT_TRUE(runner.FinishBattle(&b, &error)) << error;
    }
    EXPECT_GE(routed, 2);
}

// A game saved before a cut battle took its edges from the attack holds a
// fresh battle's (the Axis at home in the west): read, its battle takes the
// operation's, the Axis at home in the east it attacks from. A battle whose
// edges are not a fresh battle's keeps them.
TEST(DemoOperation, AnOldSavedBattleTakesTheOperationsEdges) {
    ASSERT_TRUE(DecryptData());
    OperationRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/mortain.mvh", &error)) << error;
    Campaign* op = runner.GetCampaign();
    Battle* battle = runner.CurrentBattle();
    ASSERT_EQ(op->mAttackDirection, kDirEast);
    const int32_t fresh[4] = {kAxis, 2, kAllies, 2}; // West, North, East, South
    std::copy(fresh, fresh + 4, battle->mEdgeOwner);
    Campaign* opCopy = nullptr;
    Battle* battleCopy = nullptr;
    SaveAndLoad(op, battle, &opCopy, &battleCopy);
    ASSERT_TRUE(opCopy && battleCopy);
    EXPECT_EQ(battleCopy->mEdgeOwner[kDirEast], kAxis);
    EXPECT_EQ(battleCopy->mEdgeOwner[kDirWest], kAllies);
    EXPECT_EQ(battleCopy->mEdgeOwner[kDirNorth], 2);
    EXPECT_EQ(battleCopy->mEdgeOwner[kDirSouth], 2);
    delete battleCopy;
    delete opCopy;

    const int32_t own[4] = {2, kAllies, 2, kAxis};
    std::copy(own, own + 4, battle->mEdgeOwner);
    SaveAndLoad(op, battle, &opCopy, &battleCopy);
    ASSERT_TRUE(opCopy && battleCopy);
    EXPECT_TRUE(std::equal(own, own + 4, battleCopy->mEdgeOwner));
    delete battleCopy;
    delete opCopy;
}

// A battle of the operation begins as a fresh battle does: nothing known of
// the enemy, no spot marker, no target nor what belongs to one, no exit,
// no order, no pause, no suppression; a squad that left over its own edge
// fights again.
TEST(OperationSteps, TheNextBattleBeginsWithNothingOfTheLastOneButItsMen) {
    Campaign* op = MakeTestOperation();
    ASSERT_NE(op, nullptr);
    OperationRunner runner;
    runner.Adopt(op, nullptr, kSeed);
    OperationBattle report;
    std::string error;
    ASSERT_TRUE(runner.OpenBattle(&report, &error)) << error;
    ASSERT_TRUE(runner.PlayTurns(1, &report, &error)) << error;
    Battle* b = runner.CurrentBattle();
    Unit* routed = nullptr;
    std::vector<Unit*> all;
    // The steps write the operation and read it back: a unit is found again
    // by its identity.
    auto identity = [](const Unit* u) {
        return std::vector<int32_t>{u->mUnitType, u->mSubtype, u->mSide, u->mPackedID, u->mNameIndex};
    };
    for (int32_t i = 0; i < b->mUnits->GetCount(); ++i) {
        Unit* u = b->mUnits->GetUnit(i);
        if (u->mUnitType != kUnitInfantry || !u->mActive) continue;
        all.push_back(u);
        u->mContactLevel = 5;
        u->mSpotMarker = true;
        u->mMarkerX = u->mX + 30.0f;
        u->mMarkerY = u->mY;
        u->mSuppression = 700.0f;
        u->mTargetDead = true;
        u->mAcquisition = 3;
        u->mShotsAtTarget = 4;
        u->mAlertCount = 900;
        u->mAimPause = 2.0f;
        u->mPauseCounter = 3;
        u->mCommandDelay = 20.0f;
        if (!routed && u->GetAffiliation() == kAllies && !u->mTransport) routed = u;
    }
    ASSERT_NE(routed, nullptr);
    routed->mOffMapState = 2; // off over its own edge, in being
    routed->mExiting = true;
    const std::vector<int32_t> routedIdentity = identity(routed);
    ASSERT_TRUE(runner.FinishBattle(&report, &error)) << error;
    Battle* next = runner.CurrentBattle();
    ASSERT_NE(next, nullptr);
    std::vector<Unit*> after;
    for (UnitList* list : {next->mUnits, runner.GetCampaign()->mUnits})
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (list->GetUnit(i)->mUnitType == kUnitInfantry) after.push_back(list->GetUnit(i));
    int32_t seen = 0;
    bool routedFights = false;
    for (Unit* u : after) {
        ++seen;
        routedFights |= identity(u) == routedIdentity;
        EXPECT_EQ(u->mContactLevel, kContactNone);
        EXPECT_FALSE(u->ShowsSpotMarker());
        EXPECT_EQ(u->SuppressionBand(), 0);
        EXPECT_FALSE(u->mTargetDead);
        EXPECT_EQ(u->mAcquisition, 0);
        EXPECT_EQ(u->mShotsAtTarget, 0);
        EXPECT_EQ(u->mAlertCount, 0);
        EXPECT_EQ(u->mAimPause, 0.0f);
        EXPECT_EQ(u->mPauseCounter, 0);
        EXPECT_EQ(u->mCommandDelay, 0.0f);
        EXPECT_FALSE(u->mExiting) << "a unit that left over its own edge never fires again";
    }
    EXPECT_GE(seen, 10);
    EXPECT_GE(all.size(), 10u);
    EXPECT_TRUE(routedFights);
}

// The demo operation's 57 mm gun abandoned while a crew of its name is
// already on the field (as a crew that took its gun back once stood beside
// it): no second crew leaves, and the gun stays with its men; a vehicle in
// the same place dies without a crew (ShotsInABattle).
TEST(DemoOperation, AGunWhoseCrewNameIsOnTheFieldKeepsItsMen) {
    ASSERT_TRUE(DecryptData());
    OperationRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/mortain.mvh", &error)) << error;
    Battle* b = runner.CurrentBattle();
    ASSERT_NE(b, nullptr);
    Battle* kept = gBattle;
    gBattle = b;
    Unit* gun = nullptr;
    for (int32_t i = 0; i < b->mUnits->GetCount() && !gun; ++i) {
        Unit* u = b->mUnits->GetUnit(i);
        if (u->mUnitType == kUnitInfantry && u->mActive && u->HasOrdnance(false, false)) gun = u;
    }
    ASSERT_NE(gun, nullptr);
    const int32_t casualties = gun->mCasualties;
    ASSERT_NE(gun->BailOut(false, false), nullptr);
    b->MergeNewUnits();
    gun->mActive = true;
    gun->mCasualties = casualties;
    const int32_t units = b->mUnits->GetCount();
    EXPECT_EQ(gun->BailOut(false, false), nullptr);
    b->MergeNewUnits();
    EXPECT_EQ(b->mUnits->GetCount(), units);
    EXPECT_TRUE(gun->mActive) << "the gun team dies with every man counted lost";
    EXPECT_EQ(gun->mCasualties, casualties);
    gBattle = kept;
}
