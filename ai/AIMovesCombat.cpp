// The combat move: a short move of one unit to a nearby square from which
// it fights better, where it can hit valuable enemies, is covered and less
// exposed to the enemies that can hurt it, and keeps platoon members near
// their leaders.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/AIMoves.h"
#include "ai/AIPlanning.h"
#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "engine/GParallel.h"
#include "map/Map.h"
#include "units/Functions.h"
#include "units/Unit.h"
#include "units/Vehicle.h"

// Rule tables: rows the labels of the set combined, columns those of the set
// passed to it.
const int8_t kAIThreatCoverRule[4 * 4] = {
    3, 3, 3, 3, //
    5, 4, 3, 3, //
    6, 5, 3, 3, //
    6, 5, 4, 3,
};
// Five rows of suppression labels against four columns of cover labels, giving the freedom set of
// the rating.
const int8_t kAISuppressionCoverRule[5 * 4] = {
    3, 3, 3, 3, //
    3, 3, 3, 2, //
    3, 3, 2, 1, //
    3, 2, 1, 0, //
    3, 2, 1, 0,
};
// Rows are objective-distance labels and columns harm labels, giving the need set.
const int8_t kAIObjectiveHarmRule[4 * 4] = {
    3, 2, 1, 0, //
    3, 2, 1, 0, //
    2, 2, 1, 0, //
    2, 2, 1, 0,
};
// The generic seven-by-seven merge used for every second-stage combination; the cell at row 3,
// column 3 yields label 3, and the table is symmetric.
const int8_t kAICombineRule[7 * 7] = {
    0, 0, 0, 0, 1, 2, 3, //
    0, 1, 1, 1, 2, 3, 4, //
    0, 1, 2, 2, 3, 4, 5, //
    0, 1, 2, 3, 4, 5, 6, //
    1, 2, 3, 4, 4, 5, 6, //
    2, 3, 4, 5, 5, 5, 6, //
    3, 4, 5, 6, 6, 6, 6,
};

