// Candidate scoring: each ammunition class the unit holds is tried through
// the fuzzy score, a vehicle's machine guns are weighed against the best,
// the situation corrects the score, and the candidate wins only above both
// the best so far and a switching threshold set by the unit's state.

#include <algorithm>
#include <cmath>

#include "ai/AIFacts.h"
#include "ai/AIGeometry.h"
#include "ai/AITargetState.h"
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/UnitList.h"
#include "engine/GFuzzySet.h"

using namespace aifacts;

// The running winner across AIScoreTarget calls: a candidate replaces it only with a score
// strictly above gBestTargetScore, so a start of -1 lets any non-negative score in.
Unit* gBestTarget = nullptr;
float gBestTargetScore = -1.0f;

namespace aitarget {
// AIScoreTarget sets this to its full flag for the length of one scoring, and ScoringScope puts it
// back to true on every way out.
bool sConsiderDirectThreats = true;
// True only while the coax machine guns are being scored; AIComputeDesirability and
// AIComputeAppropriateness read it to tell that scoring apart from ordinary MG targeting.
bool sScoringMachineGuns = false;
// Set just before the friendly-near-target search so that AIFriendlyNearTarget passes over the
// scoring unit itself.
Unit* sScoringUnit = nullptr;
bool sSearching = false;
bool sReuseWithinScoring = true;
// Holds the summed friendly harm for one scorer and candidate pair, so AIComputeDesirability sums
// it once however many ammunition classes are tried.
ScoringMemo sMemo;
} // namespace aitarget

namespace {

// The distance between two units, summed in full and rounded once.
float CandidateDistance(Unit* a, Unit* b) {
    return Distance(a->mX, a->mY, a->GetZ(), b->mX, b->mY, b->GetZ());
}

// Suppression bands 0..7, cut at 10, 30, 60, 100, 350, 600 and 1200.
int32_t Band(float s) {
    // Example: s = 45 passes 10 and 30 and stops at 60, giving band 2; s = 100 gives band 4, which
    // runs up to 349; any s of 1200 or more gives 7.
    static const float kCuts[7] = {10.0f, 30.0f, 60.0f, 100.0f, 350.0f, 600.0f, 1200.0f};
    int32_t b = 0;
    while (b < 7 && s >= kCuts[b])
        ++b;
    return b;
}

// An armoured vehicle as the enemy knows it, and one that is not fixed.
bool KnownArmoured(Unit* u) {
    return u->IsArmoredVehicle(kKnowEnemy, false);
}
bool ArmouredMobile(Unit* u) {
    return KnownArmoured(u) && !IsFixedEmplacement(u);
}

// List test: true for a member whose current target is the unit passed as context.
bool AIIsTargetingUnit(GObject* member, void* unit) {
    return static_cast<Unit*>(member)->mTarget == unit;
}

// List test: a unit with a target, of the same true armoured kind as self, within 50 m, or within
// 100 m if self can see it; a unit of another side counts only while spotted.
bool AIComparableUnitEngaged(GObject* member, void* context) {
    Unit* u = static_cast<Unit*>(member);
    Unit* self = static_cast<Unit*>(context);
    if (!u->mTarget) return false;
    if (!u->IsSpottedNow() && u->mSide != self->mSide) return false;
    if (u->IsArmoredVehicle(kKnowTruth, false) != self->IsArmoredVehicle(kKnowTruth, false)) return false;
    const float d = CandidateDistance(u, self);
    return d < 50.0f || (d <= 100.0f && self->CanSee(u, nullptr));
}

// List test for a HE shot: an active, unsurrendered, unarmoured infantry unit or vehicle of a side
// other than the candidate's, not the scorer, near the candidate.
bool AIFriendlyNearTarget(GObject* member, void* context) {
    Unit* u = static_cast<Unit*>(member);
    Unit* c = static_cast<Unit*>(context);
    if (u == aitarget::sScoringUnit || !u->mActive || u->mSide == c->mSide || u->mSurrendered) return false;
    if (u->mUnitType != kUnitInfantry && u->mUnitType != kUnitVehicle) return false;
    if (u->IsArmoredVehicle(kKnowTruth, false)) return false;
    const float dx = u->mX - c->mX, dy = u->mY - c->mY;
    // The box test rejects far units cheaply before the circle test; 400 is 20 squared, so the
    // reach is a 20 m radius.
    return std::fabs(dx) < 20.0f && std::fabs(dy) < 20.0f && dx * dx + dy * dy <= 400.0f;
}

GObject* FindUnit(GMemberTest test, void* context) {
    // With no battle or no unit list, no unit is ever found.
    return gBattle && gBattle->mUnits ? gBattle->mUnits->Find(test, context) : nullptr;
}

// Puts sConsiderDirectThreats back, and closes the memo, on every way out
// of the scoring.
struct ScoringScope {
    // The memo is used only when sReuseWithinScoring is set, and both known flags are cleared so
    // nothing cached for an earlier pair carries over.
    ScoringScope(Unit* scorer, Unit* candidate) {
        aitarget::ScoringMemo& m = aitarget::sMemo;
        m.active = aitarget::sReuseWithinScoring;
        m.scorer = scorer, m.candidate = candidate;
        m.threatKnown = m.harmKnown = false;
    }
    ~ScoringScope() {
        aitarget::sConsiderDirectThreats = true;
        aitarget::sMemo.active = false;
    }
};

} // namespace

