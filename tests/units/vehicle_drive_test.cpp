// Vehicles on small maps built in code: ground speed and load, blockers,
// driving waypoints (reverse legs, rotation orders, leg ends), pushing,
// gears, hatches, the turret within its limits, and what the crew sees.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "units/Inanimate.h"
#include "units/vehicle_fixtures.h"

TEST(VehicleSpeed, LoadAndTerrainSetTheSpeed) {
    VehicleBattle b;
    Vehicle* lorry = b.AddVehicle(kTestLorry, kAllies, 100, 100);
    lorry->mLookAhead = false;
    lorry->mActive = false; // leave acceleration out
    const float empty = lorry->MoveSpeed(nullptr);
    EXPECT_NEAR(empty, 40 * 0.4473f * 0.025f * 0.4f, 1e-6f); // open ground, wheels
    StandInUnit squad(kUnitInfantry);
    squad.mSubtype = 7; // mobility 10 weighs 15
    lorry->mPassengers[0] = &squad;
    EXPECT_NEAR(lorry->MoveSpeed(nullptr), empty * 0.5f, 1e-6f);
    lorry->mPassengers[0] = nullptr;
    b.Paint(90, 90, 110, 110, 9); // impassable
    EXPECT_EQ(lorry->MoveSpeed(nullptr), 0.0f);
    // No NaN from a type without weight or speed.
    b.mTables.vehicles[kTestLorry].mWeight = 0;
    b.mTables.vehicles[kTestLorry].mTopSpeed = 0;
    lorry->mActive = true;
    EXPECT_FALSE(std::isnan(lorry->MoveSpeed(nullptr)));
    EXPECT_FALSE(std::isnan(lorry->RotationSpeed()));
}

TEST(VehicleSpeed, FixedEmplacementsMoveOnlyToBePlacedInSetup) {
    VehicleBattle b;
    Vehicle* bunker = b.AddVehicle(kTestBunker, kAxis, 50, 50);
    EXPECT_EQ(bunker->MoveSpeed(nullptr), 0.0f);
    b.mBattle.mSetupPhase = true;
    EXPECT_GT(bunker->MoveSpeed(nullptr), 0.0f);
    b.Paint(40, 40, 60, 60, 9);
    EXPECT_EQ(bunker->MoveSpeed(nullptr), 0.0f);
}

// The terrain factor of each kind of running gear (0 to 4) on the ground
// under a standing vehicle without orders: top speed x 0.4473 x 0.025 x
// the factor (codes 6 and 20 then divided by the target size).
TEST(VehicleSpeed, TerrainFactorByCodeAndRunningGear) {
    VehicleBattle b;
    Vehicle* v = b.AddVehicle(kTestLorry, kAllies, 100, 100);
    v->mLookAhead = false;
    v->mActive = false; // no acceleration
    VehicleData& d = b.mTables.vehicles[kTestLorry];
    d.mTargetSize = 2.0f;
    const float top = d.mTopSpeed * 0.4473f * 0.025f;
    struct Row {
        Terrain code;
        float f[5];
    };
    const Row rows[] = {{0, {0.4f, 0.4f, 0.5f, 0.7f, 0.7f}},       {4, {0.4f, 0.4f, 0.5f, 0.7f, 0.7f}},
                        {1, {0.14f, 0.4f, 0.55f, 0.8f, 0.8f}},     {2, {0.1f, 0.1f, 0.2f, 0.3f, 0.35f}},
                        {3, {0.1f, 0.1f, 0.2f, 0.3f, 0.35f}},      {5, {0.2f, 0.2f, 0.35f, 0.55f, 0.55f}},
                        {23, {0.2f, 0.2f, 0.35f, 0.55f, 0.55f}},   {20, {0.0375f, 0.0375f, 0.0675f, 0.1f, 0.15f}},
                        {6, {0.01875f, 0.01875f, 0.03375f, 0.05f, 0.075f}},
                        {8, {0, 0, 0, 0, 0.125f}},                 {10, {0, 0, 0, 0, 0.4f}},
                        {13, {0.65f, 0.65f, 0.75f, 0.9f, 0.9f}},   {15, {0.2f, 0.2f, 0.2f, 0.2f, 0.4f}},
                        {16, {0, 0, 0, 0, 0.2f}},                  {38, {0.025f, 0.05f, 0.075f, 0.1f, 0.15f}},
                        {42, {0, 0, 0, 0, 0.08f}},                 {43, {0.15f, 0.15f, 0.25f, 0.5f, 0.6f}},
                        {44, {0, 0.05f, 0.05f, 0.1f, 0.2f}},       {48, {0.65f, 0.65f, 0.75f, 0.9f, 0.9f}},
                        {14, {1, 1, 1, 1, 1}},                     {21, {0, 0, 0, 0, 0}}};
    for (const Row& r : rows) {
        b.Paint(90, 90, 110, 110, r.code);
        for (int32_t kind = 0; kind < 5; ++kind) {
            d.mKind = kind;
            EXPECT_NEAR(v->MoveSpeed(nullptr), top * r.f[kind], 1e-7f) << "code " << r.code << " kind " << kind;
        }
    }
}

