// The crew in a vehicle's hatches: at most two places, turning with the
// turret, ducking or hidden when buttoned, looking about, each face kept.
#include <gtest/gtest.h>

#include <vector>

#include "DrawTestUtil.h"
#include "battle/Battle.h"
#include "draw/InfantryDraw.h"
#include "draw/UnitDraw.h"
#include "units/DataTables.h"
#include "units/Infantry.h"
#include "units/Unit.h"

using namespace dtest;

namespace {

// One record per call to the crew figure's DrawCode. The pose, look and lowered flag come from the
// last Pose call, the face and face-set permission are read from the globals at the moment of
// drawing, and scale is DrawCode's own argument.
struct Drawn {
    int32_t pose;
    float look;
    bool lowered;
    int32_t face;
    bool faceSetAllowed;
    float scale;
};
// Cleared by SetUp and by each Draw, so it holds only the men of the latest DrawVisibleCrew pass,
// in drawing order.
std::vector<Drawn> gDrawn;
// Written by Pose and copied by DrawCode. A man drawn without a Pose call before him would repeat
// the previous man's pose.
Drawn gPosing;

// The map's crew figure: records what it is asked to draw.
class Crewman : public Unit {
public:
    void TakeAreaHit(float, int32_t, PendingAttack*) override {}
    void ConcatName(GString*, bool) override {}
    // Reading gFaceTextureIndex and gAllowFaceSet here, not afterwards, lets the tests see the
    // face DrawVisibleCrew chose for this man and that face setting is blocked while he draws.
    void DrawCode(bool, float scale, float) override {
        Drawn d = gPosing;
        d.face = gFaceTextureIndex;
        d.faceSetAllowed = gAllowFaceSet;
        d.scale = scale;
        gDrawn.push_back(d);
    }
};

// Installed as gCrewPoseHook. Face 0, faceSetAllowed true and scale 0 are placeholders that
// DrawCode overwrites.
void Pose(Unit*, int32_t pose, float look, bool lowered) {
    gPosing = Drawn{pose, look, lowered, 0, true, 0.0f};
}

class VehicleCrew : public ::testing::Test {
protected:
    DrawFixture f{false};
    TestRows<VehicleData, 1> vehicles{gVehicleData};
    TestRows<VehicleModelData, 236> models{gVehicleModelData};
    Battle battle;
    Battle* old = nullptr;
    Crewman crewman;
    VehicleView v;
    // The dummy goes in slot 7 to match v.uniform. Model 28 claims four crew places with
    // crewPresent 5, but only places 0 and 1 are filled, so the tests can show that no more than
    // two men are drawn. Look 4500 maps to 0 degrees and 9000 to 35. Face 14 lies outside 0..13
    // and must come out as face 2.
    void SetUp() override {
        old = gBattle;
        gBattle = &battle;
        battle.mMap = FlatMap(4, 4).release();
        battle.mMap->mCrewDummies[7] = &crewman;
        vehicles[0].mModel = 28;
        VehicleModelData& m = models[28];
        m.mNrCrewPositions = 4; // more places than the data holds poses for
        m.mCrewPose[0] = 2;
        m.mCrewPose[1] = 1;
        m.mCrewPositions[0] = CrewPosition{10.0f, 20.0f, 30.0f, 15.0f, 0.5f, 0.25f};
        m.mCrewPositions[1] = CrewPosition{-10.0f, 5.0f, 30.0f, 0.0f, 0.5f, 0.25f};
        gCrewPoseHook = Pose;
        gDrawn.clear();
        v.contact = 5;
        v.crewPresent = 5;
        v.uniform = 7;
        v.turretFacing = 40.0f;
        v.crewLook[0] = 4500;
        v.crewLook[1] = 9000;
        v.crewFaces[0] = 5;
        v.crewFaces[1] = 14;
    }
    // The slot must be emptied because crewman dies with the fixture while the map may outlive it.
    // gBattle is put back for the other tests.
    void TearDown() override {
        battle.mMap->mCrewDummies[7] = nullptr;
        gCrewPoseHook = nullptr;
        gBattle = old;
    }
    // Clearing both logs first makes every assertion see exactly one DrawVisibleCrew pass.
    void Draw() {
        f.recorder.mCalls.clear();
        gDrawn.clear();
        DrawVisibleCrew(v, true, 0.004f);
    }
};

} // namespace

