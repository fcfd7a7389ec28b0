/*
 * Reads and writes a map as one record in a fixed order: the grid header and height points, then
 * per-square levels, set-up zones, overlays, edges and fire states, then the object groups, the
 * two camera settings, an optional saved state and a reserved block that may hold smoke shells.
 * Read runs its stages in that order, each only if the one before succeeded, and on any failure
 * rebuilds empty groups and clears the grid; only a full read reaches FinishInit. Write emits the
 * same fields in the same order. Every count and value read is bounded or checked, so a damaged
 * file fails instead of allocating or looping without limit.
 */
#include "map/MapIO.h"

#include <cmath>

#include "engine/GFile.h"
#include "map/Landmark.h"
#include "map/Map.h"
#include "map/MapState.h"

namespace {

bool FiniteRecordValue(float v) { return std::isfinite(v); }

// Upper bounds of the object groups, far above any real map, so that a
// damaged count cannot make the reader allocate or loop without end.
int32_t MaxBuildings(const Map* m) { return m->mSquareCount * 4; }
int32_t MaxWalls(const Map* m) { return m->mSquareCount * 16; }
// One fixed cap, applied separately to the shell crater group and to the foxhole group.
constexpr int32_t kMaxCraters = 200000;
int32_t MaxLandmarks(const Map* m) { return m->mSquareCount; }
// Caps the reserved block at 16 MiB (1 << 24 bytes).
constexpr int32_t kMaxReserved = 1 << 24;
constexpr int32_t kMaxSmokeShells = 100000;
// All smoke byte accounting, both the size written and the bytes skipped on reading, assumes each
// shell's record is exactly 25 bytes.
constexpr int32_t kSmokeRecordBytes = 25;
// Only a block with this tag is parsed; any other tag makes the whole block be skipped.
constexpr int8_t kSmokeBlockTag = 1;

// Reads a group's flag byte and count; false for a count outside 0..max.
bool ReadGroupHead(GFile* file, int32_t max, int32_t* count)
{
    // The flag is only checked to be 0 or 1; its value is not otherwise used.
    int8_t owns = file->ReadChar();
    *count = file->ReadLong();
    return !file->HasFailed() && (owns == 0 || owns == 1) && *count >= 0 && *count <= max;
}

// Reads count members of type T into group, checking each with valid. On the first bad member only
// that member is deleted; those already added stay in the group, and MapIO::Read then discards
// them through DeleteGroups.
template <class T, class Check>
bool ReadMembers(GFile* file, GList* group, int32_t max, Check valid)
{
    int32_t count = 0;
    if (!ReadGroupHead(file, max, &count)) return false;
    for (int32_t k = 0; k < count; ++k) {
        T* member = new T;
        member->Read(file);
        // A member is checked only after its whole record is read, so a failed or invalid one
        // never enters the group.
        if (file->HasFailed() || !valid(*member)) {
            delete member;
            return false;
        }
        group->Add(member);
    }
    return true;
}

// A group as every record writes one: a flag byte (1, the group owns its
// members), the count, then each member's own record.
void WriteGroup(GFile* file, GList* group)
{
    // The flag is always written as 1, which ReadGroupHead accepts.
    file->WriteChar(1);
    file->WriteLong(group->GetCount());
    for (int32_t k = 0; k < group->GetCount(); ++k) group->GetObjectA(k)->Write(file);
}

// With no validator registered, every smoke record is accepted.
bool SmokeRecordValid(GObject* shell) { return !gSmokeShellValid || gSmokeShellValid(shell); }

void DeleteAll(std::vector<GObject*>* objects)
{
    for (GObject* o : *objects) delete o;
    objects->clear();
}

// A group of smoke records: flag byte, count, the records. Returns the
// bytes used, or -1 when damaged or longer than `room`.
int32_t ReadSmokeGroup(GFile* file, int32_t room, std::vector<GObject*>* out)
{
    int32_t count = 0;
    // The head takes 5 bytes, a flag char and a long count, so less room than that cannot hold a
    // group.
    if (room < 5 || !ReadGroupHead(file, kMaxSmokeShells, &count)) return -1;
    // Bounds the count by the room left: with room 56, (56 - 5) / 25 allows at most 2 records.
    if (count > (room - 5) / kSmokeRecordBytes) return -1;
    for (int32_t k = 0; k < count; ++k) {
        GObject* shell = gSmokeShellMaker();
        shell->Read(file);
        // The shell is stored before it is checked, so that the caller's DeleteAll frees it if it
        // fails.
        out->push_back(shell);
        if (file->HasFailed() || !SmokeRecordValid(shell)) return -1;
    }
    // With 2 records this returns 5 + 50 = 55 bytes.
    return 5 + count * kSmokeRecordBytes;
}

void WriteSmokeGroup(GFile* file, const std::vector<GObject*>& shells)
{
    file->WriteChar(1);
    file->WriteLong(static_cast<int32_t>(shells.size()));
    for (GObject* o : shells) o->Write(file);
}

} // namespace

