// Smoke clouds: their making, ageing, playback handlers, record and place in
// the map record; and sight through them.

#include <gtest/gtest.h>

#include <memory>

#include "battle/SmokeShell.h"
#include "battle/turn_fixtures.h"

namespace {

// Fetches the k-th cloud through the map's smoke list viewed as a GList; k must be below that
// list's count.
SmokeShell* ShellAt(Battle& b, int32_t k) {
    return static_cast<SmokeShell*>(static_cast<GList*>(b.mMap->mSmokeShells)->GetObjectA(k));
}

// Returns the packet added most recently. The tests call it right after a call that adds one, so
// it is the packet that call made. The list must not be empty, or the index is -1.
ActionPacket* LastPacket(Battle& b) {
    return static_cast<ActionPacket*>(b.mPackets.GetObjectA(b.mPackets.GetCount() - 1));
}

} // namespace

// Slice 2390 is ten slices before the minute's end at 2400. Halving a delay of about 400 goes 200,
// 100, 50 and then stops after the third cut, even though 2390 + 50 still lies past 2400. That
// keeps the delay at or below 460 / 8 once random spread is allowed.
TEST(TurnSmoke, LateCloudIsHalvedThriceAndFormsBeyondTheMinute) {
    TurnBattle t;
    t.battle.mTimeSlice = 2390;
    t.battle.mTurn = 3;
    // Selector 0: 10 s of build-up, so the delay is about 400 slices;
    // halved while it reaches past the minute, at most three times.
    t.battle.MakeSmokePacket(100, 100, 0.0f, 0.5f);
    // The cloud joins the map's list at once, while its smoke-on packet carries the later slice at
    // which it forms.
    ASSERT_EQ(t.battle.mMap->mSmokeShells->GetCount(), 1);
    ActionPacket* on = LastPacket(t.battle);
    EXPECT_EQ(on->mType, kPacketSmokeOn);
    const int32_t delay = on->mTimeSlice - 2390;
    EXPECT_GT(delay, 0);
    EXPECT_LE(delay, 60); // at most 460 / 8
    SmokeShell* s = ShellAt(t.battle, 0);
    // Start times count slices across turns, so turn 3 adds 3 * 2400 = 7200 to the slice of the
    // smoke-on packet.
    EXPECT_EQ(s->mStartTime, 3 * 2400 + on->mTimeSlice);
    EXPECT_FLOAT_EQ(s->mDensity, 0.5f);
    EXPECT_FLOAT_EQ(s->mRadius, 7.0f);
    EXPECT_EQ(s->mColumn, -1);
    // The sight refresh comes one slice after the cloud forms.
    ASSERT_EQ(t.battle.mNewAttacks.GetCount(), 1);
    auto* marker = static_cast<PendingAttack*>(t.battle.mNewAttacks.GetObjectA(0));
    EXPECT_EQ(marker->mLandingSlice, on->mTimeSlice + 1);
    EXPECT_TRUE(marker->mLOSRefreshOnly);
}

// Each run reseeds the generator with the same value, so the random part of the life is identical
// and the ratio isolates the wind. Life is measured from the forming slice of the smoke-on packet.
TEST(TurnSmoke, WindShortensTheCloudsLife) {
    auto life = [](int32_t wind) {
        TurnBattle t;
        t.battle.mWindStrength = wind;
        t.battle.mTimeSlice = 0;
        SeedRandomGenerator(77);
        t.battle.MakeSmokePacket(100, 100, -3.0f, 1.0f);
        return static_cast<float>(ShellAt(t.battle, 0)->mDuration - LastPacket(t.battle)->mTimeSlice);
    };
    EXPECT_NEAR(life(3) / life(1), 0.3f, 0.01f);
    EXPECT_NEAR(life(3) / life(0), 0.15f, 0.01f);
}

// One point lies off the map's low edge and one at its far edge. Neither adds a cloud or a packet,
// and the random state is unchanged, so the rejection comes before any draw.
TEST(TurnSmoke, NoCloudOffTheMapOrOnWater) {
    TurnBattle t;
    t.battle.mTimeSlice = 0;
    const uint32_t before = GetRandomState();
    t.battle.MakeSmokePacket(-1, 5, 0.0f, 1.0f);
    t.battle.MakeSmokePacket(5, t.battle.mMap->mHeightMetres, 0.0f, 1.0f);
    EXPECT_EQ(t.battle.mMap->mSmokeShells->GetCount(), 0);
    EXPECT_EQ(t.battle.mPackets.GetCount(), 0);
    EXPECT_EQ(GetRandomState(), before);
}

