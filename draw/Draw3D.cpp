/*
 * Routes every battlefield drawing call through one layer. Each d3 function first appends a
 * DrawCall to gDrawRecorder when one is installed, then forwards to g3D when there is a renderer,
 * so either side may be absent. Each recorded call carries the texture last bound through
 * d3::Texture. Geometry calls also carry how many pick identifiers g3D handed out while drawing
 * them, measured by a PickCount guard built before the call is recorded. Count and Polygons then
 * tally the recorded list.
 */
#include "draw/Draw3D.h"

DrawRecorder* gDrawRecorder = nullptr;

// Copies mBound into the call now, so a later Texture call does not change the texture of calls
// already recorded. Callers with more than a fixed argument list, such as TexturedQuad and
// RecordRun, add with an empty list and then fill mArgs or other fields of mCalls.back().
void DrawRecorder::Add(DrawOp op, std::initializer_list<float> args) {
    DrawCall c;
    c.mOp = op;
    c.mTexture = mBound;
    c.mArgs.assign(args.begin(), args.end());
    mCalls.push_back(std::move(c));
}

int32_t DrawRecorder::Count(DrawOp op) const {
    int32_t n = 0;
    // The comparison adds 1 for each matching call and 0 otherwise.
    for (const DrawCall& c : mCalls)
        n += c.mOp == op;
    return n;
}

// Counts one per call, not per triangle, so a fan of n triangles counts once. kFan, kStrip and
// kTexturedTriangle are not among the ops tested here, so those calls are not counted.
int32_t DrawRecorder::Polygons() const {
    int32_t n = 0;
    for (const DrawCall& c : mCalls)
        n += c.mOp == DrawOp::kQuad || c.mOp == DrawOp::kTexturedQuad || c.mOp == DrawOp::kTriangle ||
             c.mOp == DrawOp::kTextureFan || c.mOp == DrawOp::kTextureStrip;
    return n;
}

namespace {
// While recording, notes on the geometry call just recorded how many pick
// identifiers the renderer handed out for it (none outside a pick pass).
struct PickCount {
    // Read at construction, before the geometry call reaches g3D. The difference at destruction is
    // therefore the identifiers taken by that call alone, and 0 without a renderer.
    int32_t before = g3D ? g3D->mNextPickID : 0;
    // Runs after the enclosing function body, so mCalls.back() is the call that function just
    // recorded. Nothing is written without a recorder or renderer, or when the list is empty.
    ~PickCount() {
        if (gDrawRecorder && g3D && !gDrawRecorder->mCalls.empty())
            gDrawRecorder->mCalls.back().mPickIds = g3D->mNextPickID - before;
    }
};
} // namespace

namespace d3 {

// False without a renderer.
bool PickPass() {
    return g3D && g3D->mPickPass != 0;
}

void Texture(GGraphic* t) {
    if (gDrawRecorder) {
        // A null texture leaves the bound one in force, as in the renderer.
        if (t) gDrawRecorder->mBound = t;
        // A kTexture call is recorded even for a null texture, and its mTexture then shows the
        // texture kept in force.
        gDrawRecorder->Add(DrawOp::kTexture, {});
    }
    if (g3D) g3D->Texture(t);
}

void Color(float r, float g, float b) {
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kColor, {r, g, b});
    if (g3D) g3D->Color(r, g, b);
}

void SetOpacity(float a) {
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kOpacity, {a});
    if (g3D) g3D->SetOpacity(a);
}

void Quad(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2, float x3,
          float y3, float z3) {
    // Declared first so that its destructor runs after both the recording and the drawing, when
    // the recorded call exists and g3D's pick counter has already advanced.
    const PickCount picks;
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kQuad, {x0, y0, z0, x1, y1, z1, x2, y2, z2, x3, y3, z3});
    if (g3D) g3D->DrawQuad(x0, y0, z0, x1, y1, z1, x2, y2, z2, x3, y3, z3);
}

void TexturedQuad(const float c[20]) {
    const PickCount picks;
    if (gDrawRecorder) {
        // Added with no arguments and then filled from the array, since twenty values do not come
        // as a fixed initializer list.
        gDrawRecorder->Add(DrawOp::kTexturedQuad, {});
        gDrawRecorder->mCalls.back().mArgs.assign(c, c + 20);
    }
    if (g3D)
        g3D->DrawTexturedQuad(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12],
                              c[13], c[14], c[15], c[16], c[17], c[18], c[19]);
}

void Triangle(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2) {
    const PickCount picks;
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kTriangle, {x0, y0, z0, x1, y1, z1, x2, y2, z2});
    if (g3D) g3D->DrawTriangle(x0, y0, z0, x1, y1, z1, x2, y2, z2);
}

namespace {
// A fan or strip of n triangles has n + 2 vertices. Each vertex appends x, y, z and, when uv is
// given, u, v, interleaved. For example, n = 16 with uv gives 18 vertices of five floats, 90
// values in all. Both tables must hold at least n + 2 vertices. This is only called while
// gDrawRecorder is set.
void RecordRun(DrawOp op, bool needsClip, int32_t n, const float* xyz, const float* uv) {
    gDrawRecorder->Add(op, {});
    DrawCall& c = gDrawRecorder->mCalls.back();
    c.mNeedsClip = needsClip;
    c.mCount = n;
    for (int32_t k = 0; k < n + 2; ++k) {
        c.mArgs.insert(c.mArgs.end(), xyz + 3 * k, xyz + 3 * k + 3);
        if (uv) c.mArgs.insert(c.mArgs.end(), uv + 2 * k, uv + 2 * k + 2);
    }
}
} // namespace

