/*
 * A RenderHost for tests that keeps its 16-bit back buffer inside a larger buffer whose margin is
 * filled with a sentinel value, so a test can tell whether the renderer wrote outside the screen.
 * MakePicture builds small pictures from a colour function, each holding a texture and a 5-6-5
 * surface, and the host hands them out as GGraphic handles. HostedRenderer owns a host, points
 * gRenderHost and g3D at it and at a new GGraph3D, and clears both globals again on destruction.
 * Tests draw through the renderer, then read pixels with At and check counters such as mFlips.
 */
#pragma once
// A render host for tests: a guarded 16-bit canvas as back buffer with its
// screen device, and small pictures made in the test instead of the art.
#include <cstring>
#include <memory>
#include <vector>

#include "platform/SoftDevice3D.h"
#include "renderer/GGraph3D.h"
#include "renderer/RenderHost.h"

// Gives a test a way to call GGraph3D::Clip through one static call.
struct GGraph3DTestAccess {
    static bool Clip(GGraph3D* r) { return r->Clip(); }
};

namespace rtest {

// Keeps the top 5, 6 and 5 bits of the 0..255 channels, so (90, 130, 200) becomes
// (11<<11)|(32<<5)|25 = 0x5C19.
inline uint16_t RGB565(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// A picture standing in for a GGraphic: surface pixels and a texture.
struct TestPicture {
    int32_t w = 0, h = 0;
    std::vector<uint16_t> pixels;
    SoftTexture texture;
    // The picture's own address serves as the GGraphic handle, and From casts it back, so every
    // GGraphic this host receives must have come from a TestPicture.
    GGraphic* AsGraphic() { return reinterpret_cast<GGraphic*>(this); }
    static TestPicture* From(GGraphic* g) { return reinterpret_cast<TestPicture*>(g); }
};

// argbAt(x, y) returns 0xAARRGGBB; the texture receives it as RGBA bytes with alpha, and the
// surface receives it as 5-6-5 without alpha.
template <class F>
std::unique_ptr<TestPicture> MakePicture(int32_t w, int32_t h, F argbAt) {
    auto p = std::make_unique<TestPicture>();
    p->w = w;
    p->h = h;
    PictureRGBA rgba;
    rgba.width = w;
    rgba.height = h;
    rgba.rgba.resize(size_t(w) * h * 4);
    p->pixels.resize(size_t(w) * h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t c = argbAt(x, y);
            uint8_t* q = &rgba.rgba[(size_t(y) * w + x) * 4];
            q[0] = (c >> 16) & 0xFF;
            q[1] = (c >> 8) & 0xFF;
            q[2] = c & 0xFF;
            q[3] = c >> 24;
            p->pixels[size_t(y) * w + x] = RGB565(q[0], q[1], q[2]);
        }
    p->texture.ICreate(rgba);
    return p;
}

class TestHost : public RenderHost {
public:
    static constexpr int32_t kBorder = 16;
    static constexpr uint16_t kSentinel = 0xBEEF;

    // The buffer is (w + 32) by (h + 32) and filled with the sentinel, and mBack starts 16 rows
    // and 16 columns in; for 480 x 320 that gives a pitch of 512 and 352 rows. Only the visible
    // area is then cleared to 0, and the device is created over mBack.
    TestHost(int32_t w, int32_t h) : mW(w), mH(h), mPitch(w + 2 * kBorder), mBuf(size_t(mPitch) * (h + 2 * kBorder), kSentinel) {
        mBack = PixelTarget16{mBuf.data() + kBorder * mPitch + kBorder, w, h, mPitch};
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) At(x, y) = 0;
        mDevice.ICreate16(mBack);
    }
    // There is no bounds check: x must lie in 0..w-1 and y in 0..h-1, and rows are stepped by the
    // full pitch.
    uint16_t& At(int32_t x, int32_t y) { return mBack.pixels[y * mPitch + x]; }
    // Scans the whole buffer, and any cell outside the w x h window that no longer holds 0xBEEF
    // makes it return false.
    bool BorderIntact() const {
        for (int32_t y = 0; y < mH + 2 * kBorder; ++y)
            for (int32_t x = 0; x < mPitch; ++x) {
                bool inside = x >= kBorder && x < kBorder + mW && y >= kBorder && y < kBorder + mH;
                if (!inside && mBuf[size_t(y) * mPitch + x] != kSentinel) return false;
            }
        return true;
    }
    void Fill(uint16_t c) {
        for (int32_t y = 0; y < mH; ++y)
            for (int32_t x = 0; x < mW; ++x) At(x, y) = c;
    }

    // Setting mNoDevice lets a test run the renderer with no 3-D device.
    SoftDevice3D* Get3DDevice() override { return mNoDevice ? nullptr : &mDevice; }
    PixelTarget16 GetBackBuffer() override { return mBack; }
    int32_t ScreenWidth() override { return mW; }
    int32_t ScreenHeight() override { return mH; }
    bool IsHardwareDevice() override { return true; }
    bool IsHardwareDriver() override { return mHardwareDriver; }
    bool IsQuitting() override { return mQuitting; }
    void PrepareDevice3D() override { PrepareScreenDevice(&mDevice, true); }
    void DetermineWinPixelFormat() override {}
    uint16_t MakeColor16(uint8_t r, uint8_t g, uint8_t b) override { return RGB565(r, g, b); }
    // Widens each field back to 0..255 by scaling, so red 31 gives 255 and green 32 gives
    // 32*255/63 = 129.
    uint32_t ConvertToD3DColor(uint16_t p) override {
        uint32_t r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63, b = (p & 31) * 255 / 31;
        return 0xFF000000u | r << 16 | g << 8 | b;
    }
    uint16_t GetMaskColor() override { return RGB565(255, 0, 255); }
    // Answers only type 1 with id 10 and returns null for anything else. The picture is kept in
    // mPictures so that the handle stays valid for the host's lifetime.
    GGraphic* MakeGraphic(int32_t type, int32_t id) override {
        if (type != 1 || id != 10) return nullptr;
        // The pointer: 4 x 6, white with a magenta (transparent) right half.
        mPictures.push_back(MakePicture(4, 6, [](int x, int) { return x < 2 ? 0xFFFFFFFFu : 0xFFFF00FFu; }));
        return mPictures.back()->AsGraphic();
    }
    // font indexes rowH, so it must be 0, 1 or 2. Font 1, for example, gives a 256 x 60 picture
    // with five glyph rows of 12 pixels.
    GGraphic* MakeFontGraphic(int32_t font) override {
        // Glyph cells black (strokes) in rows 1..6 of every glyph row and
        // white elsewhere, laid out 32 glyphs to a row.
        const int32_t rowH[3] = {15, 12, 14};
        int32_t h = rowH[font];
        mPictures.push_back(MakePicture(256, h * 5, [h](int, int y) {
            int32_t r = y % h;
            return (r >= 1 && r <= 6) ? 0xFF000000u : 0xFFFFFFFFu;
        }));
        return mPictures.back()->AsGraphic();
    }
    // Only counts the call; the picture stays owned by mPictures until the host is destroyed.
    void DeleteGraphic(GGraphic* g) override { ++mDeleted; (void)g; }
    const SoftTexture* TextureOf(GGraphic* g) override { return g ? &TestPicture::From(g)->texture : nullptr; }
    // The surface's pitch is its width, because the pixels are stored without padding.
    bool SurfaceOf(GGraphic* g, PixelTarget16* out) override {
        if (!g) return false;
        TestPicture* p = TestPicture::From(g);
        *out = PixelTarget16{p->pixels.data(), p->w, p->h, p->w};
        return true;
    }
    void SetSurfaceColorKey(GGraphic*, uint16_t) override {}
    void GetBounds(GGraphic* g, int32_t* w, int32_t* h) override {
        *w = TestPicture::From(g)->w;
        *h = TestPicture::From(g)->h;
    }
    void ShowWinCursor(bool show) override { mWinCursorShown = show; }
    void SetCursorPos(int32_t x, int32_t y) override {
        mCursorX = x;
        mCursorY = y;
    }
    void Flip() override { ++mFlips; }
    // Reports 0 bytes free out of 8 MiB in total.
    void GetVideoMemory(uint32_t* f, uint32_t* t) override {
        *f = 0;
        *t = 8u << 20;
    }
    void RespondToVRAM(int32_t kb, bool agp) override {
        mVRAMKilobytes = kb;
        mAGP = agp;
    }

    int32_t mW, mH, mPitch;
    std::vector<uint16_t> mBuf;
    PixelTarget16 mBack;
    SoftDevice3D mDevice;
    std::vector<std::unique_ptr<TestPicture>> mPictures;
    bool mHardwareDriver = false;
    bool mNoDevice = false;
    bool mQuitting = false;
    bool mWinCursorShown = true;
    int32_t mCursorX = -1, mCursorY = -1, mFlips = 0, mDeleted = 0, mVRAMKilobytes = -1;
    bool mAGP = true;
};

// A renderer set up on a host of w x h pixels, installed as g3D for its
// lifetime.
template <class Host> struct HostedRenderer {
    Host host;
    GGraph3D* r;
    // mHardwareDriver and both globals are set before Setup3D runs, so anything read during setup
    // already sees this host. setUp keeps Setup3D's result, and the view covers the whole host
    // with 60 degrees and depths 1..1000.
    explicit HostedRenderer(int32_t w = 160, int32_t h = 120, bool hardwareDriver = false) : host(w, h) {
        host.mHardwareDriver = hardwareDriver;
        gRenderHost = &host;
        r = new GGraph3D;
        g3D = r;
        setUp = r->Setup3D();
        r->ActivateView(0, 0, w, h, 60.0f, 1.0f, 1000.0f);
    }
    // The renderer is deleted while the host is still alive, because members are destroyed after
    // this body. The globals are then cleared, which also clears them for any other fixture alive
    // at the same time.
    ~HostedRenderer() {
        delete r;
        g3D = nullptr;
        gRenderHost = nullptr;
    }
    bool setUp = false;
};

using Fixture = HostedRenderer<TestHost>;

}  // namespace rtest
