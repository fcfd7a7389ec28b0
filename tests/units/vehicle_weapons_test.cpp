// A vehicle's weapons and aiming, its identity as the enemy sees it, its
// engine sound, corner cutting and order speeds, and blocked vehicles.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "battle/ActionPacket.h"
#include "engine/GOLTA.h"
#include "engine/GString.h"
#include "units/Functions.h"
#include "units/vehicle_fixtures.h"

// Checks the fixed gun's arc. The vehicle is made facing 90 degrees, and the check at 642 shows
// that this heading looks along +y.
TEST(VehicleWeapons, ArcsOfGunsWithoutTurret) {
    VehicleTables tables;
    std::unique_ptr<Vehicle> gun(MakeTestVehicle(kTestTank, kAxis, 100, 100, 90));
    EXPECT_TRUE(gun->InGunArc(100, 0, false)); // a turret is always in arc
    // The table row is changed after the vehicle is made, and the checks that follow expect the
    // vehicle to read the new turret kind and arc: 20 degrees counter-clockwise and 10 clockwise
    // of the hull's front.
    tables.vehicles[kTestTank].mTurretKind = 5;
    tables.vehicles[kTestTank].mGunArc = 20;
    tables.vehicles[kTestTank].mGunArcClockwise = 10;
    EXPECT_TRUE(gun->InGunArc(100, 150, false)); // dead ahead along y: dx = 0
    // A point straight behind, 50 m down y, lies outside any arc of this gun.
    EXPECT_FALSE(gun->InGunArc(100, 50, false));
    // Both points are 50 m off. 19 degrees counter-clockwise lies just inside the 20-degree side,
    // and 11 degrees clockwise lies just beyond the 10-degree side, so each edge is tested by one
    // degree.
    const float ccw = 19.0f * 0.0174532925f, cw = 11.0f * 0.0174532925f;
    EXPECT_TRUE(gun->InGunArc(100 - 50 * std::sin(ccw), 100 + 50 * std::cos(ccw), false));
    EXPECT_FALSE(gun->InGunArc(100 + 50 * std::sin(cw), 100 + 50 * std::cos(cw), false));
    // With the half arc asked, the 19-degree point that passed above falls outside.
    EXPECT_FALSE(gun->InGunArc(100 - 50 * std::sin(ccw), 100 + 50 * std::cos(ccw), true)); // half arc
}

TEST(VehicleWeapons, RangesRatesAndFlames) {
    VehicleTables tables;
    std::unique_ptr<Vehicle> tank(MakeTestVehicle(kTestTank, kAxis, 100, 100));
    float lo = 0, hi = 0;
    tank->HeavyWeaponMinMax(&lo, &hi);
    EXPECT_EQ(lo, 8.0f); // a gun's table minimum of 5 m is raised
    EXPECT_EQ(hi, 2000.0f);
    // The third argument scales the reach. 1500 m is inside the full 2000 m, but at 0.5 the same
    // distance is out of range.
    EXPECT_TRUE(tank->InRange(1500, false, 1.0f));
    EXPECT_FALSE(tank->InRange(1500, false, 0.5f));
    tables.vehicles[kTestTank].mMainWeapon = kWeaponNone;
    EXPECT_FALSE(tank->InRange(0.0f, false, 1.0f)); // nothing to fire
    EXPECT_FALSE(tank->InRange(500.0f, false, 1.0f));
    // Nineteen seeds show the flame counts do not hang on the draw: always 1 at no distance, and
    // only 3 or 4 at 100 m.
    for (uint32_t s = 1; s < 20; ++s) {
        SeedRandomGenerator(s);
        EXPECT_EQ(tank->FlameConsumption(0.0f), 1);
        const int32_t n = tank->FlameConsumption(100.0f);
        EXPECT_TRUE(n == 3 || n == 4) << n;
    }
    // An immobile vehicle cannot turn at all, whatever its rotation rate would be.
    tank->mImmobile = true;
    EXPECT_EQ(tank->RotationSpeed(), 0.0f);
    tank->mImmobile = false;
    const float rest = tank->RotationSpeed();
    // At this playback speed the vehicle turns four times as fast as at rest, within 1%.
    tank->mPlaybackSpeed = 0.0894f;
    EXPECT_NEAR(rest * 4.0f, tank->RotationSpeed(), rest * 0.01f); // a quarter at rest
}

