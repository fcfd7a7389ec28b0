// A vehicle driving along its waypoints one slice at a time: turning,
// stepping, taking waypoints, dealing with a blocker (waiting, shoving a
// light friend aside, pushing, manoeuvring), bogging down on soft ground
// and coasting to a halt when it cannot drive. Beside it the questions
// asked while driving and fighting: hull-down, engine sound, the turret's
// return to rest and the vehicle's state.

#include <algorithm>
#include <cmath>
#include <memory>

#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BattleMap.h"
#include "battle/UnitList.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/UnitGeometry.h"
#include "units/Vehicle.h"

namespace {

constexpr float kDriveDegToRad = 0.0174532925f;
constexpr int32_t kSoundBog = 20;
constexpr int32_t kSoundKindMoving = 14;
constexpr int32_t kSoundKindStanding = 3;

float DriveBearing(float x0, float y0, float x1, float y1) {
    return Clamp360(GetHeadingFromXY(x1 - x0, y1 - y0));
}

// Returns the smallest angle between two bearings, 0 to 180. For example, 350 and 10 give 340,
// which folds to 20.
float DriveBearingGap(float a, float b) {
    float d = std::fabs(Clamp360(a) - Clamp360(b));
    return d > 180.0f ? 360.0f - d : d;
}

Map* DriveBattleMap() {
    return gBattle ? gBattle->mMap : nullptr;
}

bool InsideMap(const Map* map, float x, float y) {
    return map && x >= 0.0f && y >= 0.0f && x < map->mWidthMetres && y < map->mHeightMetres;
}

// A lone rotate-in-place waypoint does not count as orders; any other lone waypoint, or two or
// more waypoints, does.
bool HasOrders(const Unit* u) {
    return u->mNrWaypoints >= 2 || (u->mNrWaypoints == 1 && u->mWaypoints[0].mOrder != kPaceRotate);
}

void DropFirstWaypoint(Unit* u) {
    for (int32_t i = 0; i + 1 < u->mNrWaypoints; ++i)
        u->mWaypoints[i] = u->mWaypoints[i + 1];
    if (u->mNrWaypoints > 0) --u->mNrWaypoints;
}

} // namespace

// When reversing, the vehicle travels tail first, so the bearing it drives along is the hull
// heading turned 180 degrees.
float Vehicle::ReverseAwareFacing() const {
    return InReverse() ? Clamp360(mHeading + 180.0f) : mHeading;
}

// ---------------------------------------------------------------------------
// One slice of driving

