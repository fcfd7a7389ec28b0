// The unit base: identity codes, sight, covered arcs, suppression, the
// angle helpers and the placed-object box.

#include <gtest/gtest.h>

#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "renderer/G3DObject.h"
#include "units/Inanimate.h"
#include "units/UnitGeometry.h"

namespace {

// A fixed object that answers whether it is armoured as the test says.
class Target : public Inanimate {
public:
    // Lets each test choose the armoured answer, so an armour-only covered arc can be checked
    // against a soft target and a tank without a real vehicle.
    bool IsArmoredVehicle(DataKnowledge, bool) override { return mArmoured; }
    bool mArmoured = false;
};

// Fixes the side that VisibleToPlayer compares against, so one unit can be seen first as the
// player's own and then as an enemy.
class SideHost : public BattleHost {
public:
    Affiliation ViewingSide() override { return mSide; }
    Affiliation mSide = kAxis;
};

} // namespace

TEST(UnitIdentity, PackedCodeKeepsCompanyPlatoonAndUnitApart) {
    Inanimate u;
    // 2047 is the largest 11-bit value, so setting every bit of platoon and unit at once shows
    // that no field spills into its neighbour; the company of 200, passed as a char, still reads
    // back as 200.
    u.SetIDCode(static_cast<char>(200), 2047, 2047);
    EXPECT_EQ(u.GetCompanyNumber(), 200);
    EXPECT_EQ(u.GetPlatoonNumber(), 2047);
    EXPECT_EQ(u.GetUnitNumber(), 2047);
    u.SetIDCode(3, 5, 9);
    EXPECT_EQ((u.mPackedID >> 11) & 0x7FF, 5); // the platoon sits in bits 11-21
    EXPECT_EQ(u.GetCompanyNumber(), 3);
    EXPECT_EQ(u.GetUnitNumber(), 9);
}

TEST(UnitIdentity, NewIdentitiesCountPerSideAndMarkTheAxis) {
    Inanimate a, b, c;
    a.mSide = 1;
    b.mSide = 1;
    c.mSide = 0;
    // Resets the counters so that each side's numbering starts at 1: the two Axis units get
    // 0x10001 and 0x10002, and the Allied one gets plain 1.
    Unit::ResetUnitIDNumbers(true);
    a.AssignID();
    b.AssignID();
    c.AssignID();
    Unit::ResetUnitIDNumbers(false);
    EXPECT_EQ(a.UniqueID(), 0x10001u);
    EXPECT_EQ(b.UniqueID(), 0x10002u);
    EXPECT_EQ(c.UniqueID(), 1u);
    // The link ID is given the same value as the unique ID when the ID is assigned.
    EXPECT_EQ(static_cast<uint32_t>(b.mLinkID), b.UniqueID());
}

// A contact level of 1 is not enough; it takes 2, and even then a spot marker, off-map state 2 or
// the hidden flag each cancel the sighting.
TEST(UnitSight, SpottedNowNeedsContactAndNoMarkerOrHiding) {
    Inanimate u;
    u.mContactLevel = 1;
    EXPECT_FALSE(u.IsSpottedNow());
    u.mContactLevel = 2;
    EXPECT_TRUE(u.IsSpottedNow());
    u.mSpotMarker = true;
    EXPECT_FALSE(u.IsSpottedNow());
    EXPECT_TRUE(u.ShowsSpotMarker());
    u.mSpotMarkerGone = true;
    EXPECT_FALSE(u.ShowsSpotMarker());
    u.mSpotMarker = u.mSpotMarkerGone = false;
    u.mOffMapState = 2;
    EXPECT_FALSE(u.IsSpottedNow());
    u.mOffMapState = 0;
    u.mHidden = true;
    EXPECT_FALSE(u.IsSpottedNow());
}

