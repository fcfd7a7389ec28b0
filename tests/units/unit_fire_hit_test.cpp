// Flight times, hit chances and the direct shot at a vehicle, with values
// worked out by hand from the rules.

#include <cmath>

#include "battle/ActionPacket.h"
#include "engine/GOLTA.h"
#include "unit_fire_fixture.h"
#include "units/Functions.h"

using namespace firetest;

namespace {

class HitRules : public FireBattle {
protected:
    HitRules() {
        gun = Place<Soldier>(kAxis, 1000.0f, 1000.0f);
        gun->mSubtype = 0;
        gun->kit.mWeapon = 2;
        gun->kit.mClass = kWClassGun;
        tank = Place<Tank>(kAllies, 1500.0f, 1000.0f);
        tank->mSubtype = 0;
        gun->mTarget = tank;
        gun->mAcquisition = 4;
    }
    // Sight comes from the sight rules; without them nothing can be aimed at.
    bool Sees() { return gun->CanSee(tank, nullptr); }
    Soldier* gun;
    Tank* tank;
};

// The chance of the ballistic formula for a broadside-free frontal target at
// 500 m, 1 s of flight, standing firer and target, full acquisition, day.
double FrontalChance(double tolerance) {
    double size = 1.0 * 1.5; // head-on aspect factor
    double z = std::atan(2.0 * size / 500.0) * 57.29578 * 47.619;
    double optics = 1.0 * 0.95; // 1943, no optics
    double track = 0.95 * (1.0 - (1.0 - 1.5 / optics) * 500.0 / 2000.0) * 1.0;
    z *= std::exp(-std::pow((track - 0.5) / (1.3 * tolerance), 1.2));
    return 1.0 - std::exp(-std::pow(0.33 * z, 0.7));
}

} // namespace

TEST_F(HitRules, FlightTimesAndAimDelaysByWeaponClass) {
    int32_t aim = -1;
    float d = -1.0f;
    float z = gun->GetZ();
    EXPECT_EQ(gun->CalculateTimeOfFlight(1, kWClassSmallArms, kAmmoHE, &aim, 1370.0f, 1000.0f, z, &d), 39);
    EXPECT_EQ(aim, 40);
    EXPECT_FLOAT_EQ(d, 370.0f);
    EXPECT_EQ(gun->CalculateTimeOfFlight(4, kWClassMortar, kAmmoHE, &aim, 1370.0f, 1000.0f, z, &d), 320);
    EXPECT_EQ(aim, 0);
    EXPECT_EQ(gun->CalculateTimeOfFlight(6, kWClassFlame, kAmmoHE, &aim, 1100.0f, 1000.0f, z, &d), 96);
    EXPECT_EQ(aim, 30);
    // The special weapons fly like a thrown charge and are never aimed at.
    EXPECT_EQ(gun->CalculateTimeOfFlight(260, kWClassSpecial, kAmmoHE, &aim, 1100.0f, 1000.0f, z, &d), 285);
    EXPECT_EQ(aim, 0);
    // Never below two slices, and a point that is not a number flies no distance.
    EXPECT_EQ(gun->CalculateTimeOfFlight(1, kWClassSmallArms, kAmmoHE, &aim, 1000.0f, 1000.0f, z, &d), 2);
    EXPECT_EQ(gun->CalculateTimeOfFlight(1, kWClassSmallArms, kAmmoHE, &aim, NAN, 1000.0f, z, &d), 2);
    EXPECT_EQ(d, 0.0f);
}

