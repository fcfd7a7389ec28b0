// A vehicle's weapons: what it fires now, its ammunition choice, the arc of
// a gun without a turret, how fast hull and turret turn, the gun's
// elevation corrected for the hull's tilt, firepower and ranges, the wish to
// fire; and its turret: aiming at a point at the traverse rate within the
// mount's limits.

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/UnitGeometry.h"
#include "units/Vehicle.h"

namespace {

// Multiplies degrees into radians for the cosine and sine in TerrainAhead.
constexpr float kWeaponsDegToRad = 0.0174532925f;

// Scales hull and turret turning rates by the terrain under a probe point; any terrain code not
// listed keeps the full rate of 1.0.
float RotationTerrainFactor(Terrain t) {
    switch (t) {
    case 20:
    case 30:
        return 0.6f;
    case 21:
    case 22:
    case 31:
    case 32:
        return 0.5f;
    case 41:
    case 50:
    case 51:
    case 52:
    case 53:
    case 54:
        return 0.4f;
    default:
        return 1.0f;
    }
}

// Answers the terrain `reach` metres out along `facing` from (x, y); a negative reach probes
// behind. With no battle or no map it answers open ground, so the caller's factor stays 1.0.
Terrain TerrainAhead(float x, float y, float facing, float reach) {
    Map* map = gBattle ? gBattle->mMap : nullptr;
    if (!map) return kTerrainOpen;
    const float h = facing * kWeaponsDegToRad;
    return map->GetTerrain(x + reach * std::cos(h), y + reach * std::sin(h), true);
}

// Bearing of (dx, dy), degrees in [0, 360); 90 or 270 straight along y.
float BearingOf(float dx, float dy) {
    // Handled apart so atan(dy / dx) never divides by zero; a zero vector (dx 0, dy 0) answers 90.
    if (dx == 0.0f) return dy >= 0.0f ? 90.0f : 270.0f;
    // atan gives -90..90, so the left half-plane adds 180 and a negative right-hand answer adds
    // 360: (-1, 1) gives -45 + 180 = 135, and (1, -1) gives -45 + 360 = 315.
    float b = std::atan(dy / dx) * 57.2957795f;
    if (dx < 0.0f)
        b += 180.0f;
    else if (b < 0.0f)
        b += 360.0f;
    return b;
}

float WrapHalf(float b) {
    // Infinity minus 360 stays infinity and would keep the loop below running, so a non-finite
    // bearing answers 0. Finite input leaves in [-180, 180], with both ends kept as they are.
    if (!std::isfinite(b)) return 0.0f;
    while (b > 180.0f)
        b -= 360.0f;
    while (b < -180.0f)
        b += 360.0f;
    return b;
}

} // namespace

// ---------------------------------------------------------------------------
// Weapons

MGPenetration Vehicle::GetWeaponInfo(WeaponType* type, WeaponClass* wclass, DataKnowledge k) {
    // Three cases. Without MG targeting it reports the main weapon seen under knowledge k. With a
    // class 4 machine gun in use it reports flame and maps that gun's type to a weapon type. With
    // any other machine gun it returns that gun's class as the penetration when the class is 2 or
    // 3, else 0, leaving type none and class small arms.
    WeaponType t = kWeaponNone;
    WeaponClass c = kWClassSmallArms;
    MGPenetration result = 0;
    if (!mMGTargeting) {
        t = GetVehicleDataRecord(k).mMainWeapon;
        c = t == kWeaponNone ? kWClassSmallArms : gWeaponData[t].mClass;
    } else if (mMGTypeInUse != kSmallArmsNone && gSmallArmsData[mMGTypeInUse].mMGClass == 4) {
        c = kWClassFlame;
        switch (mMGTypeInUse) {
        case 56:
            t = 25;
            break;
        case 57:
            t = 26;
            break;
        case 58:
            t = 185;
            break;
        default:
            t = 184;
            break;
        }
    } else if (mMGTypeInUse != kSmallArmsNone) {
        const int32_t mc = gSmallArmsData[mMGTypeInUse].mMGClass;
        result = mc == 2 || mc == 3 ? mc : 0;
    }
    if (type) *type = t;
    if (wclass) *wclass = c;
    return result;
}