TEST(VehicleWeapons, GunFacingAndTurretRestStayInRange) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    tank->mTurretRate = 7.3f;
    // About 166 slices at a rate of 7.3 carry the turret round past +-180 more than once, so the
    // bearing must be wrapped each time it crosses.
    for (int32_t now = 1; now < 500; now += 3) {
        tank->ProcessTimeSlice(now, now, 3);
        EXPECT_GE(tank->mTurretBearing, -180.0f);
        EXPECT_LE(tank->mTurretBearing, 180.0f);
    }
    // A turret at -170 returning to a rear rest of 180 turns through +-180.
    Vehicle* rear = b.AddVehicle(kTestRearGun, kAxis, 70, 50, 0);
    rear->mTurretBearing = -170.0f;
    rear->ResetTurretRotation();
    // The short way from -170 to 180 is 10 degrees downward through -180, so the rate is negative.
    EXPECT_LT(rear->mTurretRate, 0.0f);
    // A bearing 0.1 degrees from its rest is set on the rest at once, and no rate is left running.
    tank->mTurretBearing = 0.1f;
    tank->mTurretRate = 0.0f;
    tank->ResetTurretRotation();
    EXPECT_EQ(tank->mTurretBearing, 0.0f);
    EXPECT_EQ(tank->mTurretRate, 0.0f);
}

TEST(VehicleWeapons, ElevationFollowsTheTiltUnderTheGun) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    // With no slope under it, no correction is made.
    EXPECT_EQ(tank->AdjustGunElevationForBodyTilt(), 0.0f); // flat ground
    // Each point's value follows its first index only, so the ground varies along one axis and the
    // hull gets a pitch once Tilt reads it.
    for (int32_t i = 0; i < 50; ++i)
        for (int32_t j = 0; j < 50; ++j)
            b.map().SetPoint(i, j, EncodePoint(i, kTerrainOpen));
    tank->Tilt(false);
    const float p = tank->mHullPitch;
    ASSERT_GT(p, 0.0f);
    // With the gun over the front, the hull's pitch is taken off the elevation. Turned to 180 it
    // points the other way along the slope, so the same pitch is added.
    EXPECT_NEAR(tank->AdjustGunElevationForBodyTilt(), -p, 1e-4f);
    tank->mTurretBearing = 180.0f;
    EXPECT_NEAR(tank->AdjustGunElevationForBodyTilt(), p, 1e-4f);
}

TEST(VehicleIdentity, NamesAndRecordsByWhatTheEnemyKnows) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAllies, 50, 50); // the enemy of the viewing Axis
    std::snprintf(b.mTables.vehicles[kTestTank].mName, sizeof(VehicleData::mName), "Long Name");
    std::snprintf(b.mTables.vehicles[kTestTank].mShortName, sizeof(VehicleData::mShortName), "Short");
    b.mTables.vehicles[kTestTank].mClass = 3;
    tank->mMistakenTypes[0] = kTestLorry;
    tank->mContactLevel = 4;
    // At contact level 4 the enemy's knowledge gives the mistaken lorry row, while the truth still
    // gives the tank's own row.
    EXPECT_EQ(&tank->GetVehicleDataRecord(kKnowEnemy), &gVehicleData[kTestLorry]);
    EXPECT_EQ(&tank->GetVehicleDataRecord(kKnowTruth), &gVehicleData[kTestTank]);
    // At level 5 the name shown is the true one: the long name when asked with true, the short one
    // with false.
    tank->mContactLevel = 5;
    GString63 name;
    tank->ConcatName(&name, true);
    EXPECT_STREQ(name.GetCString(), "Long Name");
    name.IStringText("");
    tank->ConcatName(&name, false);
    EXPECT_STREQ(name.GetCString(), "Short");
    for (FogOfWarContact c : {3, 2, 0}) { // the class, or the general type, guessed
        tank->mContactLevel = c;
        name.IStringText("");
        tank->ConcatName(&name, true);
        EXPECT_EQ(name.GetChar(name.GetLength() - 1), '?') << c;
    }
    // Both roof plates armored give 0. Zeroing plate B gives 1, and zeroing plate A as well gives
    // 2.
    EXPECT_EQ(tank->OpenTopStatus(kKnowTruth), 0);
    b.mTables.vehicles[kTestTank].mRoofArmorB = 0;
    EXPECT_EQ(tank->OpenTopStatus(kKnowTruth), 1);
    b.mTables.vehicles[kTestTank].mRoofArmorA = 0;
    EXPECT_EQ(tank->OpenTopStatus(kKnowTruth), 2);
}

