// The fuzzy inputs of a target's score: the candidate's threat to the
// scorer, the urgency of engaging it, the scorer's ammunition level for the
// class and the urgency tempered by that level.

#include <algorithm>
#include <cmath>

#include "ai/AIFacts.h"
#include "ai/AIGeometry.h"
#include "ai/AIHarm.h"
#include "ai/AIRuleTables.h"
#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "engine/GFuzzySet.h"

using namespace aifacts;

namespace {

// Builds the fuzzy inputs used to score a target: how much a candidate unit threatens a scorer,
// how urgent engaging it is, how well stocked the scorer is for an ammo class, and that urgency
// tempered by stock. Threat runs a victim's value set and a harm set through airules::ThreatRule.
// Urgency runs value and threat through one of four tables. Ammo level places a round count in
// five trapezoid labels whose corners depend on the class, the unit's state and the turn.
// Tempering writes back into the urgency set. The nearest-armour search keeps its state in
// file-level variables that AIComputeThreat must reset before each scan.
constexpr float kThreatLow = GFuzzySet::kFarLow, kThreatLow2 = GFuzzySet::kNearLow;
// These pairs are the outer corners of the first and last trapezoid in each set built here, so the
// end labels are open-ended.
constexpr float kThreatHigh = GFuzzySet::kNearHigh, kThreatHigh2 = GFuzzySet::kFarHigh;

// The nearest-armour search: the unit it is for, the best found and its
// distance.
Unit* sNearestFor = nullptr;
Unit* sNearest = nullptr;
// AIComputeThreat resets this to a huge value before each scan, so the first enemy armour found
// always replaces it.
float sNearestDistance = 0.0f;

// Armour is judged from true data (kKnowTruth), not from what the other side knows.
bool EnemyArmourOf(Unit* u, Unit* of) {
    return u->mSide != of->mSide && u->IsArmoredVehicle(kKnowTruth, false) && u->mActive;
}

// DoForEach callback that keeps the closest match to sNearestFor; the strict less-than keeps the
// earlier unit on a tie. The void* argument is ignored.
void AIFindNearestEnemyArmor(GObject* member, void*) {
    Unit* u = static_cast<Unit*>(member);
    if (!EnemyArmourOf(u, sNearestFor)) return;
    const float dx = u->mX - sNearestFor->mX, dy = u->mY - sNearestFor->mY,
                dz = u->GetZ() - sNearestFor->GetZ();
    // Full 3D distance including height, e.g. dx 30, dy 40, dz 0 gives 50.
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d < sNearestDistance) {
        sNearestDistance = d;
        sNearest = u;
    }
}

// Rounds per minute from one load-plus-aim cycle, e.g. 4 s load and 6 s aim give 6; a zero cycle
// gives 0 rather than dividing by zero.
float ThreatRoundsPerMinute(Unit* s) {
    const float t = s->FullLoadTime(false, true) + s->FullAimTime(false, true);
    return t > 0.0f ? 60.0f / t : 0.0f;
}

} // namespace