// Moves best and bestClass to class c only when its fuzzy score beats the best so far, after the
// tungsten and smoke corrections below.
void Unit::AITryOneAmmoScore(float* best, Unit* candidate, AmmoClass* bestClass, AmmoClass c) {
    float s = AIGetTargetFuzzyScore(candidate, c);
    // The negated test also turns away a NaN score.
    if (!(s > *best)) return;
    if (c == kAmmoTungsten && *bestClass == kAmmoAP) {
        // Armour-piercing keeps its place when it would do as well with
        // plenty of rounds: tungsten is the scarcer.
        const uint16_t saved = mAmmo[kAmmoAP];
        // The AP count is set to 99 only for this one score and put back before any return, so the
        // unit's real rounds are untouched.
        mAmmo[kAmmoAP] = 99;
        const float ap = AIGetTargetFuzzyScore(candidate, kAmmoAP);
        mAmmo[kAmmoAP] = saved;
        if (ap > s) return;
    }
    // Smoke at a candidate above speed class 1 counts half unless it is hull-down to this unit (a
    // vehicle) or in cover (anything else).
    if (c == kAmmoSmoke && candidate->GetSpeedClass() > 1) {
        Vehicle* v = aifacts::AsVehicle(candidate);
        const bool covered = v ? v->HullDownTo(this) : candidate->InCover(true);
        if (!covered) s *= 0.5f;
    }
    // Checked again because the smoke halving may have dropped the score back below the best.
    if (s > *best) {
        *best = s;
        *bestClass = c;
    }
}