TEST_F(HitRules, IndirectFireWaitsARandomDelayWithinItsBound) {
    int32_t aim = -1;
    float d = 0.0f;
    SeedRandomGenerator(77);
    double u = RandomFraction();
    SeedRandomGenerator(77);
    EXPECT_EQ(gun->CalculateTimeOfFlight(5, kWClassIndirect, kAmmoHE, &aim, 1500.0f, 1000.0f, 0.0f, &d), 80);
    EXPECT_EQ(aim, static_cast<int32_t>(40.0f * static_cast<float>(u) * 12.0f));
    mWeapons[5].mArtilleryMode = 3;
    SeedRandomGenerator(77);
    gun->CalculateTimeOfFlight(5, kWClassIndirect, kAmmoHE, &aim, 1500.0f, 1000.0f, 0.0f, &d);
    EXPECT_EQ(aim, static_cast<int32_t>(40.0f * static_cast<float>(u) * 10.0f));
    mInfantry[0].mFlags = kIArtilleryQuickDelay;
    SeedRandomGenerator(77);
    gun->CalculateTimeOfFlight(5, kWClassIndirect, kAmmoHE, &aim, 1500.0f, 1000.0f, 0.0f, &d);
    EXPECT_EQ(aim, static_cast<int32_t>(40.0f * static_cast<float>(u) * 20.0f));
}

TEST_F(HitRules, ShotsOutsideTheRangeBandHaveNoChance) {
    EXPECT_EQ(gun->GetHitChance(kAmmoAP, 40, nullptr, kKnowTruth, 0), 0.0f);
    mWeapons[2].mMaxRange = 400.0f;
    EXPECT_EQ(gun->GetHitChance(kAmmoAP, 40, tank, kKnowTruth, 0), 0.0f);
    // A vehicle's gun cannot be laid on a target 7 m off.
    Tank* firer = Place<Tank>(kAxis, 1493.0f, 1000.0f);
    firer->kit.mWeapon = 2;
    firer->kit.mClass = kWClassGun;
    firer->mTarget = tank;
    EXPECT_EQ(firer->GetHitChance(kAmmoAP, 40, tank, kKnowTruth, 0), 0.0f);
    // Special weapons are never aimed directly.
    gun->kit.mClass = kWClassSpecial;
    mWeapons[2].mMaxRange = 5000.0f;
    EXPECT_EQ(gun->GetHitChance(kAmmoAP, 40, tank, kKnowTruth, 0), 0.0f);
}

TEST_F(HitRules, BallisticChanceFollowsSizeRangeAndTracking) {
    if (!Sees()) GTEST_SKIP() << "sight between units is not answered yet";
    float p = gun->GetHitChance(kAmmoAP, 40, tank, kKnowTruth, 0);
    EXPECT_NEAR(p, FrontalChance(1.4), 1e-4);
    // Tungsten shot keeps its accuracy over a longer flight.
    EXPECT_NEAR(gun->GetHitChance(kAmmoTungsten, 40, tank, kKnowTruth, 0), FrontalChance(1.0), 1e-4);
    // Two shots a firing: 1 - (1 - P)^2.
    gun->kit.mClass = kWClassTwinGun;
    EXPECT_NEAR(gun->GetHitChance(kAmmoAP, 40, tank, kKnowTruth, 0), 1.0 - (1.0 - p) * (1.0 - p), 1e-5);
    // A target that crosses at 10 m/s is harder: P x 10 / (10 + 0.6 x 10 x 1.2).
    gun->kit.mClass = kWClassGun;
    gun->mTarget = nullptr;
    float still = gun->GetHitChance(kAmmoAP, 40, tank, kKnowTruth, 0);
    tank->mPlaybackSpeed = 0.25f;
    EXPECT_NEAR(gun->GetHitChance(kAmmoAP, 40, tank, kKnowTruth, 0), still * 10.0f / 17.2f, 1e-5);
}

TEST_F(HitRules, AntiTankWeaponsLoseAccuracyToSuppressionAndFlight) {
    if (!Sees()) GTEST_SKIP() << "sight between units is not answered yet";
    gun->kit.mClass = kWClassLightAT;
    const double a = std::exp(-0.5556); // one second of flight, regular crew
    EXPECT_NEAR(gun->GetHitChance(kAmmoHEAT, 40, tank, kKnowTruth, 0), a, 1e-4);
    gun->mSuppression = 100.0f;
    EXPECT_NEAR(gun->GetHitChance(kAmmoHEAT, 40, tank, kKnowTruth, 0), 0.5 * a, 1e-4);
    gun->mSuppression = 900.0f; // only the first 100 points count
    EXPECT_NEAR(gun->GetHitChance(kAmmoHEAT, 40, tank, kKnowTruth, 0), 0.5 * a, 1e-4);
    gun->mSuppression = 0.0f;
    gun->mHastyFire = true;
    EXPECT_NEAR(gun->GetHitChance(kAmmoHEAT, 40, tank, kKnowTruth, 0), 0.75 * a, 1e-4);
}

