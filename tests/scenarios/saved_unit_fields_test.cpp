// A unit's fields through a saved game: a squad and a vehicle of a demo
// battle, loaded by the game's loader after a turn, with a field set to a
// value no freshly made unit holds, saved as a game between turns and read
// back. A field the record holds in a few bits is set within the values the
// game gives it. Each field comes back as it was set, or docs/file-formats.md lists
// it as a working value the file does not keep or as one kept only within
// what the record holds; a field that is neither fails, and so does one
// listed that comes back.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "UnitFields.h"
#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "battle/GameFile.h"
#include "battle/Reinforcement.h"
#include "battle/UnitList.h"
#include "engine/FileTestFolder.h"
#include "engine/GFile.h"
#include "tools/scenarios/BattleRunner.h"
#include "units/Hack.h"

namespace {

// The two lists on the file formats page.
constexpr const char* kNotKept = "Working values a saved game does not keep";
constexpr const char* kKeptInRange = "Kept only within what the record holds";

// The unit's kind gives its record its form: another kind is another record
// (the read refuses it), so it is not poisoned.
constexpr const char* kForm = "Unit::mUnitType";

// The first unit of that kind in play.
int32_t FirstInPlay(const Battle* battle, UnitType kind) {
    for (int32_t i = 0; i < battle->mUnits->GetCount(); ++i) {
        const Unit* u = battle->mUnits->GetUnit(i);
        if (u->mUnitType == kind && u->mActive && !u->mDestroyed && !u->mSurrendered) return i;
    }
    return -1;
}

// A saved game read by the game's loader; null when it is refused.
std::unique_ptr<Battle> LoadSavedBattle(const std::string& path, GameFileState* state) {
    GFile file;
    if (!file.IFile(path.c_str(), kFileModeCompressedRead)) return nullptr;
    GameFileContents contents;
    const GameFileResult result = ReadGameFile(&file, state, &contents, {.takeSeed = true});
    delete contents.campaign;
    if (result != kGameFileLoaded) delete contents.battle;
    return std::unique_ptr<Battle>(result == kGameFileLoaded ? contents.battle : nullptr);
}

// The battle is the current one while it lives here.
struct Current {
    explicit Current(Battle* battle) : previous(gBattle) { gBattle = battle; }
    ~Current() { gBattle = previous; }
    Battle* previous;
};

void Save(const std::string& path, GameFileState state, Battle* battle) {
    GFile file;
    ASSERT_TRUE(file.IFile(path.c_str(), kFileModeCompressedWrite));
    Current current(battle);
    WriteGameFile(&file, &state, battle, nullptr);
    ASSERT_TRUE(file.Commit());
}

} // namespace

