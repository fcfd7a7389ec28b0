// Ammunition choice, gun elevation and the aim countdown, the range shift
// of small-arms fire, and how well a point sees the unit.

#include <cmath>

#include "map/Map.h"
#include "units/FireShared.h"
#include "units/Functions.h"

using namespace fire;

namespace {
// Amount the aim clock drops on each tick.
constexpr float kAimSlice = 0.025f;
constexpr float kPointedArc = 15.0f;

// Lowers the clock by one slice and clamps at zero, so a clock at 0.02 ends at 0 rather than going
// negative.
void TickAimClock(float* clock) {
    *clock = *clock <= kAimSlice ? 0.0f : *clock - kAimSlice;
}
} // namespace

// With an armoured target that is not fixed, the round with the better armour penetration is
// preferred. Otherwise, or when no such round is left, it falls back to the high-explosive order
// below. Returns kAmmoNone when every class it checks is empty.
AmmoClass Unit::ChooseAmmo(Unit* target, bool allowCanister) {
    auto left = [this](AmmoClass k) { return mAmmo[k] > 0; };
    float px = target ? target->mX : mAreaTargetX;
    float py = target ? target->mY : mAreaTargetY;
    // Whether the heading lies within 15 degrees of the target, or of the area point when there is
    // no target. This gates the 75 classes.
    const bool pointed = PointedWithin(mHeading, kPointedArc, px, py);
    Vehicle* armour = AsVehicle(target);
    if (target && target->IsArmoredVehicle(kKnowTruth, false) && !(armour && armour->IsFixed())) {
        if (left(kAmmoTungsten) && left(kAmmoAP)) {
            WeaponType w = kWeaponNone;
            WeaponClass c = 0;
            GetWeaponInfo(&w, &c, kKnowTruth);
            float d = Distance3(mX, mY, GetZ(), target->mX, target->mY, target->GetZ());
            float tungsten =
                GetPenetration(false, d, w, kAmmoTungsten, false, 280, 1.5f, nullptr, nullptr, nullptr);
            float ap = GetPenetration(false, d, w, kAmmoAP, false, 280, 1.0f, nullptr, nullptr, nullptr);
            // Tungsten wins only with strictly more penetration at this distance. A tie goes to
            // AP.
            return ap < tungsten ? kAmmoTungsten : kAmmoAP;
        }
        if (left(kAmmoTungsten)) return kAmmoTungsten;
        if (left(kAmmoAP75) && pointed) return kAmmoAP75;
        for (AmmoClass k : {kAmmoAP, kAmmoHEAT, kAmmoAP75})
            if (left(k)) return k;
    }
    if (left(kAmmoHE75) && pointed) return kAmmoHE75;
    if (left(kAmmoHE)) return kAmmoHE;
    if (left(kAmmoHEAT)) return kAmmoHEAT;
    if (left(kAmmoCanister)) return kAmmoCanister;
    // With a unit target, AP comes before AP75. In area fire, AP75 is tried first when pointed,
    // then AP.
    if (left(kAmmoAP) && !mAreaTarget) return kAmmoAP;
    if (left(kAmmoAP75) && pointed) return kAmmoAP75;
    if (left(kAmmoAP)) return kAmmoAP;
    if (left(kAmmoTungsten) && !mAreaTarget) return kAmmoTungsten;
    return kAmmoNone;
}

