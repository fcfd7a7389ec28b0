// A battle saved between turns with the game's own saving and continued in a
// fresh battle must go on as the battle that was never saved: same file
// bytes at the save, same digests for the turns after it. The older test of
// continuing a saved game compares one load with another, which cannot see
// state that every load loses alike.

#include "engine/FileTestFolder.h"
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ScenarioPaths.h"
#include "WholeBattleTurns.h"
#include "app/MVApplication.h"
#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "battle/UnitList.h"
#include "engine/GFile.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "tools/scenarios/BattleRunner.h"
#include "units/Hack.h"
#include "units/Names_VX.h"
#include "units/Vehicle.h"

namespace {

constexpr const char* kScenarios[] = {"hecken", "bruecke", "panzer", "grossangriff"};
constexpr int32_t kTurnsAfter = 2;

std::vector<uint8_t> Written(Battle* battle, bool aiBlock) {
    GFile file;
    if (!file.ITempFile(false)) return {};
    if (aiBlock) {
        battle->WriteAIData(&file);
    } else {
        battle->Write(&file);
    }
    file.Rewind();
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetFileLength()));
    if (!bytes.empty()) file.ReadBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

// One run of a scenario (Allies planned by GO, as in a one-player game):
// the battle's bytes at turn `at` and the digests of the turns after it.
struct Played {
    std::vector<uint8_t> battle, ai;
    std::vector<std::string> after; // packets and battle
    std::vector<float> attitudes;   // each vehicle's hull pitch and roll at `at`
};

enum class Way { kUnsaved, kSavedHere, kResumed };

Played Play(const std::string& scenario, const std::string& saved, int32_t at, Way way, bool planned = true) {
    Played run;
    BattleRunner runner;
    if (!planned) runner.PlanSides(false, false);
    std::string error;
    if (way == Way::kResumed) {
        EXPECT_TRUE(runner.Resume(saved, &error)) << error;
    } else {
        EXPECT_TRUE(runner.Load(scenario, &error)) << error;
        for (int32_t i = 0; i < at; ++i) {
            RunnerTurn turn;
            EXPECT_TRUE(runner.RunTurn(&turn, &error)) << error;
        }
        if (way == Way::kSavedHere) {
            EXPECT_TRUE(runner.Save(saved, &error)) << error;
        }
    }
    if (!runner.GetBattle()) return run;
    run.battle = Written(runner.GetBattle(), false);
    run.ai = Written(runner.GetBattle(), true);
    const UnitList* units = runner.GetBattle()->mUnits;
    for (int32_t i = 0; units && i < units->GetCount(); ++i)
        if (const auto* v = dynamic_cast<const Vehicle*>(units->GetUnit(i)))
            run.attitudes.insert(run.attitudes.end(), {v->mHullPitch, v->mHullRoll});
    for (int32_t k = 0; k < kTurnsAfter && !runner.Over(); ++k) {
        RunnerTurn turn;
        if (!runner.RunTurn(&turn, &error)) break;
        run.after.push_back(turn.packetDigest + " " + turn.battleDigest);
    }
    return run;
}

} // namespace

// The leaders' taken names stay taken for the whole run of the program:
// a saved game's next turn, computed as in a program just started (no name
// taken) and after another game whose handicap took names, is one turn. A
// turn draws no name; only the players screen's handicap does, and what it
// drew travels in the file.
TEST(SavedBattleNames, NamesTakenByAnEarlierGameLeaveTheNextTurnAlone) {
    ASSERT_TRUE(DecryptData());
    FileTestFolder folder("resume_names_");
    const std::string saved = folder.File("saved.mvg");
    const std::string dir = std::string(DM_SCENARIO_BUILT_DIR) + "/";
    std::string error;
    {
        BattleRunner runner;
        runner.SetHandicap(50);
        ASSERT_TRUE(runner.Load(dir + "hecken.mvg", &error)) << error;
        RunnerTurn turn;
        ASSERT_TRUE(runner.RunTurn(&turn, &error)) << error;
        ASSERT_TRUE(runner.Save(saved, &error)) << error;
    }
    auto nextTurn = [&]() {
        BattleRunner runner;
        EXPECT_TRUE(runner.Resume(saved, &error)) << error;
        RunnerTurn turn;
        EXPECT_TRUE(runner.RunTurn(&turn, &error)) << error;
        return turn.packetDigest + " " + turn.battleDigest;
    };
    std::memset(gSergeantNameTaken, 0, sizeof gSergeantNameTaken); // a program just started
    const std::string fresh = nextTurn();
    {
        BattleRunner other;
        other.SetHandicap(50);
        ASSERT_TRUE(other.Load(dir + "bruecke.mvg", &error)) << error;
    }
    int32_t taken = 0;
    for (const auto& row : gSergeantNameTaken)
        for (bool t : row)
            taken += t ? 1 : 0;
    ASSERT_GT(taken, 0) << "the other game's handicap took no name";
    EXPECT_EQ(nextTurn(), fresh);
    std::remove(saved.c_str());
}