// gBattle is a global, so it is saved here and restored at the end for the tests that follow.
TEST(UnitSight, ThePlayerSeesOwnUnitsFullyAndEnemiesByContact) {
    Battle battle;
    SideHost host;
    battle.mHost = &host;
    Battle* old = gBattle;
    gBattle = &battle;
    Inanimate axis;
    axis.mSide = 1;
    axis.mContactLevel = 2;
    // With the Axis host, an Axis unit is the player's own and returns 5; once the host is Allied,
    // it returns its contact level of 2.
    EXPECT_EQ(axis.VisibleToPlayer(false), 5); // own
    host.mSide = kAllies;
    EXPECT_EQ(axis.VisibleToPlayer(false), 2);
    axis.mSpotMarkerGone = true;
    EXPECT_EQ(axis.VisibleToPlayer(true), 0);
    axis.mSpotMarkerGone = false;
    axis.mHidden = true;
    EXPECT_EQ(axis.VisibleToPlayer(false), 0);
    EXPECT_EQ(axis.VisibleToPlayer(true), 2); // the hidden field counts only without the argument
    axis.mSurrendered = true;                 // a surrendered unit counts for the other side
    EXPECT_EQ(axis.VisibleToPlayer(false), 5);
    axis.mSurrendered = false;
    // Once the battle is over everything is shown, but off-map state 3 still returns 0.
    battle.mTurn = 31; // over: everything is shown
    EXPECT_EQ(axis.VisibleToPlayer(false), 5);
    axis.mOffMapState = 3;
    EXPECT_EQ(axis.VisibleToPlayer(false), 0);
    gBattle = old;
}

TEST(UnitSight, ApparentPlaceIsTheMarkerOrTheSoundOffset) {
    Inanimate u;
    u.mSide = 0; // Allied, seen by the Axis player without a battle
    u.mX = 100;
    u.mY = 200;
    u.mContactLevel = 1;
    u.mSoundOffsetX = -40;
    u.mSoundOffsetY = 12;
    float x = 0, y = 0;
    // Contact level 1 shifts the true place by the sound offset: 100 - 40 = 60 and 200 + 12 = 212.
    EXPECT_TRUE(u.GetApparentLocation(&x, &y, nullptr));
    EXPECT_EQ(x, 60.0f);
    EXPECT_EQ(y, 212.0f);
    u.mSpotMarker = true;
    u.mMarkerX = 5;
    u.mMarkerY = 6;
    // A spot marker overrides the sound offset: the marker's place is reported instead.
    u.GetApparentLocation(&x, &y, nullptr);
    EXPECT_EQ(x, 5.0f);
    u.mContactLevel = 0;
    u.mSpotMarker = false;
    EXPECT_FALSE(u.GetApparentLocation(&x, &y, nullptr));
}

// With no arc stored, every point counts as covered, even one behind the unit.
TEST(UnitArc, ArcsAcrossNorthOfEastWrapAtZero) {
    Inanimate u;
    EXPECT_TRUE(u.InCoveredArc(-50, -50, nullptr, nullptr)); // no arc: everything
    u.Store180Arc(100, 0);                                   // faces east: -90 .. 90
    // (50, -40) bears about -38.7 degrees and (50, 40) about +38.7, both inside -90..90; (-50, 1)
    // lies behind the unit.
    EXPECT_TRUE(u.InCoveredArc(50, -40, nullptr, nullptr));
    EXPECT_TRUE(u.InCoveredArc(50, 40, nullptr, nullptr));
    EXPECT_FALSE(u.InCoveredArc(-50, 1, nullptr, nullptr));
    EXPECT_FALSE(u.InCoveredArc(150, 0, nullptr, nullptr)); // beyond its reach
    u.StoreMaxArc(0, 100);                                  // faces north, no reach limit: 45 .. 135
    EXPECT_TRUE(u.InCoveredArc(0, 5000, nullptr, nullptr));
    // (100, 10) bears about 5.7 degrees, outside 45..135, although it is well within 100.
    EXPECT_FALSE(u.InCoveredArc(100, 10, nullptr, nullptr));
    u.CancelCoveredArc();
    EXPECT_TRUE(u.InCoveredArc(100, 10, nullptr, nullptr));
}

