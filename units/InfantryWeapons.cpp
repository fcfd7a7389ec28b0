// Infantry weapons and fire timing: the weapon the unit fires, its reach,
// aim and load times in seconds, the damping of close fire, target changes
// and a forward observer's adjustment point.

#include <cmath>

#include "battle/Battle.h"
#include "battle/BattleMap.h"
#include "engine/GOLTA.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/Infantry.h"
#include "units/UnitGeometry.h"

namespace {

// Works out how an infantry unit fires: the weapon and machine-gun class it reports, whether a
// range is within its reach, and how many seconds it takes to aim and to load. FullAimTime and
// FullLoadTime start from a base time set by the unit's role (forward observer, crew-served
// weapon, sniper or rifle teams). They then scale it by suppression and fatigue and, on request,
// by a random factor. FullLoadTime also applies CloseRangeFireFactor, which reads GetWeaponInfo.
// The other methods decide when the unit may change target and keep a forward observer's
// adjustment point, from which RestoreKeptFireData brings back the saved fire data.
constexpr int16_t kCrewServed = 9999;
constexpr float kMaxLoadTime = 640.0f;
// Floor for the load time of a unit with low ammunition status, applied before the random factor,
// so a randomised time can still end as low as 31.2 s.
constexpr float kLowAmmoLoadTime = 39.0f;

// Multiplies a time by 0.8 plus 0.4 times RandomFraction, so a fraction of 0.5 leaves the time
// unchanged.
float RandomTimeFactor() {
    return static_cast<float>(RandomFraction() * 0.4 + 0.8);
}

} // namespace

MGPenetration Infantry::GetWeaponInfo(WeaponType* type, WeaponClass* wclass, DataKnowledge k) {
    // The checks run in a fixed order: secondary small-arms fire, then hasty fire, then the
    // record's heavy weapon. Each of these returns MG class 0.
    if (gFiringSecondarySmallArms) {
        if (type) *type = kWeaponNone;
        if (wclass) *wclass = kWClassSmallArms;
        return 0;
    }
    if (mHastyFire) {
        if (type) *type = mAntitankWeapon;
        if (wclass) *wclass = kWClassLightAT;
        return 0;
    }
    const InfantryData* r = GetInfantryDataRecord(k);
    if (r->mHeavyWeapon != kWeaponNone) {
        if (type) *type = r->mHeavyWeapon;
        if (wclass) *wclass = gWeaponData[r->mHeavyWeapon].mClass;
        return 0;
    }
    if (type) *type = kWeaponNone;
    if (wclass) *wclass = kWClassSmallArms;
    // With the truth known, contact counts as full. Identified knowledge uses the player's view,
    // and any other knowledge uses the view of the side IsAxis() gives.
    FogOfWarContact level =
        k == kKnowTruth ? kContactFull
                        : (k == kKnowIdentified ? VisibleToPlayer(true) : VisibleToSide(IsAxis(), true));
    int32_t best = 0;
    // The record's team count is clamped to 0..kInfantryTeams before it indexes the team arrays.
    const int32_t teams = r->mNrTeams < 0 ? 0 : (r->mNrTeams > kInfantryTeams ? kInfantryTeams : r->mNrTeams);
    for (int32_t t = teams - 1; t >= 0; --t) {
        // A team's actual arms are read only at contact level 4 or above and only if the team
        // still has men. Otherwise the record's arms go through ActualSmallArmType.
        SmallArmsType arms = level >= 4 && mTeamMen[t] >= 1
                                 ? mTeamSmallArms[t]
                                 : ActualSmallArmType(r->mTeamSmallArms[t], mForce, false);
        int32_t mg = gSmallArmsData[arms].mMGClass;
        // Classes 4 and 5 count as 0, so teams of classes 2, 5 and 1 give 2.
        if (mg == 4 || mg == 5) mg = 0;
        if (mg > best) best = mg;
    }
    return best;
}

