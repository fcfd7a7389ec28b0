// Saving and loading keeps a battle exactly: a saved game, an action-packet
// block and a TCP/IP turn body written, read back and written again give
// the same bytes, over many cycles, with negative headings, turn rates,
// speeds and heights and positions around the map's origin.

#include <gtest/gtest.h>

#include <memory>

#include "battle/ActionPacket.h"
#include "battle/BattleHost.h"
#include "battle/Reinforcement.h"
#include "battle/VictoryFlag.h"
#include "battle/battle_fixtures.h"
#include "engine/GString.h"
#include "map/BuildingWallCrater.h"
#include "map/Map.h"
#include "units/Airplane.h"
#include "units/Inanimate.h"

namespace {

// Number of save-and-load cycles each round-trip test runs. Each cycle reloads the bytes the
// previous cycle wrote, so any drift would build up from one cycle to the next and show.
constexpr int kCycles = 6;

// Where two byte strings first differ, for a readable failure.
::testing::AssertionResult SameBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a == b) return ::testing::AssertionSuccess();
    // Steps through both vectors together until one ends or a byte differs. If one vector is a
    // prefix of the other, `at` stops at the shorter size and the missing side prints as -1. For
    // example, {1,2} against {1,2,3} reports byte 2 as -1 against 3.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return ::testing::AssertionFailure()
           << "sizes " << a.size() << " and " << b.size() << ", first difference at byte " << at << ": "
           << (at < a.size() ? int(a[at]) : -1) << " against " << (at < b.size() ? int(b[at]) : -1);
}

// Negative values in every fixed-point field a unit record carries.
void MakeNegative(Unit* unit, float x, float y) {
    unit->mX = x;
    unit->mY = y;
    unit->mHeading = -0.25f;
    unit->mZ = -0.5f;
    unit->mTurnRate = -0.25f;
    unit->mPlaybackSpeed = -1.0f;
    unit->mCommandDelay = -0.15f;
    unit->mCarriedDelay = -0.35f;
    unit->mFatigue = -2.3f;
    unit->mAimPause = -0.002f;
    unit->mLoadTime = -0.02f;
    unit->mSuppression = 0.3f;
}

// The second argument to IInanimate is 0 for side 1 and 30 for any other side. mSide is then set
// directly, and MakeNegative overwrites the position with x and y and fills in the negative
// fields. The unit goes into the list it is given.
Inanimate* AddNegativeObject(UnitList* list, InanimateType type, int32_t side, float x, float y) {
    auto* unit = new Inanimate;
    unit->IInanimate(type, side == 1 ? 0 : 30, x, y, 0.0f);
    unit->mSide = side;
    MakeNegative(unit, x, y);
    list->Add(unit);
    return unit;
}

// IBattleStub initialises the battle and mStub is cleared afterwards. The map, the flag, the units
// and the reinforcement all carry negative or signed-zero values that the save has to keep.
void BuildNegativeBattle(Battle* battle) {
    battle->IBattleStub();
    battle->mStub = false;
    battle->mMap = new Map;
    battle->mMap->IBlankMap(6, 5, 1.0f, 10);
    battle->mDate = 4406;
    battle->mLastTurn = 20;
    battle->mNominalLastTurn = 20; // beyond the last turn it is cut on reading
    battle->mSetupPhase = false;
    battle->mSideVPFactor[0] = -0.37f;
    battle->mSideVPFactor[1] = 0.995f;
    battle->mWindDirection = -22.5f;
    auto* flag = new VictoryFlag;
    // A negative zero, so the sign of zero goes through the flag's record.
    flag->mX = -0.0f;
    flag->mY = 0.001f;
    battle->mFlags.Add(flag);

    Inanimate* wire = AddNegativeObject(battle->mUnits, kInanimateWire, 1, 0.01f, 0.0f);
    Inanimate* mines = AddNegativeObject(battle->mUnits, kInanimateAPMines, 0, 0.0f, 0.5f);
    mines->mHeading = -359.9f;
    mines->mZ = -3.27f;
    mines->mTurnRate = -32.768f; // the lowest the field holds
    mines->mPlaybackSpeed = -0.00007f;
    auto* plane = new Airplane;
    // MakeNegative on the next line replaces the position passed here with 0.25, 0.125.
    plane->IUnit(0.0f, 0.0f, -1.0f, 30, kExperienceVeteran);
    MakeNegative(plane, 0.25f, 0.125f);
    plane->mHeading = -179.99f;
    battle->mUnits->Add(plane);
    auto* reinforcement = new Reinforcement;
    reinforcement->mArrivalTurn = 5;
    reinforcement->mX = -0.0f;
    // This unit lives in the reinforcement's own list, not in mUnits, so the turn-body test below
    // counts three units, not four.
    Inanimate* arriving = AddNegativeObject(reinforcement->mUnits, kInanimateWire, 0, 0.02f, 0.03f);
    arriving->mTurnRate = -0.001f;
    battle->mReinforcements[0].Add(reinforcement);
    // These two links point from one unit to another and into the reinforcement's list, so the
    // save has to write them as references and rebuild them on load.
    wire->mTarget = mines;
    wire->mHQ = arriving;
}

