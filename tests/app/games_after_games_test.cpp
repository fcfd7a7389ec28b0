// A game started from the menu after another is the game a fresh program
// plays: the same battle, handicap and seeds give the same battle, turn by
// turn, whatever ran before it in the program.
//
// One program (the real application on the dummy display) plays a first
// battle with a handicap, goes back to the menu, and plays the second game;
// a battle and the operation are each a second game there. The same second
// game is then played by a program that has run nothing else: this test
// program started anew as a child process, which runs only the disabled
// test below. Its globals are those of a program just started, which no
// test in this process can have again, but for the leaders' taken names:
// they live for the whole run, so the child is handed the names the first
// program had taken when its game began. The child writes its digests into
// a file; the two lists must be equal, line by line.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ScenarioPaths.h"
#include "app/AppViews.h"
#include "app/MVApplication.h"
#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "engine/FileTestFolder.h"
#include "engine/GFile.h"
#include "engine/GOLTA.h"
#include "engine/GPopup.h"
#include "play_through_driver.h"
#include "tools/scenarios/BattleRunner.h"
#include "tools/scenarios/OperationRunner.h"
#include "units/Names_VX.h"

namespace {

constexpr uint16_t kSeed = 7;
constexpr int32_t kHandicapIndex = 4; // +50 % for the Allies, from the sides screen's list
constexpr const char* kGameEnv = "DM_FRESH_GAME";
constexpr const char* kOutEnv = "DM_FRESH_GAME_OUT";
constexpr const char* kNamesEnv = "DM_FRESH_GAME_NAMES";

using TakenNames = std::vector<char>;

TakenNames NamesTakenNow() {
    const char* flags = reinterpret_cast<const char*>(gSergeantNameTaken);
    return TakenNames(flags, flags + sizeof gSergeantNameTaken);
}

struct Game {
    const char* file; // of the built demo files
    int32_t turns;    // computed after the set-up
};

const Game kFirst{"hecken.mvg", 1};
const Game kBattle{"bruecke.mvg", 2};
const Game kOperation{"mortain.mvh", 2};

const Game* GameNamed(const std::string& name) {
    return name == "operation" ? &kOperation : name == "battle" ? &kBattle : nullptr;
}

// The game opened as the list opens it, one player on side 0 with fog 3
// and the handicap, the generator seeded before the sides screen applies
// it and before each GO; the digests after the handicap, after the set-up
// and after each turn. Back to the menu at the end.
std::vector<std::string> PlayGameToItsEnd(PlayDriver& d, const Game& game) {
    std::vector<std::string> digests;
    MVApplication* app = d.App();
    auto* file = new GFile;
    if (!file->IFile((std::string(DM_SCENARIO_BUILT_DIR) + "/" + game.file).c_str(), kFileModeCompressedRead)) {
        delete file;
        ADD_FAILURE() << "no demo file " << game.file;
        return digests;
    }
    app->mListLoad = true;
    app->HighLevelLoadGame(file);
    app->mListLoad = false;
    if (!gBattle) {
        ADD_FAILURE() << game.file << " did not open";
        return digests;
    }
    bool handicapOffered = false;
    if (!OpenBattleScreen(d, 0, [&](MVApplication* a) {
            if (Alive(a->mFogPopup)) static_cast<GPopup*>(a->mFogPopup)->Choose(0);
            handicapOffered = Alive(a->mHandicapPopup) != nullptr;
            if (handicapOffered) static_cast<GPopup*>(a->mHandicapPopup)->Choose(kHandicapIndex);
            SeedRandomGenerator(RunnerTurnSeed(kSeed, 99));
        })) {
        ADD_FAILURE() << game.file << ": the battle screen was not built";
        return digests;
    }
    EXPECT_TRUE(handicapOffered) << game.file;
    EXPECT_EQ(gBattle->mHandicap, 50) << game.file;
    // The handicap's notice, answered.
    if (!d.RunUntil([&] { return app->InteractionState() == kStateConfirm; }, 3000, "the handicap's box") ||
        !d.ClickCommand(kCommandNothing))
        return digests;
    d.Run(100);
    if (gCampaign) digests.push_back("operation " + OperationFileDigest(gCampaign, gBattle));
    digests.push_back("handicap " + BattleDigest(gBattle));
    if (gBattle->mSetupPhase) {
        SeedRandomGenerator(RunnerTurnSeed(kSeed, 0));
        app->DoCommand(9);
        // A night battle of the operation asks first: it is fought.
        if (gBattle && gBattle->mSetupPhase && app->InteractionState() == kStateConfirm) {
            SeedRandomGenerator(RunnerTurnSeed(kSeed, 0));
            if (!d.ClickCommand(17)) return digests;
        }
        if (!d.RunUntil([&] { return gBattle && !gBattle->mSetupPhase && app->mState == kStateNone; }, 60000,
                        "the end of the set-up"))
            return digests;
        digests.push_back("set-up " + BattleDigest(gBattle));
    }
    for (int32_t n = 0; n < game.turns; ++n) {
        const int32_t turn = gBattle->mTurn;
        SeedRandomGenerator(RunnerTurnSeed(kSeed, turn));
        app->DoCommand(9);
        if (!d.RunUntil([&] { return app->InteractionState() == kStatePlayback; }, 120000, "the replay"))
            return digests;
        app->DoCommand(10); // next turn: the rest of the replay applied
        if (!d.RunUntil([&] { return gBattle && gBattle->mTurn > turn && app->mState == kStateNone; }, 60000,
                        "the next turn's orders"))
            return digests;
        digests.push_back("turn " + std::to_string(turn) + " " + BattleDigest(gBattle));
    }
    app->DoCommand(99); // leave for the main menu
    d.Run(100);
    d.Click(d.Width() / 2, d.Height() / 2); // the title's overlay
    d.Run(100);
    EXPECT_EQ(gBattle, nullptr);
    return digests;
}

bool ToTitleGone(PlayDriver& d) {
    if (!d.Start()) return false;
    d.Click(d.Width() / 3, d.Height() / 3);
    return d.RunUntil([&] { return d.App()->mFadeScreen == nullptr; }, 60000, "the title giving way");
}

// The game played by this test program started anew, with the names taken.
std::vector<std::string> PlayInAFreshProgram(const std::string& name, const TakenNames& taken) {
    FileTestFolder folder("fresh-game");
    const std::string out = folder.File("digests.txt");
    const std::string names = folder.File("names.bin");
    std::ofstream(names, std::ios::binary).write(taken.data(), static_cast<std::streamsize>(taken.size()));
    // The child runs its one test whole: no shard, filter or report file of
    // this run's.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("GTEST_", 0) != 0) env.emplace_back(*e);
    env.push_back(std::string(kGameEnv) + "=" + name);
    env.push_back(std::string(kOutEnv) + "=" + out);
    env.push_back(std::string(kNamesEnv) + "=" + names);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = "test_app";
    std::string filter = "--gtest_filter=GamesAfterGames.DISABLED_OneGameInAFreshProgram";
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* argv[] = {program.data(), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data());
    EXPECT_EQ(spawned, 0) << "the fresh program did not start";
    int status = 0;
    if (spawned == 0) waitpid(child, &status, 0);
    EXPECT_TRUE(spawned == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the fresh program failed";
    std::vector<std::string> digests;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);)
        digests.push_back(line);
    return digests;
}

} // namespace

