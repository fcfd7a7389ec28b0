// Fear: a pinned squad panics, routs toward its side's retreat edges along
// a searched way, or runs to the best cover within 60 m; it jumps away
// from a vehicle about to run it over, flees fire, surrenders to an enemy
// close by and may break free when friends come. A crew too slow to run
// leaves its gun.

#include <cmath>

#include "battle/ActionPacket.h"
#include "engine/GOLTA.h"
#include "units/InfantryConduct.h"
#include "units/Vehicle.h"
#include "units/UnitGeometry.h"

using namespace infantry;

namespace {

// The surrender weighing of one FearReaction call: the balance of friends
// against enemies, the unit's steadiness and the enemy that would take it.
// Valid only within that call; not re-entrant.
float sSurrenderBalance = 0.0f;
// Divisor for each enemy's weight in the balance, set by WeighSurrender from experience,
// suppression band and side morale; the larger it is, the less enemies count.
float sSurrenderRange = 0.0f;
// Surrender reads this to credit the capture and to pick the captor's voice, so callers set it
// before calling Surrender.
Unit* sCaptor = nullptr;

constexpr int32_t kOrderRout = 30; // far from the enemy: sneaking away
// Used by RoutMove when the rout target lies within the speed-class distance described there.
constexpr int32_t kOrderRoutNear = 31;
// CoverMove falls back to this when CanDoOrder refuses kOrderRout.
constexpr int32_t kOrderFleeMove = 20;
// The cover search steps from -60 to +60 m on both axes in these steps, so it probes 25 by 25 =
// 625 spots.
constexpr float kCoverGrid = 5.0f;

// Inanimate units, and vehicles whose IsFixed says so, count neither in the surrender weighing nor
// as rescuers.
bool IsFixedUnit(Unit* u) {
    if (u->mUnitType == kUnitInanimate) return true;
    Vehicle* v = u->mUnitType == kUnitVehicle ? static_cast<Vehicle*>(u) : nullptr;
    return v && v->IsFixed();
}

// A unit is under way while its playback speed is nonzero or while it is strictly between Z 0 and
// 1.
bool UnitUnderWay(const Unit& u) {
    return u.mPlaybackSpeed != 0.0f || (u.mZ > 0.0f && u.mZ < 1.0f);
}

// Edges are indexed 0 to 3; with no battle or an index outside that range, no edge is owned.
bool OwnsEdge(const Unit& u, Direction edge) {
    return gBattle && edge >= 0 && edge < 4 && gBattle->mEdgeOwner[edge] == u.GetAffiliation();
}

// The men the unit counts as in the surrender weighing.
float SurrenderWeight(Unit* u, bool enemy) {
    // Infantry weigh by the men left; other units weigh 40 with a heavy weapon on an armored
    // vehicle, 20 with any other heavy weapon and 5 otherwise. An enemy's kit is judged by
    // kKnowEnemy, a friend's by kKnowTruth.
    if (u->mUnitType == kUnitInfantry) return static_cast<float>(MenLeft(u));
    const DataKnowledge k = enemy ? kKnowEnemy : kKnowTruth;
    if (u->HasHeavyWeapon(k)) return u->IsArmoredVehicle(k, false) ? 40.0f : 20.0f;
    return 5.0f;
}

// Works out sSurrenderBalance and sCaptor for the unit at band b.
void WeighSurrender(Infantry* self, int32_t band) {
    sCaptor = nullptr;
    // The balance starts at the unit's own men and gains friends while losing enemies;
    // FearReaction treats a negative result as giving up.
    sSurrenderBalance = static_cast<float>(MenLeft(self));
    float range = 0.5f * static_cast<float>(self->GetEffectiveExperience(kLeadMorale)) + 2.0f;
    // A crew that left its vehicle keeps a fifth of its steadiness.
    if (self->mAbandonedVehicle) range *= 0.2f;
    if (band == 3)
        range *= 2.0f;
    else if (band == 4)
        range *= 1.66f;
    else if (band == 5)
        range *= 1.33f;
    // Without a battle, morale counts as 1.0.
    const float morale = gBattle ? gBattle->mGlobalMorale[self->GetAffiliation()] : 1.0f;
    sSurrenderRange = range * morale * 1.25f;
    // The negated test also catches NaN; with 0.001 each enemy weighs a thousand times its men.
    if (!(sSurrenderRange > 0.0f)) sSurrenderRange = 0.001f; // a broken side has no steadiness left

    GList* units = AllUnits();
    for (int32_t i = 0; i < UnitCount(units); ++i) {
        Unit* u = UnitAt(units, i);
        // Inactive, fixed, airborne and surrendered units take no part.
        if (u == self || !u->mActive || IsFixedUnit(u) || u->mUnitType == kUnitAirplane || u->mSurrendered)
            continue;
        const bool enemy = u->mSide != self->mSide;
        float w = SurrenderWeight(u, enemy);
        float d = Distance3D(self, u);
        if (!enemy) {
            // A friend's weight falls linearly to nothing at 100 m: 6 men at 40 m add 6*0.6 = 3.6,
            // or 1.8 when out of good order.
            if (d >= 100.0f) continue;
            w *= (100.0f - d) * 0.01f;
            if (!u->InGoodOrder()) w *= 0.5f;
            sSurrenderBalance += w;
            continue;
        }
        const bool targetsMe = u->mTarget == self;
        // An enemy targeting the unit, or any enemy once the unit has surrendered, counts at a
        // third of its distance, so 150 m reads as 49.5 m.
        if (targetsMe || self->mSurrendered) d *= 0.33f;
        // Enemies beyond 75 m, out of good order or unable to see the unit are ignored.
        if (d >= 75.0f || !u->InGoodOrder() || !u->CanSee(self, nullptr)) continue;
        // Weight is full up to 5 m and tapers to zero at 75 m; at 40 m it is 35/70 = 0.5.
        if (d > 5.0f) w *= (75.0f - d) / 70.0f;
        sSurrenderBalance -= w / sSurrenderRange;
        // A captor must target the unit from within 40 to 50 m, the bound drawn at random.
        // Infantry always replace an earlier pick, other units only fill an empty slot, so the
        // last qualifying infantry wins.
        if (targetsMe && d <= 40.0f + 10.0f * static_cast<float>(RandomFraction()) &&
            (u->mUnitType == kUnitInfantry || !sCaptor))
            sCaptor = u;
    }
}

// A friend in good order within 30 m that sees the unit; only tested on one
// slice in six.
bool RescuerNear(Infantry* self) {
    GList* units = AllUnits();
    for (int32_t i = 0; i < UnitCount(units); ++i) {
        Unit* u = UnitAt(units, i);
        // Same exclusions as the weighing, and the friend must also be in good order.
        if (u == self || !u->mActive || u->mSide != self->mSide || u->mUnitType == kUnitAirplane ||
            IsFixedUnit(u) || u->mSurrendered || !u->InGoodOrder())
            continue;
        if (Distance3D(self, u) <= 30.0f && u->CanSee(self, nullptr)) return true;
    }
    return false;
}

// Any active enemy in good order within 30 m, or within 60 m if it sees the unit, guards it; this
// scan does not leave out fixed units or airplanes.
bool GuardNear(Infantry* self) {
    GList* units = AllUnits();
    for (int32_t i = 0; i < UnitCount(units); ++i) {
        Unit* u = UnitAt(units, i);
        if (!u->mActive || u->mSide == self->mSide || !u->InGoodOrder()) continue;
        const float d = Distance3D(self, u);
        if (d <= 30.0f || (d <= 60.0f && u->CanSee(self, nullptr))) return true;
    }
    return false;
}

// Every kill record of the killer gains a gun if the crew has ordnance, otherwise a mortar; a null
// killer gets nothing.
void CountWeaponFor(Unit* killer, Infantry* crew) {
    if (!killer) return;
    const bool gun = crew->HasOrdnance(false, false);
    for (KillRecord& k : killer->mKillRecords) {
        if (gun)
            ++k.mGuns;
        else
            ++k.mMortars;
    }
}

} // namespace

