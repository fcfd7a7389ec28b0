/*
 * Holds a battle map's terrain and the objects on it. The terrain is a lattice of 16-bit point
 * entries whose low 10 bits are a height code, together with per-square records, level bytes and
 * fire state, plus groups of buildings, walls, craters, foxholes, trees, sounds and smoke. Setup
 * (IBlankMap, or IMap reading through MapIO) rebuilds the groups and clears the grid. FinishInit
 * then derives the height tables, corner, centre and far heights, the edge minima and the
 * per-square building and wall indexes that the lookups depend on. Queries turn metres into square
 * indices with a factor of 0.05 and into point indices with 0.5.
 */
#include "map/Map.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/GKernel.h"
#include "engine/GOLTA.h"
#include "map/Landmark.h"
#include "map/MapBattleLink.h"
#include "map/MapIO.h"
#include "map/MapState.h"

namespace {

// Start value for the edge minima, beaten by any real centre height.
constexpr float kDefaultLowest = 9.0e20f;
constexpr int32_t kDefaultSquares = 50;       // the default map: 1 km x 1 km
constexpr int32_t kDefaultHeightCode = 54;    // about 0 m at scale 1
// Radius handed to the battle link's reference-point query.
constexpr float kBoreSightRadius = 20.0f;

// A NaN compares false both ways and comes back unchanged, which is why GetZCoord replaces NaN
// before clamping.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace

// Only the low 10 bits count, so codes repeat every 1024. Code 0 gives -3 times the scale, and
// heights rise linearly with the code.
float DecodePointHeight(uint16_t entry, float heightScale)
{
    // Computed in double as written, then stored as float.
    return static_cast<float>(((entry & 0x3ff) * 3.0 * 0.01857282593846321 - 3.0) * heightScale);
}

Map::Map()
{
    static std::atomic<uint32_t> sMapsMade{0};
    // A shared atomic counter gives every Map a distinct number starting at 1, even when maps are
    // built on different threads.
    mInstance = sMapsMade.fetch_add(1, std::memory_order_relaxed) + 1;
    CreateGroups();
    for (int d = 0; d < 4; ++d) mLowestEdgeElevation[d] = kDefaultLowest;
    MakeSmokeAndFlames();
}

// Every column starts with its puffs as the drawing renews them (jitter,
// turn and a spin either way) and a random age; each flame gets its span,
// height and base, and the wall it stands on.
void Map::MakeSmokeAndFlames()
{
    // Subtracting 0.5 centres the puffs' x on zero; the spin rate is 15 plus up to 15 more, and a
    // coin flip reverses its direction.
    auto r = [] { return static_cast<float>(RandomFraction()); };
    for (int32_t c = 0; c < kSmokeColumns; ++c) {
        for (int32_t k = 0; k < kSmokePuffs; ++k) {
            mPuffX[c][k] = r() - 0.5f;
            mPuffZ[c][k] = -r();
            mPuffSpin[c][k] = 360.0f * r();
            mPuffSpinRate[c][k] = 15.0f * r() + 15.0f;
            if (RandomCoin() == 0) mPuffSpinRate[c][k] = -mPuffSpinRate[c][k];
        }
        mColumnAge[c] = static_cast<int32_t>(RandomPick(1100));
    }
    for (int32_t p = 0; p < kFlamePatterns; ++p) {
        for (int32_t n = 0; n < kFlamesPerPattern; ++n) {
            FlamePattern& f = mFlamePatterns[p][n];
            f.mFrom.x = 20.0f * r() - 10.0f;
            f.mFrom.y = 20.0f * r() - 10.0f;
            f.mTo.x = 20.0f * r() - 10.0f;
            f.mTo.y = 20.0f * r() - 10.0f;
            f.mHeight = 0.5f + 3.5f * r();
            f.mBase = 3.0f * r();
            mFlameWall[p][n] = static_cast<uint8_t>(RandomPick(4));
        }
    }
}

Map::~Map()
{
    // Draw state is released first, while the groups and grid it may refer to still exist.
    ReleaseDrawState();
    delete mSaved;
    DeleteAIPathGrids();
    DeleteGroups();
}

// Every group is allocated and initialised here; each crater group is given this map as its owner.
void Map::CreateGroups()
{
    mBuildings = new GList;
    mBuildings->IList();
    mWalls = new GList;
    mWalls->IList();
    mCraters = new CraterGroup;
    mCraters->ICraterGroup(this);
    mFoxholes = new CraterGroup;
    mFoxholes->ICraterGroup(this);
    mLandmarks = new GList;
    mLandmarks->IList();
    for (GList*& list : mTrees) {
        list = new GList;
        list->IList();
    }
    mSounds = new GList;
    mSounds->IList();
    mSoundLoops = new GList;
    mSoundLoops->IList();
    // A list, so that the smoke's users can walk it by index.
    auto* smoke = new GList;
    smoke->IList();
    mSmokeShells = smoke;
}

void Map::DeleteGroups()
{
    delete mBuildings;
    delete mWalls;
    delete mCraters;
    delete mFoxholes;
    delete mLandmarks;
    for (GList*& list : mTrees) {
        delete list;
        list = nullptr;
    }
    delete mSounds;
    delete mSoundLoops;
    delete mSmokeShells;
    mSmokeShells = nullptr;
    // Nulling the pointers makes a later DeleteGroups, such as the one in the destructor after a
    // setup, harmless.
    mCraters = mFoxholes = nullptr;
    mBuildings = mWalls = mLandmarks = mSounds = mSoundLoops = nullptr;
}

// Empties the grid and every table derived from it but leaves the groups alone. The callers fill
// the grid next and then run FinishInit.
void Map::ClearGrid()
{
    mWidth = mHeight = mSquareCount = 0;
    mWidthMetres = mHeightMetres = 0.0f;
    mPointsX = mPointsY = 0;
    mPoints.clear();
    mSquares.clear();
    mLevels.clear();
    mFire.clear();
    mFireAge.clear();
    mCornerHeight.clear();
    mCenterHeight.clear();
    mFarCornerHeight.clear();
    mFarCenterHeight.clear();
    mBuildingStart.clear();
    mBuildingOrder.clear();
    mFoxholeMark.clear();
    mWallStart.clear();
    mWallOrder.clear();
    mWallList.clear();
    mWallTypes.clear();
    MarkAllSquareTopsDirty();
    DeleteAIPathGrids();
    mSightCache.Clear();
    delete mSaved;
    mSaved = nullptr;
    mKeepOldMutables = false;
}

bool Map::IBlankMap(int32_t cols, int32_t rows, float heightScale, int32_t heightCode)
{
    // Bad sizes or scales return false before any state is touched.
    if (cols < 1 || rows < 1 || cols > kMapMaxSquares || rows > kMapMaxSquares) return false;
    if (!std::isfinite(heightScale) || heightScale <= 0.0f) return false;
    DeleteGroups();
    CreateGroups();
    ClearGrid();
    mWidth = cols;
    mHeight = rows;
    mSquareCount = cols * rows;
    mHeightScale = heightScale;
    // The point lattice has one more point than squares times kPointsPerSquare on each axis, so
    // the far edge has its own row of points.
    mPointsX = cols * kPointsPerSquare + 1;
    mPointsY = rows * kPointsPerSquare + 1;
    mPoints.assign(static_cast<size_t>(mPointsX) * mPointsY, EncodePoint(heightCode, kTerrainOpen));
    mSquares.assign(mSquareCount, Square());
    // The level byte counts 3 m steps of the scale; a flat map's squares sit
    // at the level nearest their ground, so that centre and corner heights
    // agree.
    const float ground = DecodePointHeight(EncodePoint(heightCode, kTerrainOpen), heightScale);
    // Rounded to the nearest 3 m step and clamped to what a byte holds.
    const float level = std::clamp(std::round(ground / (3.0f * heightScale)), 0.0f, 255.0f);
    mLevels.assign(mSquareCount, static_cast<uint8_t>(level));
    mFire.assign(mSquareCount, 0);
    mFireAge.assign(mSquareCount, 0);
    SetDefaultCameras();
    FinishInit();
    return true;
}

void Map::SetDefaultCameras()
{
    // Both sides' cameras start at the map's middle, facing heading 0 at level 4.
    for (int side = 0; side < 2; ++side) {
        mCameraX[side] = mWidth * kSquareSize * 0.5f;
        mCameraY[side] = mHeight * kSquareSize * 0.5f;
        mCameraHeading[side] = 0.0f;
        mCameraLevel[side] = 4;
    }
}

void Map::FinishInit()
{
    // The camera's width class follows the screen the kernel opened.
    if (gKernel) SetScreenWidth(gKernel->mScreenWidth);
    // These must be set before the steps below: GetZCoord, which IndexWalls uses, clamps to them.
    mWidthMetres = mWidth * kSquareSize;
    mHeightMetres = mHeight * kSquareSize;
    // Heights come before IndexObjects because IndexWalls reads GetZCoord, which reads
    // mHeightOfCode.
    RecomputeHeights();
    PrecomputeSuperTiles();
    IndexObjects();
    AddTrees();
    mSightCache.Clear();
    RefreshSquareTops();
}

void Map::RecomputeHeights()
{
    // The order matters: far heights read mCornerHeight, and the edge minima read mCenterHeight.
    ComputeHeightTable();
    ComputeCornerAndCenterHeights();
    ComputeMidPointElevations();
    ComputeLowestEdgeElevations();
}

void Map::ComputeHeightTable()
{
    // One entry per 10-bit height code, so GetZCoord can look heights up without recomputing them.
    for (int32_t code = 0; code < 1024; ++code) {
        mHeightOfCode[code] = DecodePointHeight(static_cast<uint16_t>(code), mHeightScale);
    }
    MarkAllSquareTopsDirty();
}

void Map::ComputeCornerAndCenterHeights()
{
    // Column-major with a stride of mHeight + 1. On a 50 x 50 map, corner (2, 3) is entry 2 * 51 +
    // 3 = 105.
    mCornerHeight.assign(static_cast<size_t>(mWidth + 1) * (mHeight + 1), 0.0f);
    for (int32_t i = 0; i <= mWidth; ++i) {
        for (int32_t j = 0; j <= mHeight; ++j) {
            mCornerHeight[static_cast<size_t>(i) * (mHeight + 1) + j] =
                PointHeight(i * kPointsPerSquare, j * kPointsPerSquare);
        }
    }
    mCenterHeight.assign(mSquareCount, 0.0f);
    for (int32_t s = 0; s < mSquareCount; ++s) {
        // Centre heights come from the level byte, not the points. For example, level 2 at scale 1
        // is 6 m.
        mCenterHeight[s] = mLevels[s] * 3.0f * mHeightScale;
    }
}

void Map::ComputeLowestEdgeElevations()
{
    // Each of the four edges keeps the lowest centre height among the squares along it.
    for (int d = 0; d < 4; ++d) mLowestEdgeElevation[d] = kDefaultLowest;
    auto lower = [this](int d, int32_t col, int32_t row) {
        float h = mCenterHeight[SquareIndex(col, row)];
        if (h < mLowestEdgeElevation[d]) mLowestEdgeElevation[d] = h;
    };
    for (int32_t row = 0; row < mHeight; ++row) {
        lower(kDirWest, 0, row);
        lower(kDirEast, mWidth - 1, row);
    }
    for (int32_t col = 0; col < mWidth; ++col) {
        lower(kDirNorth, col, mHeight - 1);
        lower(kDirSouth, col, 0);
    }
}

// A far super tile (4 x 4 squares) is drawn as a fan of four triangles from
// its middle corner to its four corners. The far heights are that surface's
// heights at every square corner and centre.
void Map::ComputeMidPointElevations()
{
    const int32_t cw = mWidth + 1, ch = mHeight + 1;
    mFarCornerHeight.assign(static_cast<size_t>(cw) * ch, 0.0f);
    mFarCenterHeight.assign(mSquareCount, 0.0f);
    // Clamps to the map edge, for tiles cut short where the size is not a multiple of 4.
    auto corner = [&](int32_t i, int32_t j) {
        i = std::min(i, mWidth);
        j = std::min(j, mHeight);
        return mCornerHeight[static_cast<size_t>(i) * ch + j];
    };
    // Height of the fan surface of the tile holding corner-space point (u, v).
    auto fan = [&](float u, float v) {
        // The tile index is clamped so points on the far edge use the last tile. With width 50,
        // the last tile is a = 12, spanning x 48 to 50.
        int32_t a = std::min(static_cast<int32_t>(u / 4.0f), (mWidth - 1) / 4);
        int32_t b = std::min(static_cast<int32_t>(v / 4.0f), (mHeight - 1) / 4);
        float x0 = a * 4.0f, y0 = b * 4.0f;
        float x1 = std::min(x0 + 4.0f, static_cast<float>(mWidth));
        float y1 = std::min(y0 + 4.0f, static_cast<float>(mHeight));
        float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        float hc = corner(a * 4 + 2, b * 4 + 2);
        // Quadrant by the diagonals through the centre: the triangle whose
        // outer edge faces the point.
        float dx = (u - cx) / (x1 - x0), dy = (v - cy) / (y1 - y0);
        float ex, ey, fx, fy;  // the outer edge's two corners
        if (std::fabs(dx) >= std::fabs(dy)) {
            ex = fx = dx >= 0 ? x1 : x0;
            ey = y0;
            fy = y1;
        } else {
            ey = fy = dy >= 0 ? y1 : y0;
            ex = x0;
            fx = x1;
        }
        float he = corner(static_cast<int32_t>(ex), static_cast<int32_t>(ey));
        float hf = corner(static_cast<int32_t>(fx), static_cast<int32_t>(fy));
        // Barycentric weights of (u, v) in triangle (c, e, f).
        float det = (ex - cx) * (fy - cy) - (fx - cx) * (ey - cy);
        // A collapsed triangle falls back to the centre height.
        if (det == 0.0f) return hc;
        float we = ((u - cx) * (fy - cy) - (fx - cx) * (v - cy)) / det;
        float wf = ((ex - cx) * (v - cy) - (u - cx) * (ey - cy)) / det;
        return hc + (he - hc) * we + (hf - hc) * wf;
    };
    for (int32_t i = 0; i < cw; ++i) {
        for (int32_t j = 0; j < ch; ++j) {
            mFarCornerHeight[static_cast<size_t>(i) * ch + j] = fan(static_cast<float>(i), static_cast<float>(j));
        }
    }
    for (int32_t i = 0; i < mWidth; ++i) {
        for (int32_t j = 0; j < mHeight; ++j) {
            mFarCenterHeight[SquareIndex(i, j)] = fan(i + 0.5f, j + 0.5f);
        }
    }
}

void Map::ElevationSpan()
{
    // The band holding most squares wears the middle shade (10), the one the
    // ground beyond the map wears too; the lower bands the map uses spread
    // over 9 down to 0 and the higher over 11 up to 19, so that a flat map
    // and a mountain both show the range of shades.
    auto band = [this](float h) {
        // Bands are 3 m steps of the scale, offset by one. For example, h = 0 gives band 1 and h =
        // 6 at scale 1 gives band 3.
        int32_t b = static_cast<int32_t>((h / mHeightScale + 3.01f) / 3.0f);
        return std::clamp(b, 0, kElevationBands - 1);
    };
    constexpr int32_t kMiddle = kElevationBands / 2;
    int32_t squares[kElevationBands] = {};
    for (float h : mCenterHeight)
        ++squares[band(h)];
    int32_t first = kElevationBands, last = -1, common = 0;
    for (int32_t b = 0; b < kElevationBands; ++b) {
        if (squares[b] == 0) continue;
        first = std::min(first, b);
        last = b;
        // Ties keep the lower band, since only a strictly larger count replaces common.
        if (squares[b] > squares[common]) common = b;
    }
    // Corner heights can widen the span but do not change the most common band.
    for (float h : mCornerHeight) {
        if (last < 0) break;
        first = std::min(first, band(h));
        last = std::max(last, band(h));
    }
    // When there are no squares, band 0 gets the middle shade and every higher band gets the top
    // shade.
    if (last < 0) first = last = common = 0;
    for (int32_t b = 0; b < kElevationBands; ++b) {
        int32_t k = kMiddle;
        if (b < first)
            k = 0;
        else if (b < common)
            k = kMiddle - 1 - (common - 1 - b) * (kMiddle - 1) / std::max(common - 1 - first, 1);
        else if (b > last)
            k = kElevationBands - 1;
        else if (b > common)
            k = kMiddle + 1 + (b - common - 1) * (kElevationBands - 2 - kMiddle) / std::max(last - common - 1, 1);
        mElevationBandTexture[b] = k;
    }
}

bool Map::NeedOpenGroundTexture(int32_t k) const
{
    // Reports whether any elevation band uses texture k.
    for (int32_t t : mElevationBandTexture) {
        if (t == k) return true;
    }
    return false;
}

void Map::SetScreenWidth(int32_t pixels)
{
    mScreenWidth = pixels;
    // Up to 699 pixels is class 0, 700 to 899 is class 1, and wider is class 2. An 800-pixel
    // screen is class 1.
    mWidthClass = pixels <= 699 ? 0 : (pixels <= 899 ? 1 : 2);
}

// ---------------------------------------------------------------- grid

bool Map::OnMap(float x, float y) const
{
    // The far edges are excluded, so x equal to mWidthMetres is off the map.
    return x >= 0.0f && y >= 0.0f && x < mWidthMetres && y < mHeightMetres;
}

Square* Map::GetSquare(int32_t column, int32_t row)
{
    if (column < 0 || row < 0 || column >= mWidth || row >= mHeight) return nullptr;
    return &mSquares[SquareIndex(column, row)];
}

const Square* Map::GetSquare(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= mWidth || row >= mHeight) return nullptr;
    return &mSquares[SquareIndex(column, row)];
}

