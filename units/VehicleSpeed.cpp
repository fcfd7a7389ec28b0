// How far a vehicle may go in one slice (top speed, load, slope, ground by
// running gear, soft ground, other vehicles, fire, mines and its order), how
// it blocks other vehicles, how hard it presses on the ground, what it adds
// to a position, and whether it may cut the corner at its next waypoint.

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/UnitGeometry.h"
#include "units/Vehicle.h"

Vehicle* gBlocker = nullptr;
// Per thread: spotting on worker threads asks moving vehicles' speed too.
thread_local float gMoveX = 0.0f;
// With gMoveX, this is the ground point MoveSpeed reads terrain and fire at: two slices of top
// speed ahead along the direction of travel when mLookAhead is set, otherwise the vehicle's own
// position.
thread_local float gMoveY = 0.0f;
// MoveSpeed resets this to 1 on each call and sets it only in the soft-ground step; it also scales
// the acceleration, so a call that skips that step accelerates as on firm ground.
thread_local float Vehicle::sGroundFactor = 1.0f;
// When set, MoveSpeed looks ahead for newly found minefields and may drop the leading waypoints
// that lie in them.
bool Vehicle::sMineCheck = false;
// At 0, MoveSpeed returns after load, slope and terrain only, skipping soft ground, other
// vehicles, fire, order caps, acceleration, bridges and mines; SpotterMods sets it to 0 around its
// own call to get the speed the ground allows.
thread_local float Vehicle::sMoveSpeedForm = 1.0f;
thread_local Vehicle* Vehicle::sShortFormSpotter = nullptr;

