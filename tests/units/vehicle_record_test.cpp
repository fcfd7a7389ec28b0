// A vehicle's set-up (its fixed order of draws, bunkers, armour variance)
// and its part of the unit record: byte-for-byte round trips with links,
// reading that draws nothing from the generator, damaged records.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/Campaign.h"
#include "battle/PendingAttack.h"
#include "battle/UnitID.h"
#include "engine/GFile.h"
#include "engine/GOLTA.h"
#include "units/RuleContext.h"
#include "units/UnitFactory.h"
#include "units/vehicle_fixtures.h"

namespace {

// Hands back a heap GFile opened as a temporary file, which the caller owns; EXPECT rather than
// ASSERT means a failed open is recorded but the file is still returned.
GFile* ScratchFile() {
    auto* file = new GFile;
    EXPECT_TRUE(file->ITempFile(false));
    return file;
}

// Reads the whole file into a buffer sized from its length, then rewinds again so the caller finds
// the file at its start; the read is skipped for an empty file.
std::vector<uint8_t> BytesOf(GFile* file) {
    file->Rewind();
    std::vector<uint8_t> bytes(static_cast<size_t>(file->GetFileLength()));
    if (!bytes.empty()) file->ReadBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    file->Rewind();
    return bytes;
}

// Builds a scratch file that holds exactly these bytes, rewound so a reader starts at offset zero.
GFile* FileHolding(const std::vector<uint8_t>& bytes) {
    GFile* file = ScratchFile();
    if (!bytes.empty()) file->WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    file->Rewind();
    return file;
}

// Writes one unit's record into a throwaway file and returns its bytes; the file is freed when the
// unique_ptr leaves scope.
std::vector<uint8_t> WriteRecord(Unit* u) {
    std::unique_ptr<GFile> f(ScratchFile());
    u->Write(f.get());
    return BytesOf(f.get());
}

// Runs only the first reading pass: links to other units are resolved later by ReadPassTwo, which
// each caller makes itself; a null result is how damaged input shows up.
std::unique_ptr<Unit> ReadRecord(const std::vector<uint8_t>& bytes) {
    std::unique_ptr<GFile> f(FileHolding(bytes));
    return std::unique_ptr<Unit>(ReadUnit(f.get()));
}

} // namespace

TEST(VehicleSetup, ConstructorDrawsInItsFixedOrder) {
    VehicleTables tables;
    SeedRandomGenerator(77);
    Vehicle a;
    const uint32_t after = GetRandomState();
    // Gun elevation, turret tilt, its sign and three phases with rates:
    // nine draws of two calls each.
    SeedRandomGenerator(77);
    for (int32_t i = 0; i < 18; ++i)
        Random();
    // Equal generator states mean the constructor made exactly these 18 calls, no more and no
    // fewer, so adding, removing or reordering a draw in it breaks this check.
    EXPECT_EQ(GetRandomState(), after);
    EXPECT_GE(a.mDrawGunElevation, -10.0f);
    EXPECT_LE(a.mDrawGunElevation, -6.0f);
    // The sign is a separate draw, so the tilt lies between 5 and 8 on either side of zero.
    EXPECT_GE(std::fabs(a.mDrawTurretTilt), 5.0f);
    EXPECT_LE(std::fabs(a.mDrawTurretTilt), 8.0f);
    // Reseeding with the same value must give b the same phases as a, so the phases come only from
    // the generator state.
    SeedRandomGenerator(77);
    Vehicle b;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.mAnimPhase[i], b.mAnimPhase[i]);
        EXPECT_GE(a.mAnimRate[i], 0.5f);
        EXPECT_LT(a.mAnimRate[i], 1.8f);
    }
    EXPECT_EQ(a.mUnitType, kUnitVehicle);
}

TEST(VehicleSetup, BunkerStartsButtonedAndImmobileAndSkipSetupStopsDraws) {
    VehicleTables tables;
    // A bunker comes out of the factory already buttoned and immobile, with no further setup call
    // needed.
    std::unique_ptr<Vehicle> bunker(MakeTestVehicle(kTestBunker, kAxis, 10, 10));
    EXPECT_TRUE(bunker->mButtoned);
    EXPECT_TRUE(bunker->mImmobile);

    Vehicle skipped;
    skipped.mSkipSetup = true;
    SeedRandomGenerator(5);
    // With mSkipSetup set, IVehicle still runs but leaves the generator state exactly one
    // RandomPair past the seed.
    skipped.IVehicle(kTestTank, kForceDefaultAxis, kExperienceRegular, 0, 0, 0);
    const uint32_t afterSkip = GetRandomState();
    SeedRandomGenerator(5);
    RandomPair(); // the smoke width only
    EXPECT_EQ(GetRandomState(), afterSkip);
    // The mistaken identities are part of the setup that is skipped, so slot 0 keeps its
    // constructed value.
    EXPECT_EQ(skipped.mMistakenTypes[0], 0); // identities left unset
}

