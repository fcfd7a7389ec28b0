// What a decided hit does to a vehicle: the kill chance of a penetration,
// crew and rider losses, fire and explosion, damage to the gun and the
// running gear, suppression, overturning by a blast and the bail-out.

#include <algorithm>
#include <cmath>

#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/PendingAttack.h"
#include "engine/GOLTA.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/Infantry.h"
#include "units/Vehicle.h"

// Turns a decided hit into its effects on a vehicle. ResolveInternalDamage scores a penetration: a
// sound banded by energy, a kill or part-damage roll (GetBasicKill, or fixed odds for the special
// weapons), a per-crew casualty chance, and rolls for fire and explosion. It hands the outcome to
// ApplyInternalDamage, which rolls crew and rider losses, decides bail-out or death, shuts
// hatches, and may queue the vehicle's own explosion as a new attack. ApplyDamage,
// ResolveExternalDamage, AddVehicleSuppression, DetermineFlip, Flip and BeginToBailOut change the
// same vehicle members and mark mPacketDirty or gPacket so the change reaches the next packet;
// gArmorHitReport collects gun and immobilisation flags.
ArmorHitReport gArmorHitReport;
void (*Vehicle::sMakeRicochetPacket)(ActionPacket* shell, bool shattered) = nullptr;

namespace {

// Weapon types that take the fixed-odds branch of ResolveInternalDamage instead of GetBasicKill;
// when one of them fails to kill, the crew loses nobody.
bool IsDamageSpecialWeapon(WeaponType w) {
    return w == 257 || w == 259 || w == 261 || w == 262 || w == 263 || w == 265;
}

float DamageRandomFraction() {
    return static_cast<float>(RandomFraction());
}

// A coin toss: true when RandomCoin returns 0.
bool DamageHeads() {
    return RandomCoin() == 0;
}

// A rider's share of a hit on its carrier.
void PassengerHit(Unit* passenger, float chance) {
    // Null riders and riders that are not infantry take nothing.
    if (passenger && passenger->mUnitType == kUnitInfantry)
        static_cast<Infantry*>(passenger)->TakeInternalPassengerHit(chance);
}

// Out-of-range weapons read 0 and any table value below 1 is raised to 1, so the result never
// shrinks a twin gun's factor.
float KillMultiplier(WeaponType w) {
    const float k = w >= 0 && w < kWeaponCount ? gWeaponData[w].mKillMultiplier : 0.0f;
    return std::max(1.0f, k);
}

float ShellMassOf(WeaponType w, AmmoClass a) {
    return gAmmoData[AmmoTypeInUse(0, w, a, nullptr)].mShellMass;
}

} // namespace

// Returns the chance that a penetration kills. Example, non-HEAT: overmatch 1.2, velocity 600,
// shell mass 6, weight 30 gives q = 100, x = 4.8, k1 ≈ 2.69, k2 ≈ 0.257, kill ≈
// 0.0085·10·2.69·0.257 ≈ 0.059.
float Vehicle::GetBasicKill(WeaponType weapon, WeaponClass wclass, AmmoClass ammo, float overmatch,
                            float velocity) {
    // A non-finite overmatch counts as 1, which makes q and x zero and so the kill chance zero.
    const float n = std::isfinite(overmatch) ? std::clamp(overmatch, 1.0f, 999.0f) : 1.0f;
    const bool hollow = ammo == kAmmoHEAT;
    // HEAT ignores velocity and takes 2000 in the same formula: overmatch 2 gives q = 1000.
    float q = hollow ? (n - 1.0f) * 2000.0f / n : (n - 1.0f) * velocity / n;
    q = std::clamp(q, 0.0f, 1500.0f);
    const float m = ShellMassOf(weapon, ammo);
    // Overmatch above 1.25 adds nothing here; at 1.25 or more x equals the shell mass.
    float x = (std::min(n, 1.25f) - 1.0f) * 4.0f * m;
    if (wclass == kWClassTwinGun) x *= 4.0f * KillMultiplier(weapon);
    float k1 = x > 0.0f ? static_cast<float>(std::pow(static_cast<double>(x), 0.63)) : 0.0f;
    const VehicleData& d = Data();
    // A fixed record of weight 110 or more loses 1.5 from k1 but keeps at least a quarter of it.
    if (IsFixed() && d.mWeight >= 110) k1 = std::max(k1 - 1.5f, 0.25f * k1);
    // Clamping the weight bounds k2 between 75^-0.4 ≈ 0.178 and 5^-0.4 ≈ 0.525.
    const float w = std::clamp(static_cast<float>(d.mWeight), 5.0f, 75.0f);
    const float k2 = static_cast<float>(std::pow(static_cast<double>(w), -0.4));
    float kill = 0.0085f * std::sqrt(q) * k1 * k2;
    if (!IsArmoredVehicle(kKnowTruth, false)) kill *= 0.7f;
    if (hollow && !IsFixed()) kill *= 0.75f;
    return std::isfinite(kill) ? kill : 0.0f;
}

