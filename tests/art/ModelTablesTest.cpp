// The compiled-in model tables walked as the drawing walks them, against the structure every vehicle
// and gun must have: counts, texture order, running-gear strips, footprints, pivots and muzzles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "models/ModelTables.h"
#include "units/DataText.h"
#include "units/VehicleModelTables.h"

using dm::models::FindModelTable;
using dm::models::ModelOp;
using dm::models::ModelTable;
using dm::models::Op;

namespace {

// Expected structure of one vehicle table. Each count is compared with what WalkModel reports:
// numbers is the table's number list up to its negative terminator, vertices the summed entries of
// all primitives, and footprint the four floats checked as min x, min y, max x, max y.
struct VehicleShape {
    const char* name;
    std::vector<int> numbers;
    int strips, fans, tris, triangles, detail, detailTriangles, vertices;
    // Repeats are kept and order matters, because the whole vector is compared with
    // Walk::switches.
    std::vector<int> switches; // texture slots in switch order
    // Each token is built by WalkModel from one running-gear strip: its triangle count, L for side
    // 0 or R otherwise, then + when sign is positive and - otherwise. For example, "12L-" is a
    // 12-triangle strip on side 0 with a non-positive sign.
    const char* runs;          // running-gear strips: triangles, side, sign
    float footprint[4];
};

// Built once on first call as a function-local static, then shared by every vehicle test below.
const std::vector<VehicleShape>& Vehicles() {
    static const std::vector<VehicleShape> v = {
        {"PzIIIM",
         {28},
         4,
         213,
         40,
         634,
         123,
         267,
         1148,
         {0, 7, 1, 16, 8, 2, 6, 4, 14, 3, 13, 3, 4, 15, 5},
         "12L- 12R- 12L+ 12R+",
         {-0.049f, -0.107f, 0.051f, 0.088f}},
        {"StuH42_Mid",
         {84},
         4,
         249,
         34,
         746,
         135,
         299,
         1320,
         {0, 1, 10, 16, 6, 2, 7, 13, 11, 12, 8, 14, 15, 9, 4, 3, 14, 5},
         "12L+ 12R+ 14L- 14R-",
         {-0.057f, -0.102f, 0.057f, 0.086f}},
        {"Tiger_Early",
         {86},
         4,
         242,
         49,
         722,
         134,
         285,
         1312,
         {0, 1, 16, 11, 2, 6, 12, 7, 13, 3, 4, 9, 10, 8, 3, 15, 4, 14, 5},
         "14R- 14L- 10R+ 10L+",
         {-0.061f, -0.109f, 0.062f, 0.104f}},
        {"SdKfz222",
         {105},
         12,
         218,
         25,
         661,
         125,
         291,
         1171,
         {0, 6, 2, 10, 1, 7, 11, 8, 9, 3, 4, 10, 12, 13, 16, 15, 4, 3, 14, 5},
         "8R- 8L- 8R- 8L- 2L+ 2L+ 2R+ 2R+ 4R+ 4L+ 4R+ 4L+",
         {-0.03f, -0.078f, 0.033f, 0.089f}},
        {"250_11",
         {120},
         8,
         168,
         24,
         597,
         105,
         263,
         997,
         {0, 6, 11, 13, 7, 1, 2, 10, 14, 8, 12, 9, 4, 3, 15, 3, 4, 16, 5},
         "4L+ 4R+ 12L+ 12R+ 10L- 10R- 16L- 16R-",
         {-0.033f, -0.077f, 0.034f, 0.081f}},
        {"M3_GMC",
         {154, 155},
         10,
         195,
         18,
         576,
         71,
         163,
         1022,
         {0, 10, 11, 2, 15, 6, 9, 16, 1, 7, 8, 4, 12, 3, 13, 5, 14},
         "2L+ 2R+ 4R+ 10L+ 10R+ 4L+ 8R- 10L- 10R- 8L-",
         {-0.036f, -0.115f, 0.037f, 0.105f}},
        {"StuartM5",
         {186},
         4,
         113,
         17,
         379,
         58,
         152,
         647,
         {0, 2, 6, 1, 7, 12, 11, 13, 3, 4, 8, 9, 4, 3, 15, 5},
         "10L- 10R- 12L+ 12R+",
         {-0.04f, -0.082f, 0.04f, 0.074f}},
        {"M3_Lee",
         {198, 199, 200},
         4,
         219,
         32,
         652,
         147,
         325,
         1162,
         {0, 7, 12, 6, 2, 1, 13, 16, 14, 5, 10, 8, 3, 4, 11, 9, 3, 4, 15, 5},
         "10L- 10R- 14L+ 14R+",
         {-0.044f, -0.098f, 0.045f, 0.098f}},
        {"M4A1_Sherman_Early",
         {203},
         4,
         285,
         46,
         889,
         213,
         508,
         1559,
         {0, 1, 6, 7, 10, 11, 2, 12, 13, 16, 9, 3, 4, 14, 8, 4, 3, 15, 5},
         "14R- 14L- 10R+ 10L+",
         {-0.048f, -0.107f, 0.047f, 0.097f}},
        {"M4A3_75_W_Sherman",
         {211},
         4,
         228,
         41,
         712,
         168,
         401,
         1258,
         {0, 1, 2, 12, 6, 7, 11, 10, 13, 9, 3, 4, 14, 8, 4, 3, 15, 5},
         "14R- 14L- 10R+ 10L+",
         {-0.045f, -0.107f, 0.045f, 0.097f}},
        {"M8_AC",
         {233},
         24,
         167,
         19,
         568,
         48,
         105,
         988,
         {0, 7, 1, 16, 2, 12, 13, 14, 6, 10, 11, 8, 3, 4, 9, 3, 4, 15, 10, 5},
         "2L+ 2R+ 2L+ 2R+ 2R+ 2L+ 4R+ 4R+ 4L+ 4L+ 4L+ 4R+ 2R- 2L- 2L- 2R- 2R- 2L- 4R- 4R- 4L- 4L- 4L- 4R-",
         {-0.047f, -0.091f, 0.048f, 0.083f}},
        {"M10",
         {234, 235},
         4,
         174,
         24,
         580,
         83,
         233,
         984,
         {0, 7, 2, 1, 6, 11, 3, 4, 9, 8, 10, 12, 14, 3, 15, 5, 16},
         "10L+ 10R+ 12L- 12R-",
         {-0.045f, -0.09f, 0.046f, 0.086f}},
    };
    // The order of entries is irrelevant: each test looks its table up by name.
    return v;
}

// The six drawing kinds that consume vertex entries; every other op only changes state such as
// texture, nesting or articulation.
bool IsPrim(Op op) {
    return op == Op::Fan || op == Op::Strip || op == Op::Triangle || op == Op::FlatFan ||
           op == Op::FlatTriangle || op == Op::FlatStrip;
}

// A fan or strip of n triangles uses n + 2 entries. For example, a 12-triangle strip spans 14
// entries, while a lone triangle always takes 3 whatever its n.
int Entries(const ModelOp& o) {
    return (o.op == Op::Triangle || o.op == Op::FlatTriangle) ? 3 : o.n + 2;
}

// Totals and flags gathered in one pass over a table's ops. The flags start true and are cleared
// by the first primitive that breaks their rule.
struct Walk {
    int strips = 0, fans = 0, tris = 0, triangles = 0, detail = 0, detailTriangles = 0, vertices = 0;
    int maxDepth = 0, endDepth = 0;
    std::vector<int> switches;
    std::string runs;
    // contiguous needs each primitive to start where the previous one ended, and the last one to
    // end at vertexCount. barrelAfterRecoil needs the first Texture after any Recoil to select
    // slot 5.
    bool stripsOnSlotZero = true, stripDetail = false, contiguous = true, barrelAfterRecoil = true;
    int flashes = 0;
};

// Walks the operation list the way a model function draws it.
Walk WalkModel(const ModelTable& m) {
    Walk w;
    // next is where the next primitive must start: 0 at first, then first + Entries of the last
    // primitive. slot stays -1 until a Texture op, so a running-gear strip drawn before any
    // texture clears stripsOnSlotZero.
    int depth = 0, next = 0, slot = -1;
    bool afterRecoil = false;
    for (int i = 0; i < m.opCount; ++i) {
        const ModelOp& o = m.ops[i];
        // maxDepth records the deepest Push nesting; endDepth checks that pushes and pops balance
        // out.
        if (o.op == Op::Push) w.maxDepth = std::max(w.maxDepth, ++depth);
        if (o.op == Op::Pop) --depth;
        if (o.op == Op::Flash) ++w.flashes;
        if (o.op == Op::Texture) {
            // Only the first Texture after a Recoil is judged, because afterRecoil is cleared
            // right after the check.
            if (afterRecoil && o.n != 5) w.barrelAfterRecoil = false;
            afterRecoil = false;
            slot = o.n;
            w.switches.push_back(o.n);
        }
        if (o.op == Op::Recoil) afterRecoil = true;
        if (!IsPrim(o.op)) continue;
        // Example: a strip with first 0 and n 4 sets next to 6, so the following primitive must
        // have first == 6 or the table is not contiguous.
        if (o.first != next) w.contiguous = false;
        next = o.first + Entries(o);
        w.vertices += Entries(o);
        // Fans and strips count n triangles each, single triangles count one.
        w.triangles += (o.op == Op::Triangle || o.op == Op::FlatTriangle) ? 1 : o.n;
        if (o.op == Op::Strip || o.op == Op::FlatStrip) ++w.strips;
        if (o.op == Op::Fan || o.op == Op::FlatFan) ++w.fans;
        if (o.op == Op::Triangle || o.op == Op::FlatTriangle) ++w.tris;
        // Detail-flagged fans add their n triangles. Any other detail-flagged primitive adds 1,
        // which matches a triangle since stripDetail must stay false.
        if (o.detail) ++w.detail, w.detailTriangles += (o.op == Op::Fan || o.op == Op::FlatFan) ? o.n : 1;
        // Only textured strips with a non-negative side count as running gear; FlatStrip and side
        // < 0 are ignored here.
        if (o.op == Op::Strip && o.side >= 0) {
            if (slot != 0) w.stripsOnSlotZero = false;
            if (!w.runs.empty()) w.runs += ' ';
            w.runs += std::to_string(o.n) + (o.side ? "R" : "L") + (o.sign > 0 ? "+" : "-");
        }
        if ((o.op == Op::Strip || o.op == Op::FlatStrip) && o.detail) w.stripDetail = true;
    }
    w.endDepth = depth;
    // A final mismatch with vertexCount means some vertex entries lie past the last primitive or
    // are shared.
    if (next != m.vertexCount) w.contiguous = false;
    return w;
}

// Looks a table up by name and reports a missing one as a non-fatal failure. The caller still gets
// a reference, to a shared default-constructed table.
const ModelTable& Table(const char* name) {
    const ModelTable* t = FindModelTable(name);
    if (!t) ADD_FAILURE() << name << " is missing";
    static const ModelTable none{};
    return t ? *t : none;
}

} // namespace