// The headless host of a TCP/IP game that keeps what the peer sent.
class ReceivingPeerHost : public BattleHost {
public:
    // Every answer is fixed, so sender and receiver see the same host and the turn body comes out
    // the same each cycle.
    Affiliation ViewingSide() override { return kAllies; }
    bool IsHost() override { return false; }
    int32_t TCPTurnCounter() override { return mCounter; }
    void SetTCPTurnCounter(int32_t counter) override { mCounter = counter; }
    void GetPasswordHash(GString* hash) override { hash->ConcatText("k3y"); }
    int32_t CPUSpeed() override { return 77; }

    // Starts at 3. SetTCPTurnCounter stores whatever a read hands it.
    int32_t mCounter = 3;
};

} // namespace

TEST(RoundTrip, SavedBattleWithNegativeValuesKeepsItsBytesOverManyCycles) {
    Battle original;
    BuildNegativeBattle(&original);
    // Every later cycle is compared with these first bytes, not with the previous cycle's, so a
    // change in any single cycle fails at once.
    const std::vector<uint8_t> first = SavedBattleBytes(&original);

    std::vector<uint8_t> previous = first;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        Battle loaded;
        ASSERT_TRUE(LoadBattleBytes(&loaded, previous)) << cycle;
        std::vector<uint8_t> again = SavedBattleBytes(&loaded);
        ASSERT_TRUE(SameBytes(again, first)) << "cycle " << cycle;
        // Only the last load's values are checked. These are values that six trips through the
        // save must not move.
        if (cycle == kCycles - 1) {
            Unit* wire = loaded.mUnits->GetUnit(0);
            EXPECT_FLOAT_EQ(wire->mTurnRate, -0.25f);
            EXPECT_FLOAT_EQ(wire->mPlaybackSpeed, -1.0f);
            EXPECT_FLOAT_EQ(wire->mZ, -0.5f);
            // A heading of -0.25 wraps to 359.75. At 90 steps a degree that is 32377.5 steps,
            // which rounds to 32378 and reads back as 32378 / 90, about 359.756.
            EXPECT_FLOAT_EQ(wire->mHeading, 32378.0f / 90.0f); // 359.75 to the nearest step
            EXPECT_FLOAT_EQ(wire->mCarriedDelay, -0.35f);
            // Index 1 is the mines, added second. -32.768 is the field's lowest value and survives
            // unchanged.
            EXPECT_FLOAT_EQ(loaded.mUnits->GetUnit(1)->mTurnRate, -32.768f);
            EXPECT_FLOAT_EQ(loaded.mSideVPFactor[0], -0.37f);
        }
        // Feeds this cycle's output into the next load. Since it already equals `first`, each
        // cycle tests the same bytes again.
        previous = again;
    }
}

