// The battle camera: a per-side focus point, heading and height level turned
// into the renderer's view each frame, with shake, the lock on a unit, fog
// and the operations that move it.
#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "draw/Draw3D.h"
#include "draw/DrawInternal.h"
#include "draw/DrawSettings.h"
#include "draw/DrawTables.h"
#include "engine/GKernel.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "renderer/RenderHost.h"
#include "units/Unit.h"

// Turns each side's stored focus point, heading and height level into the renderer's view once per
// frame, and provides the operations that change that state between frames. PositionCamera first
// sanitises the fields and runs down any level transition. It then adds shake and follows a locked
// unit, and after that sets the clip planes, pitch, eye position, eye height over the terrain,
// sound distance and fog, in that order. The movement operations only change the stored fields,
// mark the clip dirty and refresh, so the next PositionCamera applies what they did. A level step
// started by BogusLoft raises the kernel's CPU-hog count, and PositionCamera lowers it once
// mLevelTransition reaches zero.
float sWeatherHeight = 30.0f;
bool gPlayerView = false;

namespace {
constexpr float kCameraPi = 3.14159265358979323846f;

// Returns the measured frame rate, or floor when the rate is not finite or not above floor, so
// callers can divide by it; with floor 4, a measured 2.5 fps gives 4.
float SafeFps(float floor) {
    const float fps = DrawFramesPerSecond();
    return std::isfinite(fps) && fps > floor ? fps : floor;
}

// Maps the zoom factors 2, 4, 8 and 16 to columns 0 to 3 of kZoomPitchReduction; any other value
// gives -1.
int32_t ZoomIndex(int32_t zoom) {
    switch (zoom) {
    case 2:
        return 0;
    case 4:
        return 1;
    case 8:
        return 2;
    case 16:
        return 3;
    default:
        return -1;
    }
}

// Uses the configured zoom only when it is one of the four listed factors; a setting of 3, for
// example, draws as 1.
int32_t ZoomFactor() {
    const int32_t z = CurrentDrawSettings().mZoom;
    return ZoomIndex(z) >= 0 ? z : 1;
}

// Camera fields that bad input could have spoilt are brought back to sane
// values before they are used.
void SanitiseCamera(Map* m, int32_t s) {
    m->mCameraLevel[s] = ClampLevel(m->mCameraLevel[s]);
    m->mPreviousCameraLevel = ClampLevel(m->mPreviousCameraLevel);
    // A non-finite focus point falls back to the middle of the map, measured in metres.
    if (!std::isfinite(m->mCameraX[s])) m->mCameraX[s] = m->mWidthMetres * 0.5f;
    if (!std::isfinite(m->mCameraY[s])) m->mCameraY[s] = m->mHeightMetres * 0.5f;
    if (!std::isfinite(m->mCameraHeading[s])) m->mCameraHeading[s] = 0.0f;
    // mLevelTransition is a blend weight kept within 0 to 1, and mShake is an amplitude kept
    // non-negative.
    if (!std::isfinite(m->mLevelTransition) || m->mLevelTransition < 0.0f) m->mLevelTransition = 0.0f;
    if (m->mLevelTransition > 1.0f) m->mLevelTransition = 1.0f;
    if (!std::isfinite(m->mShake) || m->mShake < 0.0f) m->mShake = 0.0f;
}

} // namespace