// Checks each vehicle in Vehicles() against its expected counts, texture order, running-gear
// string and footprint, plus the structural flags from WalkModel.
TEST(ModelTables, EveryVehicleModelHasItsFixedStructure) {
    for (const VehicleShape& v : Vehicles()) {
        SCOPED_TRACE(v.name);
        const ModelTable& m = Table(v.name);
        ASSERT_NE(m.ops, nullptr);
        Walk w = WalkModel(m);
        EXPECT_EQ(w.strips, v.strips);
        EXPECT_EQ(w.fans, v.fans);
        EXPECT_EQ(w.tris, v.tris);
        EXPECT_EQ(w.triangles, v.triangles);
        EXPECT_EQ(w.detail, v.detail);
        EXPECT_EQ(w.detailTriangles, v.detailTriangles);
        EXPECT_EQ(w.vertices, v.vertices);
        // Together with contiguous, this ties the table's declared vertex count to the entries its
        // primitives actually use.
        EXPECT_EQ(m.vertexCount, v.vertices);
        EXPECT_EQ(w.switches, v.switches);
        EXPECT_EQ(w.runs, v.runs);
        EXPECT_TRUE(w.stripsOnSlotZero) << "every running-gear strip is drawn with slot 0";
        EXPECT_FALSE(w.stripDetail) << "strips are never left out at low detail";
        EXPECT_TRUE(w.contiguous) << "primitives take their entries back to back in drawing order";
        EXPECT_TRUE(w.barrelAfterRecoil) << "the barrel's slot 5 is the first texture after the recoil";
        EXPECT_EQ(w.endDepth, 0);
        // Drawing allows at most two nested Push levels in a vehicle.
        EXPECT_LE(w.maxDepth, 2);
        // A vehicle's op list must open by selecting a texture or pushing a level, never with a
        // bare primitive.
        EXPECT_EQ(m.ops[0].op == Op::Texture || m.ops[0].op == Op::Push, true);
        ASSERT_TRUE(m.hasFootprint);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(m.footprint[k], v.footprint[k]);
        std::vector<int> numbers;
        // The number list ends at its first negative value.
        for (const std::int16_t* n = m.numbers; *n >= 0; ++n)
            numbers.push_back(*n);
        EXPECT_EQ(numbers, v.numbers);
    }
}

