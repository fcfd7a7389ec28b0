// The target choice on a vehicle's own gun fields: the main-gun flag it
// sets when it picks a target itself, the player's gun choice that binds
// only the target it was given, a knocked-out gun that is never assigned,
// and the turret's rest that a new order ends.

#include <memory>

#include "ai/AIMoves.h"
#include "ai_fixture.h"
#include "battle/UnitID.h"

using namespace aitest;

namespace {
class AIVehicleGun : public AIBattle {
protected:
    // A tank with a working coaxial machine gun besides its main gun.
    Tank* GunTank(Affiliation side, float x, float y) {
        mVehicles[0].mCoaxMG = 5;
        mVehicles[0].mCoaxMGCount = 1;
        Tank* t = Armour(side, x, y);
        for (uint8_t& r : t->mMGRounds)
            r = 100;
        return t;
    }
};
} // namespace

TEST_F(AIVehicleGun, ATankThatPicksATankItselfEngagesItWithTheMainGun) {
    Tank* me = Armour(kAxis, 1000, 1000);
    Tank* enemy = Armour(kAllies, 1300, 1000);
    enemy->mHeading = 180.0f;
    ASSERT_FALSE(me->mUseMainGun);
    me->AIMaySwitchToNewTarget(false);
    ASSERT_EQ(me->mTarget, enemy);
    EXPECT_TRUE(me->mUseMainGun);
}

TEST_F(AIVehicleGun, MachineGunsOnlyBindTheOrderedTargetAndNoOther) {
    Tank* me = GunTank(kAxis, 1000, 1000);
    Squad* squad = Rifles(kAllies, 1100, 1000);
    mBattle.mCheckOrders = false; // the player is asked, and keeps the gun silent
    me->ReceiveTargetOrders(squad, 0.0f, 0.0f, false, 0);
    ASSERT_EQ(me->mOrderedTarget, squad);
    ASSERT_TRUE(me->HasFunctioningMG(false));
    ASSERT_FALSE(me->mUseMainGun);
    // Staying on the ordered target leaves the player's choice alone.
    me->AIMaySwitchToNewTarget(false);
    ASSERT_EQ(me->mTarget, squad);
    EXPECT_FALSE(me->mUseMainGun);
    // The squad is gone and a tank comes up: the gun engages it.
    squad->mActive = false;
    Tank* enemy = Armour(kAllies, 1300, 1000);
    enemy->mHeading = 180.0f;
    me->AIMaySwitchToNewTarget(false);
    ASSERT_EQ(me->mTarget, enemy);
    EXPECT_TRUE(me->mUseMainGun);
}

TEST_F(AIVehicleGun, AKnockedOutGunIsNeverAssignedAndStaysOutAfterLoading) {
    Tank* me = Armour(kAxis, 1000, 1000);
    Tank* enemy = Armour(kAllies, 1300, 1000);
    enemy->mHeading = 180.0f;
    me->ApplyDamage(kHitGun);
    ASSERT_TRUE(me->mWeaponKnockedOut);
    me->AIMaySwitchToNewTarget(false);
    EXPECT_FALSE(me->mUseMainGun);
    me->ReceiveTargetOrders(enemy, 0.0f, 0.0f, false, 0);
    EXPECT_FALSE(me->mUseMainGun);
    // A saved vehicle comes back with its gun still out.
    GFile file;
    ASSERT_TRUE(file.ITempFile(false));
    me->Write(&file);
    file.Rewind();
    std::unique_ptr<Unit> copy(ReadUnit(&file));
    auto* read = dynamic_cast<Vehicle*>(copy.get());
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->mWeaponKnockedOut);
}

TEST_F(AIVehicleGun, ANewTargetOrderEndsTheTurretsRest) {
    Tank* me = Armour(kAxis, 1000, 1000);
    Tank* enemy = Armour(kAllies, 1300, 1000);
    me->mTurretHoldSlices = 6800;
    me->ReceiveTargetOrders(enemy, 0.0f, 0.0f, false, 0);
    EXPECT_EQ(me->mTurretHoldSlices, 0);
    // The target choice itself leaves the rest running.
    me->mTurretHoldSlices = 6000;
    me->AIMaySwitchToNewTarget(false);
    EXPECT_EQ(me->mTurretHoldSlices, 6000);
}