// Turns a metre range into a square range clamped to 0 to count - 1. It rejects non-finite values,
// ranges wholly below 0, and ranges starting at or past the last square. For example, -5 to 45
// with count 50 gives 0 to 2.
bool Map::SquareSpan(float lo, float hi, int32_t count, int32_t* first, int32_t* last)
{
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < 0.0f || lo * 0.05f >= static_cast<float>(count)) return false;
    // Clamped while still a float, so that no far-off value is turned into
    // an integer it does not fit.
    *first = static_cast<int32_t>(std::max(0.0f, lo * 0.05f));
    *last = static_cast<int32_t>(std::min(static_cast<float>(count - 1), hi * 0.05f));
    return *first <= *last;
}

void Map::SetPoint(int32_t i, int32_t j, uint16_t entry)
{
    // Out-of-range points are ignored; a point that is written marks the squares that depend on it
    // dirty.
    if (i < 0 || j < 0 || i >= mPointsX || j >= mPointsY) return;
    mPoints[static_cast<size_t>(i) * mPointsY + j] = entry;
    MarkPointDirty(i, j);
}

int8_t Map::GetFireState(float x, float y) const
{
    // Off-map positions read as state 0.
    if (!OnMap(x, y)) return 0;
    return mFire[SquareIndex(static_cast<int32_t>(x * 0.05f), static_cast<int32_t>(y * 0.05f))];
}

