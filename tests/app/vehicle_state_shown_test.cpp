// What the map shows of a demo battle's vehicle after the rules have hurt
// it: the battle read by the game's loader into the program with the real
// art, the damage done by the vehicle's own damage rules, the replay set
// from the vehicle's packets, and the drawing's view of the vehicle read.
#include <gtest/gtest.h>

#include <vector>

#include "app/MVApplication.h"
#include "app_fixture.h"
#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "draw/UnitDraw.h"
#include "units/DataTables.h"
#include "units/Vehicle.h"

namespace {

// A living vehicle of the battle with a heavy weapon and a crew of at
// least `crew`.
Vehicle* GunVehicle(Battle* battle, int32_t crew) {
    for (int32_t i = 0; i < battle->mUnits->GetCount(); ++i) {
        Unit* u = battle->mUnits->GetUnit(i);
        if (u->mActive && u->mUnitType == kUnitVehicle && u->HasHeavyWeapon(kKnowTruth) &&
            static_cast<Vehicle*>(u)->Data().mCrew >= crew)
            return static_cast<Vehicle*>(u);
    }
    return nullptr;
}

// The vehicle's state packets, in the order the replay meets them.
std::vector<ActionPacket*> StatePackets(Battle* battle, Unit* u) {
    std::vector<ActionPacket*> packets;
    for (int32_t i = 0; i < battle->mPackets.GetCount(); ++i) {
        auto* p = static_cast<ActionPacket*>(battle->mPackets.GetObjectA(i));
        if (p->mType == kPacketUnitState && p->mUnit == u) packets.push_back(p);
    }
    return packets;
}

// Bruecke in the program with the real art, its battle begun.
class VehicleStateShown : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mProgram.Started());
        mBattle = OpenDemoBattle(mProgram.App(), "bruecke");
        ASSERT_NE(mBattle, nullptr);
        mBattle->BeginBattle(true, false);
    }
    void TearDown() override {
        delete mBattle;
        gBattle = nullptr;
    }
    RealArtProgram mProgram;
    Battle* mBattle = nullptr;
};

} // namespace

// A hit that puts the main gun out of action shows "gun destroyed" on the
// vehicle from that hit on in the replay, not before it: the label reads
// the state the packets carry.
TEST_F(VehicleStateShown, TheGunDestroyedShowsFromItsHitOnInTheReplay) {
    Battle* battle = mBattle;
    Vehicle* tank = GunVehicle(battle, 1);
    ASSERT_NE(tank, nullptr);
    battle->mPackets.EmptyOut(true);
    battle->mTimeSlice = 0;
    tank->FlushLastPacket(0);
    battle->mTimeSlice = 200;
    tank->ApplyDamage(kHitGun);
    ASSERT_TRUE(tank->mWeaponKnockedOut);
    EXPECT_TRUE(LabelFactsOf(tank).gunDestroyed);
    tank->FlushLastPacket(200);

    const std::vector<ActionPacket*> packets = StatePackets(battle, tank);
    ASSERT_EQ(packets.size(), 2u);
    tank->ProcessActionPacket(packets[0]);
    EXPECT_FALSE(LabelFactsOf(tank).gunDestroyed);
    tank->ProcessActionPacket(packets[1]);
    EXPECT_TRUE(LabelFactsOf(tank).gunDestroyed);
}

// The crew figures drawn at a vehicle's hatches are the crew it has left:
// each man its damage rules take is one figure fewer.
TEST_F(VehicleStateShown, AVehicleDrawsOnlyTheCrewItHasLeft) {
    Battle* battle = mBattle;
    Vehicle* tank = GunVehicle(battle, 3);
    ASSERT_NE(tank, nullptr);
    const int32_t crew = tank->Data().mCrew;
    EXPECT_EQ(ViewOfVehicle(tank).crewPresent, crew);
    // One man of the crew lost, for certain.
    tank->ApplyInternalDamage(false, false, false, 1.0f, false, true, 1.0f, 0.0f, false);
    ASSERT_EQ(tank->mCasualties, 1);
    EXPECT_EQ(ViewOfVehicle(tank).crewPresent, crew - 1);
    tank->ApplyInternalDamage(false, false, false, 1.0f, false, true, 1.0f, 0.0f, false);
    EXPECT_EQ(ViewOfVehicle(tank).crewPresent, crew - 2);
    // Seen in full, the enemy sees each loss too: the figures drawn are
    // still the crew less every man lost, not less the unseen losses.
    tank->mContactLevel = kContactFull;
    tank->mSpotMarker = tank->mSpotMarkerGone = tank->mHidden = false;
    ASSERT_TRUE(tank->IsSpottedNow());
    const int32_t unseen = tank->mHiddenCasualties;
    tank->ApplyInternalDamage(false, false, false, 1.0f, false, true, 1.0f, 0.0f, false);
    ASSERT_EQ(tank->mCasualties, 3);
    ASSERT_EQ(tank->mHiddenCasualties, unseen) << "a loss in plain view counted as unseen";
    EXPECT_EQ(ViewOfVehicle(tank).crewPresent, crew - 3);
}