// The pinned values give -35 up to 4000, a 0.07-degree-per-unit ramp to 35 at 5000 (4500 gives -35
// + 500 * 0.07 = 0), 35 through 9000, then a fall at the same rate: 9999 gives 35 - 69.93 =
// -34.93.
TEST(CrewLook, ClockToAngle) {
    EXPECT_EQ(CrewLookAngle(0), -35.0f);
    EXPECT_EQ(CrewLookAngle(4000), -35.0f);
    EXPECT_FLOAT_EQ(CrewLookAngle(4500), 0.0f);
    EXPECT_EQ(CrewLookAngle(5000), 35.0f);
    EXPECT_EQ(CrewLookAngle(9000), 35.0f);
    EXPECT_FLOAT_EQ(CrewLookAngle(9999), 35.0f - 999 * 0.07f);
}

TEST_F(VehicleCrew, OpenHatchesShowTwoMenAtMostEachWithHisFaceAndLook) {
    Draw();
    ASSERT_EQ(gDrawn.size(), 2u);
    EXPECT_EQ(gDrawn[0].pose, 2);
    EXPECT_FLOAT_EQ(gDrawn[0].look, 0.0f);
    EXPECT_FALSE(gDrawn[0].lowered);
    EXPECT_EQ(gDrawn[0].face, 5);
    EXPECT_EQ(gDrawn[1].face, 2); // a face outside 0..13 draws face 2
    EXPECT_EQ(gDrawn[1].look, 35.0f);
    EXPECT_FALSE(gDrawn[0].faceSetAllowed);
    EXPECT_TRUE(gAllowFaceSet);
    EXPECT_EQ(gDrawn[0].scale, -1.0f);
    EXPECT_EQ(Depth(f.recorder), 0);
    // The man of pose 2 turns with the turret about its pivot; pose 1 does not.
    const auto turns = CallsOf(f.recorder, DrawOp::kRotate);
    // A man who turns with the turret adds a heading rotate after the turret's own. The pose-1 man
    // gets only his heading rotate, which makes three in all.
    ASSERT_EQ(turns.size(), 3u); // turret, then each man's heading
    EXPECT_EQ(turns[0]->mArgs, (std::vector<float>{2.0f, 40.0f}));
    EXPECT_EQ(turns[1]->mArgs, (std::vector<float>{2.0f, 15.0f}));
    const auto moves = CallsOf(f.recorder, DrawOp::kTranslate);
    // The first translate is the turret pivot from the place's last two fields. The third is the
    // place's position scaled by 0.04, giving 0.4, 0.8 and 1.2.
    EXPECT_EQ(moves[0]->mArgs, (std::vector<float>{0.5f, 0.25f, 0.0f}));
    EXPECT_FLOAT_EQ(moves[2]->mArgs[0], 0.04f * 10.0f);
    EXPECT_FLOAT_EQ(moves[2]->mArgs[1], 0.04f * 20.0f);
    EXPECT_FLOAT_EQ(moves[2]->mArgs[2], 0.04f * 30.0f);
}

// With the hatches shut, the pose-1 man disappears and the pose-2 man is drawn lowered, shifted
// 0.017 down in z.
TEST_F(VehicleCrew, ButtonedOrBarelySeenHidesTheLowPosesAndDucksTheOthers) {
    v.buttoned = true;
    Draw();
    ASSERT_EQ(gDrawn.size(), 1u);
    EXPECT_EQ(gDrawn[0].pose, 2);
    EXPECT_TRUE(gDrawn[0].lowered);
    bool ducked = false;
    for (const auto* c : CallsOf(f.recorder, DrawOp::kTranslate))
        ducked = ducked || c->mArgs == std::vector<float>{0.0f, 0.0f, -0.017f};
    EXPECT_TRUE(ducked);
    EXPECT_EQ(Depth(f.recorder), 0);
    // Seen below contact 3 the hatches count as closed.
    v.buttoned = false;
    v.contact = 2;
    Draw();
    EXPECT_EQ(gDrawn.size(), 1u);
}