TEST(UnitArc, TwoEdgesMakeTheSmallerArcAndArmourOnlyArcsRejectSoftTargets) {
    Inanimate u;
    // Edges at about -5.7 degrees and +16.7 degrees give the 22-degree arc between them, not the
    // 338-degree one the other way round.
    u.StoreArc(false, 100, -10); // first edge just south of east
    u.StoreArc(true, 100, 30);   // second edge north of east
    EXPECT_TRUE(u.mArcFirm);
    EXPECT_TRUE(u.InCoveredArc(50, 0, nullptr, nullptr));
    EXPECT_FALSE(u.InCoveredArc(0, 50, nullptr, nullptr));
    // The pointer sweeping clockwise from the first edge, its last place
    // reported twice: the arc still spans the first edge to the pointer.
    u.StoreArc(false, 100, 30);
    // The pointer moves from 16.7 to 5.7 to -5.7 degrees; the repeated last place must not shrink
    // the arc, so (50, 8) at about 9.1 degrees stays covered.
    for (float y : {10.0f, -10.0f, -10.0f})
        u.StoreArc(true, 100, y);
    EXPECT_TRUE(u.InCoveredArc(50, 8, nullptr, nullptr));
    EXPECT_TRUE(u.InCoveredArc(50, -3, nullptr, nullptr));
    EXPECT_FALSE(u.InCoveredArc(0, 50, nullptr, nullptr));
    // With mArcKind set, the arc takes only armoured targets; armourOnly tells whether armour
    // alone caused the rejection.
    u.mArcKind = true;
    Target soft, tank;
    tank.mArmoured = true;
    bool armourOnly = false;
    EXPECT_FALSE(u.InCoveredArc(50, 0, &soft, &armourOnly));
    EXPECT_TRUE(armourOnly);
    EXPECT_TRUE(u.InCoveredArc(50, 0, &tank, &armourOnly));
    EXPECT_FALSE(armourOnly);
    EXPECT_FALSE(u.InCoveredArc(0, 50, &tank, &armourOnly));
    EXPECT_FALSE(armourOnly); // rejected by direction, not by armour
}

// Suppression is held between 0 and 1500, and its band rises with it: below 10 is band 0, 10 is
// band 1, 349 is band 4 and 1200 is band 7.
TEST(UnitState, SuppressionIsClampedAndBanded) {
    Inanimate u;
    u.SetSuppression(-3, false);
    EXPECT_EQ(u.mSuppression, 0.0f);
    EXPECT_EQ(u.SuppressionBand(), 0);
    u.SetSuppression(9.99f, false);
    EXPECT_EQ(u.SuppressionBand(), 0);
    u.SetSuppression(10, false);
    EXPECT_EQ(u.SuppressionBand(), 1);
    u.SetSuppression(349, false);
    EXPECT_EQ(u.SuppressionBand(), 4);
    u.mFanatic = 1; // drawn already: an ordinary unit
    u.SetSuppression(1200, false);
    EXPECT_EQ(u.SuppressionBand(), 7);
    u.SetSuppression(5000, false);
    EXPECT_EQ(u.mSuppression, 1500.0f);
}

TEST(UnitState, DeathClearsOrdersOnceAndExitKeepsMoraleWhileAlive) {
    Inanimate u;
    Inanimate other;
    u.mActive = true;
    u.mTarget = &other;
    u.mNrWaypoints = 3;
    u.mHiding = true;
    gPacket = false;
    // gPacket is cleared first, so the check below shows that Die marks the unit's own packet
    // rather than writing the shared flag.
    u.Die();
    EXPECT_FALSE(u.mActive);
    EXPECT_EQ(u.mTarget, nullptr);
    EXPECT_EQ(u.mNrWaypoints, 0);
    EXPECT_TRUE(u.mHiding); // death leaves the hide order as it was
    // The death goes into the dead unit's own next packet, not into the one
    // of the unit whose slice it is (most often the killer's).
    EXPECT_TRUE(u.mPacketDirty);
    EXPECT_FALSE(gPacket);
    Inanimate leaving;
    leaving.mActive = true;
    // Leaving sets off-map state 2 and the exiting flag, but with no battle no exit is credited.
    leaving.ExitMap();
    EXPECT_EQ(leaving.mOffMapState, 2);
    EXPECT_TRUE(leaving.mExiting);
    bool exited = false;
    leaving.GetExitValue(&exited, false);
    EXPECT_FALSE(exited); // without a battle there is no exit edge to leave by
    EXPECT_FALSE(leaving.mFreed);
    Inanimate prisoner;
    prisoner.mSurrendered = true;
    // A prisoner that leaves the map stops counting as surrendered and is marked freed.
    prisoner.ExitMap();
    EXPECT_FALSE(prisoner.mSurrendered);
    EXPECT_TRUE(prisoner.mFreed);
}

