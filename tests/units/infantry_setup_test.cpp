// Infantry set-up from its data record: teams, grenades, charges, anti-tank
// weapons, skis, leaders, names as each side sees them, and the draws made.

#include "battle/ActionPacket.h"
#include "engine/GString.h"
#include "infantry_fixture.h"
#include "units/Names_VX.h"
#include "units/UnitFactory.h"

namespace {

using InfantrySetup = InfantryTest;

// Proves that the constructor takes exactly 42 draws from the shared generator. Two runs from seed
// 99 must reach the same state, so adding or removing one draw in Infantry's set-up fails here. It
// would also shift every later draw in a seeded battle.
TEST_F(InfantrySetup, TheConstructorDrawsFortyTwoNumbersAndSeededUnitsRepeat) {
    SeedRandomGenerator(99);
    Infantry a;
    const uint32_t after = GetRandomState();
    SeedRandomGenerator(99);
    for (int32_t i = 0; i < 42; ++i)
        Random();
    EXPECT_EQ(GetRandomState(), after);
    // Reseeding with 99 before building b gives it the same draws as a, so all of its random
    // fields must match a's.
    SeedRandomGenerator(99);
    Infantry b;
    EXPECT_EQ(a.mRandomHeading, b.mRandomHeading);
    EXPECT_EQ(a.mRandomSeed, b.mRandomSeed);
    EXPECT_EQ(a.mJitterB[2][1], b.mJitterB[2][1]);
    // Each of the three figures gets a scale in [0.9, 1.1) and a first jitter offset no farther
    // than 0.3 from the origin.
    for (int32_t f = 0; f < 3; ++f) {
        EXPECT_GE(a.mFigureScale[f], 0.9f);
        EXPECT_LT(a.mFigureScale[f], 1.1f);
        EXPECT_LE(std::hypot(a.mJitterA[f][0], a.mJitterA[f][1]), 0.3f);
    }
    EXPECT_LE(std::abs(a.mRandomSeed), 32766);
    // These are not drawn: every new unit starts at fitness 2 and dug in.
    EXPECT_EQ(a.mFitness, 2);
    EXPECT_TRUE(a.mDigIn);
}

TEST_F(InfantrySetup, ASquadTakesItsTeamsFromTheRecordAndTwoAndAHalfGrenadesAMan) {
    // The squad record gives teams of 4 and 1 (the second with kBAR). The counts of the teams add
    // up to the nine men that the grenade count below is taken from.
    auto u = Make(kUSSquad, kAmerican);
    EXPECT_EQ(u->mTeamMen[0], 4);
    EXPECT_EQ(u->mTeamMen[2], 1);
    EXPECT_EQ(u->mTeamSmallArms[2], kBAR);
    // An unused team slot holds zero men and kSmallArmsNone rather than a left-over weapon.
    EXPECT_EQ(u->mTeamMen[3], 0);
    EXPECT_EQ(u->mTeamSmallArms[3], kSmallArmsNone);
    EXPECT_EQ(u->mGrenades, 22);  // 9 x 2.5, truncated
    EXPECT_EQ(u->mExplosives, 0); // American squads carry none
}

TEST_F(InfantrySetup, GrenadesOfLeadersTankHuntersAndCrews) {
    auto leader = Make(kUSLeader, kAmerican);
    leader->mCasualties = -1; // three men alive
    // NrGrenades is asked after the casualty change, so the expected 5 rests on the three-man
    // strength set just above.
    EXPECT_EQ(leader->NrGrenades(), 5);
    EXPECT_EQ(Make(kGermanTankHunters, kGerman)->mGrenades, 8);
    EXPECT_EQ(Make(kGermanGunCrew, kGerman)->mGrenades, 0);
}

// A crew whose record lists no small arms is given its nation's pistol: 1 for the German crew and
// 2 for the British crew here.
TEST_F(InfantrySetup, AGunCrewWithoutSmallArmsCarriesItsNationsPistol) {
    EXPECT_EQ(Make(kGermanGunCrew, kGerman)->mTeamSmallArms[0], 1);
    EXPECT_EQ(Make(kBritishGunCrew, kBritish)->mTeamSmallArms[0], 2);
}

TEST_F(InfantrySetup, GermanSquadsBeforeJuly1943CarryRifleGrenadesOrThrownCharges) {
    // 4212 is a date that the test's name places before July 1943.
    mBattle.mBattle.mDate = 4212;
    // Thirty-nine seeds are used so that the limits hold over many draws and not for one lucky
    // seed.
    for (int32_t seed = 1; seed < 40; ++seed) {
        SeedRandomGenerator(seed);
        auto u = Make(kGermanSquad, kGerman);
        EXPECT_LE(u->mAntitankShots, 4);
        if (u->mAntitankShots > 0) {
            // Before the month tables, any shot that is drawn uses weapon 165. That is the same
            // weapon a German crew without shots keeps.
            EXPECT_EQ(u->mAntitankWeapon, 165);
        }
        EXPECT_EQ(u->mExplosives, 1);
    }
}

// The month tables (from July 1943) give a team that is not a squad at most
// two launchers; without them the thrown charges are drawn four times.
TEST_F(InfantrySetup, GermanTankHuntersAlwaysHaveAShotAndTeamsAtMostTwoFromTheMonthTables) {
    for (int32_t date : {4210, 4306, 4403, 4505, 4612}) {
        mBattle.mBattle.mDate = date;
        for (int32_t seed = 1; seed < 20; ++seed) {
            SeedRandomGenerator(seed);
            auto u = Make(kGermanTankHunters, kGerman);
            EXPECT_GE(u->mAntitankShots, 1) << date;
            EXPECT_LE(u->mAntitankShots, 4) << date;
            // Weapons 166 to 169 come from the month tables, and a tank-hunter team drawing one
            // gets at most two shots.
            if (u->mAntitankWeapon >= 166 && u->mAntitankWeapon <= 169) {
                EXPECT_LE(u->mAntitankShots, 2) << date;
            }
            // Weapon 58 is the British side's weapon, as AUnitWithoutShotsKeepsItsSidesWeapon
            // shows. A German unit never ends with it.
            EXPECT_NE(u->mAntitankWeapon, 58);
        }
    }
}

TEST_F(InfantrySetup, LateGermanUnitsDrawLaunchersFromTheMonthTables) {
    mBattle.mBattle.mDate = 4501;
    int32_t launchers = 0;
    for (int32_t seed = 1; seed < 60; ++seed) {
        SeedRandomGenerator(seed);
        auto u = Make(kGermanSquad, kGerman);
        if (u->mAntitankWeapon >= 166 && u->mAntitankWeapon <= 169) ++launchers;
    }
    // At 0.9 a draw, 59 seeds should give about 53 launchers. The bound of 40 leaves room for
    // chance.
    EXPECT_GT(launchers, 40); // 0.9 a draw at January 1945
}

TEST_F(InfantrySetup, AUnitWithoutShotsKeepsItsSidesWeapon) {
    auto british = Make(kUSLeader, kBritish);
    EXPECT_EQ(british->mAntitankShots, 0);
    EXPECT_EQ(british->mAntitankWeapon, 58);
    auto crew = Make(kGermanGunCrew, kGerman);
    EXPECT_EQ(crew->mAntitankWeapon, 165);
}

TEST_F(InfantrySetup, SkisOnlyInSnowForForcesThatHaveThemAndLightTeams) {
    // Ground condition 7 counts as snow here; 4, set below, does not.
    mBattle.mBattle.mGroundCondition = 7;
    EXPECT_TRUE(Make(kGermanMGTeam, kGermanSkiers)->mOnSkis);
    EXPECT_FALSE(Make(kGermanMGTeam, kGerman)->mOnSkis);
    EXPECT_FALSE(Make(kGermanGunCrew, kGermanSkiers)->mOnSkis); // mobility 4
    mBattle.mBattle.mGroundCondition = 4;
    EXPECT_FALSE(Make(kGermanMGTeam, kGermanSkiers)->mOnSkis);
}

TEST_F(InfantrySetup, LeadersGetFourRatingsAndARank) {
    auto leader = Make(kUSLeader, kAmerican, kExperienceElite);
    int32_t level = 0;
    // IsLeader reports the leader's level through the pointer as well as returning true.
    EXPECT_TRUE(leader->IsLeader(&level));
    EXPECT_EQ(level, 1);
    EXPECT_EQ(leader->Rank(), 2);
    // mLeaderSkills packs four 2-bit ratings at shifts 0, 2, 4 and 6. Each must be at most 2, so
    // the field value 3 is never drawn.
    for (int32_t shift = 0; shift < 8; shift += 2)
        EXPECT_LE((leader->mLeaderSkills >> shift) & 3, 2);
    EXPECT_EQ(Make(kUSSquad, kAmerican)->Rank(), 1);
    EXPECT_EQ(Make(kBritishObserver, kBritish)->Rank(), 2);
    EXPECT_EQ(Make(kGermanMGTeam, kGerman)->Rank(), 0);
}

TEST_F(InfantrySetup, AnUnidentifiedGunCrewShowsAGenericRecordOfItsYear) {
    mBattle.mBattle.mDate = 4305;
    auto crew = Make(kBritishGunCrew, kBritish);
    // The record the enemy sees depends on contact: level 2 shows record 539, level 1 shows 498,
    // and level 3 shows the true record. kKnowTruth always gives the true record.
    crew->mContactLevel = 2;
    EXPECT_EQ(crew->GetInfantryDataRecord(kKnowEnemy), &gInfantryData[539]);
    crew->mContactLevel = 1;
    EXPECT_EQ(crew->GetInfantryDataRecord(kKnowEnemy), &gInfantryData[498]);
    crew->mContactLevel = 3;
    EXPECT_EQ(crew->GetInfantryDataRecord(kKnowEnemy), &gInfantryData[kBritishGunCrew]);
    EXPECT_EQ(crew->GetInfantryDataRecord(kKnowTruth), &gInfantryData[kBritishGunCrew]);
    mBattle.mBattle.mDate = 4807; // after the war: read as 1945
    crew->mContactLevel = 1;
    // The same level-1 contact picks the generic record of 1945 (500) in place of 1943's (498).
    EXPECT_EQ(crew->GetInfantryDataRecord(kKnowEnemy), &gInfantryData[500]);
}

TEST_F(InfantrySetup, NamesFollowWhatTheViewerKnows) {
    auto squad = Make(kUSSquad, kAmerican); // the headless viewer plays the Axis
    // The GString is copied with its length into a std::string, so Latin-1 bytes are compared byte
    // for byte.
    auto name = [&](bool longForm) {
        GString63 text;
        squad->ConcatName(&text, longForm);
        return std::string(text.GetCString(), text.GetLength());
    };
    squad->mContactLevel = 5;
    EXPECT_EQ(name(true), "Schützen Gruppe");
    EXPECT_EQ(name(false), "Schützen Grp");
    Infantry other;
    // Having a sibling renames the squad to a Trupp. The sibling is cleared again before the next
    // check so later names are unaffected.
    squad->mSibling = &other;
    EXPECT_EQ(name(true), "Schützen Trupp");
    squad->mSibling = nullptr;
    // At level 3 only the general kind is shown, with a trailing question mark.
    squad->mContactLevel = 3;
    EXPECT_EQ(name(true), "Infanterie Gruppe?");
    for (FogOfWarContact c : {kContactHeard, kContactNone}) { // heard, or not even that
        squad->mContactLevel = c;
        EXPECT_EQ(name(true), "Infanterie Ger\xe4usche?") << c; // Latin-1
    }
    auto gun = Make(kBritishGunCrew, kBritish);
    // At the same level a gun crew is named only by the generic word for gun.
    gun->mContactLevel = 3;
    GString63 text;
    gun->ConcatName(&text, true);
    EXPECT_EQ(std::string(text.GetCString(), text.GetLength()), "Gesch\xfctz?");
}

TEST_F(InfantrySetup, SmallQueriesAndEditorColours) {
    // Editor colours by type: observer 3, leader 1, gun crew 2, squad 0 and MG team 10.
    EXPECT_EQ(Make(kBritishObserver, kBritish)->EditorColor(), 3);
    EXPECT_EQ(Make(kUSLeader, kAmerican)->EditorColor(), 1);
    EXPECT_EQ(Make(kGermanGunCrew, kGerman)->EditorColor(), 2);
    EXPECT_EQ(Make(kUSSquad, kAmerican)->EditorColor(), 0);
    EXPECT_EQ(Make(kGermanMGTeam, kGerman)->EditorColor(), 10);
    EXPECT_TRUE(Make(kGermanSniper, kGerman)->IsSniper());
    EXPECT_TRUE(Make(kGermanGunCrew, kGerman)->HasTowedOrdnance());
    EXPECT_FALSE(Make(kGermanGunCrew, kGerman)->AllowedInsideBuilding());
    EXPECT_TRUE(Make(kUSSquad, kAmerican)->AllowedInsideBuilding());
}

TEST_F(InfantrySetup, TheFactoryMakesInfantryOfKindsZeroAndThreeAtReducedStrength) {
    // With 50 as the last argument the squad starts with 3 to 5 casualties and fitness 1. The b
    // unit below, given 100, starts with none.
    std::unique_ptr<Unit> a(MakeUnit(kUnitInfantry, kUSSquad, kAmerican, kExperienceRegular, 1, 50));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mUnitType, kUnitInfantry);
    EXPECT_GE(a->mCasualties, 3);
    EXPECT_LE(a->mCasualties, 5);
    // mOldCasualties must equal mCasualties, so the starting losses do not show as a change.
    EXPECT_EQ(a->mOldCasualties, a->mCasualties);
    EXPECT_EQ(a->mFitness, 1);
    // The kind kUnitAirplane with an infantry record still gives an Infantry, which the test name
    // calls kind three.
    std::unique_ptr<Unit> b(MakeUnit(kUnitAirplane, kUSSquad, kAmerican, kExperienceRegular, 2, 100));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mUnitType, kUnitInfantry);
    EXPECT_EQ(b->mCasualties, 0);
}