void Vehicle::Move() {
    // Cleared first, so any blocker read later in this call was reported during this call and not
    // left over from another vehicle.
    gBlocker = nullptr;
    if (mNrWaypoints <= 0) return;
    Destination* w = &mWaypoints[0];
    bool reached = false;
    bool cut = false;

    // A rotate order stops the vehicle and turns it. Only once the turn rate is back to 0 is the
    // waypoint moved onto the vehicle and taken as reached, so the hull never leaves its place.
    if (w->mOrder == kPaceRotate) {
        Stop(false);
        RotateBodyToward(w->mX, w->mY, false);
        if (mTurnRate != 0.0f) return;
        w->mX = mX;
        w->mY = mY;
        reached = true;
    } else {
        if (gBattle) ++gBattle->mActivity[GetAffiliation()];
        mHasMoved = true;
        cut = CutCorner();
        w = &mWaypoints[0];
        RotateBodyToward(w->mX, w->mY, w->mOrder == kPaceReverse);
        // The mine check stays armed for the rest of this call: the blocked
        // handling and the manoeuvre probe places through MoveSpeed too.
        sMineCheck = gBattle && mSliceCount % 40 == 0 && !gBattle->InNewMineField(mX, mY, true);
        // MoveSpeed may change floor. When it does, the vehicle is placed at gMoveX, gMoveY and
        // that height below.
        float floor = mZ;
        float speed = MoveSpeed(&floor);
        if (!std::isfinite(speed)) speed = 0.0f;

        if (mNrWaypoints > 0 && speed != 0.0f) {
            const float dx = mWaypoints[0].mX - mX, dy = mWaypoints[0].mY - mY;
            // Slows for a sharp turn: within 30 m of the waypoint and at least 85 degrees off the
            // driving bearing, speed drops to three quarters. Speed 2 with the waypoint 20 m away
            // at 90 degrees off becomes 1.5.
            if (dx * dx + dy * dy < 30.0f * 30.0f &&
                DriveBearingGap(ReverseAwareFacing(),
                                DriveBearing(mX, mY, mWaypoints[0].mX, mWaypoints[0].mY)) >= 85.0f)
                speed *= 0.75f;
        }
        // The list may have emptied during the calls above. The mine check is disarmed on every
        // return so it never outlives this call.
        if (mNrWaypoints <= 0) {
            sMineCheck = false;
            return;
        }
        w = &mWaypoints[0];
        if (floor != mZ) {
            mZ = floor;
            mX = gMoveX;
            mY = gMoveY;
            gPacket = true;
        }
        if (w->mOrder == kPaceReverse) speed = -speed;
        if (speed != mPlaybackSpeed) {
            mPlaybackSpeed = speed;
            gPacket = true;
        }
        // Under way: its next shot counts as fired on the move until it
        // fires or takes a fresh aim.
        if (mPlaybackSpeed != 0.0f) mIsMoving = true;
        const float dx = w->mX - mX, dy = w->mY - mY;
        const float d2 = dx * dx + dy * dy;
        // A waypoint counts as reached when this slice's step covers the distance with some slack.
        // Speed 3 gives 9 > 0.9 * d2, so any waypoint within about 3.16 m counts; one within 1 cm
        // counts at any speed.
        reached = mPlaybackSpeed * mPlaybackSpeed > 0.9f * d2 || d2 < 0.0001f;
        // When stopped short of a waypoint whose 20-metre grid cell has a fire state above 4, the
        // waypoint is given up where the vehicle stands. For example, x 130 gives column 6. The
        // bounds test keeps GetFireState inside the grid.
        if (!reached && mPlaybackSpeed == 0.0f) {
            Map* map = DriveBattleMap();
            const int32_t col = static_cast<int32_t>(w->mX * 0.05f);
            const int32_t row = static_cast<int32_t>(w->mY * 0.05f);
            if (map && col >= 0 && row >= 0 && col < map->mWidth && row < map->mHeight &&
                map->GetFireState(w->mX, w->mY) > 4) {
                w->mX = mX;
                w->mY = mY;
                reached = true;
            }
        }
    }

    if (reached) {
        sMineCheck = false;
        const MovementSpeedType order = w->mOrder;
        // A leg end delays orders only when more waypoints follow it.
        const bool legEnd = w->mKind == kWaypointLegEnd && mNrWaypoints > 1;
        mX = w->mX;
        mY = w->mY;
        DropFirstWaypoint(this);
        if (legEnd) OrdersDelay(true, false);
        if (mNrWaypoints > 0) {
            const MovementSpeedType next = mWaypoints[0].mOrder;
            // Changing between forward and reverse legs zeroes the speed, so the next leg starts
            // from rest.
            if ((next == kPaceReverse) != (order == kPaceReverse)) mPlaybackSpeed = 0.0f;
            // When the next order has value 14 and there is no target, the command delay is raised
            // to at least 5 plus twice a random fraction.
            if (next == 14 && !mTarget)
                mCommandDelay = std::max(mCommandDelay, static_cast<float>(5.0 + 2.0 * RandomFraction()));
        }
        gPacket = true;
        LookAhead();
        return;
    }

    // The vehicle is neither driving nor turning and is not yet at the waypoint, so it is blocked
    // this slice.
    if (mPlaybackSpeed == 0.0f && mTurnRate == 0.0f) {
        HandleBlocked();
        sMineCheck = false;
        LookAhead();
        return;
    }

    // The vehicle is still moving, but a blocker was reported. It pushes the blocker if the
    // blocker says so; otherwise it tries one manoeuvre, and mManeuverTried keeps that to one try
    // until the flag is cleared. A successful manoeuvre ends the slice.
    if (gBlocker) {
        if (gBlocker->IsObstacleTo(this) == kObstaclePush) {
            PushVehicle(gBlocker);
        } else if (!mManeuverTried) {
            mManeuverTried = true;
            if (ManeuverAroundObstacle(true, true, true)) {
                sMineCheck = false;
                return;
            }
        }
    }
    sMineCheck = false;

    // With no turn under way and no corner cut, the heading is set to the exact bearing so the
    // step cannot drift off the line. On a reverse leg the heading points away from the waypoint,
    // and the negative speed carries the vehicle toward it.
    if (mTurnRate == 0.0f && !cut && mNrWaypoints > 0) {
        const float b = DriveBearing(mX, mY, mWaypoints[0].mX, mWaypoints[0].mY);
        mHeading = mWaypoints[0].mOrder == kPaceReverse ? Clamp360(b + 180.0f) : b;
    }
    const float h = mHeading * kDriveDegToRad;
    mX += std::cos(h) * mPlaybackSpeed;
    mY += std::sin(h) * mPlaybackSpeed;
    RollForBogging();
    LookAhead();
}

