// Infantry riding: boarding a vehicle, following it, getting off, the
// vehicle's passenger slots, unlimbering and moving by itself.

#include "draw/InfantryDraw.h"
#include "infantry_fixture.h"
#include "units/Vehicle.h"

namespace {

class Truck : public Vehicle {
public:
    void ConcatName(GString*, bool) override {}
    void TakeAreaHit(float, int32_t, PendingAttack*) override {}
    void DrawCode(bool, float, float) override {}
    bool CouldMoveIfNotBogged() override { return true; }
};

class InfantryRiding : public InfantryTest {
protected:
    InfantryRiding() {
        mVehicles[1].mTransportClass = 8;
        mVehicles[1].mPassengerSlots = 2;
        mVehicles[1].mCrew = 2;
        mVehicles[2].mTransportClass = 3; // a tank: riders without heavy loads
        mVehicles[2].mPassengerSlots = 1;
        mTruck.mSubtype = 1;
        mTruck.mActive = true;
        mTruck.mX = 52.0f;
        mTruck.mY = 50.0f;
        mTruck.mHeading = 30.0f;
    }
    std::unique_ptr<Infantry> Aboard(InfantryType type, Force force) {
        auto u = Make(type, force);
        mTruck.mSide = u->mSide;
        u->mEmbarkTarget = &mTruck;
        EXPECT_TRUE(u->Embark());
        return u;
    }
    Truck mTruck;
};

TEST_F(InfantryRiding, ASquadAtTheTruckBoardsAndTakesAPassengerSlot) {
    auto u = Make(kUSSquad, kAmerican);
    u->mEmbarkTarget = &mTruck;
    u->mNrWaypoints = 1;
    gPacket = false;
    EXPECT_TRUE(u->Embark());
    EXPECT_EQ(u->mTransport, &mTruck);
    EXPECT_EQ(u->mEmbarkTarget, nullptr);
    EXPECT_EQ(u->mNrWaypoints, 0);
    EXPECT_EQ(mTruck.mPassengers[0], u.get());
    EXPECT_EQ(u->mX, mTruck.mX);
    EXPECT_TRUE(u->IsPassenger(false));
    EXPECT_TRUE(gPacket);
}

// Men inside armour are no target of their own: whoever aimed at the unit
// that boards loses it, and every other unit keeps the target it had.
TEST_F(InfantryRiding, BoardingArmourTakesTheUnitOutOfItsAimersSightsOnly) {
    mVehicles[1].mArmorPlates[2].mThickness = 10; // an armoured carrier
    auto u = Make(kUSSquad, kAmerican);
    auto other = Make(kUSSquad, kAmerican);
    mTruck.mSide = u->mSide;
    const Affiliation enemy = u->mSide != 0 ? kAllies : kAxis;
    Walker* aimer = mBattle.Add(enemy, 150, 50);
    Walker* bystander = mBattle.Add(enemy, 150, 80);
    aimer->SetTarget(u.get());
    bystander->SetTarget(other.get());
    u->mEmbarkTarget = &mTruck;
    ASSERT_TRUE(u->Embark());
    EXPECT_EQ(aimer->mTarget, nullptr);
    EXPECT_EQ(bystander->mTarget, other.get());
}

// Riders count as inside only in an armoured carrier whose type seats them
// within the hull; on a tank's deck or in a lorry they sit in the open, where
// blasts, machine guns and the enemy's target choice reach them.
TEST_F(InfantryRiding, OnlyAnArmouredCarrierThatSeatsRidersWithinHoldsThemInside) {
    struct Case {
        const char* name;
        int16_t armour;
        uint8_t seatsWithin;
        bool inside;
    } const cases[] = {
        {"tank deck", 40, 0, false},
        {"armoured carrier", 10, 1, true},
        {"lorry", 0, 0, false},
        {"soft vehicle marked", 0, 1, false},
    };
    auto u = Aboard(kUSSquad, kAmerican);
    for (const Case& c : cases) {
        mVehicles[1].mArmorPlates[2].mThickness = c.armour;
        mVehicles[1].mExtraStepsOfFive = c.seatsWithin;
        EXPECT_TRUE(u->IsPassenger(false)) << c.name;
        EXPECT_EQ(u->IsPassenger(true), c.inside) << c.name;
    }
}

// A hit that pierces the carrier without blowing it up hurts only riders
// inside an armoured carrier; riders on a tank's deck or in a lorry are left
// to the blasts and machine guns that reach them in the open.
TEST_F(InfantryRiding, APiercedCarrierHurtsOnlyTheRidersInside) {
    const struct {
        const char* name;
        int16_t armour;
        uint8_t seatsWithin;
        bool hurt;
    } cases[] = {
        {"tank deck", 40, 0, false},
        {"armoured carrier", 10, 1, true},
        {"lorry", 0, 0, false},
    };
    for (const auto& c : cases) {
        mTruck.mCasualties = 0;
        mTruck.mDestroyed = false;
        mTruck.mActive = true;
        auto u = Aboard(kUSSquad, kAmerican);
        ASSERT_EQ(u->mTransport, &mTruck) << c.name;
        mVehicles[1].mArmorPlates[2].mThickness = c.armour;
        mVehicles[1].mExtraStepsOfFive = c.seatsWithin;
        mTruck.ApplyInternalDamage(false, false, false, 1.0f, false, false, 1.0f, 0.0f, false);
        EXPECT_EQ(u->mCasualties > 0, c.hurt) << c.name;
        u->mTransport = nullptr;
        mTruck.mPassengers[0] = nullptr;
    }
}

TEST_F(InfantryRiding, TheVehicleRefusesWhatItCannotCarry) {
    auto squad = Make(kUSSquad, kAmerican);
    EXPECT_TRUE(mTruck.CanTransport(squad.get(), true, false));
    squad->mX = 60.0f; // 8 m off
    EXPECT_FALSE(mTruck.CanTransport(squad.get(), true, false));
    EXPECT_TRUE(mTruck.CanTransport(squad.get(), false, false));
    mTruck.mDugIn = true;
    EXPECT_FALSE(mTruck.CanTransport(squad.get(), false, false));
    mTruck.mDugIn = false;
    mTypes[kGermanGunCrew].mMobility = 9; // too heavy but in set-up
    auto gun = Make(kGermanGunCrew, kGerman);
    EXPECT_FALSE(mTruck.CanTransport(gun.get(), false, false));
    mTypes[kGermanGunCrew].mMobility = 8;
    mTruck.mSubtype = 2;
    EXPECT_FALSE(mTruck.CanTransport(gun.get(), false, true)); // above the tank's class
}

TEST_F(InfantryRiding, TwoSlotsAndNoRoomForTwoFullSquads) {
    auto first = Aboard(kUSSquad, kAmerican);
    auto second = Make(kUSSquad, kAmerican);
    EXPECT_FALSE(mTruck.CanTransport(second.get(), true, false)); // nine men beside nine
    auto pair = Make(kGermanTankHunters, kAmerican);
    EXPECT_TRUE(mTruck.CanTransport(pair.get(), true, false));
    pair->mEmbarkTarget = &mTruck;
    EXPECT_TRUE(pair->Embark());
    EXPECT_EQ(mTruck.mPassengers[1], pair.get());
    auto third = Make(kGermanTankHunters, kAmerican);
    EXPECT_FALSE(mTruck.CanTransport(third.get(), true, false));
}

TEST_F(InfantryRiding, RidersFollowTheCarrierAndATowedGunFacesBack) {
    auto gun = Aboard(kGermanGunCrew, kGerman);
    mTruck.mX = 70.0f;
    mTruck.mHeading = 270.0f;
    EXPECT_TRUE(gun->UpdateRider(false));
    EXPECT_EQ(gun->mX, 70.0f);
    EXPECT_EQ(gun->mHeading, 90.0f);
    auto walker = Make(kUSSquad, kAmerican);
    EXPECT_FALSE(walker->UpdateRider(false));
}

TEST_F(InfantryRiding, NobodyGetsOffAMovingCarrierEvenABurningOne) {
    auto u = Aboard(kUSSquad, kAmerican);
    u->mNrWaypoints = 1;
    u->mWaypoints[0].mX = 20.0f;
    u->mWaypoints[0].mY = 50.0f;
    mTruck.mPlaybackSpeed = 0.11f;
    mTruck.mBurning = true;
    u->Disembark();
    EXPECT_EQ(u->mTransport, &mTruck);
    mTruck.mPlaybackSpeed = 0.0f;
    u->Disembark();
    EXPECT_EQ(u->mTransport, nullptr);
    EXPECT_EQ(mTruck.mPassengers[0], nullptr);
    const float d = std::hypot(u->mX - mTruck.mX, u->mY - mTruck.mY);
    EXPECT_TRUE(std::fabs(d - 5.0f) < 1e-3f || d == 0.0f);
    EXPECT_GT(mTruck.mCommandDelay, 0.0f);
}

// Riders whose waypoint lies far ahead ride on with a carrier that goes
// there; pinned riders jump off whatever the carrier does.
TEST_F(InfantryRiding, RidersRideOnTowardAFarWaypointUnlessPinned) {
    auto u = Aboard(kUSSquad, kAmerican);
    u->mNrWaypoints = 1;
    u->mWaypoints[0].mX = 150.0f;
    u->mWaypoints[0].mY = 50.0f;
    mTruck.mNrWaypoints = 1;
    mTruck.mWaypoints[0].mX = 150.0f;
    mTruck.mWaypoints[0].mOrder = kMove;
    u->Disembark();
    EXPECT_EQ(u->mTransport, &mTruck);
    u->mSuppression = 80.0f;
    u->Disembark();
    EXPECT_EQ(u->mTransport, nullptr);
    EXPECT_EQ(mTruck.mPassengers[0], nullptr);
}

TEST_F(InfantryRiding, AnEliteCrewUnlimbersInAboutFortyNineSeconds) {
    auto gun = Make(kGermanGunCrew, kGerman, kExperienceElite);
    gun->SetUnlimberTime(1.0f);
    const float base = 1.25f; // mobility 4
    EXPECT_NEAR(-gun->mLoadTime, (0.026667f * 25.0f - 0.30333f * 5.0f + 1.5f) * base * 60.0f, 1e-3f);
    auto squad = Make(kUSSquad, kAmerican);
    squad->SetUnlimberTime(1.0f); // no support weapon: nothing to unlimber
    EXPECT_EQ(squad->mLoadTime, 0.0f);
}

TEST_F(InfantryRiding, AUnitWaitingForItsVehicleWalksToIt) {
    auto u = Make(kUSSquad, kAmerican);
    u->mEmbarkTarget = &mTruck;
    mTruck.mPlaybackSpeed = 0.05f;
    EXPECT_TRUE(u->WaitingToEmbark());
    ASSERT_EQ(u->mNrWaypoints, 1);
    EXPECT_EQ(u->mWaypoints[0].mX, mTruck.mX);
    EXPECT_EQ(u->mWaypoints[0].mOrder, u->QuickSpeed());
    mTruck.mActive = false;
    EXPECT_FALSE(u->WaitingToEmbark());
    EXPECT_EQ(u->mEmbarkTarget, nullptr);
}

// A squad closing in on an enemy vehicle goes where its own side sees the
// vehicle: the spot marker, not the vehicle's true place.
TEST_F(InfantryRiding, ClosingInOnAnEnemyVehicleFollowsWhatTheSquadsSideSees) {
    struct Case {
        float markerX, trueX;
        int32_t waypoints;
        bool keepsTarget;
    } const cases[] = {
        {60.0f, 120.0f, 1, true}, // marker 40 m off, vehicle 100 m: go to the marker
        {100.0f, 25.0f, 0, false}, // marker 80 m off, vehicle 5 m: give up
    };
    for (const Case& c : cases) {
        auto u = Make(kUSSquad, kAmerican);
        u->mX = 20.0f;
        mTruck.mSide = u->mSide != 0 ? 0 : 1;
        mTruck.mX = c.trueX;
        mTruck.mSpotMarker = true;
        mTruck.mSpotMarkerGone = false;
        mTruck.mMarkerX = c.markerX;
        mTruck.mMarkerY = 50.0f;
        mBattle.mBattle.mTimeSlice = 40;
        u->mEmbarkTarget = &mTruck;
        u->mNrWaypoints = 1;
        u->mWaypoints[0].mX = 120.0f;
        u->mWaypoints[0].mY = 50.0f;
        EXPECT_FALSE(u->Embark());
        EXPECT_EQ(u->mNrWaypoints, c.waypoints) << c.markerX;
        EXPECT_EQ(u->mEmbarkTarget != nullptr, c.keepsTarget) << c.markerX;
        if (c.waypoints == 1) {
            EXPECT_EQ(u->mWaypoints[0].mX, c.markerX);
        }
    }
}

TEST_F(InfantryRiding, AUnitTooHeavyToWalkMovesOnlyWhileItRides) {
    mTypes[kGermanGunCrew].mMobility = 9;
    auto gun = Make(kGermanGunCrew, kGerman);
    EXPECT_FALSE(gun->CanMovePhysically());
    EXPECT_TRUE(gun->CanOnlyDebark());
    gun->mTransport = &mTruck;
    EXPECT_TRUE(gun->CanMovePhysically());
    gun->mTransport = nullptr;
    mBattle.mBattle.mSetupPhase = true;
    EXPECT_TRUE(gun->CanMovePhysically());
}

TEST_F(InfantryRiding, ADeadRiderLeavesItsSlot) {
    auto u = Aboard(kUSSquad, kAmerican);
    mTruck.mPlaybackSpeed = 0.5f; // too fast to get off
    u->ReceiveCasualties(9, 1.0f, true, false, false);
    EXPECT_FALSE(u->mActive);
    EXPECT_EQ(mTruck.mPassengers[0], nullptr);
    EXPECT_EQ(u->mTransport, nullptr);
}

} // namespace

