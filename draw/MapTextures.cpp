// The map's texture table: which picture each slot takes under the battle's
// conditions and the texture-memory class, made when the map is shown and
// freed after; the small binders for the effect drawing; the overlay index.
#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "draw/Draw3D.h"
#include "draw/DrawSettings.h"
#include "draw/DrawTables.h"
#include "draw/OverlayIndex.h"
#include "engine/EZOpenPlay.h"
#include "engine/GGraphic.h"
#include "engine/GKernel.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Infantry.h"
#include "units/Unit.h"

namespace {
// A picture number below 1 makes nothing. A makeTexture hook in gDrawHooks replaces the kernel
// entirely. Otherwise priority 1, 2 or 3 picks the kernel's priority maker of that rank, and any
// other value picks the plain texture.
GGraphic* Make(int32_t picture, int32_t priority = 0) {
    if (picture < 1) return nullptr;
    if (gDrawHooks.makeTexture) return gDrawHooks.makeTexture(picture, priority);
    if (!gKernel) return nullptr;
    switch (priority) {
    case 1:
        return gKernel->MakePriorityTexture(picture);
    case 2:
        return gKernel->MakeHighPriorityTexture(picture);
    case 3:
        return gKernel->MakeHighestPriorityTexture(picture);
    default:
        return gKernel->MakeTexture(picture);
    }
}

// Returns null when the picture cannot be made; LoadDoodadTexture relies on that to fall back to a
// lower picture number.
GGraphic* MakeCanFail(int32_t picture) {
    if (gDrawHooks.makeTextureCanFail) return gDrawHooks.makeTextureCanFail(picture);
    return gKernel ? gKernel->MakeGraphicCanFail(kGraphicTexture, picture) : nullptr;
}

// The slot is taken by reference and nulled, so every "make if null" check in MakeTextures makes
// it again on the next call. An empty slot is left as it is.
void Free(GGraphic*& t) {
    if (!t) return;
    if (gDrawHooks.deleteTexture)
        gDrawHooks.deleteTexture(t);
    else
        delete t;
    t = nullptr;
}

// N is deduced from the member array, so each slot of the array is freed and nulled whatever its
// length.
template <size_t N> void FreeAll(GGraphic* (&slots)[N]) {
    for (GGraphic*& t : slots)
        Free(t);
}

// Variant k of a family by memory class: k, k rounded down to even, or
// k rounded down to a multiple of three.
int32_t ByMemoryClass(int32_t k) {
    // For k = 5, class 1 gives 4 and class 2 gives 3; for k = 7 both give 6. Lower classes
    // therefore ask for fewer distinct pictures.
    switch (CurrentDrawSettings().mTextureMemoryClass) {
    case 1:
        return k & ~1;
    case 2:
        return 3 * (k / 3);
    default:
        return k;
    }
}

// The defaults stand when there is no battle. Snow() is true only for ground conditions 6 to 8.
struct Conditions {
    int32_t ground = 0, season = 0, daytime = 1, weather = 0, theatre = 0, date = 4406, temperature = 0;
    bool exitZone = false;
    bool Snow() const { return ground >= 6 && ground <= 8; }
};

// Returns a snapshot of the battle's values. exitZone is true when either of the two exit edges
// exists.
Conditions ReadConditions() {
    Conditions c;
    if (!gBattle) return c;
    c.ground = gBattle->mGroundCondition;
    c.season = gBattle->mSeason;
    c.daytime = gBattle->mTimeOfDay;
    c.weather = gBattle->mWeather;
    c.theatre = gBattle->mTheatre;
    c.date = gBattle->mDate;
    c.temperature = gBattle->mTemperature;
    c.exitZone = gBattle->mHasExitEdge[0] || gBattle->mHasExitEdge[1];
    return c;
}

// Light factors: saved, multiplied for one texture or a group, restored.
class Tint {
public:
    // Each current light factor is multiplied by its own argument; for example, a red of 0.8 times
    // 1.37 gives 1.096. Without g3D nothing is saved, mActive stays false and the destructor
    // restores nothing.
    explicit Tint(float r, float g, float b) {
        if (!g3D) return;
        g3D->GetLightFactors(&mOld);
        ColorRGB now{mOld.red * r, mOld.green * g, mOld.blue * b};
        g3D->SetLightFactors(&now, nullptr);
        mActive = true;
    }
    ~Tint() {
        if (mActive) g3D->SetLightFactors(&mOld, nullptr);
    }
    // Not copyable, so the saved factors are put back exactly once, when the one owner leaves
    // scope.
    Tint(const Tint&) = delete;
    Tint& operator=(const Tint&) = delete;

private:
    ColorRGB mOld{1.0f, 1.0f, 1.0f};
    bool mActive = false;
};

// The damp darkening of the two road codes on damp to morass ground.
float DampFactor(int32_t ground, int32_t code) {
    // Ground 2 gives 0.9, 3 gives 0.8, 4 gives 0.7 and 5 gives 0.6. Any other ground, or any code
    // but 13 or 14, gives 1.0, which leaves the light unchanged.
    if (ground < 2 || ground > 5 || (code != 13 && code != 14)) return 1.0f;
    return 0.9f - 0.1f * static_cast<float>(ground - 2);
}

bool WallOfType(GObject* member, void* context) {
    // The terrain type travels through the context pointer as an integer value; it is never
    // followed as an address.
    return static_cast<Wall*>(member)->mType == static_cast<Terrain>(reinterpret_cast<intptr_t>(context));
}

bool HasWall(GList* walls, Terrain type) {
    return walls && walls->Find(WallOfType, reinterpret_cast<void*>(static_cast<intptr_t>(type)));
}

void BuildingMakeTextures(GObject* member, void* context) {
    // A non-null context becomes true for Building::MakeTextures.
    static_cast<Building*>(member)->MakeTextures(context != nullptr);
}

void BuildingDeleteTextures(GObject* member, void*) {
    static_cast<Building*>(member)->DeleteTextures();
}

int32_t DoodadRecord(int32_t type) {
    // Types 0 to 8 use their own record. Type 9 uses record 3, types 10 and 12 use record 0, and
    // 11, 13 and any larger type use record 2.
    if (type <= 8) return type;
    if (type == 9) return 3;
    if (type == 10 || type == 12) return 0;
    return 2; // 11 and 13
}
} // namespace