// Ordnance always counts; class 3 machine guns count only when countMGs is set.
bool Vehicle::HasAntiArmorWeapon(bool countMGs) {
    if (HasOrdnance(false, true)) return true;
    if (!countMGs) return false;
    const VehicleData& d = Data();
    for (SmallArmsType s : {d.mBowMG, d.mCoaxMG, d.mFreeMG})
        if (s != kSmallArmsNone && gSmallArmsData[s].mMGClass == 3) return true;
    return false;
}

bool Vehicle::HasFlamethrower(DataKnowledge k) {
    const WeaponType w = GetVehicleDataRecord(k).mMainWeapon;
    if (w != kWeaponNone && gWeaponData[w].mClass == kWClassFlame) return true;
    const VehicleData& d = Data();
    for (SmallArmsType s : {d.mBowMG, d.mCoaxMG, d.mFreeMG})
        if (s != kSmallArmsNone && gSmallArmsData[s].mMGClass == 4) return true;
    return false;
}

int32_t Vehicle::GetAmmoProfile() {
    return Data().mAmmoProfile;
}

AmmoClass Vehicle::ChooseAmmo(Unit* target, bool smokeAllowed) {
    // Area fire with no unit target fires smoke while smoke rounds remain, else nothing.
    if (mAreaFireFlag && !target && smokeAllowed) return mAmmo[kAmmoSmoke] ? kAmmoSmoke : kAmmoNone;
    if (mMGTargeting || mWeaponKnockedOut) return kAmmoNone;
    const AmmoClass c = mAmmoClassInUse;
    // Keeps the class already loaded only for the same target, with a valid class the MG target
    // owns, smoke only if allowed, and rounds left. Even then a 75 mm HE or AP choice goes back to
    // the general rule when the target lies within 15 degrees of the hull's heading.
    if (target == mTarget && c != kAmmoNone && c >= 0 && c < kAmmoClassCount && mMGTargetOwnsTarget &&
        (smokeAllowed || c != kAmmoSmoke) && mAmmo[c] != 0) {
        if ((c == kAmmoHE75 || c == kAmmoAP75) && target &&
            PointedWithin(mHeading, 15.0f, target->mX, target->mY))
            return Unit::ChooseAmmo(target, smokeAllowed);
        return c;
    }
    return Unit::ChooseAmmo(target, smokeAllowed);
}

// A turret covers every bearing. Otherwise the arc is measured from the heading, or from heading +
// 180 when the left limit is negative. Example: heading 0, left 30, right 20. A target at bearing
// 25 gives off -25, which is within 30; a target at 340 gives off -340 + 360 = 20, which is within
// 20.
bool Vehicle::InGunArc(float x, float y, bool halfArc) {
    if (HasTurret()) return true;
    float left = Data().mGunArc;
    float right = Data().mGunArcClockwise;
    if (halfArc) {
        left *= 0.5f;
        right *= 0.5f;
    }
    float heading = left >= 0.0f ? mHeading : mHeading + 180.0f;
    heading -= static_cast<float>(static_cast<int32_t>(heading / 360.0f)) * 360.0f;
    if (heading < 0.0f) heading += 360.0f;
    float off = heading - BearingOf(x - mX, y - mY);
    if (off > 180.0f) off -= 360.0f;
    if (off <= -180.0f) off += 360.0f;
    if (off <= 0.0f) return -off <= std::fabs(left);
    return off <= std::fabs(right);
}

bool Vehicle::AbleToFaceLocation(float x, float y) {
    // A mobile vehicle that is stopped, or whose first waypoint carries order 13, can turn its
    // hull to face any point; otherwise only points already in its gun arc count.
    if (CanMovePhysically() && (IsStopped() || (mNrWaypoints > 0 && mWaypoints[0].mOrder == 13))) return true;
    return InGunArc(x, y, false);
}