namespace {

class InfantryBailOut : public InfantryRiding {
protected:
    InfantryBailOut() {
        for (int32_t n = 1; n <= 8; ++n)
            Team(kInfantryCrewGerman + n - 1, static_cast<int16_t>(n), 0);
        mVehicles[1].mCrew = 4;
        mTruck.mForce = kGerman;
        mTruck.mSide = 1;
        mBattle.mBattle.mTimeSlice = 300;
    }
    void TearDown() override { mBattle.mBattle.mNewUnits.EmptyOut(false); }
};

TEST_F(InfantryBailOut, TheSurvivorsLeaveAsACrewThatAppearsLaterAndTheVehicleDies) {
    mTruck.mCasualties = 1;
    mTruck.mPlaybackSpeed = 0.0f;
    std::unique_ptr<Infantry> crew(mTruck.BailOut(true, true));
    ASSERT_NE(crew, nullptr);
    EXPECT_EQ(crew->mSubtype, kInfantryCrewGerman + 3); // a crew of four
    EXPECT_EQ(crew->MenAlive(), 3);
    EXPECT_EQ(crew->mAbandonedVehicle, &mTruck);
    EXPECT_FALSE(crew->mActive);
    EXPECT_GE(crew->mStatusTime, 300 + 160); // the hatch takes 40..89 x 4 slices
    EXPECT_LT(crew->mStatusTime, 300 + 360);
    EXPECT_EQ(crew->mAmmo[0], 0);
    EXPECT_GE(crew->mSuppression, 100.0f);
    EXPECT_EQ(crew->mTeamSmallArms[0], 1); // the German pistol
    EXPECT_FALSE(mTruck.mActive);
    EXPECT_EQ(mBattle.mBattle.mNewUnits.GetCount(), 1);
    EXPECT_EQ(crew->Rank(), 1);
    crew->Resurrect();
    EXPECT_TRUE(crew->mActive);
    EXPECT_LE(std::hypot(crew->mX - mTruck.mX, crew->mY - mTruck.mY), 3.0f + 1e-4f);
}

// The crew is known to the enemy as the vehicle was at the moment it
// left: seen now, at the vehicle's contact level; only marked by a spot
// marker or hidden, not at all.
TEST_F(InfantryBailOut, TheCrewIsSeenOnlyAsTheVehicleWasSeenWhenItLeft) {
    mTruck.mContactLevel = kContactFull;
    std::unique_ptr<Infantry> seen(mTruck.BailOut(false, false));
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->mContactLevel, kContactFull);
    mBattle.mBattle.mNewUnits.EmptyOut(false);