// One demo scenario and turn of the save a test, so that the long ones
// share out over the test shards.
class SavedBattle : public ::testing::TestWithParam<std::tuple<const char*, int32_t>> {
protected:
    int32_t At() const { return std::get<1>(GetParam()); }
    std::string Scenario() const { return std::string(DM_SCENARIO_BUILT_DIR) + "/" + std::get<0>(GetParam()) + ".mvg"; }
};

// The game as one player plays it (GO plans the Allies). Saving changes
// nothing of the battle saved, and the game read back writes the same battle
// and the same computer's groups (its objective graph, drawn once when it is
// built, is kept); continued, it gives the unsaved game's turns, packets
// included (the replay of the first turn after a load opens with each
// squad's pace as the unsaved game has it).
TEST_P(SavedBattle, SavingChangesNothingAndTheContinuedGameGivesTheSameTurns) {
    ASSERT_TRUE(DecryptData());
    FileTestFolder folder("resume_");
    const std::string saved = folder.File("saved.mvg");
    const Played unsaved = Play(Scenario(), saved, At(), Way::kUnsaved);
    const Played savedHere = Play(Scenario(), saved, At(), Way::kSavedHere);
    const Played resumed = Play(Scenario(), saved, At(), Way::kResumed);
    EXPECT_EQ(unsaved.after.size(), static_cast<size_t>(kTurnsAfter));
    EXPECT_EQ(savedHere.battle, unsaved.battle);
    EXPECT_EQ(savedHere.after, unsaved.after);
    EXPECT_EQ(resumed.battle, unsaved.battle);
    EXPECT_EQ(resumed.ai, unsaved.ai);
    EXPECT_EQ(resumed.after, unsaved.after);
    std::remove(saved.c_str());
}

// With no side planned by the computer, the units alone carry the battle
// from one turn to the next: what their records keep at a lower precision
// (headings, turret bearings, fatigue) and what they do not keep at all
// (poses, machine-gun waits) is settled between turns as a load gives it,
// and the computer's objective graph (built at the set-up even with no side
// planned) is saved with its groups. The turns' packets are the same too.
TEST_P(SavedBattle, UnitsGoOnAfterALoadAsWithoutIt) {
    ASSERT_TRUE(DecryptData());
    FileTestFolder folder("resume_");
    const std::string saved = folder.File("saved.mvg");
    const Played unsaved = Play(Scenario(), saved, At(), Way::kUnsaved, false);
    Play(Scenario(), saved, At(), Way::kSavedHere, false);
    const Played resumed = Play(Scenario(), saved, At(), Way::kResumed, false);
    EXPECT_EQ(unsaved.after.size(), static_cast<size_t>(kTurnsAfter));
    EXPECT_EQ(resumed.after, unsaved.after);
    std::remove(saved.c_str());
}

// The record keeps no hull attitude, yet the computer's planning reads it (a
// plate's slope against a shot): between turns it is the one the settled
// heading gives where the vehicle stands, and a load rebuilds that.
TEST(SavedBattleAttitude, AVehiclesHullLiesAsItDidWhenSaved) {
    ASSERT_TRUE(DecryptData());
    FileTestFolder folder("resume_");
    const std::string saved = folder.File("saved.mvg");
    const std::string scenario = std::string(DM_SCENARIO_BUILT_DIR) + "/bruecke.mvg";
    const Played unsaved = Play(scenario, saved, 2, Way::kSavedHere);
    const Played resumed = Play(scenario, saved, 2, Way::kResumed);
    ASSERT_FALSE(unsaved.attitudes.empty());
    EXPECT_EQ(resumed.attitudes, unsaved.attitudes);
    std::remove(saved.c_str());
}