void Vehicle::RollForBogging() {
    // Bogging is rolled only when the ground factor is below 1 (a NaN factor fails too) and
    // RandomPair() % 100 is 0. The chance then grows with speed and falls with the ground factor
    // through exp(-6.6 g).
    if (!(sGroundFactor < 1.0f) || RandomPair() % 100u != 0) return;
    float p = std::fabs(mPlaybackSpeed) * 37.03703703703704f *
              (12.0f * std::exp(-6.6f * sGroundFactor) / 60.0f) * 0.025f;
    // Command experience e scales the chance by 1.4 - 0.2e below 2 (e 1 gives 1.2) and by 1 - 0.1e
    // above 2 (e 4 gives 0.6). From e 10 upward the chance is 0.
    const int32_t e = GetEffectiveExperience(kLeadCommand);
    if (e < 2)
        p *= 1.4f - 0.2f * static_cast<float>(e);
    else if (e > 2)
        p *= 1.0f - 0.1f * static_cast<float>(e);
    if (RandomFraction() < p) {
        mBogged = true;
        JerkSteeringWheel();
        AddSoundEffect(kSoundBog);
        gPacket = true;
    }
}

void Vehicle::HandleBlocked() {
    Vehicle* b = gBlocker;
    // With no blocker, or a blocker that is not an active friend free to move, the vehicle
    // manoeuvres at once. It tells ManeuverAroundObstacle whether there was a blocker.
    if (!b || !b->mActive || b->mSide != mSide || b->mImmobile || b->mBogged || b->mDugIn) {
        ManeuverAroundObstacle(b != nullptr, false, true);
        return;
    }
    const float facing = ReverseAwareFacing();
    // A blocker that is driving, turning, or standing at a height between 0 and 1 will clear on
    // its own, so this vehicle waits.
    bool busy = b->mPlaybackSpeed != 0.0f || (b->mZ > 0.0f && b->mZ < 1.0f) || b->mTurnRate != 0.0f;
    const bool bOrders = HasOrders(b);
    // An idle friend with orders counts as busy when it does not find this vehicle in its way, has
    // a command delay, and its first waypoint lies within 100 degrees of this facing. The raw
    // difference is not folded, hence the test above 260: facing 350 and a bearing of 20 give 330.
    if (!busy && bOrders && IsObstacleTo(b) == kObstacleNone && b->mCommandDelay != 0.0f) {
        const float diff =
            std::fabs(facing - DriveBearing(b->mX, b->mY, b->mWaypoints[0].mX, b->mWaypoints[0].mY));
        busy = diff < 100.0f || diff > 260.0f;
    }
    // A friend with nothing to do that weighs under two thirds of this vehicle is shoved aside
    // instead.
    if (!busy && !bOrders && !b->mTarget && !b->mAreaTarget && !b->mCoveredArc &&
        static_cast<float>(b->Data().mWeight) < 0.66667f * static_cast<float>(Data().mWeight)) {
        float rel = DriveBearing(mX, mY, b->mX, b->mY) - facing;
        while (rel > 180.0f)
            rel -= 360.0f;
        while (rel < -180.0f)
            rel += 360.0f;
        // The blocker's relative bearing, folded to -180..180, is pushed at least 40 degrees off
        // dead ahead: 10 becomes 40, and both 0 and -5 become -40. The friend is sent 5 m along
        // facing plus that angle.
        if (rel > -40.0f && rel <= 0.0f)
            rel = -40.0f;
        else if (rel > 0.0f && rel < 40.0f)
            rel = 40.0f;
        const float h = (facing + rel) * kDriveDegToRad;
        const float px = b->mX + 5.0f * std::cos(h), py = b->mY + 5.0f * std::sin(h);
        if (InsideMap(DriveBattleMap(), px, py) && b->CanOccupyLocation(px, py, true)) {
            // The friend's orders are replaced by one leg-end waypoint, reversing if this vehicle
            // is in its way. This vehicle then waits, adding 4 to its command delay.
            Destination& d = b->mWaypoints[0];
            d = Destination{};
            d.mX = px;
            d.mY = py;
            d.mZ = GroundHeightAt(gBattle, px, py);
            d.mOrder = IsObstacleTo(b) != kObstacleNone ? kPaceReverse : kPaceDefaultMove;
            d.mKind = kWaypointLegEnd;
            b->mNrWaypoints = 1;
            busy = true;
        }
    }
    if (busy)
        mCommandDelay += 4.0f;
    else
        ManeuverAroundObstacle(true, false, true);
}