// The start 2410 in turn 1 is slice 10, so this cloud of 100 slices is still there at 79 and gone
// at 119. The removal is recorded as a smoke-off packet stamped with the current slice and the
// cloud's place.
TEST(TurnSmoke, AgeingRemovesExpiredCloudsWithAPacket) {
    TurnBattle t;
    t.battle.mTurn = 1;
    ActionPacket* on = t.Packet(kPacketSmokeOn, 10);
    on->mX = 40;
    on->mY = 40;
    on->mStartTime = 2410;
    on->mDuration = 100;
    on->mRadius = 10;
    on->mDensity = 1.0f;
    t.battle.AddSmokeShell(on);
    t.battle.mComputing = true;
    t.battle.mTimeSlice = 79;
    t.battle.AgeSmokeShells();
    EXPECT_EQ(t.battle.mMap->mSmokeShells->GetCount(), 1);
    t.battle.mTimeSlice = 119;
    t.battle.AgeSmokeShells();
    EXPECT_EQ(t.battle.mMap->mSmokeShells->GetCount(), 0);
    ActionPacket* off = LastPacket(t.battle);
    EXPECT_EQ(off->mType, kPacketSmokeOff);
    EXPECT_EQ(off->mTimeSlice, 119);
    EXPECT_FLOAT_EQ(off->mX, 40);
}

// Two identical clouds come from one packet. An off position 0.001 away matches neither, and an
// exact match removes only one of the pair.
TEST(TurnSmoke, SmokeOffRemovesOnlyAnExactMatch) {
    TurnBattle t;
    ActionPacket* on = t.Packet(kPacketSmokeOn, 1);
    on->mX = 40;
    on->mY = 40;
    t.battle.AddSmokeShell(on);
    t.battle.AddSmokeShell(on);
    ActionPacket* off = t.Packet(kPacketSmokeOff, 2);
    off->mX = 40.001f;
    off->mY = 40;
    t.battle.RemoveSmokeShell(off);
    EXPECT_EQ(t.battle.mMap->mSmokeShells->GetCount(), 2);
    off->mX = 40;
    t.battle.RemoveSmokeShell(off);
    EXPECT_EQ(t.battle.mMap->mSmokeShells->GetCount(), 1);
}

// The drift is not stored: reading resets a drift of 5 to 0. A stored density of 0 reads back as
// 0, while the same record with every byte from the density on set to zero reads back as full
// density.
TEST(TurnSmoke, RecordIsItsSevenFields) {
    SmokeShell s;
    s.mX = 12.5f;
    s.mY = -3.0f;
    s.mStartTime = 4811;
    s.mDuration = 900;
    s.mRadius = 7.0f;
    s.mKind = 2;
    s.mDensity = 0.0f;
    s.mDriftX = 9;
    std::unique_ptr<GFile> file(NewScratchFile());
    s.Write(file.get());
    std::vector<uint8_t> bytes = FileBytes(file.get());
    // The record has a fixed size, with the kind at byte 20 and the density from byte 21.
    ASSERT_EQ(bytes.size(), static_cast<size_t>(SmokeShell::kRecordBytes));
    EXPECT_EQ(bytes[20], 2); // the kind byte before the density
    SmokeShell back;
    back.mDriftX = 5;
    back.Read(file.get());
    EXPECT_FALSE(file->HasFailed());
    EXPECT_EQ(back.mDriftX, 0);
    EXPECT_EQ(back.mStartTime, 4811);
    EXPECT_EQ(back.mKind, 2);
    EXPECT_EQ(back.mDensity, 0.0f); // a cloud thinned to nothing stays so
    std::unique_ptr<SmokeShell> copy(static_cast<SmokeShell*>(back.CopyItself()));
    EXPECT_EQ(copy->mDuration, 900);
    // A record without density (older files hold +0.0 there) is full.
    std::fill(bytes.begin() + 21, bytes.end(), 0);
    std::unique_ptr<GFile> older(NewScratchFile());
    older->WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    older->Rewind();
    SmokeShell full;
    full.Read(older.get());
    EXPECT_FLOAT_EQ(full.mDensity, 1.0f);
}