// ---------------------------------------------------------------- height and terrain

float Map::GetZCoord(float x, float y) const
{
    if (mPoints.empty()) return 0.0f;
    // NaN fails every comparison; send it to the corner.
    if (!(x == x)) x = 0.0f;
    if (!(y == y)) y = 0.0f;
    // Keeping 0.01 inside the edges ensures i + 1 and j + 1 are valid. For example, x = 999.99 on
    // a 1000 m map gives i = 499, and the lattice has 501 columns.
    x = Clamp(x, 0.01f, mWidthMetres - 0.01f);
    y = Clamp(y, 0.01f, mHeightMetres - 0.01f);
    float fx = x * 0.5f, fy = y * 0.5f;
    int32_t i = static_cast<int32_t>(fx), j = static_cast<int32_t>(fy);
    float tx = fx - i, ty = fy - j;
    // Points are stored column-major: p[1] is the next point in y, and p[mPointsY] is the next
    // point in x.
    const uint16_t* p = &mPoints[static_cast<size_t>(i) * mPointsY + j];
    float h00 = mHeightOfCode[p[0] & 0x3ff];
    float h01 = mHeightOfCode[p[1] & 0x3ff];
    float h10 = mHeightOfCode[p[mPointsY] & 0x3ff];
    float h11 = mHeightOfCode[p[mPointsY + 1] & 0x3ff];
    float a = h00 + (h10 - h00) * tx;
    float b = h01 + (h11 - h01) * tx;
    // Bilinear blend of the four surrounding point heights.
    return a + (b - a) * ty;
}