// While this is null, ReadTail skips the reserved bytes whole, so any smoke in them is ignored.
GObject* (*gSmokeShellMaker)() = nullptr;
bool (*gSmokeShellValid)(GObject* shell) = nullptr;

// ---------------------------------------------------------------- reading

bool MapIO::Read(Map* map, GFile* file)
{
    // The stages must run in this order, because each one continues reading the file where the one
    // before stopped.
    bool ok = ReadGrid(map, file) && ReadSquares(map, file) && ReadObjects(map, file) &&
              ReadCameras(map, file) && ReadTail(map, file);
    if (!ok) {
        map->DeleteGroups();
        map->CreateGroups();
        map->ClearGrid();
        return false;
    }
    map->FinishInit();
    return true;
}

bool MapIO::ReadGrid(Map* map, GFile* file)
{
    int8_t version = file->ReadChar();
    int32_t cols = file->ReadLong();
    int32_t rows = file->ReadLong();
    float scale = file->ReadFloat();
    // All four fields are read first; HasFailed covers a file too short to hold them.
    if (file->HasFailed() || version != kMapRecordVersion) return false;
    // Both dimensions are bounded before they are multiplied below.
    if (cols < 1 || rows < 1 || cols > kMapMaxSquares || rows > kMapMaxSquares) return false;
    if (!FiniteRecordValue(scale) || scale <= 0.0f || scale > 100.0f) return false;

    map->mWidth = cols;
    map->mHeight = rows;
    map->mSquareCount = cols * rows;
    map->mHeightScale = scale;
    map->mWidthMetres = cols * kSquareSize;
    map->mHeightMetres = rows * kSquareSize;
    // Each axis has one more point than its squares times kPointsPerSquare, the last point closing
    // the far edge.
    map->mPointsX = cols * kPointsPerSquare + 1;
    map->mPointsY = rows * kPointsPerSquare + 1;
    const int32_t points = map->mPointsX * map->mPointsY;
    map->mPoints.assign(points, 0);
    map->MarkAllSquareTopsDirty();
    // The file's signed shorts are read straight into the point storage, keeping the same 16 bits.
    file->ReadShortArray(reinterpret_cast<int16_t*>(map->mPoints.data()), points);
    return !file->HasFailed();
}

