// Unit packets filled in the action phase and played back; leader names;
// the record's identities and its write-read-write fixed point.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "battle/ActionPacket.h"
#include "battle/UnitID.h"
#include "engine/GFile.h"
#include "engine/GString.h"
#include "unit_records_fixture.h"
#include "units/Inanimate.h"
#include "units/Names_VX.h"

namespace {

// Shape makes subtype 7 a squad of nine men, all in team 0. The animation test uses it to get
// three figure groups.
constexpr InfantryType kRecordedSquad = 7;

class Packets : public UnitRecordsTest {
protected:
    void Shape(GameDataSet& s) override {
        s.mInfantry[kRecordedSquad].mIsSquad = 1;
        s.mInfantry[kRecordedSquad].mNrMen = 9;
        s.mInfantry[kRecordedSquad].mTeamMen[0] = 9;
    }
    // FillPacket leaves packets in mBattle's list. They are emptied before the base fixture tears
    // down.
    void TearDown() override {
        mBattle->mPackets.EmptyOut(true);
        UnitRecordsTest::TearDown();
    }

    // A unit in the middle of a turn, every packet item set.
    static void Busy(Unit* u) {
        u->mX = 120.5f;
        u->mY = 88.25f;
        u->mHeading = 271.5f;
        u->mPlaybackSpeed = 0.05f;
        u->mTurnRate = 1.5f;
        u->mSuppression = 420.0f;
        u->mSpotMarker = true;
        u->mMarkerX = 100.0f;
        u->mMarkerY = 90.0f;
        u->mGunElevation = 12.5f;
        u->mGunElevationGoal = -3.25f;
        u->mSoundOffsetX = -12;
        u->mSoundOffsetY = 30;
        u->mAreaTarget = true;
        u->mAreaTargetX = 500.0f;
        u->mAreaTargetY = 640.0f;
        u->mLoadTime = 3.5f;
        u->mAimTime = 7.25f;
        u->mAmmo[0] = 12;
        u->mAmmo[9] = 3;
        u->mCasualties = 23;
        u->mContactLevel = kContactHeard;
        u->mNrWaypoints = 2;
        u->mWaypoints[0].mOrder = 17; // five bits hold the turning pace
        u->mOffMapState = 3;
        u->mTargetDead = true;
        u->mHiding = true;
        u->mImmobile = true;
        u->mTargetLocked = true;
        u->mActive = true;
        u->mArcFlag = true;
    }
    // The tolerances show which items lose precision on the way through a packet. These are
    // heading, playback speed, turn rate, the two gun elevations and load time. Every other item
    // must come back exactly.
    static void ExpectSameState(const Unit& a, const Unit& b) {
        EXPECT_EQ(a.mX, b.mX);
        EXPECT_EQ(a.mY, b.mY);
        EXPECT_NEAR(a.mHeading, b.mHeading, 0.02f);
        EXPECT_NEAR(a.mPlaybackSpeed, b.mPlaybackSpeed, 0.0002f);
        EXPECT_NEAR(a.mTurnRate, b.mTurnRate, 0.001f);
        EXPECT_NEAR(a.mGunElevation, b.mGunElevation, 0.005f);
        EXPECT_NEAR(a.mGunElevationGoal, b.mGunElevationGoal, 0.005f);
        EXPECT_NEAR(a.mLoadTime, b.mLoadTime, 0.02f);
        EXPECT_EQ(a.mAimTime, b.mAimTime);
        EXPECT_EQ(a.mSoundOffsetX, b.mSoundOffsetX);
        EXPECT_EQ(a.mAreaTarget, b.mAreaTarget);
        EXPECT_EQ(a.mAreaTargetX, b.mAreaTargetX);
        EXPECT_EQ(a.mAmmo[0], b.mAmmo[0]);
        EXPECT_EQ(a.mCasualties, b.mCasualties);
        EXPECT_EQ(a.mContactLevel, b.mContactLevel);
        EXPECT_EQ(a.mOffMapState, b.mOffMapState);
        EXPECT_EQ(a.mTargetDead, b.mTargetDead);
        EXPECT_EQ(a.mHiding, b.mHiding);
        EXPECT_EQ(a.mImmobile, b.mImmobile);
        EXPECT_EQ(a.mTargetLocked, b.mTargetLocked);
        EXPECT_EQ(a.mSpotMarker, b.mSpotMarker);
        EXPECT_EQ(a.mArcFlag, b.mArcFlag);
    }
};

TEST_F(Packets, APacketCarriesTheUnitsStateIntoPlayback) {
    RecordUnit a(kUnitInfantry);
    Busy(&a);
    ActionPacket* p = a.FillPacket();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mType, kPacketUnitState);
    // A packet's time slice is 100 here, and it points back at its unit.
    EXPECT_EQ(p->mTimeSlice, 100);
    EXPECT_EQ(p->mUnit, &a);
    // The status holds bit 6 above the casualty count: 64 + 23 = 87.
    EXPECT_EQ(p->mStatus, (1 << 6) | 23);
    RecordUnit b(kUnitInfantry);
    b.ProcessActionPacket(p);
    ExpectSameState(a, b);
    EXPECT_EQ(b.mAmmo[9], 3);
    EXPECT_FALSE(b.mActive); // an active unit's packet changes nothing
    // Waypoint 0's order of 17 from Busy becomes the replayed order.
    EXPECT_EQ(b.mReplayedOrder, 17);
    EXPECT_EQ(b.mSliceCount, 100);
    // Without waypoints the pace is 1.
    a.mNrWaypoints = 0;
    a.mActive = false;
    b.ProcessActionPacket(a.FillPacket());
    EXPECT_EQ(b.mReplayedOrder, 1);
    EXPECT_FALSE(b.mActive);
    // With no battle there is no packet. The battle is restored at once for TearDown.
    gBattle = nullptr;
    EXPECT_EQ(a.FillPacket(), nullptr);
    gBattle = mBattle;
}