void Unit::AIComputeThreat(GFuzzySet* out, Unit* scorer, bool inArc, bool ammoIsSmoke, bool limitsAttention) {
    GFuzzySet v, h;
    out->Clear();
    // Airplanes skip all geometry: fixed value and harm labels go straight into ThreatRule.
    if (mUnitType == kUnitAirplane) {
        v.SetFull(2);
        h.SetFull(3);
        h.CombineThroughFAM(airules::ThreatRule, &v, out);
        return;
    }
    // Infantry with anti-armour rounds are rated against the nearest enemy armour in reach rather
    // than the scorer, unless secondary small arms are firing.
    if (!gFiringSecondarySmallArms && aifacts::IsInfantry(this) && AntiArmourRounds(this) > 0) {
        sNearest = nullptr;
        sNearestDistance = 9999999.0f;
        // With limitsAttention only the scorer is considered, and only if it is enemy armour;
        // otherwise every battle unit is scanned.
        if (limitsAttention) {
            if (EnemyArmourOf(scorer, this)) {
                sNearest = scorer;
                sNearestDistance = Distance(mX, mY, GetZ(), scorer->mX, scorer->mY, scorer->GetZ());
            }
        } else if (gBattle && gBattle->mUnits) {
            sNearestFor = this;
            gBattle->mUnits->DoForEach(AIFindNearestEnemyArmor, nullptr);
        }
        const WeaponType at = AntiArmourWeapon(this);
        // Reach is 1.2 times the weapon's maximum range, e.g. 100 accepts armour under 120;
        // otherwise control falls to the general case below.
        if (sNearest && ValidWeapon(at) && sNearestDistance < 1.2f * gWeaponData[at].mMaxRange) {
            sNearest->AIGetVPValue(&v, false, kKnowEnemy);
            h.SetFull(GetAffiliation() != kAxis ? 3 : 2); // the affiliation byte: non-zero for the Allies
            h.CombineThroughFAM(airules::ThreatRule, &v, out);
            return;
        }
    }
    // With limited attention, a unit that is not targeting the scorer poses no threat.
    if (limitsAttention && mTarget != scorer) {
        out->SetFull(0);
        return;
    }
    // True whenever the unit has any target and inArc holds, even when that target is the scorer.
    const bool aimsElsewhere = mTarget && inArc;
    // Infantry with a class-5 gun skip the harm estimate entirely; the result depends only on
    // gFiringSecondarySmallArms.
    if (!aimsElsewhere && aifacts::IsInfantry(this) && WeaponClassOf(InfantryGun(this)) == 5) {
        out->SetFull(gFiringSecondarySmallArms ? 1 : 0);
        return;
    }
    // Value is raised by the second argument only when the unit's target is the scorer.
    Unit* victim = aimsElsewhere ? mTarget : scorer;
    victim->AIGetVPValue(&v, mTarget == scorer, kKnowTruth);
    if (!CanMovePhysically() && !AbleToFaceUnit(victim)) {
        h.SetFull(0);
    } else {
        // The harm estimate runs with mPlaybackSpeed at zero; nothing may return between saving
        // and restoring it.
        const float speed = mPlaybackSpeed;
        mPlaybackSpeed = 0.0f;
        AIGetAbilityToHarm(&h, victim, ChooseAmmo(victim, false), true, true, true, 1.0f, true);
        mPlaybackSpeed = speed;
        // Except for smoke, harm is reshaped by distance to the scorer, not the victim: label 0
        // near, label 1 from 60 on, overlapping between 10 and 60. The combine writes back into h.
        if (!ammoIsSmoke) {
            const float d = Distance(mX, mY, GetZ(), scorer->mX, scorer->mY, scorer->GetZ());
            GFuzzySet near;
            near.AddTrapezoid(0, d, kThreatLow, kThreatLow2, 10.0f, 60.0f);
            near.AddTrapezoid(1, d, 10.0f, 60.0f, kThreatHigh, kThreatHigh2);
            h.CombineThroughFAM(airules::CloseRangeHarmRule, &near, &h);
        }
    }
    h.CombineThroughFAM(airules::ThreatRule, &v, out);
}

void Unit::AIComputeUrgency(GFuzzySet* value, GFuzzySet* threat, GFuzzySet* out, bool inArc, bool ammoIsSmoke,
                            bool limitsAttention) {
    // Priority order: limitsAttention, then smoke, then inArc, then default.
    const int8_t* table = limitsAttention ? airules::kUrgencyDirectThreat
                          : ammoIsSmoke   ? airules::kUrgencySmoke
                          : inArc         ? airules::kUrgencyCoveredArc
                                          : airules::kUrgencyDefault;
    value->CombineThroughFAM(table, airules::kUrgencyW, threat, out);
}