bool MapIO::ReadSquares(Map* map, GFile* file)
{
    const int32_t n = map->mSquareCount;
    map->mLevels.assign(n, 0);
    file->ReadBytes(map->mLevels.data(), n);
    map->mSquares.assign(n, Square());
    // Set-up zones: four bits per square, two squares a byte, high nibble first.
    for (int32_t s = 0; s < n; s += 2) {
        uint8_t both = static_cast<uint8_t>(file->ReadChar());
        map->mSquares[s].mSetupZone = both >> 4;
        // A byte of 0x3A gives square s zone 3 and square s + 1 zone 10; for an odd count, the
        // last byte's low nibble is ignored.
        if (s + 1 < n) map->mSquares[s + 1].mSetupZone = both & 0x0f;
    }
    for (Square& sq : map->mSquares) {
        for (int slot = 0; slot < 2; ++slot) {
            sq.mOverlay[slot] = file->ReadLong();
            sq.mOverlayMirror[slot] = file->ReadChar();
            sq.mOverlayTurn[slot] = file->ReadChar();
            // The overlay must be a terrain index and its turn must lie in 0..3; both are checked
            // before anything uses them as an index.
            if (sq.mOverlay[slot] < 0 || sq.mOverlay[slot] >= kTerrainCount) return false;
            if (sq.mOverlayTurn[slot] < 0 || sq.mOverlayTurn[slot] > 3) return false;
        }
        file->ReadBytes(sq.mEdge, 12);
        if (file->HasFailed()) return false;
        // An edge feature is there (1) or not (0).
        for (char e : sq.mEdge)
            if (e != 0 && e != 1) return false;
    }
    map->mFire.assign(n, 0);
    // Fire states feed the traces, so the change is noted here, as StartFire does when it sets a
    // fire.
    map->NoteTraceInputsChanged();
    file->ReadBytes(map->mFire.data(), n);
    if (file->HasFailed()) return false;
    map->mFireAge.assign(n, 0);
    file->ReadBytes(map->mFireAge.data(), n);
    if (file->HasFailed()) return false;
    for (int32_t s = 0; s < n; ++s) {
        const int8_t f = map->mFire[s];
        // Valid states are 0 for no fire, 1..3 for a small fire by fuel class and 5..7 for a large
        // fire (fuel + 4, so a large wood fire is 6); 4 is neither.
        if (f < 0 || f > 7 || f == 4) return false;
        if (f != 0 && map->mFireAge[s] == kBurntOut) return false;  // burnt out yet burning
    }
    return true;
}

bool MapIO::ReadObjects(Map* map, GFile* file)
{
    const int32_t cols = map->mWidth, rows = map->mHeight;
    const float w = cols * kSquareSize, h = rows * kSquareSize;
    // The groups are read in the order Write writes them. Craters and foxholes are told apart by
    // IsFoxhole, so a member found in the wrong group fails the read. Buildings and landmarks are
    // checked against columns and rows, walls and craters against the map size in metres.
    bool ok =
        ReadMembers<Building>(file, map->mBuildings, MaxBuildings(map),
                              [&](const Building& b) { return b.IsValid(cols, rows); }) &&
        ReadMembers<Wall>(file, map->mWalls, MaxWalls(map), [&](const Wall& x) { return x.IsValid(w, h); }) &&
        ReadMembers<Crater>(file, map->mCraters, kMaxCraters,
                            [&](const Crater& c) { return c.IsValid(w, h) && !c.IsFoxhole(); }) &&
        ReadMembers<Crater>(file, map->mFoxholes, kMaxCraters,
                            [&](const Crater& c) { return c.IsValid(w, h) && c.IsFoxhole(); }) &&
        ReadMembers<Landmark>(file, map->mLandmarks, MaxLandmarks(map), [&](const Landmark& l) {
            return l.mColumn >= 0 && l.mColumn < cols && l.mRow >= 0 && l.mRow < rows;
        });
    return ok;
}

bool MapIO::ReadCameras(Map* map, GFile* file)
{
    // Side 1 is read before side 0, matching WriteCameras.
    for (int side = 1; side >= 0; --side) {
        map->mCameraX[side] = file->ReadFloat();
        map->mCameraY[side] = file->ReadFloat();
        map->mCameraHeading[side] = file->ReadFloat();
        map->mCameraLevel[side] = file->ReadLong();
        if (!FiniteRecordValue(map->mCameraX[side]) || !FiniteRecordValue(map->mCameraY[side]) ||
            !FiniteRecordValue(map->mCameraHeading[side]))
            return false;
        if (map->mCameraLevel[side] < 0 || map->mCameraLevel[side] > 8) return false;
    }
    return !file->HasFailed();
}