namespace {

// 0.4473 metres per second per mph, times 0.025 s per slice (40 slices a second, as the mine
// check's speed * 40 also assumes); 25 mph gives about 0.28 m per slice.
constexpr float kMphToMetresPerSlice = 0.4473f * 0.025f;
// The speed cap used when MoveSpeed's blocker neither stops nor pushes; at 40 slices a second it
// is about 5 cm per second.
constexpr float kCreepSpeed = 0.0013f; // metres per slice
constexpr float kSpeedDegPerRad = 57.29578f;

// The load one rider adds to the vehicle's weight in MoveSpeed, by infantry mobility class; a null
// rider or a class outside 4..10 adds nothing.
float PassengerLoad(const Unit* u) {
    if (!u) return 0.0f;
    switch (gInfantryData[u->mSubtype].mMobility) {
    case 4:
        return 0.5f;
    case 5:
        return 1.0f;
    case 6:
        return 1.4f;
    case 7:
        return 1.5f;
    case 8:
        return 2.5f;
    case 9:
        return 5.0f;
    case 10:
        return 15.0f;
    default:
        return 0.0f;
    }
}

bool InList(Terrain t, std::initializer_list<int32_t> codes) {
    return std::find(codes.begin(), codes.end(), t) != codes.end();
}

bool TerrainInRange(Terrain t, int32_t lo, int32_t hi) {
    return t >= lo && t <= hi;
}

// Terrain where a fixed emplacement may be placed in set-up.
bool EmplacementGround(Terrain t) {
    return InList(t, {0, 1, 2, 3, 13, 14, 17, 46, 48}) || TerrainInRange(t, 20, 24) ||
           TerrainInRange(t, 55, 61);
}

// The factor of terrain t for running gear `kind` (0..4); sets *level to the
// ground level that the soft-ground rule reads (-99 where none applies).
float TerrainFactor(Terrain t, int32_t kind, int32_t groundCondition, bool axisLate, int32_t* level) {
    // Picks the column for running gear `kind`; the array has five entries, so kind must be 0..4,
    // which MoveSpeed ensures before calling.
    auto row = [kind](float k0, float k1, float k2, float k3, float k4) {
        const float f[5] = {k0, k1, k2, k3, k4};
        return f[kind];
    };
    *level = -99;
    // Terrain 38 and the full-speed codes (14, 17, 18, 45, 55..61) leave *level at -99. Case 4
    // reads level 3 while groundCondition is below 2, else 2; case 15 reads 3 minus
    // groundCondition, floored at 0 (condition 1 gives 2, condition 5 gives 0).
    switch (t) {
    case 0:
    case 4:
        *level = t == 0 ? 0 : (groundCondition < 2 ? 3 : 2);
        return row(0.4f, 0.4f, 0.5f, 0.7f, 0.7f);
    case 1:
        *level = 0;
        return row(0.14f, 0.4f, 0.55f, 0.8f, 0.8f);
    case 2:
    case 3:
        *level = 2;
        return row(0.1f, 0.1f, 0.2f, 0.3f, 0.35f);
    case 5:
    case 23:
    case 24:
    case 46:
        *level = t == 5 ? 3 : 0;
        return row(0.2f, 0.2f, 0.35f, 0.55f, 0.55f);
    case 6:
        *level = 4;
        // Half of the terrain-20 row, so kind 4 gets 0.15 here against 0.3 there.
        return 0.5f * row(0.075f, 0.075f, 0.135f, 0.2f, 0.3f);
    case 20:
        *level = 2;
        return row(0.075f, 0.075f, 0.135f, 0.2f, 0.3f);
    case 8:
        *level = 4;
        return row(0.0f, 0.0f, 0.0f, 0.0f, 0.125f);
    case 10:
        *level = 1;
        return row(0.0f, 0.0f, 0.0f, 0.0f, 0.4f);
    case 13:
        *level = -2;
        return row(0.65f, 0.65f, 0.75f, 0.9f, 0.9f);
    case 15:
        *level = std::max(3 - groundCondition, 0);
        return row(0.2f, 0.2f, 0.2f, 0.2f, 0.4f);
    case 16:
        *level = 1;
        return row(0.0f, 0.0f, 0.0f, 0.0f, 0.2f);
    case 38:
        return row(0.025f, 0.05f, 0.075f, 0.1f, 0.15f);
    case 41:
        *level = 1;
        // Terrain 41 is passable only by kind 4, and only when axisLate holds.
        return kind == 4 && axisLate ? 0.06f : 0.0f;
    case 42:
        *level = 1;
        return row(0.0f, 0.0f, 0.0f, 0.0f, 0.08f);
    case 43:
        *level = 0;
        return row(0.15f, 0.15f, 0.25f, 0.5f, 0.6f);
    case 44:
        *level = 0;
        return row(0.0f, 0.05f, 0.05f, 0.1f, 0.2f);
    case 48:
        *level = 0;
        return row(0.65f, 0.65f, 0.75f, 0.9f, 0.9f);
    case 14:
    case 17:
    case 18:
    case 45:
        return 1.0f;
    default:
        // Codes 55..61 run at full speed; any code not listed is impassable.
        if (TerrainInRange(t, 55, 61)) return 1.0f;
        return 0.0f;
    }
}

// The bearing from (x0, y0) to (x1, y1), degrees in [0, 360).
float LegBearing(float x0, float y0, float x1, float y1) {
    return Clamp360(GetHeadingFromXY(x1 - x0, y1 - y0));
}

// The difference of two bearings folded into [0, 180].
float LegTurnAngle(float a, float b) {
    // Folds the gap across north: bearings 350 and 10 differ by 340, folded to 20.
    float d = std::fabs(Clamp360(a) - Clamp360(b));
    return d > 180.0f ? 360.0f - d : d;
}

} // namespace

bool Vehicle::InReverse() const {
    // With no waypoints the vehicle is never in reverse.
    return mNrWaypoints > 0 && mWaypoints[0].mOrder == kPaceReverse;
}

// Kinds 0, 1, 2, 3 and 5 replace the record's mGroundPressure with a fixed base; the weight term
// is then added. A kind-1 vehicle of weight 30 scores 30 * 0.025 + 13 = 13.75, which MoveSpeed
// feeds to GroundSpeedFactor.
float Vehicle::GroundPressureScore() {
    const VehicleData& d = Data();
    float base = d.mGroundPressure;
    switch (d.mKind) {
    case 0:
        base = 16.0f;
        break;
    case 1:
        base = 13.0f;
        break;
    case 2:
        base = 12.0f;
        break;
    case 3:
        base = 12.5f;
        break;
    case 5:
        base = 0.0f;
        break;
    default:
        break;
    }
    return static_cast<float>(d.mWeight) * 0.025f + base;
}