namespace {

// Outer and inner edges shared by the lowest and highest harm terms, so harm outside the middle
// terms still lands in labels 3 or 6.
constexpr float kCombatLo = GFuzzySet::kFarLow;
constexpr float kCombatLo2 = GFuzzySet::kNearLow;
constexpr float kCombatHi2 = GFuzzySet::kNearHigh;
constexpr float kCombatHi = GFuzzySet::kFarHigh;

// Each term gives an output label and four breakpoints; neighbouring terms overlap, so a harm of
// 0.5 falls in both the terms labelled 4 and 5.
const AITerm kPotentialHarmTerms[] = {
    {3, kCombatLo, kCombatLo2, 0.1f, 0.3f},
    {4, 0.0f, 0.3f, 0.3f, 0.7f},
    {5, 0.3f, 0.7f, 0.7f, 1.5f},
    {6, 0.7f, 1.5f, kCombatHi2, kCombatHi},
};

// Ring factors of the wide search by ring 0..8.
constexpr float kRingFactor[9] = {1.0f, 1.0f, 1.0f, 0.94f, 0.88f, 0.80f, 0.68f, 0.56f, 0.44f};

// The running maximum of the potential harm during one rating.
float sBestPotentialHarm = 0.0f;
// During one square scoring: whether the unit may target, whether it is an
// armoured vehicle, and whether that vehicle has a working machine gun.
bool sAllowedToTarget = false;
bool sArmoured = false;
bool sHasMG = false;

// Null when no battle exists, so callers must check before using the map.
Map* CombatMovesMap() {
    return gBattle ? gBattle->mMap : nullptr;
}

// Unchecked; callers reach it only inside loops bounded by UnitCount, which is zero without a
// battle or unit list.
Unit* UnitAt(int32_t i) {
    return static_cast<Unit*>(gBattle->mUnits->GetObjectA(i));
}

// Zero when the battle or its unit list is missing, which turns every loop over units into a
// no-op.
int32_t UnitCount() {
    return gBattle && gBattle->mUnits ? gBattle->mUnits->GetCount() : 0;
}

// Below this many sight lines a square's lines are traced on one thread.
constexpr int32_t kThreadedLines = 8;

// A square's scoring traces a sight line from its chosen point to each enemy
// (and, for a leader, to each of its men); with several threads these lines
// are traced side by side once the point is chosen, into a memo of exact
// inputs that the scoring then reads in its own order. A square moves the
// unit itself onto it, and its scoring draws numbers (the reference armour
// of a value), so the squares themselves are scored one after the other.
class SquareLines : public LOSMemoScope {
public:
    // Each request starts at the unit's current position, so this must be built after the square's
    // chosen point has been written into mX and mY.
    SquareLines(Unit* u, GList* enemies, bool leader) {
        Map* map = CombatMovesMap();
        // With one thread or no map nothing is queued, and the scoring traces its lines as it
        // goes.
        if (!map || SimulationThreads() <= 1) return;
        // The eye height adds the unit's sight boost to its ground height; the far end sits on the
        // ground or building surface at the target.
        const float eyeZ = u->GetZ() + u->LOSBoost();
        auto ask = [&](float x, float y) {
            LOSRequest q;
            q.x1 = u->mX;
            q.y1 = u->mY;
            q.z1 = eyeZ;
            q.x2 = x;
            q.y2 = y;
            q.z2 = map->GetZWithBuilding(x, y);
            mRequests.push_back(q);
        };
        for (int32_t i = 0; enemies && i < enemies->GetCount(); ++i) {
            auto* e = static_cast<Unit*>(enemies->GetObjectA(i));
            ask(e->mX, e->mY);
        }
        if (leader)
            for (int32_t i = UnitCount() - 1; i >= 0; --i) {
                Unit* o = UnitAt(i);
                if (o->mActive && aimove::IsInfantry(o) && o->mSide == u->mSide) ask(o->mX, o->mY);
            }
        Install(map, kThreadedLines);
    }
};

// Sorts descending by mAISortScore, returning 0 on ties, so the first entries after QuickSort are
// the highest scored.
int32_t HighestFirst(GObject* a, GObject* b, void*) {
    const float sa = static_cast<Unit*>(a)->mAISortScore;
    const float sb = static_cast<Unit*>(b)->mAISortScore;
    if (sa > sb) return -1;
    if (sa < sb) return 1;
    return 0;
}

// The command factor of a square: platoon members keep near their leader,
// leaders near their men.
float CommandFactor(Unit* u) {
    if (aimove::PlatoonMember(u) && u->mPlatoonHQ) {
        const float d = aimove::Distance3D(u, u->mPlatoonHQ);
        // A member within 50 m of its HQ scores 1.0; beyond that it decays, for example 100 m
        // gives 1.137 × e^-0.307 ≈ 0.84 and 200 m about 0.62.
        return d > 50.0f ? 1.137f * std::exp(-0.003068f * d) : 1.0f;
    }
    if (!u->IsLeader(nullptr)) return 1.0f;
    // The reach comes from the two low bits of the leader skills and the unit's base experience.
    const float range = LeaderRange(u->mLeaderSkills & 3, u->BaseExperience());
    int32_t total = 0, count = 0;
    for (int32_t i = UnitCount() - 1; i >= 0; --i) {
        Unit* o = UnitAt(i);
        if (!o->mActive || !aimove::IsInfantry(o) || o->mSide != u->mSide) continue;
        // Own men weigh 10000 and other friendly infantry 1, so any own man makes total reach
        // 10000 and their share dominates the ratio.
        const int32_t w = o->mPlatoonHQ == u ? 10000 : 1;
        total += w;
        // Men the leader cannot see count only at half the command range.
        const float reach = range * (u->CanSeeLocation(o->mX, o->mY) ? 1.0f : 0.5f);
        if (aimove::Distance3D(o, u) < reach) count += w;
    }
    // With own men the factor runs from 0.333 to 2.333; two own men, one in reach, plus three
    // others all in reach give 2 × 10003/20003 + 0.333 ≈ 1.33.
    if (total >= 10000) return 2.0f * static_cast<float>(count) / static_cast<float>(total) + 0.333f;
    // Without own men, more than one friendly in reach gives 1.6, exactly one 1.1 and none 0.6.
    if (count > 1) return 1.6f;
    return count == 1 ? 1.1f : 0.6f;
}

} // namespace