float Map::GetZWithBuilding(float x, float y) const
{
    float z = GetZCoord(x, y);
    Terrain t = GetTerrain(x, y, false);
    // Upper-floor building terrains stand 6 m above the ground.
    if (t >= kTerrainUpperLight && t <= kTerrainUpperHeavyClosed) z += 6.0f;
    return z;
}

Terrain Map::GetTerrain(float x, float y, bool foxholes) const
{
    if (!OnMap(x, y)) return kTerrainOpen;
    int32_t i = static_cast<int32_t>(x * 0.5f), j = static_cast<int32_t>(y * 0.5f);
    Terrain t = DecodePointTerrain(mPoints[static_cast<size_t>(i) * mPointsY + j]);
    if (foxholes) {
        int32_t col = i / kPointsPerSquare, row = j / kPointsPerSquare;
        // The foxhole search runs only for squares marked as holding a foxhole and for terrain
        // that has a dug form.
        if (mFoxholeMark[SquareIndex(col, row)] && TerrainInfoOf(t).mDigCode != 0) {
            // Only a dug foxhole that covers the point changes the answer.
            if (mFoxholes->HasFoxholeAt(x, y)) return TerrainInfoOf(t).mDigCode;
        }
    }
    return t;
}

int32_t Map::ViewingSide() const
{
    const int32_t side = mBattleLink ? mBattleLink->ViewingSide(mViewingSide) : mViewingSide;
    // The battle link may override the stored side. Any value other than kAllies is treated as
    // kAxis.
    return side == kAllies ? kAllies : kAxis;
}

