// An infantry unit's decision in each slice of the action phase: keep its
// target, turn and move, fire its weapon, its personal weapons, a rocket or
// rifle grenade, fight hand to hand, throw, clear mines; and its voices,
// figure animations and the stacking check of a squad at rest.

#include <cmath>

#include "battle/ActionPacket.h"
#include "engine/GGroup.h"
#include "engine/GOLTA.h"
#include "units/FireShared.h"
#include "units/Functions.h"
#include "units/InfantryConduct.h"
#include "units/TargetSwap.h"

using namespace infantry;

namespace {

// Runs an infantry unit's part of each action-phase slice. ComputeAction updates the target,
// sometimes retargets onto friends at night, chooses the pace and turns or moves, and then calls
// CombatAction. CombatAction tries, in order, secondary small arms, load countdowns, observer
// fire, the rocket or rifle grenade, hand-to-hand, the main weapon, grenades and mine clearing.
// ComputeAction then sets figure animations, voices and a stacking check for a resting squad. Most
// state changes set gPacket, while changes made to another unit set its mPacketDirty. FirePZFandRG
// passes its search limits to two static predicates through file-scope variables.
constexpr VoiceType kVoiceTargetLost = 14;
constexpr VoiceType kVoiceUnjammed = 32;
constexpr VoiceType kVoiceMelee = 35;
constexpr int32_t kSoundMelee = 16;
// An aim time of exactly this value marks a jammed weapon, and CombatAction resets it to 1 once
// loading reaches zero.
constexpr float kJammedAimTime = 99.0f;

// The search of one FirePZFandRG call, read by its two predicates; valid
// only within that call and not re-entrant.
float sLATWMinChance = 0.0f;
// Read only by IsLATWSoftTarget: two thirds of the weapon's listed maximum range.
float sLATWMaxRange = 0.0f;
// The lowest soft-target score that IsLATWSoftTarget accepts.
int32_t sLATWMinScore = 0;
// 1 when the firer stands in building terrain, otherwise 0.
float sLATWFirerInside = 0.0f;

// Indexed by shots left minus one, capped at 2, so a last shot needs a 0.45 hit chance while a
// unit with three or more shots fires from 0.20.
constexpr float kLATWMinChance[3] = {0.45f, 0.30f, 0.20f};
// Uses the same index, so with one shot left a soft target must score at least 0, and with three
// or more shots at least -12.
constexpr int32_t kLATWMinScore[3] = {0, -6, -12};

bool IsRocket(WeaponType w) {
    return w == 58 || (w >= 165 && w <= 169);
}

bool IsInanimate(const Unit* u) {
    return u->mUnitType == kUnitInanimate;
}

float CombatDistance3D(Unit* a, Unit* b) {
    return fire::Distance3(a->mX, a->mY, a->GetZ(), b->mX, b->mY, b->GetZ());
}

// The voice a support weapon calls on a new target.
VoiceType TargetVoice(Unit* t) {
    // Returns 0 for a fixed vehicle and for units that are neither vehicle nor infantry. Otherwise
    // it picks one of two voices, by whether the enemy takes the vehicle for a tank or whether the
    // infantry has ordnance.
    if (t->mUnitType == kUnitVehicle) {
        Vehicle* v = static_cast<Vehicle*>(t);
        if (v->IsFixed()) return 0;
        return v->ConsideredTankForVoiceEffects(kKnowEnemy) ? 3 : 4;
    }
    if (t->mUnitType == kUnitInfantry) return t->HasOrdnance(false, false) ? 1 : 2;
    return 0;
}

struct FriendlyFireScan {
    Infantry* self;
    GList* list;
};

// Always returns false, so Find visits every unit while this callback fills scan->list. It
// collects visible, active infantry of the same side that stand more than 75 m from the firer and
// less than 150 m from its target.
bool IsFriendlyFireCandidate(GObject* member, void* context) {
    auto* scan = static_cast<FriendlyFireScan*>(context);
    auto* u = static_cast<Unit*>(member);
    Infantry* self = scan->self;
    if (u == self || u->mUnitType != kUnitInfantry || u->mSide != self->mSide || !u->mActive) return false;
    if (CombatDistance3D(self, u) <= 75.0f || !self->mTarget || CombatDistance3D(self->mTarget, u) >= 150.0f)
        return false;
    if (self->CanSee(u, nullptr)) scan->list->Add(u);
    return false;
}

} // namespace

