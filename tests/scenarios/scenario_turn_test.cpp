// Whole turns of the shipped scenarios through the headless runner: a turn's
// digests depend on the battle and the scenario's seed only, not on what ran
// before in the process; the first computed turn of each scenario gives its
// pinned digests. A deliberate change of the rules changes the pins in the
// same commit, which says why.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ScenarioPaths.h"
#include "WholeBattleTurns.h"
#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "engine/GFile.h"
#include "engine/GOLTA.h"
#include "engine/GParallel.h"
#include "platform/SoftThreads.h"
#include "tools/scenarios/BattleRunner.h"
#include "tools/scenarios/OrderScript.h"
#include "units/Hack.h"
#include "units/Unit.h"

namespace {

struct FirstTurn {
    bool computed = false;
    RunnerTurn turn;
};

// Loads the scenario with its script and computes its first turn; a build
// that computes no turn yet gives computed = false.
FirstTurn RunFirstTurn(const std::string& name, bool planBoth = false) {
    FirstTurn result;
    BattleRunner runner;
    if (planBoth) runner.PlanSides(true, true);
    std::string error;
    EXPECT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/" + name + ".mvg", &error)) << error;
    EXPECT_TRUE(runner.LoadScript(std::string(DM_SCENARIO_SOURCE_DIR) + "/" + name + ".orders", &error))
        << error;
    result.computed = runner.RunTurn(&result.turn, &error);
    if (!result.computed) {
        EXPECT_NE(error.find("computes no turn"), std::string::npos) << error;
    }
    return result;
}

// The first computed turn of each shipped scenario with its script.
struct Pinned {
    const char* name;
    const char* packets;
    const char* battle;
};
constexpr Pinned kPinned[] = {
    {"hecken", "396d396ecc0f96abfd50a0ad6103d5a22a134c4ac97c6700211de55b52802366",
     "e583dddd7d10cbcbbcd2b908d8a8ec511af887e213620bf86ad954058a0de1b5"},
    {"bruecke", "d998162349babcd7599c0b3890290761a6a0d29773062d2c8075d8d8e969f909",
     "8e37a058e38a411fddc255b658a6b116f6d80d38112b4707d1345c049fef3714"},
    {"panzer", "9cece7bf1e9b95df17ad124b4828d94136cccdfe9627e8fe37821f24a60363bb",
     "df55e026353086df76dabfb87f8eea0c440c080ed0ff20f3db5e67c255a4294c"},
    {"grossangriff", "79f153c4abd7af6a6238204f5d554588afe6d652d5daaaf391d5ec182c29194b",
     "9a372f4e86dd006a179d59d9266fbe2bdd55550434b9bdb84612607252ec08fd"},
    {"hatten", "7f0474190ebedee81b5eee4750529f1649b385fa71a56e50bdf06165d8ec41dc",
     "d818fa852ce9b90ac1d15f8c85f0d6f6a9c3a632510c96acd85b52f09579bb8f"},
};

} // namespace

TEST(ScenarioTurns, FirstTurnsGiveThePinnedDigests) {
    ASSERT_TRUE(DecryptData());
    for (const Pinned& pin : kPinned) {
        FirstTurn first = RunFirstTurn(pin.name);
        if (!first.computed) GTEST_SKIP() << "this build computes no turn";
        EXPECT_EQ(first.turn.packetDigest, pin.packets) << pin.name;
        EXPECT_EQ(first.turn.battleDigest, pin.battle) << pin.name;
    }
}

// The smaller scenarios play every turn with their scripts to the end
// (under the sanitizers their first turns, WholeBattleTurns.h).
TEST(ScenarioTurns, SmallScenariosPlayToTheirEnd) {
    ASSERT_TRUE(DecryptData());
    for (const char* name : {"hecken", "bruecke", "panzer", "hatten"}) {
        BattleRunner runner;
        std::string error;
        ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/" + name + ".mvg", &error)) << error;
        ASSERT_TRUE(runner.LoadScript(std::string(DM_SCENARIO_SOURCE_DIR) + "/" + name + ".orders", &error));
        const int32_t last = runner.GetBattle()->mLastTurn;
        int32_t turns = 0;
        while (!runner.Over() && turns <= last) {
            if (kWholeBattleTurns > 0 && turns == kWholeBattleTurns) break;
            RunnerTurn turn;
            if (!runner.RunTurn(&turn, &error)) {
                if (error.find("computes no turn") != std::string::npos) GTEST_SKIP() << error;
                FAIL() << name << ": " << error;
            }
            EXPECT_EQ(turn.turn, turns + 1);
            ++turns;
        }
        EXPECT_TRUE(runner.Over() || (kWholeBattleTurns > 0 && turns == kWholeBattleTurns)) << name;
        EXPECT_LE(turns, last) << name;
    }
}