void Unit::AIComputeAmmoLevel(AmmoClass c, Unit* target, GFuzzySet* out) {
    out->Clear();
    // These cases count as 9999 rounds so the count lands in the top label; a class outside the
    // array reads as 0.
    const bool uncountedRounds = mMGTargeting || c == kAmmoNone || gFiringSecondarySmallArms;
    const float n = uncountedRounds ? 9999.0f : (c >= 0 && c < kAmmoClassCount ? mAmmo[c] : 0.0f);
    // A negative z means label 0 gets no extra corner unless a case below sets one.
    float z = -99.0f, p1, p2, p3, p4;
    auto points = [&](float a, float b, float cc, float d) { p1 = a, p2 = b, p3 = cc, p4 = d; };
    const bool heavy = HasHeavyWeapon(kKnowTruth);
    Vehicle* own = aifacts::AsVehicle(this);
    const WeaponClass heavyClass =
        aifacts::IsInfantry(this)
            ? WeaponClassOf(InfantryGun(this))
            : (own && ValidVehicleRow(own) ? WeaponClassOf(gVehicleData[own->mSubtype].mMainWeapon) : -1);
    // For these units the corners sit at -2..1, so one or more rounds already reaches the top
    // label; close assault is treated alike.
    const bool uncounted =
        gFiringSecondarySmallArms ||
        (!mMGTargeting && heavy && (heavyClass == 6 || (aifacts::IsInfantry(this) && heavyClass == 9)));
    const bool closeAssault = !uncounted && !mMGTargeting && aifacts::IsInfantry(this) && target &&
                              target->mUnitType == kUnitVehicle && HasCloseAssault(this) && !heavy &&
                              Distance(mX, mY, GetZ(), target->mX, target->mY, target->GetZ()) <= 40.0f;
    if (uncounted || closeAssault) {
        points(-2.0f, -1.0f, 0.0f, 1.0f);
    } else if (mMGTargeting || c == kAmmoNone || (aifacts::IsInfantry(this) && !heavy)) {
        // Platoon members need more rounds for each label: 10/25/40/999 against 4/15/30/50.
        if (PlatoonMember(this))
            points(10.0f, 25.0f, 40.0f, 999.0f);
        else
            points(4.0f, 15.0f, 30.0f, 50.0f);
    } else {
        const bool armour =
            target && target->mUnitType == kUnitVehicle && target->IsArmoredVehicle(kKnowEnemy, false);
        switch (c) {
        case kAmmoHE:
        case kAmmoHE75: {
            // Corners scale with the square root of rate over 6, floored at 0.25: 24 rounds per
            // minute gives 2 and corners 10, 24, 50, 100.
            const float s = std::max(std::sqrt(ThreatRoundsPerMinute(this) / 6.0f), 0.25f);
            points(5.0f * s, 12.0f * s, 25.0f * s, 50.0f * s);
            break;
        }
        case kAmmoCanister:
            points(2.0f, 3.0f, 5.0f, 8.0f);
            break;
        case kAmmoHEAT:
            if (armour) {
                points(1.0f, 3.0f, 5.0f, 10.0f);
            } else {
                // The reference count belongs to infantry; a vehicle uses none.
                const int32_t k = aifacts::IsInfantry(this) && ValidInfantryRow(this)
                                      ? std::max<int32_t>(gInfantryData[mSubtype].mHEATReference, 0)
                                      : 0;
                z = 2.0f;
                // Integer halving, capped at 4: k 5 gives p1 3; k 0 gives p1 0, and the later cap
                // then cancels z.
                points(static_cast<float>(std::min((k + 1) / 2, 4)), 7.0f, 20.0f, 2000.0f);
            }
            break;
        case kAmmoSmoke:
            points(-1.0f, 1.0f, 5.0f, 10.0f);
            break;
        default:
            // AP classes against soft targets want many rounds and split label 0 at 15; tungsten
            // against armour needs few.
            if ((c == kAmmoAP || c == kAmmoTungsten || c == kAmmoAP75) && !armour) {
                z = 15.0f;
                points(25.0f, 30.0f, 50.0f, 99.0f);
            } else if (c == kAmmoTungsten) {
                points(0.0f, 1.0f, 4.0f, 20.0f);
            } else {
                points(2.0f, 10.0f, 20.0f, 35.0f);
            }
            break;
        }
    }
    // A unit gets at most one of these cuts: immobile vehicles halve p1–p3, and infantry scale by
    // the surviving fraction, e.g. 6 of 10 gives 0.6, floored at 0.01. p4 is untouched.
    if (own && !CanMovePhysically()) {
        p1 *= 0.5f, p2 *= 0.5f, p3 *= 0.5f;
        if (z > 0.0f) z *= 0.5f;
    } else if (aifacts::IsInfantry(this) && mCasualties > 0) {
        const int32_t full = FullStrength(this);
        float f = full > 0 ? static_cast<float>(full - mCasualties) / static_cast<float>(full) : 0.0f;
        if (f < 0.01f) f = 0.01f;
        p1 *= f, p2 *= f, p3 *= f;
        if (z > 0.0f) z *= f;
    }
    // Late turns shrink all corners, e.g. last 10 and turn 8 give (10-8+1)/10 = 0.3; past the last
    // turn it floors at 0.01. This multiplies with the cut above.
    if (gBattle && gBattle->mLastTurn > 0) {
        const float last = static_cast<float>(gBattle->mLastTurn);
        float g = (last - static_cast<float>(gBattle->mTurn) + 1.0f) / last;
        if (g < 0.01f) g = 0.01f;
        p1 *= g, p2 *= g, p3 *= g, p4 *= g;
    }
    // z is kept below p1 so the corners stay in order; without z, label 1 covers everything below
    // p1 and label 0 stays empty.
    if (z >= 0.99f * p1) z = 0.99f * p1;
    if (z > 0.0f) {
        out->AddTrapezoid(0, n, kThreatLow, kThreatLow2, z, p1);
        out->AddTrapezoid(1, n, z, p1, p1, p2);
    } else {
        out->AddTrapezoid(1, n, kThreatLow, kThreatLow2, p1, p2);
    }
    // Each middle label rises over the previous span and falls over the next; from p4 on the count
    // is fully in label 4.
    out->AddTrapezoid(2, n, p1, p2, p2, p3);
    out->AddTrapezoid(3, n, p2, p3, p3, p4);
    out->AddTrapezoid(4, n, p3, p4, kThreatHigh, kThreatHigh2);
}

void Unit::AITemperUrgencyWithAmmo(GFuzzySet* ammoLevel, GFuzzySet* urgency, bool ammoIsSmoke) {
    // Combines stock with urgency and writes the result back into urgency, using a separate table
    // for smoke.
    ammoLevel->CombineThroughFAM(ammoIsSmoke ? airules::kTemperSmoke : airules::kTemperDefault,
                                 airules::kTemperW, urgency, urgency);
}