// The ground-pressure score: a base by the kind of running gear (16, 13,
// 12, 12.5 and 0 for kinds 0, 1, 2, 3 and 5, the record's own figure for
// the others) plus a fortieth of the weight.
TEST(VehicleSpeed, GroundPressureScoreByKindPlusAFortiethOfTheWeight) {
    VehicleBattle b;
    Vehicle* v = b.AddVehicle(kTestLorry, kAllies, 100, 100);
    VehicleData& d = b.mTables.vehicles[kTestLorry];
    d.mWeight = 400;
    d.mGroundPressure = 7.0f;
    const struct { int32_t kind; float base; } kinds[] = {{0, 16.0f}, {1, 13.0f}, {2, 12.0f}, {3, 12.5f},
                                                          {4, 7.0f},  {5, 0.0f},  {6, 7.0f}};
    for (const auto& k : kinds) {
        d.mKind = k.kind;
        EXPECT_FLOAT_EQ(v->GroundPressureScore(), 10.0f + k.base) << k.kind;
    }
}

TEST(VehicleObstacles, WeightSideAndDistanceDecideTheKind) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 100, 100, 0);
    Vehicle* lorry = b.AddVehicle(kTestLorry, kAllies, 102, 100);
    Vehicle* friendLorry = b.AddVehicle(kTestLorry, kAxis, 102, 100.5f);
    EXPECT_EQ(lorry->IsObstacleTo(tank), kObstaclePush);       // a light enemy is pushed
    EXPECT_EQ(friendLorry->IsObstacleTo(tank), kObstacleStop); // a friend stops the mover
    lorry->mX = 103.1f;
    EXPECT_EQ(lorry->IsObstacleTo(tank), kObstacleNone);
    // A bogged vehicle far heavier than the mover makes it creep.
    Vehicle* heavy = b.AddVehicle(kTestBunker, kAxis, 101, 100);
    b.mTables.vehicles[kTestBunker].mKind = 2;
    heavy->mBogged = true;
    EXPECT_EQ(heavy->IsObstacleTo(lorry), kObstacleNone); // 2 m off in y... lorry is 2.1 m away in x
    lorry->mX = 102.0f;
    lorry->mHeading = 180.0f;
    EXPECT_EQ(heavy->IsObstacleTo(lorry), kObstacleCreep);
    // Behind the mover's direction of travel it does not block.
    lorry->mHeading = 0.0f;
    EXPECT_EQ(heavy->IsObstacleTo(lorry), kObstacleNone);
}

