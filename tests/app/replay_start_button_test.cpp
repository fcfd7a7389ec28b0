// The replay's START spot in the whole program with the real art: the plain
// button that starts the next turn lies inside the blinking one and acts
// only while it blinks, at the replay's end.
#include <gtest/gtest.h>

#include <string>

#include "ScenarioPaths.h"
#include "app/AppTypes.h"
#include "app/BattleScreen.h"
#include "app/MVApplication.h"
#include "app_fixture.h"
#include "battle/Battle.h"
#include "battle/GameFile.h"
#include "engine/GFile.h"
#include "engine/GKernel.h"
#include "engine/GOLTA.h"
#include "platform/PlatformEvent.h"

namespace {

void ClickAndPass(int32_t x, int32_t y) {
    PlatformEvent e;
    e.type = PlatformEvent::kMouseDown;
    e.x = x;
    e.y = y;
    e.button = 1;
    gKernel->InjectEvent(e);
    gKernel->DoOnePass(0);
    e.type = PlatformEvent::kMouseUp;
    gKernel->InjectEvent(e);
    gKernel->DoOnePass(0);
}

} // namespace

TEST(ReplayStartButton, AClickOnTheDarkStartSpotLeavesTheReplayRunning) {
    RealArtProgram program;
    ASSERT_TRUE(program.Started());
    MVApplication* app = program.App();
    Battle* battle = OpenDemoBattle(app, "hecken");
    ASSERT_NE(battle, nullptr);
    app->mPlayers = 1;
    app->mSide = kAxis;
    app->SetSecondHalf(true); // one player: GO reaches the action phase
    battle->BeginBattle(true, false);
    battle->HandleCommand(9); // the set-up
    ASSERT_FALSE(battle->mSetupPhase);
    battle->HandleCommand(9); // turn 1 computed, its replay runs
    ASSERT_EQ(app->InteractionState(), kStatePlayback);
    ASSERT_FALSE(battle->AtEndOfPlayback());
    ActionButton* start = app->mBattleScreen.mActionButton;
    ASSERT_TRUE(start && start->IsVisible());
    EXPECT_FALSE(start->IsActive()) << "nothing blinks while the replay runs";
    LongRect r;
    start->GetGlobalBounds(&r);
    const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;

    ClickAndPass(x, y);
    EXPECT_EQ(battle->mTurn, 1);
    EXPECT_EQ(app->InteractionState(), kStatePlayback) << "the replay goes on";
    EXPECT_FALSE(battle->AtEndOfPlayback());

    // At its end START blinks, and the same click starts the next orders.
    for (int i = 0; i < 40 && !battle->AtEndOfPlayback(); ++i)
        battle->HandleCommand(14);
    for (int i = 0; i < 10 && !start->IsActive(); ++i)
        gKernel->DoOnePass(0);
    ASSERT_TRUE(start->IsActive());
    ClickAndPass(x, y);
    EXPECT_EQ(battle->mTurn, 2);
    EXPECT_EQ(app->InteractionState(), kStateNone);
    delete battle;
    gBattle = nullptr;
}

namespace {
uint32_t sStillTime = 0;
// The program's own clock again when the test ends, however it ends.
struct ClockGiven {
    ~ClockGiven() { SetClockSource(nullptr); }
};
} // namespace

TEST(ReplayStartButton, BlinksByTheKernelsFrameTimeAtEveryIdlePass) {
    RealArtProgram program;
    ASSERT_TRUE(program.Started());
    MVApplication* app = program.App();
    Battle* battle = OpenDemoBattle(app, "hecken");
    ASSERT_NE(battle, nullptr);
    app->mPlayers = 1;
    app->mSide = kAxis;
    app->SetSecondHalf(true);
    battle->BeginBattle(true, false);
    battle->HandleCommand(9);
    battle->HandleCommand(9);
    for (int i = 0; i < 40 && !battle->AtEndOfPlayback(); ++i)
        battle->HandleCommand(14);
    for (int i = 0; i < 10 && !app->mBattleScreen.mActionButton->IsActive(); ++i)
        gKernel->DoOnePass(0);
    ActionButton* start = app->mBattleScreen.mActionButton;
    ASSERT_TRUE(start->IsActive());
    EXPECT_EQ(start->GetIdleTimer(), 0) << "the blink is counted at every idle pass";

    // The clock stands still; each pass stands for a frame of 40 ms.
    sStillTime = ClockTime();
    ClockGiven given;
    SetClockSource([] { return sStillTime; });
    start->Activate(true); // the blink starts dark, as at the replay's end
    struct Step {
        int passes;
        bool lit;
    };
    int done = 0;
    for (const Step& step : {Step{32, false}, Step{33, true}, Step{42, true}, Step{43, false}}) {
        for (; done < step.passes; ++done) {
            gKernel->mFrameMs = 40;
            gKernel->DoOnePass(0);
        }
        EXPECT_EQ(start->mCounter > 1300, step.lit) << step.passes << " frames of 40 ms";
    }
    delete battle;
    gBattle = nullptr;
}