    Truck marked;
    marked.mSubtype = 1;
    marked.mActive = true;
    marked.mForce = kGerman;
    marked.mSide = 1;
    marked.mX = 80.0f;
    marked.mY = 50.0f;
    marked.mNameIndex = 7; // another crew's name
    marked.mContactLevel = kContactFull;
    marked.mSpotMarker = true;
    std::unique_ptr<Infantry> unseen(marked.BailOut(false, false));
    ASSERT_NE(unseen, nullptr);
    EXPECT_EQ(unseen->mContactLevel, kContactNone);
    EXPECT_FALSE(marked.mActive);
}

// The crew of a gun emplacement (row 5 of the class chart) falls with it;
// the mobility kind 5 is no reason to stay.
TEST_F(InfantryBailOut, NobodyLeavesAGunEmplacement) {
    mVehicles[1].mMobilityClass = 5;
    std::unique_ptr<Infantry> crew(mTruck.BailOut(false, false));
    EXPECT_NE(crew, nullptr);
    mBattle.mBattle.mNewUnits.EmptyOut(false);
    mTruck.mActive = true;
    mTruck.mNameIndex = 7; // another crew's name
    mVehicles[1].mMobilityClass = 1;
    mVehicles[1].mClass = 5;
    EXPECT_EQ(mTruck.BailOut(false, false), nullptr);
    EXPECT_FALSE(mTruck.mActive);
    EXPECT_EQ(mBattle.mBattle.mNewUnits.GetCount(), 0);
}

