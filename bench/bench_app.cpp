// Speed of the application's game files and scenario list: saving a battle
// of 300 units with a turn of 50,000 action packets as a saved game and as
// an e-mail turn file, loading it, and building and drawing the scenario
// list over 200 files.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchFolder.h"
#include "app/MVApplication.h"
#include "app/ScenarioScroller.h"
#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/GameFile.h"
#include "battle/UnitList.h"
#include "engine/GFile.h"
#include "engine/GFileServices.h"
#include "engine/GKernel.h"
#include "map/Map.h"
#include "units/Airplane.h"
#include "units/Inanimate.h"

namespace {

constexpr int kUnits = 300;
constexpr int kPackets = 50000;
constexpr int kListFiles = 200;

// Builds a stub battle and then marks it as not a stub, on a 40 x 40 blank map. Every tenth unit
// (i % 10 == 9) is an airplane and the rest are inanimate objects. Units sit on a grid 40 columns
// wide with 20 between places, so unit 85 stands at x = 5 * 20 = 100 and y = 2 * 20 = 40.
Battle* BuildBigBattle() {
    auto* battle = new Battle;
    battle->IBattleStub();
    battle->mStub = false;
    battle->mTurn = 3;
    battle->mLastTurn = 20;
    battle->mNominalLastTurn = 20;
    battle->mMap = new Map;
    battle->mMap->IBlankMap(40, 40, 1.0f, 10);
    for (int i = 0; i < kUnits; ++i) {
        Unit* u;
        if (i % 10 == 9) {
            u = new Airplane;
        } else {
            auto* object = new Inanimate;
            object->IInanimate(i % 7, i % 2 ? 0 : 30, 0, 0, 0);
            u = object;
        }
        u->mX = static_cast<float>(i % 40) * 20.0f;
        u->mY = static_cast<float>(i / 40) * 20.0f;
        battle->mUnits->Add(u);
    }
    for (int i = 0; i < kPackets; ++i) {
        // Set before each packet is made, so the 50,000 packets cycle through slices 0 to 2399.
        // Their types cycle through 0 to 13, and their units cycle through all 300.
        battle->mTimeSlice = i % 2400;
        ActionPacket* p = battle->CreateActionPacket(0);
        p->mType = static_cast<int8_t>(i % 14);
        p->mX = static_cast<float>(i % 800);
        p->mUnit = battle->mUnits->GetUnit(i % kUnits);
    }
    return battle;
}

// The application with the big battle in memory.
struct BenchGame {
    // Members are built in the order they are declared, so the folder becomes the program folder
    // before the application is made. It is also removed only after the application is gone.
    BenchFolder folder{"dm-bench-app-"};
    MVApplication app;
    BenchGame() {
        gBattle = BuildBigBattle();
        app.mPlayers = 2;
        app.mSide = 0;
        app.mScenarioFileName.IStringText("Gross");
    }
    std::string Path(const char* name) const { return folder.path + "/" + name; }
};

// Each call rewrites the same file. If the file cannot be opened, the benchmark is marked skipped
// and nothing is saved.
void Save(BenchGame& game, const char* name, FileMode mode, benchmark::State& state) {
    GFile file;
    if (!file.IFile(game.Path(name).c_str(), mode)) {
        state.SkipWithError("no file");
        return;
    }
    game.app.SaveGame(&file);
}

void BM_SaveGame(benchmark::State& state) {
    BenchGame game;
    for (auto _ : state)
        Save(game, "Savegames/gross.mvg", kFileModeCompressedWrite, state);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_SaveGameMail(benchmark::State& state) {
    BenchGame game;
    game.app.mConnectionType = 1;
    for (auto _ : state)
        Save(game, "PBEM/gross.txt", kFileModeMailWrite, state);
}
BENCHMARK(BM_SaveGameMail)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& state) {
    BenchGame game;
    game.app.mConnectionType = 1;
    // The e-mail form carries the packets, so the load reads them too.
    Save(game, "PBEM/gross.txt", kFileModeMailWrite, state);
    for (auto _ : state) {
        GFile file;
        bool opened = file.IFile(game.Path("PBEM/gross.txt").c_str(), kFileModeMailRead);
        bool loaded = opened && game.app.LoadGame(&file, nullptr);
        // A load that reports success but does not bring back all 50,000 packets still counts as a
        // failure. It stops the loop.
        if (!loaded || gBattle->mPackets.GetCount() != kPackets) {
            state.SkipWithError("the game did not load");
            break;
        }
    }
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

void BM_LoadSavedGame(benchmark::State& state) {
    BenchGame game;
    Save(game, "Savegames/gross.mvg", kFileModeCompressedWrite, state);
    for (auto _ : state) {
        GFile file;
        if (!file.IFile(game.Path("Savegames/gross.mvg").c_str(), kFileModeCompressedRead) ||
            !game.app.LoadGame(&file, nullptr)) {
            state.SkipWithError("the game did not load");
            break;
        }
    }
}
BENCHMARK(BM_LoadSavedGame)->Unit(benchmark::kMillisecond);

void BM_ScenarioList200Files(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    // With an overwrite flag of 0, setenv keeps any video driver already chosen. The writer
    // application lives only in the block below, which ends before the kernel is made.
    BenchFolder folder{"dm-bench-app-"};
    {
        MVApplication writer;
        Battle* battle = BuildBigBattle();
        // The packets are emptied, so each of the 200 scenario files holds the battle without its
        // turn.
        battle->mPackets.EmptyOut(true);
        gBattle = battle;
        for (int i = 0; i < kListFiles; ++i) {
            GFile file;
            std::string name = folder.path + "/Szenarien/gefecht" + std::to_string(i) + ".mvg";
            // A file that cannot be opened is skipped, and the count check in the loop then
            // reports the gap.
            if (!file.IFile(name.c_str(), kFileModeCompressedWrite)) continue;
            GameFileState fileState;
            WriteGameFile(&file, &fileState, battle, nullptr, {.scenario = true});
        }
    }
    gKernel = new GKernel;
    // If there is no display, the kernel is deleted and the global is cleared before returning, so
    // later code finds no kernel.
    if (!gKernel->IKernel()) {
        state.SkipWithError("no display");
        delete gKernel;
        gKernel = nullptr;
        return;
    }
    auto* app = new MVApplication;
    gKernel->StartApp(app);
    gKernel->SetScreenMode(1024, 768);
    gKernel->Set3D(false);
    // Each pass builds a fresh list, which must find all 200 files, then refreshes it, draws the
    // screen and deletes the list. Building and drawing are timed together.
    for (auto _ : state) {
        auto* list = new ScenarioScroller;
        list->IScenarioScroller(nullptr, 2);
        if (list->FileCount(0) != kListFiles) state.SkipWithError("files missing from the list");
        list->Refresh();
        gKernel->UpdateScreen();
        delete list;
    }
    delete gKernel;
    gKernel = nullptr;
}
BENCHMARK(BM_ScenarioList200Files)->Unit(benchmark::kMillisecond);

} // namespace