// Returns at once on a null attack. The random draws come in a fixed order (sound, kill, part,
// fire, explosion), so moving a step changes every later result.
void Vehicle::ResolveInternalDamage(PendingAttack* a, VehicleHitLocation loc, float penRatio, float velocity,
                                    int32_t hardness, bool faceHardened, float armour) {
    if (!a) return;
    const VehicleData& d = Data();
    const WeaponType wt = a->mWeaponType;
    const WeaponClass wc = a->mWeaponClass;
    const AmmoClass ammo = a->mAmmoClass;
    const bool hollow = ammo == kAmmoHEAT;

    // 1. The sound of the penetration, louder the more energy went through.
    if (wc != kWClassFlame && wc != kWClassAT) {
        const float f =
            DamageHeads() ? 0.667f + 0.333f * DamageRandomFraction() : 1.0f + 0.5f * DamageRandomFraction();
        // Example: penRatio 1.5, armour 80, f = 1 gives e = 100, band 5, so sound 24 becomes 29.
        const float e = (penRatio + 1.0f) * armour * 0.5f * f;
        const int32_t band = e > 140.0f   ? 7
                             : e > 110.0f ? 6
                             : e > 80.0f  ? 5
                             : e > 55.0f  ? 4
                             : e > 33.0f  ? 3
                             : e > 13.0f  ? 2
                             : e > 7.0f   ? 1
                                          : 0;
        if (ActionPacket* p = AddSoundEffect(24)) p->mSoundNumber += band;
    }
    // 2. Roof and deck hits reach the turret or the hull inside.
    if (loc == kHitTurretRoof) loc = HasTurret() ? kHitTurret : kHitUpperHull;
    if (loc == kHitHullDeck) loc = kHitUpperHull;
    // 3. A penetration may empty the flamethrower: the flame guns' load,
    //    and the fuel of a flame gun that is the main weapon.
    if (d.mFlags & kVFlameLostOnPenetration) {
        mMGRounds[2] = 0;
        // Checking for a main weapon first keeps the weapon table from being read at kWeaponNone.
        if (d.mMainWeapon != kWeaponNone && gWeaponData[d.mMainWeapon].mClass == kWClassFlame)
            mAmmo[0] = 0;
    }
    // 4.
    const int32_t c = std::clamp<int32_t>(d.mCrew, 3, 5);

    bool killed = false, turretHit = false;
    float kill, casualty;
    const bool special = IsDamageSpecialWeapon(wt);
    if (special) {
        // 5. Charges and mines placed by hand.
        float b;
        switch (wt) {
        case 257:
            kill = 0.05f, b = 0.6f;
            break;
        case 261:
            kill = 0.2f, b = 0.8f;
            break;
        case 265:
            kill = 0.75f, b = 0.15f;
            break;
        default:
            kill = 0.5f, b = 0.9f;
            break;
        }
        // An immobile vehicle is easier to finish: type 257 rises from 0.05 to 0.2.
        if (mImmobile) kill += 0.15f;
        if (DamageRandomFraction() < kill) {
            killed = true;
        } else if (DamageRandomFraction() < b && !mImmobile) {
            ApplyDamage(kHitRunningGear);
        }
        // Crew counts are clamped to 3..5 above, so a two-man record still gets 1/3 and a
        // seven-man one 0.2.
        casualty = 1.0f / static_cast<float>(c);
        turretHit = RandomPick(3) <= 1;
    } else {
        // 6. Kill, or damage to a part.
        turretHit = loc == kHitTurret;
        kill = GetBasicKill(wt, wc, ammo, penRatio, velocity);
        // Weapon type 256 never kills with a chance above 0.7.
        if (wt == 256) kill = std::min(kill, 0.7f);
        if (DamageRandomFraction() < kill) {
            killed = true;
        } else if (DamageRandomFraction() < kill) {
            // The gun is hit from the turret, from the upper hull of a turretless vehicle, or on a
            // coin toss from the upper hull of a turreted one.
            const bool gun = loc == kHitTurret || (loc == kHitUpperHull && !HasTurret()) ||
                             (loc == kHitUpperHull && HasTurret() && DamageHeads());
            if (gun) {
                // A second hit on a part already lost may kill instead of doing nothing.
                if (mWeaponKnockedOut)
                    killed = RandomPick(3) == 0;
                else
                    ApplyDamage(kHitGun);
            } else {
                if (mImmobile)
                    killed = RandomPick(3) == 0;
                else
                    ApplyDamage(kHitRunningGear);
            }
        }
        // 7. The chance that each crew member is lost.
        const float r = std::max(penRatio, 1.0f);
        // Twin guns scale the mass by the same factor as in GetBasicKill.
        const float w = wc == kWClassTwinGun ? 4.0f * KillMultiplier(wt) : 1.0f;
        // The speed term is capped at 500; HEAT takes 500 whatever its speed.
        const float v = hollow ? 500.0f : std::min(500.0f, std::max(0.0f, (r - 1.0f) * velocity / r));
        float mass = w * ShellMassOf(wt, ammo);
        if (hollow) mass *= 0.5f;
        const double over = std::max(0.0, (std::min(r, 1.25f) - 1.0) * 4.0 * mass);
        // Fragments are capped at 1.
        const float fragments = std::min(1.0f, static_cast<float>(std::pow(over, 0.25) * 0.0015 * v));
        const float s = std::clamp(static_cast<float>(d.mWeight), 5.0f, 75.0f);
        const float k = static_cast<float>(std::pow(static_cast<double>(s), -0.4));
        // A record without crew takes no crew share (it would divide by 0).
        const float crewPart = d.mCrew > 0 ? 0.7f * fragments * k / static_cast<float>(d.mCrew) : 0.0f;
        const AmmoType at = AmmoTypeInUse(0, wt, ammo, nullptr);
        const ShellType shell = gAmmoData[at].mShellType;
        float e = 0.0f;
        if (hollow)
            e = 0.0f;
        else if (ammo == kAmmoHE || ammo == kAmmoHE75)
            e = gAmmoData[at].mExplosiveFill;
        else if (shell == 3 || shell == 7 || shell == 10)
            e = 0.01f;
        else if ((ammo == kAmmoAP || ammo == kAmmoAP75) && shell != 1 && shell != 9)
            e = 0.0025f;
        // An AP fill of 0.0025 gives (0.25)^0.55 ≈ 0.47; a zero fill gives zero blast, so HEAT
        // relies on spall alone.
        const float blast = static_cast<float>(std::pow(std::max(0.0, 100.0 * e), 0.55));
        // Rises from about 0.1 at r = 1 to 1.0 at r = 1.3 and stays 1 above.
        const float p = r < 1.3f ? 6.66667f * r * r - 12.3333f * r + 5.76667f : 1.0f;
        const float energy = mass * blast * p;
        // HEAT treats the plate as hardness 450; face-hardened plate adds 100, capped at 450.
        int32_t h = hollow ? 450 : std::clamp(hardness, 240, 450);
        if (faceHardened && !hollow) h = std::min(h + 100, 450);
        // Ranges from 1.0 at hardness 240 to about 2.39 at 450.
        const float hv = 0.00663f * static_cast<float>(h) - 0.5912f;
        // Goes from 0.25 at r = 1 to 1.0 at r = 1.25, with no jump there.
        const float rr = r < 1.25f ? 3.0f * r - 2.75f : 1.0f;
        float calibre = wt >= 0 && wt < kWeaponCount ? gWeaponData[wt].mCalibre : 0.0f;
        if (hollow)
            calibre *= 0.7f;
        else if (ammo == kAmmoTungsten)
            calibre *= 0.571f;
        const float spall = calibre * calibre * 3.5e-5f * armour * hv * rr * w;
        // Heavier vehicles lose less to the crew term: 1.0 up to weight 10, 0.35 at 75.
        const float z = s <= 10.0f ? 1.0f : 7.5f / s + 0.25f;
        const float t = (energy + spall) * 0.015f * z;
        // Treats the two shares as independent: t = 0.2 and crewPart = 0.1 give 1 − 0.8·0.9 =
        // 0.28.
        casualty = 1.0f - (1.0f - t) * (1.0f - crewPart);
        // A fixed vehicle loses no crew from penetrations below ratio 5.
        if (IsFixed() && penRatio < 5.0f) casualty = 0.0f;
        if (!std::isfinite(casualty)) casualty = 0.0f;
    }

    // 8. Fire and explosion.
    bool burning = false, exploded = false;
    // Only a killed vehicle that is not fixed can catch fire.
    if (killed && !IsFixed()) {
        // A killing AT-class hit sets it burning with no roll.
        if (wc == kWClassAT) {
            burning = true;
        } else {
            float g = 1.0f;
            // Special weapons keep factor 1.
            if (!special) {
                const ShellType shell = gAmmoData[AmmoTypeInUse(0, wt, ammo, nullptr)].mShellType;
                if (hollow)
                    g = 2.1f;
                else if (ammo == kAmmoHE || ammo == kAmmoHE75)
                    g = 3.0f;
                else if (shell == 3 || shell == 7 || shell == 10)
                    g = 1.5f;
                else if ((ammo == kAmmoAP || ammo == kAmmoAP75) && shell != 1 && shell != 9)
                    g = 1.2f;
            }
            const bool heavy = HasHeavyWeapon(kKnowTruth);
            // Example: AP with g = 1.2 and kill 0.36 gives 0.36; flammable makes it 0.9, and
            // without a heavy weapon it is halved first.
            float p = g * std::sqrt(std::max(kill, 0.0f)) * 0.5f;
            if (d.mFlags & kVFlammable) p *= 2.5f;
            if (d.mFlags & kVDiesel) p *= 0.8f;
            if (!heavy) p *= 0.5f;
            p = std::min(p, 0.9f);
            if (DamageRandomFraction() < p) {
                burning = true;
                float x = heavy ? 0.333f : 0.2f;
                // Above kill 0.8 the explosion chance grows: at kill 0.9 a heavy-weapon vehicle
                // has 0.333·1.23 ≈ 0.41.
                if (kill > 0.8f) x *= (kill - 0.8f) * 2.3f + 1.0f;
                exploded = DamageRandomFraction() < x;
            }
        }
    }

    // 9. How much of the crew the hit costs.
    float amount;
    if (killed && exploded) {
        amount = 1.0f;
    } else if (burning) {
        // Fire only follows a kill. It costs at least 2.1/(c+1), e.g. 0.42 with c = 4.
        amount = std::max(2.1f / static_cast<float>(c + 1), casualty);
    } else if (!killed && special) {
        // A special weapon that failed to kill costs no crew.
        amount = 0.0f;
    } else {
        amount = casualty;
        if (turretHit && !special && !IsFixed()) amount *= 1.5f;
        // An open top lets the blast at the crew, whatever struck.
        if (OpenTopStatus(kKnowTruth) == 2) amount *= 1.5f;
    }
    // Applies to every case, even an explosion, which drops to 0.667 for a fixed vehicle.
    if (IsFixed()) amount *= 0.667f;

    // 10.
    ApplyInternalDamage(killed, burning, exploded, amount, turretHit, false, 1.0f, kill, special);
}

