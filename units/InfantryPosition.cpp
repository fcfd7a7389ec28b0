// Where a squad stands and how it turns: its height (one building floor is
// 6 m), the stacking limits that keep squads from piling onto one spot,
// its turning rate, its preparation before each action phase, stopping,
// the reach of its anti-tank weapons, refit and resupply between battles,
// and its part of the unit packet.
//
// Infantry packet bytes (the common part carries the 5-bit pace):
//   infantry state   grenades
//   teams 0..3       men of each team
//   pack A           bits 6-7 jerk, bits 3-5 anti-tank shots, bits 0-2 explosives
//   pack B           bits 4-6 fatigue state, 0x08 surrendered, 0x04 exiting,
//                    0x02 vulnerable, 0x01 on skis

#include <cmath>

#include "battle/ActionPacket.h"
#include "battle/Campaign.h"
#include "engine/GOLTA.h"
#include "units/FireShared.h"
#include "units/InfantryConduct.h"
#include "units/UnitGeometry.h"

using namespace infantry;

namespace {

constexpr int32_t kOrderSneak = 30; // a hidden or hard-pressed squad keeps low
// Stacking moves use this order unless the squad qualifies for kOrderSneak.
constexpr int32_t kOrderOpenMove = 20;

// Stacking limits then also bind immobile units. This holds during setup outside a campaign or in
// its first turn.
bool SetupOfFirstBattle() {
    return gBattle && gBattle->mSetupPhase && (!gCampaign || gCampaign->mTurn <= 1);
}

// Side 0 or 1 indexes the campaign's levels. Outside a campaign the level is 0, which Resupply
// reads as the best supply.
int32_t SupplyLevel(const Unit& u) {
    return gCampaign ? gCampaign->mSupplyLevel[u.mSide ? 1 : 0] : 0;
}

// The nearest spot within 24 m, turning out from the unit's heading, that
// lies farther than minDistance from other, is occupiable (or of terrain
// t when t >= 0) and where the unit would not crowd anyone but other.
bool FindFreeSpot(Infantry* u, Infantry* other, Terrain t, float minDistance, float* outX, float* outY) {
    // Each radius tries straight ahead first, then alternately left and right in 45-degree steps.
    // Among spots at the same distance, the most forward one wins.
    static const float kTurns[8] = {0.0f, 45.0f, -45.0f, 90.0f, -90.0f, 135.0f, -135.0f, 180.0f};
    Map* map = BattleMapOrNull();
    const float ox = other ? other->mX : 0.0f, oy = other ? other->mY : 0.0f;
    for (int32_t r = 1; r <= 24; ++r) {
        for (float turn : kTurns) {
            const float h = (u->mHeading + turn) * kDegToRad;
            const float x = u->mX + static_cast<float>(r) * std::cos(h);
            const float y = u->mY + static_cast<float>(r) * std::sin(h);
            if (other) {
                const float dx = x - ox, dy = y - oy;
                if (std::sqrt(dx * dx + dy * dy) <= minDistance) continue;
            }
            if (t < 0) {
                if (!u->CanOccupyLocation(x, y, true)) continue;
            } else if (!map || map->GetTerrain(x, y, true) != t) {
                continue;
            }
            if (other) {
                // Moving other far away keeps it out of the crowding test. Its position is
                // restored before the result is used, so it never stays moved.
                other->mX = -100000.0f; // out of the test for a moment
                other->mY = -100000.0f;
            }
            // ViolatesStackingLimits returns false at once for a unit with movement orders, so
            // such a unit always gets the first spot that passes the other tests.
            const bool crowded = u->ViolatesStackingLimits(x, y, u->mZ, nullptr);
            if (other) {
                other->mX = ox;
                other->mY = oy;
            }
            if (crowded) continue;
            *outX = x;
            *outY = y;
            return true;
        }
    }
    return false;
}

} // namespace

// mZ counts floors: ground is 0 and one floor is 1. At mZ = 0.5 the height is ground plus 3 m. At
// the sewer depth of -0.4 it is ground minus 2.4 m. Anything below -0.5 uses the base class
// height.
float Infantry::GetZ() {
    if (mZ >= -0.5f) return GroundUnderUnit() + kFloorHeight * mZ;
    return Unit::GetZ();
}

