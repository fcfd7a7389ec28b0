// Infantry walking its waypoints: the pace it really moves at in a slice
// (by orders, suppression, fatigue, cover and hiding), and one slice of
// movement: stairs to an upper floor (400 slices between 0 and 1.0), the
// sewers (160 slices down to -0.4, then off the map until the trip ends),
// arrival, and the ammunition a weakened squad can still carry.

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "engine/GGroup.h"
#include "engine/GOLTA.h"
#include "units/InfantryConduct.h"

using namespace infantry;

namespace {

// The same step is used both to climb and to descend, one step per slice. The sewer descent uses
// it too, so the depth is reached in 0.4 / 0.0025 = 160 slices.
constexpr float kStairStep = 0.0025f;
constexpr float kSewerDepth = -0.4f;
// This is the terrain code that the exit search in Move looks for around the trip's destination.
constexpr Terrain kSewerEntrance = 53;
// Map squares are this many units wide. SameSquare and the sewer exit grid both truncate
// coordinates by this size.
constexpr float kMapSquare = 20.0f;
// When the current waypoint's own order is this pace, the suppression bands in GetActualMoveSpeed
// leave the pace alone. Fatigue and surrender still apply.
constexpr MovementSpeedType kPaceSuppressionExempt = 9;
// Under light suppression, a plain move is upgraded to this pace. This happens only for an
// unencumbered squad whose fatigue state is below this pace's limit.
constexpr MovementSpeedType kPaceRested = 8;
// A waypoint order below 0 or above kPaceTurn is overwritten with this pace in place. Later slices
// then read the repaired order.
constexpr MovementSpeedType kRepairedPace = 4;

// One candidate exit of a sewer trip.
class SewerEmergence : public GObject {
public:
    SewerEmergence(float x, float y) : mX(x), mY(y) {}
    // A candidate holds the centre of a map square whose terrain is kSewerEntrance.
    float mX;
    float mY;
};

// Squares come from truncation toward zero. For example, x = 5 and x = 25 fall in squares 0 and 1,
// so they differ. Move uses this test to decide whether a unit on an upper floor may stay up for
// its next waypoint.
bool SameSquare(float x1, float y1, float x2, float y2) {
    return static_cast<int32_t>(x1 / kMapSquare) == static_cast<int32_t>(x2 / kMapSquare) &&
           static_cast<int32_t>(y1 / kMapSquare) == static_cast<int32_t>(y2 / kMapSquare);
}

// The share of the full ammunition load a squad keeps per man lost.
float LossPerMan(int32_t men) {
    // Move computes the kept fraction as 1 - casualties * LossPerMan(men). For a 4-man squad with
    // 1 casualty that is 1 - 0.31 = 0.69. With 8 men and 2 casualties it is 1 - 2 * 0.15 = 0.70.
    switch (men) {
    case 1:
    case 2:
        return 0.65f;
    case 3:
        return 0.45f;
    case 4:
        return 0.31f;
    case 5:
        return 0.24f;
    case 6:
        return 0.19f;
    default:
        return 0.15f;
    }
}

} // namespace

// For infantry, being bogged adds no condition beyond physical ability. Disembark relies on this
// call to judge whether a carrier is stuck.
bool Infantry::CouldMoveIfNotBogged() {
    return CanMovePhysically();
}