// A lone rotation is not a movement order, but a rotation that follows a real move does not cancel
// it.
TEST(UnitState, MovementOrdersNeedTwoWaypointsOrOneThatIsNotARotation) {
    Inanimate u;
    EXPECT_FALSE(u.HasMovementOrders());
    u.mNrWaypoints = 1;
    u.mWaypoints[0].mOrder = kPaceRotate;
    EXPECT_FALSE(u.HasMovementOrders());
    EXPECT_TRUE(u.LastWaypointIsRotation());
    u.mWaypoints[0].mOrder = 4;
    EXPECT_TRUE(u.HasMovementOrders());
    u.mNrWaypoints = 2;
    u.mWaypoints[1].mOrder = kPaceRotate;
    EXPECT_TRUE(u.HasMovementOrders());
}

TEST(UnitGeometry, PointingAndBearings) {
    EXPECT_EQ(GetHeadingFromXY(0, 5), 90.0f);
    EXPECT_EQ(GetHeadingFromXY(0, -5), 270.0f);
    // A zero vector has no direction; it returns 90, the same as straight along +y.
    EXPECT_EQ(GetHeadingFromXY(0, 0), 90.0f);
    EXPECT_FLOAT_EQ(GetHeadingFromXY(-1, -1), 225.0f);
    EXPECT_FLOAT_EQ(GetHeadingFromXY(1, -1), 315.0f);
    EXPECT_EQ(Clamp360(-10.0f), 350.0f);
    // 720 folds all the way down to 0, not to 360.
    EXPECT_EQ(Clamp360(720.0f), 0.0f);
    EXPECT_EQ(Clamp360(359.5f), 359.5f);
    Inanimate u;
    // The point (10, 1) bears about 5.7 degrees; from 350 that is 15.7 degrees across 0, inside
    // the 16-degree allowance.
    EXPECT_TRUE(u.PointedWithin(350.0f, 16.0f, 10, 1)); // 5.7 degrees wraps through 0
    EXPECT_FALSE(u.PointedWithin(180.0f, 15.0f, 10, 1));
    EXPECT_TRUE(u.PointedWithin(180.0f, 181.0f, 10, 1)); // above 180 covers all
}

TEST(PlacedObject, BoxIsSlightlyLargerThanTheObject) {
    G3DObject box;
    EXPECT_EQ(box.mCenterZ, 0.0f);
    // Each extent is the given size times 1/1.9, so 3.8 gives 2.0 and 1.9 gives 1.0; the Z extent
    // is checked against the same product in double, cast to float, so that the rounding matches
    // exactly.
    box.SetModelCoords(10, 20, 2, 3.8f, 1.9f, 4);
    EXPECT_EQ(box.mCenterX, 10.0f);
    EXPECT_EQ(box.mCenterZ, 4.0f);
    EXPECT_FLOAT_EQ(box.mExtentX, 2.0f);
    EXPECT_FLOAT_EQ(box.mExtentY, 1.0f);
    EXPECT_EQ(box.mExtentZ, static_cast<float>(4.0 * (1.0 / 1.9)));
}

