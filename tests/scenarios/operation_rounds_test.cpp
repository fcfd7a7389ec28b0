// A gun's and a tank's main rounds between two battles of an operation:
// each class of the load they were given comes back by the side's supply
// level, up to the level's cap, and never falls.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ScenarioPaths.h"
#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "battle/UnitList.h"
#include "tools/scenarios/OperationRunner.h"
#include "units/DataTables.h"
#include "units/Hack.h"
#include "units/NextBattle.h"
#include "units/Unit.h"

namespace {

// The supply level's gain and cap, each a share of the class's full load.
struct LevelShare {
    int32_t level;
    double gain;
    double cap;
};
constexpr LevelShare kLevels[] = {{0, 1.0, 1.0},  {1, 0.75, 1.0}, {2, 0.6, 1.0},
                                  {3, 0.5, 0.75}, {4, 0.33, 0.5}, {5, 0.25, 0.33}};
constexpr AmmoClass kMainClasses[] = {kAmmoHE, kAmmoAP, kAmmoHEAT, kAmmoCanister, kAmmoSmoke};

// The full load as the scenario gave it: tungsten counts with the
// armour-piercing rounds it was taken from.
std::vector<int32_t> FullLoad(const Unit* u) {
    std::vector<int32_t> full;
    for (AmmoClass c : kMainClasses)
        full.push_back(u->mAmmo[c] + (c == kAmmoAP ? u->mAmmo[kAmmoTungsten] : 0));
    return full;
}

// The demo operation opened at its first battle.
bool LoadDemoOperation(OperationRunner* runner) {
    std::string error;
    if (!DecryptData() || !runner->Load(std::string(DM_SCENARIO_BUILT_DIR) + "/mortain.mvh", &error)) {
        ADD_FAILURE() << "the demo operation does not open: " << error;
        return false;
    }
    return runner->CurrentBattle() != nullptr;
}

} // namespace

TEST(OperationRounds, AGunsAndATanksMainRoundsComeBackByTheSupplyLevel) {
    OperationRunner runner;
    ASSERT_TRUE(LoadDemoOperation(&runner));
    Campaign* op = runner.GetCampaign();
    Battle* b = runner.CurrentBattle();
    // The first battle's units as the scenario loaded them: one vehicle and
    // one infantry gun, each with rounds of two classes or more.
    std::vector<Unit*> armed;
    for (int32_t i = 0; i < b->mUnits->GetCount(); ++i) {
        Unit* u = b->mUnits->GetUnit(i);
        int32_t classes = 0;
        for (AmmoClass c : kMainClasses)
            classes += u->mAmmo[c] > 0;
        if (classes < 2) continue;
        const bool gun =
            u->mUnitType == kUnitInfantry && gInfantryData[u->mSubtype].mHeavyWeapon != kWeaponNone;
        const bool vehicle = u->mUnitType == kUnitVehicle;
        bool have = false;
        for (Unit* a : armed)
            have |= a->mUnitType == u->mUnitType;
        if ((gun || vehicle) && !have) armed.push_back(u);
    }
    ASSERT_EQ(armed.size(), 2u) << "a gun and a vehicle with a mixed load";
    for (Unit* u : armed) {
        const std::vector<int32_t> full = FullLoad(u);
        for (const LevelShare& s : kLevels) {
            op->mSupplyLevel[0] = op->mSupplyLevel[1] = s.level;
            // Every round fired: the gain, up to the cap.
            for (AmmoClass c : kMainClasses)
                u->mAmmo[c] = 0;
            u->mAmmo[kAmmoTungsten] = 0;
            u->Resupply();
            for (size_t k = 0; k < full.size(); ++k) {
                const int32_t gain = static_cast<int32_t>(s.gain * full[k]);
                const int32_t cap = static_cast<int32_t>(s.cap * full[k]);
                EXPECT_EQ(u->mAmmo[kMainClasses[k]], std::min(gain, cap))
                    << "type " << u->mUnitType << " level " << s.level << " class " << kMainClasses[k];
            }
            // None fired: nothing is taken away above the cap.
            for (size_t k = 0; k < full.size(); ++k)
                u->mAmmo[kMainClasses[k]] = static_cast<uint16_t>(full[k]);
            u->Resupply();
            for (size_t k = 0; k < full.size(); ++k)
                EXPECT_EQ(u->mAmmo[kMainClasses[k]], full[k]) << "level " << s.level;
        }
    }
}