// Applies the outcome of a hit. oneMan rolls for one crew member only and skips the riders and the
// chance-based bail; bailFactor gates that bail; kill feeds bail timing and suppression; special
// sends a bail straight to BailOut.
void Vehicle::ApplyInternalDamage(bool killed, bool burning, bool exploded, float casualtyChance,
                                  bool turretHit, bool oneMan, float bailFactor, float kill, bool special) {
    const VehicleData& d = Data();
    if (!std::isfinite(casualtyChance)) casualtyChance = 0.0f;
    // 1. Fire.
    if (burning) {
        mBurning = true;
        killed = true;
        // Stamps the slice of the fire; a negative slice counts as 0, and with no battle the stamp
        // is 0.
        mHitStamp = gBattle ? gBattle->mTurn * kSlicesPerTurn + std::max(gBattle->mTimeSlice, 0) : 0;
    }
    // Fire has already set killed, so a kind-5 vehicle is still destroyed while fire and explosion
    // are cleared.
    if (d.mKind == 5) {
        burning = exploded = false;
        mBurning = false;
    }
    // 2. A killing hit or fire wrecks it; a crew that only leaves does not.
    if (killed) mDestroyed = true;

    // 3. Crew losses.
    const int32_t before = mCasualties;
    const int32_t survivors = d.mCrew - mCasualties;
    if (survivors > 0) {
        const int32_t n = oneMan ? 1 : survivors;
        int32_t lost = 0;
        // Each survivor is rolled on its own: four survivors at 0.25 lose one on average.
        for (int32_t i = 0; i < n; ++i)
            if (DamageRandomFraction() < casualtyChance) ++lost;
        if (lost > 0) {
            CountUnseenLosses(lost);
            mCasualties += lost;
            const int32_t left = d.mCrew - mCasualties;
            // The crew is shocked and the turret stops when the turret was hit or only one man is
            // left.
            if (turretHit || left == 1) {
                mCrewShockTime = 30.0f;
                mTurretRate = 0.0f;
            }
            if (!turretHit) {
                mDriverShockTime = 30.0f;
                JerkSteeringWheel();
            }
            if (left <= 0) {
                killed = true;
                mDestroyed = true;
            }
            // Screams are heard only with hatches open or an open top, one per man lost; a burning
            // vehicle picks voice 19 on a coin toss.
            if (!mButtoned || OpenTopStatus(kKnowTruth) > 0) {
                for (int32_t i = 0; i < lost; ++i) {
                    const VoiceType voice = (burning && DamageHeads()) ? 19 : 18;
                    AddSoundEffectVoice(voice, 100, 0.0f, 1.0f);
                }
            }
        }
    }
    const bool rose = mCasualties > before;
    if (!oneMan) {
        for (int32_t i = 1; i >= 0; --i) {
            Unit* p = mPassengers[i];
            if (!p) continue;
            // An explosion hits every rider for sure; otherwise only units that count as
            // passengers take the casualty chance.
            if (exploded)
                PassengerHit(p, 1.0f);
            else if (p->IsPassenger(true))
                PassengerHit(p, casualtyChance);
        }
    }

    // 4. Whether the crew bails out.
    bool bail = killed;
    // Two losses, or three for a fixed vehicle, force the bail.
    if (!bail && mCasualties >= (IsFixed() ? 3 : 2)) bail = true;
    if (!bail && !oneMan && !IsFixed() && rose) {
        if (DamageRandomFraction() < bailFactor || !IsArmoredVehicle(kKnowTruth, false)) {
            int32_t x = GetEffectiveExperience(0);
            if (mWeaponKnockedOut) x -= 1;
            if (mImmobile) x -= 2;
            // Experience 2 gives 0.43; with the gun out and immobile at 0 the chance is about 1;
            // from 6 upward it is below zero, so this roll never bails.
            bail = DamageRandomFraction() < 0.6563f - 0.1138f * static_cast<float>(x);
        }
    }

    // 5, 6.
    const bool nobody = d.mCrew - mCasualties <= 0;
    if (!exploded) {
        if (nobody) {
            Die();
        } else if (bail) {
            // Burning, kind 5 and special hits bail at once; other bails start a countdown.
            if (!mBurning && d.mKind != 5 && !special)
                BeginToBailOut(kill, true);
            else
                BailOut(true, true);
        } else if (rose) {
            // A crew that lost men but stays gives up its target.
            CancelTarget(false, false);
        }
    } else {
        Die();
    }

    // 7. The crew shuts the hatches.
    if (!(killed && burning)) {
        // Only an active vehicle with open hatches that may change them shuts; any loss shuts them
        // for sure.
        if (mActive && !mButtoned && CanChangeButtonStatus(nullptr)) {
            bool shut = rose;
            if (!shut) {
                // Vehicles with a heavy weapon shut at a far lower casualty chance (0.005–0.035)
                // than others (0.12–0.22).
                const float threshold = HasHeavyWeapon(kKnowTruth) ? 0.005f + 0.03f * DamageRandomFraction()
                                                                   : 0.12f + 0.1f * DamageRandomFraction();
                shut = casualtyChance > threshold;
            }
            if (shut) ChangeButton(true, 75);
        }
    } else {
        // 8. The fire, and an explosion that reaches what stands around.
        AddSoundEffect(5);
        if (exploded) {
            AddSoundEffectExplosion(0, kWeaponNone, kAmmoHE, mX, mY);
            if (gBattle) {
                const float z = GetZ();
                // The packet shows a shell bursting where the vehicle stands, fired by and at the
                // vehicle itself.
                ActionPacket* p = gBattle->CreateActionPacket(0);
                p->mType = kPacketShell;
                p->mX = p->mEndX = mX;
                p->mY = p->mEndY = mY;
                p->mZ = p->mEndZ = z;
                p->mFirer = this;
                p->mTarget = this;
                // The burst's blast lies between 50 and 70.
                p->mBlast = 50.0f + 20.0f * DamageRandomFraction();
                p->mShellFlags = mDugIn ? 0 : 1;
                // The hit may be resolved inside the battle's walk of its
                // attacks: the explosion joins the new ones and is made a real
                // burst of the vehicle itself, above ground (no crater).
                PendingAttack* s = gBattle->CreatePendingAttack(this, this, 1, IsAxis(), true);
                // When no attack is created, only the packet shows the explosion.
                if (s) {
                    s->mLOSRefreshOnly = false;
                    s->mAboveGround = true;
                    s->mOriginX = s->mImpactX = mX;
                    s->mOriginY = s->mImpactY = mY;
                    // The burst sits 1.5 above the vehicle's ground height.
                    s->mOriginZ = s->mImpactZ = z + 1.5f;
                    s->mWeaponClass = kWClassGun;
                    s->mWeaponType = IsArmoredVehicle(kKnowTruth, false) ? 144 : 135;
                    s->mAmmoClass = kAmmoHE;
                    s->mAttackerIsAxis = IsAxis();
                }
            }
        }
    }

    // 9.
    if (mActive && mBailOutCountdown < 0 && kill > 0.0f)
        AddVehicleSuppression(360.0f * std::max(2.0f * casualtyChance, kill) + 40.0f, true, true);
    // 10. What the hit did (a crew leaving, fire, shock, hatches) goes into the
    // vehicle's next packet, also for a shell that lands after the last slice:
    // the replay sets the vehicle's state from its packets.
    mPacketDirty = true;
}