// Between turns a vehicle the enemy now sees otherwise is heard anew: its
// engine's sound is a packet made before the next turn is computed, which
// that turn's replay opens with. A game saved then keeps it (grossangriff's
// reinforcements arrive so after turn 10).
TEST(SavedBattlePackets, TheSoundsMadeBetweenTurnsOpenTheNextTurnAfterALoad) {
    ASSERT_TRUE(DecryptData());
    FileTestFolder folder("resume_");
    const std::string saved = folder.File("saved.mvg");
    const std::string scenario = std::string(DM_SCENARIO_BUILT_DIR) + "/grossangriff.mvg";
    const Played unsaved = Play(scenario, saved, 10, Way::kSavedHere);
    const Played resumed = Play(scenario, saved, 10, Way::kResumed);
    ASSERT_FALSE(unsaved.after.empty());
    EXPECT_EQ(resumed.after, unsaved.after);
    std::remove(saved.c_str());
}

INSTANTIATE_TEST_SUITE_P(DemoScenarios, SavedBattle,
                         ::testing::Combine(::testing::ValuesIn(kScenarios), ::testing::Values(1, 2)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param)) + "_saved_at_turn_" +
                                    std::to_string(std::get<1>(info.param));
                         });

namespace {

// How a game is carried from one turn to the next.
enum class Carried { kUnsaved, kRunnerSave, kProgramSave };

struct EveryTurnRow {
    const char* scenario;
    bool bothPlanned; // else the Allies alone, as GO plans them
    Carried way;
};

std::string RowName(const EveryTurnRow& row) {
    return std::string(row.scenario) + (row.bothPlanned ? "_both_planned" : "_allies_planned") +
           (row.way == Carried::kProgramSave ? "_program_save" : "_runner_save");
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    GFile file;
    if (!file.IFile(path.c_str(), kFileModeCompressedRead)) return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetFileLength()));
    if (!bytes.empty()) file.ReadBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

// Saves the game the program's way and loads it back into the runner; the
// file's bytes, and those of the game loaded and saved again at once.
bool ProgramSaveAndLoad(MVApplication* app, BattleRunner* runner, const std::string& path,
                        std::vector<uint8_t> written[2]) {
    const uint16_t seed = runner->Seed();
    gBattle = runner->TakeBattle();
    for (int32_t k = 0; k < 2; ++k) {
        GFile out;
        if (!out.IFile(path.c_str(), kFileModeCompressedWrite)) return false;
        app->SaveGame(&out);
        if (!out.Commit()) return false;
        written[k] = FileBytes(path);
        GFile in;
        if (!in.IFile(path.c_str(), kFileModeCompressedRead) || !app->LoadGame(&in, nullptr)) return false;
    }
    Battle* loaded = gBattle;
    gBattle = nullptr;
    runner->Adopt(loaded, seed);
    return app->mRandomSeed == seed;
}

// The game played to its end (its first turns under the sanitizers,
// WholeBattleTurns.h), carried between turns as `way` says: each
// computed turn (its number, packets and battle), and each turn after which
// the game read back wrote other bytes than the game saved.
struct WholeGame {
    std::vector<std::string> turns;
    std::vector<int32_t> rewrittenOtherwise;
};

WholeGame PlayToTheEnd(const EveryTurnRow& row, const std::string& path) {
    WholeGame game;
    MVApplication app; // the program, for its save and load
    app.mPlayers = 1;
    app.mSide = kAxis;
    BattleRunner runner;
    if (row.bothPlanned) runner.PlanSides(true, true);
    std::string error;
    EXPECT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/" + row.scenario + ".mvg", &error)) << error;
    app.mRandomSeed = runner.Seed();
    app.mScenarioFileName = runner.FileState().scenarioName;
    int32_t last = runner.GetBattle() ? runner.GetBattle()->mLastTurn : 0;
    if (kWholeBattleTurns > 0 && last >= kWholeBattleTurns) last = kWholeBattleTurns - 1;
    bool settled = false;
    while (!runner.Over() && static_cast<int32_t>(game.turns.size()) <= last) {
        RunnerTurn turn;
        if (!runner.RunTurn(&turn, &error)) {
            ADD_FAILURE() << error;
            break;
        }
        game.turns.push_back(std::to_string(turn.turn) + " " + turn.packetDigest + " " + turn.battleDigest);
        if (row.way == Carried::kUnsaved || runner.Over()) continue;
        // A game read back past its set-up takes both sides' passwords as
        // given, so the first file read back writes those two flags set; from
        // then on a game read back writes the bytes it was read from.
        std::vector<uint8_t> written[2];
        bool carried = true;
        for (int32_t round = settled ? 1 : 0; round < 2 && carried; ++round) {
            if (row.way == Carried::kProgramSave) {
                carried = ProgramSaveAndLoad(&app, &runner, path, written);
                if (!carried) ADD_FAILURE() << "the program's save or load failed after turn " << turn.turn;
            } else {
                for (int32_t k = 0; k < 2 && carried; ++k) {
                    carried = runner.Save(path, &error) && runner.Resume(path, &error);
                    if (!carried) ADD_FAILURE() << error;
                    written[k] = FileBytes(path);
                }
            }
        }
        if (!carried) break;
        settled = true;
        if (written[0].empty() || written[0] != written[1]) game.rewrittenOtherwise.push_back(turn.turn);
    }
    if (gBattle == runner.GetBattle()) gBattle = nullptr;
    return game;
}