TEST_F(Packets, ThePacketSurvivesTheFileOfAComputedTurn) {
    auto* a = new RecordUnit(kUnitInfantry);
    Busy(a);
    a->mSide = 1;
    mBattle->mUnits->Add(a);
    // The unit is in mBattle's units. After write and read, its packet is the one packet in
    // mBattle's list.
    a->FillPacket();
    std::unique_ptr<GFile> file(new GFile);
    ASSERT_TRUE(file->ITempFile(false));
    mBattle->WriteActionPackets(file.get());
    file->Rewind();
    ASSERT_TRUE(mBattle->ReadActionPackets(file.get()));
    ASSERT_EQ(mBattle->mPackets.GetCount(), 1);
    auto* p = static_cast<ActionPacket*>(mBattle->mPackets.GetObjectA(0));
    RecordUnit b(kUnitInfantry);
    b.ProcessActionPacket(p);
    ExpectSameState(*a, b);
    // The marker goes through the file only to within 0.34. The direct packet test leaves the
    // marker unchecked.
    EXPECT_NEAR(a->mMarkerX, b.mMarkerX, 0.34f);
    EXPECT_EQ(b.mAmmo[9], 0); // a unit without a heavy weapon carries one count
    EXPECT_EQ(b.mReplayedOrder, 17);
}