// Running-gear damage immobilises; any other location knocks out the gun. A repeat hit changes
// nothing but still marks the packet.
void Vehicle::ApplyDamage(VehicleHitLocation loc) {
    bool fresh = false;
    if (loc == kHitRunningGear) {
        if (!mImmobile) {
            mImmobile = true;
            // Dropping the waypoints stops the vehicle where it stands.
            mNrWaypoints = 0;
            if (mActive) AddSoundEffect(21);
            gArmorHitReport.mHitImmobilized = true;
            fresh = true;
        }
    } else if (!mWeaponKnockedOut) {
        mWeaponKnockedOut = true; // the main gun holds its fire for good
        mTurretRate = 0.0f;
        CancelTarget(false, false);
        gArmorHitReport.mHitGunDamaged = true;
        fresh = true;
    }
    // Suppression is added only the first time a part is lost.
    if (fresh) AddVehicleSuppression(50.0f, true, false);
    mPacketDirty = true;
}

// Example: firepower 100 on a weight-30 vehicle off the running gear gives 140/100·0.3 = 0.42.
// Running-gear hits count weight as at most 50, so heavier vehicles' gear is no harder to break.
void Vehicle::ResolveExternalDamage(float firepower, VehicleHitLocation loc, float factor) {
    float w = std::max(0.0f, static_cast<float>(Data().mWeight));
    if (loc == kHitRunningGear) w = std::min(w, 50.0f);
    float p = firepower * 1.4f / (w + 70.0f) * factor;
    if (loc == kHitRunningGear)
        ModifyByDriveVulnerability(&p, false, false);
    else
        p *= 0.3f;
    if (DamageRandomFraction() < p) ApplyDamage(loc);
}