float Map::GetRoughResolution(float x, float y, float z) const
{
    int32_t side = ViewingSide();
    // The exact cosine and sine, rounded to float (a float's own can be a
    // step off).
    const double h = -static_cast<double>(mCameraHeading[side]);
    float c = static_cast<float>(std::cos(h));
    float s = static_cast<float>(std::sin(h));
    float f = (x - mCameraX[side]) * c - (y - mCameraY[side]) * s;
    // The larger of the forward offset from the camera and the height difference serves as the
    // distance.
    float d = std::max(std::fabs(f), std::fabs(mCameraHeight - z));
    float big = d * mFieldOfView;
    // The floor keeps the division finite when the point lies at the camera.
    if (big < 0.0001f) big = 0.0001f;
    return mScreenWidth / big;
}

float Map::GetGap(float x, float y) const
{
    int32_t level = mCameraLevel[ViewingSide()];
    // The three highest camera levels use fixed gaps; lower levels derive the gap from screen
    // resolution.
    if (level > 6) return 1.0f;
    if (level == 6) return 0.85f;
    if (level == 5) return 0.6f;
    float r = Clamp(GetRoughResolution(x, y, 0.0f), 0.024f, 0.2f);
    // With r clamped to 0.024 to 0.2, the gap ranges from about 0.96 down to 0.115.
    return 0.023f / r;
}