TEST(VehicleIdentity, DiggingInDropsPassengers) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50);
    Vehicle* lorry = b.AddVehicle(kTestLorry, kAxis, 70, 50);
    StandInUnit rider(kUnitInfantry);
    rider.mTransport = tank;
    tank->mPassengers[1] = &rider;
    // Digging in puts the rider off and clears both links: the tank's passenger slot and the
    // rider's transport.
    tank->DigIn();
    EXPECT_TRUE(tank->mDugIn);
    EXPECT_EQ(tank->mPassengers[1], nullptr);
    EXPECT_EQ(rider.mTransport, nullptr);
    // Dug in, the tank counts as hull down to any place, here one far off at (10, 10).
    EXPECT_TRUE(tank->HullDownToLocation(10, 10));
    // A second call undoes the dig-in.
    tank->DigIn();
    EXPECT_FALSE(tank->mDugIn);
    lorry->DigIn(); // soft and unarmed: cannot dig in
    EXPECT_FALSE(lorry->mDugIn);
}

TEST(VehicleSound, EngineNumbersAndPackets) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50);
    b.mTables.models[0].mEngineSound = 136;
    // With the third argument true, the model row's sound is given as it stands. With false, the
    // tank's idle (133) is given.
    EXPECT_EQ(tank->GetEngineRezID(false, kKnowTruth, true), 136);
    EXPECT_EQ(tank->GetEngineRezID(false, kKnowTruth, false), 133);
    b.mTables.models[0].mEngineSound = 140;
    // A model sound of 140 gives 1900 for the idle instead.
    EXPECT_EQ(tank->GetEngineRezID(false, kKnowTruth, false), 1900);
    // Unheard by the enemy: only its own side gets a packet.
    const int32_t before = b.mBattle.mPackets.GetCount();
    // Slice 5 is not the phase's first.
    tank->mSliceCount = 5;
    tank->AddSoundEffectMove(true);
    ASSERT_EQ(b.mBattle.mPackets.GetCount(), before + 1);
    auto* p = static_cast<ActionPacket*>(b.mBattle.mPackets.GetObjectA(before));
    EXPECT_EQ(p->mSoundNumber, 140);
    EXPECT_EQ(p->mSource, tank);
    // An immobile vehicle makes no engine packet.
    tank->mImmobile = true;
    tank->AddSoundEffectMove(true);
    EXPECT_EQ(b.mBattle.mPackets.GetCount(), before + 1);
}