float Unit::AIRateCombatMove(AIBasicFuzzies* record) {
    // Units of speed class 1 or below, or with an aim time of 99, never rate a combat move.
    if (GetSpeedClass() <= 1 || mAimTime == 99.0f) return 0.0f;

    sBestPotentialHarm = 0.0f;
    // Potential harm is searched only when the unit has no target or can harm its current one by
    // less than 0.25.
    if (!mTarget || AIGetGeneralAbilityToHarmAsNumber(mTarget, ChooseAmmo(mTarget, false), true, false, false,
                                                      kKnowTruth, 1, false) < 0.25f) {
        for (int32_t i = 0; i < UnitCount(); ++i) {
            Unit* u = UnitAt(i);
            if (!u->mActive || u == mTarget || u->mUnitType == kUnitInanimate || !u->IsSpottedNow() ||
                u->IsPassenger(true))
                continue;
            // Units already visible are skipped, so the maximum measures harm available only by
            // moving to see something new.
            if (!CanPotentiallyTarget(u) || !InRange(aimove::Distance3D(this, u), false, 0.5f) ||
                CanSee(u, nullptr))
                continue;
            const float h =
                AIGetAbilityToHarmAsNumber(u, ChooseAmmo(u, false), true, false, false, 1, kKnowTruth, false);
            if (h > sBestPotentialHarm) sBestPotentialHarm = h;
        }
    }
    GFuzzySet potential;
    AIFuzzify(&potential, sBestPotentialHarm, kPotentialHarmTerms, 4);

    GFuzzySet danger, opportunity, freedom, need, readiness, result;
    // The chain: threat with cover gives danger, potential with danger opportunity, suppression
    // with cover freedom, objective distance with harm need, freedom with need readiness, and
    // readiness with opportunity the result that is resolved to a number.
    record->mThreat.CombineThroughFAM(kAIThreatCoverRule, 4, &record->mCover, &danger);
    potential.CombineThroughFAM(kAICombineRule, 7, &danger, &opportunity);
    record->mSuppression.CombineThroughFAM(kAISuppressionCoverRule, 4, &record->mCover, &freedom);
    record->mObjectiveDistance.CombineThroughFAM(kAIObjectiveHarmRule, 4, &record->mHarm, &need);
    freedom.CombineThroughFAM(kAICombineRule, 7, &need, &readiness);
    readiness.CombineThroughFAM(kAICombineRule, 7, &opportunity, &result);
    float r = result.Resolve();

    const bool infantry = aimove::IsInfantry(this);
    // A turreted vehicle with ordnance, no target and attacking gains 0.5 + 1.0 + 1.0 = 2.5.
    if (mUnitType == kUnitVehicle) {
        if (!mTarget) r += 0.5f;
        if (!gAIDefending) r += 1.0f;
        if (HasOrdnance(false, true)) r += aimove::HasTurret(aimove::AsVehicle(this)) ? 1.0f : 0.5f;
    } else if (infantry && aimove::PlatoonMember(this)) {
        r -= gAIDefending ? 0.6f : 1.5f;
    } else if (infantry && IsLeader(nullptr)) {
        r -= gAIDefending ? 0.6f : 0.3f;
    } else if (aimove::IsGunCrew(this)) {
        // A gun crew that sees its area target from cover gets -9999, so it effectively never
        // moves off it; out of cover the rating is halved.
        if (mAreaTarget && CanSeeLocation(mAreaTargetX, mAreaTargetY))
            r = InCover(true) ? -9999.0f : r * 0.5f;
        else
            r = r * 0.75f;
    } else if (IsSupportWeapon(true) && InCover(true)) {
        float k = gAIDefending ? (GetSpeedClass() > 2 ? 0.6f : 1.2f) : 0.2f;
        if (mTarget) k += 0.5f;
        r -= k;
    }

    // Early in a defence the rating is scaled; at turn 10 of 40 it is multiplied by 10/40 + 0.25 =
    // 0.5, and from three quarters of the last turn on it is left alone.
    if (gBattle && gAIDefending &&
        static_cast<float>(gBattle->mTurn) < 0.75f * static_cast<float>(gBattle->mLastTurn) &&
        gBattle->mLastTurn != 0)
        r = r * (static_cast<float>(gBattle->mTurn) / static_cast<float>(gBattle->mLastTurn) + 0.25f);
    if (gAIDefending && infantry && !InCover(true)) r += 1.0f;
    // The ranging level on the target, as far as the move weighs it: 3 at most.
    if (mTarget) r -= 0.5f * static_cast<float>(std::min<int16_t>(mAcquisition, 3));
    return r;
}