// Starts at 5, 10 for armour, 20 plus 5% of its point value for armour with a working heavy
// weapon. An armoured vehicle worth 200 scores 30; one casualty makes it 22.5.
float Vehicle::PositionStrength() {
    float s = 5.0f;
    if (IsArmoredVehicle(kKnowTruth, false)) {
        s = 10.0f;
        if (HasHeavyWeapon(kKnowTruth) && !mWeaponKnockedOut && Unit::HasFunctioningWeapon())
            s = GetVPValue(false, kKnowTruth) * 0.05f + 20.0f;
    }
    // The emplacement bonus is added before the casualty factors, so it shrinks with them.
    if (IsFixed())
        s += 10.0f;
    else if (!mDugIn && (mImmobile || mBogged))
        s *= 0.5f;
    if (mCasualties == 1)
        s *= 0.75f;
    else if (mCasualties >= 2)
        s *= 0.33f;
    return s;
}

ObstacleKind Vehicle::IsObstacleTo(Unit* mover) {
    // Only vehicles are ever blocked.
    if (!mover || mover->mUnitType != kUnitVehicle) return kObstacleNone;
    return IsObstacleTo(static_cast<Vehicle*>(mover));
}

ObstacleType Vehicle::IsObstacleTo(Vehicle* mover) {
    if (!mover) return kObstacleNone;
    // With no battle the code treats the phase as set-up, so gBattle is read below only when a
    // battle exists.
    const bool setup = !gBattle || gBattle->mSetupPhase;
    // On its way it makes room, but only while the turn runs: in set-up and
    // while the player holds the replay it stands where it is.
    const bool turnRuns = !setup && !gBattle->mPlaybackPaused;
    // A vehicle with a move still queued (two or more waypoints, or one that is not a rotate)
    // never blocks.
    if (turnRuns && (mNrWaypoints >= 2 || (mNrWaypoints == 1 && mWaypoints[0].mOrder != kPaceRotate)))
        return kObstacleNone;
    if (mOffMapState != 0) return kObstacleNone;
    const float dx = mX - mover->mX;
    const float dy = mY - mover->mY;
    // A square of 3 m on each axis, not a circle: offsets of 2.9 and 2.9 are still checked though
    // about 4.1 m apart.
    if (std::fabs(dx) > 3.0f || std::fabs(dy) > 3.0f) return kObstacleNone;

    bool blocks = false;
    const bool onFloor = mZ > 0.0f && mZ < 1.0f;
    // Without the angle test it blocks when the mover is not looking ahead and this vehicle stands
    // still with mZ not strictly between 0 and 1, and always in set-up.
    if (!mover->mLookAhead && mPlaybackSpeed == 0.0f && !onFloor) {
        blocks = true;
    } else if (setup) {
        blocks = true;
    } else {
        // Otherwise it blocks only within 70 degrees of the mover's travel, turned 180 degrees in
        // reverse; diff above 290 covers the wrap, so bearing 350 against travel 10 (diff 340)
        // blocks.
        const float travel = mover->InReverse() ? Clamp360(mover->mHeading + 180.0f) : mover->mHeading;
        const float diff = std::fabs(Clamp360(GetHeadingFromXY(dx, dy)) - travel);
        blocks = diff < 70.0f || diff > 290.0f;
    }
    if (!blocks) return kObstacleNone;
    if (IsFixed()) return kObstacleStop;
    const float ownWeight = Data().mWeight;
    const float moverWeight = mover->Data().mWeight;
    // A free, active vehicle is pushed only by a heavier enemy. Otherwise it is pushed when the
    // mover weighs at least two thirds of it: own 30 against mover 20 pushes, against 19 creeps.
    if (mActive && !mImmobile && !mBogged && !mDugIn)
        return mSide != mover->mSide && ownWeight < moverWeight ? kObstaclePush : kObstacleStop;
    return ownWeight * 0.66667f <= moverWeight ? kObstaclePush : kObstacleCreep;
}