TEST(ScenarioTurns, ATurnDependsOnlyOnTheBattleAndTheSeed) {
    ASSERT_TRUE(DecryptData());
    FirstTurn first = RunFirstTurn("hecken");
    if (!first.computed) GTEST_SKIP() << "this build computes no turn";
    // Draws and another scenario in between change nothing.
    for (int i = 0; i < 17; ++i)
        Random();
    RunFirstTurn("panzer");
    FirstTurn again = RunFirstTurn("hecken");
    EXPECT_EQ(again.turn.turn, 1);
    EXPECT_EQ(again.turn.packetDigest, first.turn.packetDigest);
    EXPECT_EQ(again.turn.battleDigest, first.turn.battleDigest);
    EXPECT_EQ(first.turn.packetDigest.size(), 64u);
}

// Spotting and the computer's candidate squares run on the simulation's
// threads; the thread count never changes a turn: the pinned digests hold
// for 1, 2, 3 and 8 threads, and so do turns where the computer plans both
// sides (which scores squares for every unit that moves to fight). On 2 and
// 3 threads every round is split, however few lines it traces (the small
// battles' rounds are otherwise left to one thread).
class ThreadCount : public ::testing::TestWithParam<Pinned> {};

TEST_P(ThreadCount, ChangesNoTurn) {
    ASSERT_TRUE(DecryptData());
    struct Reset {
        ~Reset() {
            SoftThreadPool::SetSimulationThreads(0);
            SetSplitEveryRound(false);
        }
    } reset;
    const Pinned& pin = GetParam();
    std::string planned;
    for (int32_t threads : {1, 2, 3, 8}) {
        SoftThreadPool::SetSimulationThreads(threads);
        SetSplitEveryRound(threads == 2 || threads == 3);
        FirstTurn first = RunFirstTurn(pin.name);
        if (!first.computed) GTEST_SKIP() << "this build computes no turn";
        EXPECT_EQ(first.turn.packetDigest, pin.packets) << "threads " << threads;
        EXPECT_EQ(first.turn.battleDigest, pin.battle) << "threads " << threads;
        FirstTurn both = RunFirstTurn(pin.name, true);
        const std::string digests = both.turn.packetDigest + " " + both.turn.battleDigest;
        if (threads == 1)
            planned = digests;
        else
            EXPECT_EQ(digests, planned) << "planned on both sides, threads " << threads;
    }
}

INSTANTIATE_TEST_SUITE_P(DemoScenarios, ThreadCount, ::testing::ValuesIn(kPinned),
                         [](const ::testing::TestParamInfo<Pinned>& info) { return std::string(info.param.name); });