bool Infantry::InRange(float range, bool moving, float factor) {
    const InfantryData& r = Record();
    const bool underWay = moving && mPlaybackSpeed != 0.0f;
    float lo = 0.0f;
    float hi = 0.0f;
    // A slow-moving unit under way reaches only 0..40 for a squad, or only range 0 otherwise, and
    // factor is not applied.
    if (underWay && r.mSpeedClass < kSpeedUnencumbered) {
        hi = r.mIsSquad ? 40.0f : 0.0f;
        return range >= lo && range <= hi;
    }
    if (r.mHeavyWeapon == kWeaponNone) {
        for (int32_t t = 0; t < kInfantryTeams; ++t) {
            if (mTeamMen[t] < 1) continue;
            const SmallArmsData& s = gSmallArmsData[mTeamSmallArms[t]];
            // While under way, teams whose arms have no automatic class add no reach.
            if (underWay && s.mAutoClass == 0) continue;
            if (s.mMaxRange > hi) hi = s.mMaxRange;
        }
    } else {
        lo = gWeaponData[r.mHeavyWeapon].mMinRange;
        hi = gWeaponData[r.mHeavyWeapon].mMaxRange;
    }
    // Only the upper bound is scaled; a heavy weapon's minimum range stays as it is.
    hi *= factor;
    return range >= lo && range <= hi;
}

float Infantry::FullAimTime(bool randomise, bool quick) {
    const InfantryData& r = Record();
    const WeaponType weapon = r.mHeavyWeapon;
    const WeaponClass wclass = weapon == kWeaponNone ? kWClassSmallArms : gWeaponData[weapon].mClass;
    float t;
    if (IsForwardObserver()) {
        if (gBattle && gBattle->BombardmentsAllowed()) {
            t = 1.0f;
        } else {
            // An experience factor below 1 is squared, so 0.8 becomes 0.64 and the time on target
            // is divided by 0.64.
            float e = AdjustFPByExperience(1.0f, false);
            if (e < 1.0f) e *= e;
            // Without an area target the target counts as seen.
            bool seen = !mAreaTarget || CanSeeLocation(mAreaTargetX, mAreaTargetY);
            t = TimeOnTarget(GetNation(), weapon, seen) / e;
        }
        if (randomise) t *= RandomTimeFactor();
        return t;
    }
    // A crew-served weapon aims in 6 s when it is an unranged mortar and not quick. Otherwise it
    // takes 2.5 s, plus 2 s when unranged or AT, and guns scale this by optical quality at the
    // combined speed times 40.
    if (r.mBaseLoadTime == kCrewServed) {
        if (mAcquisition == 0 && !quick && wclass == kWClassMortar) {
            t = 6.0f;
        } else {
            t = 2.5f;
            if ((mAcquisition == 0 && !quick) || wclass == kWClassLightAT || wclass == kWClassAT) t += 2.0f;
            if (mTarget && (wclass == kWClassGun || wclass == kWClassTwinGun))
                t *= OpticalQualityTrack(Distance3D(this, mTarget),
                                         (std::fabs(mPlaybackSpeed) + std::fabs(mTarget->mPlaybackSpeed)) *
                                             40.0f);
        }
    } else if (IsSniper()) {
        t = 5.0f;
    } else {
        if (r.mFlags & kILightGun)
            t = 3.0f;
        else
            t = mTurnRate != 0.0f && mPlaybackSpeed == 0.0f && mNrWaypoints > 0 ? 0.2f : 0.1f;
        const MovementSpeedChart& pace = gMovementSpeedChart[mMoveSpeed];
        if (pace.mFireLevel == 1)
            t += 5.0f;
        else if (pace.mFireLevel == 2)
            t += mMoveSpeed == 2 ? 8.0f : 4.0f;
        else if (pace.mPaceKind > 0)
            t += 3.0f;
    }
    // Suppression 50 multiplies the time by 1.5, and fatigue 100 by 1.25.
    t *= (mSuppression + 100.0f) * 0.01f;
    t *= (mFatigue + 400.0f) * 0.0025f;
    if (randomise) t *= RandomTimeFactor();
    return t;
}