// Only a choice to go up does anything. During setup the unit stands on the floor at once.
// Otherwise its last waypoint is raised one floor and flagged, so Move climbs on arrival.
void Infantry::RespondToFloorChoice(bool up) {
    if (!up) return;
    if (gBattle && gBattle->mSetupPhase) {
        mZ = 1.0f;
    } else if (mNrWaypoints > 0) {
        Waypoint& w = mWaypoints[mNrWaypoints - 1];
        w.mZ += kFloorHeight;
        w.mOnBuildingLevel = 1;
    }
}

// A non-squad has radius 4. A squad's radius equals its men left, up to 8. Outside buildings it is
// cut to two thirds, so 5 men give 3.33.
float Infantry::StackingRadius() {
    float r = 4.0f;
    if (Record().mIsSquad) {
        const int32_t men = MenLeft(this);
        r = men < 8 ? 8.0f * 0.125f * static_cast<float>(men) : 8.0f;
    }
    if (!InBuildingTerrain(GetOccupiedTerrain())) r *= 0.6667f;
    return r;
}

bool Infantry::ViolatesStackingLimits(float x, float y, float floor, Infantry** other) {
    // Units that are moving, riding or heading for a vehicle never count as crowding. Immobile
    // units, or those of mobility 9 and above, are also exempt except in the first setup.
    if (!mActive || HasMovementOrders() || mTransport || mEmbarkTarget) return false;
    if (!SetupOfFirstBattle() && (mImmobile || Record().mMobility >= 9)) return false;
    GList* units = AllUnits();
    // The campaign list stands in when there is no battle list.
    if (!units && gCampaign) units = gCampaign->mUnits;
    const float mine = StackingRadius();
    Infantry* best = nullptr;
    float bestD = 0.0f;
    for (int32_t i = 0; i < UnitCount(units); ++i) {
        Unit* u = UnitAt(units, i);
        // Kind, side and place first: they lie together at the head of the
        // unit, and most units fail there.
        if (u == this || u->mUnitType != kUnitInfantry || u->mSide != mSide) continue;
        const float dx = u->mX - x, dy = u->mY - y;
        // A cheap 8-unit box test precedes the square root. Heights must be exactly equal, so
        // units on different floors never crowd each other.
        if (std::fabs(dx) > 8.0f || std::fabs(dy) > 8.0f) continue;
        if (!u->mActive || u->mTransport || u->mEmbarkTarget || u->HasMovementOrders() || u->mZ != floor)
            continue;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d >= 8.0f) continue;
        auto* inf = static_cast<Infantry*>(u);
        // A unit crowds if the distance is inside either squad's radius. Only the nearest such
        // unit is reported.
        if (d >= mine && d >= inf->StackingRadius()) continue;
        if (!best || d < bestD) {
            best = inf;
            bestD = d;
        }
    }
    if (other) *other = best;
    return best != nullptr;
}

bool Infantry::AbideByStackingLimits(bool mayPush, Infantry* other) {
    if (!other) return false;
    const float m = std::fmax(StackingRadius(), other->StackingRadius());
    const Terrain t = GetOccupiedTerrain();
    float x = 0.0f, y = 0.0f;
    // The first try wants the same terrain beyond the larger of the two radii.
    bool found = FindFreeSpot(this, other, t, m, &x, &y);
    if (!found) {
        if (mayPush) {
            // A unit whose priority is not above the other's asks the other to move first. That
            // call passes mayPush false, so it cannot push back. Failing that, any occupiable spot
            // will do.
            if (StackingPriority() <= other->StackingPriority() && other->AbideByStackingLimits(false, this))
                return true;
            found = FindFreeSpot(this, other, -1, m, &x, &y);
        } else {
            // Without pushing, the unit looks for same terrain farther from the other than it is
            // now, plus 1.
            const float dx = other->mX - mX, dy = other->mY - mY;
            found = FindFreeSpot(this, other, t, std::sqrt(dx * dx + dy * dy) + 1.0f, &x, &y);
        }
    }
    if (!found) return false;
    if (HasMovementOrders()) CancelMovementOrders();
    // A hiding unencumbered squad, or one at suppression 50 or more, moves with kOrderSneak.
    const int32_t order = (mHiding && GetSpeedClass() == kSpeedUnencumbered) || mSuppression >= 50.0f
                              ? kOrderSneak
                              : kOrderOpenMove;
    ReceiveMoveOrders(x, y, order, nullptr, true, false, false, false);
    Map* map = BattleMapOrNull();
    // A unit on the floor whose new spot is upper-building terrain keeps its first waypoint on
    // that level.
    if (mZ == 1.0f && map && mNrWaypoints > 0) {
        const Terrain there = map->GetTerrain(x, y, false);
        if (there >= kTerrainUpperLight && there <= kTerrainUpperHeavyClosed)
            mWaypoints[0].mOnBuildingLevel = 1;
    }
    return true;
}