float Vehicle::RotationSpeed() {
    if (!CanMovePhysically()) return 0.0f;
    const VehicleData& d = Data();
    const float top = static_cast<float>(d.mTopSpeed) * 0.4473f;
    // MoveSpeed is read with sMoveSpeedForm set to 0, and the saved value is put back so the
    // shared setting is left unchanged.
    const float saved = sMoveSpeedForm;
    sMoveSpeedForm = 0.0f;
    const float allowed = MoveSpeed(nullptr);
    sMoveSpeedForm = saved;
    const float f = top > 0.0f ? std::fabs(allowed * 40.0f / top) * 0.67f : 0.0f;
    const float k = d.mKind == 3 || d.mKind == 4 ? 1.83f : 2.92f;
    const float power = d.mWeight > 0 ? static_cast<float>(d.mPower) / static_cast<float>(d.mWeight) : 0.0f;
    float rate = k * (f + 0.33f) * power;
    const float v = std::fabs(mPlaybackSpeed);
    // Slow playback scales the rate from 0.25 at standstill up to about 1.0 at 0.0894 (0.0894 x
    // 11.18568 x 0.75 + 0.25).
    if (v < 0.0894f) rate *= v * 11.18568f * 0.75f + 0.25f;
    float reach = d.mHullFigure * 3.6f;
    if (d.mGunReach == 1)
        reach += 1.3f;
    else if (d.mGunReach == 2)
        reach += 2.5f;
    // Terrain is probed both ahead and behind at the vehicle's reach, and the worse of the two
    // factors applies.
    rate *= std::min(RotationTerrainFactor(TerrainAhead(mX, mY, mHeading, reach)),
                     RotationTerrainFactor(TerrainAhead(mX, mY, mHeading, -reach)));
    return std::isfinite(rate) ? rate * 0.025f : 0.0f;
}

// Answers the amount KeepTurretInBounds adds to the bearing on each run. Turret kind 2 on open
// ground gives 11 x 0.025 = 0.275. Kinds not listed keep 6, and kind 5 depends on whether ordnance
// is mounted and on the weapon class.
float Vehicle::TurretRotationSpeed() {
    if (mWeaponKnockedOut) return 0.0f;
    const VehicleData& d = Data();
    float rate = 6.0f;
    switch (d.mTurretKind) {
    case 0:
        rate = 6.0f;
        break;
    case 1:
        rate = 8.0f;
        break;
    case 2:
        rate = 11.0f;
        break;
    case 3:
        rate = 14.0f;
        break;
    case 4:
        rate = 24.0f;
        break;
    case 5:
        rate = !HasOrdnance(true, false) ? 35.0f : (GetWeaponClass() == kWClassTwinGun ? 24.0f : 9.0f);
        break;
    default:
        break;
    }
    // Vehicles with a gun reach probe the terrain along the turret's facing: 6 m out for reach 1,
    // 4 m otherwise.
    if (d.mGunReach != 0)
        rate *=
            RotationTerrainFactor(TerrainAhead(mX, mY, ActualHeadFacing(), d.mGunReach == 1 ? 6.0f : 4.0f));
    return rate * 0.025f;
}

float Vehicle::AdjustGunElevationForBodyTilt() {
    // Tilt runs first so pitch and roll are current. The correction then blends pitch and roll by
    // turret bearing: 0 gives -pitch, 90 gives -roll, 180 gives +pitch, -90 gives +roll, and 45
    // gives -0.5 pitch - 0.5 roll.
    Tilt(false);
    const float p = mHullPitch, r = mHullRoll;
    if (p == 0.0f && r == 0.0f) return 0.0f;
    const float t = mTurretBearing;
    if (t > 0.0f && t <= 90.0f) {
        const float w = 1.0f - t / 90.0f;
        return -w * p - (1.0f - w) * r;
    }
    if (t > 90.0f) {
        const float w = t / 90.0f - 1.0f;
        return w * p - (1.0f - w) * r;
    }
    if (t >= -90.0f) {
        const float w = 1.0f + t / 90.0f;
        return -w * p + (1.0f - w) * r;
    }
    const float w = -t / 90.0f - 1.0f;
    return w * p + (1.0f - w) * r;
}

float Vehicle::SmallArmsFirepower(float range, MGPenetration* out, bool fullStrength, bool byExperience) {
    const bool set = mMGTypeInUse != kSmallArmsNone;
    if (out) {
        // Machine-gun classes 1, 4 and 5 report no penetration. With no gun in use, firepower is
        // taken from type 42 and penetration is 0.
        const int32_t c = set ? gSmallArmsData[mMGTypeInUse].mMGClass : 0;
        *out = c == 1 || c == 4 || c == 5 ? 0 : c;
    }
    float fp = SmallArmFP(set ? mMGTypeInUse : 42, range, kFirePlain);
    // Unless full strength is asked for, firepower scales by mMGFireValue / 60.
    if (!fullStrength) fp = mMGFireValue * (1.0f / 60.0f) * fp;
    if (byExperience) fp = AdjustFPByExperience(fp, true);
    return fp;
}

