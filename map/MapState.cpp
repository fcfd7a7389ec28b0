/*
 * Takes a snapshot of the parts of a Map that change in play: the point array, fire and fire age
 * per square, the first doodad of each square, the state of each building, craters, foxholes and
 * smoke shells. Take copies them from a live map and Give writes them back into a map whose point
 * and fire arrays have the same sizes. Write and Read store the snapshot in a GFile, and Read
 * checks every value against the map it is read for. Smoke shells are copies owned by the
 * snapshot. After Read, mSmokeCopied is false, so a following Give leaves the map's smoke alone.
 */
#include "map/MapState.h"

#include "engine/GFile.h"
#include "map/Map.h"

namespace {

// Each crater is copied by value, so the snapshot shares no objects with the group and stays
// unchanged when the map's craters change later.
void CopyCraters(const CraterGroup* group, std::vector<Crater>* out)
{
    out->clear();
    for (int32_t k = 0; k < group->GetCount(); ++k) out->push_back(*group->GetCrater(k));
}

void RestoreCraters(const std::vector<Crater>& from, CraterGroup* group)
{
    // The group is emptied, then each saved crater is added as a fresh heap copy, so the
    // snapshot's vector keeps its own values for a later Give.
    group->EmptyOut(true);
    for (const Crater& c : from) group->Add(new Crater(c));
}

// Upper bound for a crater count read from a file; a negative or larger count fails the read
// before the loop starts.
constexpr int32_t kMaxStateCraters = 200000;

bool ReadCraters(GFile* file, const Map& map, bool foxholes, std::vector<Crater>* out)
{
    int32_t count = file->ReadLong();
    if (file->HasFailed() || count < 0 || count > kMaxStateCraters) return false;
    out->clear();
    for (int32_t k = 0; k < count; ++k) {
        Crater c;
        c.Read(file);
        // A crater must lie inside the map's size in metres and must match the list being read:
        // the foxhole list holds only foxholes and the crater list holds none. One mismatch
        // rejects the whole state.
        if (file->HasFailed() || !c.IsValid(map.mWidthMetres, map.mHeightMetres) || c.IsFoxhole() != foxholes)
            return false;
        out->push_back(c);
    }
    return true;
}

} // namespace

MapState::~MapState()
{
    // mSmoke owns the shell copies made in Take.
    for (GObject* o : mSmoke) delete o;
}

void MapState::Take(const Map& map)
{
    mPoints = map.mPoints;
    mFire = map.mFire;
    mFireAge = map.mFireAge;
    mDoodadZero.resize(map.mSquares.size());
    // Only doodad slot 0 of each square is saved.
    for (size_t s = 0; s < map.mSquares.size(); ++s) mDoodadZero[s] = map.mSquares[s].mDoodads[0].mTypeAndVariant;
    mBuildings.clear();
    for (int32_t k = 0; k < map.mBuildings->GetCount(); ++k) {
        const Building* b = static_cast<const Building*>(map.mBuildings->GetObjectA(k));
        // Buildings are saved by index, so Give depends on the map listing its buildings in the
        // same order.
        mBuildings.push_back({b->mDamage, b->mRuined, b->mStateFlag, b->mUpperFloor});
    }
    CopyCraters(map.mCraters, &mCraters);
    CopyCraters(map.mFoxholes, &mFoxholes);
    // Copies from an earlier Take are deleted first, so calling Take again does not leak them.
    for (GObject* o : mSmoke) delete o;
    mSmoke.clear();
    mSmokeCopied = true;
    for (int32_t k = 0; k < map.mSmokeShells->GetCount(); ++k) {
        GObject* copy = static_cast<GList*>(map.mSmokeShells)->GetObjectA(k)->CopyItself();
        // A shell that cannot be copied is skipped and clears the flag, but the rest are still
        // copied.
        if (!copy) mSmokeCopied = false;
        else mSmoke.push_back(copy);
    }
}