namespace infantry {

// True when an active enemy stands within r of point a and within 45 degrees of the bearing from a
// to b. Point b only gives the direction, so r need not match the distance to b. The box test
// cheaply rejects units before the exact circle test.
bool EnemyBlocksWay(const Unit* self, float ax, float ay, float bx, float by, float r) {
    GList* units = AllUnits();
    const float toward = Bearing(ax, ay, bx, by);
    for (int32_t i = 0; i < UnitCount(units); ++i) {
        Unit* u = UnitAt(units, i);
        if (!u->mActive || u->mSide == self->mSide) continue;
        const float dx = u->mX - ax, dy = u->mY - ay;
        if (std::fabs(dx) > r || std::fabs(dy) > r || dx * dx + dy * dy > r * r) continue;
        if (AngleOff(Bearing(ax, ay, u->mX, u->mY), toward) <= 45.0f) return true;
    }
    return false;
}

bool MayMoveNow(Infantry* u) {
    return u->CanMovePhysically();
}

} // namespace infantry

void Infantry::MaybePanic(bool force, bool directional, float tx, float ty, bool noMove) {
    // Forced panic acts as band 6.
    const int32_t b = force ? 6 : BandOf(mSuppression);
    // In band 4 the unit keeps only a target a pinned unit may still fire at, and drops any area
    // target.
    if (b == 4 && ((mTarget && !OKForPinnedToFireAt(mTarget)) || mAreaTarget)) CancelTarget(false, false);
    if (b >= 5) {
        CancelTarget(false, false);
        const WeaponType heavy = Record().mHeavyWeapon;
        const bool observer = heavy != kWeaponNone && gWeaponData[heavy].mClass == kWClassIndirect;
        // An interrupted reload starts over; observers with an indirect weapon keep theirs.
        if (mLoadTime > 0.0f && HasFunctioningWeapon() && !observer) {
            const float full = FullLoadTime(true, false);
            if (mLoadTime < full) mLoadTime = full; // reloading starts over
        }
        mEmbarkTarget = nullptr;
    }
    // Band 6 and up always breaks; band 5 breaks only out of cover or when the unit is a sniper. A
    // surrendered unit never routs.
    if (!mSurrendered && (b >= 6 || (b == 5 && (!InComplexCover(true, directional, tx, ty) || IsSniper())))) {
        // Units faster than a pushed gun that can move rout; slower ones stay.
        if (GetSpeedClass() > kSpeedPushedGun && MayMoveNow(this)) {
            RoutMove(b >= 6, true);
            return;
        }
        // A gun crew that cannot rout leaves its weapon at band 7, or at band 6 once half the men
        // are lost: 3 casualties of 6 gives 6 >= 6.
        if (b >= 6 && HasOrdnance(true, false) && (b == 7 || 2 * mCasualties >= GetOriginalNrMen())) {
            AddSoundEffectVoice(kVoicePanic, 9 * MenLeft(this), 0.0f, 3.0f);
            BailOut(false, false); // the crew leaves its weapon
        }
        return;
    }
    // Units slower than kSpeedHeavy never seek cover, nor do callers asking for noMove.
    if (GetSpeedClass() < kSpeedHeavy || noMove) return;
    if (b <= 2) {
        if (HasMovementOrders()) {
            // Ordered units only have their command delay capped at 50 minus suppression, floored
            // at 0: suppression 20 allows 30.
            const float cap = 50.0f - mSuppression > 0.0f ? 50.0f - mSuppression : 0.0f;
            if (mCommandDelay > cap) mCommandDelay = cap;
        } else {
            // Non-urgent, so CoverMove moves only by the suppression-weighted chance.
            CoverMove(false, directional, tx, ty);
        }
    } else if (b == 3) {
        // The pace walked decides, not the one the waypoint orders.
        const bool keepsGoing = HasMovementOrders() && UnitUnderWay(*this) &&
                                gMovementSpeedChart[mMoveSpeed].mSeeksCover == 0;
        if (!keepsGoing) CoverMove(true, directional, tx, ty);
    } else {
        // Every other band lands here, band 4 or a band-5 unit in cover among them, and seeks
        // cover urgently.
        CoverMove(true, directional, tx, ty);
    }
}

