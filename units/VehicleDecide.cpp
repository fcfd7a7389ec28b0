// The vehicle's decision of one slice: timers, bail-out, target review,
// hatches, the movement and targeting intents and the action they combine
// into, driving or halting, the guns, dust, sound and the turret's rest;
// and the readying of the vehicle at the start of an action phase.

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "units/UnitGeometry.h"
#include "units/Vehicle.h"

namespace {

// The length of one decision slice in seconds. CountDownSlice lowers every timer by this much per
// call, so a timer of 0.03 takes two slices to run out.
constexpr float kDecideSlice = 0.025f; // seconds
constexpr float kDegToRadD = 3.14159265358979f / 180.0f;

// Counts a timer in seconds down by one slice, to exactly 0 at the end.
void CountDownSlice(float& t) {
    // Clamping to 0 instead of subtracting keeps timers from going negative, so callers can test
    // them with an exact "== 0.0f": 0.03 becomes 0.005 and then 0.
    if (t <= kDecideSlice)
        t = 0.0f;
    else
        t -= kDecideSlice;
}

// The battle's slice since the first turn began.
int32_t AbsoluteSlice() {
    // With no battle there is no clock, so the count is 0.
    if (!gBattle) return 0;
    int32_t s = gBattle->mTurn * kSlicesPerTurn;
    // The slice within the current turn is added only while the battle is computing. Between
    // phases the value rests on the turn boundary, turn times kSlicesPerTurn.
    if (gBattle->mComputing && gBattle->mTimeSlice > 0) s += gBattle->mTimeSlice;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Small questions

int32_t Vehicle::SecondGunCode() const {
    // The four flag bits are tested in this order and the first set bit decides the code. 0 means
    // none is set, and the callers in this file only test for nonzero.
    const uint32_t f = Data().mFlags;
    if (f & 0x200000) return 50;
    if (f & 0x400000) return 65;
    if (f & 0x800000) return 50;
    if (f & 0x1000000) return 58;
    return 0;
}

// With no target, no area target and no `any`, there is nothing to fire at, so false. Three or
// more men in the turret also give false. A vehicle with neither a heavy weapon nor a bow gun
// needs this only if it has a coaxial gun and OpenTopStatus is not 2. Every other case gives true.
bool Vehicle::CommanderMustButtonToFire(bool any) {
    if (!mTarget && !mAreaTarget && !any) return false;
    if (NrMenInTurret() >= 3) return false;
    const VehicleData& d = Data();
    // A vehicle whose only weapon is a second, open-mounted gun fights with
    // its hatches open.
    if (!HasHeavyWeapon(kKnowTruth) && d.mBowMG == kSmallArmsNone)
        return d.mCoaxMG != kSmallArmsNone && OpenTopStatus(kKnowTruth) != 2;
    return true;
}

bool Vehicle::ShouldPauseToShoot(float x, float y) {
    // Only a gun with less than half a second of reload left, and not negative, is worth waiting
    // for. For example, a load time of 0.4 passes and 0.6 does not.
    if (mLoadTime < 0.0f || mLoadTime >= 0.5f) return false;
    if (!mUseMainGun || mHoldFireSlices != 0) return false;
    if (!HasHeavyWeapon(kKnowTruth)) return false;
    // A turret must already point within 5 degrees of the spot. A turretless gun only needs the
    // spot in its arc, judged with whether the hull is turning.
    if (HasTurret()) return PointedWithin(ActualHeadFacing(), 5.0f, x, y);
    return InGunArc(x, y, mTurnRate != 0.0f);
}

MovementIntent Vehicle::DecideMovementIntent() {
    // The early returns run in priority order: a vehicle unable to move, or with a shocked driver,
    // is Cannot before any waypoint is looked at.
    if (!CanMovePhysically() || mDriverShockTime != 0.0f) return kMoveIntentCannot;
    if (mNrWaypoints <= 0) return kMoveIntentHold;
    if (mCommandDelay > 0.0f) return kMoveIntentHold;
    const int32_t order = mWaypoints[0].mOrder;
    // Order 14 is the pause that step 15 of ComputeAction later turns back into a movement order.
    if (order == 14) return kMoveIntentHold;
    // A lone rotate waypoint yields to a shot that is nearly ready and already lined up on the
    // target.
    if (mNrWaypoints == 1 && order == kPaceRotate && mTarget && ShouldPauseToShoot(mTarget->mX, mTarget->mY))
        return kMoveIntentHold;
    if (order == 13) {
        // A knocked-out weapon makes the halt-to-shoot order pointless, so all waypoints and the
        // pause counter are dropped.
        if (mWeaponKnockedOut) {
            mNrWaypoints = 0;
            mPauseCounter = 0;
            return kMoveIntentHold;
        }
        return mCrewShockTime != 0.0f ? kMoveIntentHold : kMoveIntentHaltToShoot;
    }
    if (order != 12) return kMoveIntentMove;
    // Only every 13th slice pays for the sight and hull-down checks. Once the waypoint is both
    // visible and hull-down from here, the movement orders are cancelled and the vehicle holds
    // where it stands.
    if (mSliceCount % 13 == 0 && CanSeeLocation(mWaypoints[0].mX, mWaypoints[0].mY) &&
        HullDownToLocation(mWaypoints[0].mX, mWaypoints[0].mY)) {
        CancelMovementOrders();
        return kMoveIntentHold;
    }
    return kMoveIntentMove;
}

TargetingIntent Vehicle::DecideTargetingIntent(MovementIntent m) {
    // An area target always gives Shoot. A point target is raised to Engage in only two
    // situations: a steady, holding vehicle with ordnance facing an anti-armour target, or a
    // vehicle halting to shoot at an anti-armour or armoured target. Even then it needs ammunition
    // to choose. A turretless vehicle engages any armoured target worth more than 50 points
    // outright. Otherwise the harm estimate decides, with 0.15 as the threshold.
    if (mWeaponKnockedOut && !HasFunctioningMG(false)) return kTargetIntentNone;
    if (mAreaTarget) return kTargetIntentShoot;
    Unit* target = mTarget;
    if (!target) return kTargetIntentNone;
    const bool shockFree = mCrewShockTime == 0.0f && HasOrdnance(false, true) && m == kMoveIntentHold &&
                           target->HasAntiArmorWeapon(false);
    const bool halting = m == kMoveIntentHaltToShoot &&
                         (target->HasAntiArmorWeapon(false) || target->IsArmoredVehicle(kKnowEnemy, false));
    if (!shockFree && !halting) return kTargetIntentShoot;
    const AmmoClass a = ChooseAmmo(target, false);
    if (a == kAmmoNone) return kTargetIntentShoot;
    if (!HasTurret() && target->IsArmoredVehicle(kKnowTruth, false) &&
        target->GetVPValue(false, kKnowEnemy) > 50.0f)
        return kTargetIntentEngage;
    // Weighed at speed 0; the moving flag stays as it is.
    const float speed = mPlaybackSpeed;
    // Speed is put back right after the estimate, so nothing outside this call sees the zero.
    mPlaybackSpeed = 0.0f;
    const float h = AIGetAbilityToHarmAsNumber(target, a, false, true, false, kKnowTruth, kKnowEnemy, false);
    mPlaybackSpeed = speed;
    return h >= 0.15f ? kTargetIntentEngage : kTargetIntentShoot;
}

VehicleAction Vehicle::CombineIntents(TargetingIntent t, MovementIntent m) {
    // The clamps keep t inside the table's three rows. An m outside Cannot through Move never
    // reaches the table.
    if (t > kTargetIntentEngage) t = kTargetIntentEngage;
    if (t < kTargetIntentNone) t = kTargetIntentNone;
    if (m > kMoveIntentMove || m < kMoveIntentCannot)
        return t == kTargetIntentNone ? kActionIdle : kActionHaltEngage;
    static const VehicleAction kTable[3][4] = {
        {kActionIdle, kActionIdle, kActionMove, kActionMove},
        {kActionHaltEngage, kActionHoldFire, kActionMoveFire, kActionMoveFire},
        {kActionHaltEngage, kActionHaltToShoot, kActionHaltToShoot, kActionMoveFire},
    };
    // The table is indexed by targeting intent and then movement intent. For example, a target
    // intent of None with Cannot gives Idle, and Engage with Move gives MoveFire.
    VehicleAction a = kTable[t][m];
    if (t != kTargetIntentShoot || m < kMoveIntentHaltToShoot) return a;
    // Machine guns alone halt against a rifle squad (it carries charges) at
    // a middle distance under a careful advance.
    if (mNrWaypoints <= 0 || mWaypoints[0].mOrder != 11) return a;
    if (HasHeavyWeapon(kKnowTruth) || !HasFunctioningMG(false)) return a;
    Unit* target = mTarget;
    if (!target || target->mUnitType != kUnitInfantry) return a;
    if (!gInfantryData[target->mSubtype].mIsSquad || !target->InGoodOrder()) return a;
    const float d = Distance3D(this, target);
    // Both ends are tested as written: a squad at exactly 40 keeps the table's action, and one at
    // exactly 125 makes the vehicle halt. The target must also lie within 30 degrees of the hull's
    // heading.
    if (d <= 40.0f || d > 125.0f) return a;
    if (!PointedWithin(mHeading, 30.0f, target->mX, target->mY)) return a;
    return kActionHaltEngage;
}

bool Vehicle::WantsToRotateBodyAtStop(VehicleAction a) {
    // The aim point is the target's position when there is one, and the area target's point
    // otherwise.
    float x = mAreaTargetX, y = mAreaTargetY;
    Unit* target = mTarget;
    if (target) {
        x = target->mX;
        y = target->mY;
    }
    if (!CaresAboutFacing() || !CanMovePhysically()) return false;
    if (mAimPause > 0.0f) return false; // the gun still recoils from its shot
    if (mNrWaypoints > 0 && mCommandDelay > 0.0f) return false;
    // Only the two stopped-with-a-target actions ever turn the hull. A shot that
    // ShouldPauseToShoot is waiting on is not spoiled by a turn.
    if (a != kActionHoldFire && a != kActionHaltToShoot) return false;
    if (ShouldPauseToShoot(x, y)) return false;
    const bool turning = mTurnRate != 0.0f;
    if (!InGunArc(x, y, turning)) return true;
    if (target && target->mUnitType != kUnitAirplane) {
        const float d = DistanceToLocation(x, y);
        // While the hull is already turning, the ranges are 20 larger and the angle tolerance is
        // tighter. A turn that has started therefore runs on to within 11.5 degrees, instead of
        // stopping at the 17.5 degrees that would not start one.
        const float nearRange = turning ? 160.0f : 140.0f;
        bool mustFace = d < nearRange;
        if (!mustFace) {
            const bool known = target->HasOrdnance(false, true) || target->VisibleToPlayer(false) >= 3;
            mustFace = known && target->HasAntiArmorWeapon(false) && target->InRange(d, false, 1.25f);
        }
        if (!mustFace && !target->IsArmoredVehicle(kKnowEnemy, false))
            mustFace = d < (turning ? 260.0f : 240.0f) && NrBowMGsReady() > 0;
        if (mustFace && !PointedWithin(mHeading, turning ? 11.5f : 17.5f, x, y)) return true;
    }
    // A ready bow gun of class 4 turns the hull toward any non-air point closer than 150, even
    // when no other rule asks for it.
    if (Data().mBowMG != kSmallArmsNone && gSmallArmsData[Data().mBowMG].mMGClass == 4 &&
        NrBowMGsReady() > 0 && (!target || target->mUnitType != kUnitAirplane) && DistanceToLocation(x, y) < 150.0f)
        return true;
    // Vehicles with a second gun code face a point target to within 15 degrees.
    if (SecondGunCode() != 0 && target && !PointedWithin(mHeading, 15.0f, x, y)) return true;
    return false;
}

void Vehicle::HandleBog() {
    if (!mBogged || mImmobile) return;
    const int32_t e = BaseExperience();
    const double r = RandomFraction();
    // The chance per call grows with experience. At experience 3 it is (0.01 + 0.006) × 0.025 =
    // 0.0004.
    if (r >= (0.01 + 0.002 * e) * 0.025) return;
    // Once the vehicle comes out of the bog, the odds of ending immobilised are 1 in e+2, so 1 in
    // 5 at experience 3. The rest of the time it is simply freed. Either outcome raises gPacket.
    if (RandomPick(static_cast<uint32_t>(e + 2)) == 0) {
        mImmobile = true;
        AddSoundEffect(21);
        CancelMovementOrders();
    } else {
        mBogged = false;
    }
    gPacket = true;
}

// ---------------------------------------------------------------------------
// The start of an action phase

void Vehicle::PrepareForAction() {
    Unit::PrepareForAction();
    mMGTypeInUse = kSmallArmsNone;
    mManeuverTried = false;
    mButtonChangedThisTurn = false;
    // Both clocks start at a random point. The roof mortar's 400-slice cycle and the sound's
    // countdown (due once, within the first 40 slices) therefore do not fall on the same slice for
    // every vehicle.
    mSmokeMortarClock = static_cast<int32_t>(RandomPair() % 400u);
    mMoveSoundCountdown = static_cast<int32_t>(RandomPair() % 40u);
    if (!mActive && mBurning) AddSoundEffect(5);
    // A target kept from the last phase is dropped when the vehicle reads back as not buttoned,
    // the commander must button to fire, and the target cannot be seen.
    if (mTarget && mTarget == mPreviousTarget) {
        bool buttoned = true;
        if (CanChangeButtonStatus(&buttoned) && !buttoned && CommanderMustButtonToFire(false) &&
            !CanSee(mTarget, nullptr))
            SetTarget(nullptr);
    }
    if (mPlaybackSpeed != 0.0f && mNrWaypoints > 0 && !mMovingAtFlush) {
        // A stub waypoint one slice's travel ahead keeps the replay of a
        // vehicle already under way from starting at a standstill.
        const Destination first = mWaypoints[0];
        // The copy shifts the waypoints up by one. When the list is full the last waypoint falls
        // off: with 3 waypoints, entries 0 to 2 move to 1 to 3 and the count becomes 4.
        const int32_t n = std::min(mNrWaypoints, kMaxWaypoints - 1);
        for (int32_t i = n; i > 0; --i)
            mWaypoints[i] = mWaypoints[i - 1];
        mNrWaypoints = n + 1;
        float h = mHeading;
        // A reversing first order puts the stub behind the vehicle, so the stub's heading is
        // flipped.
        if (first.mOrder == kPaceReverse) h += 180.0f;
        const float s = std::fabs(mPlaybackSpeed);
        Destination& d = mWaypoints[0];
        d.mX = mX + std::cos(h * kDegToRadD) * s;
        d.mY = mY + std::sin(h * kDegToRadD) * s;
        d.mZ = first.mZ;
        d.mOrder = first.mOrder;
        d.mOnBuildingLevel = first.mOnBuildingLevel;
        d.mKind = 0; // neither a leg's end nor a path point
        d.mHide = 0;
    }
}

// ---------------------------------------------------------------------------
// One slice

void Vehicle::ComputeAction() {
    const VehicleData& data = Data();
    bool endPause = false;
    bool engaged = false;

    // 1. Shock timers: a crew of one cannot shake off its shock.
    const bool shockedBefore = mCrewShockTime != 0.0f || mDriverShockTime != 0.0f;
    // The crew's shock counts down only while more than one man is left unhurt. The driver's
    // counts down regardless.
    if (mCrewShockTime != 0.0f && data.mCrew - mCasualties > 1) CountDownSlice(mCrewShockTime);
    if (mDriverShockTime != 0.0f) CountDownSlice(mDriverShockTime);
    // gPacket is raised only when the shocked state flips, for example in the slice a last timer
    // reaches 0.
    if (shockedBefore != (mCrewShockTime != 0.0f || mDriverShockTime != 0.0f)) gPacket = true;

    // 2. A covered arc the unit may no longer keep.
    if (mCoveredArc && !CanDoOrder(mArcKind ? 46 : 45)) CancelCoveredArc();

    // 3.
    const bool wasMoving = mPlaybackSpeed != 0.0f || mTurnRate != 0.0f;
    if (mHoldFireSlices > 0) --mHoldFireSlices;

    Unit* target = nullptr;
    float tx = 0.0f, ty = 0.0f;
    bool havePoint = false;
    VehicleAction action = kActionIdle;
    MovementIntent m = kMoveIntentCannot;
    TargetingIntent t = kTargetIntentNone;

    if (mBailOutCountdown >= 0) {
        // 4. The crew is leaving: the vehicle only coasts.
        MoveProblemVehicle();
        // A countdown of 1 reaches 0 in this slice, so the crew bails out now. The countdown is
        // set to -1 so this branch is not entered again, and the kill credit is set only for the
        // length of the call.
        if (--mBailOutCountdown < 1) {
            mBailOutCountdown = -1;
            gCreditKiller = mCreditUnit;
            BailOut(mBailOutFlag, false);
            gCreditKiller = nullptr;
        }
        // Jumping to the dust step skips the intents, the guns and the target review, but keeps
        // dust, the pause, turret bounds, sound, animation and timers running.
        goto dust;
    }

    // 5. Immobilised: fight on while there is something to fight with.
    if (mImmobile && !mDugIn) {
        const bool fixed = data.mKind == 6;
        // A vehicle of kind 6 tolerates one more suppression band and fights even without a
        // working gun.
        const bool fights = !mWeaponKnockedOut && SuppressionBand() < (fixed ? 6 : 5) &&
                            (HasHeavyWeapon(kKnowTruth) || HasFunctioningMG(false) || fixed);
        if (!fights) {
            BeginToBailOut(0.0f, false);
            MoveProblemVehicle();
            goto dust;
        }
    }

    // 6. Target review.
    if (mCrewShockTime == 0.0f) {
        engaged = AIMaySwitchToNewTarget(false);
        target = mTarget;
        // Every 40th slice, an armoured vehicle whose turret is on an anti-armour target within 5
        // degrees, while its hull is more than 22.5 degrees off, weighs whether the target
        // threatens it.
        if (mSliceCount % 40 == 0 && CanMovePhysically() && IsArmoredVehicle(kKnowTruth, false) && target &&
            target->HasAntiArmorWeapon(false) &&
            PointedWithin(ActualHeadFacing(), 5.0f, target->mX, target->mY) &&
            !PointedWithin(mHeading, 22.5f, target->mX, target->mY)) {
            bool react = false;
            const AmmoClass ta = target->ChooseAmmo(this, false);
            const float t1 = target->AIGetAbilityToHarmAsNumber(this, ta, false, true, true, kKnowEnemy,
                                                                kKnowTruth, false);
            if (t1 >= 0.2f) {
                // How the target would fare against the hull turned to it.
                const float heading = mHeading;
                const float bearing = mTurretBearing;
                // The hull is pretended to face the target, plus 10 degrees, with the turret
                // straight ahead. Both values are restored before anything else reads them.
                mHeading = heading + AspectToLocation(target->mX, target->mY, false, true) + 10.0f;
                mTurretBearing = 0.0f;
                const float t2 = target->AIGetAbilityToHarmAsNumber(this, ta, false, true, true, kKnowEnemy,
                                                                    kKnowTruth, false);
                mHeading = heading;
                mTurretBearing = bearing;
                // For example, t1 = 0.9 and t2 = 0.27 give 0.9 > 0.81, so the vehicle reacts.
                react = t2 < 0.25f || t1 > 3.0f * t2;
            }
            if (!react && mAmmoClassInUse != kAmmoNone && !mWeaponKnockedOut && SecondGunCode() != 0 &&
                (mAmmo[6] > 0 || mAmmo[7] > 0)) {
                const float a = AIGetAbilityToHarmAsNumber(target, mAmmoClassInUse, false, true, true,
                                                           kKnowTruth, kKnowEnemy, false);
                // When the current ammunition does little, ammunition classes 6 and 7 are tried.
                // If either is much better, the vehicle reacts too.
                if (a < 0.2f) {
                    float best = 0.0f;
                    for (AmmoClass c = 6; c <= 7; ++c)
                        if (mAmmo[c] > 0)
                            best = std::max(best, AIGetAbilityToHarmAsNumber(target, c, false, true, true,
                                                                             kKnowTruth, kKnowEnemy, false));
                    react = best > 0.4f || best > 3.0f * a;
                }
            }
            // 40 slices is one second in which the main gun does not fire and ShouldPauseToShoot
            // answers false.
            if (react) mHoldFireSlices = 40;
        }

        // c. A soft target not worth the gun.
        if (mAimTime >= 0.2f && mAimTime < 0.225f && mLoadTime == 0.0f && target && mUseMainGun &&
            (InMotion() || target->InMotion())) {
            if (!target->IsArmoredVehicle(kKnowEnemy, false) && !target->HasOrdnance(false, true) &&
                HasOrdnance(true, true) && ChooseAmmo(target, false) != kAmmoCanister) {
                // The search is asked afresh; kept, the target keeps its
                // aim, shot count, ranging and hold count.
                const float aim = mAimTime;
                const int16_t alert = mAlertCount; // drawn anew by the search
                const auto shots = mShotsAtTarget;
                const int16_t ranging = mAcquisition;
                const bool dead = mTargetDead;
                SetTarget(nullptr);
                AIMaySwitchToNewTarget(true);
                // The result is either the same target with its saved state, or no target at all:
                // a different pick is dropped and the alert count raised by 120.
                if (mTarget == target) {
                    mAimTime = aim;
                    mAlertCount = alert;
                    mShotsAtTarget = shots;
                    mAcquisition = ranging;
                    mTargetDead = dead;
                } else if (mTarget) {
                    SetTarget(nullptr);
                    AddToAlertCount(120);
                }
                target = mTarget;
            }
        }

        // d. Hatches.
        bool buttoned = true;
        if (CanChangeButtonStatus(&buttoned)) {
            if (!buttoned && CommanderMustButtonToFire(false)) {
                ChangeButton(false, 15);
            } else if (buttoned && mButtonDelay == 0 && !mButtonChangedThisTurn &&
                       !CommanderMustButtonToFire(false)) {
                // At experience 4 the period is 200 slices, that is 5 seconds. At experience 9 the
                // period is 0, and the test before the modulo skips the roll.
                const int32_t period = (9 - GetEffectiveExperience(kLeadCommand)) * 40;
                if (period != 0 && mSliceCount % period == 0 && !EnemyInfantryWithin(150.0f)) {
                    float p = 0.0f;
                    float d = 0.0f;
                    if (!HasVehicleRadio() && (mHQ || PlatoonSubordinate(true)))
                        p = 1.0f;
                    else if (mTarget && (d = DistanceToLocation(mTarget->mX, mTarget->mY)) > 800.0f)
                        p = 0.2f + 0.0008f * (std::min(d, 1800.0f) - 800.0f);
                    else
                        p = CommanderMustButtonToFire(true) ? 0.2f : 0.1f;
                    // Suppression scales the chance down by 1/350 per point, so a suppression of
                    // 175 halves it.
                    p *= 1.0f - mSuppression * 0.00285714286f;
                    if (RandomFraction() < p) ChangeButton(false, 0);
                }
            }
        }

        // e. A pause that has nothing left to wait for.
        if (FirstOrder(*this) == 14 &&
            ((mCommandDelay == 0.0f && engaged && !mTarget) || mWeaponKnockedOut || !HasFunctioningWeapon()))
            endPause = true;
    }

    // 7.
    if (mSliceCount % 10 == 0 && InMotion()) Tilt(false);

    // 8.
    target = mTarget;
    // havePoint stays false when there is neither a target nor an area target. That keeps the
    // turret and the gun from aiming at the zeroed point.
    if (target) {
        tx = target->mX;
        ty = target->mY;
        havePoint = true;
    } else if (mAreaTarget) {
        tx = mAreaTargetX;
        ty = mAreaTargetY;
        havePoint = true;
    }

    // 9. Intents.
    m = DecideMovementIntent();
    // A knocked-out weapon cannot halt to shoot, so the waypoints are cleared here as well.
    if (mWeaponKnockedOut && m == kMoveIntentHaltToShoot) {
        m = kMoveIntentHold;
        mNrWaypoints = 0;
    }
    t = DecideTargetingIntent(m);
    action = CombineIntents(t, m);
    // A turret vehicle told to halt and engage a target more than 90 degrees off drops that
    // target. The intents are then decided again with only the area target.
    if (m == kMoveIntentHaltToShoot && action == kActionHaltEngage && HasTurret() && mTarget &&
        AspectTo(mTarget, true, true) > 90.0f) {
        SetTarget(nullptr);
        target = nullptr;
        havePoint = mAreaTarget;
        tx = mAreaTargetX;
        ty = mAreaTargetY;
        t = DecideTargetingIntent(m);
        action = CombineIntents(t, m);
        gPacket = true;
    }

    // 10. Move or halt.
    if ((!mImmobile && !mBogged && mDriverShockTime == 0.0f) || mPlaybackSpeed == 0.0f) {
        if (action == kActionMove || action == kActionMoveFire) {
            Move();
            // While moving and not engaged, a turret covers its arc's face point.
            if (!engaged && mCoveredArc && mCrewShockTime == 0.0f && HasTurret() && SuppressionBand() < 5) {
                float ax = 0.0f, ay = 0.0f;
                CoveredArcFacePoint(&ax, &ay);
                RotateTurretToward(ax, ay);
            }
        } else {
            Stop(false);
            if (engaged && WantsToRotateBodyAtStop(action))
                RotateBodyToward(tx, ty, data.mGunToRear < 0);
            else
                StopBodyRotation();
            if (m == kMoveIntentCannot && mCoveredArc && mCrewShockTime == 0.0f && SuppressionBand() < 5) {
                float ax = 0.0f, ay = 0.0f;
                CoveredArcFacePoint(&ax, &ay);
                if (HasTurret()) {
                    RotateTurretToward(ax, ay);
                    t = kTargetIntentShoot;
                } else if (CanMovePhysically()) {
                    RotateBodyToward(ax, ay, false);
                } else if (data.mKind != 6) {
                    const float b = ActualHeadFacing() * kDegToRadD;
                    if (InCoveredArc(mX + std::cos(b), mY + std::sin(b), nullptr, nullptr))
                        CancelCoveredArc();
                }
            }
            // The bog roll happens only in the stopped branch.
            HandleBog();
        }
    } else {
        MoveProblemVehicle();
    }

    // 11. The coaxial gun aims with the main gun.
    if ((data.mFlags & 0x40000) && mTarget && mTurnRate == 0.0f &&
        PointedWithin(ActualHeadFacing(), 0.4f, mTarget->mX, mTarget->mY))
        AimAndElevate(false);

    // 12.
    FireMachineGuns();

    // 13. The main gun.
    if (mCrewShockTime == 0.0f) {
        if (mAimPause == 0.0f) {
            // Actions ordered below HaltEngage free the turret. So does a knocked-out weapon, or
            // having no point to aim at.
            if (action < kActionHaltEngage || mWeaponKnockedOut || !havePoint) {
                // Free as it stands now: a vehicle that bogged in this
                // slice's move keeps its turret where it is.
                if (mWeaponKnockedOut || (CanMovePhysically() && (InMotion() || mTurnRate != 0.0f)))
                    mTurretToFront = true;
                // A turret that is not sent home stops its traverse, raising gPacket only on the
                // slice it stops.
                if (mTurretToFront) {
                    ResetTurretRotation();
                } else if (mTurretRate != 0.0f) {
                    mTurretRate = 0.0f;
                    gPacket = true;
                }
            } else {
                RotateTurretToward(tx, ty);
            }
        }
        if (mLoadTime != 0.0f) {
            CountDownSlice(mLoadTime);
            // gPacket is raised once, in the slice the gun finishes loading.
            if (mLoadTime == 0.0f) gPacket = true;
        }
        target = mTarget;
        // The gun fires only when it is loaded, not held, has a point, the hull is not turning,
        // and the turret is within 0.4 degrees of the point.
        const bool fires = (target || mAreaTarget) && mTurnRate == 0.0f && mUseMainGun &&
                           !mWeaponKnockedOut && mLoadTime == 0.0f && HasHeavyWeapon(kKnowTruth) &&
                           mHoldFireSlices == 0 && havePoint &&
                           PointedWithin(ActualHeadFacing(), 0.4f, tx, ty) &&
                           !(target && target->mUnitType == kUnitInanimate);
        if (fires) {
            AimAndElevate(true);
            // Aimed on the move: the shot counts as fired on the move.
            if (mPlaybackSpeed != 0.0f) mIsMoving = true;
            AmmoClass c = kAmmoNone;
            // AIWantsToFire chooses the ammunition class in c. A zero aim time means the aim is
            // complete.
            if (mAimTime == 0.0f && AIWantsToFire(&c) && c != kAmmoNone && AllowedToTarget()) {
                // The shot restarts the aim clock, which clears the moving flag.
                Fire(c, 0);
                WeaponClass wc = kWClassSmallArms;
                GetWeaponInfo(nullptr, &wc, kKnowTruth);
                if (c == 0 && wc == kWClassFlame) {
                    const int32_t n = FlameConsumption(DistanceToLocation(tx, ty));
                    // Flame fuel is spent by distance and floored at 0. For example, 3 left and a
                    // cost of 5 leave 0.
                    mAmmo[0] = static_cast<uint16_t>(std::max(0, mAmmo[0] - n));
                } else {
                    TickAmmo(c);
                }
                engaged = true;
                const bool anyRounds = mAmmo[0] || mAmmo[1] || mAmmo[2] || mAmmo[3] || mAmmo[6] || mAmmo[7];
                // Once every round slot is empty, or the last smoke round is gone, the target is
                // cancelled.
                if ((mTarget && !anyRounds) || (c == kAmmoSmoke && mAmmo[kAmmoSmoke] == 0))
                    CancelTarget(false, false);
                if (FirstOrder(*this) == 14) {
                    endPause = true;
                    // A shot ends a pause, but the vehicle waits at least 2.5 seconds before
                    // moving on.
                    mCommandDelay = std::max(mCommandDelay, 2.5f);
                }
            }
        }
        // The close-defence mortar on the roof.
        if (data.mSpecialEquipment == 3 && ++mSmokeMortarClock > 399) {
            mSmokeMortarClock = 0;
            const int32_t e = BaseExperience();
            if (static_cast<int32_t>(RandomPair() % 100u) < (e + 1) * 15) NahvertGW();
        }
    }

// The bail-out and the immobilised vehicles jump here as well.
dust:
    // 14. Dust behind a moving vehicle.
    if (mSliceCount % 8 == 0 && (InMotion() || mTurnRate != 0.0f) && gBattle) {
        Map* map = gBattle->mMap;
        const Terrain ground = map ? map->GetTerrain(mX, mY, false) : 0;
        float d = gBattle->Dusty(ground, 0);
        const int32_t now = AbsoluteSlice();
        const float dx = mX - mDustX, dy = mY - mDustY;
        // Each puff sets mDustSlice 2400 slices ahead. The next puff comes once 2080 slices have
        // passed, or once the vehicle is more than 15 units from the last puff.
        if (d != 0.0f && (now + 320 > mDustSlice || dx * dx + dy * dy > 15.0f * 15.0f)) {
            // Small hulls raise less dust: a hull figure of 10 gives 0.7 of it, and 0 gives 0.4.
            if (data.mHullFigure < 20.0f) d *= 0.4f + 0.03f * data.mHullFigure;
            gBattle->MakeSmokePacket(mX, mY, -4.0f, d);
            mDustX = mX;
            mDustY = mY;
            mDustSlice = now + 2400;
        }
    }

    // 15. The pause is over: on to the waypoint, backing when it lies behind.
    if (endPause && mNrWaypoints > 0 && mWaypoints[0].mOrder == 14) {
        const Destination& w = mWaypoints[0];
        const float off = AspectToLocation(w.mX, w.mY, false, true);
        // A waypoint more than 90 degrees off the hull is reached by backing up.
        mWaypoints[0].mOrder = off > 90.0f ? kPaceReverse : kPaceDefaultMove;
    }

    // 16.
    KeepTurretInBounds();

    // 17. The engine's sound.
    {
        const bool moving = mPlaybackSpeed != 0.0f || mTurnRate != 0.0f;
        const bool due = mMoveSoundCountdown == 0;
        --mMoveSoundCountdown;
        // The countdown hits 0 once, at its random start, and then goes negative. After that, only
        // a change between moving and still replays the sound.
        if (due || moving != wasMoving) {
            AddSoundEffectMove(moving);
            // A vehicle with a heavy weapon that starts moving raises its alert count to 1200.
            if (moving && HasHeavyWeapon(kKnowTruth)) mAlertCount = 1200;
        }
    }

    // 18. Animation.
    if (!engaged) {
        // Without an engagement each animation is set to 2, and gPacket is raised only for those
        // that change.
        for (int32_t& a : mAnimation) {
            if (a != 2) {
                a = 2;
                gPacket = true;
            }
        }
    } else {
        SetFiringAnimation();
    }

    // 19. The turret's rest.
    if (InMotion()) {
        // Motion clears the hold, so the turret's rest applies only when stopped.
        mTurretHoldSlices = 0;
    } else if (IsArmoredVehicle(kKnowTruth, false) && HasOrdnance(false, true) && mTarget &&
               mTarget->HasAntiArmorWeapon(false) &&
               mTarget->InRange(DistanceToLocation(mTarget->mX, mTarget->mY), false, 1.3f)) {
        // 6800 slices is 170 seconds in which the turret stays trained on the threat.
        mTurretHoldSlices = 6800;
        mTurretToFront = false;
    } else if (mTurretHoldSlices < 1) {
        // Once the hold has run out, a mobile vehicle sends its turret home.
        if (CanMovePhysically()) mTurretToFront = true;
    } else {
        --mTurretHoldSlices;
    }

    // 20.
    if (mButtonDelay > 0) --mButtonDelay;
    // While a vehicle both moves and turns, gPacket is raised every 8th slice.
    if (mSliceCount % 8 == 0 && mPlaybackSpeed != 0.0f && mTurnRate != 0.0f) gPacket = true;
}

bool Vehicle::EnemyInfantryWithin(float range) {
    if (!gBattle || !gBattle->mUnits) return false;
    UnitList* units = gBattle->mUnits;
    // The visibility query takes a boolean side, and true is passed when this vehicle's side is 0.
    const bool side = mSide == 0; // true: the Allies look
    for (int32_t i = 0; i < units->GetCount(); ++i) {
        Unit* u = units->GetUnit(i);
        if (!u || !u->mActive || u->mSide == mSide || u->mUnitType != kUnitInfantry) continue;
        if (u->VisibleToSide(side, false) == kContactNone) continue;
        // The first active enemy infantry unit that this side can see, at a distance up to and
        // including range, answers true.
        if (DistanceToLocation(u->mX, u->mY) <= range) return true;
    }
    return false;
}