bool Map::IsCover(Terrain t, bool strict) const
{
    const TerrainInfo& info = TerrainInfoOf(t);
    return strict ? info.mStrictCover != 0 : info.mCover != 0;
}

bool Map::IsCoverAt(float x, float y, bool strict) const
{
    // Positions off the map count as cover.
    if (!OnMap(x, y)) return true;
    return IsCover(GetTerrain(x, y, true), strict);
}

Direction Map::GetMapEdgeAimedAt(float x, float y, float heading) const
{
    x = Clamp(x, 0.0f, mWidthMetres);
    y = Clamp(y, 0.0f, mHeightMetres);
    // The heading is in degrees. The ray is tested against the x edges first; a y edge wins only
    // when the ray reaches it strictly sooner. Heading 0 gives east; heading 90 gives north,
    // because its cosine is below 1e-9.
    double rad = heading * 0.017453292519943295;
    double dx = std::cos(rad), dy = std::sin(rad);
    Direction best = dx >= 0.0 ? kDirEast : kDirWest;
    double bestT = 1e30;
    if (dx > 1e-9) {
        bestT = (mWidthMetres - x) / dx;
        best = kDirEast;
    } else if (dx < -1e-9) {
        bestT = -x / dx;
        best = kDirWest;
    }
    if (dy > 1e-9 && (mHeightMetres - y) / dy < bestT) best = kDirNorth;
    if (dy < -1e-9 && -y / dy < bestT) best = kDirSouth;
    return best;
}

void Map::GetBoundingHeadings(float x, float y, Direction edge, float* distance, float* lo, float* hi) const
{
    // The edge's ends, listed so that the first is met first going
    // counter-clockwise (as seen from inside the map).
    float ax, ay, bx, by, d;
    const float w = mWidthMetres, h = mHeightMetres;
    switch (edge) {
    case kDirWest: ax = 0; ay = h; bx = 0; by = 0; d = x; break;
    case kDirNorth: ax = w; ay = h; bx = 0; by = h; d = h - y; break;
    case kDirEast: ax = w; ay = 0; bx = w; by = h; d = w - x; break;
    default: ax = 0; ay = 0; bx = w; by = 0; d = y; break;
    }
    auto bearing = [x, y](float px, float py) {
        double deg = std::atan2(static_cast<double>(py - y), static_cast<double>(px - x)) * 57.29577951308232;
        if (deg < 0.0) deg += 360.0;
        return static_cast<float>(deg);
    };
    // The upper bearing is unwrapped so that hi >= lo. From the middle of the map, the east edge
    // gives 315 to 405.
    float a = bearing(ax, ay), b = bearing(bx, by);
    if (b < a) b += 360.0f;
    // The distance is perpendicular to the edge.
    if (distance) *distance = d;
    if (lo) *lo = a;
    if (hi) *hi = b;
}

