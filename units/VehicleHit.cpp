// The two stages of a direct hit on a vehicle: where it strikes (stage
// one, which settles hits on the running gear and the gun) and what the
// shell does against the armour there (stage two).

#include <algorithm>
#include <cmath>

#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/PendingAttack.h"
#include "engine/GOLTA.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/UnitGeometry.h"
#include "units/Vehicle.h"

namespace {

// Uniform random fraction used for the chance rolls below.
float HitFraction() {
    return static_cast<float>(RandomFraction());
}

// Even coin toss, used for each fifty-fifty split in the two stages.
bool HitHeads() {
    return RandomCoin() == 0;
}

// Solid-shot classes; a stopped kinetic round ricochets or shatters, while every other class
// bursts against the armour as blast.
bool IsKinetic(AmmoClass a) {
    return a == kAmmoAP || a == kAmmoTungsten || a == kAmmoAP75;
}

} // namespace

// A null attack counts as an upper-hull hit. Running-gear and gun hits return early without
// writing outAspect or goOn, so only the other locations go on to stage two.
VehicleHitLocation Vehicle::HitStageOne(PendingAttack* a, VehicleAspect* outAspect, bool* goOn) {
    if (!a) return kHitUpperHull;
    const float x = a->mOriginX, y = a->mOriginY;
    float side = 0.0f;
    // Only the side value is kept here; the aspect is worked out again below, once the location is
    // final.
    DetermineAttackAspect(x, y, false, true, &side);
    const VehicleAspect turretAspect = DetermineAttackAspect(x, y, true, true, nullptr);
    // Fire from aircraft is never screened by hull-down cover.
    const bool hullDown = !a->mFromAircraft && HullDownToLocation(x, y);
    // The gun cannot be struck from behind the way it points.
    const VehicleAspect back = Data().mGunArc < 0 ? kAspectFront : kAspectRear;
    const bool gunExposed = turretAspect != back;
    VehicleHitLocation loc = DetermineHitLocation(a->mAmmoClass == kAmmoHE || a->mAmmoClass == kAmmoHE75,
                                                  hullDown, side, gunExposed, a->mHitChance, a);
    if (loc == kHitRunningGear || loc == kHitGun) {
        AddSoundEffectExplosion(0, a->mWeaponType, a->mAmmoClass, mX, mY);
        ResolveExternalDamage(a->GetFirepower(true, nullptr), loc, 1.0f);
        // A gun hit makes an active, unbuttoned crew that is not bailing out close up as if
        // ordered; at scale 15 the delay comes to 0.7–2.0 × 40 × 15, from 420 to 1200.
        if (loc == kHitGun && mActive && !mButtoned && mBailOutCountdown < 0 &&
            CanChangeButtonStatus(nullptr))
            ChangeButton(true, 15);
        return loc;
    }
    // A steeply falling shot can lift a lower-hull hit. The chance is the vertical angle × 0.03,
    // so 10 gives 0.3, and anything above about 33.3 always lifts. It goes to the turret on a coin
    // toss if the turret has armour, else to the upper hull.
    if (loc == kHitLowerHull && !IsFixed()) {
        const float v = VerticalAngle(x, y, a->mOriginZ);
        if (v * 0.03f > HitFraction())
            loc = (Data().mHasTurretArmor && HitHeads()) ? kHitTurret : kHitUpperHull;
    }
    const VehicleAspect aspect =
        DetermineAttackAspect(x, y, loc == kHitTurret, !(IsFixed() && loc == kHitUpperHull), nullptr);
    if (outAspect) *outAspect = aspect;
    if (goOn) *goOn = true;
    return loc;
}