void Vehicle::HeavyWeaponMinMax(float* minimum, float* maximum) {
    const WeaponData& w = gWeaponData[Data().mMainWeapon];
    float lo = w.mMinRange;
    const WeaponClass c = GetWeaponClass();
    // Guns and twin guns never report a minimum range under 8.
    if (c == kWClassGun || c == kWClassTwinGun) lo = std::max(lo, 8.0f);
    if (minimum) *minimum = lo;
    if (maximum) *maximum = w.mMaxRange;
}

bool Vehicle::InRange(float range, bool strict, float factor) {
    // Starting from the empty range (1000000, 0) answers false when nothing can fire. Any ready
    // machine gun drops the minimum to 0 and can only raise the maximum. The factor scales the
    // maximum alone.
    float lo = 1000000.0f, hi = 0.0f;
    if (!mMGTargeting && HasHeavyWeapon(kKnowTruth)) HeavyWeaponMinMax(&lo, &hi);
    const VehicleData& d = Data();
    const struct {
        int32_t ready;
        SmallArmsType type;
    } mounts[3] = {
        {NrFreeMGsReady(false), d.mFreeMG}, {NrCoaxMGsReady(false), d.mCoaxMG}, {NrBowMGsReady(), d.mBowMG}};
    for (const auto& m : mounts) {
        if (m.ready <= 0) continue;
        lo = 0.0f;
        hi = std::max(hi, static_cast<float>(gSmallArmsData[m.type].mMaxRange));
    }
    hi *= factor;
    return lo <= range && range <= hi;
}

bool Vehicle::AIWantsToFire(AmmoClass* ammo) {
    if (!Unit::AIWantsToFire(ammo)) return false;
    // The heavy weapon needs a unit or area target within its minimum and maximum range.
    // Machine-gun fire gets no range check here.
    if (!mMGTargeting && HasHeavyWeapon(kKnowTruth)) {
        if (!mTarget && !mAreaTarget) return false;
        const float d = mTarget ? DistanceToLocation(mTarget->mX, mTarget->mY)
                                : DistanceToLocation(mAreaTargetX, mAreaTargetY);
        float lo = 0.0f, hi = 0.0f;
        HeavyWeaponMinMax(&lo, &hi);
        return d >= lo && d <= hi;
    }
    return true;
}

void Vehicle::SetFiringAnimation() {
    WeaponClass c = kWClassSmallArms;
    GetWeaponInfo(nullptr, &c, kKnowIdentified);
    // Only guns, twin guns and flame weapons animate. Each slot is set to 4, and gPacket is raised
    // only when a slot actually changes.
    if (c != kWClassGun && c != kWClassTwinGun && c != kWClassFlame) return;
    for (int32_t& a : mAnimation) {
        if (a == 4) continue;
        a = 4;
        gPacket = true;
    }
}

// ---------------------------------------------------------------------------
// Turret

float Vehicle::ActualHeadFacing() {
    float g = mHeading + mTurretBearing;
    if (!std::isfinite(g)) return 0.0f;
    // Wraps the turret's world facing into [0, 360). Heading 350 with bearing 30 gives 20, and -30
    // gives 330. Exactly -360 first becomes 360, and the next line turns it into 0.
    if (g < 0.0f) g += static_cast<float>(static_cast<int32_t>(-g / 360.0f) + 1) * 360.0f;
    if (g >= 360.0f) g -= static_cast<float>(static_cast<int32_t>(g / 360.0f)) * 360.0f;
    return g;
}

void Vehicle::PointTurretAt(float x, float y) {
    // The bearing is stored relative to the hull, one wrap into (-180, 180].
    float b = BearingOf(x - mX, y - mY) - mHeading;
    if (b <= -180.0f) b += 360.0f;
    if (b > 180.0f) b -= 360.0f;
    mTurretBearing = b;
    gPacket = true;
}