// Target choice comes first, then pace and movement, then CombatAction; the animation and voice
// steps read the pace chosen along the way.
void Infantry::ComputeAction() {
    CountDown(&mFiringAnimTime);
    const int32_t b = BandOf(mSuppression);
    const MovementSpeedType oldPace = mMoveSpeed;

    // Target choice is skipped while pinned or worse, surrendered, exiting, or while mLoadTime is
    // negative.
    if (b < kBandPinned && !mSurrendered && !mExiting && mLoadTime >= 0.0f) {
        Unit* before = mTarget;
        AIMaySwitchToNewTarget(false);
        // Needs night, a target and no heavy weapon. A 1-in-3600 draw in a slice then faces a
        // chance of exp(-0.3632 × experience), which is 1 at experience 0 and about 0.16 at 5.
        if (fire::Night() && mTarget && Record().mHeavyWeapon == kWeaponNone && RandomPair() % 3600u == 0) {
            const double u = RandomFraction();
            if (u < std::exp(-0.3632 * GetEffectiveExperience(kLeadCombat))) FriendlyFire();
        }
        // A squad that lost a non-inanimate target calls out, and a support weapon that picked a
        // different target calls out that target's kind.
        if (!mTarget && before && !IsInanimate(before) && Record().mIsSquad) {
            AddSoundEffectVoice(kVoiceTargetLost, 35, 0.0f, 1.5f);
        } else if (mTarget && mTarget != before && IsSupportWeapon(false)) {
            AddSoundEffectVoice(TargetVoice(mTarget), 30, 0.0f, 2.0f);
        }
    }

    // A rider or a unit boarding stands still and skips both movement and CombatAction for this
    // slice.
    if (UpdateRider(true) || Embark()) {
        mMoveSpeed = kPaceStand;
    } else {
        mMoveSpeed = GetActualMoveSpeed(true);
        const bool turnOnly = mNrWaypoints > 0 && mWaypoints[0].mOrder == kPaceTurn;
        // Skis come off as soon as the new pace does not allow them.
        if (mOnSkis && gMovementSpeedChart[mMoveSpeed].mSkisAllowed == 0) {
            mOnSkis = false;
            gPacket = true;
        }
        // When standing rather than turning in place, the unit holds still during an aim pause or
        // with waypoints pending and no command delay. Otherwise it faces, in order of priority,
        // its target, its area target, then its covered arc.
        if (mMoveSpeed == kPaceStand && !turnOnly) {
            Stop(false);
            if (mAimPause != 0.0f || (mNrWaypoints > 0 && mCommandDelay == 0.0f)) {
                StopBodyRotation();
            } else if (mTarget) {
                RotateBodyToward(mTarget->mX, mTarget->mY, false);
            } else if (mAreaTarget) {
                RotateBodyToward(mAreaTargetX, mAreaTargetY, false);
            } else if (mCoveredArc) {
                float x = 0.0f, y = 0.0f;
                CoveredArcFacePoint(&x, &y);
                RotateBodyToward(x, y, false);
            } else {
                StopBodyRotation();
            }
        } else if (mMoveSpeed == kPaceHold && !turnOnly) {
            Stop(true);
        } else if (mAimPause == 0.0f || mPlaybackSpeed != 0.0f) {
            if (mNrWaypoints > 0 && RotateBodyToward(mWaypoints[0].mX, mWaypoints[0].mY, false))
                Move();
            else
                Stop(false);
        } else {
            StopBodyRotation();
        }
        // A hold pace passes holdFire, so the unit keeps loading but does not fire.
        if (b < kBandPinned && !mSurrendered && !mExiting) CombatAction(mMoveSpeed == kPaceHold);
    }

    // Figure animations.
    if (mAimPause != 0.0f) {
        SetFiringAnimation();
    } else {
        const MovementSpeedChart& pace = gMovementSpeedChart[mMoveSpeed];
        // Riders use animation 3; on foot the pace's first animation is used, or its second one on
        // skis.
        const int32_t want = mTransport ? 3 : pace.mAnimation[mOnSkis ? 1 : 0];
        // Group 0 keeps a throwing animation (9 or 10) until mFiringAnimTime runs out, while
        // groups 1 and 2 change at once.
        const bool throwing = mFiringAnimTime != 0.0f && (mAnimation[0] == 9 || mAnimation[0] == 10);
        if (mAnimation[0] != want && !throwing) {
            mAnimation[0] = want;
            gPacket = true;
        }
        for (int32_t g = 2; g >= 1; --g) {
            if (mAnimation[g] != want) {
                mAnimation[g] = want;
                gPacket = true;
            }
        }
    }
    // Voices and the room a resting squad makes are for a unit still in
    // play; what the packet records below holds for every unit.
    if (mActive) {
        float chance = 0.0f;
        VoiceType voice = kVoicePanic;
        // When not pinned, the pace's own voice and chance apply. When pinned or worse, the panic
        // voice is used at a small base chance, doubled in band 6 and tripled in band 7.
        if (b < kBandPinned) {
            chance = gMovementSpeedChart[mMoveSpeed].mVoiceChance;
            voice = gMovementSpeedChart[mMoveSpeed].mVoiceType;
        } else {
            chance = mPlaybackSpeed != 0.0f ? 0.0005f : 0.0002f;
            if (b == 6)
                chance *= 2.0f;
            else if (b == 7)
                chance *= 3.0f;
        }
        if (chance != 0.0f) {
            // Scaled by the men left; with 10 men in band 7 during playback the chance is 0.0005 ×
            // 3 × 10 × 0.1 = 0.0015 a slice.
            chance = static_cast<float>(MenLeft(this)) * chance * 0.1f;
            if (RandomFraction() <= chance) AddSoundEffectVoice(voice, 100, 0.0f, 0.0f);
        }

        // A resting squad checks in about one slice of 160, and makes room only when its priority
        // is at least that of the unit it crowds.
        if ((mNrWaypoints == 0 || (mNrWaypoints == 1 && mWaypoints[0].mOrder == kPaceTurn)) &&
            RandomPair() % 160u == 0 && InGoodOrder()) {
            Infantry* other = nullptr;
            if (ViolatesStackingLimits(mX, mY, mZ, &other) && other &&
                StackingPriority() >= other->StackingPriority())
                AbideByStackingLimits(true, other);
        }
    }
    // mVulnerable is only ever set here, never cleared.
    if (!mVulnerable && (mSurrendered || b >= 6)) {
        mVulnerable = true;
        gPacket = true;
    }
    if (mMoveSpeed != oldPace) gPacket = true;
    // An observer with an area target sends a packet every 40 slices, which is one second.
    if (mAreaTarget && mSliceCount % 40 == 0 && IsForwardObserver()) gPacket = true;
}