// Each supply level's gain and cap, row by row, on loads whose shares fall
// between whole rounds: the rounds are cut down, never rounded up.
TEST(OperationRounds, EachSupplyLevelGivesItsGainAndCapCutToWholeRounds) {
    struct Row {
        int32_t level;
        int32_t full;
        int32_t gain;
        int32_t cap;
    };
    constexpr Row kRows[] = {
        {0, 10, 10, 10}, {1, 10, 7, 10}, {2, 10, 6, 10}, {3, 10, 5, 7}, {4, 10, 3, 5}, {5, 10, 2, 3},
        {0, 7, 7, 7},    {1, 7, 5, 7},   {2, 7, 4, 7},   {3, 7, 3, 5},  {4, 7, 2, 3},  {5, 7, 1, 2},
        {6, 7, 7, 7},    {-1, 7, 7, 7},  {5, 3, 0, 0},   {4, 3, 0, 1},  {3, 0, 0, 0},
    };
    for (const Row& r : kRows) {
        int32_t gain = -1, cap = -1;
        SupplyGainAndCap(r.level, r.full, &gain, &cap);
        EXPECT_EQ(gain, r.gain) << "level " << r.level << " of " << r.full;
        EXPECT_EQ(cap, r.cap) << "level " << r.level << " of " << r.full;
    }
}

// Every class the refill sorts, half spent, at every level: each comes up
// by the gain to the cap of its own full load; tungsten rounds left count
// with the armour-piercing ones and none are added.
TEST(OperationRounds, EveryClassHalfSpentComesUpByItsOwnShare) {
    OperationRunner runner;
    ASSERT_TRUE(LoadDemoOperation(&runner));
    Campaign* op = runner.GetCampaign();
    Battle* b = runner.CurrentBattle();
    int32_t tried = 0;
    bool withTungsten = false;
    for (int32_t i = 0; i < b->mUnits->GetCount(); ++i) {
        Unit* u = b->mUnits->GetUnit(i);
        if (u->mUnitType != kUnitInfantry && u->mUnitType != kUnitVehicle) continue;
        uint16_t full[kAmmoClassCount];
        BasicLoad(*u, full);
        int32_t classes = 0;
        for (AmmoClass c : kMainClasses)
            classes += full[c] >= 4;
        if (classes < 2) continue;
        ++tried;
        for (const LevelShare& s : kLevels) {
            op->mSupplyLevel[0] = op->mSupplyLevel[1] = s.level;
            // Half of each class left; of the armour-piercing half, a
            // quarter is tungsten.
            uint16_t held[kAmmoClassCount] = {};
            for (AmmoClass c : kMainClasses)
                held[c] = static_cast<uint16_t>(full[c] / 2);
            held[kAmmoTungsten] = static_cast<uint16_t>(held[kAmmoAP] / 4);
            held[kAmmoAP] = static_cast<uint16_t>(held[kAmmoAP] - held[kAmmoTungsten]);
            withTungsten |= held[kAmmoTungsten] > 0;
            std::copy(held, held + kAmmoClassCount, u->mAmmo);
            u->Resupply();
            for (AmmoClass c : kMainClasses) {
                int32_t gain = 0, cap = 0;
                SupplyGainAndCap(s.level, full[c], &gain, &cap);
                const int32_t kept = held[c] + (c == kAmmoAP ? held[kAmmoTungsten] : 0);
                const int32_t want = std::max(kept, std::min(kept + gain, cap)) - (kept - held[c]);
                EXPECT_EQ(u->mAmmo[c], want) << "type " << u->mUnitType << "/" << u->mSubtype << " level "
                                              << s.level << " class " << c;
            }
            EXPECT_EQ(u->mAmmo[kAmmoTungsten], held[kAmmoTungsten]) << "level " << s.level;
        }
    }
    EXPECT_GE(tried, 2);
    EXPECT_TRUE(withTungsten) << "no load to show where tungsten counts";
}