// Limits of the gun's traverse (L1 counter-clockwise, L2 clockwise). With
// L1 = 0 a turret traverses all round, while a gun without a turret keeps
// within -|L2| .. 0 (the arc InGunArc gives it). A gun facing the rear keeps
// its bearing within 180 - |L2| .. 180 and -180 .. -180 + |L1|, whichever
// sign the table gives its limits.
namespace {
bool TraversesFreely(Vehicle& v) {
    return v.Data().mGunArc == 0 && v.HasTurret();
}
} // namespace

void Vehicle::RotateTurretToward(float x, float y) {
    const float g = ActualHeadFacing();
    const float s = TurretRotationSpeed();
    // Within one step of the target the turret snaps onto it, unless it is already within 0.03
    // degrees, and its rate stops.
    if (PointedWithin(g, s, x, y)) {
        if (!PointedWithin(g, 0.03f, x, y)) PointTurretAt(x, y);
        if (mTurretRate != 0.0f) {
            mTurretRate = 0.0f;
            gPacket = true;
        }
        return;
    }
    const float d = g - BearingOf(x - mX, y - mY);
    // Turns the short way round. Facing 10 with the target at 350 gives d = -340, so the rate is
    // -s; with the target at 40, d = -30 and the rate is +s.
    float rate = (d > 0.0f && d <= 180.0f) || d < -180.0f ? -s : s;
    const float l1 = Data().mGunArc, l2 = Data().mGunArcClockwise;
    // For a gun without a turret with any limit at 90 or beyond, the direction is reversed when
    // the target and the current bearing lie on opposite sides of the hull's centreline and the
    // limit's sign rule calls for it.
    if (!HasTurret() && d != 0.0f && (l1 <= -90.0f || l1 >= 90.0f || l2 <= -90.0f || l2 >= 90.0f)) {
        const float off = WrapHalf(BearingOf(x - mX, y - mY) - mHeading);
        const bool p = off > 0.0f;
        const bool q = mTurretBearing > 0.0f;
        if (p != q && ((l1 < 0.0f && p == (rate > 0.0f)) || (l1 >= 0.0f && p != (rate > 0.0f)))) rate = -rate;
    }
    const float n = mTurretBearing + rate;
    bool ok = false;
    if (TraversesFreely(*this))
        ok = true;
    else if (l1 >= 0.0f)
        ok = n >= -std::fabs(l2) && n <= l1;
    else
        ok = n >= 180.0f - std::fabs(l2) || n <= -180.0f + std::fabs(l1);
    // A step is taken only if the next bearing stays within the limits; otherwise the rate stops.
    // gPacket is raised only on a change.
    if (ok) {
        if (rate != mTurretRate) {
            mTurretRate = rate;
            gPacket = true;
        }
    } else if (mTurretRate != 0.0f) {
        mTurretRate = 0.0f;
        gPacket = true;
    }
}

void Vehicle::KeepTurretInBounds() {
    // The rate is applied and the bearing wrapped before the free-turret check, so free turrets
    // also move here.
    mTurretBearing = WrapHalf(mTurretBearing + mTurretRate);
    const float l1 = Data().mGunArc, l2 = Data().mGunArcClockwise;
    if (TraversesFreely(*this)) return;
    float limit = mTurretBearing;
    // Out-of-limit bearings are clamped and the rate stopped. With L1 20 and L2 15, a bearing of
    // 25 becomes 20 and -18 becomes -15. With L1 -20 and L2 -15, a bearing of 100 becomes 165 and
    // -100 becomes -160.
    if (l1 >= 0.0f) {
        if (mTurretBearing > l1)
            limit = l1;
        else if (mTurretBearing < -std::fabs(l2))
            limit = -std::fabs(l2);
    } else {
        const float pos = 180.0f - std::fabs(l2), neg = -180.0f + std::fabs(l1);
        if (mTurretBearing >= 0.0f && mTurretBearing < pos)
            limit = pos;
        else if (mTurretBearing < 0.0f && mTurretBearing > neg)
            limit = neg;
    }
    if (limit != mTurretBearing) {
        mTurretBearing = limit;
        mTurretRate = 0.0f;
        gPacket = true;
    }
}