void Infantry::CombatAction(bool holdFire) {
    // A shot from the secondary small arms uses up the whole slice.
    if (FireSecondarySmallArms()) return;
    // A negative load time counts down only when not holding fire, with no waypoints and at band 3
    // or lower. A packet goes out when its whole seconds change or it reaches zero, for example
    // when it passes from 2.0 to just below 2.
    if (mLoadTime < 0.0f) {
        if (holdFire || mNrWaypoints > 0 || BandOf(mSuppression) > 3) return;
        const int32_t whole = static_cast<int32_t>(-mLoadTime);
        float magnitude = -mLoadTime;
        CountDown(&magnitude);
        mLoadTime = -magnitude;
        if (static_cast<int32_t>(magnitude) != whole || magnitude == 0.0f) gPacket = true;
        return;
    }
    // A forward observer fires nothing itself; it only calls in off-board artillery on an area
    // target.
    if (IsForwardObserver()) {
        if (mAreaTarget) FireOffboardArtillery();
        return;
    }
    bool hasAim = true;
    float ax = 0.0f, ay = 0.0f;
    if (mTarget) {
        ax = mTarget->mX;
        ay = mTarget->mY;
    } else if (mAreaTarget) {
        ax = mAreaTargetX;
        ay = mAreaTargetY;
    } else {
        hasAim = false;
    }
    const MovementSpeedChart& pace = gMovementSpeedChart[mMoveSpeed];
    // The weapon counts as pointed within 1 degree of the aim point when stopped, or within 45
    // degrees when moving.
    const bool pointed = hasAim && PointedWithin(mHeading, IsStopped() ? 1.0f : 45.0f, ax, ay);
    // Loading and clearing a jam go on only while the weapon bears; a weapon
    // loaded and working has nothing to go on with.
    if ((mLoadTime > 0.0f || mAimTime == kJammedAimTime) && (!hasAim || pointed) &&
        (pace.mPaceKind == 0 || !HasHeavyWeapon(kKnowTruth))) {
        if (mLoadTime > 0.0f) {
            CountDown(&mLoadTime);
            if (mLoadTime == 0.0f) gPacket = true;
        }
        if (mAimTime == kJammedAimTime && mLoadTime == 0.0f) {
            mAimTime = 1.0f;
            AddSoundEffectVoice(kVoiceUnjammed, 50, 0.0f, 2.0f);
            gPacket = true;
        }
    }
    if (holdFire) return;
    if (pace.mFireLevel > 1) FirePZFandRG();
    if (pointed) { // the rocket leaves the unit's facing as it was
        HandToHandCombat();
        if ((pace.mPaceKind == 0 || !HasHeavyWeapon(kKnowTruth)) && pace.mFireLevel != 0) {
            // While moving, the unit fires only if its experience-adjusted small-arms firepower at
            // that range is above zero.
            const bool weak = pace.mPaceKind != 0 &&
                              SmallArmsFirepower(DistanceToLocation(ax, ay), nullptr, false, true) <= 0.0f;
            if (!weak) FireWeapon();
        }
        Grenades();
    }
    if (Record().mUsesDemoCharge) ClearMines();
}