// A vehicle on its way is no obstacle while the turn runs; in set-up, and
// while the player holds the replay, it stands where it is and blocks.
TEST(VehicleObstacles, AVehicleOnItsWayLetsOthersPassOnlyWhileTheTurnRuns) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 100, 100, 0);
    Vehicle* lorry = b.AddVehicle(kTestLorry, kAllies, 102, 100);
    VehicleBattle::Order(lorry, 200, 100, kPaceDefaultMove, kWaypointLegEnd);
    gBattle->mSetupPhase = false;
    gBattle->mPlaybackPaused = false;
    EXPECT_EQ(lorry->IsObstacleTo(tank), kObstacleNone);
    gBattle->mPlaybackPaused = true;
    EXPECT_EQ(lorry->IsObstacleTo(tank), kObstaclePush);
    gBattle->mPlaybackPaused = false;
    gBattle->mSetupPhase = true;
    EXPECT_EQ(lorry->IsObstacleTo(tank), kObstaclePush);
    // Only turning in place it stays where it is, also while the turn runs.
    gBattle->mSetupPhase = false;
    lorry->mNrWaypoints = 0;
    VehicleBattle::Order(lorry, 102, 120, kPaceRotate, kWaypointPathEnd);
    EXPECT_EQ(lorry->IsObstacleTo(tank), kObstaclePush);
}

TEST(VehicleDrive, DrivesWaypointsAndTakesThemInOrder) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 20, 20, 0);
    VehicleBattle::Order(tank, 60, 20, kPaceDefaultMove, kWaypointLegEnd);
    VehicleBattle::Order(tank, 60, 60, kPaceDefaultMove, kWaypointPathEnd);
    b.Prepare();
    b.Drive(4000);
    EXPECT_EQ(tank->mNrWaypoints, 0);
    EXPECT_NEAR(tank->mX, 60.0f, 0.01f);
    EXPECT_NEAR(tank->mY, 60.0f, 0.01f);
    EXPECT_FALSE(Vehicle::sMineCheck);
    EXPECT_GE(tank->mHeading, 0.0f);
    EXPECT_LT(tank->mHeading, 360.0f);
}

TEST(VehicleDrive, LegEndsDelayAndReverseLegsStartFromStandstill) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 20, 20, 0);
    VehicleBattle::Order(tank, 20.05f, 20, kPaceDefaultMove, kWaypointLegEnd);
    VehicleBattle::Order(tank, 10, 20, kPaceReverse, kWaypointPathEnd);
    tank->mPlaybackSpeed = 0.1f;
    tank->Move();
    EXPECT_EQ(tank->mNrWaypoints, 1);
    EXPECT_EQ(tank->mPlaybackSpeed, 0.0f);
    EXPECT_GT(tank->mCommandDelay, 0.0f);
    // Backing away: the hull keeps facing east while it moves west.
    tank->mCommandDelay = 0.0f;
    for (int32_t i = 0; i < 400 && tank->mNrWaypoints; ++i) {
        tank->Move();
        tank->mHeading = std::fmod(tank->mHeading + tank->mTurnRate + 360.0f, 360.0f);
    }
    EXPECT_EQ(tank->mNrWaypoints, 0);
    EXPECT_NEAR(tank->mX, 10.0f, 0.01f);
    EXPECT_NEAR(tank->mHeading, 0.0f, 1.0f);
}

TEST(VehicleDrive, RotationOrderEndsInTheSliceTheTurnStops) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    VehicleBattle::Order(tank, 50, 80, kPaceRotate);
    int32_t slices = 0;
    while (tank->mNrWaypoints && slices < 2000) {
        tank->Move();
        tank->mHeading = std::fmod(tank->mHeading + tank->mTurnRate + 360.0f, 360.0f);
        ++slices;
    }
    EXPECT_EQ(tank->mNrWaypoints, 0);
    EXPECT_GT(slices, 1);
    EXPECT_NEAR(tank->mHeading, 90.0f, 0.5f);
    EXPECT_EQ(tank->mX, 50.0f); // snapped onto its own place
}