bool Infantry::RoutMove(bool severe, bool fromPanic) {
    // Slower units cannot rout; callers read false as no move given.
    if (GetSpeedClass() < kSpeedHeavy) return false;
    Map* map = BattleMapOrNull();
    // A single running waypoint with no delay, aimed at the side's own edge with no enemy within
    // 80 m that way, is kept as the rout, so no new order is issued.
    if (mNrWaypoints == 1 && gMovementSpeedChart[mWaypoints[0].mOrder].mPaceKind >= 1 &&
        mCommandDelay == 0.0f) {
        const Waypoint& w = mWaypoints[0];
        const float h = Bearing(mX, mY, w.mX, w.mY);
        if (map && OwnsEdge(*this, map->GetMapEdgeAimedAt(mX, mY, h)) &&
            !EnemyBlocksWay(this, mX, mY, w.mX, w.mY, 80.0f))
            return true; // already running home
    }
    // Of the owned edges, the nearest one's bounding headings are kept. With no owned edge or no
    // map, the arc stays 0 to 1 degree.
    float lo = 0.0f, hi = 1.0f, best = 0.0f;
    bool found = false;
    for (Direction edge = 0; edge < 4 && map; ++edge) {
        if (!OwnsEdge(*this, edge)) continue;
        float d = 0.0f, a = 0.0f, b = 0.0f;
        map->GetBoundingHeadings(mX, mY, edge, &d, &a, &b);
        if (!found || d < best) {
            found = true;
            best = d;
            lo = a;
            hi = b;
        }
    }
    // Probes go from the middle of the arc outward to its bounds; for an arc from 80 to 160 the
    // headings run 120, 110, 130, 100, 140 and so on.
    static const float kShares[9] = {0.5f, 0.375f, 0.625f, 0.25f, 0.75f, 0.125f, 0.875f, 0.0f, 1.0f};
    float cosines[9], sines[9];
    for (int32_t i = 0; i < 9; ++i) {
        const float h = (lo + (hi - lo) * kShares[i]) * kDegToRad;
        cosines[i] = std::cos(h);
        sines[i] = std::sin(h);
    }
    // The first ring is 20 m out, or 40 m for a severe rout not caused by panic; severe routs
    // search to 300 m, others to 100 m.
    const float step = severe && !fromPanic ? 40.0f : 20.0f;
    const float range = severe ? 300.0f : 100.0f;
    float x = 0.0f, y = 0.0f;
    // The first pass needs cover; a mild rout gives up without it.
    if (!CheckOneRoutMove(&x, &y, severe, step, range, true, cosines, sines, 9)) {
        if (!severe) return false;
        // A panic rout below band 7 with no covered way out stays put: orders are cancelled and
        // suppression rises by a tenth.
        if (fromPanic && BandOf(mSuppression) < 7) {
            CancelMovementOrders();
            SetSuppression(mSuppression * 1.1f, false);
            return false;
        }
        // The second pass drops the cover demand; failing that, the unit runs straight out the
        // full range along the middle heading.
        if (!CheckOneRoutMove(&x, &y, severe, step, range, false, cosines, sines, 9)) {
            x = mX + range * cosines[0];
            y = mY + range * sines[0];
        }
    }
    // Waypoints and delay are cleared so the rout order starts at once.
    mNrWaypoints = 0;
    mCommandDelay = 0.0f;
    const SpeedClass cls = GetSpeedClass();
    const float dx = x - mX, dy = y - mY;
    // Targets farther than the speed class value times 6.25 m get kOrderRout, nearer ones
    // kOrderRoutNear; a class valued 4 splits at 25 m.
    int32_t order =
        std::sqrt(dx * dx + dy * dy) > static_cast<float>(cls) * 6.25f ? kOrderRout : kOrderRoutNear;
    if (cls < kSpeedHeavy) order = kOrderRout;
    ReceiveMoveOrders(x, y, order, nullptr, true, false, false, false);
    if (mActive && fromPanic) AddSoundEffectVoice(kVoicePanic, 20 * MenLeft(this), 0.0f, 3.0f);
    return true;
}