// Ignores kind-5 vehicles and non-finite amounts. Example: a = 40 from a hit, not severe, with
// casualties and immobile: 3·40 = 120, then 2·120 + 50 = 290, before the random factor of 0.5–1.5.
void Vehicle::AddVehicleSuppression(float a, bool hit, bool severe) {
    if (Data().mKind == 5 || !std::isfinite(a)) return;
    if (hit) {
        mFearFlagA = true;
        // A hit caps the fear clock at 80.
        mFearClock = std::min(mFearClock, 80);
        if (mCasualties > 0) a = (severe || a > 100.0f) ? 2.0f * a + 100.0f : 3.0f * a;
        if (mImmobile) a = (severe || a > 12.5f) ? 2.0f * a + 50.0f : 6.0f * a;
        if (mWeaponKnockedOut) a = (severe || a > 25.0f) ? 2.0f * a + 50.0f : 4.0f * a;
    }
    a *= 0.5f + DamageRandomFraction();
    const float e = static_cast<float>(GetEffectiveExperience(0));
    const float old = mSuppression;
    // Experience scales the gain: about 2.75 at 0 and about 1.0 at 3.
    const float now = old + 2.7502f * std::exp(-0.33723f * e) * a;
    SetSuppression(now, false);
    // Only crossing 350 from below sets both fear flags and halves the clock.
    if (old < 350.0f && mSuppression >= 350.0f) {
        mFearFlagB = true;
        mFearFlagA = true;
        mFearClock = std::min(mFearClock / 2, 80);
    }
    gPacket = true;
}