// With kVCrewFixedInTurret the turret rotate is dropped, so only the two heading rotates remain.
// With no crew present, or with no dummy for the uniform, nothing is drawn, and the matrix stack
// still balances.
TEST_F(VehicleCrew, NoCrewNoTurnWithoutATurretAndNothingWithoutAFigure) {
    vehicles[0].mFlags = kVCrewFixedInTurret;
    Draw();
    EXPECT_EQ(CallsOf(f.recorder, DrawOp::kRotate).size(), 2u);
    vehicles[0].mFlags = 0;
    v.crewPresent = 0;
    Draw();
    EXPECT_TRUE(gDrawn.empty());
    v.crewPresent = 2;
    v.uniform = 8; // no figure of that uniform on the map
    Draw();
    EXPECT_TRUE(gDrawn.empty());
    EXPECT_EQ(Depth(f.recorder), 0);
}

// Pose by pose: poses 0, 2, 3, 4, 7, 8 and 10 turn with the turret; with
// the hatches closed poses 0 and 1 are not drawn and poses 2, 3, 4, 9 and
// 10 duck.
TEST_F(VehicleCrew, EachPoseTurnsAndDucksByItsOwnRule) {
    // A single man lets the rotate count of 2 or 1 show on its own whether the pose follows the
    // turret.
    v.crewPresent = 1;
    for (int32_t pose = 0; pose <= 10; ++pose) {
        models[28].mCrewPose[0] = pose;
        const bool turns = pose == 0 || pose == 2 || pose == 3 || pose == 4 || pose == 7 || pose == 8 || pose == 10;
        const bool ducks = pose == 2 || pose == 3 || pose == 4 || pose == 9 || pose == 10;
        v.buttoned = false;
        Draw();
        ASSERT_EQ(gDrawn.size(), 1u) << pose;
        EXPECT_FALSE(gDrawn[0].lowered) << pose;
        EXPECT_EQ(CallsOf(f.recorder, DrawOp::kRotate).size(), turns ? 2u : 1u) << pose;
        v.buttoned = true;
        Draw();
        // Closed hatches hide poses 0 and 1 entirely. Every higher pose is still drawn, ducked or
        // not.
        ASSERT_EQ(gDrawn.size(), pose < 2 ? 0u : 1u) << pose;
        if (pose >= 2) {
            EXPECT_EQ(gDrawn[0].lowered, ducks) << pose;
        }
        EXPECT_EQ(Depth(f.recorder), 0) << pose;
    }
}

// Runs the real crew figure that MakeCrewDummy builds instead of the recording Crewman, so the
// polygon counts come from actual drawing.
TEST(VehicleCrewDummy, TheMapsDummyStandsInTheOpenHatchKeepsTheModelsDetailAndGoesWhenItButtons) {
    DrawFixture f{false};
    TestRows<VehicleData, 1> vehicles{gVehicleData};
    TestRows<VehicleModelData, 236> models{gVehicleModelData};
    TestRows<InfantryData, 800> infantry{gInfantryData};
    infantry[790].mNrTeams = 1;
    infantry[790].mNrMen = infantry[790].mTeamMen[0] = 2;
    Battle battle;
    Battle* old = gBattle;
    gBattle = &battle;
    battle.mMap = FlatMap(4, 4).release();
    battle.mMap->MakeCrewDummy(0, 7); // as a vehicle of uniform 7 makes it
    ASSERT_NE(battle.mMap->mCrewDummies[7], nullptr);
    vehicles[0].mModel = 28;
    VehicleModelData& m = models[28];
    m.mNrCrewPositions = 1;
    m.mCrewPose[0] = 1; // a commander standing in his hatch
    m.mCrewPositions[0] = CrewPosition{10.0f, 20.0f, 30.0f, 0.0f, 0.0f, 0.0f};
    VehicleView v;
    v.contact = 5;
    v.crewPresent = 3;
    v.uniform = 7;
    f.recorder.mCalls.clear();
    // The vehicle is being drawn at low detail. After the man is drawn, gDrawLOD must still be
    // true, so drawing him cannot leave the flag changed.
    gDrawLOD = true; // a near enough vehicle's model in low detail
    DrawVisibleCrew(v, true, 0.004f);
    EXPECT_GT(f.recorder.Polygons(), 0) << "no man in the open hatch";
    EXPECT_TRUE(gDrawLOD) << "the man in the hatch set the vehicle's model to full detail";
    gDrawLOD = false;
    EXPECT_EQ(Depth(f.recorder), 0);
    v.buttoned = true;
    f.recorder.mCalls.clear();
    DrawVisibleCrew(v, true, 0.004f);
    EXPECT_EQ(f.recorder.Polygons(), 0) << "a man shows in a closed hatch";
    gBattle = old;
}