void TextureFan(bool needsClip, int32_t n, const float* xyz, const float* uv) {
    const PickCount picks;
    if (gDrawRecorder) RecordRun(DrawOp::kTextureFan, needsClip, n, xyz, uv);
    if (g3D) g3D->DrawTextureFan(needsClip, n, xyz, uv);
}

void TextureStrip(bool needsClip, int32_t n, const float* xyz, const float* uv) {
    const PickCount picks;
    if (gDrawRecorder) RecordRun(DrawOp::kTextureStrip, needsClip, n, xyz, uv);
    if (g3D) g3D->DrawTextureStrip(needsClip, n, xyz, uv);
}

void Push() {
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kPush, {});
    if (g3D) g3D->PushMatrix();
}

void Pop() {
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kPop, {});
    if (g3D) g3D->PopMatrix();
}

void Translate(float x, float y, float z) {
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kTranslate, {x, y, z});
    if (g3D) g3D->Translate(x, y, z);
}

void RotateX(float d) {
    // RotateX, RotateY and RotateZ share kRotate and differ only in the first argument.
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kRotate, {0.0f, d});
    if (g3D) g3D->RotateX(d);
}

void RotateY(float d) {
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kRotate, {1.0f, d});
    if (g3D) g3D->RotateY(d);
}

void RotateZ(float d) {
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kRotate, {2.0f, d});
    if (g3D) g3D->RotateZ(d);
}

void Scale(float x, float y, float z) {
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kScale, {x, y, z});
    if (g3D) g3D->Scale(x, y, z);
}

void IncrementPickGroup() {
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kPickGroup, {});
    if (g3D) g3D->IncrementPickGroup();
}

void SetCull(bool on) {
    // Flags are stored as 1 or 0 because mArgs holds only floats. The renderer state is set by
    // writing its field directly.
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kCull, {on ? 1.0f : 0.0f});
    if (g3D) g3D->mCullBackFaces = on;
}

void SetClip(bool on) {
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kClip, {on ? 1.0f : 0.0f});
    if (g3D) g3D->mClipPolygons = on;
}

bool GetClip() {
    // Without a renderer, clipping is reported as on.
    return g3D ? g3D->mClipPolygons : true;
}

void SetDistantZ(bool on) {
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kDistantZ, {on ? 1.0f : 0.0f});
    if (g3D) g3D->SetDistantZ(on);
}

bool Fog(bool on) {
    // Recorded before the renderer is asked. Without a renderer this returns false.
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kFog, {on ? 1.0f : 0.0f});
    return g3D ? g3D->Fog(on) : false;
}

bool WorldToScreen(float* x, float* y, float z, bool clamp) {
    // Not recorded. Without a renderer it returns false and leaves x and y untouched.
    return g3D && g3D->WorldToScreen(x, y, z, clamp);
}

void Fan(bool needsClip, int32_t n, const float* xyz) {
    const PickCount picks;
    if (gDrawRecorder) RecordRun(DrawOp::kFan, needsClip, n, xyz, nullptr);
    if (g3D) g3D->DrawFan(needsClip, n, xyz);
}

void Strip(bool needsClip, int32_t n, const float* xyz) {
    const PickCount picks;
    if (gDrawRecorder) RecordRun(DrawOp::kStrip, needsClip, n, xyz, nullptr);
    if (g3D) g3D->DrawStrip(needsClip, n, xyz);
}

void TexturedTriangle(const float* xyz, const float* uv) {
    const PickCount picks;
    // Recorded as a run with n = 1, so mArgs holds three vertices of x, y, z, u, v, and mNeedsClip
    // is always false.
    if (gDrawRecorder) RecordRun(DrawOp::kTexturedTriangle, false, 1, xyz, uv);
    if (g3D) g3D->DrawTexturedTriangleV(xyz, uv);
}

void Reflect(bool x, bool y, bool z) {
    if (gDrawRecorder)
        gDrawRecorder->Add(DrawOp::kReflect, {x ? 1.0f : 0.0f, y ? 1.0f : 0.0f, z ? 1.0f : 0.0f});
    if (g3D) g3D->Reflect(x, y, z);
}

void SetClockwiseFront(bool on) {
    if (gDrawRecorder) gDrawRecorder->Add(DrawOp::kClockwise, {on ? 1.0f : 0.0f});
    if (g3D) g3D->mClockwiseFront = on;
}

void FrameRectangle(int32_t left, int32_t top, int32_t right, int32_t bottom, uint16_t colour) {
    // Coordinates and colour are stored as floats in the record. The renderer instead gets a RECT
    // built from the integers.
    if (gDrawRecorder)
        gDrawRecorder->Add(DrawOp::kFrame, {static_cast<float>(left), static_cast<float>(top),
                                            static_cast<float>(right), static_cast<float>(bottom),
                                            static_cast<float>(colour)});
    if (g3D) {
        RECT r{left, top, right, bottom};
        g3D->FrameRectangle(&r, colour);
    }
}

} // namespace d3