void Vehicle::PushVehicle(Vehicle* other) {
    if (!other) return;
    // The push angle is kept 35 degrees or more off dead ahead, or off dead astern when reversing.
    // The other vehicle moves twice this slice's speed: speed 1.5 and an angle of 10 move it 3 m
    // on heading plus 35. A point off the map cancels the push.
    float a = AspectTo(other, false, false);
    if (!InReverse()) {
        if (a < 35.0f) a = 35.0f;
        if (a >= 325.0f) a = 325.0f;
    } else {
        if (a > 145.0f && a <= 180.0f)
            a = 145.0f;
        else if (a > 180.0f && a < 215.0f)
            a = 215.0f;
    }
    const float h = (a + mHeading) * kDriveDegToRad;
    const float step = 2.0f * std::fabs(mPlaybackSpeed);
    const float nx = other->mX + step * std::cos(h), ny = other->mY + step * std::sin(h);
    Map* map = DriveBattleMap();
    if (!InsideMap(map, nx, ny)) return;
    // The pushed vehicle keeps its move stamp (it did not drive): the sight
    // answers stored for it at its old place go, as a void there takes every
    // line that ends in it, and the replay is told where it now stands.
    if (map) map->VoidLOS(other->mX, other->mY, 0.0f);
    other->mX = nx;
    other->mY = ny;
    other->mPushed = true;
    other->mPacketDirty = true;
    if (other->mActive && other->mSide != mSide) other->mAlertCount = 1200;
}

