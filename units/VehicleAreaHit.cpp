// Blasts, bullets, flames and mines that reach a vehicle from around it,
// the sound of their impact, the vehicle's death and the armour-hit record
// shown in playback.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/BattleMap.h"
#include "battle/PendingAttack.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/RuleContext.h"
#include "units/Vehicle.h"

namespace {

constexpr float kPerFirepower = 0.0036363636f; // 1 / 275
constexpr Terrain kBoatLanding = 37;           // where a boat's riders go down with it

// Narrows RandomFraction to float. Each call draws a fresh number, so every roll below is
// independent of the others.
float AreaHitFraction() {
    return static_cast<float>(RandomFraction());
}

// True when RandomCoin returns 0. Used wherever an even chance decides a flag.
bool AreaHitHeads() {
    return RandomCoin() == 0;
}

// Attacks with these weapon types get no running-gear, gun or flip effects from
// TakeAreaBlastVsArmor.
bool IsAreaHitSpecialWeapon(WeaponType w) {
    return w == 257 || w == 259 || w == 261 || w == 262 || w == 263 || w == 265;
}

} // namespace

// Does nothing outside a battle. Otherwise it queues a sound packet one unit above the ground at
// (x, y). The sound number is 1100, plus ten per length class of the firepower, plus 0 or 1; for
// example, class 2 gives 1120 or 1121.
void MakeAreaHitSound(float firepower, float x, float y) {
    if (!gBattle) return;
    ActionPacket* p = gBattle->CreateActionPacket(0);
    p->mType = kPacketSound;
    p->mX = x;
    p->mY = y;
    p->mZ = GroundHeightAt(x, y) + 1.0f;
    p->mSoundFlags = 0x03;
    p->mPriority = 9;
    p->mSoundNumber = 1100 + 10 * BulletSoundEffectLengthClass(firepower) + RandomCoin();
}