// Both machines replay a unit lost, heard and lost again alike: the machine
// that computed the turn plays its packets read back in place, holding the
// offsets its computation left (9, -4); the other reads them from the
// results, holding the last turn's (0, 0). Every packet sets the offsets,
// a lost unit's to 0.
TEST_F(Packets, BothMachinesReplayTheSoundOffsetsOfAUnitHeardAndLostAgain) {
    auto* a = new RecordUnit(kUnitInfantry);
    Busy(a);
    mBattle->mUnits->Add(a);
    // Three packets from one unit: lost, heard, lost again.
    const int32_t contact[] = {kContactNone, kContactHeard, kContactNone};
    for (int32_t c : contact) {
        a->mContactLevel = c;
        a->FillPacket();
    }
    GFile results;
    // Results are written to a memory file and read back into a separate list. This is the machine
    // that did not compute the turn.
    results.IMemoryFile();
    WritePacketList(&results, &mBattle->mPackets);
    results.Rewind();
    GList read;
    ASSERT_TRUE(ReadPacketList(&results, &read, mBattle));
    ASSERT_EQ(read.GetCount(), 3);
    mBattle->KeepMapPacketsAsRecorded();
    RecordUnit here(kUnitInfantry), there(kUnitInfantry);
    // The offsets that this machine's computation left behind.
    here.mSoundOffsetX = 9;
    here.mSoundOffsetY = -4;
    // The expected X after each packet: 0 while lost, and Busy's -12 while heard.
    const int8_t offsetX[] = {0, -12, 0};
    for (int32_t k = 0; k < 3; ++k) {
        here.ProcessActionPacket(static_cast<ActionPacket*>(mBattle->mPackets.GetObjectA(k)));
        there.ProcessActionPacket(static_cast<ActionPacket*>(read.GetObjectA(k)));
        EXPECT_EQ(here.mSoundOffsetX, there.mSoundOffsetX) << "packet " << k;
        EXPECT_EQ(here.mSoundOffsetY, there.mSoundOffsetY) << "packet " << k;
        EXPECT_EQ(here.mSoundOffsetX, offsetX[k]) << "packet " << k;
    }
    // read is a local list. TearDown empties only mBattle's list, so read's packets are emptied
    // here.
    read.EmptyOut(true);
}

TEST_F(Packets, SlicesStatusesAndAnimations) {
    RecordUnit u(kUnitInfantry);
    u.mSliceCount = 55;
    ActionPacket* p = u.FillPacket();
    p->mTimeSlice = -2; // a new crew's packet, before the turn
    p->mStatus = 0;
    u.ProcessActionPacket(p);
    // A slice of -2 leaves the count at 55.
    EXPECT_EQ(u.mSliceCount, 55);
    EXPECT_TRUE(u.mActive);

    // A firing animation on the first channel pauses the aim; the same code
    // again does not restart it.
    RecordUnit shooter(kUnitInfantry);
    shooter.mAnimation[0] = 4;
    shooter.mSliceCount = 10;
    p = shooter.FillPacket();
    // A firing code on channel 0 starts at a frame from 280 to 700.
    EXPECT_GE(p->mFigures[0].mFrame, 280);
    EXPECT_LE(p->mFigures[0].mFrame, 700);
    EXPECT_EQ(p->mFigures[0].mAnimation, 4);
    RecordUnit viewer(kUnitInfantry);
    viewer.mSliceCount = 10;
    viewer.ProcessActionPacket(p);
    EXPECT_EQ(viewer.mAnimation[0], 4);
    // The firing animation pauses aiming for 2.5.
    EXPECT_FLOAT_EQ(viewer.mAimPause, 2.5f);
    // Marking the key time with -1 shows whether the repeated packet touched it.
    viewer.mAnimKeyTime[0] = -1;
    viewer.ProcessActionPacket(p);
    EXPECT_EQ(viewer.mAnimKeyTime[0], -1);

    // A squad's three figure groups each get their start.
    RecordUnit squad(kUnitInfantry);
    // As subtype 7 the unit has figure groups 1 and 2. Animation 9 starts at exactly 700, and
    // animation 5 starts within the firing range.
    squad.mSubtype = kRecordedSquad;
    squad.mAnimation[1] = 9;
    squad.mAnimation[2] = 5;
    p = squad.FillPacket();
    EXPECT_EQ(p->mFigures[1].mFrame, 700);
    EXPECT_GE(p->mFigures[2].mFrame, 280);
    EXPECT_EQ(p->mFigures[2].mAnimation, 5);
}

TEST_F(Packets, NationsShareTheirNameTables) {
    // (The build refuses lists of the wrong size, too wide or with repeats.)
    EXPECT_EQ(NameTableSize(kNationSouthAfrican), NameTableSize(kNationBritish));
    EXPECT_EQ(NameTableSize(kNationNewZealand), 893);
    EXPECT_EQ(NameTableSize(12), 1222);
    // Nation 1's indices wrap at 416 both ways: 419 reads entry 3 and -1 reads entry 415.
    EXPECT_STREQ(NameTableEntry(1, 416 + 3), NameTableEntry(1, 3));
    EXPECT_STREQ(NameTableEntry(1, -1), NameTableEntry(1, 415));
    // Nation 12 shares its taken flags with nation 0.
    EXPECT_EQ(NameFlagsRow(12), NameFlagsRow(0));
}