float Infantry::FullLoadTime(bool randomise, bool quick) {
    const InfantryData& r = Record();
    float t = r.mBaseLoadTime;
    if (!IsForwardObserver()) {
        if (IsSniper()) {
            t = 20.0f;
        } else if (r.mBaseLoadTime == kCrewServed) {
            const WeaponType weapon = r.mHeavyWeapon;
            const WeaponData& w = gWeaponData[weapon];
            const AmmoType a = AmmoTypeInUse(kAmmoLenient, weapon, kAmmoHE, nullptr);
            int32_t x = mExperience;
            // The computer's bonus raises the effective experience only for a unit the computer
            // plays, capped at kExperienceMaxEffective.
            if (gBattle && gBattle->mComputerBonus >= 1 && PlayedByComputer()) {
                x += gBattle->mComputerBonus;
                if (x > kExperienceMaxEffective) x = kExperienceMaxEffective;
            }
            t = HeavyReload(weapon, w.mClass, gAmmoData[a].mWeight, x) * 0.8f;
            if (w.mFlags & 8) {
                // While randomising, when the low two bits of RandomPair are zero the time is
                // drawn afresh between 30 and 60 s; otherwise it is 1.6 times the reload.
                if (randomise && (RandomPair() & 3u) == 0)
                    t = static_cast<float>(RandomFraction() * 30.0 + 30.0);
                else
                    t *= 1.6f;
            }
            if (mTarget && GetWeaponClass() == kWClassTwinGun) t *= CloseRangeFireFactor();
        } else if (mTarget && !quick) {
            WeaponClass c = GetWeaponClass();
            if (c == kWClassSmallArms || c == kWClassFlame || c == kWClassSniper) t *= CloseRangeFireFactor();
        }
        bool first = false;
        bool second = false;
        // With 10 men and 5 alive, the time grows by sqrt(11/5), about 1.48. A first-level loss
        // doubles it only when one man is left.
        if (mCasualties > 0 && CanSufferPerformanceLoss(&first, &second)) {
            const int32_t alive = MenAlive();
            if (!first && alive > 0)
                t *= std::sqrt(static_cast<float>(r.mNrMen + 1) / static_cast<float>(alive));
            else if (first && alive == 1)
                t *= 2.0f;
        }
        // Suppression is capped at 100 here, which gives at most a factor of 2.2.
        const float s = mSuppression < 100.0f ? mSuppression : 100.0f;
        t = (mFatigue + 400.0f) * 0.0025f * ((1.2f * s + 100.0f) * 0.01f) * t;
        if (HasLowAmmoStatus() && t < kLowAmmoLoadTime) t = kLowAmmoLoadTime;
    }
    if (randomise) t *= RandomTimeFactor();
    // The cap comes after the random factor, so no result exceeds 640 s.
    if (t > kMaxLoadTime) t = kMaxLoadTime;
    return t;
}

float Infantry::CloseRangeFireFactor() {
    float f = 1.0f;
    if (!mTarget) return f;
    Unit* target = mTarget;
    float d = Distance3D(this, target);
    // Under 120 m the factor falls with distance, clamped at 10 m: 60 m gives 61 times 0.00826,
    // about 0.504, and 10 m gives about 0.091. The clamped d also feeds the checks below.
    if (d < 120.0f) {
        if (d < 10.0f) d = 10.0f;
        f = (d + 1.0f) * 0.00826f;
    }
    if (mSuppression >= 100.0f || d >= 600.0f) return f;
    // A target strictly between floor heights 0 and 1 counts as climbing and is treated like a
    // moving one.
    const bool climbing = target->mZ > 0.0f && target->mZ < 1.0f;
    if (target->mPlaybackSpeed == 0.0f && !climbing) return f;
    if (target->IsArmoredVehicle(kKnowTruth, false)) return f;
    WeaponType type = kWeaponNone;
    WeaponClass c = 0;
    const MGPenetration p = GetWeaponInfo(&type, &c, kKnowTruth);
    // The reach is 600 m for twin guns or penetration 2 and above, else 200 m. Small arms must be
    // within reach, and twin guns pass at any distance.
    const float reach = c == kWClassTwinGun || p >= 2 ? 600.0f : 200.0f;
    if (!(c == kWClassTwinGun || (c == kWClassSmallArms && d < reach))) return f;
    const float cover =
        target->GetTEMFromLocation(mX, mY, GroundHeightAt(mX, mY), true, false, false, 0, false, nullptr);
    float g = 1.0f;
    if (cover > 1.0f) {
        // Cover above 1 raises g, and beyond a third of the reach the extra tapers linearly to
        // nothing at the reach.
        g = (2.0f * cover - 2.0f) * 0.18181818181818182f + 1.0f;
        if (d > reach / 3.0f) g = (g - 1.0f) * (1.0f - d / reach) * 1.5f + 1.0f;
    }
    const float s = mSuppression;
    // With no suppression and cover 2, g is about 1.364 and v about 0.733. Full suppression gives
    // 1, and the smaller of v and f is returned.
    const float v = ((100.0f - s) / g + s) * 0.01f;
    return v < f ? v : f;
}