int32_t Infantry::StackingPriority() {
    // Mobility outweighs cover: each point of mobility is worth 100. For example, TEM 0.5,
    // mobility 3 and suppression 100 give 24 + 4700 + 5 = 4729 after truncation.
    const float tem = GetGenericTEM(mX, mY, false, false);
    const int32_t base =
        static_cast<int32_t>(tem * 49.0f + static_cast<float>((50 - Record().mMobility) * 100));
    return static_cast<int32_t>(static_cast<float>(base) + mSuppression * 0.05f);
}

// The rate is chosen as a base figure and multiplied by 0.025 at the end, so 120 becomes 3.0.
float Infantry::RotationSpeed() {
    const int32_t band = BandOf(mSuppression);
    float rate = 0.0f;
    bool byDefault = false;
    if (HasMovementOrders()) {
        // Moving ordnance turns at 10. Fast squads turn at 60, others at 120, and bands 5 and up
        // add 20.
        if (HasOrdnance(false, false))
            rate = 10.0f;
        else if (mMoveSpeed == kPaceFast)
            rate = band >= 5 ? 80.0f : 60.0f;
        else
            rate = band >= 5 ? 140.0f : 120.0f;
    } else if (HasOrdnance(true, false)) {
        const WeaponType w = Record().mHeavyWeapon;
        const WeaponClass c = gWeaponData[w].mClass;
        const int32_t carriage = w == kWeaponNone ? 0 : gWeaponData[w].mCarriage;
        const float m = static_cast<float>(Record().mMobility);
        if (c == kWClassMortar) {
            rate = 10.0f;
        } else if (c == kWClassGun || c == kWClassTwinGun) {
            if (carriage == 2) {
                // For carriage 2 the rate follows mobility on a curve. Mobility 5 gives about 24.7
                // and mobility 10 gives 8.0.
                rate = 0.333f * m * m - 8.33f * m + 58.0f;
            } else {
                switch (Record().mMobility) {
                case 2:
                case 3:
                    rate = 10.0f;
                    break;
                case 4:
                    rate = 9.0f;
                    break;
                case 5:
                    rate = 4.0f;
                    break;
                case 6:
                case 7:
                    rate = 2.5f;
                    break;
                case 8:
                    rate = 1.5f;
                    break;
                case 9:
                    rate = 0.7f;
                    break;
                default:
                    rate = 0.5f;
                    break;
                }
                // Any other carriage triples the table value.
                if (carriage != 0) rate *= 3.0f;
            }
        } else {
            byDefault = true;
        }
    } else {
        byDefault = true;
    }
    // Units without ordnance, or with ordnance of other classes, turn by speed class: 15, 30 or
    // 40. Bands 5 and up turn at 60.
    if (byDefault) {
        const SpeedClass s = Record().mSpeedClass;
        if (band >= 5)
            rate = 60.0f;
        else
            rate = s <= 2 ? 15.0f : (s == 3 ? 30.0f : 40.0f);
    }
    // A pushed-gun crew turns in proportion to its men left. For example, 3 of 6 men turn at half
    // the rate.
    if (mCasualties > 0 && GetSpeedClass() == kSpeedPushedGun && GetOriginalNrMen() > 0)
        rate *= static_cast<float>(MenLeft(this)) / static_cast<float>(GetOriginalNrMen());
    return rate * 0.025f;
}