void Infantry::FireWeapon() {
    // Only a loaded weapon aims, and a shot also needs mAimTime to be zero after AimAndElevate.
    if (mLoadTime != 0.0f) return;
    AimAndElevate(true);
    if (mPlaybackSpeed != 0.0f) mIsMoving = true;
    AmmoClass a = kAmmoNone;
    if (mAimTime == 0.0f && AIWantsToFire(&a) && AllowedToTarget()) {
        Fire(a, 0);
        mIsMoving = false;
        TickAmmo(a);
    }
}

bool Infantry::FireSecondarySmallArms() {
    // Used only by units with a heavy weapon or a jammed one, and only with no target, no area
    // target, no load pending and not hiding.
    if (!(Record().mHeavyWeapon != kWeaponNone || mAimTime == kJammedAimTime)) return false;
    if (mTarget || mAreaTarget || mLoadTime != 0.0f || IsHiding(true)) return false;
    CountDown(&mSecondaryFireTime);
    if (mSecondaryFireTime != 0.0f) return false;
    // The identifier's product wraps as 32-bit arithmetic does; a company
    // letter in the high bits would overflow a signed multiplication.
    const auto stagger =
        static_cast<int32_t>(static_cast<uint32_t>(mPackedID) * 15u + static_cast<uint32_t>(mSliceCount));
    // Spreads units over a 120-slice cycle; an identifier of 8 gives 8 × 15 = 120, so that unit
    // tries when mSliceCount is a multiple of 120.
    if (stagger % 120 != 0) return false;
    Unit* t = TargetSecondarySmallArms();
    if (!t) return false;
    // The target is held only for this Fire call, and the global flag marks the shot as secondary
    // fire while it lasts.
    SetTarget(t);
    gFiringSecondarySmallArms = true;
    Fire(kAmmoHE, 0);
    gFiringSecondarySmallArms = false;
    // The next try comes after 8.8 to 11 seconds.
    mSecondaryFireTime = static_cast<float>((RandomFraction() * 0.2 + 0.8) * 11.0);
    SetTarget(nullptr);
    return true;
}

