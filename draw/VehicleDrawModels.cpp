// The walker of the compiled model tables: every vehicle, gun and far shape is
// a list of operations over static vertex tables, run here through the
// recording renderer facade.
#include <cmath>
#include <cstring>

#include "draw/Draw3D.h"
#include "draw/DrawInternal.h"
#include "draw/UnitDraw.h"
#include "models/ModelTables.h"
#include "units/DataTables.h"
#include "units/Unit.h"
#include "units/VehicleModelTables.h"

using dm::models::ModelOp;
using dm::models::ModelTable;
using dm::models::Op;

// Written by DrawVehicleView, or by the gun drawer, before each model, and read by every op in
// RunModelOps.
ModelStatics gModelStatics;
bool gDrawLOD = false;
// Starts with no shadow until a model with a footprint has been drawn.
float sShadowCoords[4] = {9999.0f, 0.0f, 0.0f, 0.0f};

namespace {

// Scratch copies for the far shape's barrel and the general model's tread
// triangles, whose coordinates are made for the call.
constexpr int kScratch = 64;
// Room for 64 vertices; a barrel fan larger than that is drawn unstretched.
float sScratchUv[2 * kScratch];
float sScratchXyz[3 * kScratch];

// Flash and recoil ops marked hull-only act only after a 75 mm HE or AP shot, and those marked
// turret-only act after any other class. Ops with neither mark always act.
bool GunFires(uint8_t flags, AmmoClass last) {
    const bool hullShot = last == kAmmoHE75 || last == kAmmoAP75;
    if (flags & dm::models::kHullGunOnly) return hullShot;
    if (flags & dm::models::kTurretGunOnly) return !hullShot;
    return true;
}

bool NonZero(float a, float b, float c) {
    return a != 0.0f || b != 0.0f || c != 0.0f;
}

// For example, class 0 gives 0.5, class 2 gives 1.2, and 1 or any other class gives 0.85.
float BarrelFactor(int32_t barrelClass) {
    // Classes outside 0..2 take the middle length.
    return barrelClass == 0 ? 0.5f : barrelClass == 2 ? 1.2f : 0.85f;
}

} // namespace

void DrawModelTable(const ModelTable& m, bool needsClip) {
    d3::SetCull(false);
    RunModelOps(m, needsClip, gModelStatics.textures, false);
    d3::SetCull(true);
}

