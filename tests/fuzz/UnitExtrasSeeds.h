#pragma once
// The saved game the extras' fuzz target reads its input behind, and the
// extras parts its seeds hold, shared with the seed maker: three fixed
// objects (units 1 to 3) and two squads ordered to move (units 4 and 5), at
// the standing pace. The game data must be loaded.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FuzzRoundTrip.h"
#include "GameFileSeeds.h"

// The game file of a battle, with its extras.
inline std::vector<uint8_t> UnitExtrasGameBytes(Battle* battle) {
    auto file = FuzzScratchFile();
    if (!file) return {};
    GameFileState state;
    state.players = 1;
    Battle* previous = gBattle;
    gBattle = battle;
    WriteGameFile(file.get(), &state, battle, nullptr);
    gBattle = previous;
    return FuzzFileBytes(file.get());
}

// The battle the saved game holds: its squads stand and nothing is
// carried.
inline std::unique_ptr<Battle> UnitExtrasBattle() {
    auto battle = GameFileSeedBattle(false, "Extras");
    for (float x : {50.0f, 90.0f}) {
        auto* squad = new Infantry;
        squad->IInfantry(250, kForceDefaultAxis, kExperienceVeteran, x, 40.0f, 0.0f);
        squad->mWaypoints[0].mX = x;
        squad->mWaypoints[0].mY = 90.0f;
        squad->mWaypoints[0].mOrder = 4;
        squad->mNrWaypoints = 1;
        squad->mMoveSpeed = 1;
        battle->mUnits->Add(squad);
    }
    return battle;
}

// The battle's saved game up to its extras: nothing is carried, so the file
// ends there.
inline std::vector<uint8_t> UnitExtrasGame() {
    return UnitExtrasGameBytes(UnitExtrasBattle().get());
}

// The packets made between turns as the writer keeps them (kind 7 and the
// end): the first squad's engine heard anew at its place.
inline std::vector<uint8_t> SoundsBetweenTurns() {
    auto battle = UnitExtrasBattle();
    ActionPacket* sound = battle->CreateActionPacket(0);
    sound->mType = kPacketSound;
    sound->mSource = battle->mUnits->GetUnit(3);
    sound->mSoundNumber = 2000;
    sound->mPriority = 22;
    sound->mX = 50.0f;
    sound->mY = 40.0f;
    const std::vector<uint8_t> game = UnitExtrasGame();
    const std::vector<uint8_t> bytes = UnitExtrasGameBytes(battle.get());
    if (bytes.size() <= game.size()) return {};
    return {bytes.begin() + static_cast<long>(game.size()), bytes.end()};
}

// Extras parts: a squad listed at the standing pace, both at a run, unit 2
// freed and a squad that has moved, shots at their targets, a smoke
// screen, a throw's wait and heard offsets, an empty second graph, both
// squads' stamps and deafness, a sound made between turns, a squad's arc to
// check again and losses and another's arc, both sides' (no) groups'
// centres, and the end alone.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> UnitExtrasSeeds() {
    return {
        {"pace-standing", {1, 0, 1, 0, 4, 1, 0}},
        {"paces", {1, 0, 2, 0, 4, 8, 0, 5, 8, 0}},
        {"carried", {1, 0, 1, 0, 5, 4, 2, 0, 2, 0, 2, 8, 0, 0, 0, 0, 0, 5, 1, 0, 0, 0, 3, 0}},
        {"shots", {2, 0, 1, 0, 5, 1, 0, 0, 0, 0, 3, 0, 2, 0, 4, 0, 7, 0, 5, 1, 44, 0}},
        {"carried-more", {4, 0, 2, 0, 4, 1, 0x3f, 0xc0, 0, 0, 0, 0, 0, 5, 0, 0x3e, 0x80, 0, 0, 3, 0xfe, 0}},
        {"second-graph", {5, 0, 0, 0, 0, 0}},
        {"stamps", {6, 0, 2, 0, 4, 0, 0x01, 0xe2, 0x40, 0, 12, 0, 5, 0x05, 0xf5, 0xe0, 0xff, 0, 0, 0}},
        {"sounds-between-turns", SoundsBetweenTurns()},
        {"first-packet", {8, 0, 2, 0, 4, 3, 0, 5, 1, 0}},
        {"group-centres", {9, 0, 0, 0, 0, 0}},
        {"end", {0}},
    };
}