GroundType Map::GetGroundType(bool alternative) const
{
    // The first square (x-major) whose overlay code names a ground family
    // decides; the alternative reading looks at overlay slot 1 as well.
    for (const Square& s : mSquares) {
        int8_t family = TerrainInfoOf(s.mOverlay[0]).mGroundFamily;
        if (family < 0 && alternative && s.mOverlay[1] != 0) family = TerrainInfoOf(s.mOverlay[1]).mGroundFamily;
        if (family >= 0) return family;
    }
    // Returns 0 when no square names a family.
    return 0;
}

bool Map::NearBoreSight(float x, float y, bool side) const
{
    if (!mBattleLink) return false;
    // A true side means the Allies.
    return mBattleLink->HasReferencePointNear(x, y, side ? kAllies : kAxis, kBoreSightRadius);
}

// ---------------------------------------------------------------- buildings and squares

Building* Map::GetBuildingAtCR(int32_t column, int32_t row) const
{
    if (column < 0 || row < 0 || column >= mWidth || row >= mHeight) return nullptr;
    int32_t s = SquareIndex(column, row);
    // mBuildingStart is a prefix-sum index into mBuildingOrder, and equal neighbours mean an empty
    // square. The square's first building is returned.
    if (mBuildingStart[s] == mBuildingStart[s + 1]) return nullptr;
    return mBuildingOrder[mBuildingStart[s]];
}

Building* Map::GetBuildingAtXY(float x, float y) const
{
    if (!OnMap(x, y)) return nullptr;
    int32_t s = SquareIndex(static_cast<int32_t>(x * 0.05f), static_cast<int32_t>(y * 0.05f));
    Building* first = nullptr;
    for (int32_t k = mBuildingStart[s]; k < mBuildingStart[s + 1]; ++k) {
        Building* b = mBuildingOrder[k];
        if (b->Contains(x, y)) return b;
        if (!first) first = b;
    }
    // A point on a building square but outside every footprint (the yard)
    // still belongs to the square's building when the terrain says so.
    if (first && TerrainHas(GetTerrain(x, y, false), kTFBuilding)) return first;
    return nullptr;
}

void Map::FlagNoRoofForBuildingAtXY(float x, float y, bool upper)
{
    Building* b = GetBuildingAtXY(x, y);
    // Only the building found by GetBuildingAtXY is marked; the upper flag is not consulted.
    if (b) b->mNoRoof = 1;
}

void Map::ClearDoodads(float x, float y)
{
    if (!OnMap(x, y)) return;
    Square& s = mSquares[SquareIndex(static_cast<int32_t>(x * 0.05f), static_cast<int32_t>(y * 0.05f))];
    // Clears the low 5 bits of the first doodad's byte to kDoodadEmpty and keeps the bits above
    // them.
    s.mDoodads[0].mTypeAndVariant = static_cast<uint8_t>((s.mDoodads[0].mTypeAndVariant & ~0x1f) | kDoodadEmpty);
}