TEST_F(InfantryBailOut, NobodyLeavesAVehicleWithoutSurvivors) {
    mTruck.mCasualties = 4;
    EXPECT_EQ(mTruck.BailOut(false, false), nullptr);
    EXPECT_FALSE(mTruck.mActive);
    EXPECT_EQ(mBattle.mBattle.mNewUnits.GetCount(), 0);
}

} // namespace

namespace {

// Riders in the frame of a lorry 6 m long and 2.2 m high: the squad on the
// deck behind the cab, two units side by side, a gun crew a little further
// forward and higher, a towed gun behind the tail.
class RiderPlaces : public InfantryRiding {
protected:
    RiderPlaces() {
        mVehicles[1].mModel = 2;
        mModels[2].mSize[0] = 6.0f;
        mModels[2].mSize[1] = 2.3f;
        mModels[2].mSize[2] = 2.2f;
        mTruck.mContactLevel = kContactFull;
        for (VehicleType& t : mTruck.mMistakenTypes)
            t = 1;
    }
    void Ride(Infantry* u, int32_t slot) {
        u->mTransport = &mTruck;
        mTruck.mPassengers[slot] = u;
    }
    TableRows<VehicleModelData> mModels{gVehicleModelData, 4};
};

TEST_F(RiderPlaces, OneOrTwoUnitsOnTheDeckAGunCrewAndATowedGun) {
    auto squad = Make(kUSSquad, kAmerican);
    Ride(squad.get(), 0);
    RiderPlacement p = PlaceRider(squad.get(), 1.0f);
    ASSERT_EQ(p.carrier, &mTruck);
    EXPECT_FALSE(p.towed);
    EXPECT_EQ(p.slot, 0.0f); // alone: the middle of the deck
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, -1.248f);
    EXPECT_FLOAT_EQ(p.z, 1.76f * 2.2f / 3.0f);

