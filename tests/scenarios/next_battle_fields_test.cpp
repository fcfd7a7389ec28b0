// Every field of a unit that crosses from one battle of the demo operation
// into the next, against the same unit as its scenario record gives it at
// the operation's start: a field that differs must be one the operation
// carries (docs/operations.md, "What a unit brings into the next battle"),
// and every field the unit headers declare must be sorted there, carried or
// begun afresh, and compared here.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "ScenarioPaths.h"
#include "UnitFields.h"
#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "battle/Reinforcement.h"
#include "battle/UnitList.h"
#include "tools/scenarios/OperationRunner.h"
#include "units/Hack.h"
#include "units/Infantry.h"
#include "units/NextBattle.h"
#include "units/Unit.h"
#include "units/UnitFactory.h"
#include "units/Vehicle.h"

namespace {

std::string DemoOperationFile() {
    return std::string(DM_SCENARIO_BUILT_DIR) + "/mortain.mvh";
}

std::string Key(const Unit* u) {
    return std::to_string(u->mUnitType) + "/" + std::to_string(u->mSubtype) + "/" + std::to_string(u->mSide) +
           "/" + std::to_string(u->mPackedID) + "/" + std::to_string(u->mNameIndex);
}

void AddUnits(UnitList* list, std::map<std::string, Unit*>* units) {
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        Unit* u = list->GetUnit(i);
        if (u->mUnitType == kUnitInfantry || u->mUnitType == kUnitVehicle) units->emplace(Key(u), u);
    }
}

// Every unit of the operation by its identity: those of the battle at its
// set-up, those standing out of it and those in reserve.
std::map<std::string, Unit*> OperationUnits(Campaign* op, Battle* battle) {
    std::map<std::string, Unit*> units;
    if (battle) AddUnits(battle->mUnits, &units);
    AddUnits(op->mUnits, &units);
    for (int32_t s = 0; s < 2; ++s)
        for (int32_t k = 0; k < op->mReinforcements[s].GetCount(); ++k)
            AddUnits(static_cast<Reinforcement*>(op->mReinforcements[s].GetObjectA(k))->mUnits, &units);
    return units;
}

} // namespace

TEST(NextBattleFields, EveryFieldIsSortedAndCompared) {
    std::set<std::string> compared;
    for (const Field& f : kFields)
        compared.insert(f.name);
    const std::set<std::string> carried = ListedFields("Carried into the next battle");
    const std::set<std::string> afresh = ListedFields("Begun afresh");
    ASSERT_FALSE(carried.empty());
    ASSERT_FALSE(afresh.empty());
    std::set<std::string> declared;
    for (const auto& [header, cls] : {std::pair{"units/Unit.h", "Unit"},
                                      {"units/Infantry.h", "Infantry"},
                                      {"units/Vehicle.h", "Vehicle"}})
        for (const std::string& f : DeclaredFields(header, cls))
            declared.insert(f);
    ASSERT_GT(declared.size(), 200u);
    for (const std::string& f : declared) {
        EXPECT_TRUE(compared.count(f) || kNotCompared.count(f)) << f << " is not compared";
        EXPECT_EQ(carried.count(f) + afresh.count(f), 1u) << f << " must stand in exactly one list";
    }
    for (const std::string& f : compared)
        EXPECT_TRUE(declared.count(f)) << f << " is no longer declared";
    for (const auto* list : {&carried, &afresh})
        for (const std::string& f : *list)
            EXPECT_TRUE(declared.count(f)) << f << " is listed but not declared";
}