bool Infantry::CheckOneRoutMove(float* x, float* y, bool severe, float step, float range, bool needCover,
                                const float* cosines, const float* sines, int32_t count) {
    // The extra 0.1 m keeps the ring at exactly range from dropping out through float
    // accumulation.
    range += 0.1f;
    // Rings grow by 10 m from step; 20 to 100 m gives 9 rings, each tried at all headings in order
    // before the next, so the nearest ring wins.
    for (float d = step; d <= range; d += 10.0f) {
        for (int32_t i = 0; i < count; ++i) {
            const float px = mX + d * cosines[i];
            const float py = mY + d * sines[i];
            if (needCover && !CoverAt(px, py, false)) continue;
            if (!CanOccupyLocation(px, py, true)) continue;
            // The blocking radius grows with the probe distance, so far spots need a wider clear
            // zone.
            if (EnemyBlocksWay(this, mX, mY, px, py, d + 80.0f)) continue;
            // Only severe routs may end off the map.
            if (!severe && !OnTheMap(px, py)) continue;
            *x = px;
            *y = py;
            return true;
        }
    }
    return false;
}

void Infantry::CoverMove(bool urgent, bool directional, float tx, float ty) {
    if (InComplexCover(true, directional, tx, ty)) return;
    // A non-urgent move happens with chance suppression/50: suppression 20 gives 40 percent, 50 or
    // more always moves.
    if (!urgent && !(RandomFraction() * 50.0 <= mSuppression)) return;

    // Planned paths are checked for cover first: 20 m ahead, or 30 or 50 m for speed classes
    // valued 3 and 4.
    if (mNrWaypoints > 0) {
        // Cover along the next stretch of the planned path is good enough.
        const SpeedClass cls = GetSpeedClass();
        float left = cls == 3 ? 30.0f : (cls == 4 ? 50.0f : 20.0f);
        float fx = mX, fy = mY;
        for (int32_t i = 0; i < mNrWaypoints && left > 0.0f; ++i) {
            const Waypoint& w = mWaypoints[i];
            // Turn-pace waypoints carry no position change and are skipped.
            if (w.mOrder == kPaceTurn) continue;
            float dx = w.mX - fx, dy = w.mY - fy;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d > left) {
                dx *= left / d;
                dy *= left / d;
                d = left;
            }
            // About one sample per 20 m, ends included: a 45 m leg gives n = 3 and samples at 0,
            // 15, 30 and 45 m.
            const int32_t n = static_cast<int32_t>(0.05f * d + 0.99f);
            for (int32_t k = 0; k <= n; ++k) {
                const float f = n > 0 ? static_cast<float>(k) / static_cast<float>(n) : 0.0f;
                if (CoverAt(fx + dx * f, fy + dy * f, true)) return;
            }
            left -= d;
            fx = w.mX;
            fy = w.mY;
        }
    }

    bool hasEnemyPoint = false;
    float ex = 0.0f, ey = 0.0f;
    // The known enemy point comes from the unit target, else the area target; only a visible point
    // feeds the line-of-sight test below.
    if (mTarget) {
        hasEnemyPoint = true;
        ex = mTarget->mX;
        ey = mTarget->mY;
    } else if (mAreaTarget) {
        hasEnemyPoint = true;
        ex = mAreaTargetX;
        ey = mAreaTargetY;
    }
    const bool seesEnemy = hasEnemyPoint && CanSeeLocation(ex, ey);
    float threatBearing = 0.0f, nearLimit = 0.0f, hereTEM = 0.0f;
    if (directional) {
        threatBearing = Bearing(mX, mY, tx, ty);
        const float dx = tx - mX, dy = ty - mY;
        const float dist = std::sqrt(dx * dx + dy * dy);
        // Spots farther than nearLimit may not lie toward the threat: 20 m for threats 100 m or
        // more away, 6 m within 30 m, else a fifth of the distance, so 50 m gives 10 m.
        nearLimit = dist >= 100.0f ? 20.0f : (dist <= 30.0f ? 6.0f : 0.2f * dist);
        hereTEM = GetTEMFromLocation(tx, ty, GroundAt(tx, ty), false, false, false, 0, false, nullptr);
    }

    Map* map = BattleMapOrNull();
    const float homeX = mX, homeY = mY;
    float bestScore = 1e30f, bestX = 0.0f, bestY = 0.0f;
    // The loop bound of +61 keeps the +60 m row despite float steps.
    for (float px = homeX - 60.0f; px <= homeX + 61.0f; px += kCoverGrid) {
        for (float py = homeY - 60.0f; py <= homeY + 61.0f; py += kCoverGrid) {
            if (!map || !map->OnMap(px, py) || !map->IsCoverAt(px, py, false)) continue;
            if (!CanOccupyLocation(px, py, true)) continue;
            const float dx = px - homeX, dy = py - homeY;
            const float dist = std::sqrt(dx * dx + dy * dy);
            // Such spots within 60 degrees of the threat bearing are skipped.
            if (directional && dist > nearLimit &&
                AngleOff(Bearing(homeX, homeY, px, py), threatBearing) < 60.0f)
                continue;
            float s = GetGenericTEM(px, py, false, true);
            if (directional) s = (s + hereTEM) * 0.5f;
            if (EnemyBlocksWay(this, homeX, homeY, px, py, 40.0f))
                s *= 0.333f;
            else if (EnemyBlocksWay(this, homeX, homeY, px, py, 100.0f))
                s *= 0.666f;
            // The lowest score wins, and the factor of 10 plus distance favours near spots: 10
            // here against 60 at 50 m.
            s *= 10.0f + dist;
            // A random factor between 0.75 and 1.25 varies the pick.
            s *= 0.75f + 0.5f * static_cast<float>(RandomFraction());
            mX = px;
            mY = py;
            // Spots the unit could not fire from score twice as high, or three times when not
            // urgent.
            if (!AllowedToTarget()) {
                s *= urgent ? 2.0f : 3.0f;
            } else if (seesEnemy && !urgent) {
                float seen = 0.0f;
                bool ok = map->CheckLOS(false, true, false, ex, ey, GroundAt(ex, ey) + 2.0f, px, py,
                                        GetZ() + 1.0f, &seen, nullptr, nullptr, nullptr, nullptr);
                if (!ok || !(seen > 0.0f)) s *= 2.25f;
            }
            mX = homeX;
            mY = homeY;
            if (s < bestScore) {
                bestScore = s;
                bestX = px;
                bestY = py;
            }
        }
    }
    // Read before ReceiveMoveOrders replaces the waypoints.
    const bool fastFirst = mNrWaypoints > 0 && (mWaypoints[0].mOrder == 3 || mWaypoints[0].mOrder == 4);
    // With no spot the score stays 1e30, so an urgent move takes any spot found; a non-urgent one
    // needs a score under 20.
    if (bestScore < (urgent ? 9e20f : 20.0f)) {
        mCommandDelay = 0.0f;
        ReceiveMoveOrders(bestX, bestY, CanDoOrder(kOrderRout) ? kOrderRout : kOrderFleeMove, nullptr, true,
                          true, false, false);
        if (mActive) AddSoundEffectVoice(kVoiceTakingFire, 3 * MenLeft(this), 0.0f, 0.25f);
        // An urgent move whose first order is 3 or 4 keeps only that waypoint, with 3 raised to 4.
        if (urgent && mNrWaypoints > 0 && (mWaypoints[0].mOrder == 3 || mWaypoints[0].mOrder == 4)) {
            if (mWaypoints[0].mOrder == 3) mWaypoints[0].mOrder = 4;
            mNrWaypoints = 1;
        }
    } else if (urgent && fastFirst) {
        CancelMovementOrders();
    }
}