void Vehicle::HitStageTwo(PendingAttack* a, VehicleHitLocation loc, VehicleAspect aspect) {
    if (!a) return;
    // Locations outside the turret-to-hull-deck range are pinned to its nearest end before the
    // armour lookup.
    loc = std::clamp(loc, kHitTurret, kHitHullDeck);
    // Roof and deck have one armour value each: a shell falling on them
    // comes with no aspect of its own.
    if (loc == kHitTurretRoof || loc == kHitHullDeck) aspect = kAspectFront;
    aspect = std::clamp(aspect, kAspectFront, kAspectRear);

    bool shattered = false, partial = false, face = false;
    float strength = 0.0f, ratio = 0.0f, energy = 0.0f, velocity = 0.0f, armour = 0.0f;
    int32_t hardness = 0;
    const bool through = DeterminePenetration(a, loc, aspect, &shattered, &partial, &strength, &ratio,
                                              &energy, &velocity, &hardness, &face, &armour);
    gArmorHitReport.mShotShattered = shattered;

    if (through) {
        // Grade 1 for a narrow defeat of the armour, grade 2 for a clear one: a ratio of 1.1 gives
        // 1, and 1.3 gives 2.
        gArmorHitReport.mPenetrationGrade = ratio < 1.15f ? 1 : 2;
        ResolveInternalDamage(a, loc, ratio, velocity, hardness, face, armour);
        AddSoundEffectExplosion(0, a->mWeaponType, a->mAmmoClass, mX, mY);
        if (gCreditKiller) gCreditKiller->ShoutTankHit(this, true);
    } else {
        if (mActive) {
            float k = GetBasicKill(a->mWeaponType, a->mWeaponClass, a->mAmmoClass, 1.5f, velocity);
            if (partial) k *= strength;
            // Base suppression is 375 × kill + 12.5, halved for a partial penetration.
            float s = 375.0f * k + 12.5f;
            if (partial) {
                // The crew share falls on turret hits, on upper-hull hits of turretless vehicles,
                // and on half of the other upper-hull hits.
                const bool crew = loc == kHitTurret || (loc == kHitUpperHull && (!HasTurret() || HitHeads()));
                const int32_t n = Data().mCrew;
                // A record without crew takes no crew share.
                const float share = n > 0 ? 0.8f * k / static_cast<float>(n) : 0.0f;
                ApplyInternalDamage(false, false, false, share, crew, true, 0.5f, 0.0f, false);
                gArmorHitReport.mPartialPenetration = true;
                s *= 0.5f;
            } else {
                // A quartic in the penetration ratio scales the suppression: about 0.08 at ratio
                // 0, 0.15 at 0.5 and 0.30 at 1.
                const float r = ratio;
                s *= 0.082512f + 0.216129f * r - 0.88774f * r * r + 2.04875f * r * r * r -
                     1.16034f * r * r * r * r;
            }
            AddVehicleSuppression(s, true, false);
        }
        if (IsKinetic(a->mAmmoClass)) {
            gArmorHitReport.mShotBounced = !shattered;
            // Half of the shattered rounds still use the bounce sound, though mShotBounced was
            // already set from the true outcome.
            if (shattered && HitHeads()) shattered = false;
            // Loudness is energy times a factor drawn from 1–2.5 or 0.4–1.0; the thresholds add a
            // step of 0 to 3 to the sound number.
            const float e = HitHeads() ? 1.0f + 1.5f * HitFraction() : 0.4f + 0.6f * HitFraction();
            const float loud = e * energy;
            const int32_t step = loud > 48000000.0f ? 3 : loud > 21500000.0f ? 2 : loud > 3600000.0f ? 1 : 0;
            if (ActionPacket* p = AddSoundEffect(shattered ? 23 : 22)) p->mSoundNumber += step;
            if (a->mPacket) {
                // The low two shell bits are cleared before the ricochet packet is made from this
                // shot's packet, and only when the hook is set.
                a->mPacket->mShellFlags &= static_cast<uint8_t>(~0x03u);
                if (sMakeRicochetPacket) sMakeRicochetPacket(a->mPacket, shattered);
            }
        } else {
            const float fp = 0.35f * a->GetFirepower(false, nullptr);
            const bool frontGun =
                aspect == kAspectFront && (loc == kHitTurret || (loc == kHitUpperHull && !HasTurret()));
            TakeAreaBlastVsArmor(fp, a, false, 0, frontGun ? 2 : 0, loc == kHitLowerHull ? 2 : 0);
            CrewTakeAreaHit(fp, 0, false, false);
            AddSoundEffectExplosion(0, a->mWeaponType, a->mAmmoClass, mX, mY);
            if (gCreditKiller) gCreditKiller->ShoutTankHit(this, false);
        }
        // A tank that is shot at and not yet shaken makes its attacker duck.
        if (gCreditKiller && gCreditKiller->mUnitType == kUnitVehicle && (mTarget || mAreaTarget) &&
            mSuppression < 350.0f) {
            // The cast rests on the vehicle unit-type check above.
            auto* attacker = static_cast<Vehicle*>(gCreditKiller);
            attacker->AddVehicleSuppression(80.0f, false, false);
            attacker->mPacketDirty = true;
        }
    }
    // Any hit, whether it penetrates or not, closes open hatches; at scale 20 the delay runs from
    // 560 to 1600.
    if (mActive && !mButtoned && mBailOutCountdown < 0 && CanChangeButtonStatus(nullptr))
        ChangeButton(true, 20);

    // Sparks are made only for a hit that carried energy, and their heading points to the
    // attacker, or to the shot's origin when there is none.
    if (energy > 0.0f && gBattle) {
        ActionPacket* p = gBattle->CreateActionPacket(0);
        p->mType = kPacketSparks;
        p->mX = mX;
        p->mY = mY;
        p->mZ = GetZ();
        p->mEnergy = energy;
        const float tx = a->mAttacker ? a->mAttacker->mX : a->mOriginX;
        const float ty = a->mAttacker ? a->mAttacker->mY : a->mOriginY;
        p->mHeading = Clamp360(GetHeadingFromXY(tx - mX, ty - mY));
        // Its own side sees the sparks on it; the enemy only while it sees
        // the vehicle (0x02 side 0, the Axis; 0x01 side 1).
        const bool seen = IsSpottedNow();
        // For example, an unseen Allied vehicle gets 0x01 only, while a spotted one gets 0x03.
        p->mSparkFlags =
            static_cast<uint8_t>(((IsAxis() || seen) ? 0x02 : 0) | ((!IsAxis() || seen) ? 0x01 : 0));
    }
}