// A target the computer's move hands a vehicle is engaged with the main gun
// while the gun works, and never once the gun is out.
TEST_F(AIVehicleGun, AMovesAssignedTargetTakesTheMainGunOnlyWhileItWorks) {
    Tank* me = Armour(kAxis, 1000, 1000);
    ASSERT_FALSE(me->mUseMainGun);
    aimove::SetAITargetAssigned(me);
    EXPECT_TRUE(me->mUseMainGun);
    Tank* out = Armour(kAxis, 1100, 1000);
    out->ApplyDamage(kHitGun);
    ASSERT_TRUE(out->mWeaponKnockedOut);
    out->mUseMainGun = false;
    aimove::SetAITargetAssigned(out);
    EXPECT_FALSE(out->mUseMainGun);
}

// A tank left with smoke alone lays it ahead of its best target, a tank
// stuck where it stands and aiming at it, and lays it with the main gun.
TEST_F(AIVehicleGun, SmokeLaidAtTheBestTargetTakesTheMainGun) {
    Tank* me = Armour(kAxis, 1000, 1000);
    Tank* enemy = Armour(kAllies, 1300, 1000);
    enemy->mHeading = 180.0f;
    enemy->mTarget = me;
    enemy->mImmobile = true;
    for (uint16_t& n : me->mAmmo)
        n = 0;
    me->mAmmo[kAmmoSmoke] = 3;
    ASSERT_FALSE(me->mUseMainGun);
    me->AIMaySwitchToNewTarget(true);
    ASSERT_TRUE(me->mSmokeScreen) << "no smoke laid: the rule is not reached";
    EXPECT_EQ(me->mTarget, nullptr);
    EXPECT_TRUE(me->mUseMainGun);
}

// Smoke chosen before the gun was put out of action: the smoke is laid at
// the best target, but the main gun, out of action, is not told to fire.
TEST_F(AIVehicleGun, SmokeFromAGunOutOfActionLeavesTheMainGunFlagClear) {
    Tank* me = Armour(kAxis, 1000, 1000);
    Tank* enemy = Armour(kAllies, 1300, 1000);
    enemy->mHeading = 180.0f;
    enemy->mTarget = me;
    enemy->mImmobile = true;
    for (uint16_t& n : me->mAmmo)
        n = 0;
    me->mAmmo[kAmmoSmoke] = 3;
    me->ApplyDamage(kHitGun);
    ASSERT_TRUE(me->mWeaponKnockedOut);
    me->AIMaySwitchToNewTarget(true);
    ASSERT_TRUE(me->mSmokeScreen) << "no smoke laid: the rule is not reached";
    EXPECT_FALSE(me->mUseMainGun);
}

// Fire at an area without a gun round left: a vehicle told to use its main
// gun stops, unless a machine gun works (then the machine guns go on); a
// vehicle firing its machine guns only goes on.
TEST_F(AIVehicleGun, AreaFireWithoutAGunRoundEndsOnlyForTheMainGun) {
    struct Case {
        bool mainGun, machineGun, keepsFiring, mainGunAfter;
    };
    for (const Case& c : {Case{false, false, true, false}, Case{true, false, false, true},
                          Case{true, true, true, false}}) {
        Tank* me = c.machineGun ? GunTank(kAxis, 1000, 1000) : Armour(kAxis, 1000, 1000);
        for (uint16_t& n : me->mAmmo)
            n = 0;
        me->ai.canChange = false; // no search: only the end of area fire is asked
        me->mAreaTarget = true;
        me->mAreaTargetX = me->mAreaTargetY = 1200.0f;
        me->mUseMainGun = c.mainGun;
        me->AIMaySwitchToNewTarget(false);
        EXPECT_EQ(me->mAreaTarget, c.keepsFiring) << c.mainGun << c.machineGun;
        EXPECT_EQ(me->mUseMainGun, c.mainGunAfter) << c.mainGun << c.machineGun;
        mVehicles[0].mCoaxMG = kSmallArmsNone;
        mVehicles[0].mCoaxMGCount = 0;
    }
}