bool MapIO::ReadTail(Map* map, GFile* file)
{
    // The flag says whether a saved MapState follows.
    int8_t oldMutables = file->ReadChar();
    if (oldMutables != 0 && oldMutables != 1) return false;
    if (oldMutables == 1) {
        // The state before the last computed turn, for its replay.
        MapState* state = new MapState;
        // If the state fails to read, it is freed and mSaved is left unchanged.
        if (!state->Read(file, *map)) {
            delete state;
            return false;
        }
        map->mSaved = state;
        // This makes Write save the state again, and it lets ReadSmokeBlock give the kept smoke to
        // that state.
        map->mKeepOldMutables = true;
    }
    int32_t reserved = file->ReadLong();
    if (file->HasFailed() || reserved < 0 || reserved > kMaxReserved) return false;
    // The smoke block is parsed only when a shell maker is registered and the block is not empty.
    if (reserved > 0 && gSmokeShellMaker) return ReadSmokeBlock(map, file, reserved);
    file->Skip(reserved);
    return !file->HasFailed();
}

// The smoke block in the reserved bytes: a tag char, the smoke shells, a
// char saying whether the kept state's smoke follows, then that smoke.
// Blocks of other tags (later writers) are skipped.
bool MapIO::ReadSmokeBlock(Map* map, GFile* file, int32_t reserved)
{
    // The caller has checked reserved > 0, so the tag byte lies inside the block.
    int8_t tag = file->ReadChar();
    if (file->HasFailed()) return false;
    if (tag != kSmokeBlockTag) {
        file->Skip(reserved - 1);
        return !file->HasFailed();
    }
    std::vector<GObject*> shells;
    std::vector<GObject*> kept;
    // Counts every byte consumed, the tag included, so that the final skip ends exactly at the end
    // of the block.
    int32_t used = 1;
    // A block written with 2 shells and no kept smoke has 1 + 55 + 1 = 57 bytes, so used reaches
    // 57 and the skip is 0.
    int32_t n = ReadSmokeGroup(file, reserved - used, &shells);
    bool ok = n >= 0;
    if (ok) {
        used += n;
        int8_t keptPresent = file->ReadChar();
        used += 1;
        // Kept smoke is accepted only if a saved state was read, and the reads must still fit
        // inside the block.
        ok = !file->HasFailed() && used <= reserved && (keptPresent == 0 || (keptPresent == 1 && map->mSaved));
        if (ok && keptPresent == 1) {
            n = ReadSmokeGroup(file, reserved - used, &kept);
            ok = n >= 0;
            used += n;
        }
    }
    if (ok) {
        // Any bytes after the known fields are skipped.
        file->Skip(reserved - used);
        ok = !file->HasFailed();
    }
    // On failure both temporary lists are freed and the map's current smoke is left untouched.
    if (!ok) {
        DeleteAll(&shells);
        DeleteAll(&kept);
        return false;
    }
    // The map's smoke is replaced only after the whole block has been read successfully.
    map->mSmokeShells->EmptyOut(true);
    for (GObject* o : shells) map->mSmokeShells->Add(o);
    if (map->mSaved && map->mKeepOldMutables) {
        DeleteAll(&map->mSaved->mSmoke);
        // mSmokeCopied marks that the saved state holds this smoke, which WriteSmokeBlock checks
        // before writing it back.
        map->mSaved->mSmoke = kept;
        map->mSaved->mSmokeCopied = true;
    } else {
        DeleteAll(&kept);
    }
    return true;
}

// ---------------------------------------------------------------- writing