void Infantry::PrepareForAction() {
    if (mActive) {
        // The destination is copied before slot 0 is rewritten, because a refers to slot 0. At d =
        // 200 the split falls at 120, leaving 80 at pace 8. Under 90 the split falls 10 along. At
        // d = 0 both waypoints sit on the unit.
        if (mNrWaypoints == 1 && mWaypoints[0].mOrder == 6) {
            // A long approach at pace 6 ends with its last stretch at pace 8.
            Waypoint dest = mWaypoints[0];
            const float dx = dest.mX - mX, dy = dest.mY - mY;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float at = d >= 90.0f ? d - 80.0f : 10.0f;
            const float f = d > 0.0f ? at / d : 0.0f;
            Waypoint& a = mWaypoints[0];
            a.mX = mX + dx * f;
            a.mY = mY + dy * f;
            a.mZ = GroundAt(a.mX, a.mY);
            a.mKind = kWaypointPlanned;
            a.mOnBuildingLevel = mZ == 1.0f && dest.mOnBuildingLevel ? 1 : 0;
            a.mHide = 0;
            dest.mOrder = 8;
            dest.mKind = kWaypointPlannedEnd;
            mWaypoints[1] = dest;
            mNrWaypoints = 2;
        }
        // An order of 9 on the last waypoint raises suppression to at least 72. If the morale
        // leadership is below a draw of 0..10, suppression jumps to 360..449.
        if (mNrWaypoints > 0 && mWaypoints[mNrWaypoints - 1].mOrder == 9) {
            if (mSuppression < 72.0f) mSuppression = 72.0f;
            const uint32_t draw = RandomPair() % 11u;
            if (static_cast<uint32_t>(GetEffectiveExperience(kLeadMorale)) < draw)
                mSuppression = static_cast<float>(360u + RandomPair() % 90u);
        }
        if (mOffMapState == 3) --mSewerTime;
        // The secondary fire time is drawn from 1..7.
        mSecondaryFireTime = static_cast<float>(1.0 + 6.0 * RandomFraction());
        if (IsForwardObserver()) {
            Map* map = BattleMapOrNull();
            // The observer's error is cleared when there is no area target or the target lies near
            // the bore sight for the unit's side.
            if (!mAreaTarget ||
                (map && map->NearBoreSight(mAreaTargetX, mAreaTargetY, GetAffiliation() == kAllies))) {
                mFOErrorX = 0.0f;
                mFOErrorY = 0.0f;
            }
        }
    }
    Unit::PrepareForAction();
}

void Infantry::Stop(bool alsoTurning) {
    Unit::Stop(alsoTurning);
    if (mZ > 0.0f && mZ < 1.0f) {
        // A unit caught mid-stair snaps to the nearer level. Above 0.5 it goes up to 1.
        mZ = mZ > 0.5f ? 1.0f : 0.0f;
        gPacket = true;
    }
}

bool Infantry::CanHitVehicleAt(float x, float y, DataKnowledge k) {
    if (!CanSeeLocation(x, y) || !OnTheMap(x, y)) return false;
    const float d = DistanceToLocation(x, y);
    if (Record().mIsSquad) {
        // Squads hit anything within 50 and beyond that need anti-tank shots within weapon range.
        // Other units use their heavy weapon as known through k.
        if (d <= 50.0f) return true;
        return mAntitankShots > 0 && d <= gWeaponData[mAntitankWeapon].mMaxRange;
    }
    const InfantryData* seen = GetInfantryDataRecord(k);
    const WeaponType w = seen ? seen->mHeavyWeapon : kWeaponNone;
    return w != kWeaponNone && d <= gWeaponData[w].mMaxRange;
}

void Infantry::Refit() {
    Unit::Refit();
    mFOErrorX = 0.0f;
    mFOErrorY = 0.0f;
    mFOTargetX = mFOTargetY = mFOAimTime = mFOLastErrorX = mFOLastErrorY = kFOUnset;
    mSavedMissionLive = false;
    mVulnerable = false;
    mFiringAnimTime = 0.0f;
    mTookCasualties = false;
    mMoveSpeed = kPaceStand;
    // A lone survivor stays immobile.
    if (MenLeft(this) > 1) mImmobile = false;
    mFatigue = 0.0f;
    // Fatigue is zeroed before ApplyFatigue, so the derived state is the rested one.
    ApplyFatigue();
    // gPacket is cleared last, which drops any change flag raised during the refit.
    gPacket = false;
}