bool Infantry::AIWantsToFire(AmmoClass* ammo) {
    if (!Unit::AIWantsToFire(ammo)) return false;
    // A unit carrying charges holds fire at an area target within 30 m.
    if (mAreaTarget && mExplosives > 0 && DistanceToLocation(mAreaTargetX, mAreaTargetY) <= 30.0f)
        return false;
    if (!mTarget || !mTarget->IsArmoredVehicle(kKnowEnemy, false)) return true;
    // Against armour, at any pace but fast, the unit fires at an unbuttoned vehicle. It also fires
    // when the second IsArmoredVehicle test fails and it stands more than 120 degrees off the
    // target's heading.
    if (mMoveSpeed != kPaceFast) {
        Vehicle* v = fire::AsVehicle(mTarget);
        if (v && !v->mButtoned) return true;
        if (!mTarget->IsArmoredVehicle(kKnowEnemy, true) &&
            AngleOff(mTarget->mHeading, Bearing(mTarget->mX, mTarget->mY, mX, mY)) > 120.0f)
            return true;
    }
    WeaponType w = kWeaponNone;
    WeaponClass c = 0;
    const MGPenetration mg = GetWeaponInfo(&w, &c, kKnowTruth);
    // Otherwise it fires only when it has a weapon type, or an MG penetration above 1.
    return !(w == kWeaponNone && mg <= 1);
}

void Infantry::FriendlyFire() {
    GList list;
    list.PreserveObjects(); // the candidates stay the battle's
    FriendlyFireScan scan{this, &list};
    if (GList* units = AllUnits()) units->Find(IsFriendlyFireCandidate, &scan);
    if (list.GetCount() == 0) return;
    // The new target is picked uniformly among the collected units, and mAlertCount is reset.
    const uint32_t pick = RandomPair() % static_cast<uint32_t>(list.GetCount());
    SetTarget(static_cast<Unit*>(list.GetObjectA(static_cast<int32_t>(pick))));
    mAlertCount = 0;
}

void Infantry::HandToHandCombat() {
    Unit* t = mTarget;
    if (!t || t->mUnitType != kUnitInfantry || !t->mActive || t->mSurrendered || mAimPause != 0.0f) return;
    // Cheap box, terrain and level tests run before the 3D distance is computed.
    if (std::fabs(t->mX - mX) > 15.0f || std::fabs(t->mY - mY) > 15.0f) return;
    if (InBuildingTerrain(GetOccupiedTerrain()) != InBuildingTerrain(t->GetOccupiedTerrain())) return;
    if (t->mZ != mZ) return;
    const float d = CombatDistance3D(this, t);
    if (d > 15.0f) return;
    // The chance is 1.2 up to 7.5 m, then falls linearly to 0 at 15 m (0.8 at 10 m). Fatigue
    // scales it: 100 fatigue gives 0.7, with a floor of 0.25 from 250 on.
    const float f = d <= 7.5f ? 1.2f : (1.0f - d / 15.0f) * 2.4f;
    const float g = std::fmax(1.0f - mFatigue * 0.003f, 0.25f);
    if (!(RandomFraction() < f * g) || !CanSee(t, nullptr)) return;

    auto* foe = static_cast<Infantry*>(t);
    gCreditKiller = this;
    // Each man left in this unit tries once at 0.00055 adjusted by experience, and gCreditKiller
    // names this unit as the source during the call.
    const float p = AdjustFPByExperience(1.0f, false) * 0.00055f;
    if (foe->ReceiveCasualties(MenLeft(this), p, false, false, false)) {
        if (gBattle) gBattle->mActivity[GetAffiliation()] += 99999;
        AddSoundEffect(kSoundMelee);
        AddSoundEffectVoice(kVoiceMelee, 50, 0.5f, 4.0f);
        AddSoundEffectVoice(kVoiceMelee, 50, 0.5f, 4.0f);
        t->mFearClock = 0;
        // A defender below band 3 is set to suppression 65. Both sides become fully seen, but this
        // unit only when the defender is in good order.
        if (BandOf(t->mSuppression) < 3) t->SetSuppression(65.0f, false);
        if (t->mContactLevel < kContactFull) {
            t->mContactLevel = kContactFull;
            t->mPacketDirty = true;
        }
        if (mContactLevel < kContactFull && t->InGoodOrder()) {
            mContactLevel = kContactFull;
            gPacket = true;
        }
    }
    gCreditKiller = nullptr;
    if (mHiding) {
        mHiding = false;
        gPacket = true;
    }
    if (t->mActive) {
        Unit* theirs = t->mTarget;
        const bool busyClose = theirs && std::hypot(theirs->mX - t->mX, theirs->mY - t->mY) <= 15.0f;
        // The defender turns on the attacker unless its own target already lies within 15 m of it.
        if (!busyClose) {
            t->SetTarget(this);
            t->mHiding = false;
            t->mPacketDirty = true;
        }
    }
    // A moving unit, or one with mZ strictly between 0 and 1, halts when closer than 5 m or when
    // more than 44 degrees off the foe.
    if (mPlaybackSpeed != 0.0f || (mZ > 0.0f && mZ < 1.0f)) {
        if (d < 5.0f || AspectToLocation(t->mX, t->mY, false, true) > 44.0f) {
            CancelMovementOrders();
            Stop(false);
            gPacket = true;
        }
    }
}