TEST_F(InfantrySetup, AStragglerArrivesAtItsSliceOnce) {
    auto u = Make(kUSSquad, kAmerican);
    u->mActive = false;
    u->mStatusTime = 2450;
    // mComputing is cleared before the straggler is resurrected.
    mBattle.mBattle.mComputing = false;
    u->ResurrectStraggler();
    EXPECT_TRUE(u->mActive);
    // Adding kStatusTimeArrived to the status time both marks the arrival and is what makes a
    // second call do nothing.
    EXPECT_EQ(u->mStatusTime, 2450 + kStatusTimeArrived);
    EXPECT_FALSE(u->mPacketDirty);
    // The last packet in the battle's list is the one the resurrection just queued. That is why
    // mPacketDirty is already false.
    auto* packet = static_cast<ActionPacket*>(
        mBattle.mBattle.mPackets.GetObjectA(mBattle.mBattle.mPackets.GetCount() - 1));
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->mTimeSlice, 2450); // dated at its arrival, though made at the phase's end
    u->mActive = false;
    u->ResurrectStraggler(); // already marked: nothing
    EXPECT_FALSE(u->mActive);
}

} // namespace

namespace {

TEST_F(InfantrySetup, ASquadDrawsTheNameOfItsFutureHalf) {
    auto squad = Make(kUSSquad, kAmerican);
    // The state is saved so the test can prove that AssignSergeantName drew at least once.
    const uint32_t before = GetRandomState();
    squad->AssignSergeantName();
    EXPECT_NE(GetRandomState(), before);
    EXPECT_GE(squad->mSplitNameIndex, 0);
    EXPECT_LT(squad->mSplitNameIndex, NameTableSize(kNationAmerican));
    auto team = Make(kGermanMGTeam, kGerman);
    // -7 is outside the valid index range, so any write by a non-squad would show.
    team->mSplitNameIndex = -7;
    team->AssignSergeantName();
    EXPECT_EQ(team->mSplitNameIndex, -7); // not a squad
}

} // namespace