// DrawMap calls this before anything else is drawn. It also writes mFieldOfView and mCameraHeight,
// which DistanceToCamera reads later.
void Map::PositionCamera() {
    const int32_t s = ViewingSide();
    SanitiseCamera(this, s);
    const DrawSettings& prefs = CurrentDrawSettings();
    const int32_t L = mCameraLevel[s];
    const int32_t wc = std::clamp(mWidthClass, 0, 2);
    const float fps = SafeFps(1.0f);
    float tilt = static_cast<float>(std::clamp(prefs.mCameraAngle, -100, 20));

    // 2. Level transition.
    if (mLevelTransition != 0.0f) {
        DirtyClip();
        // The transition lasts about a third of a second. At 60 fps each frame removes 0.05, so
        // 1.0 reaches 0 after 20 frames.
        mLevelTransition -= 3.0f / fps;
        if (mLevelTransition <= 0.0f) {
            mLevelTransition = 0.0f;
            // Balances the HogCPUIncrement that BogusLoft made when it started the step.
            if (gKernel) gKernel->HogCPUDecrement();
        }
    }
    const float T = mLevelTransition;
    const int32_t P = mPreviousCameraLevel;
    // With T = 0.25 the result is 0.75 of the current level's value plus 0.25 of the previous
    // level's; with T = 0 the current value passes through unchanged.
    auto blend = [&](float now, float before) { return T != 0.0f ? now * (1.0f - T) + before * T : now; };

    // 3. Shake.
    float ox = 0.0f, oy = 0.0f, oz = 0.0f, opitch = 0.0f;
    if (prefs.mCameraShake == 0) {
        mShake = 0.0f;
    } else {
        float ride = 0.0f;
        Unit* u = mLockedUnit;
        // Ride shake needs all of these: state 8, shake setting 2, playback running inside the
        // turn's slices, the locked unit in motion and a level of at most 1.
        if (u && prefs.mState == 8 && gBattle && !gBattle->mComputing &&
            gBattle->PlaybackTimeSlice() < kSlicesPerTurn && u->InPlaybackMotion() && prefs.mCameraShake == 2 &&
            L <= 1) {
            const float lin = std::fabs(u->mPlaybackSpeed), turn = std::fabs(u->mTurnRate);
            // For a vehicle with speed 0.1 and no turn, ride is 0.008; every ride value is capped
            // at 0.018.
            ride = u->mUnitType == kUnitVehicle ? lin * 0.08f + turn * 0.03f : lin * 0.28f + turn * 0.006f;
            ride = std::min(ride, 0.018f);
        }
        const float amount = ride + mShake;
        if (amount > 0.0f) {
            // Spreads each offset over roughly -amount to +amount.
            const float d = 2.0f * amount;
            ox = d * RandomFraction01() - amount;
            oy = d * RandomFraction01() - amount;
            oz = d * RandomFraction01() - amount;
            if (L < 5) opitch = (d * RandomFraction01() - amount) * 2.0f;
            // Decay is proportional to frame time, and the +0.15 lets small shakes finish. At 20
            // ms, a shake of 0.1 loses 0.25 * 20 * 0.0012 = 0.006.
            mShake -= (mShake + 0.15f) * static_cast<float>(DrawFrameMs()) * 0.0012f;
            if (mShake < 0.0f) mShake = 0.0f;
        } else {
            mShake = 0.0f;
        }
    }

    // 4. Lock on a unit.
    bool riding = false;
    if (Unit* u = mLockedUnit) {
        // Drops the lock when the unit is inactive and not drawn dead, or when its visibility to
        // the player is below 2.
        if ((!u->mActive && !u->DrawWhenDead()) || u->VisibleToPlayer(false) < 2) {
            mLockedUnit = nullptr;
        } else {
            // With no offset the camera follows the weapon facing. After a turn it follows the
            // body heading plus the stored offset, in degrees.
            const float deg =
                mLockHeadingOffset != 0.0f ? u->mHeading + mLockHeadingOffset : u->GetWeaponFacing();
            const float h = deg * 0.017453292f;
            float dist = kCameraLevels[L].mLock[wc];
            const bool vehicle = u->mUnitType == kUnitVehicle;
            if (L == 0 && vehicle) {
                dist += 3.0f;
                tilt += 10.0f;
            }
            // The focus sits dist metres behind the unit along h. A unit at (100, 50) with h = 0
            // and dist 10 gives (90, 50). The clip is marked dirty only when something changed.
            const float fx = u->mX - dist * std::cos(h), fy = u->mY - dist * std::sin(h);
            if (fx != mCameraX[s] || fy != mCameraY[s] || h != mCameraHeading[s]) {
                mCameraX[s] = fx;
                mCameraY[s] = fy;
                mCameraHeading[s] = h;
                DirtyClip();
            }
            riding = L == 0 && vehicle;
            if (riding && ZoomFactor() == 1) opitch += 11.5f;
        }
    }

    // 5-7. Far, near, field of view.
    float farZ = std::sqrt(mWidthMetres * mWidthMetres + mHeightMetres * mHeightMetres) + 800.0f;
    // While a step down from a higher level is still blending, the far plane keeps room for the
    // higher level's minimum height.
    const int32_t K = (T != 0.0f && P > L) ? P : L;
    farZ = std::max(farZ, 1.1f * kCameraLevels[K].mMinHeight);
    // Below level 5 a horizon setting caps the far plane; setting 2 gives (2 + 1) * 500 = 1500.
    if (L < 5 && prefs.mHorizon > 0) farZ = std::min(farZ, (std::min(prefs.mHorizon, 4) + 1) * 500.0f);
    float nearZ = kCameraLevels[L].mNear;
    // At level 0, tilting down brings the near plane closer, never below 1; a tilt of -100
    // subtracts 5.
    if (L == 0 && tilt < 0.0f) nearZ = std::max(nearZ + tilt * 0.05f, 1.0f);
    nearZ = blend(nearZ, kCameraLevels[P].mNear);
    // Zoom narrows the blended field of view; zoom 4 quarters it.
    const float fov =
        blend(kCameraLevels[L].mFov[wc], kCameraLevels[P].mFov[wc]) / static_cast<float>(ZoomFactor());
    mFieldOfView = fov;
    if (gDrawHooks.activate3D) {
        gDrawHooks.activate3D(this, fov, nearZ, farZ);
    } else if (g3D && gRenderHost) {
        g3D->ActivateView(0, 0, gRenderHost->ScreenWidth(), gRenderHost->ScreenHeight(), fov, nearZ, farZ);
    }

    // 8. Pitch.
    float pitch = blend(kCameraLevels[L].mPitch[wc], kCameraLevels[P].mPitch[wc]);
    if (L < 5) {
        // A tilt of -100 adds 35 to the pitch, and a tilt of +20 takes 7 away.
        pitch -= (tilt * 0.1f) * 3.5f;
        const int32_t zi = ZoomIndex(ZoomFactor());
        if (zi >= 0) pitch -= kZoomPitchReduction[L][zi];
        pitch += opitch;
        pitch = std::max(pitch, -6.0f);
    }
    if (g3D) g3D->RotateX(pitch);

    // 9. Position.
    const float back = blend(kCameraLevels[L].mBack, kCameraLevels[P].mBack) + (riding ? 1.0f : 0.0f);
    const float c = std::cos(mCameraHeading[s]), sn = std::sin(mCameraHeading[s]);
    const float tx = mCameraX[s] + ox + c * back, ty = mCameraY[s] + oy + sn * back;
    mEyeX = tx - 0.1f * c;
    mEyeY = ty - 0.1f * sn;

    // 10-11. Weather height and eye height.
    sWeatherHeight = std::max(2.5f * kCameraLevels[L].mMinHeight, 30.0f);
    float h = blend(kCameraLevels[L].mMinHeight, kCameraLevels[P].mMinHeight);
    const float clearance = blend(kCameraLevels[L].mClearance, kCameraLevels[P].mClearance);
    if (riding) h = std::max(h, 5.0f);
    // The eye must clear the highest ground at the eye and at five points up to 20 m ahead along
    // the heading by the level's clearance.
    float g = GetZCoord(mEyeX, mEyeY);
    for (float ahead : {3.3f, 6.7f, 10.0f, 15.0f, 20.0f})
        g = std::max(g, GetZCoord(mEyeX + c * ahead, mEyeY + sn * ahead));
    h = std::max(h, g + clearance);
    // At level 0, a locked vehicle raises the eye 1.9 m, and a raised infantry unit raises it 6 m
    // for each unit of its mZ.
    if (Unit* u = mLockedUnit; u && L == 0) {
        if (u->mUnitType == kUnitVehicle)
            h += 1.9f;
        else if (u->mUnitType == kUnitInfantry && u->mZ > 0.0f)
            h += 6.0f * u->mZ;
    }
    h += oz;
    mCameraZ = h;
    mCameraHeight = h;

    // 12. The eye looks level along the heading; the pitch tilts it down.
    if (g3D) g3D->LookAt(mEyeX, mEyeY, h, tx, ty, h, 0.0f, 0.0f, 1.0f);

    // 13. Sound distance.
    if (gDrawHooks.setSoundDistanceOffset)
        gDrawHooks.setSoundDistanceOffset(50.0f - 0.8f * h + (prefs.mState == 8 ? 0.0f : 125.0f));

    // 14. Fog.
    if (!d3::PickPass() && g3D) {
        const int32_t weather = gBattle ? gBattle->mWeather : 0;
        // Fog is on only for weathers 3, 4 and 5 with weather graphics enabled; the colour then
        // depends on time of day and on whether palm trees are in use.
        if (prefs.mWeatherGraphics == 0 || (weather != 3 && weather != 4 && weather != 5)) {
            g3D->Fog(false);
        } else {
            g3D->Fog(true);
            const int32_t tod = gBattle ? gBattle->mTimeOfDay : 1;
            const bool palm = UsePalmTrees();
            if (tod == 3)
                palm ? g3D->FogColor(0.06f, 0.04f, 0.02f) : g3D->FogColor(0.1f, 0.1f, 0.1f);
            else if (tod == 0 || tod == 2)
                palm ? g3D->FogColor(0.6f, 0.5f, 0.35f) : g3D->FogColor(0.5f, 0.5f, 0.5f);
            else
                palm ? g3D->FogColor(1.0f, 0.85f, 0.6f) : g3D->FogColor(0.8f, 0.8f, 0.8f);
            // The fog end is 350 for weather 5 and 850 otherwise, but never nearer than five times
            // the eye height; at h = 200 it is 1000.
            g3D->FogRange(1.0f, std::max(weather == 5 ? 350.0f : 850.0f, 5.0f * h), 251000.0f);
        }
    }
}