TEST(VehicleDrive, PushesNeverLeaveTheMapAndKeepOffTheLineOfTravel) {
    VehicleBattle b(5, 5);
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    Vehicle* lorry = b.AddVehicle(kTestLorry, kAllies, 52, 50);
    Vehicle* watcher = b.AddVehicle(kTestTank, kAxis, 20, 80);
    b.mBattle.InstallMapLink(); // the sight cache learns where units stand
    b.map().StoreLOS(watcher, lorry, true, 1.0f, false, false, false);
    bool los = false;
    ASSERT_TRUE(b.map().CheckStoredLOS(watcher, lorry, &los, nullptr, nullptr, nullptr));
    tank->mPlaybackSpeed = 0.5f;
    tank->PushVehicle(lorry);
    EXPECT_TRUE(lorry->mPushed);
    // Nothing said from its old place holds, and the replay learns of the push.
    EXPECT_FALSE(b.map().CheckStoredLOS(watcher, lorry, &los, nullptr, nullptr, nullptr));
    EXPECT_TRUE(lorry->mPacketDirty);
    EXPECT_NEAR(lorry->mX, 52.0f + std::cos(35.0f * 0.0174532925f), 1e-4f);
    EXPECT_NEAR(lorry->mY, 50.0f + std::sin(35.0f * 0.0174532925f), 1e-4f);
    EXPECT_EQ(lorry->mAlertCount, 1200);
    Vehicle* edge = b.AddVehicle(kTestLorry, kAllies, 99.5f, 50);
    tank->mX = 97.5f;
    tank->mPlaybackSpeed = 2.0f;
    tank->PushVehicle(edge);
    EXPECT_FALSE(edge->mPushed);
    EXPECT_EQ(edge->mX, 99.5f);
}

// Only a pushed enemy in play is alerted; an own vehicle and a wreck keep
// their counts.
TEST(VehicleDrive, APushAlertsOnlyAnEnemyInPlay) {
    VehicleBattle b(5, 5);
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    Vehicle* own = b.AddVehicle(kTestLorry, kAxis, 52, 50);
    Vehicle* wreck = b.AddVehicle(kTestLorry, kAllies, 52, 60);
    wreck->mActive = false;
    tank->mPlaybackSpeed = 0.5f;
    for (Vehicle* v : {own, wreck}) {
        v->mAlertCount = 7;
        tank->PushVehicle(v);
        EXPECT_TRUE(v->mPushed);
        EXPECT_EQ(v->mAlertCount, 7) << (v == own ? "own" : "wreck");
    }
}

TEST(VehicleDrive, ImmobilisedVehiclesCoastToAHalt) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    tank->mImmobile = true;
    tank->mPlaybackSpeed = 0.2f;
    tank->mTurnRate = 1.0f;
    for (int32_t i = 0; i < 2000 && (tank->mPlaybackSpeed != 0.0f || tank->mTurnRate != 0.0f); ++i)
        tank->MoveProblemVehicle();
    EXPECT_EQ(tank->mPlaybackSpeed, 0.0f);
    EXPECT_EQ(tank->mTurnRate, 0.0f);
    EXPECT_GT(tank->mX, 50.0f);
}

TEST(VehicleDrive, BoggingFollowsSoftGroundAndExperience) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    tank->mPlaybackSpeed = 0.3f;
    Vehicle::sGroundFactor = 1.0f;
    for (int32_t i = 0; i < 20000; ++i)
        tank->RollForBogging();
    EXPECT_FALSE(tank->mBogged);
    Vehicle::sGroundFactor = 0.05f;
    int32_t tries = 0;
    while (!tank->mBogged && tries < 200000) {
        tank->RollForBogging();
        ++tries;
    }
    EXPECT_TRUE(tank->mBogged);
    EXPECT_FALSE(tank->CanMovePhysically());
    EXPECT_TRUE(tank->CouldMoveIfNotBogged());
    Vehicle::sGroundFactor = 1.0f;
}