// Returns true when the blast can overturn the vehicle. The distance is at least 3: at 3 the
// divisor is about 14, so blast power 500 gives about 51 before the direct-hit and random factors.
bool Vehicle::DetermineFlip(PendingAttack* a) {
    if (!a) return false;
    const float dx = a->mImpactX - mX, dy = a->mImpactY - mY;
    const float d = std::max(3.0f, std::sqrt(dx * dx + dy * dy));
    float f = BlastPower(a->mWeaponType, a->mAmmoClass) * 1.44f / static_cast<float>(std::pow(d, 2.4));
    if (a->mTarget == this && (a->mWeaponClass == kWClassGun || a->mWeaponClass == kWClassTwinGun))
        f *= 0.6667f;
    f *= 0.75f + 0.5f * DamageRandomFraction();
    // Flips when the weight is at most the scaled blast.
    return static_cast<float>(Data().mWeight) <= f;
}

// A fixed vehicle burns instead of flipping, and a burning one is not marked flipped; in every
// case it is destroyed and the crew leaves at once.
void Vehicle::Flip() {
    if (IsFixed())
        mBurning = true;
    else if (!mBurning)
        mFlipped = true;
    const int32_t survivors = Data().mCrew - mCasualties;
    const int32_t before = mCasualties;
    // Each survivor has an even chance of being lost.
    for (int32_t i = 0; i < survivors; ++i)
        if (DamageRandomFraction() < 0.5f) ++mCasualties;
    CountUnseenLosses(mCasualties - before);
    for (int32_t i = 1; i >= 0; --i)
        if (mPassengers[i]) PassengerHit(mPassengers[i], 0.5f);
    mDestroyed = true;
    BailOut(true, true);
}