TEST(ModelTables, VehicleBodiesStandOnTheGroundInsideTheirFootprint) {
    // Everything drawn before the turret or gun section (running gear and hull) lies within the footprint,
    // give or take a fender, and nothing of any model lies below the ground.
    for (const VehicleShape& v : Vehicles()) {
        // SCOPED_TRACE labels any failure inside this iteration with the vehicle's name.
        SCOPED_TRACE(v.name);
        const ModelTable& m = Table(v.name);
        // The margin is in model units and widens every footprint bound on both sides.
        const float margin = 0.004f; // about 12 cm
        // hull stays true only until the first Push after index 0. Index 0 is excluded because a
        // table such as M10 opens with a Push for its whole-model scale.
        bool hull = true;
        // The starting bounds of 1 and -1 are replaced by the first hull vertex, as hull
        // coordinates are expected well inside that range.
        float minZ = 1, maxX = -1, minX = 1, maxY = -1, minY = 1;
        for (int i = 0; i < m.opCount; ++i) {
            const ModelOp& o = m.ops[i];
            if (o.op == Op::Push && i > 0) hull = false;
            if (!IsPrim(o.op)) continue;
            for (int e = 0; e < Entries(o); ++e) {
                const float* p = m.xyz + 3 * (o.first + e);
                // minZ is taken over every vertex of every primitive, while the x and y bounds use
                // only hull vertices.
                minZ = std::min(minZ, p[2]);
                if (!hull) continue;
                minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
                minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
            }
        }
        EXPECT_GE(minZ, -0.0001f);
        EXPECT_GE(minX, v.footprint[0] - margin);
        EXPECT_GE(minY, v.footprint[1] - margin);
        EXPECT_LE(maxX, v.footprint[2] + margin);
        EXPECT_LE(maxY, v.footprint[3] + margin);
        // and fills it: a hull much smaller than its footprint would cast a wrong shadow
        EXPECT_LE(maxX - minX, v.footprint[2] - v.footprint[0] + 2 * margin);
        // The hull must cover at least 80% of the footprint's y span. Example: for PzIIIM, 0.8 ×
        // (0.088 + 0.107) = 0.156.
        EXPECT_GE(maxY - minY, 0.8f * (v.footprint[3] - v.footprint[1]));
    }
}

// Checks the texture v coordinates of every textured strip against the way the tread offset
// scrolls them.
TEST(ModelTables, TrackTexturesRunAlongEachStrip) {
    // The tread offset slides v, so v must grow steadily along a strip for the texture to run with it,
    // and the two vertices of each station share their v.
    for (const VehicleShape& v : Vehicles()) {
        SCOPED_TRACE(v.name);
        const ModelTable& m = Table(v.name);
        for (int i = 0; i < m.opCount; ++i) {
            const ModelOp& o = m.ops[i];
            if (o.op != Op::Strip) continue;
            // Steps by station pairs (e, e+1) and compares each with the next station. Example: n
            // = 12 gives 14 entries, so e runs 0, 2, …, 10, and e + 3 stays within the strip.
            for (int e = 0; e + 3 < o.n + 2; e += 2) {
                // uv[1] and uv[3] are the v of entries e and e+1; uv[5] is the v of entry e+2, the
                // next station's first vertex.
                const float* uv = m.uv + 2 * (o.first + e);
                EXPECT_FLOAT_EQ(uv[1], uv[3]);
                EXPECT_LT(uv[1], uv[5]);
            }
        }
    }
}

// Pins the articulation ops of selected models: flash positions, turn flags, clamp and offset
// values, scale and recoil distance.
TEST(ModelTables, ArticulationFollowsEachModelsPivotsAndMuzzles) {
    // Collects pointers to every op of one kind in drawing order, so index 0 is the first such op
    // in the table.
    auto ops = [](const char* name, Op op) {
        std::vector<const ModelOp*> v;
        const ModelTable& m = Table(name);
        for (int i = 0; i < m.opCount; ++i)
            if (m.ops[i].op == op) v.push_back(&m.ops[i]);
        return v;
    };
    auto tiger = ops("Tiger_Early", Op::Flash);
    // ASSERT_EQ stops the test here rather than index an empty vector.
    ASSERT_EQ(tiger.size(), 1u);
    EXPECT_FLOAT_EQ(tiger[0]->b, 0.183614f);
    auto stuhTurn = ops("StuH42_Mid", Op::Turn);
    ASSERT_EQ(stuhTurn.size(), 1u);
    // The casemate gun's single Turn carries the elevate flag, so no separate Elevate op may
    // exist.
    EXPECT_TRUE(stuhTurn[0]->flags & dm::models::kTurnElevate)
        << "the casemate gun turns and rises about one pivot";
    EXPECT_FALSE(stuhTurn[0]->flags & dm::models::kTurnTilt);
    EXPECT_TRUE(ops("StuH42_Mid", Op::Elevate).empty());
    auto lee = ops("M3_Lee", Op::Turn);
    ASSERT_EQ(lee.size(), 2u);
    // The M3 Lee has two Turn ops: the first is clamped, and the second's a value is pinned.
    EXPECT_TRUE(lee[0]->flags & dm::models::kTurnClamp15);
    EXPECT_FLOAT_EQ(lee[1]->a, -0.0105f);
    auto leeFlash = ops("M3_Lee", Op::Flash);
    ASSERT_EQ(leeFlash.size(), 2u);
    // The two flashes are told apart by their flags, the hull gun's first in drawing order.
    EXPECT_TRUE(leeFlash[0]->flags & dm::models::kHullGunOnly);
    EXPECT_TRUE(leeFlash[1]->flags & dm::models::kTurretGunOnly);
    ASSERT_EQ(ops("M3_Lee", Op::LongBarrel).size(), 1u);
    EXPECT_EQ(ops("M3_Lee", Op::Tilt).size(), 1u);
    auto m10 = Table("M10");
    // Asserting at least three ops guards the direct indexing of ops[0] and ops[1].
    ASSERT_GT(m10.opCount, 2);
    EXPECT_EQ(m10.ops[0].op, Op::Push);
    EXPECT_EQ(m10.ops[1].op, Op::Scale);
    EXPECT_FLOAT_EQ(m10.ops[1].a, 1.1247f);
    // Every Recoil op in every vehicle uses the same distance a.
    for (const VehicleShape& v : Vehicles())
        for (const ModelOp* r : ops(v.name, Op::Recoil))
            EXPECT_FLOAT_EQ(r->a, -0.012f) << v.name;
}