TEST(VehicleSetup, ArmourVarianceOnlyForLateClassesFourAndFive) {
    VehicleTables tables;
    tables.vehicles[kTestTank].mArmorClass = 5;
    RuleContext early;
    // The two contexts differ only in scenarioDate; the earlier value must give no variance at
    // all, even for armour class 5.
    early.scenarioDate = [] { return 4402; };
    SetRuleContext(&early);
    int32_t varied = 0;
    // Seeds 1 to 59 give 59 vehicles, and none of them may vary.
    for (uint32_t s = 1; s < 60; ++s) {
        SeedRandomGenerator(s);
        std::unique_ptr<Vehicle> v(MakeTestVehicle(kTestTank, kAxis, 0, 0));
        varied += v->mArmorFactor[0] != 1.0f;
    }
    EXPECT_EQ(varied, 0);
    RuleContext late;
    late.scenarioDate = [] { return 4403; };
    SetRuleContext(&late);
    for (uint32_t s = 1; s < 60; ++s) {
        SeedRandomGenerator(s);
        std::unique_ptr<Vehicle> v(MakeTestVehicle(kTestTank, kAxis, 0, 0));
        if (v->mArmorFactor[0] != 1.0f) {
            ++varied;
            EXPECT_GE(v->mArmorFactor[0], 0.75f);
            EXPECT_LE(v->mArmorFactor[0], 0.9f);
            // VehicleArmorFactor reports the stored per-vehicle factor, not a fresh draw.
            EXPECT_EQ(VehicleArmorFactor(v.get()), v->mArmorFactor[0]);
        }
    }
    // With 59 vehicles at that chance about 35 would vary, so requiring more than 15 leaves a wide
    // margin.
    EXPECT_GT(varied, 15); // a chance of 0.6
    // Under the later date, class 3 still never varies.
    tables.vehicles[kTestTank].mArmorClass = 3;
    for (uint32_t s = 1; s < 30; ++s) {
        SeedRandomGenerator(s);
        std::unique_ptr<Vehicle> v(MakeTestVehicle(kTestTank, kAxis, 0, 0));
        EXPECT_EQ(v->mArmorFactor[0], 1.0f);
    }
    // The rule context is global, so it is cleared here to keep it from leaking into later tests.
    SetRuleContext(nullptr);
}

TEST(VehicleSetup, FactoryAndReaderMakeVehicles) {
    VehicleTables tables;
    std::unique_ptr<Unit> made(
        MakeUnit(kUnitVehicle, kTestTank, kForceDefaultAxis, kExperienceVeteran, 2, 100));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->mUnitType, kUnitVehicle);
    EXPECT_EQ(made->mExperience, kExperienceVeteran);
    // A subtype past kVehicleCount makes the factory refuse and return null.
    EXPECT_EQ(MakeUnit(kUnitVehicle, kVehicleCount + 5, kForceDefaultAxis, 2, 2, 100), nullptr);
    // NewUnitOfKind gives the blank vehicle that a reader fills in.
    std::unique_ptr<Unit> fresh(NewUnitOfKind(kUnitVehicle));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->mUnitType, kUnitVehicle);
}

