// When the battle screen draws, in the whole program on the dummy display
// with the largest demo battle: the wait after GO shows the computer's
// planning and each second of the action phase; the battlefield itself is
// drawn on every pass, still or not, so its trees keep swaying.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/AppTypes.h"
#include "app/BattleScreen.h"
#include "app/MVApplication.h"
#include "app/MapView.h"
#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "engine/GBlitView.h"
#include "engine/GFile.h"
#include "engine/GKernel.h"
#include "engine/GOLTA.h"
#include "engine/GView.h"
#include "map/Map.h"
#include "play_through_driver.h"
#include "units/Vehicle.h"

namespace {

// One GO: the updates the kernel made and the wall time until the turn's
// playback (or the next orders phase) came.
struct GoMeasure {
    uint32_t updates = 0;
    double seconds = 0.0;
};

GoMeasure MeasureGo(PlayDriver& d) {
    MVApplication* app = d.App();
    GoMeasure m;
    const uint32_t before = gKernel->GetScreenUpdateCount();
    const auto start = std::chrono::steady_clock::now();
    const bool setup = gBattle->mSetupPhase;
    const int32_t turn = gBattle->mTurn;
    // Pressed and released without the driver's own pause after a click.
    GView* go = PlayDriver::FindControl(gKernel->GetWindow(), kGo);
    EXPECT_NE(go, nullptr);
    if (!go) return m;
    int32_t x = 0, y = 0;
    PlayDriver::CentreOf(go, &x, &y);
    d.Press(x, y);
    d.Release(x, y);
    EXPECT_TRUE(d.RunUntil(
        [&] {
            return app->InteractionState() == kStatePlayback ||
                   (gBattle && (gBattle->mSetupPhase != setup || gBattle->mTurn != turn) &&
                    app->InteractionState() == kStateNone && app->mProgressWindow == nullptr);
        },
        120000, "the turn after GO"));
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.updates = gKernel->GetScreenUpdateCount() - before;
    return m;
}

// The title and menu skipped, the largest demo battle opened as the list
// opens it, one player on side 0, its battle screen shown.
void OpenLargestBattle(PlayDriver& d) {
    MVApplication* app = d.App();
    d.Click(10, 10); // the title
    ASSERT_TRUE(
        d.RunUntil([&] { return app->mFadeScreen == nullptr && app->mMenuPicture; }, 60000, "the menu"));
    d.Click(10, 10); // the overlay
    ASSERT_TRUE(d.RunUntil([&] { return app->mMenuPicture->IsVisible(); }, 60000, "the main menu"));
    // The scenario opened as the list opens it, one player on side 0.
    auto* file = new GFile;
    ASSERT_TRUE(file->IFile((d.Folder() + "/Szenarien/grossangriff.mvg").c_str(), kFileModeCompressedRead));
    app->HighLevelLoadGame(file);
    for (int32_t command : {85, 109, 114, 111, 86}) {
        app->DoCommand(command);
        d.Pass(1); // a pass of its own time
    }
    ASSERT_TRUE(d.RunUntil(
        [&] { return gBattle && gBattle->mMap && gBattle->mMap->mView && gBattle->mMap->mView->IsVisible(); },
        120000, "the battle screen"));
    d.Run(200);
}

} // namespace

TEST(ScreenPacing, TheWaitAfterGoShowsThePlanningAndEachSecondOfTheTurn) {
    PlayDriver d("go-progress", 1024, 768);
    ASSERT_TRUE(d.Start());
    OpenLargestBattle(d);
    if (HasFatalFailure()) return;
    MVApplication* app = d.App();
    ASSERT_TRUE(gBattle->mSetupPhase);

    // The set-up GO: the computer plans its set-up and its first orders.
    const GoMeasure setup = MeasureGo(d);
    std::printf("set-up GO: %u screen updates in %.2f s\n", setup.updates, setup.seconds);
    // The planning panel opens and closes with two updates each, and shows its steps.
    EXPECT_GT(setup.updates, 4u);
    if (HasFailure()) return;
    // The set-up GO leads to the first orders phase.
    ASSERT_EQ(app->InteractionState(), kStateNone);
    ASSERT_NE(PlayDriver::FindControl(gKernel->GetWindow(), kGo), nullptr);
    // A later GO: the computer plans and the action phase is computed.
    const GoMeasure turn = MeasureGo(d);
    std::printf("turn GO: %u screen updates in %.2f s\n", turn.updates, turn.seconds);
    // The planning, the turn's start, and the bar at each of the turn's 60 seconds it moves.
    EXPECT_GT(turn.updates, 4u + 4u + 50u);

    // The playback moves: frames come without input. Paused, it is still.
    ASSERT_EQ(app->InteractionState(), kStatePlayback);
    uint32_t before = gKernel->GetScreenUpdateCount();
    d.Run(500);
    // Frames come by themselves (fewer on a slow build or a loaded machine).
    EXPECT_GE(gKernel->GetScreenUpdateCount() - before, 3u) << "a playing playback is drawn as it moves";
    GView* pause = app->mBattleScreen.mPlayPause;
    ASSERT_TRUE(pause && pause->IsVisible());
    int32_t x = 0, y = 0;
    PlayDriver::CentreOf(pause, &x, &y);
    d.Click(x, y);
    ASSERT_EQ(gBattle->mPlayState, 13);
    d.Run(300);
    before = gKernel->GetScreenUpdateCount();
    d.Run(1000);
    EXPECT_GE(gKernel->GetScreenUpdateCount() - before, 4u) << "a paused playback is drawn on";
}

TEST(ScreenPacing, AStillOrdersPhaseIsDrawnOnEveryPass) {
    PlayDriver d("still-orders", 1024, 768);
    ASSERT_TRUE(d.Start());
    OpenLargestBattle(d);
    if (HasFatalFailure()) return;
    // Nothing burns, smokes or falls at the start of this battle, and the
    // player does nothing: the map view asks for a frame on every pass.
    ASSERT_NE(gBattle->mMap->mView, nullptr);
    EXPECT_EQ(gBattle->mMap->mView->GetIdleTimer(), 0);
    d.Run(300);
    const uint32_t before = gKernel->GetScreenUpdateCount();
    d.Run(1000);
    std::printf("still orders phase: %u frames in 1 s\n", gKernel->GetScreenUpdateCount() - before);
    EXPECT_GE(gKernel->GetScreenUpdateCount() - before, 4u) << "a still scene is drawn on (its trees sway)";
}