// The engine is heard by each side that has the vehicle in sight, its own
// always, on the phase's first slice as on any other.
TEST(VehicleSound, EachSideThatSeesTheVehicleHearsItsEngineFromTheFirstSlice) {
    VehicleBattle b;
    b.mTables.models[0].mEngineSound = 140;
    Vehicle* allied = b.AddVehicle(kTestTank, kAllies, 50, 50);
    Vehicle* axis = b.AddVehicle(kTestTank, kAxis, 150, 50);
    axis->mContactLevel = kContactSeen; // in the Allies' sight
    // Records one move sound at the given slice and returns the union of the side bits its packets
    // carry.
    auto heardBy = [&](Vehicle* v, int32_t slice) {
        const int32_t before = b.mBattle.mPackets.GetCount();
        v->mSliceCount = slice;
        v->AddSoundEffectMove(true);
        int32_t sides = 0; // bit 0 the Allies, bit 1 the Axis
        for (int32_t i = before; i < b.mBattle.mPackets.GetCount(); ++i) {
            auto* p = static_cast<ActionPacket*>(b.mBattle.mPackets.GetObjectA(i));
            EXPECT_EQ(p->mSoundNumber, 140);
            sides |= p->mSoundFlags & 0x03;
        }
        // At most one packet for each side.
        EXPECT_LE(b.mBattle.mPackets.GetCount() - before, 2);
        return sides;
    };
    // Slices 0 and 1 are tried beside 40, so the first slice gets no different treatment.
    for (int32_t slice : {0, 1, 40}) {
        EXPECT_EQ(heardBy(allied, slice), 0x01) << slice; // unseen by the Axis
        EXPECT_EQ(heardBy(axis, slice), 0x03) << slice;
    }
}

TEST(VehicleDrive, CornersAreCutOnlyCloseToTheTurn) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    // The turn lies 5 m ahead, then the path bends 90 degrees toward +y.
    VehicleBattle::Order(tank, 55, 50, kPaceDefaultMove);
    VehicleBattle::Order(tank, 55, 90, kPaceDefaultMove);
    tank->mPlaybackSpeed = 0.2f;
    // Close enough to cut: the turn's waypoint is dropped, and the speed is lowered but not to a
    // stop.
    EXPECT_TRUE(tank->CutCorner());
    EXPECT_EQ(tank->mNrWaypoints, 1);
    EXPECT_GT(tank->mPlaybackSpeed, 0.0f);
    EXPECT_LT(tank->mPlaybackSpeed, 0.2f);
    // 10 m short of the turn: not yet.
    tank->mNrWaypoints = 0;
    VehicleBattle::Order(tank, 60, 50, kPaceDefaultMove);
    VehicleBattle::Order(tank, 60, 90, kPaceDefaultMove);
    tank->mPlaybackSpeed = 0.2f;
    EXPECT_FALSE(tank->CutCorner());
    EXPECT_EQ(tank->mNrWaypoints, 2);
    // A last waypoint inside the turning circle slows the vehicle.
    tank->mNrWaypoints = 0;
    // A single waypoint 1 m away inside the turning circle: 0.2 is cut to 0.16, that is by a
    // fifth.
    VehicleBattle::Order(tank, 50, 51, kPaceDefaultMove);
    tank->mPlaybackSpeed = 0.2f;
    EXPECT_FALSE(tank->CutCorner());
    EXPECT_NEAR(tank->mPlaybackSpeed, 0.16f, 1e-6f);
}

TEST(VehicleDrive, OrdersCapTheSpeed) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    tank->mPlaybackSpeed = 10.0f; // no acceleration limit
    VehicleBattle::Order(tank, 150, 50, 11);
    // Pace order 11 caps the speed at 3.2 × 0.4473 × 0.025 ≈ 0.0358.
    EXPECT_NEAR(tank->MoveSpeed(nullptr), 3.2f * 0.4473f * 0.025f, 1e-6f);
    tank->mWaypoints[0].mOrder = kPaceReverse;
    // Heading 180 turns the rear toward the waypoint at x 150. The reverse cap is 25 × 0.27 ×
    // 0.4473 × 0.025 ≈ 0.0755.
    tank->mHeading = 180.0f;
    EXPECT_NEAR(tank->MoveSpeed(nullptr), 25.0f * 0.27f * 0.4473f * 0.025f, 1e-6f);
}