// Each field on its own, so that what a read makes of one poisoned field is
// not blamed on another: the battle after its first turn is read, the field
// poisoned on the first squad and the first vehicle in play and held as a
// turn's end holds it (Unit::SettleAsSaved), saved and read again.
TEST(SavedUnitFields, EveryFieldComesBackOrIsListedAsAWorkingValue) {
    ASSERT_TRUE(DecryptData());
    const std::set<std::string> notKept = ListedFields(kNotKept, "docs/file-formats.md");
    const std::set<std::string> kept = ListedFields(kKeptInRange, "docs/file-formats.md");
    ASSERT_FALSE(notKept.empty() || kept.empty());
    std::set<std::string> table;
    for (const Field& f : kFields)
        table.insert(f.name);
    for (const auto* list : {&notKept, &kept})
        for (const std::string& name : *list)
            EXPECT_TRUE(table.count(name)) << name << " is listed but is no field of the table";
    FileTestFolder folder;
    const std::string after = folder.File("after.mvg"), poisoned = folder.File("poisoned.mvg");
    {
        BattleRunner runner;
        std::string error;
        RunnerTurn turn;
        ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/panzer.mvg", &error)) << error;
        ASSERT_TRUE(runner.RunTurn(&turn, &error) && runner.Save(after, &error)) << error;
    }
    GameFileState state;
    const std::unique_ptr<Battle> before = LoadSavedBattle(after, &state);
    ASSERT_NE(before, nullptr);
    const int32_t squad = FirstInPlay(before.get(), kUnitInfantry),
                  vehicle = FirstInPlay(before.get(), kUnitVehicle);
    ASSERT_GE(squad, 0);
    ASSERT_GE(vehicle, 0);
    int32_t enemy = -1; // links are poisoned to a live unit of the other side
    for (int32_t i = 0; i < before->mUnits->GetCount() && enemy < 0; ++i) {
        const Unit* u = before->mUnits->GetUnit(i);
        if (u->mActive && u->mSide != before->mUnits->GetUnit(squad)->mSide &&
            (u->mUnitType == kUnitInfantry || u->mUnitType == kUnitVehicle))
            enemy = i;
    }
    ASSERT_GE(enemy, 0);
    int32_t reached = 0;
    for (const Field& f : kFields) {
        if (std::string(f.name) == kForm) continue;
        std::unique_ptr<Battle> battle = LoadSavedBattle(after, &state);
        ASSERT_NE(battle, nullptr);
        Current current(battle.get());
        bool poisonedOne = false;
        std::string lost; // the kinds of unit that lose it
        for (int32_t index : {squad, vehicle}) {
            Unit* u = battle->mUnits->GetUnit(index);
            if (f.kind != kUnitInanimate && f.kind != u->mUnitType) continue;
            f.PoisonInRange(*u, battle->mUnits->GetUnit(enemy));
            u->SettleAsSaved();
            poisonedOne = poisonedOne || !f.same(*u, *before->mUnits->GetUnit(index));
        }
        if (!poisonedOne) continue; // a record or a link of another kind: the poison leaves it
        ++reached;
        Save(poisoned, state, battle.get());
        GameFileState readState;
        const std::unique_ptr<Battle> read = LoadSavedBattle(poisoned, &readState);
        ASSERT_NE(read, nullptr) << f.name << " poisoned makes the file unreadable";
        for (int32_t index : {squad, vehicle})
            if ((f.kind == kUnitInanimate || f.kind == read->mUnits->GetUnit(index)->mUnitType) &&
                !f.same(*read->mUnits->GetUnit(index), *battle->mUnits->GetUnit(index)))
                lost += index == squad ? " squad" : " vehicle";
        const bool listed = notKept.count(f.name) + kept.count(f.name) > 0;
        EXPECT_EQ(!lost.empty(), listed)
            << f.name
            << (lost.empty() ? " is listed but a save keeps it"
                             : " is lost by a save (" + lost + " ) and not listed");
    }
    EXPECT_GT(reached, 200);
}

// The class an enemy knows a vehicle by is no part of its record: the read
// makes it again. Each demo battle as the game loads it, saved and read
// back, shows every vehicle, in play and to come, by the class it showed
// before; none is left at class 0's silhouette and name.
TEST(SavedUnitFields, EveryVehicleIsKnownByTheSameClassAfterASave) {
    ASSERT_TRUE(DecryptData());
    // The known class of every vehicle of the battle, reinforcements after
    // the units in play.
    auto knownClasses = [](Battle* battle) {
        std::vector<VehicleClass> known;
        auto add = [&](UnitList* units) {
            for (int32_t i = 0; units && i < units->GetCount(); ++i)
                if (units->GetUnit(i)->mUnitType == kUnitVehicle)
                    known.push_back(static_cast<Vehicle*>(units->GetUnit(i))->mKnownClass);
        };
        add(battle->mUnits);
        for (GList& side : battle->mReinforcements)
            for (int32_t r = 0; r < side.GetCount(); ++r)
                add(static_cast<Reinforcement*>(side.GetObjectA(r))->mUnits);
        return known;
    };
    FileTestFolder folder;
    int64_t shown = 0; // vehicles known by a class other than 0
    for (const char* name : {"hecken", "bruecke", "panzer", "hatten", "ausbruch", "grossangriff"}) {
        SCOPED_TRACE(name);
        BattleRunner runner;
        std::string error;
        ASSERT_TRUE(runner.Load(std::string(DM_SCENARIO_BUILT_DIR) + "/" + name + ".mvg", &error)) << error;
        const std::vector<VehicleClass> before = knownClasses(runner.GetBattle());
        const std::string saved = folder.File(std::string(name) + ".mvg");
        ASSERT_TRUE(runner.Save(saved, &error)) << error;
        GameFileState state;
        const std::unique_ptr<Battle> read = LoadSavedBattle(saved, &state);
        ASSERT_NE(read, nullptr);
        Current current(read.get());
        EXPECT_EQ(knownClasses(read.get()), before);
        shown += std::count_if(before.begin(), before.end(), [](VehicleClass c) { return c != 0; });
    }
    EXPECT_GT(shown, 0);
}
