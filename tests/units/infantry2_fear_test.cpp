// Fear: a pinned squad routs toward its own edge, a squad in the open runs
// to cover, a crew abandons its gun, surrender to a captor and breaking
// free, and the burning square a unit flees.

#include "infantry2_fixture.h"

namespace {

using namespace infantry;

class InfantryFear : public InfantryFight {
protected:
    InfantryFear() {
        mPaces[kFast].mPaceKind = 3;
        mPaces[kMove].mPaceKind = 2;
    }
};

TEST_F(InfantryFear, APanickedSquadRoutsTowardItsOwnEdgeIntoCover) {
    // Woods lie to the west, toward the Germans' retreat edge; the enemy east.
    Paint(40.0f, 80.0f, 80.0f, 120.0f, kTerrainWoods);
    Infantry* u = Place(kGermanSquad, kGerman, 120.0f, 100.0f);
    Place(kUSSquad, kAmerican, 190.0f, 100.0f);
    u->mSuppression = 700.0f;
    u->MaybePanic(false, true, 190.0f, 100.0f, false);
    ASSERT_GE(u->mNrWaypoints, 1);
    const Waypoint& last = u->mWaypoints[u->mNrWaypoints - 1];
    EXPECT_LT(last.mX, 80.0f);
    EXPECT_TRUE(mBattle.map().IsCoverAt(last.mX, last.mY, false));
    // Already heading for its edge, a second rout keeps that way.
    EXPECT_TRUE(u->RoutMove(true, true));
}

TEST_F(InfantryFear, ASquadCaughtInTheOpenRunsToTheNearestGoodCover) {
    Paint(120.0f, 80.0f, 140.0f, 100.0f, kTerrainWoods); // 20 m east
    Infantry* u = Place(kGermanSquad, kGerman, 100.0f, 90.0f);
    u->CoverMove(true, false, 0.0f, 0.0f);
    ASSERT_GE(u->mNrWaypoints, 1);
    const Waypoint& w = u->mWaypoints[u->mNrWaypoints - 1];
    EXPECT_GE(w.mX, 120.0f);
    EXPECT_LT(w.mX, 140.0f);
    EXPECT_TRUE(mBattle.map().IsCoverAt(w.mX, w.mY, false));
}

TEST_F(InfantryFear, WithoutCoverWithinSixtyMetresTheSquadStays) {
    Paint(180.0f, 0.0f, 200.0f, 200.0f, kTerrainWoods); // 80 m away
    Infantry* u = Place(kGermanSquad, kGerman, 100.0f, 100.0f);
    u->CoverMove(true, false, 0.0f, 0.0f);
    EXPECT_EQ(u->mNrWaypoints, 0);
    u->mSuppression = 1000.0f; // a calm search scores 20 or more: never taken
    Paint(150.0f, 100.0f, 160.0f, 110.0f, kTerrainWoods);
    u->CoverMove(false, false, 0.0f, 0.0f);
    EXPECT_EQ(u->mNrWaypoints, 0);
}

// Fire from the east bars every cover point beyond the near limit within
// 60 degrees of the threat's bearing, whichever way the squad faces: it
// runs for the farther woods to the west, not the nearer ones to the east.
TEST_F(InfantryFear, ACoverSearchAwayFromFireShunsPointsTowardTheThreat) {
    Paint(125.0f, 90.0f, 140.0f, 110.0f, kTerrainWoods); // 25 m east
    Paint(40.0f, 90.0f, 50.0f, 110.0f, kTerrainWoods);   // 50 m west
    for (float heading : {0.0f, 90.0f, 270.0f}) {
        Infantry* u = Place(kGermanSquad, kGerman, 100.0f, 100.0f);
        u->mHeading = heading;
        u->CoverMove(true, true, 200.0f, 100.0f);
        ASSERT_GE(u->mNrWaypoints, 1) << heading;
        EXPECT_LT(u->mWaypoints[u->mNrWaypoints - 1].mX, 60.0f) << heading;
        u->mActive = false;
    }
}

// At band 3 a squad under way keeps going when the pace it walks does not
// seek cover, whatever pace its waypoint orders; one that has not set off,
// or walks a pace that seeks cover, runs for the woods 20 m east.
TEST_F(InfantryFear, AtBandThreeTheWalkedPaceDecidesWhetherASquadKeepsGoing) {
    mPaces[kMove].mSeeksCover = 1;
    mPaces[kFast].mSeeksCover = 0;
    struct Case {
        MovementSpeedType ordered, walked;
        float playback;
        bool keepsGoing;
    } cases[] = {
        {kMove, kFast, 1.0f, true},  // ordered to seek cover, runs a pace that does not
        {kFast, kMove, 1.0f, false}, // the other way round
        {kFast, kFast, 1.0f, true},
        {kFast, kFast, 0.0f, false}, // not yet under way
    };
    Paint(120.0f, 80.0f, 140.0f, 100.0f, kTerrainWoods);
    float y = 90.0f;
    for (const Case& c : cases) {
        Infantry* u = Place(kGermanSquad, kGerman, 100.0f, y);
        u->mNrWaypoints = 1;
        u->mWaypoints[0] = Waypoint{100.0f, y - 60.0f, 0.0f, c.ordered, 2, 0, 0};
        u->mMoveSpeed = c.walked;
        u->mPlaybackSpeed = c.playback;
        u->mSuppression = 80.0f; // band 3
        u->MaybePanic(false, false, 0.0f, 0.0f, false);
        const Waypoint& w = u->mWaypoints[u->mNrWaypoints - 1];
        EXPECT_EQ(w.mY == y - 60.0f, c.keepsGoing) << c.ordered << " " << c.walked << " " << c.playback;
        u->mActive = false;
        y += 1.0f;
    }
}

TEST_F(InfantryFear, AGunCrewTooSlowToRunLeavesItsGunOnlyWhenHalfAreLost) {
    Infantry* crew = Place(kGermanGunCrew, kGerman, 100.0f, 100.0f);
    crew->mSuppression = 700.0f; // band 6
    crew->mCasualties = 2;       // of 5
    crew->MaybePanic(false, false, 0.0f, 0.0f, false);
    EXPECT_TRUE(crew->mActive);
    const int32_t before = mBattle.mBattle.mUnits->GetCount() + mBattle.mBattle.mNewUnits.GetCount();
    crew->mCasualties = 3;
    crew->MaybePanic(false, false, 0.0f, 0.0f, false);
    EXPECT_FALSE(crew->mActive);
    EXPECT_GT(mBattle.mBattle.mUnits->GetCount() + mBattle.mBattle.mNewUnits.GetCount(), before);
    // A forced panic is band 6 whatever the suppression.
    Infantry* other = Place(kGermanGunCrew, kGerman, 150.0f, 150.0f);
    other->mCasualties = 3;
    other->MaybePanic(true, false, 0.0f, 0.0f, false);
    EXPECT_FALSE(other->mActive);
}

TEST_F(InfantryFear, ASquadWithNoWayOutSurrendersToItsCaptorAndIsFreedByFriends) {
    mBattle.mBattle.mEdgeOwner[kDirWest] = 2; // no retreat edge
    mBattle.mBattle.mGlobalMorale[kAxis] = 0.1f; // a broken side
    Infantry* u = Place(kGermanSquad, kGerman, 100.0f, 100.0f);
    Infantry* captor = Place(kUSSquad, kAmerican, 110.0f, 100.0f);
    captor->mTarget = u;
    u->mSuppression = 120.0f; // band 4
    u->mContactLevel = 3;
    u->mFanatic = 1;
    u->FearReaction();
    ASSERT_TRUE(u->mSurrendered);
    EXPECT_EQ(u->mContactLevel, kContactFull);
    EXPECT_EQ(u->mGrenades, 0);
    EXPECT_EQ(captor->mKillRecords[0].mInfantryCaptured, 9);
    EXPECT_EQ(captor->mKillRecords[1].mInfantryCaptured, 9);

    // The captor leaves; a friend in good order comes close.
    captor->mActive = false;
    Place(kGermanSquad, kGerman, 90.0f, 100.0f);
    for (int32_t s = 0; s < 200 && u->mSurrendered; ++s)
        u->FearReaction();
    EXPECT_FALSE(u->mSurrendered);
    EXPECT_TRUE(u->mExiting);
    EXPECT_FLOAT_EQ(u->mSuppression, 0.0f);
}

TEST_F(InfantryFear, ASquadThatCanRouteAwayDoesNotSurrender) {
    Paint(0.0f, 0.0f, 90.0f, 200.0f, kTerrainWoods);
    mBattle.mBattle.mGlobalMorale[kAxis] = 0.1f;
    Infantry* u = Place(kGermanSquad, kGerman, 100.0f, 100.0f);
    Infantry* captor = Place(kUSSquad, kAmerican, 110.0f, 100.0f);
    captor->mTarget = u;
    u->mSuppression = 120.0f;
    u->mContactLevel = 3;
    u->mFanatic = 1;
    u->FearReaction();
    EXPECT_FALSE(u->mSurrendered);
    EXPECT_GE(u->mNrWaypoints, 1);
}

TEST_F(InfantryFear, OnlyTheSquareUnderTheUnitCountsForFlight) {
    // 15 m lies in the first 20 m square; rounding would have named the
    // burning second one.
    Paint(20.0f, 0.0f, 40.0f, 40.0f, kTerrainWoods);
    Infantry* u = Place(kGermanSquad, kGerman, 15.0f, 15.0f);
    mBattle.map().StartFire(25.0f, 15.0f, true, false);
    ASSERT_GT(mBattle.map().GetFireState(25.0f, 15.0f), 4);
    u->FearReaction();
    EXPECT_EQ(u->mNrWaypoints, 0);
    u->mX = 25.0f;
    u->FearReaction();
    EXPECT_GE(u->mNrWaypoints, 1);
}

// A unit too slow to run (a pushed gun, or one that cannot move at all)
// flees a large fire under it even while it has move orders; a squad with
// orders walks on. A gun too slow to run flees by leaving its weapon.
TEST_F(InfantryFear, AUnitTooSlowToRunFleesAFireEvenWithOrders) {
    const struct {
        SpeedClass speed;
        bool flees;
    } cases[] = {{kSpeedCannotMove, true}, {kSpeedPushedGun, true}, {kSpeedHeavy, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        mTypes[kGermanGunCrew].mSpeedClass = c.speed;
        Infantry* u = Place(kGermanGunCrew, kGerman, 110.0f + 40.0f * c.speed, 110.0f);
        mBattle.map().StartFire(u->mX, u->mY, true, false);
        ASSERT_GT(mBattle.map().GetFireState(u->mX, u->mY), 4);
        u->mNrWaypoints = 1;
        u->mWaypoints[0] = Waypoint{};
        u->mWaypoints[0].mX = u->mX + 30.0f;
        u->mWaypoints[0].mY = u->mY;
        u->mWaypoints[0].mOrder = kPaceMove;
        u->FearReaction();
        EXPECT_EQ(u->mGunKnockedOut, c.flees);
    }
}

TEST_F(InfantryFear, AnRPGFirerInABuildingIsPinnedAndAFireMayStart) {
    Paint(90.0f, 90.0f, 110.0f, 110.0f, kTerrainLightBuilding);
    Infantry* u = Place(kGermanTankHunters, kGerman, 100.0f, 100.0f);
    u->mAntitankWeapon = 166;
    u->mHastyFire = true;
    u->MaybePinLATWFirer();
    EXPECT_FLOAT_EQ(u->mSuppression, 150.0f);
    Infantry* out = Place(kGermanTankHunters, kGerman, 150.0f, 150.0f);
    out->mAntitankWeapon = 166;
    out->MaybePinLATWFirer();
    EXPECT_FLOAT_EQ(out->mSuppression, 0.0f);
}

} // namespace

namespace {

TEST_F(InfantryFear, ASideWithNoMoraleLeftWeighsSurrenderWithoutDividingByZero) {
    mBattle.mBattle.mEdgeOwner[kDirWest] = 2;
    mBattle.mBattle.mGlobalMorale[kAxis] = 0.0f;
    Infantry* u = Place(kGermanSquad, kGerman, 100.0f, 100.0f);
    Infantry* captor = Place(kUSSquad, kAmerican, 110.0f, 100.0f);
    captor->mTarget = u;
    u->mSuppression = 120.0f;
    u->mContactLevel = 3;
    u->mFanatic = 1;
    u->FearReaction();
    EXPECT_TRUE(u->mSurrendered);
    EXPECT_EQ(captor->mKillRecords[1].mInfantryCaptured, 9);
}

} // namespace