void Vehicle::MoveProblemVehicle() {
    gBlocker = nullptr;
    float s = MoveSpeed(nullptr);
    if (!std::isfinite(s)) s = 0.0f;
    const float k = Data().mKind == 4 ? 1.4f : 1.0f;
    // Coasting speed bleeds off by 0.000375 per call, or 1.4 times that for data kind 4. For other
    // kinds, 0.01 becomes 0.009625.
    float v = std::fabs(mPlaybackSpeed) - k * 0.000375f;
    Map* map = DriveBattleMap();
    const bool nearEdge =
        map && (mX < 1.0f || mX > map->mWidthMetres - 1.0f || mY < 1.0f || mY > map->mHeightMetres - 1.0f);
    // If the speed would go negative, or the vehicle is within 1 m of the map edge, it stops dead
    // and its turn ends. The packet is flagged only when something was still moving.
    if ((v < 0.0f || nearEdge) && (v != 0.0f || mTurnRate != 0.0f)) {
        mTurnRate = 0.0f;
        v = 0.0f;
        gPacket = true;
    }
    // Speed is clamped to 0..MoveSpeed and then given the old speed's sign back, so a reversing
    // vehicle keeps coasting backward.
    v = std::max(std::min(v, s), 0.0f);
    v = std::copysign(v, mPlaybackSpeed);
    if (v != mPlaybackSpeed) {
        mPlaybackSpeed = v;
        gPacket = true;
    }
    if (mTurnRate != 0.0f) {
        // The turn decays by 1.2 per cent per call and ends when the speed does.
        mTurnRate = mPlaybackSpeed == 0.0f ? 0.0f : mTurnRate * 0.988f;
        gPacket = true;
    }
    if (gBlocker && mPlaybackSpeed != 0.0f && gBlocker->IsObstacleTo(this) == kObstaclePush)
        PushVehicle(gBlocker);
    // Position steps on the old heading; the turn is applied after the step.
    const float h = mHeading * kDriveDegToRad;
    mX += std::cos(h) * mPlaybackSpeed;
    mY += std::sin(h) * mPlaybackSpeed;
    mHeading = Clamp360(mHeading + mTurnRate);
}

void Vehicle::CancelMovementOrders() {
    Unit::CancelMovementOrders();
    mMovingAtFlush = false;
}

void Vehicle::FlushLastPacket(int32_t slice) {
    Unit::FlushLastPacket(slice);
    // Records whether the vehicle was driving or turning at the flush; the record keeps this as a
    // flag bit.
    mMovingAtFlush = mPlaybackSpeed != 0.0f || mTurnRate != 0.0f;
}

// ---------------------------------------------------------------------------
// Hull-down

bool Vehicle::HullDownToLocation(float x, float y) {
    if (mDugIn) return true;
    Map* map = DriveBattleMap();
    if (!map) return false;
    const float zp = map->GetZCoord(x, y);
    const float zv = map->GetZCoord(mX, mY);
    float v = 0.0f;
    // Sight runs from the ground at the point to the ground under the vehicle. Blocked sight is
    // not hull-down, and a zero value from the check is hull-down. Otherwise only wall type 42 as
    // the blocker makes it hull-down.
    if (!map->CheckLOS(true, true, false, x, y, zp, mX, mY, zv, &v, nullptr, nullptr, nullptr, nullptr))
        return false;
    if (v == 0.0f) return true;
    return map->HoldsWallType(42) && map->GetBlockingWallType(x, y, zp, mX, mY, zv) == 42;
}

bool Vehicle::HullDownTo(Unit* other) {
    if (!other || Data().mKind == 6) return false;
    Map* map = DriveBattleMap();
    if (!map) return false;
    bool los = false, known = false, hd = false;
    bool present = false;
    float v = -1.0f;
    // A stored answer is used first. No sight means no, and a known hull-down answer is returned.
    // A stored answer without the hull-down part is worked out below from the stored sight.
    if (map->CheckStoredLOS(other, this, &los, nullptr, &known, &hd)) {
        if (!los) return false;
        if (known) return hd;
        present = true;
    } else {
        // With no stored answer, sight is checked between the two eye heights and counts only with
        // a seen value above 0.
        float seen = 0.0f;
        const float a = GetZ() + LOSBoost();
        const float b = other->GetZ() + other->LOSBoost();
        present = map->CheckLOS(false, true, false, mX, mY, a, other->mX, other->mY, b, &seen, nullptr,
                                nullptr, nullptr, nullptr) &&
                  seen > 0.0f;
        v = seen;
    }
    bool hdThis = false, hdOther = false;
    // Both directions are worked out so that one store serves the pair. The other unit's answer
    // applies only to vehicles.
    if (present) {
        hdThis = HullDownToLocation(other->mX, other->mY);
        if (other->mUnitType == kUnitVehicle)
            hdOther = static_cast<Vehicle*>(other)->HullDownToLocation(mX, mY);
    }
    map->StoreLOS(this, other, present, v, present, hdThis, hdOther);
    return present && hdThis;
}