TEST_F(Packets, LeadersBearUniqueNamesUntilTheTableRunsOut) {
    // The taken flags are global. They are cleared so names left taken by earlier tests cannot
    // collide.
    std::memset(gSergeantNameTaken, 0, sizeof(gSergeantNameTaken));
    std::set<int32_t> names;
    std::vector<std::unique_ptr<RecordUnit>> units;
    for (int i = 0; i < 238; ++i) {
        units.push_back(std::make_unique<RecordUnit>(kUnitInfantry, kForceBritish));
        units.back()->AssignSergeantName();
        names.insert(units.back()->mNameIndex);
    }
    // All 238 British leaders drew different indices.
    EXPECT_EQ(names.size(), 238u);
    // A full row: 5000 draws find nothing, the row is cleared and the unit
    // keeps a name someone else bears.
    bool* row = NameFlagsRow(kNationGerman);
    for (int32_t i = 0; i < 1222; ++i)
        row[i] = true;
    RecordUnit late(kUnitInfantry);
    SeedRandomGenerator(5);
    late.AssignSergeantName();
    const uint32_t after = GetRandomState();
    int taken = 0;
    for (int32_t i = 0; i < 1222; ++i)
        taken += row[i];
    EXPECT_EQ(taken, 0);
    SeedRandomGenerator(5);
    // 5000 draws of a pair each make 10000 Random calls.
    for (int i = 0; i < 10000; ++i)
        Random();
    EXPECT_EQ(after, GetRandomState());
}

TEST_F(Packets, NamesWithRanksAndCustomNames) {
    RecordUnit u(kUnitInfantry, kForceAmerican);
    u.mNameIndex = 5;
    GString63 text;
    u.GetSergeantName(&text, false);
    EXPECT_STREQ(text.GetCString(), NameTableEntry(kNationAmerican, 5));
    u.mRank = 0; // the lowest rank of the American set
    u.GetSergeantName(&text, true);
    // Rank 0 of the American set prefixes "Cpl ". Rank 5 prefixes "Col ".
    EXPECT_EQ(std::string(text.GetCString()), std::string("Cpl ") + NameTableEntry(kNationAmerican, 5));
    u.mRank = 5;
    u.GetSergeantName(&text, true);
    EXPECT_EQ(std::string(text.GetCString()).substr(0, 4), "Col ");
    // A custom name is kept: nothing is drawn.
    u.mNameIndex = -1;
    u.mCustomName = new GString15("Brandt");
    const uint32_t state = GetRandomState();
    u.AssignSergeantName();
    EXPECT_EQ(GetRandomState(), state);
    EXPECT_EQ(u.mNameIndex, -1);
    u.GetSergeantName(&text, false);
    EXPECT_STREQ(text.GetCString(), "Brandt");
    // A crew goes by the name and rank of what it left, a gun team as much
    // as a vehicle.
    for (UnitType left : {kUnitVehicle, kUnitInfantry}) {
        RecordUnit gun(left, kForceAmerican);
        gun.mNameIndex = 7;
        gun.mRank = 2;
        // gun lives only for this iteration. The pointer is cleared before gun leaves scope.
        u.mAbandonedVehicle = &gun;
        u.GetSergeantName(&text, true);
        EXPECT_EQ(std::string(text.GetCString()), std::string("Lt ") + NameTableEntry(kNationAmerican, 7))
            << "left a unit of kind " << left;
        u.mAbandonedVehicle = nullptr;
    }
}

// Writes the unit to a temporary file and reads the whole file back as bytes.
std::vector<uint8_t> Record(Unit* u) {
    std::unique_ptr<GFile> file(new GFile);
    EXPECT_TRUE(file->ITempFile(false));
    u->Write(file.get());
    file->Rewind();
    std::vector<uint8_t> bytes(static_cast<size_t>(file->GetFileLength()));
    file->ReadBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return bytes;
}