// The game never saved, played once in a program for the rows that carry it
// both ways.
const WholeGame& UnsavedGame(const EveryTurnRow& row) {
    static std::map<std::pair<std::string, bool>, WholeGame> played;
    const auto key = std::make_pair(std::string(row.scenario), row.bothPlanned);
    auto found = played.find(key);
    if (found == played.end())
        found = played.emplace(key, PlayToTheEnd({row.scenario, row.bothPlanned, Carried::kUnsaved}, "")).first;
    return found->second;
}

} // namespace

// Every demo battle to its end, saved and resumed after every turn, through
// the runner's save and through the program's: the turns are the unsaved
// game's, and the game read back writes the bytes it was read from.
class SavedEveryTurn : public ::testing::TestWithParam<EveryTurnRow> {};

TEST_P(SavedEveryTurn, PlaysAsTheUnsavedGameToItsEnd) {
    ASSERT_TRUE(DecryptData());
    FileTestFolder folder("resume_every_");
    const EveryTurnRow row = GetParam();
    const WholeGame& unsaved = UnsavedGame(row);
    ASSERT_TRUE(DecryptData());
    const WholeGame saved = PlayToTheEnd(row, folder.File("saved.mvg"));
    ASSERT_FALSE(unsaved.turns.empty());
    EXPECT_EQ(saved.turns.size(), unsaved.turns.size());
    for (size_t k = 0; k < saved.turns.size() && k < unsaved.turns.size(); ++k) {
        if (saved.turns[k] == unsaved.turns[k]) continue;
        ADD_FAILURE() << "the resumed game departs at turn " << k + 1;
        break;
    }
    EXPECT_EQ(saved.rewrittenOtherwise, std::vector<int32_t>{});
}

// The battles a game saved every turn plays to their end as unsaved
// (docs/file-formats.md lists what the others still lose).
constexpr EveryTurnRow kEveryTurn[] = {
    {"hecken", false, Carried::kRunnerSave},       {"hecken", false, Carried::kProgramSave},
    {"hecken", true, Carried::kRunnerSave},        {"panzer", false, Carried::kRunnerSave},
    {"panzer", false, Carried::kProgramSave},      {"hatten", false, Carried::kRunnerSave},
    {"hatten", false, Carried::kProgramSave},      {"hatten", true, Carried::kRunnerSave},
    {"ausbruch", false, Carried::kRunnerSave},     {"ausbruch", false, Carried::kProgramSave},
    {"ausbruch", true, Carried::kRunnerSave},      {"bruecke", false, Carried::kRunnerSave},
    {"bruecke", false, Carried::kProgramSave},     {"grossangriff", true, Carried::kRunnerSave},
    {"bruecke", true, Carried::kRunnerSave},       {"panzer", true, Carried::kRunnerSave},
    {"grossangriff", false, Carried::kRunnerSave}, {"grossangriff", false, Carried::kProgramSave},
};

INSTANTIATE_TEST_SUITE_P(DemoBattles, SavedEveryTurn, ::testing::ValuesIn(kEveryTurn),
                         [](const auto& info) { return RowName(info.param); });

namespace {

// Sets the first square of the map that can burn burning (a small fire, no
// packet), as a fire started in the turn before leaves it.
bool SetASquareBurning(Map* map) {
    for (int32_t col = 0; map && col < map->mWidth; ++col)
        for (int32_t row = 0; row < map->mHeight; ++row) {
            map->StartFire(col * 20.0f + 10.0f, row * 20.0f + 10.0f, false, false);
            if (map->mFire[static_cast<size_t>(map->SquareIndex(col, row))] != 0) return true;
        }
    return false;
}

} // namespace