bool Infantry::CanChangeTarget() {
    if (!Unit::CanChangeTarget() || mTransport) return false;
    if (HasHeavyWeapon(kKnowTruth) && mSuppression >= 100.0f) return false;
    // A unit with explosives aimed at an area may change target only once it is more than 30 m
    // from that area.
    if (!mAreaTarget || mExplosives == 0) return true;
    return DistanceToLocation(mAreaTargetX, mAreaTargetY) > 30.0f;
}

bool Infantry::HasAntiArmorWeapon(bool countHandHeld) {
    const InfantryData& r = Record();
    // Hand-held anti-armour counts only through team 0's small arms having MG class 3.
    if (r.mHeavyWeapon == kWeaponNone)
        return countHandHeld && gSmallArmsData[mTeamSmallArms[0]].mMGClass == 3;
    const WeaponClass c = gWeaponData[r.mHeavyWeapon].mClass;
    return c == kWClassLightAT || c == kWClassGun || c == kWClassTwinGun || c == kWClassAT;
}

bool Infantry::HasLowAmmoStatus() {
    return mAmmo[kAmmoHE] == 0 && !HasHeavyWeapon(kKnowTruth);
}

bool Infantry::HasFunctioningWeapon() {
    if (HasLowAmmoStatus()) return true;
    return Unit::HasFunctioningWeapon();
}

bool Infantry::WithinFOAdjustment(float x, float y, bool* exact) {
    if (exact) *exact = false;
    // An unset adjustment point or a non-finite point never matches.
    if (mFOTargetX == kFOUnset || mFOTargetY == kFOUnset || !std::isfinite(x) || !std::isfinite(y))
        return false;
    const float dx = mFOTargetX - x;
    const float dy = mFOTargetY - y;
    // Only a caller that asks whether the point is the adjustment point
    // itself is spared the look at the ground.
    if (exact && dx == 0.0f && dy == 0.0f) {
        *exact = true;
        return true;
    }
    // Points other than the adjustment point itself match only within 100 m of it (squared
    // distance under 10000) and when the unit can see them.
    if (!(dx * dx + dy * dy < 10000.0f)) return false;
    return CanSeeLocation(x, y);
}

void Infantry::RestoreKeptFireData() {
    // Nothing is restored unless both adjustment coordinates are set. The aim time and the last
    // error are each restored only when they were kept.
    if (mFOTargetX == kFOUnset || mFOTargetY == kFOUnset) return;
    mAreaTargetX = mFOTargetX;
    mAreaTargetY = mFOTargetY;
    if (mFOAimTime != kFOUnset) mAimTime = mFOAimTime;
    mMissionLive = mSavedMissionLive;
    mRoundPattern = mSavedRoundPattern;
    if (mFOLastErrorX != kFOUnset && mFOLastErrorY != kFOUnset) {
        mFOErrorX = mFOLastErrorX;
        mFOErrorY = mFOLastErrorY;
    }
}