// Writes the bytes to a fresh temporary file and reads a new unit from it. The returned pointer
// owns that unit.
std::unique_ptr<Unit> RereadBytes(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<GFile> file(new GFile);
    EXPECT_TRUE(file->ITempFile(false));
    file->WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    file->Rewind();
    return std::unique_ptr<Unit>(ReadUnit(file.get()));
}

TEST_F(Packets, TheHalvesOfASplitSquadHaveTheirOwnIdentities) {
    RecordUnit first(kUnitInfantry);
    RecordUnit second(kUnitInfantry);
    first.mIndex = second.mIndex = 6;
    first.mSibling = &second;
    second.mSibling = &first;
    second.mIsFirstHalf = false;
    // The ID is the index plus one, so 6 gives 7. The half whose mIsFirstHalf is false adds
    // 0x80000, and an abandoned vehicle adds 0x20000.
    EXPECT_EQ(first.UniqueID(), 7u);
    EXPECT_EQ(second.UniqueID(), 7u | 0x80000u);
    RecordUnit vehicle(kUnitVehicle);
    second.mAbandonedVehicle = &vehicle;
    EXPECT_EQ(second.UniqueID(), 7u | 0x80000u | 0x20000u);
}

TEST_F(Packets, EveryFieldOfTheRecordWritesReadsAndWritesAlike) {
    Inanimate u;
    u.IInanimate(kInanimateWire, 0, 5, 5, 0);
    Busy(&u);
    u.mCasualties = 0;
    u.mSuppression = 1600.0f; // read back as 1500: written so at once
    u.mAmmo[3] = 40000;       // above the reader's range of counts
    u.mPreviousAreaTarget = true;
    u.mPreviousTargetLocked = true;
    u.mPreviousAreaX = 7.0f;
    u.mNameIndex = -1;
    u.mCustomName = new GString15("Feldwache");
    u.mCoveredArc = true;
    u.mArcA = 10.0f;
    u.mArcB = 80.0f;
    u.mArcC = 250.0f;
    u.mArcD = 5.0f;
    u.mArcTurnsWithUnit = true;
    // Every bit pattern of the skill byte must round-trip, so bits are set on both sides.
    u.mLeaderSkills = 0xB4;
    u.mKillRecords[0].AddVehicleKill(33);
    u.mKillRecords[1].mGuns = 2;
    u.mExitMark = u.mUnitFlagH = true;
    u.mSetupZone = 5;
    u.mUnitValueG = 2;
    u.mLastAcquisition = 3;
    u.mContactLevel = kContactNone;
    // Waypoint kinds run -1, 0 and 1, so a negative kind is written and read as well.
    for (int i = 0; i < 3; ++i) {
        u.mWaypoints[i].mX = 10.0f * i;
        u.mWaypoints[i].mKind = i - 1;
        u.mOrderPoints[i].mFlag = 1;
    }
    u.mNrWaypoints = 3;
    const std::vector<uint8_t> first = Record(&u);
    std::unique_ptr<Unit> back = RereadBytes(first);
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(back->mSuppression, 1500.0f);
    // 40000 comes back as 25536, that is, 65536 less 40000.
    EXPECT_EQ(back->mAmmo[3], 65536 - 40000);
    EXPECT_EQ(back->mLeaderSkills, 0xB4);
    EXPECT_TRUE(back->mPreviousTargetLocked);
    ASSERT_NE(back->mCustomName, nullptr);
    EXPECT_STREQ(back->mCustomName->GetCString(), "Feldwache");
    EXPECT_EQ(back->mKillRecords[0].VehicleKillsOfType(33), 1);
    EXPECT_EQ(back->mArcC, 250.0f);
    EXPECT_EQ(back->mWaypoints[2].mX, 20.0f);
    EXPECT_EQ(back->mSetupZone, 5);
    // The bytes match even though 1600 and 40000 came back changed. The first write already stored
    // the reduced values.
    EXPECT_EQ(Record(back.get()), first);
}

} // namespace