TEST(UnitTargets, WhoMayBeTargetedAndHowATargetIsDropped) {
    Inanimate gun, enemy, friendly;
    gun.mSide = 1;
    enemy.mSide = 0;
    friendly.mSide = 1;
    enemy.mActive = true;
    EXPECT_TRUE(gun.CanPotentiallyTarget(&enemy));
    EXPECT_FALSE(gun.CanPotentiallyTarget(&friendly));
    enemy.mSurrendered = true;
    EXPECT_FALSE(gun.CanPotentiallyTarget(&enemy));
    enemy.mSurrendered = false;
    // Only a heavy weapon may target an inactive unit, and a fixed object has none, so this
    // returns false; a surrendered shooter is refused as well.
    enemy.mActive = false; // a wreck: only for a heavy weapon, and fixed objects have none
    EXPECT_FALSE(gun.CanPotentiallyTarget(&enemy));
    gun.mSurrendered = true;
    enemy.mActive = true;
    EXPECT_FALSE(gun.CanPotentiallyTarget(&enemy));

    gun.mTarget = &enemy;
    gun.mOrderedTarget = &enemy;
    gun.mAreaFireFlag = true;
    gun.mShotsAtTarget = 4;
    gun.mSmokeScreen = true;
    gPacket = false;
    // With both flags false, the current target, area fire and shot count are dropped, but the
    // ordered target stays; passing true, true also clears the ordered target.
    gun.CancelTarget(false, false);
    EXPECT_EQ(gun.mTarget, nullptr);
    EXPECT_EQ(gun.mOrderedTarget, &enemy);
    EXPECT_FALSE(gun.mAreaFireFlag);
    EXPECT_EQ(gun.mShotsAtTarget, 0);
    EXPECT_TRUE(gun.mSmokeScreen); // left for the next target to settle
    EXPECT_FALSE(gPacket);         // dropping a target writes no packet
    gun.CancelTarget(true, true);
    EXPECT_EQ(gun.mOrderedTarget, nullptr);
}

TEST(UnitGeometry, AspectIsRelativeToTheHullAndFolds) {
    Inanimate u;
    u.mHeading = 90.0f;
    // With the hull facing 90, a point due north is dead ahead (0) and one due east is -90,
    // wrapped to 270; the last flag folds 270 into 90.
    EXPECT_FLOAT_EQ(u.AspectToLocation(0, 10, false, false), 0.0f);
    EXPECT_FLOAT_EQ(u.AspectToLocation(10, 0, false, false), 270.0f);
    EXPECT_FLOAT_EQ(u.AspectToLocation(10, 0, false, true), 90.0f);
    EXPECT_FLOAT_EQ(u.AspectToLocation(0, -10, false, true), 180.0f);
}

TEST(UnitRecords, SoundsAreRecordedAsPacketsThroughTheBattle) {
    Inanimate u;
    u.mX = 12.0f;
    // Without a battle nothing is recorded and a null packet comes back.
    EXPECT_EQ(u.AddSoundEffect(5), nullptr); // no battle: nothing recorded
    Battle battle;
    Battle* old = gBattle;
    gBattle = &battle;
    battle.mTimeSlice = 40;
    u.mSliceCount = 1;
    // The packet is stamped with the battle's slice of 40, names the unit as its source and copies
    // its position; the battle's list then holds one packet.
    ActionPacket* p = u.AddSoundEffect(5);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, kPacketSound);
    EXPECT_EQ(p->mTimeSlice, 40);
    EXPECT_EQ(p->mSource, &u);
    EXPECT_EQ(p->mSoundNumber, 300);
    EXPECT_EQ(p->mX, 12.0f);
    EXPECT_EQ(battle.mPackets.GetCount(), 1);
    gBattle = old;
}

TEST(UnitOrders, WaypointsAreRemovedInPlace) {
    Inanimate u;
    u.mNrWaypoints = 4;
    for (int i = 0; i < 4; ++i)
        u.mWaypoints[i].mX = static_cast<float>(i);
    for (int i = 0; i < 4; ++i)
        u.mWaypoints[i].mKind = kWaypointPlanned;
    u.mWaypoints[3].mOrder = kPaceRotate; // a closing turn is taken back
    // The closing rotation is removed, and waypoint 2 becomes the new end of the plan.
    u.RemoveCurrentRotation();
    ASSERT_EQ(u.mNrWaypoints, 3);
    EXPECT_EQ(u.mWaypoints[2].mKind, kWaypointPlannedEnd);
    // Deleting index 1 shifts the later entries down: the x values 0, 1, 2 become 0, 2.
    u.DeletePlannedMidWaypoint(1);
    ASSERT_EQ(u.mNrWaypoints, 2);
    EXPECT_EQ(u.mWaypoints[1].mX, 2.0f);
    // Index 7 is beyond the two waypoints, so nothing changes, and DeleteLastWaypoint then leaves
    // one, marked as the plan's end.
    u.DeletePlannedMidWaypoint(7);
    u.DeleteLastWaypoint();
    EXPECT_EQ(u.mNrWaypoints, 1);
    EXPECT_EQ(u.mWaypoints[0].mKind, kWaypointPlannedEnd);
}
