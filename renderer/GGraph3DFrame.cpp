// The frame: depth cleared at its start; translucent polygons stored during
// it, sorted far to near and drawn after everything opaque; then the queued
// text; then the page flip.
#include <cstring>

#include "renderer/GGraph3D.h"
#include "renderer/RenderHost.h"
#include "renderer/TransparencySorter.h"

using namespace SoftValue;

namespace {

// This bit in a record's type marks textured vertices (24-byte stride) rather than Gouraud ones
// (20-byte stride).
constexpr uint32_t kTexturedRecord = 0x10000;

// Each stored record holds type at byte 0, vertex count at 4 and texture pointer at 8, with its
// vertices starting at byte 16.
struct RecordHeader {
    uint32_t type;
    int32_t count;
    GGraphic* texture;
};

// Fields are copied byte-wise, so a record at any address in the buffer reads without alignment
// assumptions.
RecordHeader ReadHeader(const uint8_t* p) {
    RecordHeader h;
    std::memcpy(&h.type, p, 4);
    std::memcpy(&h.count, p + 4, 4);
    std::memcpy(&h.texture, p + 8, sizeof h.texture);
    return h;
}

// The sort key is the sum of the z values (byte 8 of each vertex) of the first three vertices
// only; z of 0.2, 0.4 and 0.6 gives 1.2.
float DepthSum(const uint8_t* vertices, int32_t stride) {
    float sum = 0.0f;
    for (int32_t i = 0; i < 3; ++i) {
        float z;
        std::memcpy(&z, vertices + i * stride + 8, 4);
        sum += z;
    }
    return sum;
}

// Larger depth sums sort first, and equal sums compare as 0.
int32_t CompareFarFirst(GObject* a, GObject* b, void*) {
    float da = static_cast<TransparencySorter*>(a)->mDepth, db = static_cast<TransparencySorter*>(b)->mDepth;
    if (da > db) return -1;
    if (da < db) return 1;
    return 0;
}

}  // namespace

bool GGraph3D::RenderBegin(const RECT*) {
    // Stored translucents are discarded before anything can fail, so a failed begin leaves nothing
    // for RenderEnd.
    mTransparencyWrite = mTransparencyBuffer.get();
    mCurrentTexture = nullptr;
    SoftDevice3D* d = Device();
    if (!d) return false;
    SoftRect whole{0, 0, gRenderHost->ScreenWidth(), gRenderHost->ScreenHeight()};
    // Depth is cleared to 1.0 over the whole screen.
    d->Clear(&whole, 1, kSoftClearZBuffer, 0, 1.0f);
    if (!d->BeginScene()) return false;
    // The frame device is set only once BeginScene has succeeded.
    mFrameDevice = d;
    mAlphaWrite = mAlphaBuffer;
    d->SetTextureStageState(SoftStage::ColorArg1, kArgTexture);
    d->SetTextureStageState(SoftStage::AlphaArg1, kArgTexture);
    d->SetTextureStageState(SoftStage::AlphaArg2, kArgTFactor);
    d->SetTextureStageState(SoftStage::AlphaOp, kOpDisable);
    // Both stage operations start disabled, which matches mCurrentTexture being null.
    d->SetTextureStageState(SoftStage::ColorOp, kOpDisable);
    mCurrentTexture = nullptr;
    return true;
}

void GGraph3D::RenderEnd() {
    SoftDevice3D* d = Device();
    // The translucent pass runs only if this frame stored at least one record.
    if (d && mTransparencyWrite > mTransparencyBuffer.get()) {
        Color(1.0f, 1.0f, 1.0f);
        // The current blend state is saved here and restored after the pass.
        uint32_t blend = d->GetRenderState(SoftState::AlphaBlendEnable);
        d->SetRenderState(SoftState::AlphaBlendEnable, kTrue);
        // SortTransparencies takes alpha bytes in storage order, so the cursor must rewind before
        // sorting.
        mAlphaWrite = mAlphaBuffer;
        sDrawingTransparents = true;
        mCurrentTexture = nullptr;
        GList* list = SortTransparencies(mTransparencyBuffer.get(), mTransparencyWrite);
        // The list is far-first, so each polygon blends over those behind it.
        list->DoForEach([](GObject* member, void*) { g3D->DrawOneTransparency(static_cast<TransparencySorter*>(member)); },
                        nullptr);
        delete list;
        d->SetRenderState(SoftState::AlphaBlendEnable, blend);
        sDrawingTransparents = false;
    }
    // Queued text is drawn after the translucents, even when there is no device.
    FlushDelayedStringsWin();
    // This is cleared before EndScene, so FrameDevice falls back to asking the host.
    mFrameDevice = nullptr;
    // The page flips only if EndScene succeeds.
    if (d && d->EndScene() && gRenderHost) gRenderHost->Flip();
}

GList* GGraph3D::SortTransparencies(uint8_t* start, uint8_t* end) {
    GList* list = new GList;
    list->IList();
    for (uint8_t* p = start; p < end;) {
        RecordHeader h = ReadHeader(p);
        bool textured = (h.type & kTexturedRecord) != 0;
        int32_t stride = textured ? 24 : 20;
        auto* sorter = new TransparencySorter;
        sorter->mRecord = p;
        sorter->mDepth = DepthSum(p + 16, stride);
        // Only textured records take an alpha byte; once all 20000 are used, the sorter's alpha
        // stays as constructed.
        if (textured && mAlphaWrite < mAlphaLimit) sorter->mAlpha = *mAlphaWrite++;
        list->Add(sorter);
        // The next record starts 16 + count x stride bytes on, so a textured triangle takes 16 + 3
        // x 24 = 88 bytes.
        p += 16 + h.count * stride;
    }
    list->QuickSort(CompareFarFirst, nullptr);
    return list;
}

void GGraph3D::DrawOneTransparency(TransparencySorter* sorter) {
    SoftDevice3D* d = Device();
    if (!d || !sorter || !sorter->mRecord) return;
    RecordHeader h = ReadHeader(sorter->mRecord);
    bool textured = (h.type & kTexturedRecord) != 0;
    int32_t n = h.count;
    // Counts outside 3..10 are skipped, which keeps the copies within the local arrays.
    if (n < 3 || n > kMaxPolygonVertices) return;
    // Exactly three vertices are drawn as a list, and four or more as a fan.
    SoftPrimitive type = n == 3 ? SoftPrimitive::TriangleList : SoftPrimitive::TriangleFan;
    if (textured) {
        // A record stored while no texture was bound keeps its textured
        // vertices; it is drawn with the stage as it stands.
        Texture(h.texture);
        // The texture factor carries the stored alpha in its top byte over white, so alpha 0x80
        // gives 0x80FFFFFF.
        d->SetRenderState(SoftState::TextureFactor, (uint32_t(sorter->mAlpha) << 24) | 0x00FFFFFFu);
        TexturedVertex v[kMaxPolygonVertices];
        std::memcpy(v, sorter->mRecord + 16, size_t(n) * sizeof(TexturedVertex));
        d->DrawPrimitive(type, kSoftFvfTex1, v, n, kSoftDrawFlags);
    } else {
        // A bound texture is dropped so the Gouraud colours show.
        if (mCurrentTexture) DisableTextureStage();
        GouraudVertex v[kMaxPolygonVertices];
        std::memcpy(v, sorter->mRecord + 16, size_t(n) * sizeof(GouraudVertex));
        d->DrawPrimitive(type, kSoftFvfDiffuse, v, n, kSoftDrawFlags);
    }
}