TEST(VehicleDrive, BlockedByAnIdleLightFriendShovesItAside) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    Vehicle* lorry = b.AddVehicle(kTestLorry, kAxis, 52, 50);
    VehicleBattle::Order(tank, 100, 50, kPaceDefaultMove);
    // The lorry, 2 m ahead, blocks the tank. The tank stops and waits 4 before it is given orders
    // again, and the lorry is sent a waypoint instead of being pushed.
    tank->Move();
    EXPECT_EQ(tank->mPlaybackSpeed, 0.0f);
    EXPECT_EQ(lorry->mNrWaypoints, 1); // told to get out of the way
    EXPECT_EQ(tank->mCommandDelay, 4.0f);
    EXPECT_EQ(lorry->mX, 52.0f); // not moved by the blocked vehicle itself
}

namespace {
// A lorry that notes whether the mine look-ahead was armed when asked where
// it could stand.
class MineWatchingLorry : public Vehicle {
public:
    // Notes the flag at each query, then answers as any vehicle would.
    bool CanOccupyLocation(float x, float y, bool useGrid) override {
        mAskedArmed.push_back(sMineCheck);
        return Vehicle::CanOccupyLocation(x, y, useGrid);
    }
    std::vector<bool> mAskedArmed;
};
} // namespace

// The mine look-ahead armed for a move holds through that move's blocked
// handling, and is cleared when the move is done.
TEST(VehicleDrive, TheMineLookAheadHoldsThroughTheBlockedHandling) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    // The lorry is built by hand so that the overriding class is the one put in the battle.
    auto* lorry = new MineWatchingLorry;
    lorry->IVehicle(kTestLorry, kForceDefaultAxis, kExperienceRegular, 52, 50, 0.0f);
    lorry->mSide = 1;
    b.mBattle.mUnits->Add(lorry);
    VehicleBattle::Order(tank, 100, 50, kPaceDefaultMove);
    tank->mSliceCount = 40;
    tank->Move();
    ASSERT_EQ(lorry->mNrWaypoints, 1) << "the blocked handling did not move the lorry";
    ASSERT_FALSE(lorry->mAskedArmed.empty());
    // The last query came from the blocked handling within the move, and the look-ahead was still
    // armed then.
    EXPECT_TRUE(lorry->mAskedArmed.back());
    EXPECT_FALSE(Vehicle::sMineCheck);
}

TEST(VehicleState, WeaponsCrewAndLoadTimes) {
    VehicleTables tables;
    std::unique_ptr<Vehicle> tank(MakeTestVehicle(kTestTank, kAxis, 50, 50));
    // A crew in shock with four casualties has no working weapon.
    tank->mCrewShockTime = 2.0f;
    tank->mCasualties = 4;
    EXPECT_FALSE(tank->HasFunctioningWeapon());
    tank->mWeaponKnockedOut = true;
    tank->mCrewShockTime = 0.0f;
    EXPECT_FALSE(tank->HasFunctioningWeapon());
    // 640 is the upper bound the loading time must stay within.
    EXPECT_LE(tank->FullLoadTime(true, false), 640.0f);
    EXPECT_TRUE(tank->IsStopped());
    EXPECT_TRUE(tank->InGoodOrder());
    tank->mBailOutCountdown = 3;
    EXPECT_FALSE(tank->InGoodOrder());
    EXPECT_TRUE(tank->IsArmoredVehicle(kKnowTruth, true));
    // A zero first plate with turret armor flagged is not armored when the second argument is
    // true, but still is when it is false.
    tables.vehicles[kTestTank].mArmorPlates[0].mThickness = 0;
    tables.vehicles[kTestTank].mHasTurretArmor = 1;
    EXPECT_FALSE(tank->IsArmoredVehicle(kKnowTruth, true));
    EXPECT_TRUE(tank->IsArmoredVehicle(kKnowTruth, false));
}