TEST(VehicleGears, ThreatDecidesWhichLegsReverse) {
    VehicleTables tables;
    std::unique_ptr<Vehicle> tank(MakeTestVehicle(kTestTank, kAxis, 100, 100, 0));
    StandInUnit threat(kUnitVehicle);
    threat.mX = 200;
    threat.mY = 100;
    VehicleBattle::Order(tank.get(), 50, 100, kPaceDefaultMove);
    tank->ShiftGears(&threat, kPaceDefaultMove, false, 0, 0);
    EXPECT_EQ(tank->mWaypoints[0].mOrder, kPaceReverse); // away from the threat
    tank->mWaypoints[0].mX = 150;
    tank->ShiftGears(&threat, kPaceDefaultMove, false, 0, 0);
    EXPECT_EQ(tank->mWaypoints[0].mOrder, kPaceDefaultMove);
    // An unarmoured vehicle reverses only from 135 degrees off.
    tables.vehicles[kTestTank].mArmorPlates[2].mThickness = 0;
    tank->mWaypoints[0].mX = 100 - 50 * std::cos(0.7f * 3.14159265f);
    tank->mWaypoints[0].mY = 100 + 50 * std::sin(0.7f * 3.14159265f); // 126 degrees off
    tank->ShiftGears(&threat, kPaceDefaultMove, false, 0, 0);
    EXPECT_EQ(tank->mWaypoints[0].mOrder, kPaceDefaultMove);
}

TEST(VehicleHatches, CrewRulesDelayAndTurretMen) {
    VehicleTables tables;
    std::unique_ptr<Vehicle> tank(MakeTestVehicle(kTestTank, kAxis, 10, 10));
    EXPECT_FALSE(tank->mButtoned);
    tank->ChangeButton(true, 1);
    EXPECT_TRUE(tank->mButtoned);
    EXPECT_TRUE(tank->mButtonOrdered);
    EXPECT_GE(tank->mButtonDelay, 28);
    EXPECT_LE(tank->mButtonDelay, 80);
    tank->mCasualties = 1;
    tables.vehicles[kTestTank].mFreeMGCount = 1;
    EXPECT_FALSE(tank->CanChangeButtonStatus(nullptr));
    tables.vehicles[kTestTank].mCrew = 3;
    tank->mCasualties = 2;
    EXPECT_EQ(tank->NrMenInTurret(), 0);
    float c = 1.0f;
    tables.vehicles[kTestTank].mFlags = kVThinEngineProtection;
    tank->ModifyByDriveVulnerability(&c, false, true);
    EXPECT_NEAR(c, 2.0f * 2.3f * 0.8f, 1e-5f);
}

TEST(VehicleTilt, SlopesAndBuildings) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    for (int32_t i = 0; i < 50; ++i)
        for (int32_t j = 0; j < 50; ++j)
            b.map().SetPoint(i, j, EncodePoint(i, kTerrainOpen));
    tank->Tilt(false);
    EXPECT_GT(tank->mHullPitch, 0.0f);
    EXPECT_LE(tank->mHullPitch, 35.0f);
    EXPECT_NEAR(tank->mHullRoll, 0.0f, 1e-4f);
    // The drawing's tilt goes into its own fields: a screen changes nothing
    // the rules read.
    const float pitch = tank->mHullPitch;
    b.Paint(48, 48, 52, 52, 50);
    tank->Tilt(true);
    EXPECT_EQ(tank->mHullPitch, pitch);
    EXPECT_EQ(tank->mDrawnPitch, 0.0f);
    tank->Tilt(false);
    EXPECT_EQ(tank->mHullPitch, 0.0f);
    EXPECT_EQ(tank->mHullRoll, 0.0f);
}

