// The vehicle models run from the compiled tables through a recording
// renderer: each model against its contract at both levels of detail, the
// moving parts, the far shapes and the statics the vehicle drawing sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "DrawTestUtil.h"
#include "draw/UnitDraw.h"
#include "models/ModelTables.h"
#include "units/DataTables.h"

using namespace dtest;

namespace {

// The expectations for one model as read from contract.txt. primitives stays -1 until it is given
// or derived. detailPrimitives is how many primitives the low-detail pass leaves out. switches is
// the expected order of texture slots bound.
struct Contract {
    int primitives = -1, detailPrimitives = 0;
    int strips = 0, fans = 0, tris = 0;
    std::vector<int> switches;
    std::vector<float> footprint;
};

// The first word selects the field. A "contract NAME" line starts a record, and every later line
// fills that name's entry; lines before the first contract fill the "" entry. A missing file gives
// an empty map, and contracts.at then throws for every model.
std::map<std::string, Contract> ReadContracts() {
    std::map<std::string, Contract> out;
    const char* src = std::getenv("DM_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/data/models/contract.txt");
    std::string line, name;
    while (std::getline(in, line)) {
        std::istringstream l(line);
        std::string key;
        l >> key;
        if (key == "contract") l >> name;
        Contract& c = out[name];
        if (key == "primitives") l >> c.primitives;
        if (key == "detail" || key == "detailprims") l >> c.detailPrimitives;
        if (key == "strips") l >> c.strips;
        if (key == "fans") l >> c.fans;
        if (key == "tris") l >> c.tris;
        // Derived only when the tris line is read, so strips and fans must come before it. For
        // example, strips 4, fans 10, tris 2 gives 16. A primitives line given earlier takes
        // precedence; one given later overwrites the sum.
        if (c.primitives < 0 && key == "tris") c.primitives = c.strips + c.fans + c.tris;
        int v;
        float f;
        if (key == "switches")
            while (l >> v)
                c.switches.push_back(v);
        if (key == "footprint")
            while (l >> f)
                c.footprint.push_back(f);
    }
    return out;
}

const char* const kVehicleModels[] = {
    "PzIIIM",   "StuH42_Mid", "Tiger_Early",        "SdKfz222",          "250_11", "M3_GMC",
    "StuartM5", "M3_Lee",     "M4A1_Sherman_Early", "M4A3_75_W_Sherman", "M8_AC",  "M10"};

// Seventeen told-apart texture handles; the recorder never looks inside them.
struct FakeTextures {
    // Each handle is the address of its own byte, so all 17 differ. SlotOf maps a handle back to
    // its index, or to -1 if it matches none.
    char cells[17] = {};
    GGraphic* set[17];
    FakeTextures() {
        for (int i = 0; i < 17; ++i)
            set[i] = reinterpret_cast<GGraphic*>(&cells[i]);
    }
    int SlotOf(GGraphic* g) const {
        for (int i = 0; i < 17; ++i)
            if (set[i] == g) return i;
        return -1;
    }
};

// SetUp clears every model static that a previous test may have set, so each run starts from the
// default pose.
class ModelRun : public ::testing::Test {
protected:
    DrawFixture f{false};
    FakeTextures tex;
    void SetUp() override {
        gModelStatics = ModelStatics{};
        gModelStatics.textures = tex.set;
        gDrawLOD = false;
    }
    void TearDown() override { gDrawLOD = false; }
    void Run(const char* name) {
        f.recorder.mCalls.clear();
        const dm::models::ModelTable* t = dm::models::FindModelTable(name);
        ASSERT_NE(t, nullptr) << name;
        // Run stops the test before drawing when the name has no table.
        DrawModelTable(*t, true);
    }
};

} // namespace