// ---------------------------------------------------------------------------
// Engine sound

int32_t Vehicle::GetEngineRezID(bool side, DataKnowledge k, bool moving) {
    // A result of 0 means no sound: a side that cannot see the vehicle, or a model without data,
    // hears nothing. A moving vehicle gives the model's engine sound; a standing one maps sounds
    // 135 to 137 to 133 and any other sound to 1900.
    if (VisibleToSide(side, false) == kContactNone) return 0;
    const int32_t model = GetVehicleDataRecord(k).mModel;
    if (!gVehicleModelData.Has(model)) return 0; // no model, no engine to hear
    const int32_t s = gVehicleModelData[model].mEngineSound;
    if (moving) return s;
    return s == 135 || s == 136 || s == 137 ? 133 : 1900;
}

void Vehicle::AddSoundEffectMove(bool moving) {
    if (!gBattle || !mActive || mImmobile || Data().mKind == 5) return;
    const Affiliation local = gBattle->Host()->ViewingSide();
    // One packet goes to each side, the viewing side first. The viewing side hears the identified
    // vehicle; the other side hears it as an enemy knows it. The flags carry 0x04 for an engine
    // and 0x01 or 0x02 for Allies or Axis.
    const Affiliation sides[2] = {local, local == kAxis ? kAllies : kAxis};
    const DataKnowledge knowledge[2] = {kKnowIdentified, kKnowEnemy};
    for (int32_t i = 0; i < 2; ++i) {
        const bool side = sides[i] == kAllies;
        if (mSliceCount <= 0 && VisibleToSide(side, false) == kContactNone) continue;
        const int32_t n = GetEngineRezID(side, knowledge[i], moving);
        if (n == 0) continue;
        ActionPacket* p = gBattle->CreateActionPacket(0);
        p->mType = kPacketSound;
        p->mX = mX;
        p->mY = mY;
        p->mZ = GetZ();
        p->mSoundNumber = n;
        p->mPriority = static_cast<int16_t>(moving ? kSoundKindMoving : kSoundKindStanding);
        p->mSoundFlags = static_cast<uint8_t>(0x04 | (side ? 0x01 : 0x02));
        p->mSource = this;
        p->mSoundParam = 0.0f;
    }
}

void Vehicle::StartEngineSound() {
    if (!mActive || mImmobile || Data().mKind == 5 || !gBattle) return;
    const bool moving = !IsStopped();
    const Affiliation local = gBattle->Host()->ViewingSide();
    const int32_t n = GetEngineRezID(local == kAllies, kKnowIdentified, moving);
    if (n == 0) return;
    PlaySoundNow(n, moving ? kSoundKindMoving : kSoundKindStanding, local, true);
}

