// The battle runner's save says when the disk did not take it: every file
// call of the save failing in turn makes Save return false and keeps the
// game that was saved before, which still resumes.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScenarioPaths.h"
#include "engine/FileTestFolder.h"
#include "platform/FailingCalls.h"
#include "tools/scenarios/BattleRunner.h"
#include "units/Hack.h"

namespace {

std::vector<char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(RunnerSave, EveryFailingCallIsReportedAndKeepsTheEarlierSave) {
    ASSERT_TRUE(DecryptData());
    BattleRunner runner;
    std::string error;
    ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/bruecke.mvg", &error)) << error;
    FileTestFolder folder;
    const std::string path = folder.File("spiel.mvg");
    ASSERT_TRUE(runner.Save(path, &error)) << error;
    const std::vector<char> before = Bytes(path);
    runner.PlanSides(true, true);
    RunnerTurn turn;
    ASSERT_TRUE(runner.RunTurn(&turn, &error)) << error;

    FailingCalls::Arm(0);
    ASSERT_TRUE(runner.Save(folder.File("gezaehlt.mvg"), &error)) << error;
    const int64_t calls = FailingCalls::Count();
    FailingCalls::Disarm();
    ASSERT_GT(calls, 0);
    for (int64_t n = 1; n <= calls; ++n) {
        const FailingCalls::Scope failing(n);
        error.clear();
        EXPECT_FALSE(runner.Save(path, &error)) << "call " << n;
        EXPECT_FALSE(error.empty()) << "call " << n;
        EXPECT_EQ(Bytes(path), before) << "call " << n;
    }
    BattleRunner resumed;
    EXPECT_TRUE(resumed.Resume(path, &error)) << error;
}