TEST(VehicleRecord, WritesReadsAndWritesAgainByteForByteWithLinks) {
    VehicleBattle b;
    Vehicle* lorry = b.AddVehicle(kTestLorry, kAllies, 50, 50, 30);
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 120, 80, 200);
    Vehicle* wreck = b.AddVehicle(kTestTank, kAxis, 150, 90, 10);
    // Both links point at other units, so the record must store references that pass two turns
    // back into live pointers.
    tank->mPassengers[1] = lorry;
    tank->mCreditUnit = wreck;
    tank->mTurretBearing = 190.0f;
    tank->mBurning = tank->mBogged = tank->mUseMainGun = true;
    tank->mFearFlagB = tank->mTurretToFront = true;
    tank->mMGRounds[0] = 200;
    tank->mMGRounds[2] = 7;
    tank->mCrewShockTime = 1.5f;
    tank->mButtonDelay = 33;
    tank->mBailOutCountdown = -1;
    tank->mDustX = 99999.0f; // beyond the field's range: held, not wrapped
    wreck->mActive = false;

    const std::vector<uint8_t> first = WriteRecord(tank);
    // Writing normalises the bearing in the vehicle itself: 190 becomes 190 - 360 = -170 before it
    // is stored.
    EXPECT_FLOAT_EQ(tank->mTurretBearing, -170.0f); // wrapped in memory first

    SeedRandomGenerator(11);
    std::unique_ptr<Unit> read1 = ReadRecord(first);
    ASSERT_NE(read1, nullptr);
    // Pass two resolves the stored links against the battle's units.
    read1->ReadPassTwo(&b.mBattle);
    auto* v1 = static_cast<Vehicle*>(read1.get());
    // Slot 0 was never set, so it must stay null rather than point at some unit.
    EXPECT_EQ(v1->mPassengers[0], nullptr);
    EXPECT_EQ(v1->mPassengers[1], lorry);
    EXPECT_EQ(v1->mCreditUnit, wreck);
    EXPECT_TRUE(v1->mBurning && v1->mBogged && v1->mUseMainGun && v1->mFearFlagB && v1->mTurretToFront);
    EXPECT_EQ(v1->mMGRounds[0], 200);
    EXPECT_EQ(v1->mMGRounds[2], 7);
    EXPECT_EQ(v1->mButtonDelay, 33);
    EXPECT_EQ(v1->mBailOutCountdown, -1);
    EXPECT_FLOAT_EQ(v1->mTurretBearing, -170.0f);
    EXPECT_FLOAT_EQ(v1->mCrewShockTime, 1.5f);
    // The stored value is capped: 99999 comes back as about 32767 / 5 = 6553.4, not as a wrapped
    // value.
    EXPECT_NEAR(v1->mDustX, 32767.0f / 5.0f, 0.5f);

    // Reading draws nothing the record holds: records read from two
    // generator states write the first record again, byte for byte.
    SeedRandomGenerator(4242);
    std::unique_ptr<Unit> read2 = ReadRecord(first);
    read2->ReadPassTwo(&b.mBattle);
    // Both reads, made from different generator states, must write back the very same bytes.
    EXPECT_EQ(WriteRecord(read1.get()), first);
    EXPECT_EQ(WriteRecord(read2.get()), first);
    // Smoke width is held in the record at reduced precision, so it only has to come back within
    // 0.006.
    EXPECT_NEAR(static_cast<Vehicle*>(read2.get())->mSmokeWidth, tank->mSmokeWidth, 0.006f);

    // A dead vehicle's record comes back whole too.
    const std::vector<uint8_t> dead = WriteRecord(wreck);
    // The wreck was made inactive, so this checks that a dead vehicle's record survives the same
    // round trip.
    std::unique_ptr<Unit> readDead = ReadRecord(dead);
    ASSERT_NE(readDead, nullptr);
    readDead->ReadPassTwo(&b.mBattle);
    EXPECT_EQ(WriteRecord(readDead.get()), dead);
}

TEST(VehicleRecord, ArmourVarianceTakesASlotOnlyForClassesFourAndFive) {
    VehicleTables tables;
    std::unique_ptr<Vehicle> v(MakeTestVehicle(kTestTank, kAxis, 5, 5));
    // Size of the record while the tank has its default armour class.
    const size_t plain = WriteRecord(v.get()).size();
    tables.vehicles[kTestTank].mArmorClass = 4;
    v->mArmorFactor[0] = 0.8f;
    const std::vector<uint8_t> varied = WriteRecord(v.get());
    // Class 4 adds exactly one 4-byte slot holding the factor.
    EXPECT_EQ(varied.size(), plain + 4);
    std::unique_ptr<Unit> back = ReadRecord(varied);
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(static_cast<Vehicle*>(back.get())->mArmorFactor[0], 0.8f);
}

TEST(VehicleRecord, DamagedRecordsGiveNothing) {
    VehicleTables tables;
    std::unique_ptr<Vehicle> v(MakeTestVehicle(kTestTank, kAxis, 5, 5));
    const std::vector<uint8_t> whole = WriteRecord(v.get());
    // The cuts cover losing the last byte, the last seven, half the record and all but three
    // bytes; each must give a null unit rather than a partial one.
    for (size_t cut : {whole.size() - 1, whole.size() - 7, whole.size() / 2, size_t{3}}) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(ReadRecord(part), nullptr) << cut;
    }
    // A record whose type lies outside the table is refused.
    v->mSubtype = kVehicleCount + 3;
    // Writing still works with a bad subtype, but reading that record must refuse it.
    EXPECT_EQ(ReadRecord(WriteRecord(v.get())), nullptr);
}