TEST(GamesAfterGames, TheSecondGameWithAHandicapIsTheGameOfAFreshProgram) {
    std::vector<std::string> second, third;
    TakenNames beforeSecond, beforeThird;
    {
        PlayDriver d("games-after-games", 800, 600);
        ASSERT_TRUE(ToTitleGone(d));
        PlayGameToItsEnd(d, kFirst);
        beforeSecond = NamesTakenNow();
        second = PlayGameToItsEnd(d, kBattle);
        beforeThird = NamesTakenNow();
        third = PlayGameToItsEnd(d, kOperation);
    }
    ASSERT_FALSE(second.empty());
    ASSERT_FALSE(third.empty());
    EXPECT_NE(beforeSecond, TakenNames(beforeSecond.size(), 0)) << "the first game's handicap took no name";
    const std::vector<std::string> battle = PlayInAFreshProgram("battle", beforeSecond);
    const std::vector<std::string> operation = PlayInAFreshProgram("operation", beforeThird);
    ASSERT_EQ(battle.size(), second.size());
    for (size_t i = 0; i < battle.size(); ++i)
        EXPECT_EQ(second[i], battle[i]) << "the battle, step " << i;
    ASSERT_EQ(operation.size(), third.size());
    for (size_t i = 0; i < operation.size(); ++i)
        EXPECT_EQ(third[i], operation[i]) << "the operation, step " << i;
}

// Run only as the child of the test above.
TEST(GamesAfterGames, DISABLED_OneGameInAFreshProgram) {
    const char* name = std::getenv(kGameEnv);
    const char* out = std::getenv(kOutEnv);
    const char* names = std::getenv(kNamesEnv);
    ASSERT_TRUE(name && out && names);
    std::ifstream(names, std::ios::binary)
        .read(reinterpret_cast<char*>(gSergeantNameTaken), sizeof gSergeantNameTaken);
    const Game* game = GameNamed(name);
    ASSERT_NE(game, nullptr) << name;
    std::vector<std::string> digests;
    {
        PlayDriver d(std::string("fresh-") + name, 800, 600);
        ASSERT_TRUE(ToTitleGone(d));
        digests = PlayGameToItsEnd(d, *game);
    }
    std::ofstream file(out);
    for (const std::string& line : digests)
        file << line << "\n";
    ASSERT_TRUE(file.good());
}