void Infantry::FearReaction() {
    const int32_t b = BandOf(mSuppression);
    // Only stopped units on the ground, not carried, look for oncoming armor.
    if (IsStopped() && !mTransport && mZ == 0.0f) {
        GList* units = AllUnits();
        for (int32_t i = 0; i < UnitCount(units); ++i) {
            Unit* v = UnitAt(units, i);
            if (!v->mActive || v == mEmbarkTarget || !v->IsArmoredVehicle(kKnowTruth, false) ||
                !UnitUnderWay(*v))
                continue;
            const float dx = v->mX - mX, dy = v->mY - mY;
            // Vehicles count within 200 m per unit of playback speed: speed 0.5 gives 100 m.
            if (std::sqrt(dx * dx + dy * dy) >= 5.0f * 40.0f * std::fabs(v->mPlaybackSpeed)) continue;
            float aspect = v->AspectTo(this, false, true);
            // A reversing vehicle threatens from its rear, so the aspect is mirrored.
            if (v->mPlaybackSpeed < 0.0f) aspect = 180.0f - aspect;
            const bool enemy = v->mSide != mSide;
            // An enemy must point within 10 degrees, a friend within 7, and the vehicle must be
            // able to enter the unit's spot.
            if (aspect > (enemy ? 10.0f : 7.0f) || !v->CanOccupyLocation(mX, mY, true)) continue;

            // Crews slower than a pushed gun cannot jump: an enemy vehicle knocks out their
            // ordnance and the crew bails out, while a friendly one leaves them be.
            if (GetSpeedClass() <= kSpeedPushedGun) {
                if (enemy && HasOrdnance(true, false)) {
                    CountWeaponFor(v, this);
                    mGunKnockedOut = true;
                    BailOut(false, false);
                }
                break;
            }
            // Jump 12 m aside, 45 to 90 degrees off the vehicle's way.
            bool found = false, lastOK = false;
            float px = mX, py = mY;
            // Up to 30 random tries, each 12 m out at 45 to 90 degrees either side of the
            // vehicle's heading; the first 20 also need cover. The last try alone decides lastOK.
            for (int32_t t = 1; t <= 30 && !found; ++t) {
                const float sign = (RandomPair() & 1u) == 0 ? -1.0f : 1.0f;
                const float off = 45.0f + 45.0f * static_cast<float>(RandomFraction());
                const float h = (v->mHeading + sign * off) * kDegToRad;
                px = mX + 12.0f * std::cos(h);
                py = mY + 12.0f * std::sin(h);
                lastOK = OnTheMap(px, py) && CanOccupyLocation(px, py, true);
                found = lastOK && (t > 20 || CoverAt(px, py, false));
            }
            // Band 4 and up, or band 3 with no spot found, lifts suppression to at least 420.
            if (b >= 4 || (b == 3 && !found)) {
                if (mSuppression < 420.0f) SetSuppression(420.0f, false);
            }
            if (lastOK) {
                // The jump goes in front of the current path; with a full list the last waypoint
                // is lost.
                int32_t n = mNrWaypoints < kMaxWaypoints ? mNrWaypoints : kMaxWaypoints - 1;
                for (int32_t j = n; j > 0; --j)
                    mWaypoints[j] = mWaypoints[j - 1];
                mNrWaypoints = n + 1;
                Waypoint& w = mWaypoints[0];
                w.mX = px;
                w.mY = py;
                w.mZ = GroundAt(px, py);
                w.mOrder = QuickSpeed();
                w.mKind = kWaypointLegEnd;
                w.mOnBuildingLevel = 0;
                w.mHide = 0;
                mCommandDelay = 0.0f;
            }
            // The packet flag is set even when no spot was usable.
            gPacket = true;
            break;
        }
    }
    // BailOut above can leave this unit inactive.
    if (!mActive) return;
    // A unit that cannot walk out (a pushed gun, as for the vehicle above)
    // flees the fire whatever its orders; its crew leaves the gun.
    if ((!HasMovementOrders() || GetSpeedClass() <= kSpeedPushedGun) && LargeFireAt(mX, mY)) {
        EscapeFromFire();
        return;
    }
    // Surrender is weighed from band 3 in full contact, never for carried or fanatic (2) units.
    if (!mTransport && b >= 3 && !mSurrendered && mContactLevel >= 3 && mFanatic != 2) {
        WeighSurrender(this, b);
        if (sSurrenderBalance < 0.0f && sCaptor) {
            Unit* captor = sCaptor;
            // A non-severe rout is tried first; only when it fails does the unit give up.
            if (!RoutMove(false, false)) {
                if (HasOrdnance(true, false)) {
                    CountWeaponFor(captor, this);
                    mGunKnockedOut = true;
                    // The crew unit returned by BailOut surrenders; with no crew, nothing
                    // surrenders.
                    if (Infantry* crew = BailOut(false, false)) {
                        // Re-set from the local copy so the captor credited is the one this
                        // weighing chose.
                        sCaptor = captor;
                        crew->Surrender();
                    }
                } else {
                    sCaptor = captor;
                    Surrender();
                }
            }
        }
    }
    // Rescue is tried on one call in six, and only with a friend close by.
    if (mSurrendered && RandomPair() % 6u == 0 && RescuerNear(this)) {
        bool freed = !GuardNear(this);
        if (!freed) {
            // Band 7 applies no band factor, and as the unit is surrendered every enemy counts at
            // a third of its distance.
            WeighSurrender(this, 7);
            freed = sSurrenderBalance > 0.0f;
        }
        if (freed) {
            mCommandDelay = 0.0f;
            mNrWaypoints = 0;
            mSurrendered = false;
            mAimPause = 0.0f;
            mHiding = false;
            mExiting = true;
            mContactLevel = kContactFull;
            gPacket = true;
            // A forced panic sends the freed unit on a rout before its suppression is cleared.
            MaybePanic(true, false, 0.0f, 0.0f, false);
            mSuppression = 0.0f;
        }
    }
}

