// A vehicle on the battlefield: the far class shape or the model of the type
// the viewing side believes it to be, its flames, and its shadow.
#include <cmath>

#include "battle/Battle.h"
#include "draw/Draw3D.h"
#include "draw/DrawInternal.h"
#include "draw/DrawSettings.h"
#include "draw/UnitDraw.h"
#include "map/Map.h"
#include "models/ModelTables.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/Vehicle.h"

namespace {

// Degrees-to-radians factor, used by the shadow to turn roll, pitch and facing into sines and
// cosines.
constexpr float kVehicleRadiansPerDegree = 3.14159265358979f / 180.0f;

// Null while there is no battle; the flame and shadow drawers return early on null, so both draw
// nothing outside a battle.
Map* VehicleBattleMap() {
    return gBattle ? gBattle->mMap : nullptr;
}

// Flames are skipped when the vehicle is not burning, when there is no map, or during a pick pass.
// Their size follows the square root of the true type's target size, with a negative size taken as
// 0. For example, a size of 4 gives s = 2, so the two fire sizes are 0.08 and 0.18. Opacity is set
// back to 1 afterwards whether or not it was lowered.
void DrawFlames(const VehicleView& v) {
    Map* map = VehicleBattleMap();
    if (!v.burning || !map || d3::PickPass()) return;
    const float size = gVehicleData[v.trueType].mTargetSize;
    const float s = std::sqrt(size > 0.0f ? size : 0.0f);
    map->SetLastFireTexture();
    const int32_t side = map->ViewingSide();
    const float zoom = static_cast<float>(CurrentDrawSettings().mZoom);
    const float dx = map->mEyeX - v.x, dy = map->mEyeY - v.y;
    // The vehicle counts as close at camera level 1 or below and under 80 × zoom metres across the
    // ground. For example, at zoom 1 with the eye 60 m off, 3600 < 6400, so it is close and drawn
    // at 0.9 opacity.
    const bool close = map->mCameraLevel[side] <= 1 && dx * dx + dy * dy < 6400.0f * zoom * zoom;
    if (close) d3::SetOpacity(0.9f);
    map->DrawOneFire(v.x, v.y, 0.04f * s, 0.09f * s, 1.0f, true);
    d3::SetOpacity(1.0f);
}

} // namespace

// The shadow footprint is reset first, so only a model with a footprint leaves one for
// DrawVehicleShadow; a far class shape never does. Every static is written here because the model
// walker reads only the global gModelStatics.
void DrawVehicleView(const VehicleView& v, bool needsClip, float factor) {
    sShadowCoords[0] = 9999.0f;
    // Below contact 2 the turret and gun are drawn at rest, so the viewer cannot read where they
    // point.
    const bool seen = v.contact >= 2;
    const VehicleData& truth = gVehicleData[v.trueType];
    ModelStatics& s = gModelStatics;
    s.headFacing = seen ? v.turretFacing : 0.0f;
    if (!seen)
        s.gunElevate = 0.0f;
    else if (v.alive)
        s.gunElevate = v.gunElevation;
    else
        s.gunElevate =
            (truth.mFlags & kVWreckGunThird) ? v.wreckGunElevation * 0.33333334f : v.wreckGunElevation;
    s.turretTilt = seen && !v.alive && v.turretDislodged ? v.wreckTurretTilt : 0.0f;
    s.firer = v.unit;
    s.textures = v.textures;
    s.treadLeft = v.treadLeft;
    s.treadRight = v.treadRight;
    s.sizeValue = truth.mTargetSize;
    s.barrelClass = truth.mGunReach;
    s.lastAmmo = v.lastAmmo;
    s.longBarrel = false;

    bool shapeDrawn = false;
    // The far class shape is used below factor 2 and only for a vehicle identified at level 1 or
    // above; otherwise the model is drawn.
    if (factor < 2.0f && v.level > 0) {
        // The drawing class is a signed byte compared unsigned: only 0 and 1 draw a shape.
        const uint8_t d = static_cast<uint8_t>(gVehicleClassChart[v.knownClass].mDrawingClass);
        d3::SetCull(false);
        if (d <= 1) {
            if (const dm::models::ModelTable* t = ModelTableNamed(d == 0 ? "ClassShape0" : "ClassShape1")) {
                d3::Push(); // the far tank scales the caller's frame; keep it to this shape
                DrawModelTable(*t, needsClip);
                d3::Pop();
            }
            // shapeDrawn is set for drawing classes 0 and 1 even when no table of that name is
            // found, so the model path is not taken for them.
            shapeDrawn = true;
        }
        d3::SetCull(true);
    }
    if (!shapeDrawn) {
        // Below factor 5 the models leave out their detail parts. The crew figures are drawn
        // before the model and only for a live vehicle.
        gDrawLOD = factor < 5.0f;
        if (v.alive) DrawVisibleCrew(v, needsClip, factor * 0.00045f);
        d3::SetCull(false);
        const int32_t m = GetActualModelX(gVehicleData[v.shownType].mModel);
        // Only actual model 199 gets the long hull gun stretch that the LongBarrel op applies.
        s.longBarrel = m == 199;
        if (const dm::models::ModelTable* t = VehicleModelTable(m)) {
            // The footprint is copied before drawing, so DrawVehicleShadow must run after this
            // call for the same vehicle.
            if (t->hasFootprint)
                for (int32_t k = 0; k < 4; ++k)
                    sShadowCoords[k] = t->footprint[k];
            DrawModelTable(*t, needsClip);
        }
        d3::SetCull(true);
    }
    DrawFlames(v);
}