// The main gun's round is chosen only for a gun that works and only when
// the machine guns are not the ones taking aim.
TEST(VehicleWeapons, NoRoundIsChosenForAKnockedOutGunOrForTheMachineGuns) {
    VehicleTables tables;
    std::unique_ptr<Vehicle> tank(MakeTestVehicle(kTestTank, kAxis, 50, 50));
    std::unique_ptr<Vehicle> lorry(MakeTestVehicle(kTestLorry, kAllies, 150, 50));
    tank->mAmmo[kAmmoHE] = 10;
    // With only HE aboard, HE is chosen both against the lorry and when no unit is given but the
    // second argument is true.
    EXPECT_EQ(tank->ChooseAmmo(lorry.get(), false), kAmmoHE);
    EXPECT_EQ(tank->ChooseAmmo(nullptr, true), kAmmoHE);
    tank->mWeaponKnockedOut = true;
    EXPECT_EQ(tank->ChooseAmmo(lorry.get(), false), kAmmoNone);
    EXPECT_EQ(tank->ChooseAmmo(nullptr, true), kAmmoNone);
    tank->mWeaponKnockedOut = false;
    tank->mMGTargeting = true;
    EXPECT_EQ(tank->ChooseAmmo(lorry.get(), false), kAmmoNone);
    EXPECT_EQ(tank->ChooseAmmo(nullptr, true), kAmmoNone);
}

TEST(VehicleTargets, MainGunOrMachineGunsByTargetAndChoice) {
    VehicleBattle b;
    b.mTables.vehicles[kTestTank].mCoaxMG = 5;
    b.mTables.vehicles[kTestTank].mCoaxMGCount = 1;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50);
    // Rounds of the coaxial gun's ammunition type, so that the machine gun counts as working.
    tank->mMGRounds[GetMGAmmoType(5)] = 100;
    ASSERT_TRUE(tank->HasFunctioningMG(false));
    Walker* squad = b.Add(kAllies, 150, 50);
    Vehicle* enemy = b.AddVehicle(kTestLorry, kAllies, 150, 80);
    // With orders checked, the main gun is taken against the squad at once. Unchecked, the choice
    // waits for the player's answer.
    b.mBattle.mCheckOrders = true;
    tank->ReceiveTargetOrders(squad, squad->mX, squad->mY, false, 0);
    EXPECT_TRUE(tank->mUseMainGun);
    b.mBattle.mCheckOrders = false;
    tank->ReceiveTargetOrders(squad, squad->mX, squad->mY, false, 0);
    EXPECT_FALSE(tank->mUseMainGun); // the player is asked
    tank->RespondToGunUseChoice(true);
    EXPECT_TRUE(tank->mUseMainGun);
    tank->ReceiveTargetOrders(enemy, enemy->mX, enemy->mY, false, 0);
    EXPECT_TRUE(tank->mUseMainGun); // vehicles always draw the main gun
    // A knocked-out gun is not drawn even against a vehicle.
    tank->mWeaponKnockedOut = true;
    tank->ReceiveTargetOrders(enemy, enemy->mX, enemy->mY, false, 0);
    EXPECT_FALSE(tank->mUseMainGun);
}

TEST(VehicleDrive, SeededRunsRepeat) {
    auto run = [](uint32_t seed) {
        SeedRandomGenerator(seed);
        VehicleBattle b;
        Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 20, 20, 0);
        Vehicle* lorry = b.AddVehicle(kTestLorry, kAllies, 60, 22, 90);
        lorry->mContactLevel = kContactFull;
        VehicleBattle::Order(tank, 120, 20, kPaceDefaultMove);
        VehicleBattle::Order(tank, 120, 120, kPaceReverse);
        b.Prepare();
        b.Drive(1500);
        // The random state is returned with the positions, so two runs must also have drawn the
        // same count of numbers.
        return std::vector<float>{tank->mX,  tank->mY,  tank->mHeading,
                                  lorry->mX, lorry->mY, static_cast<float>(GetRandomState())};
    };
    EXPECT_EQ(run(9), run(9));
}