// Each model is drawn twice. At full detail the test checks the contract's primitive count, a
// balanced stack, culling off first and on last, and the bind order against switches. With
// gDrawLOD set, the count must drop by exactly detailPrimitives.
TEST_F(ModelRun, EveryVehicleModelKeepsItsContractAtBothLevelsOfDetail) {
    const auto contracts = ReadContracts();
    for (const char* name : kVehicleModels) {
        const Contract& c = contracts.at(name);
        Run(name);
        EXPECT_EQ(Primitives(f.recorder), c.primitives) << name;
        EXPECT_EQ(CheckedDepth(f.recorder), 0) << name;
        // Two-sided: culling off first, on again last.
        ASSERT_FALSE(f.recorder.mCalls.empty());
        EXPECT_EQ(f.recorder.mCalls.front().mOp, DrawOp::kCull);
        EXPECT_EQ(f.recorder.mCalls.front().mArgs[0], 0.0f);
        EXPECT_EQ(f.recorder.mCalls.back().mOp, DrawOp::kCull);
        EXPECT_EQ(f.recorder.mCalls.back().mArgs[0], 1.0f);
        std::vector<int> slots;
        for (const DrawCall& call : f.recorder.mCalls)
            if (call.mOp == DrawOp::kTexture) slots.push_back(tex.SlotOf(call.mTexture));
        EXPECT_EQ(slots, c.switches) << name;

        gDrawLOD = true;
        Run(name);
        EXPECT_EQ(Primitives(f.recorder), c.primitives - c.detailPrimitives) << name;
        EXPECT_EQ(CheckedDepth(f.recorder), 0) << name;
        gDrawLOD = false;
    }
}

TEST_F(ModelRun, GunModelsKeepTheirContractsAndTheFlakBaseKeepsItsOwnOrientation) {
    const auto contracts = ReadContracts();
    for (const char* name : {"75IG", "20Flak", "50AT", "37AT_USA"}) {
        const Contract& c = contracts.at(name);
        Run(name);
        EXPECT_EQ(Primitives(f.recorder), c.primitives) << name;
        EXPECT_EQ(CheckedDepth(f.recorder), 0) << name;
        gDrawLOD = true;
        Run(name);
        EXPECT_EQ(Primitives(f.recorder), c.primitives - c.detailPrimitives) << name;
        gDrawLOD = false;
    }
    // Only 6, 21 and 36 have guns of their own. Every other number, negative or huge included,
    // maps to 20Flak, while kGenericGunModel has no table and DrawGunModel returns false for it.
    EXPECT_STREQ(GunModelTable(6)->name, "50AT");
    EXPECT_STREQ(GunModelTable(21)->name, "75IG");
    EXPECT_STREQ(GunModelTable(36)->name, "37AT_USA");
    for (int m : {13, 7, -3, 1000})
        EXPECT_STREQ(GunModelTable(m)->name, "20Flak") << m;
    EXPECT_EQ(GunModelTable(kGenericGunModel), nullptr);
    EXPECT_FALSE(DrawGunModel(kGenericGunModel, true));
    gModelStatics.headFacing = 90.0f;
    f.recorder.mCalls.clear();
    EXPECT_TRUE(DrawGunModel(13, true));
    EXPECT_EQ(CheckedDepth(f.recorder), 0);
    std::vector<float> turns;
    for (const auto* c : CallsOf(f.recorder, DrawOp::kRotate))
        if (c->mArgs[0] == 2.0f) turns.push_back(c->mArgs[1]);
    EXPECT_EQ(turns, (std::vector<float>{-90.0f}));
}