MovementSpeedType Infantry::GetActualMoveSpeed(bool forEmbark) {
    // Everything below reads the suppression band rather than the raw value.
    const int32_t b = BandOf(mSuppression);
    // Waiting to embark sets the way to the vehicle: it is asked first (and
    // only of a squad with a vehicle to board).
    const bool waiting = forEmbark && mEmbarkTarget && WaitingToEmbark();
    MovementSpeedType s = kPaceStand;
    // A moving pace is chosen only for a unit that is not hiding, not waiting for its vehicle, has
    // no command delay, has a waypoint, and is allowed to move. Every other unit starts from
    // standing and may be turned to hold below.
    if (!mHiding && !waiting && mCommandDelay == 0.0f && mNrWaypoints > 0 && MayMoveNow(this)) {
        Waypoint& w = mWaypoints[0];
        if (w.mOrder < 0 || w.mOrder > kPaceTurn) w.mOrder = kRepairedPace;
        // A turn on the spot goes at the standing pace; tiredness and
        // suppression then weigh on it as on any other pace.
        s = w.mOrder == kPaceTurn ? kPaceStand : w.mOrder;
        // Only the two worst suppression bands ask for cover.
        auto inCover = [this] { return InCover(true) && !LargeFireAt(mX, mY); };
        // Each step drops to the chart's tired pace while the fatigue state reaches the current
        // pace's ceiling. The step count is capped at 32, so a tired chain that never falls below
        // the ceiling cannot loop forever.
        for (int32_t guard = 0; guard < 32 && mFatigueState >= gMovementSpeedChart[s].mFatigueCeiling;
             ++guard)
            s = gMovementSpeedChart[s].mTiredSpeed;
        // The exemption is tested on the waypoint's order, not on the pace left after fatigue.
        if (b >= 1 && w.mOrder != kPaceSuppressionExempt) {
            if (s == 3) s = kPaceMove;
            const SpeedClass cls = GetSpeedClass();
            // Squads lighter than heavy run at kPaceMove, and heavy ones at kPaceFast.
            const MovementSpeedType running = cls < kSpeedHeavy ? kPaceMove : kPaceFast;
            if (b == 7) {
                s = QuickSpeed();
            } else if (b == 6) {
                s = running;
            } else if (b == 5) {
                s = inCover() ? kPaceHold : running;
            } else if (b == 4) {
                // Band 4 allows a dash to cover, with reach = (mRandomStamp % 25) + 7.5 *
                // leadership + 15. For example, a stamp of 30 and leadership 2 give 5 + 15 + 15 =
                // 35. The dash needs a pace kind other than 0, no cover here, cover at the
                // waypoint without large fire, and the waypoint within reach. Otherwise the squad
                // stops: standing if it has a target, holding if not.
                const float dx = w.mX - mX, dy = w.mY - mY;
                const float reach = static_cast<float>(mRandomStamp % 25) +
                                    static_cast<float>(GetEffectiveExperience(kLeadCommand)) * 7.5f +
                                    15.0f;
                if (gMovementSpeedChart[s].mPaceKind != 0 && !inCover() && CoverAt(w.mX, w.mY, false) &&
                    !LargeFireAt(w.mX, w.mY) && std::sqrt(dx * dx + dy * dy) <= reach)
                    s = kPaceFast;
                else
                    s = mTarget ? kPaceStand : kPaceHold;
            } else if (s == kPaceMove) {
                // Bands below 4 change only a plain move. Band 3 lets heavy squads go fast, and
                // any other band may give the rested pace.
                if (b == 3) {
                    if (cls >= kSpeedHeavy) s = kPaceFast;
                } else if (mFatigueState < gMovementSpeedChart[kPaceRested].mFatigueLimit &&
                           cls == kSpeedUnencumbered) {
                    s = kPaceRested;
                }
            }
        }
    } else {
        // A unit that is not moving is told to hold in any of these cases: it is hiding, it is in
        // a band above 4, it is in band 4 without a target, it is suppressed with nothing to aim
        // at and is not unlimbering (mLoadTime not negative), or it has a command delay, no aim,
        // and pose code 6 for its pace.
        const bool noAim = !mTarget && !mAreaTarget;
        const int32_t pose = gMovementSpeedChart[mMoveSpeed].mPoseCode[mOnSkis ? 1 : 0];
        if (mHiding || b > 4 || (b == 4 && !mTarget) || (noAim && mSuppression > 0.0f && mLoadTime >= 0.0f) ||
            (mCommandDelay != 0.0f && noAim && pose == 6))
            s = kPaceHold;
    }
    // Surrender is applied last, so it overrides every choice above through the chart.
    if (mSurrendered) s = gMovementSpeedChart[s].mSurrenderedSpeed;
    return s;
}