// A BarrelClass op arms the next Fan, which clears it whether or not the fan was stretched. Each
// primitive's vertex range is checked against the table: 3 vertices for triangles, n + 2
// otherwise. Out-of-range primitives are skipped, as are detail primitives under low detail.
void RunModelOps(const ModelTable& m, bool needsClip, GGraphic* const* textures, bool dropLastTriangle) {
    const ModelStatics& s = gModelStatics;
    int32_t depth = 0;
    bool barrelNext = false;
    float barrelY = 0.0f;
    for (int32_t i = 0; i < m.opCount; ++i) {
        const ModelOp& o = m.ops[i];
        const bool primitive = o.op == Op::Fan || o.op == Op::Strip || o.op == Op::Triangle ||
                               o.op == Op::FlatFan || o.op == Op::FlatTriangle || o.op == Op::FlatStrip;
        if (primitive) {
            const int32_t count = o.op == Op::Triangle || o.op == Op::FlatTriangle ? 3 : o.n + 2;
            if (o.n < 0 || o.first < 0 || o.first + count > m.vertexCount) continue; // damaged table
            if (o.detail && gDrawLOD) continue;
            if (dropLastTriangle && i == m.opCount - 1 && o.op == Op::Triangle) continue;
        }
        const float* xyz = primitive ? m.xyz + 3 * o.first : nullptr;
        const float* uv = primitive ? m.uv + 2 * o.first : nullptr;
        switch (o.op) {
        case Op::Texture: {
            GGraphic* t = nullptr;
            // The texture slot comes from n, and falls back to the slot held in b when the first
            // is empty or out of range.
            if (textures && o.n >= 0 && o.n < 17) t = textures[o.n];
            if (!t && textures && o.b >= 0.0f && o.b < 17.0f) t = textures[static_cast<int32_t>(o.b)];
            d3::Texture(t);
            break;
        }
        case Op::Fan:
            // The last three vertices get the barrel length as their y. For example, with n = 4
            // those are vertices 3 to 5 of 6; with class 0 and a = 10, y becomes 5.
            if (barrelNext && o.n + 2 <= kScratch && o.n >= 1) {
                std::memcpy(sScratchXyz, xyz, sizeof(float) * 3 * (o.n + 2));
                for (int32_t k = o.n - 1; k < o.n + 2; ++k)
                    sScratchXyz[3 * k + 1] = barrelY;
                d3::TextureFan(needsClip, o.n, sScratchXyz, uv);
            } else {
                d3::TextureFan(needsClip, o.n, xyz, uv);
            }
            barrelNext = false;
            break;
        case Op::Strip:
            if (o.side == 0 || o.side == 1) {
                // The track runs: its v are moved by the tread in the table
                // itself and moved back after the strip by the inverse step.
                const float tread = o.side == 0 ? s.treadLeft : s.treadRight;
                // The table's own v coordinates are shifted and then shifted back by the same
                // tread, so the table is left as it was. The sign chooses the direction of the
                // shift.
                float* v = m.uv + 2 * o.first + 1;
                for (int32_t k = 0; k < o.n + 2; ++k)
                    v[2 * k] = o.sign < 0 ? v[2 * k] - tread : v[2 * k] + tread;
                d3::TextureStrip(needsClip, o.n, xyz, uv);
                for (int32_t k = 0; k < o.n + 2; ++k)
                    v[2 * k] = o.sign < 0 ? v[2 * k] + tread : v[2 * k] - tread;
            } else {
                d3::TextureStrip(needsClip, o.n, xyz, uv);
            }
            break;
        case Op::Triangle:
            if (o.side == 0 || o.side == 1) {
                const float tread = o.side == 0 ? s.treadLeft : s.treadRight;
                // Triangles take the tread through scratch copies instead, always added, whatever
                // the sign.
                for (int32_t k = 0; k < 3; ++k) {
                    sScratchUv[2 * k] = uv[2 * k];
                    sScratchUv[2 * k + 1] = uv[2 * k + 1] + tread;
                }
                d3::TexturedTriangle(xyz, sScratchUv);
            } else {
                d3::TexturedTriangle(xyz, uv);
            }
            break;
        case Op::Color:
            d3::Color(o.a, o.b, o.c);
            break;
        case Op::FlatFan:
            d3::Fan(needsClip, o.n, xyz);
            break;
        case Op::FlatStrip:
            d3::Strip(needsClip, o.n, xyz);
            break;
        case Op::FlatTriangle:
            d3::Triangle(xyz[0], xyz[1], xyz[2], xyz[3], xyz[4], xyz[5], xyz[6], xyz[7], xyz[8]);
            break;
        case Op::Push:
            d3::Push();
            ++depth;
            break;
        case Op::Pop:
            if (depth > 0) { // a table never pops its caller's matrix
                d3::Pop();
                --depth;
            }
            break;
        case Op::Turn: {
            // A non-zero a, b, c is the pivot that turn, tilt and elevation act about. With the
            // clamp flag, a turret facing of 40 is drawn at 15.
            const bool pivot = NonZero(o.a, o.b, o.c);
            float h = s.headFacing;
            if (o.flags & dm::models::kTurnClamp15) h = h < -15.0f ? -15.0f : (h > 15.0f ? 15.0f : h);
            if (pivot) d3::Translate(o.a, o.b, o.c);
            d3::RotateZ(h);
            if ((o.flags & dm::models::kTurnTilt) && s.turretTilt != 0.0f) d3::RotateY(s.turretTilt);
            if (o.flags & dm::models::kTurnElevate) d3::RotateX(s.gunElevate);
            if (pivot) d3::Translate(-o.a, -o.b, -o.c);
            break;
        }
        case Op::Elevate:
            d3::Translate(o.a, o.b, o.c);
            d3::RotateX(s.gunElevate);
            d3::Translate(-o.a, -o.b, -o.c);
            break;
        case Op::Tilt:
            if (s.turretTilt != 0.0f) d3::RotateY(s.turretTilt);
            break;
        case Op::CounterTurn:
            d3::RotateZ(-s.headFacing);
            break;
        case Op::Flash:
            // The flash and recoil come from the unit named as firer; with no firer they are
            // skipped.
            if (s.firer && GunFires(o.flags, s.lastAmmo)) s.firer->DrawGunflash(1.0f, o.a, o.b, o.c);
            break;
        case Op::Recoil:
            if (s.firer && GunFires(o.flags, s.lastAmmo)) s.firer->ShowRecoil(o.a);
            break;
        case Op::Scale:
            d3::Scale(o.a, o.b, o.c);
            break;
        case Op::LongBarrel:
            if (s.longBarrel) {
                d3::Translate(0.0f, o.a, 0.0f);
                d3::Scale(1.0f, o.b, 1.0f);
                d3::Translate(0.0f, -o.a, 0.0f);
            }
            break;
        case Op::BarrelClass:
            barrelNext = true;
            barrelY = BarrelFactor(s.barrelClass) * o.a;
            break;
        case Op::SizeScale: {
            // A negative size counts as 0. Height grows by the square root of the size; for
            // example, size 4 scales x and y by 4 and z by 2.
            const float v = s.sizeValue > 0.0f ? s.sizeValue : 0.0f;
            d3::Scale(o.a * v, o.b * v, o.c * std::sqrt(v));
            break;
        }
        }
    }
    // Any pushes left open are popped, so the caller's matrix stack ends as it began.
    while (depth-- > 0)
        d3::Pop();
}

const ModelTable* VehicleModelTable(int32_t model) {
    return VehicleModelTableOf(model);
}

float VehicleModelUnit(int32_t model) {
    const ModelTable* t = VehicleModelTable(model);
    // A missing table or a non-positive unit falls back to the general model's 28.9 metres.
    return t && t->unitMetres > 0.0f ? t->unitMetres : kGeneralModelUnit;
}