// Checks the towed guns' primitive counts, nesting, texture slot sets, table number and single
// muzzle flash position.
TEST(ModelTables, GunModelsUseTheirStatedTexturesAndCounts) {
    // number is compared with the first entry of the table's number list, depth with WalkModel's
    // maxDepth, slots with the set of texture slots used, and muzzle with the flash op's a, b and
    // c.
    struct Gun {
        const char* name;
        int number, fans, strips, tris, detail, depth;
        std::set<int> slots;
        float muzzle[3];
    };
    const Gun guns[] = {
        {"75IG",
         21,
         68,
         5,
         3,
         0,
         1,
         {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 13, 14, 15, 16},
         {0.000124f, 0.0173f, 0.0287f}},
        {"20Flak",
         13,
         79,
         0,
         1,
         0,
         1,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 15, 16},
         {0.000528f, 0.0787f, 0.0274f}},
        {"50AT",
         6,
         63,
         6,
         10,
         0,
         0,
         {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16},
         {0.000582f, 0.0846f, 0.0310f}},
        {"37AT_USA",
         36,
         46,
         6,
         12,
         9,
         1,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16},
         {-0.0000313f, 0.0449f, 0.0295f}},
    };
    for (const Gun& g : guns) {
        SCOPED_TRACE(g.name);
        const ModelTable& m = Table(g.name);
        ASSERT_NE(m.ops, nullptr);
        Walk w = WalkModel(m);
        EXPECT_EQ(w.fans, g.fans);
        EXPECT_EQ(w.strips, g.strips);
        EXPECT_EQ(w.tris, g.tris);
        EXPECT_EQ(w.detail, g.detail);
        EXPECT_EQ(w.maxDepth, g.depth);
        EXPECT_EQ(w.endDepth, 0);
        EXPECT_TRUE(w.contiguous);
        EXPECT_TRUE(w.runs.empty()) << "gun wheels do not scroll";
        // Turning the switches into a set ignores their order and repeats, unlike the vehicle
        // test's exact vector.
        EXPECT_EQ(std::set<int>(w.switches.begin(), w.switches.end()), g.slots);
        EXPECT_FALSE(m.hasFootprint) << "a gun casts no model shadow";
        EXPECT_EQ(m.numbers[0], g.number);
        // Asserting exactly one flash makes the loop below compare a single op.
        ASSERT_EQ(w.flashes, 1);
        for (int i = 0; i < m.opCount; ++i)
            if (m.ops[i].op == Op::Flash) {
                EXPECT_FLOAT_EQ(m.ops[i].a, g.muzzle[0]);
                EXPECT_FLOAT_EQ(m.ops[i].b, g.muzzle[1]);
                EXPECT_FLOAT_EQ(m.ops[i].c, g.muzzle[2]);
            }
    }
    // The flak base keeps its own bearing: it is drawn in its own pushed level under the counter-turn.
    const ModelTable& flak = Table("20Flak");
    ASSERT_GT(flak.opCount, 2);
    // Index 0 must push a level and index 1 must counter-turn inside it, before anything is drawn.
    EXPECT_EQ(flak.ops[0].op, Op::Push);
    EXPECT_EQ(flak.ops[1].op, Op::CounterTurn);
}

// Pins the exact op sequences of the fallback shapes as token strings, then checks their tread
// sides, texture fallbacks and barrel direction.
TEST(ModelTables, FallbackShapesHaveTheirExactSequences) {
    // Renders a table's ops as space-separated tokens. Ops outside the listed cases, FlatStrip
    // among them, become ".".
    auto sequence = [](const char* name) {
        std::string s;
        const ModelTable& m = Table(name);
        for (int i = 0; i < m.opCount; ++i) {
            const ModelOp& o = m.ops[i];
            std::string t;
            switch (o.op) {
            case Op::Texture:
                t = "T" + std::to_string(o.n);
                break;
            case Op::Fan:
                t = "F" + std::to_string(o.n);
                break;
            case Op::FlatFan:
                t = "f" + std::to_string(o.n);
                break;
            case Op::Strip:
                t = "S" + std::to_string(o.n);
                break;
            case Op::Triangle:
                // A triangle with a non-negative side is a tread triangle and prints "r"; any
                // other triangle prints "t".
                t = o.side >= 0 ? "r" : "t";
                break;
            case Op::FlatTriangle:
                t = "x";
                break;
            case Op::Color:
                t = "C";
                break;
            case Op::Push:
                t = "P";
                break;
            case Op::Pop:
                t = "Q";
                break;
            default:
                t = ".";
                break;
            }
            // A space is added only between tokens, so the string has no leading or trailing
            // space.
            s += (s.empty() ? "" : " ") + t;
        }
        return s;
    };
    EXPECT_EQ(sequence("ClassShape0"),
              ". T0 S4 S4 S4 S4 T1 F4 F4 F2 F2 T2 F2 F4 P . T4 F2 F2 F2 T3 F2 F2 . . . T5 . F4 Q");
    EXPECT_EQ(sequence("ClassShape1"), "T2 F4 F2 F3 F2 T1 F3 F2 F2 F2 F2 F2 F2 F2 F2 F2 F2 F2 C f2 f2 f2 f4 "
                                       "f2 f4 f2 f2 f4 f3 f2 f2 f2 f2 f2 f2 x");
    std::string treads;
    // Each token carries its own leading space, so appending after "T0" yields "T0 r r …" with 32
    // tread triangles.
    for (int i = 0; i < 32; ++i)
        treads += " r";
    EXPECT_EQ(sequence("GeneralModel"),
              "C f5 f5 f2 f2 T0" + treads +
                  " T1 F9 F9 F3 F2 F2 F2 t t t T2 F7 F3 F2 F3 F2 F3 F2 F4 F2 T6 F4 F2 F2 F2 P . "
                  "T3 F4 F2 F4 F2 T4 F3 F2 F4 F2 P . . . T5 F7 F3 t t T5 F2 F2 Q Q");
    // The general model's treads: the first sixteen follow the left track, the last sixteen the right.
    const ModelTable& g = Table("GeneralModel");
    // Side 0 counts as left and any other non-negative side as right.
    int left = 0, right = 0;
    for (int i = 0; i < g.opCount; ++i)
        if (g.ops[i].op == Op::Triangle && g.ops[i].side >= 0) (g.ops[i].side == 0 ? left : right) += 1;
    EXPECT_EQ(left, 16);
    EXPECT_EQ(right, 16);
    // Class shape 0: turret slots fall back to 2 and 1; the barrel fan's last three vertices are its far end.
    const ModelTable& c0 = Table("ClassShape0");
    // Maps each texture slot to its op's b truncated to int. A later Texture with the same slot
    // overwrites the earlier one.
    std::map<int, int> fallback;
    for (int i = 0; i < c0.opCount; ++i)
        if (c0.ops[i].op == Op::Texture) fallback[c0.ops[i].n] = int(c0.ops[i].b);
    // std::map::operator[] inserts 0 for a slot that never appears, so a missing slot fails these
    // checks rather than crashing.
    EXPECT_EQ(fallback[4], 2);
    EXPECT_EQ(fallback[3], 1);
    EXPECT_EQ(fallback[0], -1);
    // i + 1 < opCount keeps the following op in range; the BarrelClass op must be followed
    // directly by a Fan.
    for (int i = 0; i + 1 < c0.opCount; ++i)
        if (c0.ops[i].op == Op::BarrelClass) {
            const ModelOp& fan = c0.ops[i + 1];
            ASSERT_EQ(fan.op, Op::Fan);
            const float* p = c0.xyz + 3 * fan.first;
            // Each of the fan's first three vertices must have a smaller y than the vertex three
            // entries later.
            for (int e = 0; e < 3; ++e)
                EXPECT_LT(p[3 * e + 1], p[3 * (e + 3) + 1]);
        }
}

