// The vehicle's machine guns: which group searches where, what it may
// choose, how many shots and rounds a burst takes, and how long it waits.

#include <gtest/gtest.h>

#include <algorithm>

#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "engine/GOLTA.h"
#include "units/Functions.h"
#include "units/vehicle2_fixtures.h"

namespace {

class VehicleMG : public ::testing::Test, protected CoaxTankWorld {
protected:
    bool Scored(Unit* u) const {
        return std::find(tank->scored.begin(), tank->scored.end(), u) != tank->scored.end();
    }
};

TEST_F(VehicleMG, NothingToShootWaitsOneSecond) {
    tank->FireMachineGuns();
    EXPECT_FLOAT_EQ(tank->mMGWait[1], 1.0f);
    EXPECT_FLOAT_EQ(tank->mMGWait[0], 0.0f); // no bow gun: no search, no wait
    tank->FireMachineGuns();
    EXPECT_FLOAT_EQ(tank->mMGWait[1], 0.975f);
    EXPECT_EQ(tank->mMGTypeInUse, kSmallArmsNone);
    EXPECT_FALSE(tank->mMGTargeting);
}

TEST_F(VehicleMG, ShotsAndRoundsFollowAmmunition) {
    Walker* e = Enemy(150, 50);
    battle.mTables.vehicles[kTestTank].mMainWeapon = kWeaponNone;
    tank->mMGRounds[GetMGAmmoType(kTestMG)] = 2; // three guns, two rounds left
    const int32_t attacks = battle.mBattle.mPendingAttacks.GetCount();
    tank->FireMachineGuns();
    ASSERT_TRUE(Scored(e));
    EXPECT_EQ(tank->mMGRounds[GetMGAmmoType(kTestMG)], 0);
    EXPECT_EQ(battle.mBattle.mPendingAttacks.GetCount() - attacks, 2);
    // At 100 m the drawn 8..12 s are shortened to 0.7588 of them.
    EXPECT_GE(tank->mMGWait[1], 8.0f * 0.7588f - 1e-3f);
    EXPECT_LE(tank->mMGWait[1], 12.0f * 0.7588f + 1e-3f);
    // Without a main gun the vehicle keeps the machine guns' target.
    EXPECT_EQ(tank->mTarget, e);
    // With no rounds left the machine guns give the target back.
    EXPECT_TRUE(tank->mMGTargetOwnsTarget);
}

// The machine guns' search scores its candidates as the machine guns' (the
// low threshold of machine-gun fire), with the weapon queries answering for
// the guns' type, also on a vehicle with a main gun.
TEST_F(VehicleMG, CandidatesAreScoredForTheMachineGunsNotTheMainGun) {
    Enemy(150, 50);
    ASSERT_NE(battle.mTables.vehicles[kTestTank].mMainWeapon, kWeaponNone);
    tank->FireMachineGuns();
    ASSERT_EQ(tank->asMachineGun.size(), 1u);
    EXPECT_TRUE(tank->asMachineGun[0]);
    EXPECT_FALSE(tank->mMGTargeting);
}

TEST_F(VehicleMG, CloseTargetsShortenTheWaitToItsFloor) {
    Enemy(60, 50); // 10 m: the factor's floor 0.35
    SeedRandomGenerator(17);
    tank->FireMachineGuns();
    const float wait = tank->mMGWait[1];
    EXPECT_GE(wait, 8.0f * 0.35f - 1e-3f);
    EXPECT_LE(wait, 12.0f * 0.35f + 1e-3f);
}

TEST_F(VehicleMG, CoaxialFiresOnlyAtTheCurrentTarget) {
    VehicleData& d = battle.mTables.vehicles[kTestTank];
    d.mFreeMG = kTestMG;
    d.mFreeMGCount = 1;
    Walker* near = Enemy(120, 51);
    Walker* far = Enemy(200, 49);
    tank->mTarget = far;
    tank->mMGTargetOwnsTarget = false;
    tank->FireMachineGuns();
    // The coaxial group scored only the target; the free group, all round, both.
    EXPECT_EQ(std::count(tank->scored.begin(), tank->scored.end(), far), 2);
    EXPECT_EQ(std::count(tank->scored.begin(), tank->scored.end(), near), 1);
    EXPECT_EQ(tank->mTarget, far);
}

TEST_F(VehicleMG, ArcsButtonsAndTheLastMan) {
    VehicleData& d = battle.mTables.vehicles[kTestTank];
    d.mCoaxMG = kSmallArmsNone;
    d.mFreeMG = kTestMG;
    d.mFreeMGCount = 1;
    Walker* behind = Enemy(0, 50);
    // Buttoned, a free gun the record does not allow buttoned stays silent.
    tank->mButtoned = true;
    tank->FireMachineGuns();
    EXPECT_TRUE(tank->scored.empty());
    EXPECT_FLOAT_EQ(tank->mMGWait[2], 0.0f);
    d.mFreeMGButtoned = 1;
    tank->FireMachineGuns();
    EXPECT_TRUE(Scored(behind)); // all round
    // Flag 0x100 narrows the free gun to 40 degrees each side of the hull front.
    tank->scored.clear();
    tank->mMGWait[2] = 0;
    d.mFlags |= kVThirdMGForward;
    tank->FireMachineGuns();
    EXPECT_FALSE(Scored(behind));
    // One man left who can still drive fires nothing; immobilised he may.
    d.mFlags = 0;
    tank->scored.clear();
    tank->mMGWait[2] = 0;
    d.mFreeMGCount = 5;
    tank->mCasualties = 4;
    tank->mCrewShockTime = 0;
    tank->FireMachineGuns();
    EXPECT_TRUE(tank->scored.empty());
    tank->mImmobile = true;
    tank->FireMachineGuns();
    EXPECT_TRUE(Scored(behind));
}

// A machine gun may fire at an enemy with own men within 20 m of it; a
// flame gun may not.
TEST_F(VehicleMG, AMachineGunFiresBesideOwnMenAndAFlameGunDoesNot) {
    Walker* enemy = Enemy(150, 50);
    battle.Add(kAxis, 155, 50);
    tank->FireMachineGuns();
    EXPECT_TRUE(Scored(enemy)) << "the machine gun";
    enemy->mX = 80;
    battle.mTables.vehicles[kTestTank].mCoaxMG = kTestFlame;
    tank->mMGRounds[GetMGAmmoType(kTestFlame)] = 50;
    auto fire = [&] {
        tank->scored.clear();
        tank->mMGWait[0] = tank->mMGWait[1] = tank->mMGWait[2] = 0.0f;
        tank->FireMachineGuns();
    };
    fire();
    ASSERT_TRUE(Scored(enemy)) << "the flame gun, no own man near";
    battle.Add(kAxis, 85, 50);
    fire();
    EXPECT_FALSE(Scored(enemy)) << "the flame gun";
}

// A burst carries the firing gun's own firepower and its class against
// armour: a medium gun's AP fire, a heavy gun's heavier fire.
TEST_F(VehicleMG, ABurstCarriesTheFiringGunsFirepowerAndClass) {
    for (float& f : hit.arms[kTestMG].mFirepower)
        f = 10.0f;
    Enemy(150, 50);
    battle.mTables.vehicles[kTestTank].mCoaxMGCount = 1;
    auto burst = [&](int32_t mgClass) {
        hit.arms[kTestMG].mMGClass = mgClass;
        tank->mMGRounds[GetMGAmmoType(kTestMG)] = 50;
        tank->mMGWait[1] = 0.0f;
        const int32_t before = battle.mBattle.mPendingAttacks.GetCount();
        tank->FireMachineGuns();
        EXPECT_EQ(battle.mBattle.mPendingAttacks.GetCount(), before + 1);
        return static_cast<PendingAttack*>(battle.mBattle.mPendingAttacks.GetObjectA(before));
    };
    const PendingAttack* medium = burst(2);
    EXPECT_GT(medium->mFirepower, 0.0f);
    EXPECT_EQ(medium->mMGPenetration, 2);
    EXPECT_FALSE(medium->mHeavyMG);
    const PendingAttack* heavy = burst(3);
    EXPECT_GT(heavy->mFirepower, 0.0f);
    EXPECT_EQ(heavy->mMGPenetration, 3);
    EXPECT_TRUE(heavy->mHeavyMG);
}

// Each mount fires with its own small-arms type: a heavy gun's bursts are
// heavy whichever mount fires them. Once the machine guns' turn is over no
// type is in use: the vehicle's small arms read as they did before it.
TEST_F(VehicleMG, EachMountFiresItsOwnTypeAndTheTurnLeavesNoneInUse) {
    hit.arms[kTestMG].mMGClass = 3;
    Enemy(150, 50);
    tank->mButtoned = false; // the free gun's crew is out
    VehicleData& d = battle.mTables.vehicles[kTestTank];
    struct Mount {
        const char* name;
        SmallArmsType VehicleData::*type;
        int8_t VehicleData::*count;
    };
    const Mount mounts[] = {{"bow", &VehicleData::mBowMG, &VehicleData::mBowMGCount},
                            {"coaxial", &VehicleData::mCoaxMG, &VehicleData::mCoaxMGCount},
                            {"free", &VehicleData::mFreeMG, &VehicleData::mFreeMGCount}};
    MGPenetration idle = -1;
    const float idleFire = tank->SmallArmsFirepower(100.0f, &idle, true, false);
    for (const Mount& m : mounts) {
        for (const Mount& other : mounts)
            d.*other.type = kSmallArmsNone;
        d.*m.type = kTestMG;
        d.*m.count = 1;
        tank->mMGRounds[GetMGAmmoType(kTestMG)] = 50;
        tank->mMGWait[0] = tank->mMGWait[1] = tank->mMGWait[2] = 0.0f;
        const int32_t before = battle.mBattle.mPendingAttacks.GetCount();
        tank->FireMachineGuns();
        ASSERT_EQ(battle.mBattle.mPendingAttacks.GetCount(), before + 1) << m.name;
        const auto* burst = static_cast<PendingAttack*>(battle.mBattle.mPendingAttacks.GetObjectA(before));
        EXPECT_EQ(burst->mMGPenetration, 3) << m.name;
        EXPECT_TRUE(burst->mHeavyMG) << m.name;
        MGPenetration after = -1;
        EXPECT_EQ(tank->SmallArmsFirepower(100.0f, &after, true, false), idleFire) << m.name;
        EXPECT_EQ(after, idle) << m.name;
    }
}

// The computer fires the main gun only at a target or a point within the
// gun's own range: a ready machine gun that reaches closer does not stretch it.
TEST_F(VehicleMG, TheMainGunKeepsToItsOwnRangeWhateverTheMachineGunsReach) {
    ASSERT_GT(tank->NrCoaxMGsReady(false), 0);
    tank->mAmmo[kAmmoHE] = 10;
    Walker* e = Enemy(150, 50);
    tank->mTarget = e;
    AmmoClass ammo = kAmmoNone;
    ASSERT_TRUE(tank->AIWantsToFire(&ammo)) << "100 m";
    EXPECT_EQ(ammo, kAmmoHE);
    e->mX = 56.0f; // 6 m: short of a gun's 8 m
    ASSERT_TRUE(tank->InRange(6.0f, true, 1.0f)) << "the machine guns reach it";
    EXPECT_FALSE(tank->AIWantsToFire(&ammo)) << "6 m";
    // A point fired at by order, no unit: the same range.
    tank->mTarget = nullptr;
    tank->mAreaTarget = true;
    tank->mAreaTargetY = 50.0f;
    tank->mAreaTargetX = 150.0f;
    ASSERT_TRUE(tank->AIWantsToFire(&ammo)) << "a point 100 m off";
    tank->mAreaTargetX = 56.0f;
    EXPECT_FALSE(tank->AIWantsToFire(&ammo)) << "a point 6 m off";
}

TEST_F(VehicleMG, CandidatesOfOwnSideAndPassengersAreNotScored) {
    Walker* friendUnit = battle.Add(kAxis, 120, 50);
    friendUnit->mContactLevel = kContactFull;
    Walker* unseen = Enemy(130, 50);
    unseen->mContactLevel = kContactNone;
    tank->FireMachineGuns();
    EXPECT_TRUE(tank->scored.empty());
    EXPECT_FLOAT_EQ(tank->mMGWait[1], 1.0f);
}

// Riders in the open (on a tank's deck, in a lorry) are candidates as men on
// foot are; riders inside an armoured carrier are not.
TEST_F(VehicleMG, RidersInTheOpenAreScoredThoseInsideAreNot) {
    Walker* open = Enemy(150, 50);
    Walker* inside = Enemy(150, 60);
    open->mRiding = true;
    inside->mRiding = inside->mInside = true;
    tank->FireMachineGuns();
    EXPECT_TRUE(Scored(open));
    EXPECT_FALSE(Scored(inside));
}

} // namespace