// The demo operation by the runner to the set-up of its second battle (after
// the night) and of its third (after the fought morning): each unit that
// fights again differs from its record at the operation's start only in
// carried fields.
TEST(NextBattleFields, ACarriedUnitDiffersFromItsRecordOnlyInCarriedFields) {
    ASSERT_TRUE(DecryptData());
    const std::set<std::string> carried = ListedFields("Carried into the next battle");
    ASSERT_FALSE(carried.empty());
    std::string error;
    OperationRunner fresh, runner;
    ASSERT_TRUE(fresh.Load(DemoOperationFile(), &error) && runner.Load(DemoOperationFile(), &error)) << error;
    const std::map<std::string, Unit*> records = OperationUnits(fresh.GetCampaign(), fresh.CurrentBattle());
    std::map<std::string, int32_t> differing; // field -> units
    int32_t units = 0;
    for (int32_t battle = 2; battle <= 3; ++battle) {
        OperationBattle report;
        ASSERT_TRUE(runner.PlayBattle(&report, &error)) << error;
        Battle* next = runner.CurrentBattle();
        ASSERT_NE(next, nullptr) << "battle " << battle;
        for (int32_t i = 0; i < next->mUnits->GetCount(); ++i) {
            const Unit* u = next->mUnits->GetUnit(i);
            const auto record = records.find(Key(u));
            if (record == records.end()) continue; // a crew that bailed out: no record of its own
            ++units;
            for (const Field& f : kFields)
                if ((f.kind == kUnitInanimate || f.kind == u->mUnitType) && !f.same(*u, *record->second))
                    ++differing[f.name];
        }
    }
    EXPECT_GE(units, 20);
    for (const auto& [name, n] : differing)
        EXPECT_TRUE(carried.count(name))
            << name << " differs on " << n << " units from the record, but is not carried";
}

// The demo operation's first battle stopped after a turn with every field
// its units begin the next battle without set to a value no new unit holds
// (links to a live unit, delays, marks, counts and clocks): each unit that
// fights in the second battle holds in each such field what its record
// held at the operation's start, as a unit just made for a battle does.
TEST(NextBattleFields, EveryFieldBegunAfreshIsResetFromAValueNoNewUnitHas) {
    ASSERT_TRUE(DecryptData());
    const std::set<std::string> afresh = ListedFields("Begun afresh");
    ASSERT_GT(afresh.size(), 100u);
    std::string error;
    OperationRunner fresh, runner;
    ASSERT_TRUE(fresh.Load(DemoOperationFile(), &error) && runner.Load(DemoOperationFile(), &error)) << error;
    const std::map<std::string, Unit*> records = OperationUnits(fresh.GetCampaign(), fresh.CurrentBattle());
    OperationBattle report;
    ASSERT_TRUE(runner.OpenBattle(&report, &error)) << error;
    ASSERT_TRUE(runner.PlayTurns(1, &report, &error)) << error;
    Battle* first = runner.CurrentBattle();
    ASSERT_NE(first, nullptr);
    // Each unit's links point at a live unit of the other side.
    Unit* live[2] = {nullptr, nullptr};
    for (int32_t i = 0; i < first->mUnits->GetCount(); ++i) {
        Unit* u = first->mUnits->GetUnit(i);
        if (u->mActive && (u->mUnitType == kUnitInfantry || u->mUnitType == kUnitVehicle)) live[u->mSide ? 1 : 0] = u;
    }
    ASSERT_TRUE(live[0] && live[1]);
    // The exits are left alone: a unit that left the map fights no more.
    const std::set<std::string> kept = {"Unit::mExiting", "Unit::mOffMapState", "Unit::mStatusTime", "Unit::mFreed"};
    for (int32_t i = 0; i < first->mUnits->GetCount(); ++i) {
        Unit* u = first->mUnits->GetUnit(i);
        if (!u->mActive || (u->mUnitType != kUnitInfantry && u->mUnitType != kUnitVehicle)) continue;
        for (const Field& f : kFields)
            if (afresh.count(f.name) && !kept.count(f.name) && (f.kind == kUnitInanimate || f.kind == u->mUnitType))
                f.poison(*u, live[u->mSide ? 0 : 1]);
    }
    ASSERT_TRUE(runner.FinishBattle(&report, &error)) << error;
    Battle* next = runner.CurrentBattle();
    ASSERT_NE(next, nullptr);
    int32_t units = 0;
    std::map<std::string, int32_t> left; // field -> units
    for (int32_t i = 0; i < next->mUnits->GetCount(); ++i) {
        const Unit* u = next->mUnits->GetUnit(i);
        const auto record = records.find(Key(u));
        if (record == records.end()) continue;
        ++units;
        for (const Field& f : kFields)
            if (afresh.count(f.name) && (f.kind == kUnitInanimate || f.kind == u->mUnitType) &&
                !f.same(*u, *record->second))
                ++left[f.name];
    }
    EXPECT_GE(units, 20);
    for (const auto& [name, n] : left)
        ADD_FAILURE() << name << " is left as the last battle left it on " << n << " units";
}