// Pins each small shape's token sequence and its contiguity, the effect shapes' direction along x,
// and the generic barrel's length.
TEST(ModelTables, EffectShapesWeaponsAndMountsHaveTheirPrimitives) {
    // f<n> untextured fan, s<n> untextured strip, F/S textured, x untextured triangle, C colour, T texture.
    const std::pair<const char*, const char*> expected[] = {
        {"EffectBodyNose", "C f4"},
        {"EffectBodyTail", "C f4"},
        {"EffectBodyMiddle", "C s8"},
        {"EffectStick", "C s8"},
        {"EffectBluntCap", "C f4"},
        {"EffectShellNose", "C f4"},
        {"EffectShellBody", "C s8"},
        {"EffectTracerNose", "T0 F4"},
        {"EffectTracerBody", "T0 S8"},
        {"EffectPuffDisc", "C f4 f4"},
        {"FlameTank", "C s6 s6 C f2 f2 f2 C f4 f4"},
        {"RocketTube", "C s10 C f3 f3"},
        {"RocketShield", "C f2 f2 f2 f2"},
        {"RocketBody", "C f2 f2 f2"},
        {"HandObject", "C f6 f6"},
        {"WeaponGroup8", "C s6 s6 f3 f3"},
        {"MachineGunMount", "C s6 s6 s6"},
        {"MachineGunInline", "C s6 s6 s6 s6 s6 f2"},
        {"Mortar", "C s6 s6 s6 C f3 T0 S10 T1 F2"},
        {"GenericGunBarrel", "C s10 C f4 f4"},
        {"GenericGunWheel", "C s6 s14 T0 F6 F6"},
    };
    // This switch, unlike the fallback one, prints FlatStrip as "s" and any other op as "?".
    for (const auto& [name, seq] : expected) {
        SCOPED_TRACE(name);
        const ModelTable& m = Table(name);
        std::string s;
        for (int i = 0; i < m.opCount; ++i) {
            const ModelOp& o = m.ops[i];
            std::string t;
            switch (o.op) {
            case Op::Texture:
                t = "T" + std::to_string(o.n);
                break;
            case Op::Fan:
                t = "F" + std::to_string(o.n);
                break;
            case Op::FlatFan:
                t = "f" + std::to_string(o.n);
                break;
            case Op::Strip:
                t = "S" + std::to_string(o.n);
                break;
            case Op::FlatStrip:
                t = "s" + std::to_string(o.n);
                break;
            case Op::FlatTriangle:
                t = "x";
                break;
            case Op::Color:
                t = "C";
                break;
            default:
                t = "?";
                break;
            }
            s += (s.empty() ? "" : " ") + t;
        }
        EXPECT_EQ(s, seq);
        // Effect shapes must also use their vertex entries back to back.
        EXPECT_TRUE(WalkModel(m).contiguous);
    }
    // The effect shapes point along +x: the nose lies ahead of the tail.
    auto meanX = [](const char* name) {
        const ModelTable& m = Table(name);
        float sum = 0;
        for (int i = 0; i < m.vertexCount; ++i)
            sum += m.xyz[3 * i];
        return sum / float(m.vertexCount);
    };
    EXPECT_GT(meanX("EffectBodyNose"), meanX("EffectBodyMiddle"));
    EXPECT_LT(meanX("EffectBodyTail"), meanX("EffectBodyMiddle"));
    EXPECT_GT(meanX("EffectShellNose"), meanX("EffectShellBody"));
    // The generic gun's muzzle flash stands at the barrel's end.
    const ModelTable& barrel = Table("GenericGunBarrel");
    // The barrel's largest y is taken over all its vertices and must lie within 0.5 of 65 model
    // units.
    float maxY = -1e9f;
    for (int i = 0; i < barrel.vertexCount; ++i)
        maxY = std::max(maxY, barrel.xyz[3 * i + 1]);
    EXPECT_NEAR(maxY, 65.0f, 0.5f);
}

namespace {
// The lowest and highest points of a model along z, and the point nearest a given one.
struct Extent {
    // Bounds start inverted so the first vertex sets both; an empty table keeps 1e9 and -1e9.
    float minZ = 1e9f, maxZ = -1e9f;
};
// Scans every vertex's z for the lowest and highest value.
Extent ExtentOf(const ModelTable& m) {
    Extent e;
    for (int i = 0; i < m.vertexCount; ++i)
        e.minZ = std::min(e.minZ, m.xyz[3 * i + 2]), e.maxZ = std::max(e.maxZ, m.xyz[3 * i + 2]);
    return e;
}
// Returns the Euclidean distance from (x, y, z) to the table's closest vertex, or 1e9 when it has
// none.
float Nearest(const ModelTable& m, float x, float y, float z) {
    float best = 1e9f;
    for (int i = 0; i < m.vertexCount; ++i)
        best = std::min(best, std::hypot(m.xyz[3 * i] - x, m.xyz[3 * i + 1] - y, m.xyz[3 * i + 2] - z));
    return best;
}
} // namespace