int32_t Map::GetOverlayTextureIndex(const Square* s, int32_t slot, int32_t* underLayer) const {
    // Zeroed first, so a caller sees 0 on every early return.
    if (underLayer) *underLayer = 0;
    // Returns -1 for a null square, a slot other than 0 or 1, a code outside the table, or a table
    // entry whose index is negative.
    if (!s || slot < 0 || slot > 1) return -1;
    const int32_t code = s->mOverlay[slot];
    if (code < 0 || code >= kOverlayCodeCount) return -1;
    const OverlayIndexInfo& info = gOverlayIndexTable[code];
    if (info.mIndex < 0) return -1;
    // A band laid along a line's course: its mirror byte names the band's shape.
    const int32_t shape = s->mOverlayMirror[slot];
    // For example, mBands 40 with shape 3 gives index 42. A shape of 0 or beyond
    // kOverlayBandShapes falls through to the plain index.
    if (info.mBands >= 0 && shape >= 1 && shape <= kOverlayBandShapes) return info.mBands + shape - 1;
    // Only the upper slot takes a layer, and only when the caller asks for one. The ground family
    // of the code beneath is clamped to 0..mLayers; an out-of-table code below gives -1, which
    // clamps to 0. The caller adds the layer to the picture number.
    if (underLayer && slot == 1 && info.mLayers > 0) {
        const int32_t below = s->mOverlay[0];
        const int32_t family =
            (below >= 0 && below < kOverlayCodeCount) ? TerrainInfoOf(below).mGroundFamily : -1;
        *underLayer = std::clamp(family, 0, static_cast<int32_t>(info.mLayers));
    }
    return info.mIndex;
}

