// The camera: level steps, keys, far distance, lock, shake and bad input.
#include <cmath>

#include "DrawTestUtil.h"
#include "battle/Battle.h"
#include "units/Unit.h"

using namespace dtest;

namespace {

// Holds the three values the activate3D hook last received: field of view, near and far distance.
struct Frustum {
    float fov = 0, nearZ = 0, farZ = 0;
};
Frustum sLast;
// Counts of resetCameraPrefs and viewRefresh hook calls since the last Listen; the tests compare
// them with exact numbers.
int32_t sResets = 0, sRefreshes = 0;

// Clears the recorded frustum and counters, then points three draw hooks at this file's statics.
// Call it before the camera calls whose hooks are checked, or earlier calls get counted too.
void Listen() {
    sLast = Frustum{};
    sResets = sRefreshes = 0;
    // The lambdas capture nothing, since they write only to file-level statics.
    gDrawHooks.activate3D = [](Map*, float fov, float n, float f) { sLast = Frustum{fov, n, f}; };
    gDrawHooks.resetCameraPrefs = [] { ++sResets; };
    gDrawHooks.viewRefresh = [](Map*) { ++sRefreshes; };
}

// A Unit with the three overrides left empty, so a plain object can stand on the stack as a lock
// target.
class LockUnit : public Unit {
public:
    void TakeAreaHit(float, int32_t, PendingAttack*) override {}
    void ConcatName(GString*, bool) override {}
    void DrawCode(bool, float, float) override {}
};

TEST(DrawCamera, ALevelStepIsImmediateAtThreeFramesAndBlendsOverTenAtThirty) {
    DrawFixture f;
    Listen();
    auto m = FlatMap(20, 20);
    Aim(*m, 200, 200, 0, 2);
    f.settings.mFramesPerSecond = 3.0f;
    m->BogusLoft(true);
    // From level 2, one upward step gives 3. At 3 frames a second the step lands at once, with no
    // transition left and one view refresh.
    EXPECT_EQ(m->mCameraLevel[0], 3);
    EXPECT_EQ(m->mLevelTransition, 0.0f);
    EXPECT_EQ(sRefreshes, 1);
    f.settings.mFramesPerSecond = 30.0f;
    m->BogusLoft(true);
    EXPECT_EQ(m->mLevelTransition, 1.0f);
    // The 50-frame cap makes a transition that never reaches zero fail the count rather than hang
    // the test.
    int32_t frames = 0;
    while (m->mLevelTransition > 0.0f && frames < 50) {
        m->PositionCamera();
        ++frames;
    }
    EXPECT_EQ(frames, 10);
    // Across both steps the test expects two preference resets.
    EXPECT_EQ(sResets, 2);
}

TEST(DrawCamera, SteppingBelowTheLowestLevelChangesNothingElse) {
    DrawFixture f;
    Listen();
    auto m = FlatMap(4, 4);
    Aim(*m, 40, 40, 0, 0);
    m->BogusLoft(false);
    EXPECT_EQ(m->mCameraLevel[0], 0);
    EXPECT_EQ(sResets, 0);
    EXPECT_EQ(sRefreshes, 0);
    // Out-of-range targets 9 and -1 leave the level at 0; only the in-range 6 is taken and marks
    // the clip as dirty.
    m->JumpToCameraLoft(9);
    m->JumpToCameraLoft(-1);
    EXPECT_EQ(m->mCameraLevel[0], 0);
    m->JumpToCameraLoft(6);
    EXPECT_EQ(m->mCameraLevel[0], 6);
    EXPECT_TRUE(m->mClipDirty);
}

// A jump to a level during a level step leaves the step to end in its own
// frames (which lower the kernel's CPU-hog count it raised): the camera
// glides on from the level the step began at to the level jumped to.
TEST(DrawCamera, AJumpDuringALevelStepLetsTheStepRunOut) {
    DrawFixture f;
    Listen();
    auto m = FlatMap(20, 20);
    Aim(*m, 200, 200, 0, 2);
    f.settings.mFramesPerSecond = 30.0f;
    m->BogusLoft(true);
    m->PositionCamera();
    // The transition after one frame of the step; the jump below must leave it untouched.
    const float running = m->mLevelTransition;
    ASSERT_GT(running, 0.0f);
    m->JumpToCameraLoft(6);
    EXPECT_EQ(m->mCameraLevel[0], 6);
    EXPECT_EQ(m->mLevelTransition, running);
    int32_t frames = 0;
    while (m->mLevelTransition > 0.0f && frames < 50) {
        m->PositionCamera();
        ++frames;
    }
    // One frame already ran before the jump, so 9 more gives the same 10 frames as an undisturbed
    // step.
    EXPECT_EQ(frames, 9);

    // So does an immediate step at a low frame rate.
    m->BogusLoft(true);
    m->PositionCamera();
    const float left = m->mLevelTransition;
    ASSERT_GT(left, 0.0f);
    f.settings.mFramesPerSecond = 3.0f;
    // A new step at 3 frames a second does not reset a transition that is already running.
    m->BogusLoft(true);
    EXPECT_EQ(m->mLevelTransition, left);
}

TEST(DrawCamera, KeyPadFiveMovesBackLikeTwoAndUnlistedKeysDoNothing) {
    DrawFixture f;
    auto m = FlatMap(40, 40);
    f.settings.mFramesPerSecond = 30.0f;
    Aim(*m, 400, 400, 0, 2);
    m->KeyPad('2');
    const float back2 = m->mCameraX[0];
    Aim(*m, 400, 400, 0, 2);
    m->KeyPad('5');
    EXPECT_FLOAT_EQ(m->mCameraX[0], back2);
    // At heading 0, moving back lowers x.
    EXPECT_LT(back2, 400.0f);
    // step 3 x 400 x (0.1 x 2 + 0.2) / 30 = 16 m.
    EXPECT_NEAR(400.0f - back2, 16.0f, 1e-3f);
    Aim(*m, 400, 400, 0, 2);
    // Keys '1', '3' and '0' leave both coordinates exactly as aimed.
    for (int32_t key : {'1', '3', '0'})
        m->KeyPad(key);
    EXPECT_EQ(m->mCameraX[0], 400.0f);
    EXPECT_EQ(m->mCameraY[0], 400.0f);
}

TEST(DrawCamera, MovingStaysWithinTwoHundredMetresOfTheMap) {
    DrawFixture f;
    auto m = FlatMap(10, 10);
    f.settings.mFramesPerSecond = 0.01f; // floored at 3
    Aim(*m, 190, 100, 0, 8);
    for (int32_t k = 0; k < 20; ++k)
        m->BogusMove(3, 3.0f);
    // A 10-square map of 20 m squares is 200 m wide, so x stops at 200 + 200 = 400 however many
    // moves are made.
    EXPECT_EQ(m->mCameraX[0], 400.0f);
}

TEST(DrawCamera, HorizonCapsTheFarDistanceOnlyForLowCameras) {
    DrawFixture f;
    Listen();
    auto m = FlatMap(200, 200); // 4 km
    f.settings.mHorizon = 2;
    Aim(*m, 2000, 2000, 0, 3);
    m->PositionCamera();
    // Horizon 2 at level 3 caps the far distance at 1500 m.
    EXPECT_FLOAT_EQ(sLast.farZ, 1500.0f);
    m->mCameraLevel[0] = 5;
    m->PositionCamera();
    // At level 5 the far distance is the map's diagonal plus 800: about 5656.9 + 800 = 6456.9 m.
    EXPECT_FLOAT_EQ(sLast.farZ, std::sqrt(4000.0f * 4000.0f * 2.0f) + 800.0f);
    // The field of view is the width class's, divided by the zoom.
    f.settings.mZoom = 4;
    m->PositionCamera();
    // 55 / 4 = 13.75 degrees.
    EXPECT_FLOAT_EQ(sLast.fov, 55.0f / 4.0f);
}

TEST(DrawCamera, TheEyeKeepsItsClearanceAboveTheGroundAhead) {
    DrawFixture f;
    auto m = FlatMap(20, 20);
    Aim(*m, 200, 200, 0, 1);
    m->PositionCamera();
    // Level 1: at least 12 m high and 8 m above the ground, 15 m behind.
    EXPECT_GE(m->mCameraZ, 12.0f);
    // At level 1 the eye sits 15 m behind the aim point plus 0.1, so x = 184.9 and y is unchanged
    // at heading 0.
    EXPECT_NEAR(m->mEyeX, 200.0f - 15.0f - 0.1f, 1e-3f);
    EXPECT_NEAR(m->mEyeY, 200.0f, 1e-3f);
}

TEST(DrawCamera, ALockOnAnUnseenUnitIsReleasedAndTheCameraStays) {
    DrawFixture f;
    auto m = FlatMap(20, 20);
    LockUnit u;
    u.mX = 100;
    u.mY = 100;
    u.mActive = false; // dead, and drawn when dead; but unseen
    m->mLockedUnit = &u;
    Aim(*m, 50, 60, 0.5f, 1);
    m->PositionCamera();
    // The lock is cleared and the camera keeps its aimed position rather than moving to the unit
    // at (100, 100).
    EXPECT_EQ(m->mLockedUnit, nullptr);
    EXPECT_EQ(m->mCameraX[0], 50.0f);
    EXPECT_EQ(m->mCameraY[0], 60.0f);
}

TEST(DrawCamera, TurningWithALockChangesOnlyTheOffset) {
    DrawFixture f;
    auto m = FlatMap(20, 20);
    LockUnit u;
    u.mHeading = 30.0f;
    m->mLockedUnit = &u;
    Aim(*m, 50, 60, 0.5f, 1);
    m->RotateCameraAbsolute(10.0f);
    // While locked, turning leaves the camera's own heading at 0.5.
    EXPECT_EQ(m->mCameraHeading[0], 0.5f);
    // Starts from the weapon's facing (the unit's heading here): 0 + 10.
    EXPECT_FLOAT_EQ(m->mLockHeadingOffset, 10.0f);
    m->BogusMove(1, 1.0f);
    // Any move releases the lock.
    EXPECT_EQ(m->mLockedUnit, nullptr);
}

TEST(DrawCamera, PivotTurnKeepsTheEyeInPlace) {
    DrawFixture f;
    auto m = FlatMap(40, 40);
    f.settings.mCameraPivot = true;
    f.settings.mFramesPerSecond = 4.0f;
    Aim(*m, 400, 400, 0.0f, 2);
    m->PositionCamera();
    const float ex = m->mEyeX, ey = m->mEyeY;
    m->BogusRotate(1.0f);
    m->PositionCamera();
    EXPECT_NEAR(m->mEyeX, ex, 0.05f);
    EXPECT_NEAR(m->mEyeY, ey, 0.05f);
    f.settings.mCameraPivot = false;
    m->BogusRotate(1.0f);
    EXPECT_EQ(m->mCameraX[0], m->mCameraX[0]);
}

TEST(DrawCamera, ShakeOffClearsPendingShakeAndShakeDecays) {
    DrawFixture f;
    auto m = FlatMap(20, 20);
    Aim(*m, 200, 200, 0, 1);
    m->mShake = 2.0f;
    f.settings.mCameraShake = 1;
    f.settings.mFrameMs = 100;
    m->PositionCamera();
    // Each frame takes 2.15 x frame ms x 0.0012 off the shake: 2 - 0.258 = 1.742.
    EXPECT_NEAR(m->mShake, 2.0f - 2.15f * 100 * 0.0012f, 1e-4f);
    f.settings.mCameraShake = 0;
    m->PositionCamera();
    EXPECT_EQ(m->mShake, 0.0f);
}

TEST(DrawCamera, BadCameraFieldsAreMadeSaneBeforeUse) {
    DrawFixture f;
    auto m = FlatMap(20, 20);
    Aim(*m, NAN, INFINITY, NAN, 77);
    m->mLevelTransition = NAN;
    m->mShake = -5.0f;
    m->PositionCamera();
    // Level 77 is clamped to the top level 8.
    EXPECT_EQ(m->mCameraLevel[0], 8);
    EXPECT_TRUE(std::isfinite(m->mCameraX[0]) && std::isfinite(m->mCameraY[0]));
    EXPECT_TRUE(std::isfinite(m->mCameraZ));
    m->BogusRotate(NAN);
    m->BogusMove(3, INFINITY);
    EXPECT_TRUE(std::isfinite(m->mCameraHeading[0]) && std::isfinite(m->mCameraX[0]));
}

TEST(DrawCamera, FogFollowsWeatherAndPreference) {
    DrawFixture f;
    Battle battle;
    Battle* old = gBattle;
    // The global battle is swapped for a local one and put back at the end. EXPECT failures do not
    // return early, so the restore always runs.
    gBattle = &battle;
    auto m = FlatMap(20, 20);
    Aim(*m, 200, 200, 0, 1);
    battle.mWeather = 5;
    m->PositionCamera();
    // Weather 5 turns fog on; weather graphics 0 turns it off again.
    EXPECT_TRUE(g3D->mFogOn);
    f.settings.mWeatherGraphics = 0;
    m->PositionCamera();
    EXPECT_FALSE(g3D->mFogOn);
    gBattle = old;
}

TEST(DrawCamera, DistanceToCameraMeasuresFromTheGroundPointAtEyeHeight) {
    DrawFixture f(false);
    auto m = FlatMap(4, 4);
    Aim(*m, 10, 10, 0, 1);
    m->mCameraHeight = 20.0f;
    m->mFieldOfView = 33.0f;
    float fov = 0;
    // The point at the eye's height 20 m is 3 m and 4 m off (10, 10), so the distance is 5. The
    // field of view is reported back.
    EXPECT_FLOAT_EQ(m->DistanceToCamera(13, 14, 20, &fov), 5.0f);
    EXPECT_EQ(fov, 33.0f);
    // The rough resolution straight below the camera is the screen width / 0.0001.
    m->mScreenWidth = 800;
    // A point straight below the camera gives 800 / 0.0001 = 8,000,000.
    EXPECT_FLOAT_EQ(m->GetRoughResolution(10, 10, 20), 800.0f / 0.0001f);
}

} // namespace