void Vehicle::TakeAreaHit(float fp, int32_t hitValue, PendingAttack* a) {
    // A missing attack or a non-finite firepower leaves the vehicle untouched.
    if (!a || !std::isfinite(fp)) return;
    const VehicleData& d = Data();
    const WeaponClass wc = a->mWeaponClass;
    // The attack's machine-gun penetration counts only when this vehicle is its target. Otherwise
    // it is 0, which sends step 3 to the weakest branch.
    const MGPenetration pen = a->mTarget == this ? a->mMGPenetration : 0;
    if (pen != 0 && !a->mSpecialHit && a->mAttacker)
        fp *= a->mAttacker->GetHitChance(kAmmoAP, 0, this, kKnowTruth, pen);

    if (IsArmoredVehicle(kKnowTruth, false)) {
        // 1. Where it strikes.
        VehicleHitLocation loc;
        VehicleAspect aspect = kAspectFront;
        bool half = false;
        // A roof hit comes from an attack above ground, or from an ordinary attack on an
        // open-topped vehicle from at least 40 degrees above.
        if (a->mAboveGround || (OpenTopStatus(kKnowTruth) > 0 && !a->mSpecialHit &&
                                VerticalAngle(a->mOriginX, a->mOriginY, a->mOriginZ) >= 40.0f)) {
            loc = kHitTurretRoof;
        } else if (a->mSpecialHit && (wc == kWClassTwinGun || wc == kWClassSmallArms)) {
            loc = Random() % 3 == 0 ? kHitTurretRoof : kHitHullDeck; // one number of the generator
        } else {
            float side = 0.0f;
            DetermineAttackAspect(a->mOriginX, a->mOriginY, false, true, &side);
            // Fixed positions weight the hit-location roll by distance to the origin. Everything
            // else uses an even 0.5.
            const float p =
                IsFixed() ? PseudoToHitVersusSlot(DistanceToLocation(a->mOriginX, a->mOriginY)) : 0.5f;
            loc = DetermineHitLocation(false, false, side, false, p, nullptr);
            // Running gear and gun carry no plate here, so they are moved to a hull plate.
            if (loc == kHitRunningGear || loc == kHitGun) loc = IsFixed() ? kHitLowerHull : kHitUpperHull;
            aspect = DetermineAttackAspect(a->mOriginX, a->mOriginY, loc == kHitTurret, true, nullptr);
            // On a fixed position, 90% of frontal upper-hull hits become lower-hull hits, except
            // from small arms and snipers.
            if (IsFixed() && loc == kHitUpperHull && aspect == kAspectFront && wc != kWClassSmallArms &&
                wc != kWClassSniper && Random() % 100 < 90)
                loc = kHitLowerHull;
            // half later halves the crew's hurt in CrewTakeAreaHit. It applies only to small arms
            // or sniper fire from the front, against a vehicle flagged with a forward third MG,
            // when the attack is not from soft cover.
            half = (wc == kWClassSmallArms || wc == kWClassSniper) && aspect == kAspectFront &&
                   !a->mSoftCover && (d.mFlags & kVThirdMGForward);
        }
        // Roof and deck have one armour value each.
        if (loc == kHitTurretRoof || loc == kHitHullDeck) aspect = kAspectFront;

        // 2. The armour there.
        bool face = false;
        int32_t hardness = 0;
        float ratio = 0.0f;
        // Slope counts for every class but flame and AT. The calibre is 13 for penetration grade 3
        // and 8 otherwise. mean is false, so curved plates and skirts are rolled.
        const float arm = CalculateArmorBasis(
            a->mOriginX, a->mOriginY, a->mOriginZ, true, loc, aspect, wc != kWClassFlame && wc != kWClassAT,
            pen == 3 ? 13.0f : 8.0f, 0, kAmmoAP, 5, kKnowTruth, &face, &hardness, &ratio, false, nullptr);
        // 3. What the attack brings against it.
        float p;
        // Against a fixed target, flame brings twice the armour on heads and nothing on tails.
        // Against a mobile target it brings (1 - u^0.1) * 500; for example, u = 0.5 gives about
        // 33.5.
        if (wc == kWClassFlame) {
            if (IsFixed())
                p = AreaHitHeads() ? 2.0f * arm : 0.0f;
            else
                p = static_cast<float>((1.0 - std::pow(RandomFraction(), 0.1)) * 500.0);
        } else if (pen <= 1) {
            // 0.1 falls below the 0.2 jitter threshold, so it stays exact.
            p = 0.1f;
        } else {
            p = GetSmallArmsPenetration(pen, DistanceToLocation(a->mOriginX, a->mOriginY), face, hardness,
                                        ratio);
        }
        // Scales by 0.9 to 1.1. An equal value still counts as through at the next line.
        if (p > 0.2f) p *= 0.9f + 0.2f * AreaHitFraction();
        const bool through = p >= arm;

        if (through) {
            // 4. Through the armour.
            if (wc == kWClassSmallArms) AddSoundEffect(10);
            const float s = fp * kPerFirepower;
            float q;
            // q is the chance of the first internal-damage flag. Small arms, snipers and weak fire
            // on fixed targets get 0. Flame and AT get 0.5. Others get fp * 0.4 / (weight + 60),
            // capped at 0.8; for example, fp 300 and weight 40 give 1.2, capped to 0.8.
            if ((IsFixed() && pen <= 1) || wc == kWClassSmallArms || wc == kWClassSniper)
                q = 0.0f;
            else if (wc == kWClassFlame || wc == kWClassAT)
                q = 0.5f;
            else
                q = std::min(0.8f, fp * 0.4f / (static_cast<float>(d.mWeight) + 60.0f));
            bool k1 = false, k2 = false, k3 = false;
            if (AreaHitFraction() < q) {
                k1 = true;
                // The second flag is certain for flame and AT and 10% likely otherwise. The third
                // flag is a coin toss, but only if the second is set. A fixed target then forces
                // the second flag, after the third has been decided.
                k2 = !((AreaHitFraction() >= 0.1f && wc != kWClassFlame) && wc != kWClassAT);
                k3 = k2 ? AreaHitHeads() : false;
                if (IsFixed()) k2 = true;
            }
            ApplyInternalDamage(k1, k2, k3, s, AreaHitHeads(), false, 1.0f, q, false);
            mFearClock = 0;
        } else {
            // 5. Stopped by the armour; an open crew may still be hurt.
            if (wc == kWClassSmallArms && !IsFixed()) MakeAreaHitSound(fp, mX, mY);
            CrewTakeAreaHit(fp, hitValue, half, wc == kWClassFlame || wc == kWClassAT);
        }
        // 6.
        TakeAreaBlastVsArmor(fp, a, through, pen, 1, 1);
        return;
    }

    // Soft vehicles.
    float c = fp * 0.007f;
    if (d.mFlags & kVLightArmor) c *= 0.5f;
    if (d.mKind == 5) {
        c *= 0.2f;
        if (wc == kWClassSmallArms || wc == kWClassSniper) c *= 0.25f;
    }
    // Sniper fire never takes this branch. It falls through to the strength loss below.
    if (AreaHitFraction() < c && wc != kWClassSniper) {
        if (d.mKind == 5) {
            ApplyInternalDamage(true, false, false, 0.0f, false, false, 1.0f, c, false);
        } else {
            // The roll reuses c as the chance of the second flag. Flame raises it to at least 0.8;
            // other classes keep it within 0.2 to 0.75.
            c = wc == kWClassFlame ? std::max(c, 0.8f) : std::clamp(c, 0.2f, 0.75f);
            bool k2 = false, k3 = false;
            if (AreaHitFraction() < c) {
                k2 = true;
                k3 = AreaHitHeads();
            }
            AddSoundEffect(21);
            ApplyInternalDamage(true, k2, k3, 0.0f, false, false, 1.0f, c, false);
        }
        return;
    }
    // A light-armoured vehicle that escaped the roll takes no further harm.
    if (d.mFlags & kVLightArmor) return;
    // Captures mActive before the damage, so the sound plays only when this hit is the one that
    // kills.
    const bool wasAlive = mActive;
    ApplyInternalDamage(false, false, false, fp * kPerFirepower, false, false, 1.0f, 0.0f, false);
    if (wasAlive && !mActive && wc != kWClassSniper) MakeAreaHitSound(fp, mX, mY);
    // c is still the unmodified chance here, since the modifying branch returned. For example, fp
    // 100 on an unarmoured vehicle gives 280 suppression.
    AddVehicleSuppression(c * 400.0f, false, false);
}