TEST(VehicleTurret, ReachesPointsAtItsRateWithinLimits) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    const float s = tank->TurretRotationSpeed();
    EXPECT_NEAR(s, 11.0f * 0.025f, 1e-6f);
    int32_t slices = 0;
    while (slices < 2000) {
        tank->RotateTurretToward(50, 80);
        tank->KeepTurretInBounds();
        ++slices;
        if (tank->mTurretRate == 0.0f && std::fabs(tank->mTurretBearing - 90.0f) < 0.05f) break;
    }
    EXPECT_NEAR(tank->mTurretBearing, 90.0f, 0.05f);
    EXPECT_NEAR(slices, 90.0f / s, 2.0f);
    EXPECT_NEAR(tank->ActualHeadFacing(), 90.0f, 0.05f);

    // A gun facing the rear covers 150..180 and -180..-150 only.
    Vehicle* rear = b.AddVehicle(kTestRearGun, kAxis, 70, 50, 0);
    EXPECT_EQ(rear->mTurretBearing, 180.0f);
    for (int32_t i = 0; i < 2000; ++i) {
        rear->RotateTurretToward(70, 80); // 90 degrees: outside the arc
        rear->KeepTurretInBounds();
        EXPECT_TRUE(rear->mTurretBearing >= 150.0f || rear->mTurretBearing <= -150.0f)
            << rear->mTurretBearing;
    }
    EXPECT_TRUE(rear->InGunArc(40, 50, false));
    EXPECT_FALSE(rear->InGunArc(70, 80, false));
    rear->mWeaponKnockedOut = true;
    EXPECT_EQ(rear->TurretRotationSpeed(), 0.0f);
}

TEST(VehicleSight, BinocularsHatchesAndCloseInfantry) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    StandInUnit inf(kUnitInfantry);
    inf.mX = 40; // behind, within 15 m
    inf.mY = 50;
    inf.mActive = true;
    EXPECT_TRUE(tank->HaveBinoculars());
    EXPECT_TRUE(tank->UsingBinoculars(&inf)); // open hatches
    tank->mButtoned = true;
    EXPECT_FALSE(tank->UsingBinoculars(&inf));
    tank->mTarget = &inf;
    EXPECT_TRUE(tank->UsingBinoculars(&inf));
    tank->mTarget = nullptr;
    float sight = 1.0f, hearing = 1.0f;
    tank->SpotterMods(&inf, &sight, &hearing);
    EXPECT_EQ(sight, 0.0f);
    EXPECT_EQ(hearing, 0.0f);
    inf.mTarget = tank;
    sight = hearing = 1.0f;
    tank->SpotterMods(&inf, &sight, &hearing);
    EXPECT_GT(hearing, 0.0f);
    tank->mDugIn = true;
    EXPECT_TRUE(tank->HullDownToLocation(200, 200));
}

// Under way, the crew sees 1 - r x k of its sight, r the speed over what
// the vehicle could drive: where it could drive not at all, r has no bound
// and the crew sees nothing.
TEST(VehicleSight, ACrewMovingWhereItCouldNotDriveSeesNothing) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    StandInUnit inf(kUnitInfantry);
    inf.mX = 150;
    inf.mY = 50;
    inf.mActive = true;
    tank->mPlaybackSpeed = 0.3f;
    b.mTables.vehicles[kTestTank].mTopSpeed = 0;
    float sight = 1.0f, hearing = 1.0f;
    tank->SpotterMods(&inf, &sight, &hearing);
    EXPECT_EQ(sight, 0.0f);
}

// A gun with limits 20 degrees to the left (L1) and 10 to the right (L2):
// a step of the traverse rate is taken only when the new bearing stays
// within -10..20.
TEST(VehicleTurret, AStepIsTakenOnlyWhenItEndsWithinTheLimits) {
    VehicleBattle b;
    b.mTables.vehicles[kTestTank].mGunArc = 20;
    b.mTables.vehicles[kTestTank].mGunArcClockwise = 10;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
    const float s = tank->TurretRotationSpeed();
    auto steps = [&](float bearing, float towardY) {
        tank->mTurretBearing = bearing;
        tank->mTurretRate = 0.0f;
        tank->RotateTurretToward(50, towardY);
        return tank->mTurretRate;
    };
    EXPECT_FLOAT_EQ(steps(20.0f - s - 0.01f, 80.0f), s);
    EXPECT_EQ(steps(20.0f - s + 0.01f, 80.0f), 0.0f);
    EXPECT_FLOAT_EQ(steps(-10.0f + s + 0.01f, 20.0f), -s);
    EXPECT_EQ(steps(-10.0f + s - 0.01f, 20.0f), 0.0f);
}