void Infantry::FirePZFandRG() {
    // Runs once in 80 slices, only with shots left, a rocket weapon and band 3 or lower.
    if (mAntitankShots <= 0 || !IsRocket(mAntitankWeapon) || mSliceCount % 80 != 0 ||
        BandOf(mSuppression) > 3)
        return;
    const double u = RandomFraction();
    // Suppression lowers the odds; at 25, sqrt gives 5, which must not exceed 10.1 × u, about an
    // even chance, while at 0 the test always passes.
    if (!(std::sqrt(mSuppression) <= u * 10.1) || gMovementSpeedChart[mMoveSpeed].mFireLevel < 2) return;
    mHastyFire = true;
    const int32_t i = mAntitankShots - 1 < 2 ? mAntitankShots - 1 : 2;
    sLATWMinChance = kLATWMinChance[i];
    GList* units = AllUnits();
    // Armoured targets are searched first; soft targets only for some rocket types, on one draw in
    // three, and only while the firer is spotted.
    Unit* t = units ? static_cast<Unit*>(units->Find(IsLATWArmorTarget, this)) : nullptr;
    const WeaponType w = mAntitankWeapon;
    if (!t && (w == 58 || w == 165 || w == 168 || w == 169) && RandomPair() % 3u == 0 && IsSpottedNow()) {
        sLATWFirerInside = InBuildingTerrain(GetOccupiedTerrain()) ? 1.0f : 0.0f;
        sLATWMinScore = kLATWMinScore[i];
        sLATWMaxRange = gWeaponData[w].mMaxRange * 0.6667f;
        t = units ? static_cast<Unit*>(units->Find(IsLATWSoftTarget, this)) : nullptr;
    }
    if (t) {
        {
            // The swap object lives only for the Fire call inside this block.
            TargetSwap swap(*this, t);
            mAreaTarget = false;
            Fire(kAmmoHEAT, 0);
        }
        MaybePinLATWFirer();
        --mAntitankShots;
        gPacket = true;
    }
    mHastyFire = false;
}