    // A second unit: the first moves to the left, the second to the right,
    // both by 0.48 m times the enlargement.
    auto pair = Make(kGermanTankHunters, kAmerican);
    Ride(pair.get(), 1);
    p = PlaceRider(squad.get(), 1.5f);
    EXPECT_EQ(p.slot, -1.0f);
    EXPECT_FLOAT_EQ(p.x, -0.72f);
    EXPECT_FLOAT_EQ(p.y, -1.872f);
    const RiderPlacement q = PlaceRider(pair.get(), 1.5f);
    EXPECT_EQ(q.slot, 1.0f);
    EXPECT_FLOAT_EQ(q.x, 0.72f);
    EXPECT_FLOAT_EQ(q.z, p.z);
    // The first slot empty: the second rider takes the middle.
    mTruck.mPassengers[0] = nullptr;
    EXPECT_EQ(PlaceRider(pair.get(), 1.0f).slot, 0.0f);

    // A crew whose gun rides with it.
    mWeapons[kAntitankGun].mFlags = 3;
    auto crew = Make(kGermanGunCrew, kGerman);
    ASSERT_TRUE(crew->HasOrdnance(false, false));
    ASSERT_FALSE(crew->HasTowedOrdnance());
    Ride(crew.get(), 0);
    p = PlaceRider(crew.get(), 1.0f);
    EXPECT_FLOAT_EQ(p.x, -0.48f); // the pair is still in the second slot
    EXPECT_FLOAT_EQ(p.y, -0.66f);
    EXPECT_FLOAT_EQ(p.z, 2.0f * 2.2f / 3.0f);