void Map::MakeNationalTextures(Nation nation) {
    // Nation 3 makes pictures 403 and 443. Slots already filled are kept.
    if (nation < 0 || nation > 9) return;
    if (!mNationalTextures[nation]) mNationalTextures[nation] = Make(400 + nation);
    if (!mNationalPriorityTextures[nation]) mNationalPriorityTextures[nation] = Make(440 + nation, 1);
}

void Map::MakeSmallArmsTexture(int32_t i) {
    // Index i takes picture 1900 + i, so 0 to 47 covers pictures 1900 to 1947.
    if (i < 0 || i >= 48 || mSmallArmsTextures[i]) return;
    mSmallArmsTextures[i] = Make(1900 + i);
}

void Map::MakeCrewDummy(Force force, Uniform uniform) {
    // One dummy per uniform, made once and kept until ReleaseDrawState deletes it. Uniforms
    // outside 0..35 make nothing.
    if (uniform < 0 || uniform >= 36 || mCrewDummies[uniform]) return;
    // A crew of the uniform that never takes the field: the figures in a
    // vehicle's open hatches are drawn with its textures.
    constexpr InfantryType kDummyCrew = 790;
    // Type 790 must exist in the loaded infantry data, or no dummy is made.
    if (kDummyCrew >= gInfantryData.Count()) return;
    auto* dummy = new Infantry;
    dummy->IInfantry(kDummyCrew, force, 2, 0.0f, 0.0f, 0.0f);
    dummy->mUniform = uniform;
    dummy->mOnSkis = false;
    mCrewDummies[uniform] = dummy;
}

void Map::MakeCrewDummyTextures() {
    // Made afresh: a dummy that kept its textures from an earlier call frees
    // them first.
    for (int32_t u = 35; u >= 0; --u)
        if (mCrewDummies[u]) {
            mCrewDummies[u]->DeleteTextures();
            mCrewDummies[u]->MakeTextures(true);
        }
}

void Map::LoadDoodadTexture(int32_t type, int32_t variant) {
    // Types and variants beyond the table (a damaged square) load nothing.
    if (type < 0 || type >= kDoodadTypes || variant < 0 || variant > 3) return;
    // Slots run four per type: type 2, variant 1 is slot 9.
    GGraphic*& slot = mDoodadTextures[4 * type + variant];
    if (slot) return;
    const int32_t r = DoodadRecord(type);
    const DoodadTypeInfo& rec = kDoodadTypeTable[r];
    const Conditions c = ReadConditions();
    // The slot stays null, so each later call tries again and returns here again while the ground
    // is snow.
    if (c.Snow() && !rec.mDrawnOnSnow) return;
    // Palm trees win over snow, snow over winter, and the plain set of 2100 is the last choice.
    int32_t base = 2100;
    if (UsePalmTrees())
        base = 32100;
    else if (c.Snow() && rec.mHasSnowPicture)
        base = 2500;
    else if (c.season == 3 && rec.mHasWinterPicture)
        base = 2300;
    // Snow with record 3 and variant 2 gives 2500 + 30 + 2 = 2532. With palms it gives 32132,
    // which goes to MakeCanFail; if that returns null, 2132 is made instead.
    int32_t picture = base + 10 * r + variant;
    if (picture >= 30000) {
        if (GGraphic* g = MakeCanFail(picture)) {
            slot = g;
            return;
        }
        picture -= 30000;
    }
    slot = Make(picture);
}