// With no crew left the vehicle dies instead. A countdown already running is only shortened, to
// the lesser of the new length and 60% of what remains; the after-hit flag stays set once set, and
// the credited killer is kept.
void Vehicle::BeginToBailOut(float kill, bool afterHit) {
    if (Data().mCrew - mCasualties <= 0) {
        Die();
        return;
    }
    int32_t d;
    if (!afterHit) {
        d = 5 + static_cast<int32_t>(RandomPick(61));
    } else {
        const double f = (RandomPick(39) + 1) * 0.1;
        // Example: a pick of 19 gives f = 2.0 and d = 16.
        d = static_cast<int32_t>(2.0 * f * f * f);
    }
    if (kill > 0.65f)
        d = static_cast<int32_t>((3.985507f * kill * kill - 8.576087f * kill + 4.89058f) *
                                 static_cast<float>(d));
    // d = 16 gives 840 slices, or 280 for an unarmoured vehicle.
    int32_t slices = (d + 5) * 40;
    if (!IsArmoredVehicle(kKnowTruth, false)) slices /= 3;
    if (mBailOutCountdown < 0) {
        mBailOutFlag = afterHit;
        mBailOutCountdown = slices;
        mCreditUnit = gCreditKiller;
    } else {
        mBailOutFlag = afterHit || mBailOutFlag;
        mBailOutCountdown = static_cast<int32_t>(
            std::min(static_cast<float>(slices), 0.6f * static_cast<float>(mBailOutCountdown)));
        if (!mCreditUnit && gCreditKiller) mCreditUnit = gCreditKiller;
    }
    // The crew stays shocked through the wait and the turret stops.
    mCrewShockTime = mDriverShockTime = 300.0f;
    mTurretRate = 0.0f;
    mPacketDirty = true;
}

// Beyond what the base unit allows, only an armoured, movable vehicle that is neither burning nor
// flipped can still be damaged.
bool Vehicle::CanBeDamaged() {
    if (Unit::CanBeDamaged()) return true;
    return !mBurning && !mFlipped && !IsFixed() && IsArmoredVehicle(kKnowTruth, false);
}