void Vehicle::PlaySoundNow(int32_t number, int32_t kind, Affiliation heardBy, bool engine) {
    if (!gBattle || number == 0) return;
    BattleHost* host = gBattle->Host();
    // Only the side at the screen can hear it now.
    if (heardBy != host->ViewingSide()) return;
    // The packet lives only for this call, and the host plays it before the pointer frees it.
    std::unique_ptr<ActionPacket> packet = gBattle->CreateLoosePacket();
    ActionPacket& p = *packet;
    // The point goes in the hearing side's slot, 1 for Allies and 0 for Axis. Only an engine sound
    // names its source.
    const int32_t side = heardBy == kAllies ? 1 : 0;
    p.mType = kPacketSound;
    p.mX = mX;
    p.mY = mY;
    p.mZ = GetZ();
    p.mPoint[side][0] = p.mX;
    p.mPoint[side][1] = p.mY;
    p.mPoint[side][2] = p.mZ;
    p.mSoundNumber = number;
    p.mPriority = static_cast<int16_t>(kind);
    p.mSoundFlags = static_cast<uint8_t>((engine ? 0x04 : 0) | (heardBy == kAllies ? 0x01 : 0x02));
    p.mSource = engine ? this : nullptr;
    p.mSoundParam = 0.0f;
    host->PlayPacketSound(&p);
}

// ---------------------------------------------------------------------------
// Turret rest, targets, state

void Vehicle::ResetTurretRotation() {
    // The turret rests at 180 when the gun faces rear, otherwise at 0. If rest is farther than one
    // slice's traverse, the turret turns toward it at full speed; if closer, it snaps there. Speed
    // 10 from bearing 30 gives rate -10, while from 6 it snaps to 0.
    const float rest = Data().mGunToRear < 0 ? 180.0f : 0.0f;
    if (mTurretBearing == rest && mTurretRate == 0.0f) return;
    const float t = TurretRotationSpeed();
    const float d = std::fabs(mTurretBearing - rest);
    if (t < d) {
        const bool down =
            (rest == 0.0f && mTurretBearing > 0.0f) || (rest == 180.0f && mTurretBearing < 0.0f);
        const float rate = down ? -t : t;
        if (rate != mTurretRate) {
            mTurretRate = rate;
            gPacket = true;
        }
    } else {
        mTurretBearing = rest;
        mTurretRate = 0.0f;
        gPacket = true;
    }
}

void Vehicle::ClearAsTarget(bool keepOrdered, bool quiet) {
    Unit::ClearAsTarget(keepOrdered, quiet);
    for (Unit* p : mPassengers)
        if (p) p->ClearAsTarget(false, quiet);
}

int32_t Vehicle::FlameConsumption(float distance) {
    // Rounds used for a flame burst are a quadratic in distance plus a random fraction, truncated,
    // with a minimum of 1. At 50 m the quadratic is about 1.354, so the burst takes 1 round, or 2
    // when the fraction reaches 0.646; at 100 m it is about 3.575, giving 3 or 4.
    const double r = RandomFraction();
    const double d = distance;
    const int32_t n = static_cast<int32_t>(r + 0.0003188 * d * d - 0.003397 * d + 0.7266);
    return std::max(n, 1);
}

bool Vehicle::HasFunctioningWeapon() {
    // Any working machine gun is enough. Otherwise, a knocked-out weapon, or a shocked crew with
    // fewer than two men left, means there is none.
    if (HasFunctioningMG(false)) return true;
    if (mWeaponKnockedOut) return false;
    if (mCrewShockTime != 0.0f && Data().mCrew - mCasualties < 2) return false;
    return Unit::HasFunctioningWeapon();
}

bool Vehicle::IsStopped() {
    // A vehicle with speed 0 that is only turning still counts as stopped.
    return mNrWaypoints == 0 || mPlaybackSpeed == 0.0f || mPauseCounter > 0 || mCommandDelay > 0.0f;
}

bool Vehicle::InGoodOrder() {
    return mActive && mBailOutCountdown < 0;
}

bool Vehicle::IsArmoredVehicle(DataKnowledge k, bool strict) {
    const VehicleData& d = GetVehicleDataRecord(k);
    // The loose test needs plate 2 to have thickness. The strict test needs plates 7 and 8, plus
    // plate 0 when the vehicle has turret armour.
    if (!strict) return d.mArmorPlates[2].mThickness > 0;
    return d.mArmorPlates[7].mThickness > 0 && d.mArmorPlates[8].mThickness > 0 &&
           (!d.mHasTurretArmor || d.mArmorPlates[0].mThickness > 0);
}