TEST(VehicleRecord, MistakenTypesAskedAnewAndLinksThatNameNothingStayNull) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 100, 100);
    // These values are written out but not restored: on reading, slot 2 becomes kTestGeneral and
    // the chosen type becomes 0.
    tank->mMistakenType = -1;
    tank->mMistakenTypes[2] = 0;
    tank->mPassengers[0] = b.AddVehicle(kTestLorry, kAxis, 30, 30);
    std::vector<uint8_t> bytes = WriteRecord(tank);
    std::unique_ptr<Unit> back = ReadRecord(bytes);
    ASSERT_NE(back, nullptr);
    auto* v = static_cast<Vehicle*>(back.get());
    EXPECT_EQ(v->mMistakenTypes[2], kTestGeneral);
    EXPECT_EQ(v->mMistakenType, 0);
    // With no battle to search, the passenger link names nothing and stays null.
    v->ReadPassTwo(nullptr);
    EXPECT_EQ(v->mPassengers[0], nullptr);
}

TEST(VehicleUpkeep, ResupplyRaisesMachineGunRoundsToTheCap) {
    VehicleTables tables;
    tables.vehicles[kTestTank].mLoadExtras[0] = 10;
    Campaign campaign;
    // gCampaign is global, so the old pointer is kept and restored once Resupply no longer needs
    // the test campaign.
    Campaign* old = gCampaign;
    gCampaign = &campaign;
    campaign.mSupplyLevel[1] = 3; // the Axis
    std::unique_ptr<Vehicle> v(MakeTestVehicle(kTestTank, kAxis, 0, 0));
    v->mMGRounds[0] = 6;
    v->Resupply();
    // Starting from 6 rounds, the gain would overshoot the cap, so the count stops at 7.
    EXPECT_EQ(v->mMGRounds[0], 7); // gain 5, cap 7
    v->mMGRounds[0] = 8;
    v->Resupply();
    EXPECT_EQ(v->mMGRounds[0], 8); // never falls
    gCampaign = old;

    v->mTurretBearing = 40.0f;
    v->mTurretRate = 1.0f;
    v->mUseMainGun = true;
    // Refit zeroes the turret bearing and turn rate and turns the main gun off.
    v->Refit();
    EXPECT_EQ(v->mTurretBearing, 0.0f);
    EXPECT_EQ(v->mTurretRate, 0.0f);
    EXPECT_FALSE(v->mUseMainGun);
    v->mCasualties = 2;
    // Medic(false) clears every casualty.
    v->Medic(false);
    EXPECT_EQ(v->mCasualties, 0);
}

TEST(VehicleUpkeep, SmokeMortarFiresAtCloseEnemyInfantryOnly) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 100, 100);
    Walker* far = b.Add(kAllies, 150, 100);
    far->mContactLevel = kContactFull;
    const int32_t attacks = b.mBattle.mPendingAttacks.GetCount();
    tank->NahvertGW();
    // An enemy walker 50 m away with full contact gets no attack, and the tank stays unbuttoned.
    EXPECT_EQ(b.mBattle.mPendingAttacks.GetCount(), attacks); // 50 m: too far
    EXPECT_FALSE(tank->mButtoned);
    Walker* near = b.Add(kAllies, 110, 100);
    near->mContactLevel = kContactFull;
    // Each of the 29 seeds must add exactly one attack once an enemy is 10 m away.
    for (uint32_t s = 1; s < 30; ++s) {
        SeedRandomGenerator(s);
        tank->NahvertGW();
    }
    EXPECT_TRUE(tank->mButtoned);
    ASSERT_EQ(b.mBattle.mPendingAttacks.GetCount(), attacks + 29);
    for (int32_t i = attacks; i < b.mBattle.mPendingAttacks.GetCount(); ++i) {
        auto* a = static_cast<PendingAttack*>(b.mBattle.mPendingAttacks.GetObjectA(i));
        EXPECT_EQ(a->mWeaponType, 253);
        // An impact may never land within 4 m of the tank on both axes at once, yet each stays
        // within 10 m of the near walker's x.
        EXPECT_FALSE(std::fabs(a->mImpactX - 100.0f) <= 4.0f && std::fabs(a->mImpactY - 100.0f) <= 4.0f);
        EXPECT_NEAR(a->mImpactX, 110.0f, 10.0f);
    }
}