// A column of -999 scores the unit's current spot; otherwise the 20 m square's centre is jittered
// into three candidate points, for example column 3 centred at 70 m.
float Unit::AIScoreTileForCombatMove(int32_t column, int32_t row, GList* enemies, float, float* xOut,
                                     float* yOut, Unit** enemyOut) {
    Map* map = CombatMovesMap();
    const float realX = mX, realY = mY;
    float px[3], py[3]; // P1, P2, P3
    if (column == -999) {
        px[0] = px[1] = px[2] = mX;
        py[0] = py[1] = py[2] = mY;
    } else {
        const float cx = (static_cast<float>(column) + 0.5f) * 20.0f;
        const float cy = (static_cast<float>(row) + 0.5f) * 20.0f;
        // An off-map square returns -1 before the unit is moved, so no restore is needed here.
        if (!map || cx < 0.0f || cy < 0.0f || cx >= map->mWidthMetres || cy >= map->mHeightMetres)
            return -1.0f;
        // The second point stays within 3 m of the centre while the others may drift 9 m, drawing
        // two random numbers per point.
        px[1] = cx + 6.0f * AIUniform() - 3.0f;
        py[1] = cy + 6.0f * AIUniform() - 3.0f;
        px[2] = cx + 18.0f * AIUniform() - 9.0f;
        py[2] = cy + 18.0f * AIUniform() - 9.0f;
        px[0] = cx + 18.0f * AIUniform() - 9.0f;
        py[0] = cy + 18.0f * AIUniform() - 9.0f;
    }

    const bool vehicle = mUnitType == kUnitVehicle;
    float value[3];
    for (int32_t i = 0; i < 3; ++i) {
        mX = px[i];
        mY = py[i];
        const bool feasible = CanOccupyLocation(mX, mY, true) && AllowedToTarget();
        // Infeasible points get 2.0 so they lose to any real one; vehicles take a flat 0.6 and
        // infantry the terrain value at the point, where lower is better.
        value[i] = !feasible ? 2.0f : vehicle ? 0.6f : GetGenericTEM(mX, mY, false, true);
    }
    int32_t chosen = 0;
    // The lowest value wins, with ties kept by the earlier point.
    if (value[1] < value[chosen]) chosen = 1;
    if (value[2] < value[chosen]) chosen = 2;
    mX = px[chosen];
    mY = py[chosen];
    float t = value[chosen];
    // Only when all three points were infeasible does the value exceed 1, and the unit is put back
    // before returning -1.
    if (t > 1.0f) {
        mX = realX;
        mY = realY;
        return -1.0f;
    }
    // Infantry terrain values are floored at 0.05, and above 0.62 the square counts as exposed and
    // loses 60% of its score at the end.
    if (!vehicle && t < 0.05f) t = 0.05f;
    const bool exposed = !vehicle && t > 0.62f;
    const bool infantry = aimove::IsInfantry(this);
    // The leaders whose command factor looks at their men.
    const bool leader = !vehicle && !(aimove::PlatoonMember(this) && mPlatoonHQ) && IsLeader(nullptr);
    // The memo lives until the function returns, covering every sight test of this square.
    SquareLines lines(this, enemies, leader);
    const float c = vehicle ? 1.0f : CommandFactor(this);

    // Set once per square before the enemy loop.
    sAllowedToTarget = AllowedToTarget();
    sArmoured = IsArmoredVehicle(kKnowTruth, false);
    sHasMG = sArmoured && aimove::HasFunctioningMG(aimove::AsVehicle(this), true);
    // Better cover lowers the value taken from an enemy: t = 0.4 keeps 80% of it.
    const float exposure = 1.0f - 0.5f * t;
    float approach = 1.0f, highest = 0.0f, bestValue = 0.0f;
    Unit* bestEnemy = nullptr;
    // Only non-platoon infantry and armoured units are checked for closing in on enemy infantry.
    const bool closing = (infantry && !aimove::PlatoonMember(this)) || sArmoured;
    for (int32_t i = 0; enemies && i < enemies->GetCount(); ++i) {
        auto* e = static_cast<Unit*>(enemies->GetObjectA(i));
        const float d = aimove::Distance3D(this, e);
        float v = 0.0f;
        const bool enemyInfantry = aimove::IsInfantry(e);
        if (CanSeeLocation(e->mX, e->mY)) {
            if (sAllowedToTarget)
                v = AIGetGeneralAbilityToHarmAsNumber(e, ChooseAmmo(e, false), false, true, false, kKnowTruth,
                                                      1, false) *
                    e->GetVPValue(false, 1);
            v = v * exposure;
            if (sArmoured) {
                float h = e->AIGetAbilityToHarmAsNumber(this, e->ChooseAmmo(this, false), true, true, false,
                                                        kKnowTruth, 1, false);
                // Close infantry are never counted as harmless to an armoured unit: without a
                // machine gun within 100 m harm is at least 0.5, with one within 50 m at least
                // 0.25.
                if (d < 100.0f && h < 0.5f && enemyInfantry) {
                    if (!sHasMG)
                        h = 0.5f;
                    else if (d < 50.0f && h < 0.25f)
                        h = 0.25f;
                }
                if (h > highest) highest = h;
            }
        }
        if (closing) {
            if (enemyInfantry) {
                WeaponType type = kWeaponNone;
                WeaponClass wclass = 0;
                const MGPenetration pen = e->GetWeaponInfo(&type, &wclass, 1);
                const bool memberEnemy = aimove::PlatoonMember(e);
                const bool considered = memberEnemy || sArmoured || (pen != 0);
                // The watch radius is 150 m for non-armoured units; armoured units watch 120 m for
                // class 1 weapons or platoon members and 60 m otherwise.
                const float radius = !sArmoured ? 150.0f : (wclass == 1 || memberEnemy ? 120.0f : 60.0f);
                if (considered && d <= radius) {
                    // Only squares nearer the enemy than the unit's real position, less 15 m, are
                    // penalised.
                    const float d0 = e->DistanceToLocation(realX, realY) - 15.0f;
                    if (d < d0) {
                        // At 60 m with a 150 m radius and d0 of 120 m the ratio is 0.5 and the
                        // cube 0.125; approach keeps the smallest over all enemies.
                        const float ratio = d / (radius < d0 ? radius : d0);
                        const float q = ratio * ratio * ratio;
                        if (q < approach) approach = q;
                    }
                }
            }
        } else if (enemyInfantry && d <= 15.0f && e->mSuppression >= 100.0f) {
            v += e->GetVPValue(true, 1);
        }
        if (v > bestValue) {
            bestValue = v;
            bestEnemy = e;
        }
    }

    // Near the chosen enemy good cover counts for more: at 150 m the exponent is 1.667, so t = 0.5
    // becomes about 0.31, and under 100 m t is squared before that power.
    if (bestEnemy && infantry) {
        const float d = aimove::Distance3D(this, bestEnemy);
        if (d < 100.0f) t = t * t;
        if (d < 250.0f) t = std::pow(t, 2.667f - 0.006667f * d);
    }
    // s starts at 2 × (1 − t), from 2 for perfect cover down to 0 at t = 1.
    float s = 2.0f * (1.0f - t);
    if (aimove::IsGunCrew(this)) {
        // A gun crew that sees its area target doubles s when exposed and quadruples it otherwise,
        // and never adds an enemy's value.
        if (mAreaTarget && CanSeeLocation(mAreaTargetX, mAreaTargetY)) s = s * (exposed ? 2.0f : 4.0f);
    } else if (bestEnemy) {
        s = s + bestValue;
        if (enemyOut) *enemyOut = bestEnemy;
    }
    // The worst threat to armour of 0.5 keeps 75% of the score; the approach and command factors
    // multiply in as well.
    s = s * (1.0f - 0.5f * highest) * approach * c;
    if (exposed) s = s * 0.4f;
    if (xOut) *xOut = mX;
    if (yOut) *yOut = mY;
    // The unit always leaves at its real position, whatever square was scored.
    mX = realX;
    mY = realY;
    return s;
}