void Infantry::Resupply() {
    Unit::Resupply();
    static const float kGrenadeShare[6] = {0.95f, 0.8f, 0.65f, 0.45f, 0.2f, 0.05f};
    static const float kGainChance[6] = {0.95f, 0.75f, 0.5f, 0.3f, 0.1f, 0.02f};
    const int32_t level = SupplyLevel(*this);
    // Levels outside 0..5 use 0.95 for both values, the same as level 0.
    const bool known = level >= 0 && level <= 5;
    const float share = known ? kGrenadeShare[level] : 0.95f;
    const float chance = known ? kGainChance[level] : 0.95f;

    const int32_t n = NrGrenades();
    if (n > 0) {
        const bool even = (RandomPair() & 1u) == 0;
        const double r = RandomFraction();
        // A coin picks a factor of 0.5..1.0 or 1.0..2.0. For 4 grenades at level 2 with factor
        // 1.5, that gives 4 * 1.5 * 0.65 = 3.9, so 3. Grenades only ever rise, up to 127.
        const double f = even ? 0.5 + 0.5 * r : 1.0 + r;
        const int32_t g = static_cast<int32_t>(static_cast<double>(n) * f * share);
        if (g > mGrenades) mGrenades = static_cast<int8_t>(g > 127 ? 127 : g);
    }
    const int8_t oldShots = mAntitankShots;
    // AssignAntitankWeapons is used only to tell whether a gain is due. The count is restored,
    // then at most one shot is added by chance, up to 4.
    AssignAntitankWeapons();
    if (mAntitankShots > oldShots) {
        mAntitankShots = oldShots;
        if (RandomFraction() < chance && mAntitankShots < 4) ++mAntitankShots;
    } else {
        mAntitankShots = oldShots;
    }
    // At most one charge is added per resupply, up to 3.
    if (ShouldHaveExplosives() && RandomFraction() < chance && mExplosives < 3) ++mExplosives;
}

int32_t Infantry::MaxAllowedAmmo(int32_t* base) {
    const int32_t b = Record().mMaxAmmo;
    if (base) *base = b;
    if (IsForwardObserver()) return b * 4;
    if (HasOrdnance(false, false)) return b * 2;
    // The 1.5 factor truncates, so a base of 25 gives 37.
    return static_cast<int32_t>(static_cast<float>(b) * 1.5f);
}

ActionPacket* Infantry::FillPacket() {
    ActionPacket* p = Unit::FillPacket();
    if (!p) return nullptr;
    int32_t jerk = 0;
    if (mTookCasualties) {
        int32_t n = GetNrFigures();
        if (n < 2) n = 1;
        // The jerk is 1 + rand % n, kept to two bits. When n = 4 a draw of 4 becomes 0, which the
        // receiver treats as no jerk. The flag is cleared, so a jerk is sent only once.
        jerk = static_cast<int32_t>((1u + RandomPair() % static_cast<uint32_t>(n)) & 3u);
        mTookCasualties = false;
    }
    p->mInfantryState = static_cast<uint8_t>(mGrenades);
    for (int32_t t = 0; t < kInfantryTeams; ++t)
        p->mTeams[t] = static_cast<uint8_t>(mTeamMen[t]);
    // Shots and explosives keep only their low three bits.
    p->mInfantryPackA = static_cast<uint8_t>((jerk << 6) | ((mAntitankShots & 7) << 3) | (mExplosives & 7));
    p->mInfantryPackB =
        static_cast<uint8_t>(((mFatigueState & 7) << 4) | (mSurrendered ? 0x08 : 0) | (mExiting ? 0x04 : 0) |
                             (mVulnerable ? 0x02 : 0) | (mOnSkis ? 0x01 : 0));
    // The infantry's pace replaces the first waypoint's in the common part.
    p->mMovementCode = static_cast<uint8_t>(mMoveSpeed & 0x1F);
    return p;
}

void Infantry::ProcessActionPacket(ActionPacket* p) {
    if (!p) return;
    mGrenades = static_cast<int8_t>(p->mInfantryState);
    for (int32_t t = 0; t < kInfantryTeams; ++t)
        mTeamMen[t] = static_cast<int8_t>(p->mTeams[t]);
    // A sent jerk is one above the value handed to ProcessJerk, so 0 means none. The base class
    // runs last.
    const int32_t jerk = (p->mInfantryPackA >> 6) & 3;
    mAntitankShots = static_cast<int8_t>((p->mInfantryPackA >> 3) & 7);
    mExplosives = static_cast<int8_t>(p->mInfantryPackA & 7);
    mFatigueState = (p->mInfantryPackB >> 4) & 7;
    mSurrendered = (p->mInfantryPackB & 0x08) != 0;
    mExiting = (p->mInfantryPackB & 0x04) != 0;
    mVulnerable = (p->mInfantryPackB & 0x02) != 0;
    mOnSkis = (p->mInfantryPackB & 0x01) != 0;
    mMoveSpeed = static_cast<MovementSpeedType>(p->mMovementCode & 0x1F);
    if (jerk != 0) ProcessJerk(jerk - 1);
    Unit::ProcessActionPacket(p);
}