void Map::MakeTextures(bool flag) {
    // Every slot is made only when null, so a repeated call only fills gaps. A full rebuild needs
    // DeleteTextures first.
    const Conditions c = ReadConditions();
    const bool palm = UsePalmTrees();
    const int32_t memoryClass = std::clamp(CurrentDrawSettings().mTextureMemoryClass, 0, 2);
    // Between groups of textures the connection is kept alive and the
    // progress window moves on.
    auto busy = [] {
        OPPingDuringBusyCPU();
        if (gBattle) gBattle->Host()->UpdateProgressWindow();
    };
    // 1-2.
    if (g3D) g3D->SetMipMapLocal(true);
    Free(mNationalPriorityTextures[10]);
    Free(mNationalPriorityTextures[11]);
    // The Axis cloth, nobody's cloth, the Allied cloth, and the decoy's
    // cloth (451) that the side knowing the real flag sees on the others.
    for (int32_t k : {0, 10, 2, 11})
        if (!mNationalPriorityTextures[k]) mNationalPriorityTextures[k] = Make(440 + k, 1);
    MakeCrewDummyTextures();
    // 3.
    for (int32_t k = 0; k < 14; ++k)
        if (!mSpecialPriorityTextures[k]) mSpecialPriorityTextures[k] = Make(5100 + k, 1);
    if (!mDoodadRubbleTexture) mDoodadRubbleTexture = Make(672);
    if (!mTyreTexture) mTyreTexture = Make(1300);
    if (!mCraterTextures[0]) mCraterTextures[0] = Make(1270);
    if (!mCraterTextures[1]) mCraterTextures[1] = Make(1271);
    // 4. Wall types.
    auto wallSlot = [this](int32_t slot, int32_t picture) {
        if (!mWallTypeTextures[slot]) mWallTypeTextures[slot] = Make(picture);
    };
    // Each wall picture is chosen in order: the snow picture first, then the palm picture, then
    // the plain one.
    if (HasWall(mWalls, 42)) wallSlot(kWallSlot42, c.Snow() ? 1218 : (palm ? 31208 : 1208));
    if (HasWall(mWalls, 44)) {
        wallSlot(kWallSlot44a, c.Snow() ? 1219 : (palm ? 31217 : 1217));
        wallSlot(kWallSlot44b, c.Snow() ? 1234 : (palm ? 31216 : 1216));
    }
    if (HasWall(mWalls, 16)) {
        wallSlot(kWallSlot16a, 1235);
        wallSlot(kWallSlot16b, 1236);
    }
    if (HasWall(mWalls, 43)) wallSlot(kWallSlot43, c.Snow() ? 1229 : (palm ? 31225 : 1225));
    // Made whatever walls the map holds.
    wallSlot(kWallSlotAlways, c.Snow() ? 1219 : 1217);
    const int32_t wallPictures[3] = {1210, 1209, 1228};
    for (int32_t k = 0; k < 3; ++k)
        if (!mWallTextures[k]) mWallTextures[k] = Make(wallPictures[k]);
    // 5.
    for (int32_t k = 0; k < 8; ++k)
        if (!mShrapnelTextures[k]) mShrapnelTextures[k] = Make(1240 + k);
    busy();
    // 6. Doodads.
    if (!mDoodadsCreated) {
        for (int32_t i = 0; i < mWidth; ++i)
            for (int32_t j = 0; j < mHeight; ++j)
                CreateDoodads(i, j);
        mDoodadsCreated = true;
    }
    for (int32_t i = 0; i < mWidth; ++i)
        for (int32_t j = 0; j < mHeight; ++j)
            for (const Doodad& d : mSquares[static_cast<size_t>(i) * mHeight + j].mDoodads) {
                // The low five bits hold the type and the rest the variant. For example, 0x43
                // gives type 3, variant 2.
                const int32_t type = d.mTypeAndVariant & 0x1f;
                if (type != kDoodadEmpty) LoadDoodadTexture(type, d.mTypeAndVariant >> 5);
            }
    // Every variant of type 8 is loaded, whether or not the map places any.
    for (int32_t v = kDoodadTypeTable[8].mVariants - 1; v >= 0; --v)
        LoadDoodadTexture(8, v);
    busy();
    // 7. Trees.
    int32_t set = c.theatre != 0 ? 1 : std::clamp(c.season, 0, 3);
    if (c.theatre == 0 && set == 2) set = 1;
    // With theatre 0, season 2 uses set 1, and snow at temperature 4 or more uses set 4. Any other
    // theatre always uses set 1.
    if (c.theatre == 0 && c.Snow() && c.temperature >= 4) set = 4;
    // Rows hold 20, 4 or 2 trees by memory class. The slots of row r are r*20 + j, and slots past
    // perRow stay null.
    const int32_t perRow = memoryClass == 0 ? 20 : (memoryClass == 1 ? 4 : 2);
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t j = 0; j < perRow; ++j) {
            const int32_t slot = r * 20 + j;
            if (mTreeTextures[slot]) continue;
            int32_t a, first, second;
            char kind;
            if (palm && r == 0) {
                // Palm rows 0 and 1 use fixed cycles, while row 2 still takes TreePair. For
                // example, row 0, j = 9 gives a = 2, first 30502 and second 30507.
                a = j % 7;
                first = 30500 + a;
                second = 30507 + j % 3;
                kind = 3;
            } else if (palm && r == 1) {
                a = j % 4;
                first = 30511 + a;
                second = 30515 + j % 2;
                kind = 1;
            } else {
                const TreePicturePair p = TreePair(3 * set + r, j);
                a = p.a;
                first = 500 + p.a;
                second = 500 + p.b;
                kind = (a == 0 || a == 1 || a == 40 || a == 42) ? 1
                       : (a == 2 || a == 3 || a == 13 || a == 21 || a == 32 || a == 41 || a == 43 || a == 53)
                           ? 2
                           : 0;
            }
            mTreeTextures[slot] = Make(first);
            mTreeTextures2[slot] = Make(second);
            mTreeKinds[slot] = kind;
        }
    }
    busy();
    // 8. Ground base and open ground.
    int32_t base, edge;
    bool earlyWar = false;
    if (c.Snow()) {
        // Ground 6 takes 1870; grounds 7 and 8 take 1470.
        base = c.ground == 6 ? 1870 : 1470;
        edge = 1596;
    } else {
        edge = 1595;
        const GroundType type = GetGroundType(false);
        if (type == 1) {
            base = 1830;
        } else if (type == 2) {
            base = 1850;
        } else if (c.date <= 4312) {
            base = 1570;
            earlyWar = true;
        } else {
            base = c.season == 3 ? 1570 : 1550;
        }
    }
    {
        // The edge and open-ground textures are made while these factors are in effect; the tint
        // ends at the closing brace, before the smoke textures are made.
        Tint tint(earlyWar ? 1.37f : 1.0f, earlyWar ? 1.16f : 1.0f, earlyWar ? 1.33f : 1.0f);
        if (!mGroundEdgeTextures[0]) mGroundEdgeTextures[0] = Make(edge);
        if (!mGroundEdgeTextures[1]) mGroundEdgeTextures[1] = Make(base + 10);
        ElevationSpan();
        for (int32_t k = 0; k < 20; ++k)
            if (!mOpenGroundTextures[k] && NeedOpenGroundTexture(k))
                mOpenGroundTextures[k] = Make(base + ByMemoryClass(k));
    }
    // 9.
    for (int32_t k = 0; k < 4; ++k)
        if (!mSmokeTextures[k]) mSmokeTextures[k] = Make(1800 + k);
    // 10. The edge textures, always made.
    if (!mGroundTextures[71]) mGroundTextures[71] = Make(c.Snow() ? 971 : 671);
    if (!mGroundTextures[12]) {
        // Slot 12 is darkened as road code 13 and slot 25 as road code 14; ground 4 makes both at
        // 0.7.
        const float f = DampFactor(c.ground, 13);
        Tint tint(f, f, f);
        mGroundTextures[12] = Make(c.Snow() ? 842 : 612);
    }
    if (!mGroundTextures[25]) {
        const float f = DampFactor(c.ground, 14);
        Tint tint(f, f, f);
        mGroundTextures[25] = Make(c.Snow() ? 842 : 625);
    }
    // 11. Overlays, from the last square backwards.
    for (int32_t i = mWidth - 1; i >= 0; --i) {
        for (int32_t j = mHeight - 1; j >= 0; --j) {
            const Square& sq = mSquares[static_cast<size_t>(i) * mHeight + j];
            for (int32_t s = 0; s < 2; ++s) {
                int32_t under = 0;
                const int32_t idx = GetOverlayTextureIndex(&sq, s, &under);
                if (idx < 0 || idx >= kGroundTextureCount || mGroundTextures[idx]) continue;
                float r = 1.0f, g = 1.0f, b = 1.0f;
                // The upper slot is darkened by its own road code on damp ground. The lower slot
                // is tinted only under earlyWar, and only for the five codes listed.
                if (s == 1) {
                    r = g = b = DampFactor(c.ground, sq.mOverlay[1]);
                } else if (earlyWar) {
                    const int32_t code = sq.mOverlay[0];
                    if (code == 4 || code == 20 || code == 21 || code == 22 || code == 24) {
                        r = 1.37f;
                        g = 1.16f;
                        b = 1.33f;
                    }
                }
                Tint tint(r, g, b);
                // For example, index 40 with under-layer 2 makes picture 642.
                mGroundTextures[idx] = Make(600 + idx + under);
            }
        }
    }
    // A trench dug in the set-up is stamped into the ground when the set-up
    // ends, long after these textures were made: its picture is made now,
    // whether or not the map holds a trench yet. Without it the stamped
    // square would be drawn with whatever overlay picture came before it.
    {
        // Only the lower overlay is set and no layer is asked for, so the picture is 600 + idx.
        Square dug;
        dug.mOverlay[0] = kTerrainTrench;
        const int32_t idx = GetOverlayTextureIndex(&dug, 0, nullptr);
        if (idx >= 0 && idx < kGroundTextureCount && !mGroundTextures[idx])
            mGroundTextures[idx] = Make(600 + idx);
    }
    busy();
    // 12. Buildings.
    if (mBuildings) mBuildings->DoForEach(BuildingMakeTextures, flag ? nullptr : this);
    // 13-16. The rest untinted.
    ColorRGB saved{1.0f, 1.0f, 1.0f};
    // The factors are saved, set to 1 for every texture up to the sky, and restored at the end.
    if (g3D) {
        g3D->GetLightFactors(&saved);
        g3D->SetLightFactor(1.0f);
    }
    for (int32_t k = 0; k < 3; ++k)
        if (!mSparkTextures[k]) mSparkTextures[k] = Make(1230 + k);
    for (int32_t k = 0; k < 10; ++k) {
        // Slots 0 to 9 take 1720 plus the class variant of k, and slots 10 to 19 take 1730 plus
        // the same variant.
        if (!mBlastTextures[k]) mBlastTextures[k] = Make(1720 + ByMemoryClass(k));
        if (!mBlastTextures[10 + k]) mBlastTextures[10 + k] = Make(1730 + ByMemoryClass(k));
    }
    for (int32_t k = 0; k < 3; ++k)
        if (!mFlameTextures[k]) mFlameTextures[k] = Make(1204 + k);
    for (int32_t k = 0; k < 2; ++k) {
        if (!mTracerTextures[k]) mTracerTextures[k] = Make(300 + k);
        if (!mFlagPoleTextures[k]) mFlagPoleTextures[k] = Make(305 + k);
    }
    for (int32_t k = 0; k < 18; ++k)
        if (!mFireTextures[k]) mFireTextures[k] = Make(1700 + ByMemoryClass(k));
    // An alias of fire slot 0, not a second texture; DeleteTextures only nulls it.
    mLastFireTexture = mFireTextures[0];
    if (!mLineTexture) mLineTexture = Make(2020, 1);
    if (c.exitZone) {
        if (!mExitZoneTextures[0]) mExitZoneTextures[0] = Make(1222);
        if (!mExitZoneTextures[1]) mExitZoneTextures[1] = Make(1223);
    }
    // Daytime 3 takes 10059, any other daytime 10049, both at the highest priority.
    if (!mNightLightTexture) mNightLightTexture = Make(c.daytime == 3 ? 10059 : 10049, 3);
    // 15. Sky.
    int32_t sky = c.Snow() ? 1412 : (palm ? 1406 : 1400);
    int32_t sky1, sky2;
    // For example, snow in clear weather at daytime 2 gives 1417, 1437 and 1457. At daytime 3 the
    // snow and palm bases are replaced, and the second and third skies share one picture.
    if (c.daytime == 3) {
        sky = c.weather == 0 ? 1403 : 1404;
        sky1 = sky2 = c.weather == 0 ? 1423 : 1404;
    } else {
        if (c.weather != 0)
            sky += 1;
        else if (c.daytime == 0)
            sky += 2;
        else if (c.daytime == 2)
            sky += 5;
        sky1 = sky + 20;
        sky2 = sky + 40;
    }
    const int32_t skies[3] = {sky, sky1, sky2};
    for (int32_t k = 0; k < 3; ++k)
        if (!mSkyTextures[k]) mSkyTextures[k] = Make(skies[k], 2);
    if (g3D) g3D->SetLightFactors(&saved, nullptr);
}