TEST_F(HitRules, ExperienceScalesTargetSizeAndFirepower) {
    const float divisors[] = {2.0f, 1.4f, 1.0f, 0.8f, 0.6f, 0.4f, 0.35f, 0.3f, 0.25f};
    const float firepower[] = {80.0f, 90.0f, 100.0f, 110.0f, 120.0f, 130.0f, 137.5f, 145.0f, 152.5f};
    for (int32_t e = 0; e <= 8; ++e) {
        gun->mExperience = e;
        EXPECT_NEAR(gun->ExperienceToHitMultiplier(), divisors[e], 1e-6) << e;
        EXPECT_NEAR(gun->AdjustFPByExperience(100.0f, false), firepower[e], 1e-4) << e;
    }
    EXPECT_EQ(FlightTimeTolerance(kAmmoTungsten), 1.0f);
    EXPECT_EQ(FlightTimeTolerance(kAmmoHEAT), 1.2f);
    EXPECT_EQ(FlightTimeTolerance(kAmmoAP), 1.4f);
    EXPECT_EQ(FlightTimeTolerance(kAmmoHE), 1.4f);
}

TEST_F(HitRules, ADirectShotBecomesAnAttackThatHitsOrMissesByItsChance) {
    gun->mAcquisition = 1;
    ActionPacket* shell = gun->PrepareAnimatedShell(kWClassGun, 2, 40, 22, 500.0f);
    ASSERT_NE(shell, nullptr);
    SeedRandomGenerator(5);
    float p = gun->GetHitChance(kAmmoAP, 40, tank, kKnowTruth, 0);
    double u = RandomFraction();
    SeedRandomGenerator(5);
    gun->ExecuteToHit(shell, kWClassGun, 2, kAmmoAP, 40, 62);
    ASSERT_EQ(mBattle.mPendingAttacks.GetCount(), 1);
    auto* attack = Nth<PendingAttack>(mBattle.mPendingAttacks, 0);
    EXPECT_EQ(attack->mPacket, shell);
    EXPECT_EQ(attack->mAttacker, gun);
    EXPECT_EQ(attack->mTarget, tank);
    EXPECT_EQ(mBattle.mFiringActivity[1], 3000);
    if (u < p) {
        EXPECT_EQ(gun->mAcquisition, 4);
        EXPECT_EQ(attack->mHitUnit, tank);
        EXPECT_EQ(shell->mShellHit, 1);
        EXPECT_EQ(attack->mLandingSlice, 162);
    } else {
        // A miss lands short of or beyond the target near the line of fire.
        EXPECT_EQ(gun->mAcquisition, 1);
        EXPECT_EQ(attack->mHitUnit, nullptr);
        EXPECT_EQ(shell->mShellHit, 0);
        float range = std::hypot(attack->mImpactX - 1000.0f, attack->mImpactY - 1000.0f);
        EXPECT_GT(range, 500.0f * (1.0f - 0.23f * 1.95f));
        EXPECT_LT(range, 500.0f * (1.0f + 0.3f * 1.95f));
        EXPECT_LT(std::fabs(attack->mImpactY - 1000.0f), range * std::sin(2.0f * 0.0174533f) + 0.01f);
        EXPECT_EQ(shell->mEndX, attack->mImpactX);
    }
}

// A miss no longer names its target: the landing would carry a shell that
// still named the tank onto the tank. A hit keeps it.
TEST_F(HitRules, AMissedShellNoLongerNamesItsTarget) {
    bool missed = false;
    for (uint32_t seed = 1; seed <= 50; ++seed) {
        ActionPacket* shell = gun->PrepareAnimatedShell(kWClassGun, 2, 40, 22, 500.0f);
        ASSERT_EQ(shell->mTarget, tank);
        SeedRandomGenerator(seed);
        gun->ExecuteToHit(shell, kWClassGun, 2, kAmmoAP, 40, 62);
        const bool hit = Nth<PendingAttack>(mBattle.mPendingAttacks, -1)->mHitUnit != nullptr;
        EXPECT_EQ(shell->mTarget, hit ? tank : nullptr) << "seed " << seed;
        missed = missed || !hit;
    }
    EXPECT_TRUE(missed);
}

