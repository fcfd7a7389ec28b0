/*
 * Carries a battle through temporary files: a scratch file is written, its bytes are copied out,
 * and bytes are put into a new scratch file rewound for reading. Saving and loading each make the
 * battle the current one only for the call.
 */
#include "battle/battle_fixtures.h"

GFile* NewScratchFile() {
    auto* file = new GFile;
    if (!file->ITempFile(false)) {
        delete file;
        return nullptr;
    }
    return file;
}

std::vector<uint8_t> FileBytes(GFile* file) {
    // Rewinding first lets a file still at its write end be copied whole; rewinding again leaves
    // it at its start for the caller.
    file->Rewind();
    std::vector<uint8_t> bytes(static_cast<size_t>(file->GetFileLength()));
    if (!bytes.empty()) file->ReadBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    file->Rewind();
    return bytes;
}

GFile* FileWithBytes(const std::vector<uint8_t>& bytes) {
    GFile* file = NewScratchFile();
    if (!file) return nullptr;
    if (!bytes.empty()) file->WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    file->Rewind();
    return file;
}

std::vector<uint8_t> SavedBattleBytes(Battle* battle) {
    CurrentBattle current(battle);
    std::unique_ptr<GFile> file(NewScratchFile());
    battle->Write(file.get());
    return FileBytes(file.get());
}

bool LoadBattleBytes(Battle* battle, const std::vector<uint8_t>& bytes) {
    std::unique_ptr<GFile> file(FileWithBytes(bytes));
    CurrentBattle current(battle);
    return battle->IBattle(file.get(), nullptr);
}

StandInUnit* AddStandIn(UnitList* list, UnitType kind, Affiliation side, float x, float y) {
    auto* unit = new StandInUnit(kind);
    unit->mSide = side == kAxis ? 1 : 0;
    unit->mX = x;
    unit->mY = y;
    unit->mActive = true;
    list->Add(unit);
    return unit;
}