// A heading a hair below a whole turn rounds to 360 degrees, which reads
// back as a heading that stores as 0: it is stored as 0 at once.
TEST(RoundTrip, HeadingsJustBelowAWholeTurnAreStoredAsNorth) {
    // At 90 steps a degree: -0.001 wraps to 359.999, which is 32399.91 steps. 359.996 is 32399.64
    // steps and 359.995 is 32399.55 steps. 719.999 wraps to 359.999. All of them round to 32400, a
    // whole turn.
    for (float heading : {-0.001f, 359.996f, 359.995f, 719.999f}) {
        Battle original;
        BuildNegativeBattle(&original);
        original.mUnits->GetUnit(0)->mHeading = heading;
        const std::vector<uint8_t> first = SavedBattleBytes(&original);
        Battle loaded;
        ASSERT_TRUE(LoadBattleBytes(&loaded, first));
        EXPECT_TRUE(SameBytes(SavedBattleBytes(&loaded), first)) << heading;
        // An exact comparison, because the stored heading has to be precisely 0, not merely near
        // it.
        EXPECT_EQ(loaded.mUnits->GetUnit(0)->mHeading, 0.0f) << heading;
    }
}

TEST(RoundTrip, EveryPacketTypeWithNegativeFieldsKeepsItsBytes) {
    Battle battle;
    battle.IBattleStub();
    CurrentBattle current(&battle);
    StandInUnit* man = AddStandIn(battle.mUnits, kUnitInfantry, kAxis, 0.0f, 0.0f);
    StandInUnit* tank = AddStandIn(battle.mUnits, kUnitVehicle, kAllies, -0.0f, 0.01f);
    StandInUnit* mine = AddStandIn(battle.mUnits, kUnitInanimate, kAxis, 0.5f, 0.0f);
    StandInUnit* plane = AddStandIn(battle.mUnits, kUnitAirplane, kAllies, 0.0f, 0.5f);
    tank->mHeavyWeapon = true;

    // One packet of every type from shell to sparks. Every field is filled whatever the type, so
    // each type's writer is run against negative values.
    for (int8_t type = kPacketShell; type <= kPacketSparks; ++type) {
        ActionPacket* p = battle.CreateActionPacket(0);
        p->mType = type;
        p->mX = -0.0f;
        p->mY = 0.001f;
        p->mZ = -1.7f;
        p->mFirer = man;
        p->mTarget = tank;
        p->mEndX = -0.5f;
        p->mEndY = -10922.3f;
        p->mEndZ = -0.1f;
        p->mBlast = -0.01f;
        p->mMuzzleHeight = -0.0005f;
        p->mSource = tank;
        p->mSoundParam = -0.25f;
        for (auto& point : p->mPoint)
            for (float& v : point)
                v = -0.5f;
        p->mRadius = -0.015f;
        p->mDensity = -0.0015f;
        p->mDimension[0] = -0.01f;
        p->mDimension[1] = -0.03f;
        p->mDimension[2] = -0.0000015f;
        p->mDamage = -0.5f;
        p->mVehicle = tank;
        p->mEnergy = -1.0f;
        p->mHeading = -90.0f;
    }
    // A unit state of every kind, with its negative fields.
    for (Unit* unit : {static_cast<Unit*>(man), static_cast<Unit*>(tank), static_cast<Unit*>(mine),
                       static_cast<Unit*>(plane)}) {
        ActionPacket* p = battle.CreateActionPacket(0);
        p->mType = kPacketUnitState;
        p->mUnit = unit;
        p->mZ = -0.5f;
        p->mFacing = -0.25f;
        p->mMotionA = -1.0f;
        p->mMotionB = -0.25f;
        p->mLinkA = plane;
        p->mSpotting = 0x80 | kContactHeard;
        p->mMarkerX = -0.5f;
        // -1/3 is one whole step at the 1/3 resolution shown below, so it should read back
        // exactly.
        p->mMarkerY = -1.0f / 3.0f;
        p->mErrorX = -3;
        p->mFloorHeight = -0.5f;
        p->mSuppression = 2.5f;
        p->mArtilleryDelay = -1.5f;
        p->mTurretBearing = -45.5f;
        p->mTurretRate = -0.25f;
        p->mFlagsA = 0x01;
        p->mAimX = -0.0f;
        p->mAimY = -7.25f;
    }

    std::unique_ptr<GFile> file(NewScratchFile());
    battle.WriteActionPackets(file.get());
    const std::vector<uint8_t> first = FileBytes(file.get());
    std::vector<uint8_t> previous = first;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        std::unique_ptr<GFile> in(FileWithBytes(previous));
        GList read;
        read.IList();
        ASSERT_TRUE(ReadPacketList(in.get(), &read, &battle)) << cycle;
        // The packet count is (kPacketSparks - kPacketShell + 1) typed packets plus 4 unit-state
        // packets.
        ASSERT_EQ(read.GetCount(), battle.mPackets.GetCount());
        std::unique_ptr<GFile> out(NewScratchFile());
        WritePacketList(out.get(), &read);
        previous = FileBytes(out.get());
        ASSERT_TRUE(SameBytes(previous, first)) << "cycle " << cycle;
        if (cycle == 0) {
            auto* shell = static_cast<ActionPacket*>(read.GetObjectA(kPacketShell - 1));
            // At steps of 1/3, -0.5 is -1.5 steps and rounds to -1, giving -1/3. Likewise -1.7 is
            // -5.1 steps, which rounds to -5 and gives -5/3 on the next line.
            EXPECT_FLOAT_EQ(shell->mEndX, -1.0f / 3.0f); // -1.5 steps round up to -1
            EXPECT_FLOAT_EQ(shell->mZ, -5.0f / 3.0f);
            // The four state packets end the list in the order man, tank, mine, plane, so count
            // minus 3 picks the tank's packet.
            auto* state = static_cast<ActionPacket*>(read.GetObjectA(read.GetCount() - 3));
            EXPECT_EQ(state->mUnit, tank);
            EXPECT_FLOAT_EQ(state->mTurretRate, -0.25f);
            EXPECT_FLOAT_EQ(state->mMotionA, -1.0f);
        }
        // Disposes of the packets read this cycle before `read` goes out of scope. The next cycle
        // reads fresh ones.
        read.EmptyOut(true);
    }
}