TEST(VehicleUpkeep, DeadVehiclesCoastAndStandStill) {
    VehicleBattle b;
    Vehicle* wreck = b.AddVehicle(kTestTank, kAxis, 100, 100);
    wreck->mActive = false;
    wreck->ProcessDeadVehicle(); // stopped and not burning: nothing
    EXPECT_EQ(wreck->mX, 100.0f);
    // A slow wreck keeps coasting forward until 1000 steps have brought its speed to zero.
    wreck->mPlaybackSpeed = 0.1f;
    for (int32_t i = 0; i < 1000; ++i)
        wreck->ProcessDeadVehicle();
    EXPECT_EQ(wreck->mPlaybackSpeed, 0.0f);
    EXPECT_GT(wreck->mX, 100.0f);
}

// Records older than the destroyed byte hold 0 there: an inactive wreck that
// burns, or one that lies overturned, reads as destroyed all the same; one
// neither burning nor overturned was left, not destroyed.
TEST(VehicleRecord, AnOlderWreckThatBurnsOrLiesOverturnedReadsDestroyed) {
    VehicleBattle b;
    Vehicle* wreck = b.AddVehicle(kTestTank, kAxis, 100, 100);
    wreck->mActive = false;
    // With mDestroyed false the destroyed byte is written as 0, just as in an older record.
    wreck->mDestroyed = false;
    // Burning alone or overturned alone reads as destroyed; only the third case, neither, reads as
    // not destroyed.
    for (const auto& [burning, flipped] :
         {std::pair{true, false}, std::pair{false, true}, std::pair{false, false}}) {
        wreck->mBurning = burning;
        wreck->mFlipped = flipped;
        std::unique_ptr<Unit> back = ReadRecord(WriteRecord(wreck));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->mDestroyed, burning || flipped)
            << "burning " << burning << ", overturned " << flipped;
    }
}

// The record's firing display byte and three aim values belong to no rule
// here: another writer's values in them are read past, and the record is
// written back with them 0, every other field where it was.
TEST(VehicleRecord, TheFiringDisplayByteAndAimValuesOfAnotherWriterAreReadPastAndWrittenAsZero) {
    VehicleBattle b;
    Vehicle* tank = b.AddVehicle(kTestTank, kAxis, 120, 80, 200);
    tank->mMGRounds[0] = 200;
    tank->mHoldFireSlices = 12;
    tank->mBurning = true;
    // The names map collects each field's byte offset while the record is written; it is detached
    // again before the bytes are taken.
    GFile::FieldNames names;
    std::unique_ptr<GFile> f(ScratchFile());
    f->AttachFieldNames(&names);
    tank->Write(f.get());
    f->AttachFieldNames(nullptr);
    const std::vector<uint8_t> ours = BytesOf(f.get());
    std::vector<uint8_t> theirs = ours;
    size_t patched = 0;
    for (const auto& [at, name] : names) {
        const std::string n = name;
        // The fire animation field is 1 byte and the three aim values take 6 bytes together; every
        // other field is left untouched.
        const size_t width = n == "fire animation" ? 1 : n == "aim values" ? 6 : 0;
        for (size_t k = 0; k < width; ++k) {
            // Our own writer must leave every one of these bytes at 0.
            EXPECT_EQ(theirs[at + k], 0) << n;
            // Filled with 0x11, 0x12 and so on, so each patched byte differs from the others and
            // from zero.
            theirs[at + k] = static_cast<uint8_t>(0x11 + k);
            ++patched;
        }
    }
    // 1 + 6 = 7 bytes prove each of the two fields was found exactly once.
    ASSERT_EQ(patched, 7u);
    std::unique_ptr<Unit> back = ReadRecord(theirs);
    ASSERT_NE(back, nullptr);
    back->ReadPassTwo(&b.mBattle);
    auto* v = static_cast<Vehicle*>(back.get());
    EXPECT_EQ(v->mMGRounds[0], 200);
    EXPECT_EQ(v->mHoldFireSlices, 12);
    EXPECT_TRUE(v->mBurning);
    // Writing back must match our original bytes, with the patched fields at 0 and every other
    // field unchanged.
    EXPECT_EQ(WriteRecord(v), ours);
}
