// The units on the built battlefield rendered headless: every vehicle model
// side by side, and a battle with vehicles, squads and guns near and far and
// effects in flight. Written to the
// program folder (and to docs/ when DM_UPDATE_DOCS is set) to be looked at.
#include "engine/FileTestFolder.h"
#include <cmath>
#include <cstdlib>
#include <string>

#include "DrawScene.h"
#include "DrawTestUtil.h"
#include "battle/ExplosionGraphic.h"
#include "battle/FlameImpactGraphic.h"
#include "battle/ShellGraphic.h"
#include "battle/SparkGraphic.h"
#include "battle/UnitList.h"
#include "draw/UnitDraw.h"
#include "platform/Surface16.h"
#include "units/DataTables.h"
#include "units/Infantry.h"
#include "units/Vehicle.h"

using namespace dtest;

namespace {

// Packs three channels into an opaque 32-bit ARGB value; each channel must already be in 0..255,
// since none is masked before shifting.
uint32_t OpaqueArgb(uint32_t r, uint32_t g, uint32_t b) {
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// Scenery pictures by family; vehicle parts by slot in the viewer's colours.
GGraphic* Picture(int32_t p, int32_t) {
    auto& store = gShop->pictures;
    auto make = [&](auto fn) {
        store.push_back(rtest::MakePicture(16, 16, fn));
        gShop->numbers[store.back()->AsGraphic()] = p;
        return store.back()->AsGraphic();
    };
    // A vertical gradient: row 0 is (150, 190, 235) and each row down loses 5 red and 4 green, so
    // row 15 is (75, 130, 235).
    if (p >= 1400 && p < 1460) return make([](int, int y) { return OpaqueArgb(150 - 5 * y, 190 - 4 * y, 235); });
    if (p >= 500 && p < 560)
        return make([](int x, int y) {
            // A narrowing triangle: at y = 0 the half width is 8 and covers the row; at y = 14 it
            // is 1 (x 7..9), at y = 15 it is 0 (x = 8 only). Pixels outside it are 0, fully
            // transparent.
            const int half = (16 - y) / 2;
            return std::abs(x - 8) <= half ? OpaqueArgb(30, 80 + 3 * y, 35) : 0u;
        });
    // Rows 13 to 15 are left transparent; the rest stripe by x % 8, green rising by 8 a column.
    if (p >= 1700 && p < 1720)
        return make([](int x, int y) { return y > 12 ? 0u : OpaqueArgb(250, 120 + 8 * (x % 8), 20); });
    if (p >= 1720 && p < 1740) // explosion puffs: fire, then smoke, a soft disc
        return make([p](int x, int y) {
            // Distances are doubled so the centre between pixels 7 and 8 has whole numbers: 225 =
            // 15² gives a disc of radius 7.5 pixels, and beyond r2 150 (about 6.1 pixels) the rim
            // is half transparent.
            const int r2 = (2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15);
            if (r2 > 225) return 0u;
            const uint32_t a = r2 > 150 ? 0x80000000u : 0xFF000000u;
            // The colour's alpha is masked off before the disc's own is or-ed in. For 1720..1729
            // green falls by 6 a step, 170 at 1720 to 116 at 1729; from 1730 the puff is grey.
            return ((p < 1730 ? OpaqueArgb(250, 170 - 6 * (p - 1720), 40) : OpaqueArgb(120, 116, 110)) & 0xFFFFFFu) | a;
        });
    if (p >= 1230 && p < 1248) // sparks and shards
        return make([p](int, int) { return p < 1240 ? OpaqueArgb(255, 230, 120) : OpaqueArgb(60, 56, 50); });
    // The fallback ripples red over 96, 102 and 108 along the diagonals.
    return make([](int x, int y) { return OpaqueArgb(96 + 6 * ((x + y) % 3), 120, 64); });
}

struct Rows {
    static constexpr int kTypes = 14;
    TestRows<VehicleData, kTypes> vehicles{gVehicleData};
    TestRows<VehicleClassChart, 2> classes{gVehicleClassChart};
    TestRows<VehicleModelData, 236> models{gVehicleModelData};
    TestRows<InfantryData, 6> infantry{gInfantryData};
    TestRows<WeaponData, 5> weapons{gWeaponData};
    TestRows<SmallArmsData, kSmallArmsCount> arms{gSmallArmsData};
    Rows() {
        // The twelve own models, a general-model number and the far-tank class.
        const int32_t numbers[kTypes] = {28, 84, 86, 105, 120, 154, 186, 199, 203, 211, 233, 234, 60, 141};
        for (int i = 0; i < kTypes; ++i) {
            vehicles[i].mModel = numbers[i];
            vehicles[i].mTargetSize = 4.0f;
            vehicles[i].mGunReach = 1;
            vehicles[i].mTurretKind = 0;
        }
        // Every model row gets the same 6 × 3 × 2.5 size.
        for (auto& m : models)
            m.mSize[0] = 6.0f, m.mSize[1] = 3.0f, m.mSize[2] = 2.5f;
        // Row 0 riflemen; rows 1-4 the crews of the four gun models; row 5 a mortar.
        for (auto& r : infantry) {
            // Each row starts as one team of four men with no heavy weapon; the loops below arm
            // rows 1 to 5.
            r.mHeavyWeapon = kWeaponNone;
            r.mNrTeams = 1;
            r.mNrMen = r.mTeamMen[0] = 4;
        }
        // Gun weapon i goes to infantry row 1 + i, so rows 1..4 carry weapons 0..3 and animation
        // group 10.
        const OrdnanceModel guns[4] = {21, 13, 6, 36};
        for (int i = 0; i < 4; ++i) {
            weapons[i].mClass = kWClassGun;
            weapons[i].mOrdnanceModel = guns[i];
            weapons[i].mModelScale = 1.0f;
            infantry[1 + i].mHeavyWeapon = i;
            infantry[1 + i].mTeamAnimGroup[0] = 10;
        }
        weapons[4].mClass = kWClassMortar;
        weapons[4].mCalibre = 81.0f;
        infantry[5].mHeavyWeapon = 4;
        infantry[5].mTeamAnimGroup[0] = 9;
    }
};

// Part colours: running gear dark, hull and turret in two greys or olives.
struct Paint {
    std::vector<std::unique_ptr<rtest::TestPicture>> pictures;
    GGraphic* set[2][17];
    Paint() {
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < 17; ++k) {
                const uint32_t base = side ? OpaqueArgb(118, 122, 116) : OpaqueArgb(102, 112, 60);
                // Blue moves by only half the shade. Every base channel is at least 60, so the
                // subtraction of 20 cannot wrap the unsigned values.
                const uint32_t shade = static_cast<uint32_t>((k * 37) % 40);
                pictures.push_back(rtest::MakePicture(8, 8, [=](int x, int y) {
                    // Slot 0 is a dark picture with a darker line every fourth row.
                    if (k == 0) return (y % 4 == 0) ? OpaqueArgb(30, 30, 30) : OpaqueArgb(58, 56, 52);
                    const uint32_t r = ((base >> 16) & 255) + shade - 20,
                                   g = ((base >> 8) & 255) + shade - 20, b = (base & 255) + shade / 2 - 10;
                    // Pixels on the first column and row are drawn at three quarters brightness,
                    // outlining each tile.
                    return (x == 0 || y == 0) ? OpaqueArgb(r * 3 / 4, g * 3 / 4, b * 3 / 4) : OpaqueArgb(r, g, b);
                }));
                set[side][k] = pictures.back()->AsGraphic();
            }
    }
};

// `side` only chooses the paint; mSide is always 1. The vehicle is added to the battle's unit list
// and also returned.
Vehicle* Place(dscene::Scene& scene, const Paint& paint, int32_t type, float x, float y, float heading,
               int side) {
    auto* v = new Vehicle;
    v->mSubtype = type;
    v->mX = x, v->mY = y;
    v->mHeading = heading;
    v->mActive = true;
    v->mSide = 1; // the viewer's own: fully identified
    // Spreads turrets over -30..29 degrees by type: type 0 gives -30, type 1 gives -7, type 2
    // gives 16.
    v->mTurretBearing = static_cast<float>((type * 23) % 60 - 30);
    // All four texture-set levels get the same paint, so every level of detail shows the same
    // colours.
    for (int l = 0; l < 4; ++l)
        for (int k = 0; k < 17; ++k)
            v->mTextureSets[l][k] = paint.set[side][k];
    scene.battle.mUnits->Add(v);
    return v;
}

// A man in field grey or olive: torso, sides, helmet, legs, arms.
struct Cloth {
    std::vector<std::unique_ptr<rtest::TestPicture>> pictures;
    GGraphic* set[2][7];
    Cloth() {
        const uint32_t colours[2][7] = {{0, OpaqueArgb(96, 104, 92), OpaqueArgb(86, 94, 84), OpaqueArgb(70, 74, 66),
                                         OpaqueArgb(80, 86, 78), OpaqueArgb(96, 104, 92), OpaqueArgb(96, 104, 92)},
                                        {0, OpaqueArgb(120, 110, 70), OpaqueArgb(110, 100, 64), OpaqueArgb(90, 96, 60),
                                         OpaqueArgb(104, 96, 66), OpaqueArgb(120, 110, 70), OpaqueArgb(120, 110, 70)}};
        for (int side = 0; side < 2; ++side)
            for (int k = 0; k < 7; ++k) {
                const uint32_t c = colours[side][k];
                pictures.push_back(rtest::MakePicture(4, 4, [c](int, int) { return c; }));
                set[side][k] = pictures.back()->AsGraphic();
            }
    }
};

Infantry* Man(dscene::Scene& scene, const Cloth& cloth, float x, float y, float heading, int side,
              float stride) {
    auto* u = new Infantry;
    u->mX = x, u->mY = y;
    u->mHeading = heading;
    u->mActive = true;
    u->mSide = 1;
    // Opposite hip angles of ±stride make a walking pose; stride 0 stands the man straight.
    u->mFigurePos[2][0] = stride, u->mFigurePos[4][0] = -stride; // hips
    u->mFigurePos[3][0] = 20.0f, u->mFigurePos[5][0] = 10.0f;    // knees
    u->mFigurePos[9][0] = -40.0f, u->mFigurePos[13][0] = -70.0f; // elbows
    u->mFigurePos[11][0] = 30.0f;
    // Only texture set 0 is filled.
    for (int k = 0; k < 7; ++k)
        u->mTextureSets[0][k] = cloth.set[side][k];
    scene.battle.mUnits->Add(u);
    return u;
}

// A gun or mortar with its crew, of infantry row `row`.
Infantry* Gun(dscene::Scene& scene, const Cloth& cloth, int32_t row, float x, float y, float heading) {
    Infantry* u = Man(scene, cloth, x, y, heading, 0, 0.0f);
    // The subtype picks the infantry row, and with it the heavy weapon the crew serves.
    u->mSubtype = row;
    return u;
}

// Shells, explosions, sparks and a flame impact a third through their lives
// at the playback slice, around (x, y).
void PlaceEffects(dscene::Scene& scene, float x, float y) {
    Battle& b = scene.battle;
    const int32_t now = 2000;
    b.mPlayNow = now;
    // Each effect starts a third of its duration before slice 2000 by integer division: 120 starts
    // at 1960, 80 at 1974. Its height is taken from the ground under it.
    auto place = [&](Ephemeral* e, int32_t duration, float ex, float ey) {
        e->mDuration = duration;
        e->mStart = now - duration / 3;
        e->mX = ex, e->mY = ey;
        e->mZ = scene.map->GetZCoord(ex, ey);
        b.mEffects.Add(e);
    };
    for (int i = 0; i < 4; ++i) {
        auto* shell = new ShellGraphic;
        // Odd shells take look 1 and so count as heavy; even ones take look 20 and do not.
        shell->mLook = static_cast<int16_t>(i % 2 ? 1 : 20);
        shell->mHeavyShell = shell->mLook < 20;
        shell->mTargetX = x - 40.0f + 25.0f * i, shell->mTargetY = y + 400.0f;
        place(shell, 120, x - 30.0f + 20.0f * i, y + 20.0f);
    }
    for (int i = 0; i < 5; ++i) {
        auto* blast = new ExplosionGraphic;
        place(blast, 80, x - 50.0f + 25.0f * i, y + 110.0f + 30.0f * (i % 3));
        blast->mBlast = 25.0f + 5.0f * i;
        // Shards are created only after place() has set the position and mBlast has been set.
        blast->CreateShards();
    }
    auto* sparks = new SparkGraphic;
    place(sparks, 40, x + 20.0f, y + 70.0f);
    sparks->CreateSparks(5.0e7f, 200.0f);
    auto* flame = new FlameImpactGraphic;
    flame->mLarge = true;
    place(flame, 60, x - 25.0f, y + 80.0f);
}

// `out` holds two frames stacked vertically; `row` 0 fills the top half and row 1 the bottom, at
// index (y + row * h) * w + x.
void Grab(rtest::Fixture& r, std::vector<uint16_t>& out, int32_t w, int32_t h, int32_t row) {
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            out[static_cast<size_t>(y + row * h) * w + x] = r.host.At(x, y);
}

void Save(const char* name, const char* docsName, std::vector<uint16_t>& pixels, int32_t w, int32_t h) {
    PixelTarget16 image{pixels.data(), w, h, w};
    FileTestFolder pictures("dm-pictures-");
    EXPECT_TRUE(SavePng16(pictures.File(name).c_str(), image));
    // The docs copy needs both variables: DM_SOURCE_DIR gives the base path, and DM_UPDATE_DOCS
    // only has to be set.
    const char* src = std::getenv("DM_SOURCE_DIR");
    if (src && std::getenv("DM_UPDATE_DOCS")) {
        EXPECT_TRUE(SavePng16((std::string(src) + "/docs/" + docsName).c_str(), image));
    }
}

// Pixels that differ from a render without the units.
int32_t Changed(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    int32_t n = 0;
    // `b` must be at least as long as `a`, since it is indexed by a's size.
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

} // namespace

TEST(UnitPictures, EveryVehicleModelSideBySideAndABattleNearAndFar) {
    const int32_t w = 480, h = 320;
    DrawFixture f(true, w, h);
    // From here every texture the map asks for comes from Picture above.
    gDrawHooks.makeTexture = Picture;
    Rows rows;
    Paint paint;
    Cloth cloth;
    dscene::Scene scene;
    f.settings.mScreenWidth = w;
    scene.map->SetScreenWidth(w);
    gDrawRecorder = nullptr;
    scene.map->MakeTextures(false);

    auto render = [&](float x, float y, float heading, int32_t level) {
        scene.Aim(x, y, heading, level);
        f.renderer->r->RenderBegin(nullptr);
        scene.map->DrawMap();
        f.renderer->r->RenderEnd();
        // After each frame the matrix stack must be back at depth 0 and the host's border check
        // must hold.
        EXPECT_EQ(g3D->GetMatrixDepth(), 0);
        EXPECT_TRUE(f.renderer->host.BorderIntact());
    };

    // Two rows of models across the view, looking north from the south.
    const float cx = 1000.0f, cy = 560.0f;
    // Both buffers hold two stacked frames. `empty` gets only its top half from the bare render,
    // so its bottom half stays zero.
    std::vector<uint16_t> empty(static_cast<size_t>(w) * h * 2), sheet(empty.size());
    render(cx, cy, 90.0f, 1);
    Grab(*f.renderer, empty, w, h, 0);
    for (int i = 0; i < 12; ++i) {
        // Two rows of six, 7 m apart from cx - 17.5 to cx + 17.5; the second row is 11 m further
        // north and shifted 2 m east. Headings cycle over 200, 210 and 220.
        const float x = cx - 17.5f + 7.0f * (i % 6) + (i / 6) * 2.0f, y = cy + 16.0f + 11.0f * (i / 6);
        Place(scene, paint, i, x, y, 200.0f + 10.0f * (i % 3), i % 2);
    }
    render(cx, cy, 90.0f, 1);
    Grab(*f.renderer, sheet, w, h, 0);
    for (int i = 0; i < 8; ++i)
        Man(scene, cloth, cx - 9.0f + 2.5f * i, cy + 9.0f + (i % 3) * 1.5f, 70.0f + 15.0f * i, i % 2,
            (i % 2 ? 25.0f : -25.0f));
    // The men are seen at level 0 from 4 m further south and fill the sheet's bottom half.
    render(cx, cy - 4.0f, 90.0f, 0);
    Grab(*f.renderer, sheet, w, h, 1);
    // The threshold is a twentieth of one frame, 480 × 320 / 20 = 7680 pixels.
    EXPECT_GT(Changed(empty, sheet), w * h / 20);
    Save("vehicle_models.png", "vehicle-models.png", sheet, w, h * 2);

    // The battle: a column of every model and fallback spread up a valley,
    // seen low from behind and from high above.
    for (int i = 0; i < 60; ++i) {
        const float a = 0.11f * i;
        // Types cycle through all 14 rows, including the last two; x sways ±60 m by the sine of
        // 0.11 i, and y advances 12 m a vehicle, from cy + 90 to cy + 798. Paint alternates every
        // three vehicles.
        Place(scene, paint, i % Rows::kTypes, cx + 60.0f * std::sin(a) + (i % 4) * 8.0f,
              cy + 90.0f + 12.0f * i, 90.0f + 20.0f * std::sin(a), (i / 3) % 2);
    }
    for (int i = 0; i < 40; ++i)
        Man(scene, cloth, cx - 30.0f + 3.0f * (i % 20), cy + 60.0f + 40.0f * (i / 20) + (i % 3) * 4.0f, 90.0f,
            (i / 5) % 2, (i % 2 ? 20.0f : -20.0f));
    for (int i = 0; i < 6; ++i)
        Gun(scene, cloth, 1 + i % 5, cx - 24.0f + 9.0f * i, cy + 45.0f + 3.0f * (i % 2), 80.0f + 8.0f * i);
    PlaceEffects(scene, cx, cy);
    std::vector<uint16_t> battle(static_cast<size_t>(w) * h * 2);
    render(cx - 20.0f, cy + 20.0f, 80.0f, 1);
    Grab(*f.renderer, battle, w, h, 0);
    render(cx, cy + 300.0f, 90.0f, 5);
    Grab(*f.renderer, battle, w, h, 1);
    // docs/battle-scene.png is the whole program's frame (tests/app): this one is the units' own.
    Save("battle_scene.png", "battle-units.png", battle, w, h * 2);
    // Pairs with MakeTextures before the first render.
    scene.map->DeleteTextures();
}