// In live use, mAimTime counts down one slice per call. The elevation goal is worked out only on
// the single tick when the clock sits in [lead, lead + slice). Otherwise it is worked out only
// while the goal is still zero.
void Unit::AimAndElevate(bool live) {
    if (live && !HasOrdnance(false, false)) {
        TickAimClock(&mAimTime);
        return;
    }
    const bool airTarget = mTarget && mTarget->mUnitType == kUnitAirplane;
    const float lead = airTarget ? 0.5f : 1.5f;
    // While the gun is still moving toward its goal below the lead time, the clock is not ticked,
    // so the countdown waits for the gun.
    if (live && mAimTime < lead && mGunElevation != mGunElevationGoal) return;
    bool compute = live ? lead <= mAimTime && mAimTime < lead + kAimSlice : mGunElevationGoal == 0.0f;
    // Without a target the gun is laid on the area point, the last one
    // given when area fire has ended.
    if (compute) {
        float x, y, z;
        if (mTarget) {
            x = mTarget->mX, y = mTarget->mY;
            z = mTarget->GetZ() + (mTarget->mUnitType == kUnitVehicle ? 1.5f : 0.0f);
        } else {
            x = mAreaTargetX, y = mAreaTargetY, z = GetTargetXYZ_helper();
        }
        WeaponType w = kWeaponNone;
        WeaponClass c = 0;
        bool ready = true;
        if (live) {
            GetWeaponInfo(&w, &c, kKnowTruth);
            bool none =
                mAmmoClassInUse < 0 || mAmmoClassInUse >= kAmmoClassCount || mAmmo[mAmmoClassInUse] == 0;
            // Picks a new class when the current one is out of range or empty.
            if (none) mAmmoClassInUse = ChooseAmmo(mTarget, true);
            ready = mAmmoClassInUse != kAmmoNone;
        }
        if (ready) {
            float d = 0.0f;
            int32_t t = CalculateTimeOfFlight(w, c, mAmmoClassInUse, nullptr, x, y, z, &d);
            float elevation = 0.0f;
            if (d > 0.0f) {
                float k = 2.0f / d;
                float ft = static_cast<float>(t);
                // Height difference over half the distance, plus a drop term that grows with the
                // square of flight time. With a level target (z − GetZ() − 2 = 0) and t = 0, lift
                // is 0 and elevation is 0 degrees.
                float lift = (z - GetZ() - 2.0f) * k + 0.00305f * ft * ft * (0.25f - (0.5f - k) * (0.5f - k));
                elevation = std::atan(0.5f * lift) * 57.29578f;
            }
            elevation += AdjustGunElevationForBodyTilt();
            elevation = std::fmin(elevation, airTarget ? 50.0f : 20.0f);
            elevation = std::fmax(elevation, -12.0f);
            if (!std::isfinite(elevation)) elevation = 0.0f;
            // The packet flag is set only when the goal really changes.
            if (elevation != mGunElevationGoal) {
                mGunElevationGoal = elevation;
                gPacket = true;
            }
        }
    }
    if (live) TickAimClock(&mAimTime);
}

// Shift falls off quadratically from 35 at 10 m or less to 0 at the far limit. By day, a range of
// 117.5 gives q = 0.5, so 35 × 0.25 = 8.75, truncated to 8.
int32_t Unit::GetSmallArmsShift(float range) {
    const float far = Night() ? 125.0f : 225.0f;
    const float span = far - 10.0f;
    if (range >= far) return 0;
    if (range <= 10.0f) return 35;
    float q = (far - range) / span;
    return static_cast<int32_t>(35.0f * q * q);
}

float Unit::GetTEMFromLocation(float x, float y, float z, bool moving, bool fromAbove, bool halfFoxhole,
                               WeaponClass wclass, bool raw, float* exposure) {
    Map* map = gBattle ? gBattle->mMap : nullptr;
    const float eye = GetZ() + LOSBoost();
    float v = 0.0f;
    // With no battle or map, or when CheckLOS returns false, visibility is taken as 0.
    bool answered = map && map->CheckLOS(false, true, false, x, y, fromAbove ? z + 10.0f : z, mX, mY, eye, &v,
                                         nullptr, nullptr, nullptr, nullptr);
    if (!answered) v = 0.0f;
    // Fire from above raises the source by 10 and yields only 1 or 0.
    if (fromAbove) {
        if (exposure) *exposure = v;
        return v > 0.0f ? 1.0f : 0.0f;
    }
    // The 0.3 floor maps the non-raw value into 0.72 at 0.3 up to 1.0 at v = 1.0.
    v = std::fmax(v, 0.3f);
    if (exposure) *exposure = v;
    return raw ? v : (v - 0.3f) * 0.4f + 0.72f;
}