// Measures from the focus point and mCameraHeight rather than from the eye, in double precision,
// and reports the field of view from the last PositionCamera.
float Map::DistanceToCamera(float x, float y, float z, float* fovOut) const {
    const int32_t s = ViewingSide();
    if (fovOut) *fovOut = mFieldOfView;
    const float dx = x - mCameraX[s], dy = y - mCameraY[s], dz = z - mCameraHeight;
    return static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy +
                                        static_cast<double>(dz) * dz));
}

namespace {
// With a lock, turning changes only the offset from the unit's heading; the
// first turn starts from the weapon's facing.
void TurnLockOffset(Map* m, float degrees) {
    // An offset that comes out exactly 0 counts as no offset, so the next turn seeds it again from
    // the weapon facing.
    if (m->mLockHeadingOffset == 0.0f)
        m->mLockHeadingOffset = m->mLockedUnit->GetWeaponFacing() - m->mLockedUnit->mHeading;
    m->mLockHeadingOffset += degrees;
}
} // namespace

void Map::BogusRotate(float rate) {
    if (!std::isfinite(rate)) return;
    const int32_t s = ViewingSide();
    // rate is in radians per second; dividing by the frame rate (at least 4) gives this frame's
    // angle.
    const float a = rate / SafeFps(4.0f);
    if (CurrentDrawSettings().mCameraPivot) {
        const float d = -kCameraLevels[ClampLevel(mCameraLevel[s])].mBack;
        const float dx = d * std::cos(mCameraHeading[s]), dy = d * std::sin(mCameraHeading[s]);
        // Rotates the focus about the view target, the point mBack along the heading, so the view
        // swings around that target.
        mCameraX[s] += dx * std::cos(a) - dy * std::sin(a) - dx;
        mCameraY[s] += dx * std::sin(a) + dy * std::cos(a) - dy;
    }
    if (!mLockedUnit)
        mCameraHeading[s] += a;
    else
        TurnLockOffset(this, a * 57.29578f);
    DirtyClip();
    Refresh();
}