TEST_F(HitRules, ADugInTargetIsNeverShownHitAndSeededShotsRepeat) {
    if (!Sees()) GTEST_SKIP() << "sight between units is not answered yet";
    tank->mDugIn = true;
    mWeapons[2].mMinRange = 0.0f;
    tank->mX = 1050.0f; // close: nearly certain
    int32_t hits = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        ActionPacket* shell = gun->PrepareAnimatedShell(kWClassGun, 2, 10, 22, 50.0f);
        SeedRandomGenerator(seed);
        gun->ExecuteToHit(shell, kWClassGun, 2, kAmmoAP, 10, 32);
        auto* attack = Nth<PendingAttack>(mBattle.mPendingAttacks, -1);
        if (attack->mHitUnit) ++hits;
        EXPECT_EQ(shell->mShellHit, 0);
    }
    EXPECT_GT(hits, 15);
    // The same seed gives the same miss point.
    tank->mX = 1500.0f;
    gun->mSuppression = 0.0f;
    float first[2], second[2];
    for (float* out : {first, second}) {
        SeedRandomGenerator(99);
        gun->ExecuteToHit(nullptr, kWClassAT, 3, kAmmoHEAT, 40, 70);
        auto* attack = Nth<PendingAttack>(mBattle.mPendingAttacks, -1);
        out[0] = attack->mImpactX;
        out[1] = attack->mImpactY;
    }
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(first[1], second[1]);
}

TEST_F(HitRules, ATargetBarelyMadeOutThroughWoodsOffersNothingToAimAt) {
    // 100 m of wood leave a visibility below 0.222, where the size term
    // would turn negative.
    PaintTerrain(*mBattle.mMap, 1200.0f, 980.0f, 1300.0f, 1020.0f, kTerrainWoods);
    float v = 0.0f;
    if (!gun->CanSee(tank, &v)) GTEST_SKIP() << "the wood hides the target entirely";
    ASSERT_LT(v, 0.2222f);
    EXPECT_EQ(gun->GetHitChance(kAmmoAP, 40, tank, kKnowTruth, 0), 0.0f);
    gun->kit.mClass = kWClassLightAT;
    EXPECT_EQ(gun->GetHitChance(kAmmoHEAT, 40, tank, kKnowTruth, 0), 0.0f);
}

// A tank whose turret has fewer than three men aims as at a target 0.85 of
// its size; three men (the usual turret) aim at the whole target.
TEST_F(HitRules, ATurretOfFewerThanThreeMenSeesTheTargetAsSmaller) {
    if (!Sees()) GTEST_SKIP() << "sight between units is not answered yet";
    mVehicles[2] = mVehicles[0];
    Tank* firer = Place<Tank>(kAxis, 1000.0f, 1000.0f);
    firer->mSubtype = 2;
    firer->kit = gun->kit;
    firer->mTarget = tank;
    firer->mAcquisition = 4;
    auto chance = [&](uint32_t turret, float targetSize) {
        mVehicles[2].mFlags = turret;
        mVehicles[0].mTargetSize = targetSize;
        return firer->GetHitChance(kAmmoAP, 40, tank, kKnowTruth, 0);
    };
    const float whole = chance(0, 1.0f), smaller = chance(0, 0.85f);
    ASSERT_GT(whole, smaller);
    EXPECT_FLOAT_EQ(chance(kVTwoManTurret, 1.0f), smaller) << "two men";
    EXPECT_FLOAT_EQ(chance(kVOneManTurret, 1.0f), smaller) << "one man";
    firer->mCasualties = 2; // five men less two: two left beside the driver
    EXPECT_FLOAT_EQ(chance(0, 1.0f), smaller) << "three-man turret with two left";
    firer->mCasualties = 1;
    EXPECT_FLOAT_EQ(chance(0, 1.0f), whole) << "three-man turret with three left";
}