namespace {
// The ammunition trials of a unit with a heavy weapon against the candidate.
void RunTrials(Unit* self, Unit* candidate, float* best, AmmoClass* bestClass, bool withSmoke) {
    const uint16_t* n = self->mAmmo;
    const bool armoured = KnownArmoured(candidate), mobile = ArmouredMobile(candidate);
    const bool pointed = self->PointedWithin(self->mHeading, 15.0f, candidate->mX, candidate->mY);
    if (n[kAmmoHE] > 0) self->AITryOneAmmoScore(best, candidate, bestClass, kAmmoHE);
    // Against mobile armour the best so far is cut to three quarters before AP is tried, so AP
    // wins more easily: HE at 0.4 becomes 0.3 and AP at 0.35 then takes over.
    if (n[kAmmoAP] != 0 && mobile) *best *= 0.75f;
    // AP is tried only when the unit has no HE or the candidate is mobile armour.
    if (n[kAmmoAP] > 0 && (n[kAmmoHE] == 0 || mobile))
        self->AITryOneAmmoScore(best, candidate, bestClass, kAmmoAP);
    // Tungsten is tried against mobile armour, or as a last resort when HE, AP and HEAT are all
    // spent.
    if (n[kAmmoTungsten] > 0 && (mobile || (n[kAmmoHE] == 0 && n[kAmmoAP] == 0 && n[kAmmoHEAT] == 0)))
        self->AITryOneAmmoScore(best, candidate, bestClass, kAmmoTungsten);
    if (n[kAmmoHEAT] > 0 && (n[kAmmoHE] == 0 || armoured))
        self->AITryOneAmmoScore(best, candidate, bestClass, kAmmoHEAT);
    if (n[kAmmoCanister] > 0) self->AITryOneAmmoScore(best, candidate, bestClass, kAmmoCanister);
    // Smoke only when asked for, when nothing scored 0.6, the candidate is still and armed, and an
    // ordered target exists only if nothing scored above zero.
    if (withSmoke && n[kAmmoSmoke] != 0 && *best < 0.6f && !IsMoving(candidate) &&
        candidate->HasFunctioningWeapon() && (!self->mOrderedTarget || *best <= 0.0f) &&
        (candidate->mUnitType == kUnitVehicle || candidate->GetSpeedClass() <= 1 || candidate->InCover(true)))
        self->AITryOneAmmoScore(best, candidate, bestClass, kAmmoSmoke);
    // The 75 classes are tried only when the unit's heading lies within 15 degrees of the
    // candidate.
    if (n[kAmmoHE75] > 0 && pointed) self->AITryOneAmmoScore(best, candidate, bestClass, kAmmoHE75);
    // The same three-quarter cut as for AP, here ahead of the AP75 trial.
    if (n[kAmmoAP75] != 0 && mobile) *best *= 0.75f;
    if (n[kAmmoAP75] > 0 && (n[kAmmoHE75] == 0 || mobile) && pointed)
        self->AITryOneAmmoScore(best, candidate, bestClass, kAmmoAP75);
}
} // namespace

// Chooses the ammunition class for the current target without smoke, falling back to HE when no
// class scored above zero.
void Unit::AIMakeInitialAmmoSelection() {
    if (!mTarget || !HasHeavyWeapon(kKnowTruth)) return;
    Vehicle* self = aifacts::AsVehicle(this);
    // A vehicle not using its main gun leaves its ammunition as it is against a target that is not
    // a vehicle.
    if (mTarget->mUnitType != kUnitVehicle && self && !self->mUseMainGun) return;
    ScoringScope scope(this, mTarget);
    float best = 0.0f;
    AmmoClass bestClass = kAmmoHE;
    RunTrials(this, mTarget, &best, &bestClass, false);
    mAmmoClassInUse = best > 0.0f ? bestClass : kAmmoHE;
}

