// Pending attacks landing: the direct hit, the blast on the units around,
// buildings, fires, craters, dust and smoke.

#include <cmath>

#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/PendingAttack.h"
#include "battle/UnitList.h"
#include "battle/VehicleHitRules.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/Unit.h"
#include "units/UnitGeometry.h"
#include "units/Vehicle.h"

namespace {
// The vehicle rules' own hit stages, for units that are vehicles.
void StageOne(Unit* u, PendingAttack* a, int32_t* location, int32_t* aspect, bool* stageTwo) {
    // Only a Vehicle gets a location from its own stage one; for any other unit the caller's
    // location, aspect and stage-two flag stay as they were.
    if (auto* v = dynamic_cast<Vehicle*>(u)) *location = v->HitStageOne(a, aspect, stageTwo);
}
void StageTwo(Unit* u, PendingAttack* a, int32_t location, int32_t aspect) {
    if (auto* v = dynamic_cast<Vehicle*>(u)) v->HitStageTwo(a, location, aspect);
}
void ExternalDamage(Unit* u, float firepower, int32_t location, float factor) {
    if (auto* v = dynamic_cast<Vehicle*>(u)) v->ResolveExternalDamage(firepower, location, factor);
}
void TagArmorHit(Unit* u, ActionPacket* p) {
    if (auto* v = dynamic_cast<Vehicle*>(u)) v->TagArmorHitRecord(p);
}
} // namespace

// ResolveAttack reaches the vehicle rules only through this table and tests each entry for null
// before calling it; each adapter does nothing when the unit is not a Vehicle.
VehicleHitRules gVehicleHitRules = {StageOne, StageTwo, ExternalDamage, TagArmorHit};