TEST(RoundTrip, TurnBodyWithNegativeValuesKeepsItsBytes) {
    ReceivingPeerHost host;
    // Makes the battle current only while it writes, then returns the written bytes.
    auto body = [&](Battle* battle) {
        CurrentBattle current(battle);
        std::unique_ptr<GFile> file(NewScratchFile());
        battle->WritePartialTCP(file.get());
        return FileBytes(file.get());
    };
    Battle sender;
    BuildNegativeBattle(&sender);
    sender.mHost = &host;
    // The receiver below gets the same setup phase, attacker and scenario level, so that it reads
    // and rewrites the body the same way.
    sender.mSetupPhase = true;
    sender.mAttacker = 0;
    sender.mScenarioLevel = 2;
    auto* crater = new Crater;
    crater->mX = 0.5f;
    crater->mY = 0.25f;
    crater->mRadius = 2.0f;
    // A negative crater depth, so the body's crater record also carries a negative value.
    crater->mDepth = -0.75f;
    sender.mMap->mCraters->Add(crater);
    const std::vector<uint8_t> first = body(&sender);

    std::vector<uint8_t> previous = first;
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        Battle receiver;
        BuildNegativeBattle(&receiver);
        // Clears the units that BuildNegativeBattle added, so the three units counted later come
        // only from the body.
        receiver.mUnits->EmptyOut(true);
        receiver.mHost = &host;
        receiver.mSetupPhase = true;
        receiver.mAttacker = 0;
        receiver.mScenarioLevel = 2;
        {
            CurrentBattle current(&receiver);
            std::unique_ptr<GFile> in(FileWithBytes(previous));
            ASSERT_TRUE(receiver.ReadPartialTCP(in.get(), false)) << cycle;
        }
        // Three units: wire, mines and plane. The arriving wire belongs to the reinforcement, not
        // to mUnits.
        ASSERT_EQ(receiver.mUnits->GetCount(), 3);
        // The receiver's map started with no craters, so this single crater is the sender's,
        // brought in by the body.
        ASSERT_EQ(receiver.mMap->mCraters->GetCount(), 1);
        previous = body(&receiver);
        ASSERT_TRUE(SameBytes(previous, first)) << "cycle " << cycle;
    }
}