void MapIO::Write(Map* map, GFile* file)
{
    file->WriteChar(kMapRecordVersion);
    file->WriteLong(map->mWidth);
    file->WriteLong(map->mHeight);
    file->WriteFloat(map->mHeightScale);
    file->WriteShortArray(reinterpret_cast<const int16_t*>(map->mPoints.data()),
                          static_cast<int32_t>(map->mPoints.size()));
    file->WriteBytes(map->mLevels.data(), map->mSquareCount);
    WriteSquares(map, file);
    file->WriteBytes(map->mFire.data(), map->mSquareCount);
    file->WriteBytes(map->mFireAge.data(), map->mSquareCount);
    WriteGroup(file, map->mBuildings);
    WriteGroup(file, map->mWalls);
    WriteGroup(file, map->mCraters);
    WriteGroup(file, map->mFoxholes);
    WriteGroup(file, map->mLandmarks);
    WriteCameras(map, file);
    // As ReadTail expects, a flag of 1 is followed by the saved state.
    if (map->mKeepOldMutables && map->mSaved) {
        file->WriteChar(1);
        map->mSaved->Write(file);
    } else {
        file->WriteChar(0);
    }
    WriteSmokeBlock(map, file);
}

// Smoke goes in the reserved bytes, so that readers that know nothing of it
// skip it; a map without smoke writes none and reads as before.
void MapIO::WriteSmokeBlock(Map* map, GFile* file)
{
    std::vector<GObject*> shells;
    for (int32_t k = 0; k < map->mSmokeShells->GetCount(); ++k)
        shells.push_back(static_cast<GList*>(map->mSmokeShells)->GetObjectA(k));
    const bool keep = map->mKeepOldMutables && map->mSaved && map->mSaved->mSmokeCopied;
    const std::vector<GObject*> none;
    const std::vector<GObject*>& kept = keep ? map->mSaved->mSmoke : none;
    // With no smoke at all, the reserved length is 0 and nothing follows it.
    if (shells.empty() && kept.empty()) {
        file->WriteLong(0);
        return;
    }
    // The size is the tag (1), the shell group (5 + 25 per shell) and the kept flag (1), plus 5 +
    // 25 per kept shell; 3 shells and 1 kept shell give 1 + 80 + 1 + 30 = 112.
    int32_t bytes = 1 + 5 + kSmokeRecordBytes * static_cast<int32_t>(shells.size()) + 1;
    if (keep) bytes += 5 + kSmokeRecordBytes * static_cast<int32_t>(kept.size());
    file->WriteLong(bytes);
    file->WriteChar(kSmokeBlockTag);
    WriteSmokeGroup(file, shells);
    file->WriteChar(keep ? 1 : 0);
    if (keep) WriteSmokeGroup(file, kept);
}

void MapIO::WriteSquares(Map* map, GFile* file)
{
    const int32_t n = map->mSquareCount;
    for (int32_t s = 0; s < n; s += 2) {
        // Only four bits fit in each half-byte, so a zone above 15 loses its high bits.
        uint8_t hi = map->mSquares[s].mSetupZone & 0x0f;
        // With an odd square count, the last byte's low nibble is padded with 0.
        uint8_t lo = s + 1 < n ? (map->mSquares[s + 1].mSetupZone & 0x0f) : 0;
        file->WriteChar(static_cast<int8_t>((hi << 4) | lo));
    }
    for (const Square& sq : map->mSquares) {
        for (int slot = 0; slot < 2; ++slot) {
            file->WriteLong(sq.mOverlay[slot]);
            file->WriteChar(sq.mOverlayMirror[slot]);
            file->WriteChar(sq.mOverlayTurn[slot]);
        }
        file->WriteBytes(sq.mEdge, 12);
    }
}

void MapIO::WriteCameras(Map* map, GFile* file)
{
    // Side 1 is written first, as ReadCameras reads it.
    for (int side = 1; side >= 0; --side) {
        file->WriteFloat(map->mCameraX[side]);
        file->WriteFloat(map->mCameraY[side]);
        file->WriteFloat(map->mCameraHeading[side]);
        file->WriteLong(map->mCameraLevel[side]);
    }
}