void Map::DeleteTextures() {
    // Only the dummies' textures are freed here; the dummies themselves stay for the next
    // MakeTextures.
    for (Unit* dummy : mCrewDummies)
        if (dummy) dummy->DeleteTextures();
    FreeAll(mBlastTextures);
    FreeAll(mSpecialPriorityTextures);
    if (mBuildings) mBuildings->DoForEach(BuildingDeleteTextures, nullptr);
    Free(mNightLightTexture);
    FreeAll(mGroundEdgeTextures);
    Free(mDoodadRubbleTexture);
    Free(mTyreTexture);
    // These seven are the wall-type slots that MakeTextures fills.
    for (int32_t slot :
         {kWallSlot42, kWallSlot16a, kWallSlot16b, kWallSlotAlways, kWallSlot43, kWallSlot44a, kWallSlot44b})
        Free(mWallTypeTextures[slot]);
    Free(mLineTexture);
    FreeAll(mWallTextures);
    FreeAll(mExitZoneTextures);
    FreeAll(mSkyTextures);
    FreeAll(mNationalPriorityTextures);
    FreeAll(mNationalTextures);
    FreeAll(mSmallArmsTextures);
    for (int32_t r = 0; r < 3; ++r) {
        for (int32_t j = 0; j < 20; ++j)
            Free(mTreeTextures[r * 20 + j]);
        for (int32_t j = 0; j < 20; ++j)
            Free(mTreeTextures2[r * 20 + j]);
    }
    FreeAll(mShrapnelTextures);
    FreeAll(mSparkTextures);
    FreeAll(mOpenGroundTextures);
    FreeAll(mFireTextures);
    FreeAll(mSmokeTextures);
    FreeAll(mGroundTextures);
    FreeAll(mFlameTextures);
    FreeAll(mTracerTextures);
    FreeAll(mFlagPoleTextures);
    FreeAll(mDoodadTextures);
    FreeAll(mCraterTextures);
    // Nulled without a free, since it points into mFireTextures.
    mLastFireTexture = nullptr;
}

void Map::ReleaseDrawState() {
    // Textures go first, then the dummies. A later MakeCrewDummy then builds a new dummy, because
    // the slot is null.
    DeleteTextures();
    for (Unit*& dummy : mCrewDummies) {
        delete dummy;
        dummy = nullptr;
    }
}

void Map::SetTracerTexture(Affiliation side) {
    // The low bit of the side picks one of the two tracer textures.
    d3::Texture(mTracerTextures[side & 1]);
}

void Map::SetFlameTexture() {
    const uint32_t r = RandomPair();
    // The flame is picked at random from three on each call.
    d3::Texture(mFlameTextures[r % 3]);
}

void Map::SetTireTexture() {
    d3::Texture(mTyreTexture);
}

void Map::SetShrapnelTexture(int32_t i) {
    // An index outside 0 to 7 binds nothing.
    if (i >= 0 && i < 8) d3::Texture(mShrapnelTextures[i]);
}

void Map::SetSparkTexture(int32_t i) {
    if (i >= 0 && i < 3) d3::Texture(mSparkTextures[i]);
}

void Map::SetRubbleTexture() {
    d3::Texture(mDoodadRubbleTexture);
}

void Map::SetLastFireTexture() {
    d3::Texture(mLastFireTexture);
}