void Vehicle::TakeAreaBlastVsArmor(float fp, PendingAttack* a, bool penetrated, MGPenetration pen,
                                   int32_t weaponMode, int32_t driveMode) {
    // Only vehicles still active take blast effects.
    if (!a || !mActive) return;
    const WeaponClass wc = a->mWeaponClass;
    if (wc == kWClassFlame || wc == kWClassAT || wc == kWClassSniper ||
        IsAreaHitSpecialWeapon(a->mWeaponType))
        return;
    const VehicleData& d = Data();
    if (a->mWeaponType != 253 && !IsFixed()) {
        if (penetrated || wc != kWClassSmallArms) {
            // e grows with firepower and shrinks with weight, with weight floored at 0. For
            // example, fp 200 and weight 30 give 6 / 60 = 0.1. Weapon mode 1 turns that into w =
            // 0.033; drive mode 1 turns it into r = 0.035 after the 0.35 factor.
            const float e = fp * 0.03f / (std::max(0.0f, static_cast<float>(d.mWeight)) + 30.0f);
            float w = weaponMode == 0 ? 0.0f : weaponMode == 1 ? e * 0.33f : e * 2.0f;
            float r = driveMode == 0 ? 0.0f : driveMode == 2 ? e * 5.0f : e;
            r *= 0.35f;
            ModifyByDriveVulnerability(&r, wc == kWClassSmallArms, true);
            r = std::min(r, 0.9f);
            // A mortar or indirect round striking this very vehicle shifts the damage towards the
            // gun. This comes after r's 0.9 cap but before w's 0.3 cap.
            if (a->mHitUnit == this && (wc == kWClassMortar || wc == kWClassIndirect)) {
                r *= 0.25f;
                w *= 2.5f;
            }
            bool damaged = false;
            if (AreaHitFraction() < r) {
                ApplyDamage(kHitRunningGear);
                damaged = true;
            }
            w = std::min(w, 0.3f);
            if (AreaHitFraction() < w) {
                ApplyDamage(kHitGun);
                damaged = true;
            }
            // With no damage, the two chances become suppression, with any mode-2 chance dropped.
            // For example, r 0.035 and w 0.033 give 54.4.
            if (!damaged) {
                if (driveMode == 2) r = 0.0f;
                if (weaponMode == 2) w = 0.0f;
                AddVehicleSuppression((r + w) * 800.0f, false, false);
            }
        } else if (!mImmobile && pen == 3) {
            // Unpierced small arms of grade 3 still reach a mobile vehicle that can move. A third
            // of these reach the gun and the rest the running gear.
            ResolveExternalDamage(fp, Random() % 3 == 0 ? kHitGun : kHitRunningGear,
                                  a->mSpecialHit ? 0.03f : 0.04f);
        }
    }
    // The flip check runs for any class but small arms on vehicles lighter than 110, fixed or not,
    // provided the vehicle is still active after the damage above.
    if (mActive && wc != kWClassSmallArms && d.mWeight < 110 && DetermineFlip(a)) Flip();
}