// A track strip's v are moved by its tread in the table itself and moved back
// by the inverse step: at a tread of a thousand the table keeps that step's
// float error.
TEST_F(ModelRun, TracksScrollInTheirTableAndBackByTheInverseStep) {
    const dm::models::ModelTable* t = dm::models::FindModelTable("PzIIIM");
    ASSERT_NE(t, nullptr);
    // The uv array holds u, v per vertex, so a vertex's v sits at 2 * index + 1.
    const std::vector<float> before(t->uv, t->uv + 2 * t->vertexCount);
    std::vector<float> after = before;
    gModelStatics.treadLeft = 1000.3f;
    gModelStatics.treadRight = -0.5f;
    Run("PzIIIM");
    // The strips in table order with their side and sign.
    std::vector<const dm::models::ModelOp*> strips;
    for (int i = 0; i < t->opCount; ++i)
        if (t->ops[i].op == dm::models::Op::Strip) strips.push_back(&t->ops[i]);
    const auto drawn = CallsOf(f.recorder, DrawOp::kTextureStrip);
    ASSERT_EQ(drawn.size(), strips.size());
    ASSERT_EQ(strips.size(), 4u);
    for (size_t k = 0; k < strips.size(); ++k) {
        const dm::models::ModelOp& o = *strips[k];
        // Side 0 strips scroll by treadLeft and all others by treadRight. A negative sign
        // subtracts the tread instead of adding it.
        const float tread = o.side == 0 ? 1000.3f : -0.5f;
        // Recorded corners are x, y, z, u, v.
        for (int v = 0; v < o.n + 2; ++v) {
            // Updating after in place means a later strip reading the same entry starts from what
            // the table then holds.
            float& w = after[2 * (o.first + v) + 1];
            const float moved = o.sign < 0 ? w - tread : w + tread;
            EXPECT_EQ(drawn[k]->mArgs[5 * v + 4], moved);
            // Undoing the shift rounds twice. Near 1000 the float spacing is far coarser than near
            // 0, so the stored v need not equal its start.
            w = o.sign < 0 ? moved + tread : moved - tread;
        }
    }
    EXPECT_NE(after, before); // the inverse step's error shows at this tread
    EXPECT_EQ(std::vector<float>(t->uv, t->uv + 2 * t->vertexCount), after);
    // The tables are shared global data, so the drift must be undone before other tests draw this
    // model.
    std::copy(before.begin(), before.end(), t->uv); // the other tests draw the stored model
}

TEST_F(ModelRun, TurretTurnsTiltsOnlyWhenTiltedAndTheGunElevatesAboutItsPivot) {
    gModelStatics.headFacing = 30.0f;
    gModelStatics.gunElevate = 7.0f;
    Run("Tiger_Early");
    std::vector<std::pair<int, float>> rotations;
    for (const auto* c : CallsOf(f.recorder, DrawOp::kRotate))
        rotations.push_back({static_cast<int>(c->mArgs[0]), c->mArgs[1]});
    // The turret turns about axis 2 and the gun elevates about axis 0. A tilt rotate about axis 1
    // appears between them only once turretTilt is non-zero.
    EXPECT_EQ(rotations, (std::vector<std::pair<int, float>>{{2, 30.0f}, {0, 7.0f}}));
    gModelStatics.turretTilt = -12.0f;
    Run("Tiger_Early");
    rotations.clear();
    for (const auto* c : CallsOf(f.recorder, DrawOp::kRotate))
        rotations.push_back({static_cast<int>(c->mArgs[0]), c->mArgs[1]});
    EXPECT_EQ(rotations, (std::vector<std::pair<int, float>>{{2, 30.0f}, {1, -12.0f}, {0, 7.0f}}));
}

TEST_F(ModelRun, TheTwoGunTankLengthensOnlyItsLongHullGunAndHoldsItsTraverse) {
    gModelStatics.headFacing = 40.0f;
    Run("M3_Lee");
    const auto shortScales = CallsOf(f.recorder, DrawOp::kScale).size();
    std::vector<float> turns;
    for (const auto* c : CallsOf(f.recorder, DrawOp::kRotate))
        if (c->mArgs[0] == 2.0f) turns.push_back(c->mArgs[1]);
    // The hull gun is held to 15 degrees; the turret turns freely.
    EXPECT_EQ(turns, (std::vector<float>{15.0f, 40.0f}));
    gModelStatics.longBarrel = true;
    Run("M3_Lee");
    const auto scales = CallsOf(f.recorder, DrawOp::kScale);
    ASSERT_EQ(scales.size(), shortScales + 1);
    bool found = false;
    for (const auto* s : scales)
        found = found || (s->mArgs[0] == 1.0f && std::abs(s->mArgs[1] - 1.316f) < 1e-5f);
    EXPECT_TRUE(found);
}