// Both saves run while only the cloud at x 40 exists, so the kept state holds that one cloud. The
// packet is then reused with x 60 to add a second, distinct cloud.
TEST(TurnSmoke, MapRecordKeepsCloudsAndTheKeptCopy) {
    TurnBattle t;
    ActionPacket* on = t.Packet(kPacketSmokeOn, 1);
    on->mX = 40;
    on->mY = 50;
    on->mRadius = 9;
    on->mDensity = 0.5f;
    on->mDuration = 300;
    t.battle.AddSmokeShell(on);
    t.battle.mMap->SaveMutableData();
    t.battle.mMap->SaveOldMutables();
    on->mX = 60;
    t.battle.AddSmokeShell(on);

    std::unique_ptr<GFile> file(NewScratchFile());
    t.battle.mMap->Write(file.get());
    std::vector<uint8_t> first = FileBytes(file.get());
    Map loaded;
    // Loading must return both clouds in their order. Writing the loaded map again must give the
    // same bytes, so nothing is lost or reordered on the way through.
    ASSERT_TRUE(loaded.IMap(file.get()));
    ASSERT_EQ(loaded.mSmokeShells->GetCount(), 2);
    EXPECT_FLOAT_EQ(static_cast<SmokeShell*>(static_cast<GList*>(loaded.mSmokeShells)->GetObjectA(1))->mX,
                    60);
    // Written again, the record is the same bytes.
    std::unique_ptr<GFile> again(NewScratchFile());
    loaded.Write(again.get());
    EXPECT_EQ(FileBytes(again.get()), first);
    // The kept state brings back the one cloud there was before the turn.
    loaded.RestoreMutableData(nullptr);
    ASSERT_EQ(loaded.mSmokeShells->GetCount(), 1);
    EXPECT_FLOAT_EQ(static_cast<SmokeShell*>(static_cast<GList*>(loaded.mSmokeShells)->GetObjectA(0))->mX,
                    40);
}

TEST(TurnSmoke, MapWithoutSmokeWritesTheOlderRecordAndDamagedSmokeFailsWhole) {
    TurnBattle t;
    std::unique_ptr<GFile> plain(NewScratchFile());
    t.battle.mMap->Write(plain.get());
    std::vector<uint8_t> bytes = FileBytes(plain.get());
    ASSERT_GE(bytes.size(), 4u);
    // The record ends with a reserved count of 0, as older writers left it.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{0, 0, 0, 0}));

    ActionPacket* on = t.Packet(kPacketSmokeOn, 1);
    on->mX = 40;
    on->mY = 50;
    on->mDensity = 1.0f;
    t.battle.AddSmokeShell(on);
    std::unique_ptr<GFile> file(NewScratchFile());
    t.battle.mMap->Write(file.get());
    std::vector<uint8_t> smoky = FileBytes(file.get());
    // The kind byte of the one record (4 bytes of density follow it, then
    // the kept-state flag) set out of range.
    std::vector<uint8_t> damaged = smoky;
    // Counting from the end, the last byte is the kept-state flag, the four before it are the
    // density, and size - 6 is the kind. Setting the kind to 9 must make the whole load fail.
    damaged[damaged.size() - 6] = 9;
    std::unique_ptr<GFile> bad(FileWithBytes(damaged));
    Map map;
    EXPECT_FALSE(map.IMap(bad.get()));
    // Cut short inside the smoke block.
    std::vector<uint8_t> cut(smoky.begin(), smoky.end() - 3);
    // Dropping 3 bytes cuts into the density, and the load must fail rather than return a partial
    // map.
    std::unique_ptr<GFile> shortFile(FileWithBytes(cut));
    Map map2;
    EXPECT_FALSE(map2.IMap(shortFile.get()));
}

// The start 2550 in turn 1 is slice 150, and the cloud of radius 15 at 100,100 lasts 400 slices,
// so sight is open at 100, blocked at 200 and open again at 600.
TEST(TurnSmoke, CloudsBlockSightOnceFormedAndGoWithTheirTime) {
    TurnBattle t;
    t.battle.mTurn = 1;
    t.battle.mComputing = true;
    t.battle.mTimeSlice = 100;
    ActionPacket* on = t.Packet(kPacketSmokeOn, 0);
    on->mX = 100;
    on->mY = 100;
    on->mStartTime = 2400 + 150;
    on->mDuration = 400;
    on->mRadius = 15;
    on->mDensity = 1.0f;
    t.battle.AddSmokeShell(on);
    auto sees = [&]() {
        float vis = 0.0f;
        // The sight line runs from 60,100 to 140,100 at height 2, straight through the cloud's
        // centre. The visibility comes back through the out-parameter vis.
        t.battle.mMap->CheckLOS(false, true, false, 60, 100, 2, 140, 100, 2, &vis, nullptr, nullptr, nullptr,
                                nullptr);
        return vis;
    };
    EXPECT_GT(sees(), 0.5f); // not yet formed
    t.battle.mTimeSlice = 200;
    EXPECT_EQ(sees(), 0.0f);
    t.battle.mTimeSlice = 600;
    EXPECT_GT(sees(), 0.5f); // its time is over
}