bool Infantry::IsLATWArmorTarget(GObject* member, void* context) {
    auto* c = static_cast<Unit*>(member);
    auto* f = static_cast<Infantry*>(context);
    if (!c->mActive || !c->IsSpottedNow() || c->mSide == f->mSide || !c->IsArmoredVehicle(kKnowTruth, false))
        return false;
    if (std::fabs(c->mX - f->mX) >= 120.0f || std::fabs(c->mY - f->mY) >= 120.0f || !f->CanSee(c, nullptr))
        return false;
    float h = f->GetHitChance(kAmmoHEAT, 0, fire::AsVehicle(c), kKnowTruth, 0);
    // The current target's hit chance counts 1.5 times.
    if (c == f->mTarget) h *= 1.5f;
    if (h < sLATWMinChance) return false;
    // Then comes a random pass with the chance raised by 0.2; the ordered target is accepted after
    // it without the armour test.
    if (!(h + 0.2 > RandomFraction())) return false;
    if (c == f->mOrderedTarget) return true;

    Vehicle* v = fire::AsVehicle(c);
    const bool hullDown = v && v->HullDownTo(f);
    float armour[16] = {}, share[16] = {}, ratio[16] = {};
    int32_t aspect[16] = {};
    bool face[16] = {};
    int32_t n = 0;
    c->AISetArmorValues(kKnowEnemy, f, false, 0.0f, hullDown, armour, aspect, face, share, ratio, &n,
                        gWeaponData[f->mAntitankWeapon].mCalibre);
    // Capped at the 16 entries the arrays hold.
    if (n > 16) n = 16;
    const float d = CombatDistance3D(f, c);
    float sum = 0.0f;
    for (int32_t k = n - 1; k >= 0; --k) {
        if (share[k] == 0.0f) continue;
        const float p = GetPenetration(false, d, f->mAntitankWeapon, kAmmoHEAT, face[k], aspect[k], 1.0f,
                                       nullptr, nullptr, nullptr);
        // Each armour face adds its share by margin; against 100 armour, a penetration of 106 adds
        // all of it, 100 adds three quarters, 96 adds a quarter, and less adds nothing.
        if (p * 0.95f >= armour[k])
            sum += share[k];
        else if (p >= armour[k])
            sum += share[k] * 0.75f;
        else if (p * 1.05f >= armour[k])
            sum += share[k] * 0.25f;
    }
    // Accepted when the penetrating share times the hit chance still meets the minimum.
    return sum * h >= sLATWMinChance;
}

bool Infantry::IsLATWSoftTarget(GObject* member, void* context) {
    auto* c = static_cast<Unit*>(member);
    auto* f = static_cast<Infantry*>(context);
    if (!c->mActive || !c->IsSpottedNow() || c->mUnitType == kUnitAirplane || IsInanimate(c) ||
        c->mSide == f->mSide || c->mSurrendered)
        return false;
    if (std::fabs(c->mX - f->mX) >= 60.0f || std::fabs(c->mY - f->mY) >= 60.0f) return false;
    if (c->IsArmoredVehicle(kKnowTruth, false) || !f->CanSee(c, nullptr)) return false;
    // A firer inside a building skips targets in building terrain.
    if (sLATWFirerInside != 0.0f && InBuildingTerrain(c->GetOccupiedTerrain())) return false;
    const float d = CombatDistance3D(f, c);
    // Targets closer than 15 m are refused, as are those at or beyond the range FirePZFandRG set.
    if (d < 15.0f || d >= sLATWMaxRange) return false;
    const float t =
        c->GetTEMFromLocation(f->mX, f->mY, f->GetZ(), true, false, false, kWClassLightAT, false, nullptr);
    // The score favours large groups in poor cover; 10 enemy men, 4 own men and a TEM of 0.25 give
    // 12.5 - 4 - 10 = -1.5, enough with two or more shots but not with one.
    const float score =
        static_cast<float>(MenLeft(c)) * 1.25f - static_cast<float>(MenLeft(f)) - std::sqrt(t) * 20.0f;
    if (score < static_cast<float>(sLATWMinScore)) return false;
    auto* list = gBattle ? static_cast<UnitList*>(gBattle->mUnits) : nullptr;
    // The target is rejected when LivingUnitIsNearby reports a unit of the firer's affiliation
    // within 15 m of it.
    return !(list && list->LivingUnitIsNearby(c->mX, c->mY, f->GetAffiliation(), 15.0f, nullptr));
}