void Infantry::Move() {
    if (mNrWaypoints <= 0) return;
    // While the unit is moving, a support weapon keeps at least 0.75 of its unlimber time pending.
    // SetUnlimberTime only ever lengthens it.
    if (mPlaybackSpeed != 0.0f) SetUnlimberTime(0.75f);
    Waypoint& w = mWaypoints[0];
    // Skis come off when the order does not allow them or the unit stands in a building. gPacket
    // carries the change.
    if (mOnSkis &&
        (gMovementSpeedChart[w.mOrder].mSkisAllowed == 0 || InBuildingTerrain(GetOccupiedTerrain()))) {
        mOnSkis = false;
        gPacket = true;
    }

    bool reached = false;
    const bool turnOnly = w.mOrder == kPaceTurn;
    if (turnOnly) {
        // The waypoint is moved onto the unit, so the arrival code below removes it in this same
        // slice.
        w.mX = mX;
        w.mY = mY;
        reached = true;
    } else if (w.mOrder == kPaceSewer) {
        // The trip starts only once the unit has sunk to kSewerDepth. Until then each slice lowers
        // it one step and returns.
        if (mZ > kSewerDepth) {
            mZ -= kStairStep;
            gPacket = true;
            return;
        }
        const float dx = w.mX - mX, dy = w.mY - mY;
        const float d = std::sqrt(dx * dx + dy * dy);
        // The exit is drawn from r in 0..99. With time 20, a = 25; with stealth 2, c = 28. Then r
        // 0-9 is lost, 10-37 comes back up where it went down (0.5-1.5 of the time), 38-59 reaches
        // the destination (0.75-1.25), and 60-99 uses a nearby entrance (0.8-2.0). If c + 10
        // reaches a + 35, the destination band is empty.
        int32_t time = SewerMoveMinutes(d);
        int32_t a = 45 - time;
        a = a < 3 ? 3 : (a > 40 ? 40 : a);
        const int32_t c = std::max(34 - 3 * static_cast<int32_t>(GetEffectiveExperience(kLeadStealth)), 10);
        const int32_t r = static_cast<int32_t>(RandomPair() % 100u);
        float ex = mX, ey = mY;
        if (r < 10) {
            time = -1; // lost below: no way out by itself
        } else if (r < c + 10) {
            time = static_cast<int32_t>((RandomFraction() + 0.5) * time);
        } else if (r < a + 35) {
            ex = w.mX;
            ey = w.mY;
            time = static_cast<int32_t>((0.5 * RandomFraction() + 0.75) * time);
        } else {
            // The search centres on the square 65% of the way to the destination. Its radius is
            // 0.6 of the distance, rounded to whole squares. For d = 100 the radius is 60, giving
            // a 7 by 7 grid; for d = 10 it is 0, so only the centre square is checked.
            const float cx =
                std::floor((0.35f * mX + 0.65f * w.mX) / kMapSquare) * kMapSquare + kMapSquare * 0.5f;
            const float cy =
                std::floor((0.35f * mY + 0.65f * w.mY) / kMapSquare) * kMapSquare + kMapSquare * 0.5f;
            const float radius =
                kMapSquare * static_cast<float>(static_cast<int32_t>(d * 0.6f / kMapSquare + 0.5f));
            GList exits; // owns its candidates
            Map* map = BattleMapOrNull();
            // Without a map the loop ends at once. With no entrance found, the exit stays at the
            // starting point.
            for (float x = cx - radius; x <= cx + radius && map; x += kMapSquare)
                for (float y = cy - radius; y <= cy + radius; y += kMapSquare)
                    if (map->OnMap(x, y) && map->GetTerrain(x, y, false) == kSewerEntrance)
                        exits.Add(new SewerEmergence(x, y));
            // After shuffling, taking the first element picks a random entrance.
            exits.RandomShuffle();
            if (auto* first = static_cast<SewerEmergence*>(exits.GetObjectA(0))) {
                ex = first->mX;
                ey = first->mY;
            }
            time = static_cast<int32_t>((1.2 * RandomFraction() + 0.8) * time);
        }
        // -1 marks a lost squad. Otherwise PrepareForAction counts this down once per action phase
        // while mOffMapState is 3.
        mSewerTime = static_cast<int16_t>(time);
        mWaypoints[1].mX = ex; // the second waypoint keeps all else it held
        mWaypoints[1].mY = ey;
        mZ = 0.0f;
        mHeading = static_cast<float>(RandomFraction() * 360.0);
        mTurnRate = 0.0f;
        // The unit leaves the battle: it drops its target, is deselected, is moved 10000 units
        // away in each axis, and is removed as anyone's target.
        mOffMapState = 3;
        CancelTarget(true, false);
        if (gBattle && gBattle->mSelectedUnit == this) gBattle->SetSelectedUnit(nullptr);
        mX += 10000.0f;
        mY += 10000.0f;
        mPacketDirty = false;
        ClearAsTarget(false, true);
        // The command delay falls in 5..39.
        mCommandDelay = static_cast<float>(RandomPair() % 35u + 5u);
        // A lost squad keeps no waypoints. Any other squad keeps two, the second being the exit.
        mNrWaypoints = mSewerTime == -1 ? 0 : 2;
        gPacket = true;
        return;
    } else {
        // An ordinary move counts toward its side's activity tally.
        if (gBattle) ++gBattle->mActivity[GetAffiliation()];
        mHasMoved = true;
    }

    if (!reached) {
        // A unit above ground comes down first, one step per slice, when the waypoint is not on a
        // building level or lies in another square. The height is clamped at 0.
        if (mZ > 0.0f && (!w.mOnBuildingLevel || !SameSquare(w.mX, w.mY, mX, mY))) {
            mZ -= kStairStep;
            if (mZ <= 0.0f) mZ = 0.0f;
            gPacket = true;
            return;
        }
        // Mines are checked every 40th slice, unless the unit is already in a new minefield. Every
        // later path through Move clears the flag, so it holds only while MoveSpeed runs.
        gCheckMinesAhead = mSliceCount % 40 == 0 && !(gBattle && gBattle->InNewMineField(mX, mY, false));
        float z = mZ;
        // MoveSpeed can change the height through z and can also empty the waypoint list, which is
        // checked next.
        const float s = MoveSpeed(&z);
        if (mNrWaypoints <= 0) {
            gCheckMinesAhead = false;
            return;
        }
        // A height from MoveSpeed is adopted only when the new or old height is below zero. The
        // position is then taken from gMoveX and gMoveY.
        if (z != mZ && (z < 0.0f || mZ < 0.0f)) {
            mZ = z;
            mX = gMoveX;
            mY = gMoveY;
            gPacket = true;
        }
        if (s != mPlaybackSpeed) {
            const float ratio = s != 0.0f ? mPlaybackSpeed / s : 0.0f;
            // A skiing unit keeps its old speed while the ratio of old to new stays within
            // 0.95..1.052. For example, old 1.0 and new 1.02 give 0.98, so the old speed is kept.
            // Any change that is taken clears hiding.
            if (!mOnSkis || ratio < 0.95f || ratio > 1.052f) {
                mHiding = false;
                mPlaybackSpeed = s;
                gPacket = true;
            }
        }
        // On the move: kept until the unit fires or aims afresh.
        if (mPlaybackSpeed != 0.0f) mIsMoving = true;
        Waypoint& next = mWaypoints[0];
        const float dx = next.mX - mX, dy = next.mY - mY;
        // Arrival means lying within speed / sqrt(0.9) of the waypoint. At speed 2 that is about
        // 2.11.
        reached = (dx * dx + dy * dy) * 0.9f <= mPlaybackSpeed * mPlaybackSpeed;
        // A unit stalled short of a waypoint that is under large fire treats it as reached where
        // it stands. It drops the building flag if it is below the floor.
        if (!reached && s == 0.0f && LargeFireAt(next.mX, next.mY)) {
            next.mX = mX;
            next.mY = mY;
            if (mZ < 1.0f) next.mOnBuildingLevel = 0;
            reached = true;
        }
        if (!reached) {
            gCheckMinesAhead = false;
            // A stopped unit that is not turning steers around an obstacle. Otherwise it faces the
            // waypoint, or away from it on a reverse order, unless a turn is in progress.
            if (s == 0.0f && mTurnRate == 0.0f) {
                ManeuverAroundObstacle(false, false, true);
            } else {
                if (mTurnRate == 0.0f) {
                    float h = Bearing(mX, mY, next.mX, next.mY);
                    if (next.mOrder == kPaceReverse) h = std::fmod(h + 180.0f, 360.0f);
                    mHeading = h;
                }
                mX += std::cos(mHeading * kDegToRad) * mPlaybackSpeed;
                mY += std::sin(mHeading * kDegToRad) * mPlaybackSpeed;
            }
        }
    }

    if (reached) {
        gCheckMinesAhead = false;
        Waypoint& done = mWaypoints[0];
        // On reaching a building-level waypoint outside rubble, the unit climbs one step per slice
        // up to 1.0. The waypoint is removed only once it is up.
        if (mZ < 1.0f && done.mOnBuildingLevel && GetOccupiedTerrain() != kTerrainRubble) {
            mZ = std::fmin(mZ + kStairStep, 1.0f);
            gPacket = true;
            return;
        }
        // The leg end is decided before the waypoint is removed, and only when a later waypoint
        // remains.
        const bool legEnd = done.mKind == kWaypointLegEnd && mNrWaypoints > 1;
        if (done.mHide) mHiding = true;
        mX = done.mX;
        mY = done.mY;
        --mNrWaypoints;
        for (int32_t i = 0; i < mNrWaypoints; ++i)
            mWaypoints[i] = mWaypoints[i + 1];
        if (legEnd) OrdersDelay(true, false);
        Infantry* other = nullptr;
        // Stacking is checked only after the last waypoint.
        if (mNrWaypoints == 0 && ViolatesStackingLimits(mX, mY, mZ, &other))
            AbideByStackingLimits(true, other);
        gPacket = true;
    }

    bool slows = false, exempt = false;
    // Ammunition is capped after casualties: the total of all 8 classes is scaled down in
    // proportion, rounding each class. With cap 69 and a sum of 92, each class is multiplied by
    // 0.75, so the rounded total may differ from the cap by a little.
    if (mCasualties > 0 && CanSufferPerformanceLoss(&slows, &exempt) && slows) {
        const InfantryData& r = Record();
        const float f = 1.0f - static_cast<float>(mCasualties) * LossPerMan(r.mNrMen);
        const int32_t cap = static_cast<int32_t>(static_cast<float>(r.mMaxAmmo) * f + 0.5f);
        int32_t sum = 0;
        for (int32_t c = 0; c < 8; ++c)
            sum += mAmmo[c];
        if (sum > cap && sum > 0) {
            // A negative cap, when casualties times the share exceed 1, empties every class.
            const int32_t keep = cap > 0 ? cap : 0;
            for (int32_t c = 0; c < 8; ++c)
                mAmmo[c] = static_cast<uint16_t>(static_cast<int32_t>(
                    static_cast<float>(mAmmo[c]) * static_cast<float>(keep) / static_cast<float>(sum) +
                    0.5f));
        }
    }
    // Only a slice that weighed its arrival looks ahead: a turn on the spot
    // never did, and the speed left from the last leg must not steer it.
    if (!turnOnly) LookAhead();
}