// The machine that computes a turn replays it with the map's packets as
// their records hold them, as the machine that receives the results does,
// and its turn clock stands before the first slice again, as on that
// machine. (A smoke cloud's radius kept whole here and rounded there, and
// sight between turns read at the computed turn's last slice here, made the
// two battles of a two-player game differ after a turn: a leader in sight
// of his squad on one machine only.)
TEST(ScenarioTurns, TheComputedTurnReplaysWhatItsResultsFileHolds) {
    ASSERT_TRUE(DecryptData());
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/grossangriff.mvg", &error)) << error;
    Battle* battle = runner.GetBattle();
    // The first turn with the scenario's script (its shells make craters
    // and smoke), computed, then the turn's end.
    const std::string path = std::string(DM_SCENARIO_SOURCE_DIR) + "/grossangriff.orders";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    OrderScript script;
    ScenarioFault fault;
    ASSERT_TRUE(ParseOrderScript(text.str(), path, &script, &fault));
    // Turn by turn with the script until a turn changes the map.
    int32_t mapPackets = 0;
    int32_t smokePackets = 0;
    while (mapPackets == 0 && !battle->Over()) {
        ApplyOrders(script, battle->mTurn, battle);
        SeedRandomGenerator(static_cast<uint32_t>(runner.Seed() + battle->mTurn));
        const int32_t turn = battle->mTurn;
        battle->HandleCommand(kRunnerCommandGo);
        if (battle->mPackets.GetCount() == 0) GTEST_SKIP() << "this build computes no turn";
        EXPECT_TRUE(battle->PacketsInOrder());
        for (int32_t k = 0; k < battle->mPackets.GetCount(); ++k) {
            auto* p = static_cast<ActionPacket*>(battle->mPackets.GetObjectA(k));
            if (p->mType != kPacketSmokeOn && p->mType != kPacketCrater && p->mType != kPacketBuilding) continue;
            ++mapPackets;
            if (p->mType == kPacketSmokeOn) ++smokePackets;
            GList one, read;
            one.IList();
            one.PreserveObjects();
            one.Add(p);
            read.IList();
            GFile record;
            record.IMemoryFile();
            WritePacketList(&record, &one);
            record.Rewind();
            ASSERT_TRUE(ReadPacketList(&record, &read, battle));
            ASSERT_EQ(read.GetCount(), 1);
            const ActionPacket& received = *static_cast<ActionPacket*>(read.GetObjectA(0));
            EXPECT_EQ(received.mX, p->mX);
            EXPECT_EQ(received.mY, p->mY);
            EXPECT_EQ(received.mZ, p->mZ);
            if (p->mType == kPacketSmokeOn) {
                EXPECT_EQ(received.mRadius, p->mRadius) << "packet " << k;
                EXPECT_EQ(received.mDensity, p->mDensity) << "packet " << k;
                EXPECT_EQ(received.mStartTime, p->mStartTime);
                EXPECT_EQ(received.mDuration, p->mDuration);
            } else if (p->mType == kPacketCrater) {
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(received.mDimension[i], p->mDimension[i]) << "packet " << k;
            } else {
                EXPECT_EQ(received.mDamage, p->mDamage);
            }
            read.EmptyOut(true);
        }
        battle->HandleCommand(kRunnerCommandNextTurn);
        if (battle->Over()) break;
        EXPECT_EQ(battle->mTurn, turn + 1);
        EXPECT_EQ(battle->mTimeSlice, -1) << "turn " << battle->mTurn;
    }
    EXPECT_GT(mapPackets, 0);
    RecordProperty("smokePackets", smokePackets);
}

// The first eight turns of the largest battle with its script: shells make
// craters and smoke, and from the sixth turn on units search for targets
// among many spotted enemies (the search then traces its lines side by
// side). The same on one thread and on eight.
TEST(ScenarioTurns, TheThreadCountChangesNoTurnOnceTheSidesShoot) {
    ASSERT_TRUE(DecryptData());
    struct Reset {
        ~Reset() { SoftThreadPool::SetSimulationThreads(0); }
    } reset;
    std::vector<std::string> single;
    for (int32_t threads : {1, 8}) {
        SoftThreadPool::SetSimulationThreads(threads);
        BattleRunner runner;
        std::string error;
        ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/grossangriff.mvg", &error)) << error;
        ASSERT_TRUE(runner.LoadScript(std::string(DM_SCENARIO_SOURCE_DIR) + "/grossangriff.orders", &error))
            << error;
        for (int32_t k = 0; k < 8; ++k) {
            RunnerTurn turn;
            ASSERT_TRUE(runner.RunTurn(&turn, &error)) << error;
            if (turn.packetDigest.empty()) GTEST_SKIP() << "this build computes no turn";
            const std::string digests = turn.packetDigest + " " + turn.battleDigest;
            if (threads == 1)
                single.push_back(digests);
            else
                EXPECT_EQ(digests, single[static_cast<size_t>(k)]) << "turn " << k + 1;
        }
    }
}