// No shadow is drawn without a map or footprint, at time of day 3, for a negative floor height, or
// for a dug-in vehicle. The footprint is scaled and then shortened by |cos| of roll across and
// |cos| of pitch along. For example, a roll of 60° halves the width.
void DrawVehicleShadow(const VehicleView& v, float scale, bool needsClip) {
    Map* map = VehicleBattleMap();
    if (!map || sShadowCoords[0] == 9999.0f) return;
    if (gBattle->mTimeOfDay == 3 || v.floorHeight < 0.0f || v.dugIn) return;
    float x0 = sShadowCoords[0] * scale, y0 = sShadowCoords[1] * scale;
    float x1 = sShadowCoords[2] * scale, y1 = sShadowCoords[3] * scale;
    // The lift is asked at the vehicle's own position on the map.
    const float lift = 0.25f * map->GetGap(v.x, v.y);
    const float cr = std::fabs(std::cos(v.roll * kVehicleRadiansPerDegree)),
                cp = std::fabs(std::cos(v.pitch * kVehicleRadiansPerDegree));
    x0 *= cr, x1 *= cr, y0 *= cp, y1 *= cp;
    // This uses the same facing - 90 turn that ScaleForType applies to the model, so the shadow
    // lines up with the hull.
    const float h = (v.facing - 90.0f) * kVehicleRadiansPerDegree, ch = std::cos(h), sh = std::sin(h);
    const float cx[4] = {x0, x0, x1, x1}, cy[4] = {y0, y1, y1, y0};
    float p[4][3];
    const float maxX = map->mWidthMetres - 0.01f, maxY = map->mHeightMetres - 0.01f;
    auto lifted = [&](float x, float y) {
        const Terrain t = map->GetTerrain(x, y, false);
        const bool soft = t == 0 || t == 1 || t == 2 || t == 3 || t == 48;
        return map->GetZCoord(x, y) + (soft ? 0.0f : lift);
    };
    for (int32_t k = 0; k < 4; ++k) {
        float x = cx[k] * ch - cy[k] * sh + v.x, y = cx[k] * sh + cy[k] * ch + v.y;
        // Corners are clamped to 0.01 m inside the map so that the terrain lookups stay on the
        // map.
        x = x < 0.0f ? 0.0f : (x > maxX ? maxX : x);
        y = y < 0.0f ? 0.0f : (y > maxY ? maxY : y);
        p[k][0] = x, p[k][1] = y, p[k][2] = lifted(x, y);
    }
    auto within = [](float d) { return d >= -0.01f && d <= 0.01f; };
    // The shadow counts as flat only when all four corner heights lie within 0.01 of the first
    // corner.
    const bool flat = within(p[0][2] - p[1][2]) && within(p[0][2] - p[2][2]) && within(p[0][2] - p[3][2]);
    const int32_t level = map->mCameraLevel[map->ViewingSide()];
    // The raise lifts the shadow above the ground. For example, at camera level 1 on uneven ground
    // it is 3 × 0.045 = 0.135; on flat ground it is 3 × 0.02 = 0.06.
    const float raise = (static_cast<float>(level) + 2.0f) * (flat ? 0.02f : 0.045f);
    for (auto& c : p)
        c[2] += raise;
    d3::Color(0.0f, 0.0f, 0.0f);
    d3::SetOpacity(0.22f);
    if (flat) {
        d3::Quad(p[0][0], p[0][1], p[0][2], p[1][0], p[1][1], p[1][2], p[2][0], p[2][1], p[2][2], p[3][0],
                 p[3][1], p[3][2]);
    } else {
        // There are 10 vertices: the raised centre, each corner followed by the ground-height
        // midpoint of its edge to the next corner, and the first corner again to close the fan.
        // The count passed is 8, because a fan of n draws n + 2 vertices.
        float fan[30];
        fan[0] = v.x, fan[1] = v.y, fan[2] = v.z + 3.5f * raise;
        for (int32_t k = 0; k < 4; ++k) {
            const float* a = p[k];
            const float* b = p[(k + 1) % 4];
            float* at = fan + 3 + 6 * k;
            at[0] = a[0], at[1] = a[1], at[2] = a[2];
            const float mx = 0.5f * (a[0] + b[0]), my = 0.5f * (a[1] + b[1]);
            at[3] = mx, at[4] = my, at[5] = map->GetZCoord(mx, my) + raise;
        }
        fan[27] = p[0][0], fan[28] = p[0][1], fan[29] = p[0][2];
        d3::Fan(needsClip, 8, fan);
    }
    d3::SetOpacity(1.0f);
}