// A tank on a rotation order pauses to shoot when its gun is loaded to
// within half a second, may fire, holds no fire and its turret points
// within 5 degrees of the target.
TEST(VehiclePause, TheTurretWithinFiveDegreesAndTheGunLoadedWithinHalfASecond) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 100, 100, 0.0f);
    tank->mUseMainGun = true;
    tank->mLoadTime = 0.0f;
    tank->mTurretBearing = 0.0f;
    auto pauses = [&](float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        return tank->ShouldPauseToShoot(100.0f + 200.0f * std::cos(a), 100.0f + 200.0f * std::sin(a));
    };
    EXPECT_TRUE(pauses(4.9f));
    EXPECT_TRUE(pauses(-4.9f));
    EXPECT_FALSE(pauses(5.1f));
    EXPECT_FALSE(pauses(-5.1f));
    tank->mTurretBearing = 30.0f; // the turret, not the hull, decides
    EXPECT_TRUE(pauses(34.9f));
    EXPECT_FALSE(pauses(0.0f));
    tank->mLoadTime = 0.49f;
    EXPECT_TRUE(pauses(30.0f));
    tank->mLoadTime = 0.5f;
    EXPECT_FALSE(pauses(30.0f));
    tank->mLoadTime = -0.01f;
    EXPECT_FALSE(pauses(30.0f));
    tank->mLoadTime = 0.0f;
    tank->mHoldFireSlices = 1;
    EXPECT_FALSE(pauses(30.0f));
    tank->mHoldFireSlices = 0;
    tank->mUseMainGun = false;
    EXPECT_FALSE(pauses(30.0f));
}

// A vehicle pushing an enemy out of its way moves at w / (6 b + w) of its
// speed, w its own weight and b the blocker's.
TEST(VehicleObstacles, PushingSlowsByTheBlockersAndTheMoversWeights) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 100, 100, 0);
    Vehicle* lorry = b.AddVehicle(kTestLorry, kAllies, 150, 100);
    tank->mLookAhead = false;
    tank->mActive = false; // leave acceleration out
    b.mTables.vehicles[kTestTank].mWeight = 45;
    b.mTables.vehicles[kTestLorry].mWeight = 10;
    const float free = tank->MoveSpeed(nullptr);
    ASSERT_GT(free, 0.0f);
    lorry->mX = 102.0f;
    lorry->mContactLevel = kContactSeen; // an enemy blocks once seen
    ASSERT_EQ(lorry->IsObstacleTo(tank), kObstaclePush);
    EXPECT_FLOAT_EQ(tank->MoveSpeed(nullptr), free * 45.0f / (6.0f * 10.0f + 45.0f));
}

TEST(VehicleDrive, AFoundFieldAheadHaltsTheMoveBeforeIt) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 20, 20, 0);
    auto* field = new Inanimate;
    field->mUnitType = kUnitInanimate;
    field->mSubtype = kInanimateATMines;
    field->mSide = 0; // the Allies'
    field->mX = 100.0f;
    field->mY = 20.0f;
    field->mActive = true;
    field->mMineNew = true;
    b.mBattle.mUnits->Add(field);
    VehicleBattle::Order(tank, 170, 20, kPaceDefaultMove, kWaypointPathEnd);
    b.Prepare();
    // The tank's first halt comes short of the field's 24 m square. The
    // look-ahead is armed once a second only, so the halt lasts a slice and
    // the way round keeps the tank out after it; the blank map's path
    // grids do not model that (scenario_mines_turn_test does).
    bool driving = false;
    int32_t halt = -1;
    for (int32_t s = 0; s < 2400 && halt < 0; ++s) {
        b.Drive(1);
        if (tank->mPlaybackSpeed != 0.0f)
            driving = true;
        else if (driving)
            halt = s;
    }
    ASSERT_GE(halt, 0) << "the tank never halted";
    EXPECT_GT(tank->mX, 40.0f);
    EXPECT_LT(tank->mX, 88.0f);
}