void MapState::Give(Map* map) const
{
    // When the sizes differ nothing is written, not even in part.
    if (mPoints.size() != map->mPoints.size() || mFire.size() != map->mFire.size()) return;  // another map
    map->mPoints = mPoints;
    map->mFire = mFire;
    map->mFireAge = mFireAge;
    // Both loops stop at the shorter of the two lists, so extra squares or buildings on either
    // side are left untouched.
    for (size_t s = 0; s < map->mSquares.size() && s < mDoodadZero.size(); ++s) {
        map->mSquares[s].mDoodads[0].mTypeAndVariant = mDoodadZero[s];
    }
    for (int32_t k = 0; k < map->mBuildings->GetCount() && k < static_cast<int32_t>(mBuildings.size()); ++k) {
        Building* b = static_cast<Building*>(map->mBuildings->GetObjectA(k));
        b->mDamage = mBuildings[k].mDamage;
        b->mRuined = mBuildings[k].mRuined;
        b->mStateFlag = mBuildings[k].mStateFlag;
        b->mUpperFloor = mBuildings[k].mUpperFloor;
        b->mDirty = 0;
    }
    RestoreCraters(mCraters, map->mCraters);
    RestoreCraters(mFoxholes, map->mFoxholes);
    // Smoke comes back only when every record could be copied.
    if (mSmokeCopied) {
        map->mSmokeShells->EmptyOut(true);
        for (GObject* o : mSmoke) {
            // Give copies the shells again instead of handing over its own, so the snapshot stays
            // intact and can be given more than once.
            if (GObject* copy = o->CopyItself()) map->mSmokeShells->Add(copy);
        }
    }
}

void MapState::Write(GFile* file) const
{
    // The point, fire and fire age arrays are written without a length prefix. Read takes their
    // lengths from the map it is given, so a file only reads back against a map of the same
    // dimensions.
    file->WriteShortArray(reinterpret_cast<const int16_t*>(mPoints.data()), static_cast<int32_t>(mPoints.size()));
    file->WriteBytes(mFire.data(), static_cast<int32_t>(mFire.size()));
    file->WriteBytes(mFireAge.data(), static_cast<int32_t>(mFireAge.size()));
    file->WriteLong(static_cast<int32_t>(mBuildings.size()));
    for (const BuildingState& b : mBuildings) {
        file->WriteFloat(b.mDamage);
        // Three building flags are packed into one byte: ruined is 1, the state flag is 2 and
        // upper floor is 4. For example, a ruined building with an upper floor writes 5.
        file->WriteChar(static_cast<int8_t>((b.mRuined ? 1 : 0) | (b.mStateFlag ? 2 : 0) | (b.mUpperFloor ? 4 : 0)));
    }
    // The crater list comes first and the foxhole list second, each preceded by its count. Read
    // expects that same order.
    for (const std::vector<Crater>* group : {&mCraters, &mFoxholes}) {
        file->WriteLong(static_cast<int32_t>(group->size()));
        for (const Crater& c : *group) const_cast<Crater&>(c).Write(file);
    }
}

bool MapState::Read(GFile* file, const Map& map)
{
    mPoints.assign(map.mPoints.size(), 0);
    file->ReadShortArray(reinterpret_cast<int16_t*>(mPoints.data()), static_cast<int32_t>(mPoints.size()));
    mFire.assign(map.mSquareCount, 0);
    file->ReadBytes(mFire.data(), map.mSquareCount);
    mFireAge.assign(map.mSquareCount, 0);
    file->ReadBytes(mFireAge.data(), map.mSquareCount);
    if (file->HasFailed()) return false;
    for (int32_t s = 0; s < map.mSquareCount; ++s) {
        // Fire values below 0, above 7, or equal to 4 reject the file.
        if (mFire[s] < 0 || mFire[s] > 7 || mFire[s] == 4) return false;
        if (mFire[s] != 0 && mFireAge[s] == kBurntOut) return false;  // burnt out yet burning
    }
    int32_t buildings = file->ReadLong();
    // The count must equal the map's building count exactly, because entries are applied by index.
    if (file->HasFailed() || buildings != map.mBuildings->GetCount()) return false;
    mBuildings.assign(buildings, BuildingState());
    for (BuildingState& b : mBuildings) {
        b.mDamage = file->ReadFloat();
        int8_t flags = file->ReadChar();
        b.mRuined = (flags & 1) ? 1 : 0;
        b.mStateFlag = (flags & 2) ? 1 : 0;
        b.mUpperFloor = (flags & 4) ? 1 : 0;
        // The negated comparisons also reject NaN, which fails both tests. A negative or very
        // large damage value is refused as well.
        if (!(b.mDamage >= 0.0f) || !(b.mDamage < 1e30f)) return false;
    }
    // Doodads are made again when the map loads; keep them as they are.
    mDoodadZero.resize(map.mSquares.size());
    for (size_t s = 0; s < map.mSquares.size(); ++s) mDoodadZero[s] = map.mSquares[s].mDoodads[0].mTypeAndVariant;
    mSmokeCopied = false;  // smoke is the battle's to restore
    // Short-circuit order: foxholes are read only if the craters succeed. On false, the members
    // may keep partly read data.
    return ReadCraters(file, map, false, &mCraters) && ReadCraters(file, map, true, &mFoxholes) && !file->HasFailed();
}