// Strips ammunition, targets, leaders and orders so the unit can no longer act.
void Infantry::Surrender() {
    mCommandDelay = 0.0f;
    mNrWaypoints = 0;
    mHQ = nullptr;
    mSpotMarker = false;
    mSpotMarkerGone = false;
    mExiting = false;
    mAimPause = 0.0f;
    mSuppression = 0.0f;
    mHiding = false;
    mAntitankShots = 0;
    mGrenades = 0;
    mExplosives = 0;
    mLoadTime = 0.0f;
    mAimTime = 0.0f;
    mImmobile = false;
    mOnSkis = false;
    mEmbarkTarget = nullptr;
    mSurrendered = true;
    mContactLevel = kContactFull;
    CancelTarget(true, false);
    CancelCoveredArc();
    for (uint16_t& a : mAmmo)
        a = 0;
    ClearAsTarget(false, false);
    ResetAnimation();
    // Every kill record of the captor gains the men taken; with no captor nobody is credited.
    if (sCaptor) {
        for (KillRecord& k : sCaptor->mKillRecords)
            k.mInfantryCaptured = static_cast<uint16_t>(k.mInfantryCaptured + MenLeft(this));
    }
    AddSoundEffectVoice(kVoiceSurrender, 100, 1.25f, 3.0f);
    // The captor voice plays only when infantry took the unit.
    if (sCaptor && sCaptor->mUnitType == kUnitInfantry) AddSoundEffectVoice(kVoiceCaptor, 80, 0.0f, 1.0f);
    gPacket = true;
    mPacketDirty = true;
}