// The look-ahead for found fields runs on every fortieth slice of the
// vehicle's phase only, and not while the vehicle stands in a found field
// itself: from inside one it drives on out.
TEST(VehicleDrive, TheLookAheadForFoundFieldsRunsEveryFortiethSliceOutsideAField) {
    // A tank under way at (x, 20), 6 to 9 m of look-ahead, heading for a
    // point beyond a found field centred at (100, 20); after one slice of
    // driving: still under way?
    auto moves = [](float x, int32_t slice) {
        VehicleBattle b;
        auto* field = new Inanimate;
        field->mUnitType = kUnitInanimate;
        field->mSubtype = kInanimateATMines;
        field->mX = 100.0f;
        field->mY = 20.0f;
        field->mActive = true;
        field->mMineNew = true;
        b.mBattle.mUnits->Add(field);
        Vehicle* tank = b.AddVehicle(kTestTank, kAxis, x, 20, 0);
        VehicleBattle::Order(tank, 170, 20, kPaceDefaultMove, kWaypointPathEnd);
        tank->mPlaybackSpeed = 0.1f;
        tank->mSliceCount = slice;
        tank->Move();
        EXPECT_FALSE(Vehicle::sMineCheck);
        EXPECT_EQ(tank->mNrWaypoints, 1);
        return tank->mPlaybackSpeed != 0.0f;
    };
    // 14 m short of the field's centre, the field ahead.
    EXPECT_FALSE(moves(86.0f, 0));
    EXPECT_FALSE(moves(86.0f, 80));
    EXPECT_TRUE(moves(86.0f, 1));
    EXPECT_TRUE(moves(86.0f, 39));
    EXPECT_TRUE(moves(86.0f, 41));
    // In the field's square: no look-ahead, on a checking slice too.
    EXPECT_TRUE(moves(95.0f, 0));
    EXPECT_TRUE(moves(95.0f, 40));
}

// The mount's limits hold the gun whatever sign the table gives them: a gun
// facing the rear keeps within 180 - |L2| .. 180 and -180 .. -180 + |L1|; a
// hull gun with no left limit keeps to the arc its gun sight covers, and a
// limit of 0 holds the gun as any other does.
TEST(VehicleTurret, LimitsOfEitherSignAndOfZeroHoldTheGun) {
    struct Case {
        const char* mount;
        int16_t l1, l2;
        int32_t turretKind;
        float bearing, held;
    };
    const Case cases[] = {{"rear gun, right limit given positive", -20, 20, 0, 100.0f, 160.0f},
                          {"rear gun, right limit given negative", -20, -20, 0, 100.0f, 160.0f},
                          {"rear gun, left side", -20, 20, 0, -100.0f, -160.0f},
                          {"hull gun without a left limit", 0, 10, 5, 30.0f, 0.0f},
                          {"hull gun without a left limit, to the right", 0, 10, 5, -30.0f, -10.0f},
                          {"turret without a right arc", 20, 0, 0, -5.0f, 0.0f},
                          {"turret all round", 0, 0, 0, 120.0f, 120.0f}};
    for (const Case& c : cases) {
        VehicleBattle b;
        b.mTables.vehicles[kTestTank].mGunArc = c.l1;
        b.mTables.vehicles[kTestTank].mGunArcClockwise = c.l2;
        b.mTables.vehicles[kTestTank].mTurretKind = c.turretKind;
        Vehicle* v = b.AddVehicle(kTestTank, kAxis, 50, 50, 0);
        v->mTurretBearing = c.bearing;
        v->mTurretRate = 0.0f;
        v->KeepTurretInBounds();
        EXPECT_FLOAT_EQ(v->mTurretBearing, c.held) << c.mount;
    }
}
