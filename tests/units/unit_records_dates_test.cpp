// Ammunition, tungsten, small arms, models, artillery and rarity following
// the scenario date; the panel texts of dates, times and guns.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/GString.h"
#include "unit_records_fixture.h"
#include "units/Functions.h"
#include "units/UnitFactory.h"

namespace {

// The rows start at 1, so row 0 keeps the data set's own entry. kDatedAmmoRows closes the list and
// is the size Shape grows the ammo table to.
enum : AmmoType { kDatedHE = 1, kDatedEarlyAP, kDatedLateAP, kDatedTungsten, kDatedSmoke, kDatedAmmoRows };
// Shape rewrites these four weapon rows. Rows 42, 43, 45 and 257 are used as the fixture's data
// set has them. Rows 110 to 112 get a single field each in Shape.
constexpr WeaponType kGunWithDates = 100;
constexpr WeaponType kBareGun = 101;
constexpr WeaponType kTwinTubes = 102;
constexpr WeaponType kSmallGun = 103;

// Builds an otherwise zeroed ammo row. It has a class, service dates in year-month form and
// projectile kind 1. The dates compare as plain integers, so 4212 lies before 4301.
AmmoData DatedAmmo(AmmoClass c, int16_t first, int16_t last, float weight = 10.0f) {
    AmmoData a{};
    a.mClass = c;
    a.mProjectileKind = 1;
    a.mFirstDate = first;
    a.mLastDate = last;
    a.mWeight = weight;
    return a;
}

// Tailors the shared records through the Shape hook. The tests then check how dated rules read
// those records against mBattle's date.
class DateRules : public UnitRecordsTest {
protected:
    void Shape(GameDataSet& s) override {
        // The table grows to kDatedAmmoRows with copies of row 0. Each new row is valid before it
        // is overwritten below.
        s.mAmmo.resize(kDatedAmmoRows, s.mAmmo[0]);
        s.mAmmo[kDatedHE] = DatedAmmo(kAmmoHE, 3901, 4512);
        s.mAmmo[kDatedEarlyAP] = DatedAmmo(kAmmoAP, 4001, 4212);
        s.mAmmo[kDatedLateAP] = DatedAmmo(kAmmoAP, 4301, 4512);
        s.mAmmo[kDatedTungsten] = DatedAmmo(kAmmoTungsten, 4101, 4512);
        s.mAmmo[kDatedSmoke] = DatedAmmo(kAmmoSmoke, 3901, 4512);
        // A single-tube 75 mm gun with barrel length 48. The name test expects exactly these three
        // fields to print as "75mm L/48".
        WeaponData& g = s.mWeapons[kGunWithDates];
        g.mClass = kWClassGun;
        g.mCalibre = 75.0f;
        g.mBarrelLength = 48;
        g.mNrTubes = 1;
        g.mAmmo[0] = {kDatedHE, 500};
        g.mAmmo[1] = {kDatedEarlyAP, 600};
        g.mAmmo[2] = {kDatedLateAP, 700};
        g.mAmmo[3] = {kDatedTungsten, 900};
        g.mAmmo[4] = {kDatedSmoke, 300};
        g.mLoadMix[0] = {30, 10, 5, 0, 3, 5, {}};
        // kBareGun sets only a calibre, so its name is the calibre alone. kTwinTubes adds a tube
        // count of 2, which the name prefixes as "2 x ".
        s.mWeapons[kBareGun].mCalibre = 7.5f;
        s.mWeapons[kTwinTubes].mCalibre = 20.0f;
        s.mWeapons[kTwinTubes].mNrTubes = 2;
        s.mWeapons[kSmallGun].mClass = kWClassGun;
        s.mWeapons[kSmallGun].mCalibre = 37.0f;
        s.mWeapons[kSmallGun].mAmmo[0] = {kDatedEarlyAP, 760};
        s.mWeapons[kSmallGun].mMaxRange = 100.0f;
        s.mWeapons[kSmallGun].mClass = kWClassFlame;
        // These single fields feed later tests. Row 110 is priced as a sniper and row 111 as AT.
        // Row 112's artillery size 4 is the gun TimeOnTarget times. Small arm 62 is the substitute
        // that ActualSmallArmType looks at a second time.
        s.mWeapons[110].mClass = kWClassSniper;
        s.mWeapons[111].mClass = kWClassAT;
        s.mWeapons[112].mArtillerySize = 4;
        s.mSmallArms[62].mSubstituteAgain = 1;
    }
    // Copies the text out of the GString so that EXPECT_EQ compares contents rather than pointers.
    std::string Text(const GString& s) { return std::string(s.GetCString()); }
};

TEST_F(DateRules, TheLoadMixMovesSharesOfClassesOutOfDate) {
    // Eight shares indexed by ammo class. The second call expects 95 for HE rather than a sum with
    // the first call, so each call overwrites m.
    int32_t m[8] = {};
    // 1943: late AP and tungsten (level 3 less 2) are in date; the weapon has
    // no HEAT and no canister, whose shares go to AP and HE.
    AmmoAvailable(kGunWithDates, false, 0, m);
    EXPECT_EQ(m[kAmmoTungsten], 1);
    EXPECT_EQ(m[kAmmoAP], 40);
    EXPECT_EQ(m[kAmmoHEAT], 0);
    EXPECT_EQ(m[kAmmoHE], 55);
    EXPECT_EQ(m[kAmmoSmoke], 5);
    EXPECT_EQ(m[kAmmoCanister], 0);
    EXPECT_EQ(m[kAmmoHE75], 0);
    // Between the two AP rounds and without tungsten in 1942, AP's share
    // passes through HEAT (not in date either) back to AP and on to HE.
    mBattle->mDate = 4250;
    AmmoAvailable(kGunWithDates, false, 0, m);
    EXPECT_EQ(m[kAmmoTungsten], 0);
    EXPECT_EQ(m[kAmmoHE], 95);
    // The sum shows that no share is left in any of the three classes that AP's share passed
    // through.
    EXPECT_EQ(m[kAmmoAP] + m[kAmmoHEAT] + m[kAmmoCanister], 0);
    // A load slot out of range reads the last slot, the twin guns mark their
    // 75 mm rounds.
    AmmoAvailable(43, false, 99, m);
    EXPECT_EQ(m[kAmmoHE75], 1);
    EXPECT_EQ(m[kAmmoAP75], 1);
}

TEST_F(DateRules, TungstenDwindlesByYearWithinTheWarsYears) {
    mBattle->mDate = 4506;
    // With true the level falls with the year. In 1945 it falls by three, so 3 gives 0, and at
    // 4806 below, 5 gives 2. With false the level comes back unchanged.
    EXPECT_EQ(GetCurrentTungstenLevel(3, true), 0);
    EXPECT_EQ(GetCurrentTungstenLevel(3, false), 3);
    EXPECT_EQ(GetCurrentTungstenLevel(7, true), 7); // 6 and above stand
    EXPECT_EQ(GetCurrentTungstenLevel(0, false), 0);
    mBattle->mDate = 4806; // after the war: as 1945
    EXPECT_EQ(GetCurrentTungstenLevel(5, true), 2);
    mBattle->mDate = 3906; // before it: as 1940
    EXPECT_EQ(GetCurrentTungstenLevel(5, true), 0);
    // In 1941 a level of 3 falls to 1.
    mBattle->mDate = 4106;
    EXPECT_EQ(GetCurrentTungstenLevel(3, true), 1);
}

TEST_F(DateRules, SmallArmsFollowTheMonthAndTheNation) {
    // Arm 17 resolves to 15 at 4510 and to 16 one month later. The false argument makes no random
    // draw, as the next test shows.
    mBattle->mDate = 4510;
    EXPECT_EQ(ActualSmallArmType(17, 0, false), 15);
    mBattle->mDate = 4511;
    EXPECT_EQ(ActualSmallArmType(17, 0, false), 16);
    mBattle->mDate = 4211;
    // The same arm and month resolve differently by nation: 67 for the French, 8 for nation 0.
    EXPECT_EQ(ActualSmallArmType(64, kForceFrench, false), 67);
    EXPECT_EQ(ActualSmallArmType(64, 0, false), 8);
    mBattle->mDate = 4306; // p 49: phased in only from a third of units on
    EXPECT_EQ(ActualSmallArmType(29, 0, false), 24);
    mBattle->mDate = 4310;
    EXPECT_EQ(ActualSmallArmType(30, 0, false), 27);
}

TEST_F(DateRules, ASmallArmDrawsOnePairOnlyWhenRandom) {
    SeedRandomGenerator(99);
    ActualSmallArmType(5, 0, false);
    const uint32_t fixedArm = GetRandomState();
    // The comma operator reseeds with 99 and then reads the state. Equality therefore means the
    // call with false drew nothing.
    EXPECT_EQ(fixedArm, (SeedRandomGenerator(99), GetRandomState()));
    ActualSmallArmType(5, 0, true);
    const uint32_t afterOne = GetRandomState();
    SeedRandomGenerator(99);
    // A call with true advances the generator exactly as two Random calls do, that is, one pair.
    Random();
    Random();
    EXPECT_EQ(afterOne, GetRandomState());
    // A substitute marked to be substituted again is looked at once more,
    // with a pair of its own.
    SeedRandomGenerator(99);
    // In 1942 arm 18 resolves to 62. Its mSubstituteAgain from Shape costs a second pair, so four
    // Random calls in all.
    mBattle->mDate = 4201;
    EXPECT_EQ(ActualSmallArmType(18, 0, true), 62);
    const uint32_t afterTwo = GetRandomState();
    SeedRandomGenerator(99);
    for (int i = 0; i < 4; ++i)
        Random();
    EXPECT_EQ(afterTwo, GetRandomState());
}

TEST_F(DateRules, ModelsNationsAndArtilleryChangeAtTheirMonths) {
    // The second argument meets a month's boundary. At 4312, 66 passes and 67 does not. At 4206,
    // even 0 fails.
    EXPECT_FALSE(NewModelPhasedIn(4206, 0));
    EXPECT_TRUE(NewModelPhasedIn(4312, 66));
    EXPECT_FALSE(NewModelPhasedIn(4312, 67));
    EXPECT_TRUE(NewModelPhasedIn(4407, 99));
    EXPECT_EQ(StandardRifle(-3), 6); // unknown nations carry the first rifle
    // Model 113 reads as 112 at the fixture's date and as itself from 4307. The American nation
    // turns efficient between 4302 and 4307.
    EXPECT_EQ(GetActualModelX(113), 112);
    mBattle->mDate = 4302;
    EXPECT_FALSE(IsEfficientNation(kNationAmerican));
    mBattle->mDate = 4307;
    EXPECT_EQ(GetActualModelX(113), 113);
    EXPECT_TRUE(IsEfficientNation(kNationAmerican));
    EXPECT_EQ(ArtilleryQuality(12, 0), 2); // nations count modulo 10
    mBattle->mDate = 4406;
    EXPECT_EQ(ArtilleryQuality(12, 3901), 3); // the scenario's date decides
    // The times are in seconds: 480 for the American gun, and 900 for the German one with the last
    // argument true.
    EXPECT_FLOAT_EQ(TimeOnTarget(kNationAmerican, 112, false), 6.0f * 60.0f + 120.0f);
    EXPECT_FLOAT_EQ(TimeOnTarget(kNationGerman, 112, true), 15.0f * 60.0f);
}

TEST_F(DateRules, LeaderSkillsDrawTwoOrThreePairsWithoutBonus) {
    // Across 199 seeds, the first argument decides how many pairs are drawn. A 5 takes two pairs,
    // four Random calls, with a result from 0 to 2. A 0 takes three pairs, six calls.
    for (int32_t seed = 1; seed < 200; ++seed) {
        SeedRandomGenerator(seed);
        const int32_t s = RandomLeaderSkill(5, 0); // 5 beats every draw of five
        EXPECT_GE(s, 0);
        EXPECT_LE(s, 2);
        const uint32_t state = GetRandomState();
        SeedRandomGenerator(seed);
        for (int i = 0; i < 4; ++i)
            Random();
        ASSERT_EQ(state, GetRandomState());
        SeedRandomGenerator(seed);
        RandomLeaderSkill(0, 0); // never beats a draw: a second skill draw
        const uint32_t three = GetRandomState();
        SeedRandomGenerator(seed);
        for (int i = 0; i < 6; ++i)
            Random();
        ASSERT_EQ(three, GetRandomState());
    }
}

TEST_F(DateRules, RarityCodesByMonthsOfService) {
    char codes[kRarityCodes];
    // Each code equals its index modulo 17, so a returned code tells which entry was read. For
    // example, 4301 read an entry holding 5.
    for (int i = 0; i < kRarityCodes; ++i)
        codes[i] = static_cast<char>(i % 17);
    // July 1940, written 4007, is month index 0.
    EXPECT_EQ(MonthIndex(4007), 0);
    EXPECT_EQ(GetRarityFactorCodeX(4301, codes), 5);
    EXPECT_EQ(GetRarityFactorCodeX(4401, codes), 0); // not yet in service
    EXPECT_EQ(GetRarityFactorCodeX(3801, codes), 1); // long in service
    // The scenario date is rounded back one month. A model first in service at 4504 is therefore
    // not yet counted, while 4503 is.
    mBattle->mDate = 4505;                           // counts as 4504
    EXPECT_EQ(GetRarityFactorCodeX(4504, codes), 0);
    EXPECT_EQ(GetRarityFactorCodeX(4503, codes), 1);
    gBattle = nullptr;
    EXPECT_EQ(GetRarityFactorCodeX(4301, codes), 1);
    // Restores the fixture's battle for the remaining expectations and for TearDown.
    gBattle = mBattle;
    EXPECT_FLOAT_EQ(RarityFactorFromIndex(-4), -3.0f);
    EXPECT_FLOAT_EQ(RarityFactorFromIndex(99), 0.9f);
}

TEST_F(DateRules, DaytimeCyclesThroughTheTurns) {
    EXPECT_EQ(GetDaytimeOfTurn(3, 0, 0), kMidday);
    EXPECT_EQ(GetDaytimeOfTurn(5, 5, 0), kNight);
    EXPECT_EQ(GetDaytimeOfTurn(3, 5, 1), kEvening);
    EXPECT_EQ(GetDaytimeOfTurn(2, 3, 0), kMidday); // too short for evenings
    EXPECT_EQ(GetDaytimeOfTurn(-1, 5, 0), kEvening);
}

TEST_F(DateRules, DatesTimesAndGunNamesInGerman) {
    GString63 t;
    // The flag picks the year form: true prints "Juni 1943", false prints "April 41".
    MakeDateString(&t, 4306, true);
    EXPECT_EQ(Text(t), "Juni 1943");
    MakeDateString(&t, 4104, false);
    EXPECT_EQ(Text(t), "April 41");
    // Month 13 has no name, so only the space and the year remain.
    MakeDateString(&t, 4313, true);
    EXPECT_EQ(Text(t), " 1943");
    // ConcatTimeString appends, so the text is emptied before each call.
    t.IStringText("");
    ConcatTimeString(&t, 45);
    EXPECT_EQ(Text(t), "45 sec");
    t.IStringText("");
    ConcatTimeString(&t, 89);
    // Seconds are shown as minutes from 60 up: 89 shows 1 min and 90 shows 2 min.
    EXPECT_EQ(Text(t), "1 min");
    t.IStringText("");
    ConcatTimeString(&t, 90);
    EXPECT_EQ(Text(t), "2 min");
    // Rows 42 and 45 come from the fixture's data. They join two calibres with " + ".
    const std::pair<WeaponType, const char*> guns[] = {{kGunWithDates, "75mm L/48"},
                                                       {kBareGun, "7.5mm"},
                                                       {kTwinTubes, "2 x 20mm"},
                                                       {42, "37mm + 75mm"},
                                                       {45, "40mm + 76mm"}};
    for (const auto& g : guns) {
        t.IStringText("");
        ConcatGunNameString(&t, g.first, false);
        EXPECT_EQ(Text(t), g.second);
    }
    t.IStringText("");
    ConcatGunNameString(&t, kTwinTubes, true);
    // With true the tube count and calibre are written without spaces.
    EXPECT_EQ(Text(t), "2x20mm");
}

TEST_F(DateRules, ArmourBarsRunFromRedToBlue) {
    unsigned char r, g, b;
    // A plate of 0 gives pure red and a plate of 400 gives pure blue.
    ArmorColors(0, 0, 0, &r, &g, &b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    ArmorColors(400, 0, 0, &r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 255);
    unsigned char r2, g2, b2;
    ArmorColors(80, 0, 0, &r, &g, &b);
    ArmorColors(80, 60, 0, &r2, &g2, &b2); // sloped, the plate rates higher
    EXPECT_LT(r2, r);
}

TEST_F(DateRules, TypicalPenetrationFindsTheThickestPlateDefeated) {
    const float best = GetTypicalPenetration(false, 500.0f, 0, 75.0f, kAmmoAP, kGunWithDates);
    ASSERT_GT(best, 0.0f);
    ReferencePlates plates(false);
    // Rebuilds the check for a plate of t rounded to whole millimetres. It compares the plate's
    // basis from ReferencePlates against the penetration at 500. GetPenetration gets the three
    // values that Basis fills in.
    auto defeats = [&](float t) {
        bool face = false;
        int32_t h = 0;
        float ratio = 0.0f;
        const float basis =
            plates.Basis(static_cast<int32_t>(std::lround(t)), 0, 75.0f, kAmmoAP, &face, &h, &ratio);
        return basis <=
               GetPenetration(false, 500.0f, kGunWithDates, kAmmoAP, face, h, ratio, nullptr, nullptr, nullptr);
    };
    EXPECT_TRUE(defeats(best));
    // Two more than the result is no longer defeated. The search therefore returns the thickest
    // plate within that step.
    EXPECT_FALSE(defeats(best + 2.0f));
    // A round that defeats any plate still ends its search.
    const float any = GetTypicalPenetration(false, 500.0f, 0, 50.0f, kAmmoHE, 257);
    EXPECT_GT(any, 1000.0f);
    EXPECT_LE(any, 10000.0f);
}

TEST_F(DateRules, WeaponValuesOfTheFixedClasses) {
    EXPECT_FLOAT_EQ(GetWeaponVPValue(42, 500, 1, 0, false, 0, false, 1.0f), 46.0f);
    // Rows 110 and 111 have only a class. Their values are fixed fractions of 110: 16.5 for the
    // sniper and 11 for AT.
    EXPECT_FLOAT_EQ(GetWeaponVPValue(110, 500, 1, 0, false, 0, false, 1.0f), 0.15f * 110.0f);
    EXPECT_FLOAT_EQ(GetWeaponVPValue(111, 500, 1, 0, false, 0, false, 1.0f), 0.1f * 110.0f);
    const float flame = GetWeaponVPValue(kSmallGun, 500, 1, 0, false, 0, false, 1.0f);
    // kSmallGun ends in the flame class. Its value is traced here as a fixed product times 110.
    EXPECT_NEAR(flame, 10.0 * 0.038 * (0.0778 + 0.222) * 110.0, 1e-3);
    const float gun = GetWeaponVPValue(kGunWithDates, 500, 1, 0, false, 0, false, 1.0f);
    EXPECT_GT(gun, 0.0f);
    EXPECT_TRUE(std::isfinite(gun));
}

} // namespace