void Infantry::MaybePinLATWFirer() {
    // Only units in building terrain are pinned.
    if (!InBuildingTerrain(GetOccupiedTerrain())) return;
    const WeaponType heavy = Record().mHeavyWeapon;
    // Without hasty fire, a heavy weapon with flag 0x4 is exempt.
    if (!mHastyFire && heavy != kWeaponNone && (gWeaponData[heavy].mFlags & 0x4) != 0) return;
    if (mAntitankWeapon == 58 || mAntitankWeapon == 165) return;
    // Suppression is lifted to at least 150.
    if (mSuppression < 150.0f) SetSuppression(150.0f, false);
    const bool observer = heavy != kWeaponNone && gWeaponData[heavy].mClass == kWClassIndirect;
    if (!observer && HasFunctioningWeapon()) {
        // Reloading takes at least 2.5 full load times and acquisition starts over, except for
        // observers and units with no working weapon.
        const float full = 2.5f * FullLoadTime(true, false);
        if (mLoadTime < full) mLoadTime = full;
        mAcquisition = 0;
    }
    // Each call may start a fire at the unit's spot, passing 0.013.
    if (Map* map = BattleMapOrNull()) map->PotentiallyStartFire(0.013f, mX, mY, false);
}

// True for a unit holding a light antitank heavy weapon while in building terrain.
bool Infantry::LATWInBuilding() {
    const WeaponType heavy = Record().mHeavyWeapon;
    return heavy != kWeaponNone && gWeaponData[heavy].mClass == kWClassLightAT &&
           InBuildingTerrain(GetOccupiedTerrain());
}