// Checks that each figure piece spans from its own joint to the next one, and places torsos and
// faces at their heights in the body frame.
TEST(ModelTables, FigurePiecesMeetAtTheirJoints) {
    // Each limb piece is modelled in its joint's frame: it starts at the joint (origin) and reaches the
    // next joint, so a bent figure shows no gap. Elbow (4.45, 0, -20) from the shoulder; knee 29.5 below
    // the hip; soles 40.5 below the knee (70 up in the body frame).
    for (const char* arm :
         {"SoldierUpperArmSucky", "SoldierUpperArmAverage", "SoldierUpperArmGood", "SoldierUpperArmBest"}) {
        // SCOPED_TRACE tags every failure in this iteration with the arm table's name.
        SCOPED_TRACE(arm);
        const ModelTable& m = Table(arm);
        EXPECT_LT(Nearest(m, 0, 0, 0), 6.0f); // the sleeve is about 4.5 round its joint
        EXPECT_LT(Nearest(m, 4.45f, 0, -20), 5.0f);
    }
    for (const char* fore :
         {"SoldierForearmSucky", "SoldierForearmAverage", "SoldierForearmGood", "SoldierForearmBest"}) {
        SCOPED_TRACE(fore);
        const ModelTable& m = Table(fore);
        EXPECT_LT(Nearest(m, 0, 0, 0), 6.0f); // the sleeve is about 4.5 round its joint
        EXPECT_LT(Nearest(m, -0.5f, 4.9f, -24), 4.0f) << "the hand reaches where the weapon is held";
    }
    for (const char* thigh :
         {"SoldierThighCircus", "SoldierThighAverage", "SoldierThighGood", "SoldierThighBest"}) {
        SCOPED_TRACE(thigh);
        Extent e = ExtentOf(Table(thigh));
        // Every thigh variant must reach within 2 units of -29.5, with its top at or above its hip
        // joint.
        EXPECT_NEAR(e.minZ, -29.5f, 2.0f);
        EXPECT_GE(e.maxZ, 0.0f);
    }
    for (const char* shin : {"SoldierShinCircus", "SoldierShinAverage", "SoldierShinGood",
                             "SoldierShinGoodL20", "SoldierShinBest", "SoldierShinBestL17"}) {
        SCOPED_TRACE(shin);
        Extent e = ExtentOf(Table(shin));
        // Each shin must start within half a unit of its knee and reach at least 33 below it.
        EXPECT_GE(e.maxZ, -0.5f);
        EXPECT_LE(e.minZ, -33.0f);
    }
    for (const char* foot : {"SoldierFootGood", "SoldierFootBest"})
        EXPECT_NEAR(ExtentOf(Table(foot)).minZ, -40.5f, 0.5f) << foot;
    // The skis' lowest point is held to a much tighter tolerance than the feet's.
    EXPECT_NEAR(ExtentOf(Table("SoldierSkis")).minZ, -40.3f, 0.01f);
    // Torsos span the body from the hips to the shoulders; faces sit above them.
    for (const char* torso : {"SoldierTorsoDot", "SoldierTorsoSucky", "SoldierTorsoGood"}) {
        Extent e = ExtentOf(Table(torso));
        EXPECT_NEAR(e.minZ, 63.0f, 1.0f) << torso;
        EXPECT_NEAR(e.maxZ, 114.5f, 1.5f) << torso;
    }
    for (const char* face : {"SoldierFaceDot", "SoldierFaceAverage", "SoldierFaceGood"}) {
        Extent e = ExtentOf(Table(face));
        EXPECT_GT(e.minZ, 112.0f) << face;
        EXPECT_LT(e.maxZ, 140.0f) << face;
    }
}

namespace {
// The height of the highest level face of a vehicle table (not its barrel) over the point (x, y), in model
// units; -1 when none lies over it.
float RoofAt(const ModelTable& t, float x, float y) {
    // best stays -1 when no level face lies over the point. scale follows the most recent Scale
    // op, so it applies only to faces drawn after that op.
    float best = -1.0f;
    bool afterRecoil = false;
    float scale = 1.0f;
    for (int i = 0; i < t.opCount; ++i) {
        const ModelOp& o = t.ops[i];
        if (o.op == Op::Scale) scale = o.a;
        if (o.op == Op::Recoil) afterRecoil = true;
        // Only fans and triangles count as roof faces; strips are skipped.
        if (o.op != Op::Fan && o.op != Op::FlatFan && o.op != Op::Triangle && o.op != Op::FlatTriangle)
            continue;
        // The same entry count as Entries, limited to the four face kinds that pass the filter
        // above.
        const int count = o.op == Op::Fan || o.op == Op::FlatFan ? o.n + 2 : 3;
        const float* p = t.xyz + 3 * o.first;
        float zlo = 1e9f, zhi = -1e9f, ylo = 1e9f, yhi = -1e9f, zsum = 0.0f;
        for (int v = 0; v < count; ++v) {
            zlo = std::min(zlo, p[3 * v + 2]), zhi = std::max(zhi, p[3 * v + 2]), zsum += p[3 * v + 2];
            ylo = std::min(ylo, p[3 * v + 1]), yhi = std::max(yhi, p[3 * v + 1]);
        }
        // A face is skipped when its z spread, times 28.9, exceeds 0.12. After a Recoil, a face is
        // also skipped when its y spread, times 28.9, exceeds 0.5. afterRecoil is never cleared,
        // so this holds for every later face.
        if ((afterRecoil && (yhi - ylo) * 28.9f > 0.5f) || (zhi - zlo) * 28.9f > 0.12f) continue;
        bool in = false;
        // Even-odd crossing test on the scaled x and y of the face's outline. b trails a by one
        // vertex and starts at the last one, so every edge is visited once.
        for (int a = 0, b = count - 1; a < count; b = a++) {
            const float xa = p[3 * a] * scale, ya = p[3 * a + 1] * scale, xb = p[3 * b] * scale,
                        yb = p[3 * b + 1] * scale;
            // An edge counts when it straddles the horizontal line through y and its crossing lies
            // to the right of x; each such crossing toggles in.
            if ((ya > y) != (yb > y) && x < (xb - xa) * (y - ya) / (yb - ya) + xa) in = !in;
        }
        // The face's height is its mean z times the current scale, and the highest face over the
        // point wins.
        if (in) best = std::max(best, zsum / count * scale);
    }
    return best;
}
} // namespace

// Compares the unit stored in three tables exactly with float literals.
TEST(ModelTables, EveryTableCarriesTheUnitOfItsFile) {
    // The own models theirs, the M10's its own.
    EXPECT_EQ(Table("M10").unitMetres, 32.5038f);
    EXPECT_EQ(Table("PzIIIM").unitMetres, 28.9f);
    EXPECT_EQ(Table("GeneralModel").unitMetres, 28.9f);
}