// A null vehicle gives the default view. Contact 5 or more shows the true type with texture level
// 3. Contacts 4 and 3 use mistaken type slots 0 and 1 with levels 2 and 1, and lower contacts use
// slot 2 with level 0.
VehicleView ViewOfVehicle(Vehicle* u) {
    VehicleView v;
    if (!u) return v;
    v.unit = u;
    v.trueType = u->mSubtype;
    v.contact = u->VisibleToPlayer(false);
    v.level = v.contact >= 5 ? 3 : v.contact == 4 ? 2 : v.contact == 3 ? 1 : 0;
    const int32_t slot = v.contact == 4 ? 0 : v.contact == 3 ? 1 : 2;
    v.shownType = v.contact >= 5 ? u->mSubtype : u->mMistakenTypes[slot];
    v.alive = u->mActive;
    v.burning = u->mBurning;
    v.buttoned = u->mButtoned;
    v.dugIn = u->mDugIn;
    v.x = u->mX, v.y = u->mY, v.z = 0.0f;
    // The drawn place can differ from mX and mY; the view keeps the apparent one.
    u->GetApparentLocation(&v.x, &v.y, &v.z); // where the viewer sees it drawn
    v.facing = u->mHeading;
    // This is the unit's height, which DrawVehicleShadow checks for being negative.
    v.floorHeight = u->mZ;
    v.pitch = u->mDrawnPitch, v.roll = u->mDrawnRoll;
    v.turretFacing = u->mTurretBearing;
    v.gunElevation = u->mGunElevation;
    v.wreckGunElevation = u->mDrawGunElevation;
    v.wreckTurretTilt = u->mDrawTurretTilt;
    v.turretDislodged = u->mTurretDislodged;
    v.treadLeft = u->mTrackPhase[0], v.treadRight = u->mTrackPhase[1];
    v.knownClass = u->GetKnownClass();
    v.textures = u->mTextureSets[v.level];
    v.lastAmmo = u->mLastAmmoFired;
    // Hatch crew is the type's crew count less the casualties.
    v.crewPresent = u->Data().mCrew - u->mCasualties;
    v.uniform = u->mUniform;
    for (int32_t i = 0; i < 2; ++i) {
        v.crewLook[i] = u->mAnimPhase[i];
        v.crewFaces[i] = u->mFaceIndex[i];
    }
    return v;
}

void Vehicle::DrawCode(bool needsClip, float, float factor) {
    // The view is rebuilt on every draw, so it always follows the unit's current state.
    DrawVehicleView(ViewOfVehicle(this), needsClip, factor);
}

float DrawnVehicleModelUnit(Vehicle* v) {
    // The model the viewer is shown is the one drawn.
    const VehicleView view = ViewOfVehicle(v);
    // A shown type outside the data rows falls back to the unit's actual model.
    const int32_t shown = view.shownType >= 0 && view.shownType < gVehicleData.Count()
                              ? GetActualModelX(gVehicleData[view.shownType].mModel)
                              : v->GetActualModel();
    return VehicleModelUnit(shown);
}

float VehicleDrawnSinking(const Vehicle& v) {
    // Dug in takes precedence over bogged.
    if (v.mDugIn) return kVehicleDugInDepth;
    return v.mBogged ? kVehicleBoggedDepth : 0.0f;
}

// The caller's scale is multiplied by the metres per model unit of the shown type's model. The
// frame is then turned by heading, tilt, pitch and roll before the uniform scale is applied.
void Vehicle::ScaleForType(float* scale, float, float, float) {
    *scale *= DrawnVehicleModelUnit(this);
    d3::RotateZ(mHeading - 90.0f);
    Tilt(true);
    d3::RotateX(mDrawnPitch);
    d3::RotateY(mDrawnRoll);
    // A dead soft vehicle lists on its broken side.
    if (!mActive && !HasHeavyWeapon(kKnowTruth) && Data().mMobilityClass != 6) d3::RotateY(3.7f);
    d3::Scale(*scale, *scale, *scale);
}