namespace {

constexpr float kAttackPi = 3.14159265358979f;
// Side value handed to MakeCrater for the craters a landing shell leaves.
constexpr Affiliation kNoSide = 2;

// The area-damage context handed to each unit.
struct BlastContext {
    bool mAllowFriendly = true;
    bool mUseCoverFlag = true;
    bool mSpareAttacker = false;
    bool mDivideDistanceByCover = true;
    bool mReduceByDistance = true;
    bool mCoverFromImpact = true;
    bool mVehiclesOnly = false;
    int32_t mHitValue = 0;
    float mRadius = 0.0f;
    float mFirepower = 0.0f;
    int16_t mCoverMode = 0;
    PendingAttack* mAttack = nullptr;
};

bool IsFallingShell(const PendingAttack* a) {
    return a->mWeaponClass == kWClassMortar || a->mWeaponClass == kWClassIndirect;
}

bool AttackUnitAlive(Unit* u) {
    return u->mActive;
}

// Degrees in [0, 360), counted from +x toward +y. For example, dx = -1 and dy = -1 give atan2 =
// -135, which becomes 225. A zero dx is answered without atan2, and dx = dy = 0 gives 90.
float AttackBearing(float dx, float dy) {
    if (dx == 0.0f) return dy < 0.0f ? 270.0f : 90.0f;
    float b = std::atan2(dy, dx) * 180.0f / kAttackPi;
    if (b < 0.0f) b += 360.0f;
    return b;
}

float AttackDistance3(float x1, float y1, float z1, float x2, float y2, float z2) {
    const float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Whether a unit of the other side, alive, not surrendered and spotted,
// seems to stand within 50 m of the attacker's area-target point.
bool EnemyNearAreaTarget(UnitList* units, Unit* attacker) {
    // This uses the apparent location, so a spotted unit counts where it is seen, and distances
    // are compared squared. AreaDamage uses the answer to cut the chance of fire.
    for (int32_t i = 0; i < units->GetCount(); ++i) {
        Unit* u = units->GetUnit(i);
        if (u->GetAffiliation() == attacker->GetAffiliation() || !AttackUnitAlive(u) || u->mSurrendered)
            continue;
        if (u->mContactLevel == kContactNone) continue;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        u->GetApparentLocation(&x, &y, &z);
        const float dx = x - attacker->mAreaTargetX, dy = y - attacker->mAreaTargetY;
        if (dx * dx + dy * dy <= 50.0f * 50.0f) return true;
    }
    return false;
}

// The unit struck directly is skipped because the hit stages already dealt with it. Passengers are
// skipped as well. An enemy is always hurt; a friend is hurt only when friendly damage is allowed
// and it is not the spared attacker.
void BlastOneUnit(Battle* battle, Unit* u, const BlastContext& c) {
    PendingAttack* a = c.mAttack;
    if (u == a->mHitUnit || !u->CanBeDamaged() || u->IsPassenger(true)) return;
    if (c.mVehiclesOnly && u->mUnitType != kUnitVehicle) return;
    Unit* attacker = a->mAttacker ? a->mAttacker : (a->mPacket ? a->mPacket->mFirer : nullptr);
    const bool enemy = u->IsAxis() != a->mAttackerIsAxis;
    const bool hurt = enemy || (c.mAllowFriendly && !(c.mSpareAttacker && u == attacker));
    if (!hurt) return;
    float f = c.mFirepower;
    // Cone mode ignores the blast radius. For example, a unit 3° off the line takes f·4.5/7.5 =
    // 0.6f. At 100 m that is further scaled by 2500/100² = 0.25, giving 0.15f. At 250 m or more
    // nothing happens. Cover only decides whether the hit happens at all: any positive cover lets
    // the full f through.
    if (c.mRadius == -1.0f) {
        // The cone of a close-range burst along the line of fire.
        const float shot = AttackBearing(a->mImpactX - a->mOriginX, a->mImpactY - a->mOriginY);
        const float toUnit = AttackBearing(u->mX - a->mOriginX, u->mY - a->mOriginY);
        float diff = std::fabs(shot - toUnit);
        // This takes the shorter way round. Bearings of 350 and 5 give a difference of 345, which
        // becomes 15.
        if (diff > 180.0f) diff = 360.0f - diff;
        if (diff > 7.5f) return;
        f = f * (7.5f - diff) / 7.5f;
        const float d = AttackDistance3(a->mOriginX, a->mOriginY, a->mOriginZ, u->mX, u->mY, u->GetZ());
        if (d >= 250.0f) return;
        if (d > 50.0f) f = f * 2500.0f / (d * d);
        const float cover = u->GetTEMFromLocation(a->mOriginX, a->mOriginY, a->mOriginZ, c.mUseCoverFlag,
                                                  a->mAboveGround, false, a->mWeaponClass, false, nullptr);
        if (cover > 0.0f) u->TakeAreaHit(f, c.mHitValue, a);
        return;
    }
    float d = AttackDistance3(a->mImpactX, a->mImpactY, a->mImpactZ, u->mX, u->mY, u->GetZ());
    // Sniper fire is split by target kind. For infantry it is shared among the men, so f/4 for
    // four men, and 0 when no man is left. An armoured vehicle that is not buttoned takes 0.4f;
    // any other vehicle takes 0.1f. All other kinds take nothing.
    if (a->mWeaponClass == kWClassSniper) {
        if (u->mUnitType == kUnitInfantry) {
            const int32_t men = MenInBeing(u);
            f = men > 0 ? f / static_cast<float>(men) : 0.0f;
        } else if (u->mUnitType == kUnitVehicle) {
            // Open hatches let the shot reach the crew.
            const auto* v = dynamic_cast<const Vehicle*>(u);
            const bool buttoned = v && v->mButtoned;
            f = u->IsArmoredVehicle(kKnowTruth, false) && !buttoned ? f * 0.4f : f * 0.1f;
        } else {
            f = 0.0f;
        }
    }
    // A cover of 0 spares the unit entirely. Dividing distance by cover moves covered units
    // outward. For example, cover 0.25 gives d/√0.25 = 2d, while cover 8 gives d/8^0.33 ≈ d/2.
    // Soft cover raises cover below 1, so 0.25 becomes 0.5.
    if (c.mDivideDistanceByCover || c.mCoverMode > 0) {
        float cover = 1.0f;
        // Inanimate units keep a cover of 1, so neither their distance nor their firepower is
        // changed here.
        if (u->mUnitType != kUnitInanimate) {
            const float fx = c.mCoverFromImpact ? a->mImpactX : a->mOriginX;
            const float fy = c.mCoverFromImpact ? a->mImpactY : a->mOriginY;
            const float fz = c.mCoverFromImpact ? a->mImpactZ : a->mOriginZ;
            cover = u->GetTEMFromLocation(fx, fy, fz, c.mUseCoverFlag, a->mAboveGround, false,
                                          a->mWeaponClass, false, nullptr);
        }
        if (cover == 0.0f) return;
        // Mode 1 brings cover nearer to 1; for example, 0.25^0.4 ≈ 0.57.
        if (cover != 1.0f && c.mCoverMode == 1) cover = std::pow(cover, 0.4f);
        if (cover < 1.0f && a->mSoftCover) cover = std::sqrt(cover);
        if (c.mDivideDistanceByCover) d = d / (cover < 1.0f ? std::sqrt(cover) : std::pow(cover, 0.33f));
        if (c.mCoverMode > 0) f *= cover;
    }
    if (c.mReduceByDistance) {
        // Infantry without a heavy weapon takes the mean of the firepower reduced at 5 m nearer
        // (never below 0) and at 5 m farther. For example, d = 12 averages the values at 7 and 17.
        if (u->mUnitType == kUnitInfantry && !u->HasHeavyWeapon(kKnowTruth)) {
            float near = f, far = f;
            ReduceFPByDistance(&near, std::fmax(d - 5.0f, 0.0f), c.mRadius);
            ReduceFPByDistance(&far, d + 5.0f, c.mRadius);
            f = 0.5f * (near + far);
        } else {
            ReduceFPByDistance(&f, d, c.mRadius);
        }
    }
    // Within the radius the unit takes the hit. Between one and two radii it is only alerted.
    // Beyond that it is left alone.
    if (d <= c.mRadius) {
        u->TakeAreaHit(f, c.mHitValue, a);
    } else if (d <= 2.0f * c.mRadius) {
        u->BeAlertedByFire();
    }
    (void)battle;
}

} // namespace

void Battle::ResolveDueAttacks() {
    struct Due {
        Battle* mBattle;
    } due{this};
    // Every landing is decided before any is removed, so that attacks made
    // meanwhile (they go to mNewAttacks) cannot disturb the walk.
    mPendingAttacks.DeleteSome(
        [](GObject* member, void* context) {
            auto* a = static_cast<PendingAttack*>(member);
            Battle* b = static_cast<Due*>(context)->mBattle;
            // Attacks due at or before the current slice are resolved and removed; later ones stay
            // in the list for a later call.
            if (a->mLandingSlice > b->mTimeSlice) return false;
            b->ResolveAttack(a);
            return true;
        },
        &due, true);
}

void Battle::ResolveAttack(PendingAttack* a) {
    if (!a) return;
    // Such an entry only voids the line-of-sight answers at its point and does no damage.
    if (a->mLOSRefreshOnly) {
        if (mMap) mMap->VoidLOS(a->mImpactX, a->mImpactY, a->mImpactZ);
        return;
    }
    ActionPacket* p = a->mPacket;
    if (p) {
        // The shell's end point is where it strikes: it follows the target
        // to where it stands now, the miss is added, and the attack lands
        // there. The packet's own position stays the muzzle.
        gCreditKiller = p->mFirer;
        Unit* t = p->mTarget;
        const bool air = t && t->mUnitType == kUnitAirplane;
        if (t) {
            // An impact above the ground at its point puts the end point at the building height
            // under the target. Otherwise the end point takes the target's own height, as does any
            // airplane.
            const float groundAtImpact = mMap ? mMap->GetZCoord(a->mImpactX, a->mImpactY) : 0.0f;
            p->mEndX = t->mX;
            p->mEndY = t->mY;
            if (mMap && a->mImpactZ > groundAtImpact + 0.1f && !air)
                p->mEndZ = mMap->GetZWithBuilding(t->mX, t->mY);
            else
                p->mEndZ = t->GetZ();
        }
        const float groundAtAim = mMap ? mMap->GetZCoord(p->mEndX, p->mEndY) : 0.0f;
        // Whether the aim point was raised decides whether the miss point lands on a building or
        // on the ground. A miss point off the map keeps the earlier height.
        const bool wasRaised = p->mEndZ > groundAtAim + 0.1f;
        p->mEndX += a->mMissX;
        p->mEndY += a->mMissY;
        if (!air && mMap && p->mEndX >= 0.0f && p->mEndY >= 0.0f && p->mEndX < mMap->mWidthMetres &&
            p->mEndY < mMap->mHeightMetres)
            p->mEndZ =
                wasRaised ? mMap->GetZWithBuilding(p->mEndX, p->mEndY) : mMap->GetZCoord(p->mEndX, p->mEndY);
        // The work from here on uses this moved point, not the one the attack was made with.
        a->mImpactX = p->mEndX;
        a->mImpactY = p->mEndY;
        a->mImpactZ = p->mEndZ;
    }
    const float x = a->mImpactX, y = a->mImpactY;
    const WeaponClass wc = a->mWeaponClass;

    // Smoke does no damage. It makes a cloud of 1.8 times the smoke blast radius, and classes from
    // light AT through indirect also leave a crater and dust. For example, a fill of 1 gives a
    // charge of 1.2, and with 6 tubes a charge of 7.2.
    if (a->mAmmoClass == kAmmoSmoke) {
        MakeSmokePacket(x, y, BlastRadius(a->mWeaponType, kAmmoSmoke) * 1.8f, 1.0f);
        if (wc >= kWClassLightAT && wc <= kWClassIndirect && mMap) {
            const AmmoType ammo = AmmoTypeInUse(0, a->mWeaponType, kAmmoSmoke, nullptr);
            const float m = gAmmoData[ammo].mExplosiveFill;
            float charge = 1.2f * std::pow(m, 0.8f);
            const int32_t barrels = gWeaponData[a->mWeaponType].mNrTubes;
            if (barrels > 1) charge *= static_cast<float>(barrels);
            mMap->MakeCrater(x, y, charge, false, true, false, 0.0f, kNoSide, false);
            DustFromExplosion(x, y, charge);
        }
        gCreditKiller = nullptr;
        return;
    }

    if (IsFallingShell(a) && mMap) {
        const Terrain t = mMap->GetTerrain(x, y, false);
        bool burst = a->mAboveGround;
        if (!burst) {
            // A ground burst draws one or two random numbers whatever the terrain. A second draw
            // follows whenever the first test fails, on any terrain. Terrain codes 20 and 30 burst
            // on 3 draws in 10; codes 21, 22, 31 and 32 burst on 6 draws in the second 10.
            const int32_t r1 = Random() % 10;
            if (r1 <= 2 && (t == 20 || t == 30)) {
                burst = true;
            } else {
                const int32_t r2 = Random() % 10;
                burst = r2 <= 5 && (t == 21 || t == 22 || t == 31 || t == 32);
            }
        }
        if (burst) {
            if (p) {
                p->mEndZ += 6.0f;
                p->mShellFlags |= 0x08;
            }
            // The drawn shell bursts up in the branches; the blast is still
            // measured from where it landed.
            a->mAboveGround = true;
        }
    }

    // The hit stages report how the armour took the shot.
    gArmorHitReport.Clear();

    int32_t location = 0, aspect = 0, before = 0;
    bool stageTwo = false;
    const bool falling = IsFallingShell(a) || wc == kWClassSpecial || a->mWeaponType == 264 ||
                         (a->mWeaponType == 273 && a->mSpecialHit && !a->mHitUnit);
    if (falling) {
        // For these weapons the vehicle struck is chosen by where the shell lands, replacing any
        // unit set before. The location is 3 one time in three and 4 otherwise.
        a->mHitUnit = DetectHighTrajectoryShellHit(a);
        if (a->mHitUnit) {
            before = MenInBeing(a->mHitUnit);
            location = Random() % 3 == 0 ? 3 : 4;
            aspect = 0; // a shell falling on the roof strikes no side of the hull
            stageTwo = true;
        }
    } else if (a->mHitUnit) {
        before = MenInBeing(a->mHitUnit);
        // A special twin-gun hit is split evenly: half the time it is external damage at location
        // 5 with factor 1, otherwise a stage-two hit at location 3 or 4.
        if (a->mSpecialHit && wc == kWClassTwinGun) {
            if ((Random() & 1) == 0) {
                if (gVehicleHitRules.resolveExternalDamage)
                    gVehicleHitRules.resolveExternalDamage(a->mHitUnit, a->GetFirepower(true, nullptr), 5,
                                                           1.0f);
            } else {
                location = Random() % 3 == 0 ? 3 : 4;
                stageTwo = true;
            }
        } else if (a->mHitUnit->mUnitType == kUnitVehicle && gVehicleHitRules.hitStageOne) {
            gVehicleHitRules.hitStageOne(a->mHitUnit, a, &location, &aspect, &stageTwo);
        }
    }
    // Stage two runs only for vehicles, even when stageTwo was set for another kind of unit.
    if (stageTwo && a->mHitUnit && a->mHitUnit->mUnitType == kUnitVehicle && gVehicleHitRules.hitStageTwo)
        gVehicleHitRules.hitStageTwo(a->mHitUnit, a, location, aspect);

    if (a->mHitUnit && wc != kWClassFlame && wc != kWClassSniper) {
        ActionPacket* hit = CreateActionPacket(10);
        hit->mType = kPacketArmorHit;
        hit->mX = x;
        hit->mY = y;
        hit->mZ = a->mImpactZ;
        hit->mVehicle = a->mHitUnit;
        hit->mHitLocation = location;
        hit->mAspect = aspect;
        const int32_t now = MenInBeing(a->mHitUnit);
        // Men lost counts only while the unit is still alive; a unit destroyed by the hit reports
        // 0.
        hit->mStrengthLost = AttackUnitAlive(a->mHitUnit) ? before - now : 0;
        hit->mPenetrationGrade = gArmorHitReport.mPenetrationGrade;
        hit->mArmorFlags = static_cast<uint8_t>(gArmorHitReport.Flags() | (wc == kWClassSpecial ? 0x40 : 0));
    }

    // This runs after the direct hit, and BlastOneUnit skips the unit already struck.
    AreaDamage(a);

    const bool craterClass = (wc >= kWClassLightAT && wc <= kWClassIndirect) || wc == kWClassSpecial;
    // Only a ground burst that struck no unit leaves a crater. Special weapons make one only for
    // types 258 (charge 180) and 260 (charge 60); their charge otherwise stays -1.
    if (craterClass && !a->mAboveGround && !a->mHitUnit && mMap) {
        float charge = -1.0f;
        if (wc != kWClassSpecial)
            charge = BlastPower(a->mWeaponType, a->mAmmoClass);
        else if (a->mWeaponType == 258)
            charge = 180.0f;
        else if (a->mWeaponType == 260)
            charge = 60.0f;
        if (charge >= 0.0f) {
            mMap->MakeCrater(x, y, charge, false, true, false, 0.0f, kNoSide, false);
            DustFromExplosion(x, y, charge);
        }
    }
    gCreditKiller = nullptr;
}

// Returns the first alive armoured vehicle in list order whose distance to the impact is within
// its size. Kind 6 uses a fixed 3 m; other kinds use target size times a factor. For example, a
// size of 4 under indirect fire gives 6 m. The class checks come first, so type 264 gets 1.4 only
// when its class is neither indirect nor special.
Unit* Battle::DetectHighTrajectoryShellHit(PendingAttack* a) {
    if (!mUnits) return nullptr;
    float factor = 0.3f;
    if (a->mWeaponClass == kWClassIndirect)
        factor = 1.5f;
    else if (a->mWeaponClass == kWClassSpecial)
        factor = 1.2f;
    else if (a->mWeaponType == 264)
        factor = 1.4f;
    for (int32_t i = 0; i < mUnits->GetCount(); ++i) {
        Unit* u = mUnits->GetUnit(i);
        if (u->mUnitType != kUnitVehicle || !u->IsArmoredVehicle(kKnowTruth, false) || !AttackUnitAlive(u))
            continue;
        const VehicleData& v = gVehicleData[u->mSubtype];
        const float size = v.mKind == 6 ? 3.0f : v.mTargetSize * factor;
        if (u->DistanceToLocation(a->mImpactX, a->mImpactY) <= size) return u;
    }
    return nullptr;
}

void Battle::AreaDamage(PendingAttack* a) {
    if (!mUnits) return;
    BlastContext c;
    c.mAttack = a;
    // The hit value comes back through the pointer and is passed on to every TakeAreaHit.
    c.mFirepower = a->GetFirepower(false, &c.mHitValue);
    const float fp = c.mFirepower;
    bool blastBuildings = true;
    // For example, a firepower of 100 gives a base fire chance of 10 × 0.0004 = 0.004; negative
    // firepower gives 0.
    float fireChance = std::sqrt(fp > 0.0f ? fp : 0.0f) * 0.0004f;
    Unit* attacker = a->mAttacker ? a->mAttacker : (a->mPacket ? a->mPacket->mFirer : nullptr);
    const WeaponClass wc = a->mWeaponClass;
    const WeaponType wt = a->mWeaponType;
    switch (wc) {
    case kWClassSmallArms:
        // Canister uses the cone; other small-arms fire uses a 25 m radius. Friends are hurt only
        // at night. Cover is taken from the muzzle, and mode 2 multiplies firepower by cover.
        c.mRadius = a->mAmmoClass == kAmmoCanister ? -1.0f : 25.0f;
        c.mSpareAttacker = true;
        c.mAllowFriendly = mTimeOfDay == kNight;
        c.mCoverFromImpact = false;
        c.mDivideDistanceByCover = false;
        c.mCoverMode = 2;
        blastBuildings = false;
        fireChance = 0.0f;
        // The doubled radius is capped at 80% of the attacker's distance, but never below 25 m,
        // and firepower is thinned by 25/radius. For example, from 40 m the radius is 32 and
        // firepower becomes fp·25/32.
        if (a->mWideSpread) {
            c.mRadius *= 2.0f;
            if (attacker) {
                const float reach = 0.8f * attacker->DistanceToLocation(a->mImpactX, a->mImpactY);
                c.mRadius = std::fmin(c.mRadius, std::fmax(reach, 25.0f));
            }
            c.mFirepower = c.mFirepower * 25.0f / c.mRadius;
        }
        break;
    case kWClassLightAT:
    case kWClassGun:
    case kWClassTwinGun:
    case kWClassAT:
        c.mRadius = BlastRadius(wt, a->mAmmoClass);
        c.mSpareAttacker = true;
        if (wc == kWClassLightAT) {
            fireChance *= 2.5f;
            // A light AT shot that struck a unit spreads over 0.2 of its radius, otherwise over
            // 0.75.
            c.mRadius *= a->mHitUnit ? 0.2f : 0.75f;
        }
        if (wc == kWClassAT) fireChance = 0.01f;
        break;
    case kWClassMortar:
    case kWClassIndirect:
        c.mRadius = BlastRadius(wt, a->mAmmoClass);
        break;
    case kWClassFlame:
        c.mRadius = 7.5f;
        c.mSpareAttacker = true;
        c.mAllowFriendly = false;
        c.mUseCoverFlag = false;
        c.mDivideDistanceByCover = false;
        c.mCoverMode = 1;
        blastBuildings = false;
        fireChance = 0.3f;
        break;
    // With a 0.01 radius only a unit practically at the impact point is hit, and alerting reaches
    // 0.02 m.
    case kWClassSniper:
        c.mRadius = 0.01f;
        c.mAllowFriendly = false;
        c.mCoverFromImpact = false;
        c.mDivideDistanceByCover = false;
        c.mCoverMode = 2;
        blastBuildings = false;
        fireChance = 0.0f;
        break;
    case kWClassSpecial:
        c.mRadius = BlastRadius(wt, a->mAmmoClass);
        c.mSpareAttacker = true;
        // These special types hurt only enemy vehicles and spare buildings. Other special types
        // hurt friends only at night and on a coin toss.
        if (wt == 257 || wt == 259 || (wt >= 261 && wt <= 265)) {
            c.mVehiclesOnly = true;
            c.mAllowFriendly = false;
            blastBuildings = false;
        } else {
            c.mAllowFriendly = mTimeOfDay == kNight && RandomCoin() == 0;
        }
        break;
    default:
        return;
    }
    const bool loud =
        (wc >= kWClassLightAT && wc <= kWClassIndirect) || wc == kWClassSpecial || wc == kWClassAT;
    if (loud) {
        // Deafening uses the firepower from before any wide-spread thinning.
        DeafenFromXY(static_cast<int32_t>(165.0f * fp), a->mImpactX, a->mImpactY);
        // Infantry with flag 0x40 firing a loud weapon other than light AT or AT sets the chance
        // to 0.75.
        if (wc != kWClassLightAT && wc != kWClassAT && attacker && attacker->mUnitType == kUnitInfantry &&
            (gInfantryData[attacker->mSubtype].mFlags & 0x40) != 0)
            fireChance = 0.75f;
    }
    for (int32_t i = 0; i < mUnits->GetCount(); ++i)
        BlastOneUnit(this, mUnits->GetUnit(i), c);
    if (blastBuildings && mMap) {
        float power = a->GetFirepower(false, nullptr);
        // Buildings take a fresh firepower figure, doubled for special types 258 and 260.
        if (wc == kWClassSpecial && (wt == 258 || wt == 260)) power *= 2.0f;
        mMap->BlastBuildings(power, a->mImpactX, a->mImpactY);
    }
    if (fireChance > 0.0f && mMap) {
        if (attacker && attacker->mAreaTarget) {
            const bool mortarCrew =
                attacker->mUnitType == kUnitInfantry &&
                gWeaponData[gInfantryData[attacker->mSubtype].mHeavyWeapon].mClass == kWClassIndirect;
            // Area fire with no spotted enemy within 50 m of its target point has its chance cut
            // to a tenth, unless the firer is a crew whose heavy weapon is indirect. Half the
            // result is passed on, so flame's 0.3 becomes 0.15, or 0.015 after the cut.
            if (!mortarCrew && !EnemyNearAreaTarget(mUnits, attacker)) fireChance *= 0.1f;
        }
        mMap->PotentiallyStartFire(fireChance * 0.5f, a->mImpactX, a->mImpactY, true);
    }
}

// There is no dust off the map or on terrain whose dust factor is 0. For example, a charge of 180
// with factor 1 gives √180 · 0.15 ≈ 2.0.
void Battle::DustFromExplosion(float x, float y, float charge) {
    if (!mMap || !mMap->OnMap(x, y)) return;
    const float k = Dusty(mMap->GetTerrain(x, y, false), 2);
    if (k != 0.0f) MakeSmokePacket(x, y, -5.0f, std::sqrt(charge) * 0.15f * k);
}

void Battle::CreateRicochetPacket(ActionPacket* shell, bool fragments) {
    if (!shell) return;
    const float d =
        AttackDistance3(shell->mX, shell->mY, shell->mZ, shell->mEndX, shell->mEndY, shell->mEndZ);
    // A flight time of 0 or less counts as 1, so the speed is never divided by zero.
    const float flight = shell->mFlightTime > 0 ? static_cast<float>(shell->mFlightTime) : 1.0f;
    const float speed = d / flight;
    const float rise = speed * (fragments ? 0.06f : 0.1f);
    const float angle = static_cast<float>(RandomPair() % 360) * kAttackPi / 180.0f;
    const float u1 = static_cast<float>(RandomFraction());
    const float u2 = static_cast<float>(RandomFraction());
    // The x and y offsets use separate random fractions, so the end point falls anywhere in a
    // rectangle, up to 400 m out, not on a circle.
    float ex = shell->mEndX + 400.0f * u1 * std::cos(angle);
    float ey = shell->mEndY + 400.0f * u2 * std::sin(angle);
    float ez = shell->mEndZ + 40.0f * rise;
    // Fragments make 3 to 6 packets and a single ricochet makes 1. All of them start at the
    // shell's end point.
    const int32_t count = fragments ? 3 + static_cast<int32_t>(RandomPair() & 3) : 1;
    const float sx = shell->mEndX, sy = shell->mEndY, sz = shell->mEndZ;
    for (int32_t i = 0; i < count; ++i) {
        ActionPacket* p = CreateActionPacket(0);
        p->mType = kPacketShell;
        p->mX = sx;
        p->mY = sy;
        p->mZ = sz;
        p->mLook = fragments ? 7 : 6;
        p->mFlightTime = 40;
        p->mBlast = 0.0f;
        p->mMuzzleHeight = 0.0f;
        p->mShellFlags = 0x04;
        p->mEndX = ex;
        p->mEndY = ey;
        p->mEndZ = ez;
        // Each later packet's end point drifts a further ±150 on every axis from the previous one,
        // so the spread grows with each packet.
        ex += 300.0f * static_cast<float>(RandomFraction()) - 150.0f;
        ey += 300.0f * static_cast<float>(RandomFraction()) - 150.0f;
        ez += 300.0f * static_cast<float>(RandomFraction()) - 150.0f;
    }
}