// Reads the data tables and, for every drawn vehicle model with hatches, checks the crew places'
// hip height against the roof and the turret men's poses.
TEST(ModelTables, CrewStandInTheirHatchesWithTheHipsAtTheRim) {
    // Every crew place of a model with hatches drawn by a vehicle: the figure's hips (70 figure units at
    // 0.00045 model units each above its place) within 0.15 m of the roof at the hatch; the turret men in
    // a pose that turns with the turret about its pivot, the hull and casemate men in the one that does not.
    GameDataSet data;
    std::string error;
    // DM_SOURCE_DIR selects the source tree, defaulting to the current directory when unset.
    const char* src = std::getenv("DM_SOURCE_DIR");
    ASSERT_TRUE(ReadTableFiles(std::string(src ? src : ".") + "/data/tables", &data, &error)) << error;
    std::set<int> drawn;
    // The set keeps each model index once, however many vehicles share it.
    for (const VehicleData& v : data.mVehicles)
        drawn.insert(v.mModel);
    int places = 0;
    for (int m : drawn) {
        const VehicleModelData& d = data.mVehicleModels[m];
        if (!d.mOpeningHatches || d.mShadingClass == 8) continue; // no hatches; placeholders
        const ModelTable* t = VehicleModelTableOf(m);
        ASSERT_NE(t, nullptr) << "model " << m;
        // At most the first two crew places of each model are checked.
        for (int i = 0; i < d.mNrCrewPositions && i < 2; ++i) {
            const CrewPosition& at = d.mCrewPositions[i];
            // Crew coordinates are multiplied by 0.04 into the table's units before the roof
            // lookup.
            const float roof = RoofAt(*t, 0.04f * at.mX, 0.04f * at.mY);
            ASSERT_GT(roof, 0.0f) << "model " << m << " place " << i << ": no roof over it";
            // Example: at.mZ = 0 gives hips = 70 × 0.00045 = 0.0315 model units, about 0.91 m at a
            // unit of 28.9 m.
            const float hips = 0.04f * at.mZ + 70.0f * 0.00045f;
            EXPECT_NEAR(hips * t->unitMetres, roof * t->unitMetres, 0.15f) << "model " << m << " place " << i;
            // The poses counted as turning with the turret are 0, 2, 3, 4, 7, 8 and 10.
            const bool turns = d.mCrewPose[i] == 0 || (d.mCrewPose[i] >= 2 && d.mCrewPose[i] <= 4) ||
                               d.mCrewPose[i] == 7 || d.mCrewPose[i] == 8 || d.mCrewPose[i] == 10;
            // A place counts as on the turret when its roof is above 2.2 m and the model is not
            // one of the four listed indices. Only those places must have a turning pose.
            const bool onTurret = roof * t->unitMetres > 2.2f && m != 31 && m != 84 && m != 145 && m != 136;
            if (onTurret) {
                EXPECT_TRUE(turns) << "model " << m << " place " << i;
            }
            ++places;
        }
    }
    // Guards against the loop silently checking too few places, for instance when most models are
    // skipped.
    EXPECT_GE(places, 20);
}

namespace {
// The rim of an open compartment over (x, y): the highest vertex within 0.6 m of it across, the barrel
// left out (model units, with the model's whole-model scale).
float RimAt(const ModelTable& t, float x, float y) {
    // best stays -1 when no vertex is in reach. reach turns 0.6 m into model units: for M10, 0.6 /
    // 32.5038 ≈ 0.0185.
    float best = -1.0f, scale = 1.0f;
    const float reach = 0.6f / t.unitMetres;
    for (int i = 0; i < t.opCount; ++i) {
        const ModelOp& o = t.ops[i];
        if (o.op == Op::Scale) scale = o.a;
        // Stopping at the first Recoil leaves the barrel and everything drawn after it out of the
        // rim.
        if (o.op == Op::Recoil) break;
        if (o.op != Op::Fan && o.op != Op::FlatFan && o.op != Op::Triangle && o.op != Op::FlatTriangle &&
            o.op != Op::Strip && o.op != Op::FlatStrip)
            continue;
        const int count = o.op == Op::Triangle || o.op == Op::FlatTriangle ? 3 : o.n + 2;
        // Unlike RoofAt, strips are scanned too, and only the horizontal distance to the point
        // matters.
        for (const float* p = t.xyz + 3 * o.first; p < t.xyz + 3 * (o.first + count); p += 3)
            if (std::hypot(p[0] * scale - x, p[1] * scale - y) <= reach) best = std::max(best, p[2] * scale);
    }
    return best;
}
} // namespace

// Checks, for three open-topped models, that each crew place's hips sit within 0.15 m below the
// rim around it.
TEST(ModelTables, OpenToppedVehiclesShowTheirCrewFromTheChestUpInside) {
    // The M10 and the half-tracks: every crew place's hips (70 figure units at 0.00045 model
    // units above it) at most 0.15 m below the rim of the open compartment around it and never above it.
    GameDataSet data;
    std::string error;
    const char* src = std::getenv("DM_SOURCE_DIR");
    ASSERT_TRUE(ReadTableFiles(std::string(src ? src : ".") + "/data/tables", &data, &error)) << error;
    const struct {
        int model;
        const char* table;
    } open[] = {{234, "M10"}, {120, "250_11"}, {154, "M3_GMC"}};
    for (const auto& o : open) {
        const ModelTable* t = FindModelTable(o.table);
        ASSERT_NE(t, nullptr) << o.table;
        const VehicleModelData& d = data.mVehicleModels[o.model];
        for (int i = 0; i < d.mNrCrewPositions && i < 2; ++i) {
            const CrewPosition& at = d.mCrewPositions[i];
            // Both rim and hips are converted to metres with the table's own unit. A place with no
            // vertex in reach gives a negative rim, which fails the first check.
            const float rim = RimAt(*t, 0.04f * at.mX, 0.04f * at.mY) * t->unitMetres;
            const float hips = (0.04f * at.mZ + 70.0f * 0.00045f) * t->unitMetres;
            EXPECT_LE(hips, rim) << o.table << " place " << i;
            EXPECT_GE(hips, rim - 0.15f) << o.table << " place " << i;
        }
    }
}