void Map::IndexObjects()
{
    // A building added to the group by hand on a square off the map is not
    // indexed (loading refuses such records).
    auto onMap = [this](const Building* b) { return GetSquare(b->mColumn, b->mRow) != nullptr; };
    // A counting sort: count buildings per square, turn the counts into running starts, then drop
    // each building into its square's slot. Counts 1, 0, 2 for squares 0 to 2 give starts 0, 1, 1,
    // 3, and buildings keep their group order within a square.
    mBuildingStart.assign(mSquareCount + 1, 0);
    const int32_t buildings = mBuildings->GetCount();
    for (int32_t k = 0; k < buildings; ++k) {
        const Building* b = static_cast<const Building*>(mBuildings->GetObjectA(k));
        if (onMap(b)) ++mBuildingStart[SquareIndex(b->mColumn, b->mRow) + 1];
    }
    for (int32_t s = 0; s < mSquareCount; ++s) mBuildingStart[s + 1] += mBuildingStart[s];
    mBuildingOrder.assign(mBuildingStart[mSquareCount], nullptr);
    std::vector<int32_t> fill(mBuildingStart.begin(), mBuildingStart.end() - 1);
    for (int32_t k = 0; k < buildings; ++k) {
        Building* b = static_cast<Building*>(mBuildings->GetObjectA(k));
        // Every building gets its owner map, even one left out of the index.
        b->mMap = this;
        if (onMap(b)) mBuildingOrder[fill[SquareIndex(b->mColumn, b->mRow)]++] = b;
    }

    IndexWalls();

    // Foxhole marks are rebuilt from scratch; craters only get their owner map.
    mFoxholeMark.assign(mSquareCount, 0);
    for (int32_t k = 0; k < mCraters->GetCount(); ++k) mCraters->GetCrater(k)->mMap = this;
    const int32_t foxholes = mFoxholes->GetCount();
    for (int32_t k = 0; k < foxholes; ++k) {
        Crater* c = mFoxholes->GetCrater(k);
        c->mMap = this;
        MarkFoxhole(c);
    }
}

// ---------------------------------------------------------------- file and default

bool Map::IMap(GFile* file)
{
    // Without a file, the map is the default blank map: 50 x 50 squares at scale 1.
    if (!file) return IBlankMap(kDefaultSquares, kDefaultSquares, 1.0f, kDefaultHeightCode);
    DeleteGroups();
    CreateGroups();
    ClearGrid();
    return MapIO::Read(this, file);
}

void Map::Write(GFile* file) { MapIO::Write(this, file); }

void Map::IndexWalls()
{
    // Uses the same counting-sort layout as the buildings, but stores wall numbers in mWallOrder
    // instead of pointers.
    const int32_t walls = mWalls->GetCount();
    mWallList.assign(walls, nullptr);
    mWallTypes.clear();
    mWallStart.assign(mSquareCount + 1, 0);
    NoteTraceInputsChanged();
    // Each wall is listed in every square its box (grown by 1 m) touches.
    auto forSquares = [this](const Wall* w, auto fn) {
        int32_t c0, c1, r0, r1;
        // For example, a wall spanning x from 19.5 to 20.5 grows to 18.5 to 21.5 and is listed in
        // squares 0 and 1.
        if (!SquareSpan(std::min(w->mX0, w->mX1) - 1.0f, std::max(w->mX0, w->mX1) + 1.0f, mWidth, &c0, &c1) ||
            !SquareSpan(std::min(w->mY0, w->mY1) - 1.0f, std::max(w->mY0, w->mY1) + 1.0f, mHeight, &r0, &r1))
            return;
        for (int32_t col = c0; col <= c1; ++col) {
            for (int32_t row = r0; row <= r1; ++row) fn(SquareIndex(col, row));
        }
    };
    for (int32_t k = 0; k < walls; ++k) {
        Wall* w = static_cast<Wall*>(mWalls->GetObjectA(k));
        mWallList[k] = w;
        // Keeps the distinct wall types in the order they are first seen.
        if (std::find(mWallTypes.begin(), mWallTypes.end(), w->mType) == mWallTypes.end())
            mWallTypes.push_back(w->mType);
        forSquares(w, [this](int32_t s) { ++mWallStart[s + 1]; });
        // Relies on the height table, so it must run after RecomputeHeights.
        const float z0 = GetZCoord(w->mX0, w->mY0), z1 = GetZCoord(w->mX1, w->mY1);
        const float low = std::min(z0, z1);
        // The model box is centred on the wall and sits on its lower end. It is 1 m larger than
        // the span on each axis and as tall as the wall plus the ground's rise along it.
        w->SetModelCoords((w->mX0 + w->mX1) * 0.5f, (w->mY0 + w->mY1) * 0.5f, low, std::fabs(w->mX1 - w->mX0) + 1.0f,
                          std::fabs(w->mY1 - w->mY0) + 1.0f, w->mHeight + std::fabs(z1 - z0));
    }
    for (int32_t s = 0; s < mSquareCount; ++s) mWallStart[s + 1] += mWallStart[s];
    mWallOrder.assign(mWallStart[mSquareCount], 0);
    std::vector<int32_t> fill(mWallStart.begin(), mWallStart.end() - 1);
    for (int32_t k = 0; k < walls; ++k) {
        forSquares(mWallList[k], [&](int32_t s) { mWallOrder[fill[s]++] = k; });
    }
}