    // A towed gun: only along the hull, behind the tail once turned round.
    mWeapons[kAntitankGun].mFlags = 0;
    ASSERT_TRUE(crew->HasTowedOrdnance());
    p = PlaceRider(crew.get(), 2.0f);
    EXPECT_TRUE(p.towed);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 7.5f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
}

TEST_F(RiderPlaces, NoCarrierPlacementWithoutAVehicleOrItsModelRow) {
    auto squad = Make(kUSSquad, kAmerican);
    EXPECT_EQ(PlaceRider(squad.get(), 1.0f).carrier, nullptr); // on foot
    auto other = Make(kGermanSquad, kGerman);
    squad->mTransport = other.get(); // not a vehicle
    EXPECT_EQ(PlaceRider(squad.get(), 1.0f).carrier, nullptr);
    EXPECT_FALSE(RidesInCarrierFrame(squad.get()));
    Ride(squad.get(), 0);
    mVehicles[1].mModel = 200; // beyond the model rows
    EXPECT_EQ(PlaceRider(squad.get(), 1.0f).carrier, nullptr);
    mVehicles[1].mModel = 2;
    EXPECT_TRUE(RidesInCarrierFrame(squad.get()));
    EXPECT_EQ(PlaceRider(squad.get(), std::nanf("")).carrier, nullptr);
    // Without a carrier only the figure unit scales the frame.
    squad->mTransport = nullptr;
    float scale = 2.0f;
    squad->ScaleForType(&scale, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(scale, 2.0f * 0.012990149669349194f);
}

} // namespace