void Map::RotateCameraAbsolute(float degrees) {
    if (!std::isfinite(degrees)) return;
    const int32_t s = ViewingSide();
    if (!mLockedUnit)
        mCameraHeading[s] += degrees * 0.0174532925f;
    else
        TurnLockOffset(this, degrees);
    DirtyClip();
    Refresh();
}

void Map::BogusMove(char direction, float step) {
    if (!std::isfinite(step)) return;
    const int32_t s = ViewingSide();
    const int32_t L = ClampLevel(mCameraLevel[s]);
    float angle = mCameraHeading[s];
    // Direction 1 moves left, 2 right and 4 back; any other value moves forward.
    if (direction == 1)
        angle += kCameraPi / 2.0f;
    else if (direction == 2)
        angle -= kCameraPi / 2.0f;
    else if (direction == 4)
        angle += kCameraPi;
    // Step 3 at level 2 and 30 fps gives 3 * 400 * 0.4 / 30 = 16 m; level 0 scales the distance by
    // 0.6.
    float distance = step * 400.0f * (0.1f * L + 0.2f) / SafeFps(3.0f);
    if (L == 0) distance *= 0.6f;
    // The focus may go up to 200 m outside the map.
    mCameraX[s] = std::clamp(mCameraX[s] + distance * std::cos(angle), -200.0f, mWidthMetres + 200.0f);
    mCameraY[s] = std::clamp(mCameraY[s] + distance * std::sin(angle), -200.0f, mHeightMetres + 200.0f);
    // Moving by hand drops any unit lock.
    mLockedUnit = nullptr;
    DirtyClip();
    Refresh();
}