// Dust at the muzzle: on bruecke's dry ground by day the main guns that fire
// in the first four turns (four: the village has no Panzer IV to fire in the
// first three) raise dust clouds (smoke of kind 2 ahead of the firer, formed when the gun
// fires, up to its aim delay before the shell shows; the firer is where the
// turn left it, so near).
TEST(ScenarioTurns, MainGunsRaiseDustOnBrueckesDryGround) {
    ASSERT_TRUE(DecryptData());
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/bruecke.mvg", &error)) << error;
    ASSERT_TRUE(runner.LoadScript(std::string(DM_SCENARIO_SOURCE_DIR) + "/bruecke.orders", &error)) << error;
    int32_t shots = 0, dusty = 0;
    runner.OnComputed([&](const Battle& battle) {
        const GList& packets = battle.mPackets;
        for (int32_t i = 0; i < packets.GetCount(); ++i) {
            const auto* p = static_cast<const ActionPacket*>(packets.GetObjectA(i));
            if (p->mType != kPacketShell || !p->mFirer || p->mFirer->mUnitType != kUnitVehicle) continue;
            ++shots;
            for (int32_t k = 0; k < packets.GetCount(); ++k) {
                const auto* s = static_cast<const ActionPacket*>(packets.GetObjectA(k));
                if (s->mType == kPacketSmokeOn && s->mSmokeKind == 2 && s->mTimeSlice <= p->mTimeSlice &&
                    s->mTimeSlice + 80 >= p->mTimeSlice &&
                    std::hypot(s->mX - p->mFirer->mX, s->mY - p->mFirer->mY) < 60.0f) {
                    ++dusty;
                    break;
                }
            }
        }
    });
    for (int32_t t = 0; t < 4 && !runner.Over(); ++t) {
        RunnerTurn turn;
        if (!runner.RunTurn(&turn, &error)) GTEST_SKIP() << error;
    }
    EXPECT_GT(shots, 0);
    EXPECT_GT(dusty, 0);
}

// A count of points that one machine or a screen makes values the losses on
// fresh copies, whose set-up draws numbers: the count a battle makes when it
// opens (a game loaded between turns makes it too) and the panel's count
// after the sides are swapped at one machine. Each leaves the generator as it
// was, so the next turn plays as in the battle that never made it.
TEST(ScenarioTurns, CountsOnlyOneMachineMakesChangeNoTurn) {
    ASSERT_TRUE(DecryptData());
    const struct {
        const char* name;
        void (*count)(Battle*);
    } counts[] = {
        {"opening", [](Battle* b) { b->BeginBattleLogic(); }},
        {"sides swapped with the panel shown",
         [](Battle* b) {
             // The battle asks only whether a panel is shown.
             static char panel = 0;
             b->mInfoPanel = reinterpret_cast<InfoPanel*>(&panel);
             b->RespondToSwapSides();
             b->mInfoPanel = nullptr;
         }},
    };
    // The digest after the next turn, the count made before it or not.
    auto next = [](void (*count)(Battle*)) {
        BattleRunner runner;
        std::string error;
        EXPECT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/bruecke.mvg", &error)) << error;
        EXPECT_TRUE(runner.LoadScript(std::string(DM_SCENARIO_SOURCE_DIR) + "/bruecke.orders", &error)) << error;
        Battle* battle = runner.GetBattle();
        if (!battle) return std::string();
        int32_t losses = 0;
        for (RunnerTurn turn; losses == 0 && runner.RunTurn(&turn, &error);)
            for (int32_t i = 0; i < battle->mUnits->GetCount(); ++i)
                losses += battle->mUnits->GetUnit(i)->mCasualties;
        EXPECT_GT(losses, 0) << error;
        SeedRandomGenerator(4711);
        if (count) count(battle);
        battle->HandleCommand(kRunnerCommandGo);
        battle->HandleCommand(kRunnerCommandNextTurn);
        return BattleDigest(battle);
    };
    const std::string uncounted = next(nullptr);
    ASSERT_FALSE(uncounted.empty());
    for (const auto& c : counts)
        EXPECT_EQ(next(c.count), uncounted) << c.name;
}