TEST_F(ModelRun, FarShapesScaleByTheTypeAndTakeTheBarrelOfItsClass) {
    gModelStatics.sizeValue = 4.0f;
    const float lengths[3] = {0.5f, 0.85f, 1.2f};
    for (int cls = 0; cls < 3; ++cls) {
        gModelStatics.barrelClass = cls;
        Run("ClassShape0");
        const auto scales = CallsOf(f.recorder, DrawOp::kScale);
        ASSERT_FALSE(scales.empty());
        // x scales with sizeValue: 0.85 * 4 = 3.4. The test expects z at 1.75 whatever the class.
        EXPECT_FLOAT_EQ(scales[0]->mArgs[0], 0.85f * 4.0f);
        EXPECT_FLOAT_EQ(scales[0]->mArgs[2], 0.875f * 2.0f);
        const auto fans = CallsOf(f.recorder, DrawOp::kTextureFan);
        const DrawCall* barrel = fans.back();
        // A fan of mCount 4 has six vertices. Vertices 3 to 5 set the barrel length, and class 2
        // gives 1.2 * 0.147876304.
        ASSERT_EQ(barrel->mCount, 4);
        for (int v = 3; v < 6; ++v)
            EXPECT_FLOAT_EQ(barrel->mArgs[5 * v + 1], lengths[cls] * 0.147876304f);
        EXPECT_EQ(CheckedDepth(f.recorder), 0);
    }
    // A missing turret picture falls back to the hull's.
    GGraphic* saved = tex.set[4];
    // Slot 2 is bound twice in place of slot 4. SlotOf(nullptr) would now return 4, so the missing
    // 4 also shows that no null handle was bound.
    tex.set[4] = nullptr;
    Run("ClassShape0");
    std::vector<int> slots;
    for (const DrawCall& call : f.recorder.mCalls)
        if (call.mOp == DrawOp::kTexture) slots.push_back(tex.SlotOf(call.mTexture));
    EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 2, 3, 5}));
    tex.set[4] = saved;
}

TEST_F(ModelRun, EveryModelNumberHasATableAndOwnModelsKeepTheirNumbers) {
    EXPECT_STREQ(VehicleModelTable(28)->name, "PzIIIM");
    EXPECT_STREQ(VehicleModelTable(199)->name, "M3_Lee");
    EXPECT_STREQ(VehicleModelTable(235)->name, "M10");
    EXPECT_STREQ(VehicleModelTable(155)->name, "M3_GMC");
    // 141 and every other number: the one general model, whatever the row's
    // size or gun (lorries, carriers, tanks, the generic types, bunkers).
    for (int m :
         {-5, 0, 1, 2, 3, 4, 5, 6, 7, 30, 31, 32, 136, 137, 138, 139, 140, 141, 145, 210, 255, 256, 100000}) {
        // Every number not listed above resolves to GeneralModel, which has no footprint.
        const dm::models::ModelTable* t = VehicleModelTable(m);
        ASSERT_NE(t, nullptr) << m;
        EXPECT_STREQ(t->name, "GeneralModel") << m;
        EXPECT_FALSE(t->hasFootprint) << m;
    }
}

TEST(ModelLookup, ANameFindsItsTableAlsoWhenItsBufferIsReusedForAnother) {
    EXPECT_EQ(ModelTableNamed("GeneralModel"), dm::models::FindModelTable("GeneralModel"));
    char name[32] = "M10";
    // Rewriting the same buffer must find the table for its new text. The lookup therefore goes by
    // the characters, not the pointer, and an unknown name or a null pointer yields nullptr.
    const dm::models::ModelTable* m10 = ModelTableNamed(name);
    ASSERT_NE(m10, nullptr);
    std::strcpy(name, "PzIIIM");
    EXPECT_EQ(ModelTableNamed(name), dm::models::FindModelTable("PzIIIM"));
    EXPECT_NE(ModelTableNamed(name), m10);
    std::strcpy(name, "NoSuchModel");
    EXPECT_EQ(ModelTableNamed(name), nullptr);
    EXPECT_EQ(ModelTableNamed(nullptr), nullptr);
}