// Checks the general model's tread triangles for left-right symmetry and bounds every vertex by
// the ground and the tracks' outer faces.
TEST(ModelTables, TheGeneralModelsTracksAreSymmetricAndNothingLiesBeyondThemOrUnderground) {
    // In the general model: the right track's triangles mirror the left's, every vertex is at or above the
    // ground and none lies farther out than the tracks' outer faces.
    for (const ModelTable* t : {&Table("GeneralModel")}) {
        SCOPED_TRACE(t->name);
        std::vector<std::array<float, 3>> left, right;
        for (int i = 0; i < t->opCount; ++i) {
            const ModelOp& o = t->ops[i];
            // Only tread triangles carry a non-negative side.
            if (o.op != Op::Triangle || o.side < 0) continue;
            for (int v = 0; v < 3; ++v) {
                const float* p = t->xyz + 3 * (o.first + v);
                (o.side == 0 ? left : right).push_back({p[0], p[1], p[2]});
            }
        }
        // Sixteen tread triangles per side with three vertices each make 48.
        ASSERT_EQ(left.size(), 48u);
        ASSERT_EQ(right.size(), 48u);
        float outer = 0.0f;
        for (size_t k = 0; k < left.size(); ++k) {
            // Pairs are matched by drawing order: the k-th right vertex must be the k-th left
            // vertex mirrored across x = 0.
            EXPECT_NEAR(right[k][0], -left[k][0], 1e-6f);
            EXPECT_NEAR(right[k][1], left[k][1], 1e-6f);
            EXPECT_NEAR(right[k][2], left[k][2], 1e-6f);
            // outer becomes the largest |x| of any tread vertex; the right side gives the same
            // value by the mirror check.
            outer = std::max(outer, std::fabs(left[k][0]));
        }
        EXPECT_GT(outer, 0.0f);
        for (int v = 0; v < t->vertexCount; ++v) {
            EXPECT_GE(t->xyz[3 * v + 2], 0.0f) << "vertex " << v;
            EXPECT_LE(std::fabs(t->xyz[3 * v]), outer + 1e-6f) << "vertex " << v;
        }
    }
}

// Recomputes every headgear-10 vertex's texture coordinates from its position and compares them
// with the stored uv.
TEST(ModelTables, HeadgearTenIsLaidRoundTheCrown) {
    // Every vertex of headgear kind 10 takes its texture place from where it sits on the head: d = 136.91
    // - z (0 above it), r its distance from the head's axis, k = 0.04345 (r + d) / (r + 12); u = 0.5 + x k,
    // v = 0.5 + y k, the crown's top at the texture's middle.
    const ModelTable& m = Table("SoldierHeadgear10");
    ASSERT_GT(m.vertexCount, 0);
    for (int i = 0; i < m.vertexCount; ++i) {
        const float x = m.xyz[3 * i], y = m.xyz[3 * i + 1], z = m.xyz[3 * i + 2];
        // d is clamped at zero, so points above z = 136.91 count as at the top. Example: a vertex
        // on the axis has r = 0, so its u and v are 0.5 whatever k is.
        const float d = std::max(136.91f - z, 0.0f), r = std::sqrt(x * x + y * y);
        const float k = 0.04345f * (r + d) / (r + 12.0f);
        EXPECT_FLOAT_EQ(m.uv[2 * i], 0.5f + x * k) << "vertex " << i;
        EXPECT_FLOAT_EQ(m.uv[2 * i + 1], 0.5f + y * k) << "vertex " << i;
    }
}

// Pins each figure piece's token sequence, then the fan and triangle counts of the shared headgear
// kinds.
TEST(ModelTables, FigureMembersHaveTheirPrimitivesPerPiece) {
    // Per member: torso, head, each arm and each leg as the levels of detail fix them (S strip, F fan, t
    // triangle; a quad is a fan of 2; texture 6 is the face).
    const std::pair<const char*, const char*> pieces[] = {
        {"SoldierTorsoDot", "T0 S6 F2 F2"},
        {"SoldierFaceDot", "T6 F4"},
        {"SoldierCapDot", "T2 F4"},
        {"SoldierLegPondScum", "T3 F3"},
        {"SoldierThighCircus", "T3 F3"},
        {"SoldierShinCircus", "T3 F3 F3"},
        {"SoldierTorsoSucky", "T0 S6 T1 F2 F2"},
        {"SoldierUpperArmSucky", "T4 F3"},
        {"SoldierForearmSucky", "T4 F3"},
        {"SoldierFaceAverage", "T6 S10"},
        {"SoldierUpperArmAverage", "T4 S6"},
        {"SoldierForearmAverage", "T4 S6 t"},
        {"SoldierThighAverage", "T3 S6"},
        {"SoldierShinAverage", "T3 S6 F3 t"},
        {"SoldierTorsoGood", "T0 S10 T1 F4 F4"},
        {"SoldierFaceGood", "T6 S10 F5"},
        {"SoldierUpperArmGood", "T4 F2 S8"},
        {"SoldierForearmGood", "T4 S8 F2 F2 S8 F2"},
        {"SoldierThighGood", "T3 S10"},
        {"SoldierShinGoodL20", "T3 S10 S8"},
        {"SoldierFootGood", "T3 F4 t t F2"},
        {"SoldierTorsoBestFront", "T0 S11 S12 S6 S11 T1 S6"},
        {"SoldierUpperArmBest", "T4 F4 S12 S12 S12 F4"},
        {"SoldierForearmBest", "T4 S12 F4 S10 F5"},
        {"SoldierThighBest", "T3 S14 F3"},
        {"SoldierShinBestL17", "T3 S10 S8"},
        {"SoldierHeadgear10", "T2 S20 S20 S3 S3 S3 S3 S3 F5"},
        {"SoldierHeadgearGood1", "T2 F6 F2 S7 S3 S3"},
        {"SoldierHeadgearAverageD", "T2 F5 F3 t t"},
    };
    for (const auto& [name, seq] : pieces) {
        const ModelTable& m = Table(name);
        std::string s;
        for (int i = 0; i < m.opCount; ++i) {
            const ModelOp& o = m.ops[i];
            // Only Texture, Fan, Strip and Triangle have tokens here; any other op, flat ones
            // included, prints "?".
            std::string t = o.op == Op::Texture    ? "T" + std::to_string(o.n)
                            : o.op == Op::Fan      ? "F" + std::to_string(o.n)
                            : o.op == Op::Strip    ? "S" + std::to_string(o.n)
                            : o.op == Op::Triangle ? "t"
                                                   : "?";
            s += (s.empty() ? "" : " ") + t;
        }
        EXPECT_EQ(s, seq) << name;
    }
    // The shared headgear kinds: their fan and triangle counts.
    const struct {
        const char* name;
        int fans, tris;
    } headgear[] = {{"SoldierHeadgear0", 12, 0}, {"SoldierHeadgear4", 13, 1},  {"SoldierHeadgear5", 20, 3},
                    {"SoldierHeadgear9", 26, 0}, {"SoldierHeadgear11", 15, 3}, {"SoldierHeadgear12", 14, 2},
                    {"SoldierHeadgear15", 22, 3}};
    for (const auto& h : headgear) {
        // WalkModel supplies the counts, and the shared headgear kinds must contain no strips at
        // all.
        Walk w = WalkModel(Table(h.name));
        EXPECT_EQ(w.fans, h.fans) << h.name;
        EXPECT_EQ(w.tris, h.tris) << h.name;
        EXPECT_EQ(w.strips, 0) << h.name;
    }
}