void Map::BogusLoft(bool up) {
    const int32_t s = ViewingSide();
    const int32_t L = ClampLevel(mCameraLevel[s]);
    // mPreviousCameraLevel is set even when the step is refused at either end.
    mPreviousCameraLevel = L;
    const int32_t next = L + (up ? 1 : -1);
    // A step below 0 or above 8 only keeps the level in range, with no transition and no hog
    // increment.
    if (next < 0 || next > 8) {
        mCameraLevel[s] = std::clamp(next, 0, 8);
        return;
    }
    mCameraLevel[s] = next;
    if (gDrawHooks.resetCameraPrefs) gDrawHooks.resetCameraPrefs();
    // At a low frame rate the step is immediate; a step still under way
    // runs out in its own frames, as a jump leaves it.
    if (DrawFramesPerSecond() < 5.0f) {
        DirtyClip();
        Refresh();
    } else {
        mLevelTransition = 1.0f;
        if (gKernel) gKernel->HogCPUIncrement();
    }
}

// Changes the level at once: there is no transition, and mPreviousCameraLevel is left unchanged.
void Map::JumpToCameraLoft(int32_t level) {
    if (level < 0 || level > 8) return;
    if (gDrawHooks.resetCameraPrefs) gDrawHooks.resetCameraPrefs();
    // A level step still under way runs out in its own frames, which lower
    // the CPU-hog count the step raised.
    mCameraLevel[ViewingSide()] = level;
    DirtyClip();
    Refresh();
}

// Keys + and - jump a level. Keys 8, 2 or 5, 4 and 6 move forward, back, left and right, and 7 and
// 9 rotate. Any other key returns before HogCPU is called.
void Map::KeyPad(int32_t key) {
    const int32_t L = mCameraLevel[ViewingSide()];
    switch (key) {
    case '+':
        JumpToCameraLoft(L + 1);
        break;
    case '-':
        JumpToCameraLoft(L - 1);
        break;
    case '8':
        BogusMove(3, 3.0f);
        break;
    case '2':
    case '5':
        BogusMove(4, 3.0f);
        break;
    case '4':
        BogusMove(1, 3.0f);
        break;
    case '6':
        BogusMove(2, 3.0f);
        break;
    case '7':
        BogusRotate(3.0f);
        break;
    case '9':
        BogusRotate(-3.0f);
        break;
    default:
        return;
    }
    if (gKernel) gKernel->HogCPU(true);
}

// Drops a selection or lock that has become invalid before the view hook redraws.
void Map::Refresh() {
    if (gBattle) gBattle->VerifySelectedUnit();
    if (gDrawHooks.viewRefresh) gDrawHooks.viewRefresh(this);
}

namespace {
// A unit is invalid when it has visibility 0 to the player, lies outside the map's metre bounds,
// or PreBail reports true.
bool SelectionInvalid(Unit* u, const Map* map) {
    if (u->VisibleToPlayer(true) == 0) return true;
    if (u->mX < 0.0f || u->mY < 0.0f || (map && (u->mX >= map->mWidthMetres || u->mY >= map->mHeightMetres)))
        return true;
    return u->PreBail();
}
} // namespace

void Battle::VerifySelectedUnit() {
    if (mSelectedUnit && SelectionInvalid(mSelectedUnit, mMap)) SetSelectedUnit(nullptr);
    if (mMap && mMap->mLockedUnit && SelectionInvalid(mMap->mLockedUnit, mMap)) mMap->mLockedUnit = nullptr;
}