// A square burning between turns crackles in the next turn's replay from the
// turn's first packets on, once: a game loaded between turns records no
// crackle of its own when it opens (it was recorded a second time in the
// turn computed after a load, and the replay's packets, sorted anew, put the
// map's changes of one slice in another order).
TEST(SavedBattleFires, ASquareBurningBetweenTurnsCracklesOnceAfterALoad) {
    ASSERT_TRUE(DecryptData());
    FileTestFolder folder("resume_");
    const std::string saved = folder.File("saved.mvg");
    std::string after[2];
    for (int32_t loaded = 0; loaded < 2; ++loaded) {
        BattleRunner runner;
        std::string error;
        ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/hecken.mvg", &error)) << error;
        RunnerTurn turn;
        ASSERT_TRUE(runner.RunTurn(&turn, &error)) << error;
        ASSERT_TRUE(SetASquareBurning(runner.GetBattle()->mMap));
        if (loaded) {
            ASSERT_TRUE(runner.Save(saved, &error)) << error;
            ASSERT_TRUE(runner.Resume(saved, &error)) << error;
        }
        ASSERT_TRUE(runner.RunTurn(&turn, &error)) << error;
        after[loaded] = turn.packetDigest + " " + turn.battleDigest;
    }
    EXPECT_EQ(after[1], after[0]);
}

// A set-up that opens with a square burning records its crackle, which a
// save keeps with the packets made between turns; read back, it records it
// no second time, and the set-up written again is the set-up read.
TEST(SavedBattleFires, ASetUpReadBackWritesTheCrackleItWasSavedWith) {
    ASSERT_TRUE(DecryptData());
    FileTestFolder folder("resume_");
    RunnerHost host;
    Battle* running = gBattle;
    std::vector<uint8_t> written[2];
    std::string path = std::string(DM_SCENARIO_BUILT_DIR) + "/hecken.mvg";
    for (int32_t k = 0; k < 2; ++k) {
        GameFileState state;
        GameFileContents contents;
        {
            GFile in;
            ASSERT_TRUE(in.IFile(path.c_str(), kFileModeCompressedRead));
            ASSERT_EQ(ReadGameFile(&in, &state, &contents, {.takeSeed = true, .host = &host}),
                      kGameFileLoaded);
        }
        delete contents.campaign;
        Battle* battle = contents.battle;
        ASSERT_NE(battle, nullptr);
        ASSERT_TRUE(battle->mSetupPhase);
        if (k == 0) {
            ASSERT_TRUE(SetASquareBurning(battle->mMap));
        }
        gBattle = battle;
        battle->BeginBattle(false, false);
        state.players = 1;
        state.side = kAxis;
        path = folder.File("setup" + std::to_string(k) + ".mvg");
        GFile out;
        ASSERT_TRUE(out.IFile(path.c_str(), kFileModeCompressedWrite));
        WriteGameFile(&out, &state, battle, nullptr);
        ASSERT_TRUE(out.Commit());
        gBattle = running;
        delete battle;
        written[k] = FileBytes(path);
    }
    ASSERT_FALSE(written[0].empty());
    EXPECT_TRUE(written[1] == written[0]);
}

// The machine that receives a computed turn (a TCP/IP peer, an e-mail turn
// opened) replays the packets the computing machine made, which hold every
// burning square's crackle already: it records none of its own (one more
// was heard twice, and the packets were sorted anew).
TEST(SavedBattleFires, AReceivedTurnReplaysTheCrackleItReceived) {
    ASSERT_TRUE(DecryptData());
    BattleRunner runners[2];
    std::string error;
    for (BattleRunner& runner : runners) {
        ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/hecken.mvg", &error)) << error;
        RunnerTurn turn;
        ASSERT_TRUE(runner.RunTurn(&turn, &error)) << error;
        ASSERT_TRUE(SetASquareBurning(runner.GetBattle()->mMap));
    }
    Battle* computing = runners[0].GetBattle();
    Battle* receiving = runners[1].GetBattle();
    gBattle = computing;
    SeedRandomGenerator(RunnerTurnSeed(runners[0].Seed(), computing->mTurn));
    computing->HandleCommand(kRunnerCommandGo);
    GFile sent;
    sent.IMemoryFile();
    computing->WriteActionPackets(&sent);
    sent.Rewind();
    gBattle = receiving;
    ASSERT_TRUE(receiving->ReadActionPackets(&sent));
    receiving->ActionPhase(false, false);
    EXPECT_EQ(receiving->mPackets.GetCount(), computing->mPackets.GetCount());
    gBattle = nullptr;
}