// Returns this slice's distance in metres, narrowed in turn by load, slope, terrain, soft ground,
// blockers, fire, the first waypoint's order, acceleration, bridges and mines; it also writes
// gMoveX/gMoveY, sGroundFactor and gBlocker, and may drop waypoints.
float Vehicle::MoveSpeed(float* outZ) {
    const VehicleData& d = Data();
    if (outZ) *outZ = mZ;
    sGroundFactor = 1.0f;
    const bool inBattle = gBattle != nullptr;
    const bool setup = !inBattle || gBattle->mSetupPhase;
    Map* map = inBattle ? gBattle->mMap : nullptr;

    // Only the first two passenger slots count. Weight 30 with riders of mobility 5 and 8 (load
    // 3.5) gives 30 / 33.5, about 0.9 of top speed.
    const float load = PassengerLoad(mPassengers[0]) + PassengerLoad(mPassengers[1]);
    const float weight = static_cast<float>(d.mWeight);
    float loadFactor = 1.0f;
    if (load > 0.0f) loadFactor = weight + load > 0.0f ? weight / (weight + load) : 0.0f;
    const float top = static_cast<float>(d.mTopSpeed) * kMphToMetresPerSlice * loadFactor;
    float speed = top;

    const bool reversing = InReverse();
    if (mLookAhead) {
        const float h = (reversing ? mHeading + 180.0f : mHeading) * 0.0174532925f;
        gMoveX = mX + 2.0f * top * std::cos(h);
        gMoveY = mY + 2.0f * top * std::sin(h);
    } else {
        gMoveX = mX;
        gMoveY = mY;
    }

    const float p = reversing ? -mHullPitch : mHullPitch;
    // Climbing slows it: p = 10 gives 10^0.4 of about 2.51, so (35 - 20.1) / 35, about 0.43. In
    // reverse the pitch sign flips.
    if (p > 0.1f) speed *= (35.0f - 8.0f * std::pow(p, 0.4f)) / 35.0f;

    const Terrain t0 = map ? map->GetTerrain(gMoveX, gMoveY, true) : kTerrainOpen;
    const Terrain t = mLookAhead ? ModifyTerrainForBridge(t0) : t0;
    int32_t level = -99;
    const int32_t groundCondition = inBattle ? gBattle->mGroundCondition : 0;

    int32_t kind = d.mKind;
    // Kind 6 moves only in set-up and only onto emplacement ground, at a token speed above 0.
    if (kind == 6) {
        if (!setup) return 0.0f;
        return EmplacementGround(t) ? 0.0001f : 0.0f;
    }
    // Kind 5: half speed on the first list, none on the second, full on 37, 0.35 elsewhere; with
    // both passenger slots empty it barely moves.
    if (kind == 5) {
        if (InList(t, {0, 13, 14, 17, 38, 39, 48}) || TerrainInRange(t, 55, 61))
            speed *= 0.5f;
        else if (InList(t, {8, 25, 47}) || TerrainInRange(t, 27, 36) || TerrainInRange(t, 49, 54))
            speed = 0.0f;
        else if (t != 37)
            speed *= 0.35f;
        if (!mPassengers[0] && !mPassengers[1]) speed *= 0.0001f;
    } else {
        // Unknown kinds use column 0, so row never reads past its five entries.
        if (kind < 0 || kind > 4) kind = 0;
        const bool axisLate = mSide != 0 && inBattle && gBattle->mDate > 4406;
        speed *= TerrainFactor(t, kind, groundCondition, axisLate, &level);
        if ((t == 6 || t == 20) && d.mTargetSize > 0.0f) speed /= d.mTargetSize;
    }
    // The short form ends here with sGroundFactor still 1 and gBlocker untouched.
    if (sMoveSpeedForm == 0.0f) return speed;

    if (speed != 0.0f) {
        // Soft ground.
        if (inBattle && mNrWaypoints > 0 && t != 37 && t != 39) {
            // On terrain 38 the factor is taken at ground condition 0, then restored; it is not
            // multiplied into speed, so it slows only the acceleration.
            if (t == 38) {
                const int32_t saved = gBattle->mGroundCondition;
                gBattle->mGroundCondition = 0;
                sGroundFactor = gBattle->GroundSpeedFactor(GroundPressureScore(), 0) * 0.2f;
                gBattle->mGroundCondition = saved;
            } else {
                sGroundFactor = gBattle->GroundSpeedFactor(GroundPressureScore(), level);
                speed *= sGroundFactor;
            }
        }
        // Other vehicles in the way.
        gBlocker = nullptr;
        if (inBattle && gBattle->mUnits) {
            int32_t type = kObstacleNone;
            Unit* b = gBattle->mUnits->VehicleCollision(&type, this);
            gBlocker = b && b->mUnitType == kUnitVehicle ? static_cast<Vehicle*>(b) : nullptr;
            if (gBlocker) {
                // A stop returns 0 at once, skipping the later steps.
                if (type == kObstacleStop) return 0.0f;
                if (type == kObstaclePush) {
                    const float bw = gBlocker->Data().mWeight;
                    // Pushing: own 30 against a blocker of 20 gives 30 / 150, a fifth of the
                    // speed.
                    const float denom = bw * 6.0f + weight;
                    speed = denom > 0.0f ? speed * weight / denom : 0.0f;
                } else {
                    speed = std::min(speed, kCreepSpeed);
                }
            }
        }
        // Fire ahead.
        if (map && map->GetFireState(mX, mY) <= 4 && map->GetFireState(gMoveX, gMoveY) > 4) return 0.0f;
        // The order of the first waypoint.
        if (mNrWaypoints > 0 && mWaypoints[0].mOrder != kPaceDefaultMove) {
            // The cap is in mph, converted below, and the result never exceeds 80% of the speed so
            // far. For order 12, experience 3 gives 3.2 mph; 5 gives 5.12, capped at 5.
            float cap = 4.0f;
            switch (mWaypoints[0].mOrder) {
            case 11:
                cap = 3.2f;
                break;
            case 12: {
                int32_t e = mExperience;
                if (inBattle && IsComputerSide(GetAffiliation()))
                    e = std::min(e + gBattle->mComputerBonus, 8);
                cap = std::min((static_cast<float>(e) * 0.3f + 0.1f) * 3.2f, 5.0f);
                break;
            }
            case kPaceReverse:
                // A driver's seat at the rear makes a fast reverse.
                cap = (d.mFlags & kVRearDriver) ? 30.0f
                                                : std::min(static_cast<float>(d.mTopSpeed), 40.0f) * 0.27f;
                break;
            default:
                break;
            }
            speed = std::min(cap * kMphToMetresPerSlice, 0.8f * speed);
        }
    }

    // Acceleration from the current speed.
    if (mActive && !mImmobile && !mBogged && !mDugIn) {
        float v = std::fabs(mPlaybackSpeed);
        if (mTurnRate == 0.0f) {
            float a = weight > 0.0f
                          ? static_cast<float>(d.mPower) / weight * 3.75e-5f * loadFactor * sGroundFactor
                          : 0.0f;
            if (p > 0.1f)
                a *= (35.0f - 0.9f * p) / 35.0f;
            else if (p < -0.1f)
                a -= p / 35.0f * 0.025f * 0.025f;
            v += a;
        } else if (v == 0.0f) {
            v = 0.00001f;
        }
        speed = std::min(speed, v);
    }

    // The bridge step may change both speed and *outZ.
    if (speed > 0.0f && mLookAhead) speed = ModifySpeedForBridge(speed, t0, outZ);

    if (sMineCheck && inBattle && speed > 0.0f) {
        const float h = (reversing ? mHeading + 180.0f : mHeading) * 0.0174532925f;
        // Speed * 40 is metres per second, so the probe lies 1.5 s ahead: 0.2 m per slice looks 12
        // m out.
        const float ahead = 1.5f * speed * 40.0f;
        if (gBattle->InNewMineField(mX + ahead * std::cos(h), mY + ahead * std::sin(h), true)) {
            // A found field ahead halts the vehicle this slice; the leading
            // waypoints inside found fields go, the rest of the move stays.
            speed = 0.0f;
            int32_t drop = 0;
            // Drops waypoints only up to the first one outside a found field, shifting
            // mOrderPoints with them to keep the two arrays aligned.
            while (drop < mNrWaypoints && gBattle->InNewMineField(mWaypoints[drop].mX, mWaypoints[drop].mY, true))
                ++drop;
            for (int32_t i = drop; i < mNrWaypoints; ++i) {
                mWaypoints[i - drop] = mWaypoints[i];
                mOrderPoints[i - drop] = mOrderPoints[i];
            }
            mNrWaypoints -= drop;
        }
    }
    return speed;
}

