// Between two battles of an operation: what a unit begins the next battle
// without, and the refill of its rounds by the side's supply level.

#include "units/NextBattle.h"

#include <algorithm>

#include "battle/Campaign.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/Infantry.h"
#include "units/Vehicle.h"

void SupplyGainAndCap(int32_t level, int32_t full, int32_t* gain, int32_t* cap) {
    const double f = full;
    switch (level) {
    case 1:
        *gain = static_cast<int32_t>(0.75 * f);
        *cap = full;
        break;
    case 2:
        *gain = static_cast<int32_t>(0.6 * f);
        *cap = full;
        break;
    case 3:
        *gain = static_cast<int32_t>(0.5 * f);
        *cap = static_cast<int32_t>(0.75 * f);
        break;
    case 4:
        *gain = static_cast<int32_t>(0.33 * f);
        *cap = static_cast<int32_t>(0.5 * f);
        break;
    case 5:
        *gain = static_cast<int32_t>(0.25 * f);
        *cap = static_cast<int32_t>(0.33 * f);
        break;
    default:
        *gain = full;
        *cap = full;
        break;
    }
}

void BasicLoad(const Unit& u, uint16_t counts[]) {
    std::fill(counts, counts + kAmmoClassCount, uint16_t{0});
    int32_t rounds = 0, slot = 0;
    WeaponType weapon = kWeaponNone;
    if (u.mUnitType == kUnitVehicle && gVehicleData.Has(u.mSubtype)) {
        const VehicleData& v = gVehicleData[u.mSubtype];
        rounds = v.mMaxRounds, weapon = v.mMainWeapon, slot = v.mAmmoProfile;
    } else if (u.mUnitType == kUnitInfantry && gInfantryData.Has(u.mSubtype)) {
        const InfantryData& r = gInfantryData[u.mSubtype];
        rounds = r.mMaxAmmo, weapon = r.mHeavyWeapon, slot = r.mAmmoProfile;
    }
    rounds = std::max(rounds, 0);
    if (weapon == kWeaponNone || !gWeaponData.Has(weapon)) {
        counts[kAmmoHE] = static_cast<uint16_t>(rounds);
        return;
    }
    int32_t mix[8] = {};
    AmmoAvailable(weapon, u.IsAxis(), slot, mix);
    int32_t given = 0;
    for (AmmoClass c : {kAmmoAP, kAmmoHEAT, kAmmoCanister, kAmmoSmoke}) {
        counts[c] = static_cast<uint16_t>(rounds * std::max(mix[c], 0) / 100);
        given += counts[c];
    }
    counts[kAmmoHE] = static_cast<uint16_t>(std::max(rounds - given, 0));
}

// Each class of the basic load takes the supply level's gain, up to its
// cap, and never falls; tungsten rounds left count with the armour-piercing
// ones, and none are added.
void Unit::Resupply() {
    if (mUnitType != kUnitInfantry && mUnitType != kUnitVehicle) return;
    const int32_t level = gCampaign ? gCampaign->mSupplyLevel[mSide ? 1 : 0] : 0;
    uint16_t full[kAmmoClassCount];
    BasicLoad(*this, full);
    for (AmmoClass c : {kAmmoHE, kAmmoAP, kAmmoHEAT, kAmmoCanister, kAmmoSmoke}) {
        int32_t gain = 0, cap = 0;
        SupplyGainAndCap(level, full[c], &gain, &cap);
        const int32_t held = mAmmo[c] + (c == kAmmoAP ? mAmmo[kAmmoTungsten] : 0);
        const int32_t n = std::min(held + gain, cap);
        if (n > held) mAmmo[c] = static_cast<uint16_t>(mAmmo[c] + (n - held));
    }
}

void BeginNextBattleAfresh(Unit* u) {
    // Knowledge of the enemy: nothing known, no marker.
    u->mContactLevel = kContactNone;
    u->mSpotMarker = false;
    u->mSpotMarkerGone = false;
    u->mMarkerX = u->mMarkerY = 0.0f;
    u->mSoundOffsetX = u->mSoundOffsetY = 0;
    u->mSpotClock = 0;
    u->mSpotPhase = 0;
    u->mIdentification[0] = u->mIdentification[1] = 0;
    // The target and what belongs to it.
    u->CancelTarget(true, true);
    u->mPreviousTarget = nullptr;
    u->mTargetChanged = false;
    u->mTargetLocked = u->mPreviousTargetLocked = false;
    u->mPreviousAreaTarget = false;
    u->mAreaTargetX = u->mAreaTargetY = 0.0f;
    u->mPreviousAreaX = u->mPreviousAreaY = 0.0f;
    u->mLastAcquisition = 0;
    u->mAlertCount = 0;
    u->mAimTime = u->mLoadTime = u->mAimPause = 0.0f;
    u->mHastyFire = false;
    u->mAmmoClassInUse = kAmmoNone;
    u->mMissionLive = false;
    u->mFiringSignature = 0;
    u->mHasFired = false;
    // The leader in whose command it stands is found again in the battle.
    u->mHQ = nullptr;
    // Exits, orders and pauses.
    u->mExiting = false;
    u->mOffMapState = 0;
    u->mStatusTime = kStatusTimeNever;
    u->mNrWaypoints = 0;
    u->mCommandDelay = u->mCarriedDelay = 0.0f;
    u->mQueuedDelay = 0;
    u->mPauseCounter = 0;
    u->mHiding = u->mHidingAtStart = false;
    u->CancelCoveredArc();
    u->mArcKind = false; // the record keeps the kind bit of an arc cancelled
    // Suppression and the slice's state.
    u->mSuppression = 0.0f;
    u->mFearClock = 0;
    u->mIsMoving = false;
    u->mPlaybackSpeed = u->mTurnRate = 0.0f;
    u->mPacketDirty = false;
    if (u->mUnitType == kUnitInfantry) {
        auto* i = static_cast<Infantry*>(u);
        i->mSewerTime = 0;
        i->mEmbarkTarget = nullptr;
        i->mSavedMissionLive = i->mSavedRoundPattern = false;
        i->mSecondaryFireTime = 0.0f;
        i->mDigIn = true;
    } else if (u->mUnitType == kUnitVehicle) {
        auto* v = static_cast<Vehicle*>(u);
        v->mHoldFireSlices = 0;
        v->mTurretHoldSlices = 0;
        v->mFearFlagA = v->mFearFlagB = false;
        v->mButtonDelay = 0;
        v->mButtoned = v->IsFixed();
        v->mTurretToFront = false;
        v->mMGFireValue = 0.0f;
        v->mDustX = v->mDustY = 0.0f;
        v->mDustSlice = 0;
        v->mDugIn = false;
        v->mManeuverTried = false;
        v->mBailOutCountdown = -1;
        v->mCreditUnit = nullptr;
        v->mHitStamp = 0;
        std::fill(std::begin(v->mMGWait), std::end(v->mMGWait), 0.0f);
    }
}