bool Vehicle::CanMovePhysically() {
    return !mImmobile && !mBogged && !mDugIn;
}

bool Vehicle::CouldMoveIfNotBogged() {
    // The bogged flag is cleared only for this call and then restored, so the answer ignores
    // bogging alone.
    const bool bogged = mBogged;
    mBogged = false;
    const bool can = CanMovePhysically();
    mBogged = bogged;
    return can;
}

bool Vehicle::HasOrdnance(bool a, bool b) {
    const WeaponType w = Data().mMainWeapon;
    if (w == kWeaponNone) return false;
    const WeaponClass c = gWeaponData[w].mClass;
    return c == kWClassGun || c == kWClassTwinGun || (a && c == kWClassMortar);
}

bool Vehicle::CanHitVehicleAt(float x, float y, DataKnowledge k) {
    if (!CanSeeLocation(x, y) || !InsideMap(DriveBattleMap(), x, y)) return false;
    const float dx = x - mX, dy = y - mY;
    const float d = std::sqrt(dx * dx + dy * dy);
    // Anything visible and on the map within 50 m can be hit; a farther target needs a heavy
    // weapon with enough range.
    if (d <= 50.0f) return true;
    if (!HasHeavyWeapon(k)) return false;
    return d <= gWeaponData[GetVehicleDataRecord(k).mMainWeapon].mMaxRange;
}

int32_t Vehicle::NrBowMGsReady() {
    const VehicleData& d = Data();
    if (d.mBowMG == kSmallArmsNone || mCasualties > 0 || mDugIn) return 0;
    if (mMGRounds[GetMGAmmoType(d.mBowMG)] == 0) return 0;
    return std::max<int32_t>(d.mBowMGCount, 0);
}

int32_t Vehicle::NrCoaxMGsReady(bool checks) {
    const VehicleData& d = Data();
    if (d.mCoaxMG == kSmallArmsNone) return 0;
    if (checks) {
        // With checks, the coax is held while there is a target, mMGTargetOwnsTarget is set,
        // ammunition is in use, the coax is not independent and a heavy weapon exists. A shocked
        // crew also holds it.
        if ((mTarget || mAreaTarget) && mMGTargetOwnsTarget && mAmmoClassInUse != kAmmoNone &&
            !d.mCoaxIndependent && HasHeavyWeapon(kKnowTruth))
            return 0;
        if (mCrewShockTime != 0.0f) return 0;
    }
    if (mWeaponKnockedOut || mCasualties >= 2 || d.mCrew - mCasualties < 2) return 0;
    if (mMGRounds[GetMGAmmoType(d.mCoaxMG)] == 0) return 0;
    return std::max<int32_t>(d.mCoaxMGCount, 0);
}

int32_t Vehicle::NrFreeMGsReady(bool checks) {
    const VehicleData& d = Data();
    if (d.mFreeMG == kSmallArmsNone) return 0;
    if (checks) {
        if (mCrewShockTime != 0.0f) return 0;
        if (mButtoned && !d.mFreeMGButtoned) return 0;
    }
    if (mMGRounds[GetMGAmmoType(d.mFreeMG)] == 0) return 0;
    if (d.mFreeMG == 48 && mTarget && d.mCrew < 5 && mMGTargetOwnsTarget) return 0;
    // Each casualty takes away one free gun, except that the first casualty costs nothing for
    // machine-gun class 4. Two guns and one casualty leave 2 for class 4 and 1 otherwise.
    const int32_t lost =
        gSmallArmsData[d.mFreeMG].mMGClass == 4 && mCasualties >= 1 ? mCasualties - 1 : mCasualties;
    return std::max(d.mFreeMGCount - lost, 0);
}
