/*
 * Builds and tears down the 3-D renderer and brings it up against the host's device. The
 * constructor gives every matrix, vertex and buffer pointer a defined value. Setup3D, which needs
 * the host and its device to exist, resets pick and texture state, prepares the device, creates
 * the pick device, sizes the text strip to the screen and reads the device caps. Only then does it
 * load glyphs, fonts, the identity transform, opacity, colour and the pointer. The destructor
 * deletes the fonts and the pointer graphic through the host unless the host is quitting, and
 * InformAppOfVRAM reports video memory to the host in kilobytes.
 */
#include "renderer/GGraph3D.h"

#include "renderer/RenderHost.h"

// The single renderer and the host it draws through both start null, and the methods in this file
// check gRenderHost before they use it.
GGraph3D* g3D = nullptr;
RenderHost* gRenderHost = nullptr;
bool sDrawingTransparents = false;

void BuildGlyphIndex();  // GGraph3DText.cpp

// The matrix pointer starts at stack entry 0, so GetMatrixDepth reads 0, and the transparency
// write limit sits kTransparencyReserve bytes short of the buffer's end.
GGraph3D::GGraph3D()
    : mCurrentMatrix(&mMatrixStack[0]),
      mTransparencyBuffer(new uint8_t[kTransparencyBytes]),
      mTransparencyWrite(mTransparencyBuffer.get()),
      mTransparencyLimit(mTransparencyBuffer.get() + kTransparencyBytes - kTransparencyReserve),
      mAlphaWrite(mAlphaBuffer),
      mAlphaLimit(mAlphaBuffer + kAlphaBytes) {
    // Every field has a defined value from here on, also those that
    // Setup3D sets again.
    for (GOLTAMatrix& m : mMatrixStack)
        for (auto& row : m.m)
            for (float& e : row) e = 0.0f;
    for (auto& row : mInverseCamera.m)
        for (float& e : row) e = 0.0f;
    // The base matrix and the inverse camera become identity, while the other 99 stack entries
    // stay all zero.
    for (int32_t i = 0; i < 4; ++i) mMatrixStack[0].m[i][i] = mInverseCamera.m[i][i] = 1.0f;
    // mColor already holds its initialiser 0xFFFFFFFF here, because member initialisers run before
    // this body.
    for (GouraudVertex& v : mGouraudVertices) v = GouraudVertex{0, 0, 0, 1, mColor};
    for (TexturedVertex& v : mTexturedVertices) v = TexturedVertex{0, 0, 0, 1, 0, 0};
}

GGraph3D::~GGraph3D() {
    // While the kernel quits, the fonts and the pointer are left as they are.
    if (gRenderHost && !gRenderHost->IsQuitting()) {
        // Each slot is nulled whether or not it held a graphic.
        for (int32_t f = 2; f >= 0; --f) {
            if (mFonts[f]) gRenderHost->DeleteGraphic(mFonts[f]);
            mFonts[f] = nullptr;
        }
        if (mCursorGraphic) gRenderHost->DeleteGraphic(mCursorGraphic);
        mCursorGraphic = nullptr;
    }
    // The delayed strings are emptied even while quitting.
    mDelayedStrings.EmptyOut(true);
}

SoftDevice3D* GGraph3D::Device() const { return gRenderHost ? gRenderHost->Get3DDevice() : nullptr; }

bool GGraph3D::Setup3D() {
    // These are reset before any early return, so a failed Setup3D still leaves them cleared.
    mPickPass = 0;
    mCurrentTexture = nullptr;
    if (!gRenderHost || !Device()) return false;
    gRenderHost->PrepareDevice3D();
    mDelayedStrings.IList();
    gRenderHost->DetermineWinPixelFormat();
    mIsSetUp = true;
    mColor = 0xFFFFFFFFu;
    // A pick failure returns false with mIsSetUp already true.
    if (!InitializePickEngine() || !InitializePickViewport()) return false;

    // The text strip: screen width x 15, white transparent.
    mTextSurfaceWidth = gRenderHost->ScreenWidth();
    // A zero or negative screen width fails before anything is allocated.
    if (mTextSurfaceWidth <= 0) return false;
    // For example, an 800-wide screen gives 12000 entries, all 0.
    mTextSurface.assign(static_cast<size_t>(mTextSurfaceWidth) * 15, 0);

    SoftDeviceCaps hardware, software;
    // Without caps the renderer assumes no table fog, 256-pixel textures and sorted translucency.
    if (!Device()->GetCaps(&hardware, &software)) {
        mTableFog = false;
        mMaxTextureSize = 256;
        mSortIndependent = false;
    } else {
        const SoftDeviceCaps& caps = gRenderHost->IsHardwareDevice() ? hardware : software;
        mTableFog = caps.wFog || caps.zFog;
        mSortIndependent = caps.translucentSortIndependent;
        // The smaller side is used and clamped to INT32_MAX; 4096 x 2048, for example, gives 2048.
        uint32_t side = caps.maxTextureWidth < caps.maxTextureHeight ? caps.maxTextureWidth : caps.maxTextureHeight;
        mMaxTextureSize = side > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(side);
    }
    if (mSortIndependent) Device()->SetRenderState(SoftState::TranslucentSortIndependent, SoftValue::kTrue);
    // Whatever the caps say, the size is never below 256.
    if (mMaxTextureSize < 256) mMaxTextureSize = 256;

    BuildGlyphIndex();
    InitializeFont(0);
    InitializeFont(1);
    InitializeFont(2);
    IdentityTransform();
    SetOpacity(1.0f);
    Color(1.0f, 1.0f, 1.0f);
    InitializeFakeCursor();
    return true;
}

bool GGraph3D::InitializePickEngine() {
    // The 7 x 7 32-bit target with its own 16-bit depth, on its own device
    // with depth test on, no culling and flat shading.
    mPickDevice = std::make_unique<SoftDevice3D>();
    // The target's pixels live in the 49 entries of mPickPixels, which must outlive mPickDevice.
    PixelTarget32 target{mPickPixels.data(), 7, 7, 7};
    if (!mPickDevice->ICreate32(target)) return false;
    mPickDevice->SetRenderState(SoftState::ZEnable, SoftValue::kTrue);
    mPickDevice->SetRenderState(SoftState::CullMode, SoftValue::kCullNone);
    mPickDevice->SetRenderState(SoftState::TranslucentSortIndependent, SoftValue::kFalse);
    mPickDevice->SetRenderState(SoftState::ShadeMode, SoftValue::kShadeFlat);
    return true;
}

bool GGraph3D::InitializePickViewport() {
    // The device's viewport is its whole 7 x 7 target with depth 0..1.
    return true;
}

void GGraph3D::InformAppOfVRAM() {
    if (!gRenderHost) return;
    uint32_t freeBytes = 0, totalBytes = 0;
    gRenderHost->GetVideoMemory(&freeBytes, &totalBytes);
    // Free memory is preferred, and total memory is used only when free reads 0: free 0 with total
    // 8388608 reports 8192 KB.
    uint32_t bytes = freeBytes != 0 ? freeBytes : totalBytes;
    SoftDeviceCaps hardware, software;
    bool agp = false;
    // The AGP flag comes from the hardware caps only, and it stays false without a device or caps.
    if (Device() && Device()->GetCaps(&hardware, &software)) agp = hardware.textureNonLocalVidMem;
    gRenderHost->RespondToVRAM(static_cast<int32_t>(bytes / 1024), agp);
}