void Vehicle::CrewTakeAreaHit(float fp, int32_t hitValue, bool half, bool flame) {
    // Fixed or buttoned-up crews are untouched.
    if (IsFixed() || mButtoned) return;
    float s;
    if (flame) {
        s = 0.6f;
    } else {
        // For example, hitValue 4 and fp 275 give 1.2 * 1.0, capped at 0.8.
        s = (static_cast<float>(hitValue) * 0.05f + 1.0f) * fp * kPerFirepower;
        if (half) s *= 0.5f;
        s = std::min(s, 0.8f);
    }
    ApplyInternalDamage(false, false, false, s, true, true, 0.0f, 0.0f, false);
}

void Vehicle::TakeMineHit(bool) {
    if (IsArmoredVehicle(kKnowTruth, false)) {
        ApplyDamage(kHitRunningGear);
        // Strength loss falls with weight. Weight 50 gives 0.12; weight 150 gives 0.
        ApplyInternalDamage(false, false, false, 0.18f - 0.0012f * static_cast<float>(Data().mWeight), false,
                            false, 1.0f, 0.0f, false);
    } else {
        // One coin sets both the second and third flags, so they are either both set or both
        // clear.
        const bool k = AreaHitHeads();
        ApplyInternalDamage(true, k, k, 0.4f, false, false, 1.0f, 1.0f, false);
    }
}

void Vehicle::Die() {
    // Voiding line of sight runs even for a vehicle that is already inactive, because it comes
    // before the mActive check.
    if (mBurning && gBattle && gBattle->mMap) gBattle->mMap->VoidLOS(mX, mY, mSmokeWidth);
    if (!mActive) return;
    // Every animation slot is set to state 2.
    for (int32_t& s : mAnimation)
        s = 2;
    mTurretRate = 0.0f;
    // Turning stops only when the playback speed is zero.
    if (mPlaybackSpeed == 0.0f) mTurnRate = 0.0f;
    JerkSteeringWheel();
    // A kind-5 vehicle sinking on this terrain takes its passengers with it.
    if (Data().mKind == 5 && GetOccupiedTerrain() == kBoatLanding) {
        for (Unit* p : mPassengers)
            if (p) p->Die();
    }
    if (gCreditKiller) {
        // Record 0 names the subtype only when contact is full, and -1 otherwise. Record 1 always
        // names it.
        gCreditKiller->mKillRecords[0].AddVehicleKill(mContactLevel >= kContactFull ? mSubtype : -1);
        gCreditKiller->mKillRecords[1].AddVehicleKill(mSubtype);
    }
    // The credit unit is cleared before the base class runs its own death.
    mCreditUnit = nullptr;
    Unit::Die();
}

void Vehicle::TagArmorHitRecord(ActionPacket* packet) {
    if (!packet) return;
    mHitRecord[0] = packet->mHitLocation;
    mHitRecord[1] = packet->mAspect;
    mHitRecord[2] = packet->mStrengthLost;
    mHitRecord[3] = packet->mPenetrationGrade;
    mHitRecord[4] = 0;
    // Clears every byte before setting the first, so earlier armour flags never linger.
    std::memset(mHitRecordBytes, 0, sizeof mHitRecordBytes);
    mHitRecordBytes[0] = packet->mArmorFlags;
    // Keeps the packet's time slice alongside the record.
    mHitRecordSlice = packet->mTimeSlice;
}