// With two or more waypoints it may drop the first and set the speed for an arc onto the next leg,
// returning true; with one it may slow by 20% when the waypoint lies inside its turning circle,
// returning false.
bool Vehicle::CutCorner() {
    const float v = std::fabs(mPlaybackSpeed);
    if (mNrWaypoints >= 2) {
        const Destination& w0 = mWaypoints[0];
        const Destination& w1 = mWaypoints[1];
        if (w1.mOrder == kPaceRotate || w1.mOrder == 14) return false;
        // Rotates, order 14 and a change between forward and reverse are never cut.
        if ((w1.mOrder == kPaceReverse) != InReverse()) return false;
        float turn = LegTurnAngle(LegBearing(w0.mX, w0.mY, w1.mX, w1.mY), LegBearing(mX, mY, w0.mX, w0.mY));
        if (turn == 0.0f) turn = 0.0001f;
        const float dx = w0.mX - mX, dy = w0.mY - mY;
        const float d = std::sqrt(dx * dx + dy * dy);
        // Cutting starts only within 6 m of the waypoint.
        if (d >= 6.0f) return false;
        const float rate = RotationSpeed();
        if (rate <= 0.0f || v == 0.0f) return false;
        // An arc tangent to both legs that begins here has the radius
        // d / tan(half the turn); it can be driven at the speed whose turning
        // circle has that radius. The vehicle turns in once its own turning
        // circle at its current speed would begin here or earlier.
        const float half = std::max(turn * 0.5f / kSpeedDegPerRad, 0.0785398f);
        // The half-angle is floored at 4.5 degrees, so turns under 9 degrees count as 9. A
        // 90-degree turn at d = 4 gives radius 4; with rate 2 and v 0.2 its own radius is 5.73, so
        // it cuts at about 0.14, set to 90% of that.
        const float arcRadius = d / std::tan(half);
        const float ownRadius = kSpeedDegPerRad / rate * v;
        if (arcRadius > ownRadius) return false;
        const float arcSpeed = arcRadius * rate / kSpeedDegPerRad;
        // Read before the shift below overwrites w0, which refers into the array.
        const bool leg = w0.mKind == kWaypointLegEnd;
        mPlaybackSpeed = std::copysign(arcSpeed * 0.9f, mPlaybackSpeed);
        for (int32_t i = 0; i + 1 < mNrWaypoints; ++i)
            mWaypoints[i] = mWaypoints[i + 1];
        --mNrWaypoints;
        // Passing the end of a leg brings the order delay.
        if (leg) OrdersDelay(true, false);
        gPacket = true;
        return true;
    }
    if (mNrWaypoints == 1) {
        const Destination& w = mWaypoints[0];
        if (w.mOrder == kPaceRotate || w.mOrder == 14) return false;
        const float rate = RotationSpeed();
        if (rate <= 0.0f || v == 0.0f) return false;
        const float r = kSpeedDegPerRad / rate * v;
        // The side on which the waypoint lies, counter-clockwise positive.
        const float off = Clamp360(LegBearing(mX, mY, w.mX, w.mY) - mHeading);
        // Off the heading, 0..180 puts the waypoint on the +90 side, otherwise -90; the turning
        // circle's centre lies on that side at the turning radius.
        const float side = off <= 180.0f ? 90.0f : -90.0f;
        const float c = (mHeading + side) / kSpeedDegPerRad;
        const float cx = mX + r * std::cos(c), cy = mY + r * std::sin(c);
        const float ex = w.mX - cx, ey = w.mY - cy;
        // A waypoint inside that circle cannot be reached by turning at this speed, so the vehicle
        // slows by 20%.
        if (ex * ex + ey * ey < r * r) {
            mPlaybackSpeed *= 0.8f;
            gPacket = true;
        }
    }
    return false;
}