// Picks candidate enemies per quadrant, scores the unit's own spot and nearby 20 m squares, and
// paths to the best one; it returns true only when a path to another square is made.
bool Unit::AIDoCombatMove(bool wide, bool mustMove) {
    GList quadrant[4];
    for (GList& q : quadrant)
        q.PreserveObjects();
    GList candidates;
    candidates.PreserveObjects();
    for (int32_t i = 0; i < UnitCount(); ++i) {
        Unit* u = UnitAt(i);
        if (!u->mActive || u->mSide == mSide || u->mUnitType == kUnitInanimate || !u->IsSpottedNow() ||
            u->IsPassenger(true))
            continue;
        if (!CanPotentiallyTarget(u) || !InRange(aimove::Distance3D(this, u), false, 1.2f)) continue;
        const float dx = u->mX - mX, dy = u->mY - mY;
        // Quadrant 0 is dy > 0 and dx > 0, 1 is dy > 0 and dx ≤ 0, 2 is dy ≤ 0 and dx ≤ 0, 3 is dy
        // ≤ 0 and dx > 0.
        const int32_t q = dy > 0.0f ? (dx > 0.0f ? 0 : 1) : (dx <= 0.0f ? 2 : 3);
        quadrant[q].Add(u);
    }
    const bool armoured = IsArmoredVehicle(kKnowTruth, false);
    for (int32_t q = 3; q >= 0; --q) {
        GList& list = quadrant[q];
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            auto* u = static_cast<Unit*>(list.GetObjectA(i));
            u->mAISortScore =
                AIGetAbilityToHarmAsNumber(u, ChooseAmmo(u, false), true, true, false, kKnowTruth, 1, false) *
                u->GetVPValue(false, 1);
        }
        list.QuickSort(HighestFirst, nullptr);
        // Up to three per quadrant, by harm times value, are added, so at most twelve plus the
        // armour threats.
        const int32_t n = list.GetCount() < 3 ? list.GetCount() : 3;
        for (int32_t i = n - 1; i >= 0; --i)
            candidates.Add(list.GetObjectA(i));
        if (!armoured) continue;
        // Armoured units also add the two units most able to harm them, with 0.2 extra for
        // anti-armour weapons, unless already listed.
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            auto* u = static_cast<Unit*>(list.GetObjectA(i));
            u->mAISortScore = u->AIGetAbilityToHarmAsNumber(this, u->ChooseAmmo(this, false), true, true,
                                                            false, kKnowTruth, 1, false) +
                              (u->HasAntiArmorWeapon(false) ? 0.2f : 0.0f);
        }
        list.QuickSort(HighestFirst, nullptr);
        const int32_t m = list.GetCount() < 2 ? list.GetCount() : 2;
        for (int32_t i = 0; i < m; ++i)
            if (!candidates.IsMember(list.GetObjectA(i))) candidates.Add(list.GetObjectA(i));
    }

    // The unit's own square, at 20 m per square: mX = 45 gives column 2.
    const int32_t col0 = static_cast<int32_t>(mX * 0.05f);
    const int32_t row0 = static_cast<int32_t>(mY * 0.05f);
    float best = -9.0e20f;
    Unit* bestEnemy = nullptr;
    float bestX = mX, bestY = mY;
    bool ownSquare = true;
    // The current spot gets a 1.4 bonus, so 1.0 here means a new square must score over 1.4 after
    // jitter; when the unit must move the spot is not scored at all.
    if (!mustMove)
        best = 1.4f * AIScoreTileForCombatMove(-999, -999, &candidates, -1.0f, nullptr, nullptr, &bestEnemy);

    // Scans every square whose ring, the larger offset, is above skip and at most reach; scan(2,
    // 0) covers 25 squares including the unit's own.
    auto scan = [&](int32_t reach, int32_t skip) {
        for (int32_t di = -reach; di <= reach; ++di)
            for (int32_t dj = -reach; dj <= reach; ++dj) {
                const int32_t ring = std::abs(di) > std::abs(dj) ? std::abs(di) : std::abs(dj);
                if (ring <= skip) continue;
                float x = 0.0f, y = 0.0f;
                Unit* enemy = nullptr;
                float s = AIScoreTileForCombatMove(col0 + di, row0 + dj, &candidates, best, &x, &y, &enemy);
                // A random 0.9 to 1.1 factor separates near-equal squares.
                s = s * (0.9f + 0.2f * AIUniform());
                if (skip > 0) s = s * kRingFactor[ring];
                if (s > best) {
                    best = s;
                    bestX = x;
                    bestY = y;
                    bestEnemy = enemy;
                    ownSquare = false;
                }
            }
    };
    scan(2, 0);
    if (wide) {
        const bool vehicle = mUnitType == kUnitVehicle;
        // The wider scan runs for vehicles, forced moves, no positive score yet, or when staying
        // put still wins; rings 5 to 8 are tried only by vehicles.
        if (vehicle || mustMove || !(best > 0.0f) || ownSquare) {
            scan(4, 2);
            if (vehicle && (best <= 0.0f || ownSquare)) scan(8, 4);
        }
    }

    if (best <= 0.0f) return false;
    // A new best enemy becomes the target even when the unit stays.
    if (bestEnemy && bestEnemy != mTarget) ReceiveTargetOrders(bestEnemy, 0.0f, 0.0f, false, 2);
    if (ownSquare) return false;
    AIMakePathTo(bestX, bestY, true, false, nullptr);
    return true;
}

void Vehicle::AIDumpPassengers() {
    // Only the first two passenger slots are tested before any passenger moves.
    if (!mPassengers[0] && !mPassengers[1]) return;
    for (Unit* p : mPassengers)
        if (p) p->AIDoCombatMove(true, true);
    mPauseCounter = 1;
}

bool Vehicle::AIDoCombatMove(bool wide, bool mustMove) {
    const bool moved = Unit::AIDoCombatMove(wide, mustMove);
    // Passengers dismount after the vehicle has chosen its own move, whether or not it moved.
    if (mPassengers[0] || mPassengers[1]) AIDumpPassengers();
    return moved;
}