// Scores one candidate and, when the score clears both the running best and a switching threshold,
// makes it gBestTarget; full adds the situational corrections and threshold rules.
void Unit::AIScoreTarget(Unit* candidate, bool full) {
    if (!candidate) return;
    const float d = CandidateDistance(this, candidate);
    Vehicle* self = aifacts::AsVehicle(this);
    const bool hasHeavy = !mMGTargeting && HasHeavyWeapon(kKnowTruth);

    // A unit in suppression band 4 (100 to 349) scores in full only a candidate
    // OKForPinnedToFireAt accepts.
    if (full && Band(mSuppression) == 4 && !OKForPinnedToFireAt(candidate)) return;

    float range = d;
    const bool airplane = candidate->mUnitType == kUnitAirplane;
    const WeaponType mainWeapon = GetWeaponType();
    const bool mainAA =
        ValidWeapon(mainWeapon) && mainWeapon != kWeaponNone && gWeaponData[mainWeapon].mAntiAircraft != 0;
    // Aircraft need an anti-aircraft weapon, are scored without the full corrections, and are
    // measured 900 m nearer: at 1000 m the range is 100, at 500 m it is 1.
    if (airplane) {
        bool able;
        if (!mMGTargeting) {
            if (self && mainWeapon == kWeaponNone) {
                const VehicleData* r = Record(self, kKnowTruth);
                auto aa = [](SmallArmsType t) {
                    return ValidSmallArms(t) && gSmallArmsData[t].mAntiAircraft != 0;
                };
                able = r && ((NrCoaxMGsReady(self, true) > 0 && aa(r->mCoaxMG)) ||
                             (NrFreeMGsReady(self, true) > 0 && aa(r->mFreeMG)));
            } else {
                able = mainAA;
            }
        } else {
            // While MG targeting, any vehicle counts as able to engage an aircraft.
            able = self != nullptr;
        }
        if (!able) return;
        full = false;
        range = std::max(d - 900.0f, 1.0f);
    }
    if (!InRange(range, true, 1.0f)) return;
    // Infantry with mFatigueState 2 ignore anything beyond 100 m.
    if (aifacts::IsInfantry(this) && mFatigueState == 2 && d > 100.0f) return;

    bool restricted = false, trigger = false;
    if (full) {
        // Restricted: the unit is hiding, or it is under way with no target and not moving.
        restricted = IsHiding(true) || (UnderWay(this) && !mTarget && !IsMoving(this));
        // A hidden ambusher is triggered when a comparable unit near it is already engaged.
        if (IsHiding(true) && mAmbush) trigger = FindUnit(AIComparableUnitEngaged, this) != nullptr;
        // An anti-aircraft main weapon against an aircraft ignores hiding and ambush.
        if (airplane && mainAA) restricted = trigger = false;
        // A hidden, untriggered, unspotted ambusher without an ordered target lets candidates
        // beyond 120 m (heavy weapon) or 40 m go unscored.
        if (restricted && mAmbush && !mOrderedTarget && !trigger && !IsSpottedNow() &&
            d > (hasHeavy ? 120.0f : 40.0f))
            return;
    }

    // From here every return restores sConsiderDirectThreats and closes the memo through the
    // scope's destructor.
    ScoringScope scope(this, candidate);
    aitarget::sConsiderDirectThreats = full;

    float best = 0.0f;
    AmmoClass bestClass = kAmmoHE;
    bool machineGunsWon = false;
    if (hasHeavy) {
        // The trials are skipped for an ordered non-vehicle target of a vehicle not using its main
        // gun, so best stays 0 and the coax guns decide.
        if (!(candidate == mOrderedTarget && candidate->mUnitType != kUnitVehicle && self &&
              !self->mUseMainGun))
            RunTrials(this, candidate, &best, &bestClass, true);
        // The coax guns are weighed only against a candidate that is not truly armoured.
        if (full && self && !candidate->IsArmoredVehicle(kKnowTruth, false) &&
            NrCoaxMGsReady(self, true) > 0) {
            // Weapon type and MG flags are switched for this one score and restored straight
            // after, before anything else reads them.
            const SmallArmsType oldType = mMGTypeInUse;
            mMGTypeInUse = gVehicleData[self->mSubtype].mCoaxMG;
            mMGTargeting = true;
            aitarget::sScoringMachineGuns = true;
            const float mg = AIGetTargetFuzzyScore(candidate, kAmmoHE);
            mMGTargeting = false;
            aitarget::sScoringMachineGuns = false;
            mMGTypeInUse = oldType;
            float k;
            // The MG wins when its score reaches k times the best: with best 0.3 against an
            // ordinary candidate k is 0.75, so an MG score of 0.225 or more wins; an ordered
            // target needs 1.8 times.
            if (candidate == mOrderedTarget)
                k = 1.8f;
            else if (candidate->mTarget == this)
                k = 1.12f;
            else if (candidate->HasOrdnance(false, false))
                k = 0.95f;
            else
                k = best < 0.2f ? 0.65f : best < 0.4f ? 0.75f : 0.85f;
            if (mg >= k * best) {
                best = mg;
                // kAmmoNone marks the machine-gun win, and it is what mAmmoClassInUse receives at
                // the end.
                bestClass = kAmmoNone;
                machineGunsWon = true;
            }
        }
        // Infantry riding a transport count a fifth, unless ordered.
        if (aifacts::IsInfantry(candidate) && candidate->mTransport && candidate != mOrderedTarget)
            best *= 0.2f;
    } else if (self && !mMGTargeting) {
        const bool oldFlag = mMGTargeting;
        const SmallArmsType oldType = mMGTypeInUse;
        // An invalid vehicle row falls back to row 0.
        const VehicleData& r = gVehicleData[ValidVehicleRow(self) ? self->mSubtype : 0];
        mMGTargeting = true;
        bool score = true;
        if (NrCoaxMGsReady(self, true) > 0)
            mMGTypeInUse = r.mCoaxMG;
        else if (NrFreeMGsReady(self, true) > 0)
            mMGTypeInUse = r.mFreeMG;
        else if (self->HullDownTo(candidate))
            score = false;
        else
            mMGTypeInUse = r.mBowMG;
        best = score ? AIGetTargetFuzzyScore(candidate, kAmmoHE) : 0.0f;
        mMGTargeting = oldFlag;
        mMGTypeInUse = oldType;
        if (aifacts::IsInfantry(candidate) && candidate->mTransport && d > 60.0f) best *= 0.3f;
    } else {
        // Any other unit scores its own weapon through the HE class.
        best = AIGetTargetFuzzyScore(candidate, kAmmoHE);
    }

    float s = best;
    // A moving vehicle carrying ordnance counts 0.4 against a candidate that is neither known
    // armour, an aircraft, nor carrying ordnance.
    if (self && !mMGTargeting && IsMoving(this) && !KnownArmoured(candidate) && !airplane &&
        !candidate->HasOrdnance(false, false) && HasOrdnance(true, false))
        s *= 0.4f;
    if (aifacts::IsInfantry(candidate) && d > 60.0f) {
        if (candidate->mTransport) {
            s *= 0.5f;
        } else {
            if (PlatoonMember(candidate)) {
                const int32_t men = candidate->GetOriginalNrMen();
                if (men > 0) {
                    const float r = static_cast<float>(Survivors(candidate)) / static_cast<float>(men);
                    // A platoon below three quarters strength scales by its share times 4/3: 6 of
                    // 10 men gives 0.6 × 1.3333 = 0.8; a zero original count is skipped.
                    if (r < 0.75f) s *= r * 1.3333f;
                }
            }
            // Smoke at infantry beyond 60 m is cut to 0.35 at band 4 and wasted from band 5 up.
            if (bestClass == kAmmoSmoke) {
                const int32_t band = Band(candidate->mSuppression);
                if (band == 4)
                    s *= 0.35f;
                else if (band >= 5)
                    s = 0.0f;
            }
        }
    }
    if (Vehicle* cv = aifacts::AsVehicle(candidate)) {
        const VehicleData* r = Record(cv, kKnowTruth);
        // A vehicle of mobility class 5 counts half unless it occupies terrain 37.
        if (r && r->mMobilityClass == 5 && candidate->GetOccupiedTerrain() != 37) s *= 0.5f;
    }
    if (full) {
        Vehicle* cv = aifacts::AsVehicle(candidate);
        // A target already dead is capped at 0.5 so a live candidate can take over.
        if (mTargetDead && candidate == mTarget && !mMGTargeting) {
            s = std::min(s, 0.5f);
        } else if (candidate == mTarget && !mMGTargeting && (!cv || BailOutTime(cv) < 0)) {
            const float aim = static_cast<float>(mShotsAtTarget);
            if (candidate == mOrderedTarget)
                s *= 2.0f;
            else if (!mOrderedTarget)
                s *= hasHeavy ? aim * 0.1f + 1.15f : 1.05f;
            else
                s *= hasHeavy ? aim * 0.06f + 1.1f : 1.1f;
        } else if (candidate->mSpotMarker) {
            s *= 0.5f;
        }
        // An ordered target with any positive score is raised to at least 0.4.
        if (candidate == mOrderedTarget && s > 0.0f && s < 0.4f) s = 0.4f;
    }

    // The candidate must first beat the running best; only then is the switching threshold worked
    // out.
    if (!(s > gBestTargetScore)) return;
    float t;
    if (!full) {
        // Without the full rules the threshold sits just below zero, so a score of exactly zero
        // still passes.
        t = -0.0001f;
    } else if (candidate == mOrderedTarget && !mAreaTarget && (!restricted || !mAmbush)) {
        t = 0.02f;
    } else {
        const bool machineGuns = mMGTargeting || machineGunsWon;
        if (mAreaTarget) {
            t = self && HasFlamethrower(self) ? 0.85f : mSmokeScreen ? 0.35f : 0.7f;
        } else if (machineGuns) {
            t = 0.04f;
        } else {
            // A heavy weapon under 41 calibre needs 0.17, a larger one 0.27; anything else needs
            // 0.08.
            t = hasHeavy
                    ? (ValidWeapon(mainWeapon) && gWeaponData[mainWeapon].mCalibre < 41.0f ? 0.17f : 0.27f)
                    : 0.08f;
            if (mOrderedTarget && mOrderedTarget != candidate) t = std::max(t, 0.5f);
            if (IsTankHunter(this) && aifacts::IsInfantry(candidate)) t = std::max(t, 0.25f);
        }
        if (bestClass == kAmmoSmoke) t = std::max(t, 0.15f);
        // An armoured unit with a heavy weapon already on known armour needs 0.45 to turn to
        // anything else.
        if (hasHeavy && mTarget && mTarget != candidate && KnownArmoured(mTarget) &&
            IsArmoredVehicle(kKnowTruth, false))
            t = std::max(t, 0.45f);
        if (self && !mMGTargeting && self->mTurretHoldSlices > 0 && candidate != mOrderedTarget)
            t = std::max(t, 0.17f);
        // At contact level 1 or less, with no covered arc, the open-fire threshold applies, higher
        // for the non-computer side when the computer has a bonus; infantry facing a vehicle
        // within 40 m are exempt.
        if (mContactLevel <= 1 && !mCoveredArc &&
            !(aifacts::IsInfantry(this) && candidate->mUnitType == kUnitVehicle && d <= 40.0f)) {
            BattleHost* host = gBattle ? gBattle->Host() : nullptr;
            const bool bonus = host && host->GameMode() == kGameModeComputer && gBattle->mComputerBonus > 0 &&
                               GetAffiliation() != host->ComputerSide();
            float open;
            if (aifacts::IsInfantry(this)) {
                const WeaponType gun = InfantryGun(this);
                if (gun == kWeaponNone)
                    open = bonus ? 0.45f : 0.35f;
                else if (WeaponClassOf(gun) == 1)
                    open = bonus ? 0.65f : 0.6f;
                else
                    open = bonus ? 0.6f : 0.5f;
            } else {
                open = bonus ? 0.4f : 0.3f;
            }
            t = std::max(t, open);
        }
        // A restricted ambusher already targeted by some unit needs no more than 0.4125; otherwise
        // it needs 0.55 or 0.75 and drops candidates beyond 100 or 50 m; a leader's threshold
        // grows a quarter.
        if (restricted && mAmbush) {
            if (FindUnit(AIIsTargetingUnit, this)) {
                t = std::min(t, 0.4125f);
            } else {
                t = std::max(t, trigger ? 0.55f : 0.75f);
                if (d > (trigger ? 100.0f : 50.0f)) s = 0.0f;
            }
            if (IsLeader(nullptr)) t *= 1.25f;
        }
    }
    if (!(s > t)) return;
    aitarget::sScoringUnit = this;
    // A heavy-weapon HE shot is refused when an unarmoured unit of another side than the
    // candidate's is within 20 m of it, except for weapon class 6.
    if (hasHeavy && (bestClass == kAmmoHE || bestClass == kAmmoHE75) && GetWeaponClass() != 6 &&
        FindUnit(AIFriendlyNearTarget, candidate))
        return;
    gBestTarget = candidate;
    gBestTargetScore = s;
    // Only a heavy weapon changes its ammunition; a machine-gun win stores kAmmoNone.
    if (hasHeavy) mAmmoClassInUse = bestClass;
}
