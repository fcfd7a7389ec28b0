// The software device against the system's own software OpenGL (Mesa's
// llvmpipe), both on one thread, on the frames of bench/BattleFrames.h.
// llvmpipe gets the same screen-space polygons (positions times w, so that
// it interpolates perspective-correctly), the same textures, filters, alpha
// test, blending and depth states, an RGB565 colour and a 16-bit depth
// target, and is timed to glFinish, by the thread's processor time. Each
// case reports both times and
// "speedup" = llvmpipe's time / the device's. The second argument 1 draws
// with the device's slowest paths: no AVX-512 build, no eight-wide
// blends, no hidden-triangle skip. The library is opened at run
// time; without it (or without a surfaceless EGL display) the case is
// skipped. The figures measured are in docs/renderer.md, "Against llvmpipe
// on one thread".
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BattleFrames.h"
#include "platform/SoftPixel.h"
#include "platform/SoftPixelWide.h"

namespace {

namespace bf = battle_frames;

using EGLDisplay = void*;
using EGLContext = void*;
using EGLConfig = void*;
using EGLint = int32_t;
using GLenum = unsigned;
using GLuint = unsigned;

// The EGL enumerant values these names stand for in the standard headers, written out here so that
// no EGL header or link against the library is needed; every call goes through pointers fetched at
// run time.
constexpr EGLint kEglNone = 0x3038, kEglOpenGLApi = 0x30A2, kEglPlatformSurfaceless = 0x31DD,
                 kEglSurfaceType = 0x3033, kEglRenderableType = 0x3040, kEglOpenGLBit = 0x0008,
                 kEglPbufferBit = 0x0001;
// The GL values, fixed-function ones included: the draw uses the alpha test, the texture
// environment, matrix modes and client-side vertex arrays, not shaders.
constexpr GLenum kTexture2D = 0x0DE1, kRgba = 0x1908, kUnsignedByte = 0x1401, kFloat = 0x1406,
                 kTriangleFan = 0x0006, kDepthTest = 0x0B71, kLequal = 0x0203, kBlend = 0x0BE2,
                 kSrcAlpha = 0x0302, kOneMinusSrcAlpha = 0x0303, kAlphaTest = 0x0BC0, kGreater = 0x0204,
                 kMagFilter = 0x2800, kMinFilter = 0x2801, kNearest = 0x2600, kLinear = 0x2601,
                 kWrapS = 0x2802, kWrapT = 0x2803, kRepeat = 0x2901, kFramebuffer = 0x8D40,
                 kRenderbuffer = 0x8D41, kRgb565 = 0x8D62, kDepth16 = 0x81A5, kColor0 = 0x8CE0,
                 kDepthAttachment = 0x8D00, kColorBit = 0x4000, kDepthBit = 0x0100, kProjection = 0x1701,
                 kModelview = 0x1700, kVertexArray = 0x8074, kTexCoordArray = 0x8078, kTexEnv = 0x2300,
                 kTexEnvMode = 0x2200, kModulate = 0x2100, kDither = 0x0BD0, kCullFace = 0x0B44,
                 kFramebufferComplete = 0x8CD5, kRenderer = 0x1F01;

// Mesa's EGL and GL entry points, looked up once.
struct Gl {
    // The handle from dlopen; never closed, since every function pointer below points into the
    // library it holds open.
    void* egl = nullptr;
    EGLDisplay display = nullptr;
    // Made current only on the thread that builds Gl, so every later GL call here must run on that
    // same thread.
    EGLContext context = nullptr;
    // True only when every step of the constructor succeeded and every pointer below is set;
    // BM_AgainstLlvmpipe skips its case otherwise.
    bool ok = false;
    // The GL_RENDERER string, appended to each case's label so the result names the driver that
    // drew; empty when the driver gives none.
    const char* renderer = "";
// GLFN declares one function-pointer member, null until looked up, from a return type, a name and
// the parameter types.
#define GLFN(ret, name, ...) ret (*name)(__VA_ARGS__) = nullptr
    GLFN(void*, eglGetProcAddress, const char*);
    GLFN(EGLDisplay, eglGetPlatformDisplayEXT, EGLint, void*, const EGLint*);
    GLFN(unsigned, eglInitialize, EGLDisplay, EGLint*, EGLint*);
    GLFN(unsigned, eglBindAPI, unsigned);
    GLFN(unsigned, eglChooseConfig, EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint*);
    GLFN(EGLContext, eglCreateContext, EGLDisplay, EGLConfig, EGLContext, const EGLint*);
    GLFN(unsigned, eglMakeCurrent, EGLDisplay, void*, void*, EGLContext);
    GLFN(const unsigned char*, glGetString, GLenum);
    GLFN(void, glGenTextures, int, GLuint*);
    GLFN(void, glBindTexture, GLenum, GLuint);
    GLFN(void, glTexImage2D, GLenum, int, int, int, int, int, GLenum, GLenum, const void*);
    GLFN(void, glTexParameteri, GLenum, GLenum, int);
    GLFN(void, glTexEnvi, GLenum, GLenum, int);
    GLFN(void, glGenFramebuffers, int, GLuint*);
    GLFN(void, glBindFramebuffer, GLenum, GLuint);
    GLFN(void, glGenRenderbuffers, int, GLuint*);
    GLFN(void, glBindRenderbuffer, GLenum, GLuint);
    GLFN(void, glRenderbufferStorage, GLenum, GLenum, int, int);
    GLFN(void, glFramebufferRenderbuffer, GLenum, GLenum, GLenum, GLuint);
    GLFN(GLenum, glCheckFramebufferStatus, GLenum);
    GLFN(void, glViewport, int, int, int, int);
    GLFN(void, glMatrixMode, GLenum);
    GLFN(void, glLoadIdentity);
    GLFN(void, glOrtho, double, double, double, double, double, double);
    GLFN(void, glEnable, GLenum);
    GLFN(void, glDisable, GLenum);
    GLFN(void, glDepthFunc, GLenum);
    GLFN(void, glDepthMask, unsigned char);
    GLFN(void, glBlendFunc, GLenum, GLenum);
    GLFN(void, glAlphaFunc, GLenum, float);
    GLFN(void, glClearColor, float, float, float, float);
    GLFN(void, glClearDepth, double);
    GLFN(void, glClear, unsigned);
    GLFN(void, glEnableClientState, GLenum);
    GLFN(void, glVertexPointer, int, GLenum, int, const void*);
    GLFN(void, glTexCoordPointer, int, GLenum, int, const void*);
    GLFN(void, glColor4ub, unsigned char, unsigned char, unsigned char, unsigned char);
    GLFN(void, glDrawArrays, GLenum, int, int);
    GLFN(void, glFinish);
#undef GLFN

    // Fetches the entry point through eglGetProcAddress and casts it to the member's pointer type;
    // a false return stops the && chains below at the first missing name.
    template <class F> bool Get(F* f, const char* name) {
        *f = reinterpret_cast<F>(eglGetProcAddress(name));
        return *f != nullptr;
    }

    // Each step returns early on failure and leaves ok false: environment, library, EGL entry
    // points, display, config, context made current, then the GL entry points.
    Gl() {
        // llvmpipe, rasterising on the calling thread.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // Set before the library is opened, so they are in place when it loads and initialises.
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        setenv("LP_NUM_THREADS", "0", 1);
        // RTLD_LOCAL keeps the library's symbols out of the process's global lookup; only dlsym on
        // this handle reaches them.
        egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!egl) return;
        // The only name taken with dlsym; every other entry point, EGL and GL alike, is fetched
        // through this one.
        eglGetProcAddress = reinterpret_cast<decltype(eglGetProcAddress)>(dlsym(egl, "eglGetProcAddress"));
        if (!eglGetProcAddress) return;
        bool got = Get(&eglGetPlatformDisplayEXT, "eglGetPlatformDisplayEXT") &&
                   Get(&eglInitialize, "eglInitialize") && Get(&eglBindAPI, "eglBindAPI") &&
                   Get(&eglChooseConfig, "eglChooseConfig") && Get(&eglCreateContext, "eglCreateContext") &&
                   Get(&eglMakeCurrent, "eglMakeCurrent");
        if (!got) return;
        // A surfaceless display needs no window system, so the case also runs on a headless
        // machine.
        display = eglGetPlatformDisplayEXT(kEglPlatformSurfaceless, nullptr, nullptr);
        EGLint major = 0, minor = 0;
        if (!display || !eglInitialize(display, &major, &minor) || !eglBindAPI(kEglOpenGLApi)) return;
        // A config that can render desktop OpenGL and back a pbuffer, the list ended by EGL_NONE.
        const EGLint attributes[] = {kEglSurfaceType, kEglPbufferBit, kEglRenderableType, kEglOpenGLBit, kEglNone};
        EGLConfig config = nullptr;
        EGLint configs = 0;
        // Asks for one config at most; configs below 1 means none matched.
        if (!eglChooseConfig(display, attributes, &config, 1, &configs) || configs < 1) return;
        context = eglCreateContext(display, config, nullptr, nullptr);
        // Current with no draw or read surface: everything drawn goes to the framebuffer object
        // MakeTarget builds.
        if (!context || !eglMakeCurrent(display, nullptr, nullptr, context)) return;
        // GL entry points are fetched only once a context is current.
        got = Get(&glGetString, "glGetString") && Get(&glGenTextures, "glGenTextures") &&
              Get(&glBindTexture, "glBindTexture") && Get(&glTexImage2D, "glTexImage2D") &&
              Get(&glTexParameteri, "glTexParameteri") && Get(&glTexEnvi, "glTexEnvi") &&
              Get(&glGenFramebuffers, "glGenFramebuffers") && Get(&glBindFramebuffer, "glBindFramebuffer") &&
              Get(&glGenRenderbuffers, "glGenRenderbuffers") && Get(&glBindRenderbuffer, "glBindRenderbuffer") &&
              Get(&glRenderbufferStorage, "glRenderbufferStorage") &&
              Get(&glFramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
              Get(&glCheckFramebufferStatus, "glCheckFramebufferStatus") && Get(&glViewport, "glViewport") &&
              Get(&glMatrixMode, "glMatrixMode") && Get(&glLoadIdentity, "glLoadIdentity") &&
              Get(&glOrtho, "glOrtho") && Get(&glEnable, "glEnable") && Get(&glDisable, "glDisable") &&
              Get(&glDepthFunc, "glDepthFunc") && Get(&glDepthMask, "glDepthMask") &&
              Get(&glBlendFunc, "glBlendFunc") && Get(&glAlphaFunc, "glAlphaFunc") &&
              Get(&glClearColor, "glClearColor") && Get(&glClearDepth, "glClearDepth") &&
              Get(&glClear, "glClear") && Get(&glEnableClientState, "glEnableClientState") &&
              Get(&glVertexPointer, "glVertexPointer") && Get(&glTexCoordPointer, "glTexCoordPointer") &&
              Get(&glColor4ub, "glColor4ub") && Get(&glDrawArrays, "glDrawArrays") && Get(&glFinish, "glFinish");
        if (!got) return;
        const unsigned char* name = glGetString(kRenderer);
        renderer = name ? reinterpret_cast<const char*>(name) : "";
        ok = true;
    }
};

// A function-local static, built on the first call only, so the library is opened and the context
// made at most once per process however many cases run.
Gl& TheGl() {
    static Gl gl;
    return gl;
}

// The frame's polygons as llvmpipe takes them: (x w, y w, z w, w) with
// w = 1 / rhw under a projection that maps x, y to pixels and z to depth.
struct GlFrame {
    // Four floats per corner in positions and two in uvs, both in the order of f.corners, so a
    // polygon's first and count index both arrays alike.
    std::vector<float> positions, uvs;
    // GL texture names, at the same index as f.textures, which each polygon's texture field
    // indexes.
    std::vector<GLuint> textures;
};

// Called once per case before any timing, so converting the corners and uploading the textures are
// never counted.
GlFrame Upload(Gl& gl, const bf::Frame& f) {
    GlFrame g;
    for (const bf::Vertex& v : f.corners) {
        // Example: a corner at (100, 50), z 0.4, rhw 0.5 gives w 2 and (200, 100, 0.8, 2); GL's
        // divide by w brings back (100, 50, 0.4) while u, v are interpolated with 1/w weights,
        // perspective-correctly.
        const float w = 1.0f / v.rhw;
        g.positions.insert(g.positions.end(), {v.x * w, v.y * w, v.z * w, w});
        g.uvs.insert(g.uvs.end(), {v.u, v.v});
    }
    g.textures.resize(f.textures.size());
    gl.glGenTextures(int(g.textures.size()), g.textures.data());
    for (size_t i = 0; i < f.textures.size(); ++i) {
        gl.glBindTexture(kTexture2D, g.textures[i]);
        gl.glTexImage2D(kTexture2D, 0, int(kRgba), f.textures[i].width, f.textures[i].height, 0, kRgba,
                        kUnsignedByte, f.textures[i].rgba.data());
        // Nearest minification with no mipmaps uploaded; GL's default minification filter uses
        // mipmaps and would leave these textures incomplete.
        gl.glTexParameteri(kTexture2D, kMinFilter, int(kNearest));
        gl.glTexParameteri(kTexture2D, kMagFilter, int(f.magLinear ? kLinear : kNearest));
        // Coordinates outside 0 to 1 repeat the picture on both axes.
        gl.glTexParameteri(kTexture2D, kWrapS, int(kRepeat));
        gl.glTexParameteri(kTexture2D, kWrapT, int(kRepeat));
    }
    return g;
}

// The static flag keeps the framebuffer and fixed state from the first success for every later
// case; the state stays valid because DrawGl changes only the bound texture, colour, depth mask
// and array pointers.
bool MakeTarget(Gl& gl) {
    static bool made = false;
    if (made) return true;
    // The names are not kept: the objects stay bound to the current context after the return.
    GLuint fb = 0, rb[2] = {0, 0};
    gl.glGenFramebuffers(1, &fb);
    gl.glBindFramebuffer(kFramebuffer, fb);
    gl.glGenRenderbuffers(2, rb);
    gl.glBindRenderbuffer(kRenderbuffer, rb[0]);
    // An RGB565 colour buffer and a 16-bit depth buffer at the frames' size, the same formats the
    // device draws into.
    gl.glRenderbufferStorage(kRenderbuffer, kRgb565, bf::kWidth, bf::kHeight);
    gl.glFramebufferRenderbuffer(kFramebuffer, kColor0, kRenderbuffer, rb[0]);
    gl.glBindRenderbuffer(kRenderbuffer, rb[1]);
    gl.glRenderbufferStorage(kRenderbuffer, kDepth16, bf::kWidth, bf::kHeight);
    gl.glFramebufferRenderbuffer(kFramebuffer, kDepthAttachment, kRenderbuffer, rb[1]);
    // On an incomplete framebuffer it returns before any fixed state is set, and the case is
    // skipped.
    if (gl.glCheckFramebufferStatus(kFramebuffer) != kFramebufferComplete) return false;
    gl.glViewport(0, 0, bf::kWidth, bf::kHeight);
    gl.glMatrixMode(kProjection);
    gl.glLoadIdentity();
    // Near 0 and far -1 make z_ndc = 2z - 1, whose window depth (z_ndc + 1) / 2 is z itself, so z
    // 0.25 lands at depth 0.25; bottom H and top 0 put row 0 at the top.
    gl.glOrtho(0, bf::kWidth, bf::kHeight, 0, 0, -1);  // depth = z
    gl.glMatrixMode(kModelview);
    gl.glLoadIdentity();
    gl.glDisable(kCullFace);
    gl.glEnable(kDepthTest);
    // With depth cleared to 1.0, LEQUAL still draws polygons lying on the far plane and a later
    // polygon at equal depth.
    gl.glDepthFunc(kLequal);
    gl.glEnable(kBlend);
    gl.glBlendFunc(kSrcAlpha, kOneMinusSrcAlpha);
    gl.glEnable(kAlphaTest);
    // GREATER 0 drops fully transparent texels, which then write neither colour nor depth.
    gl.glAlphaFunc(kGreater, 0.0f);
    gl.glEnable(kDither);
    gl.glEnable(kTexture2D);
    // MODULATE multiplies each texel by the colour DrawGl sets with glColor4ub, which is how a
    // polygon's alpha reaches blending.
    gl.glTexEnvi(kTexEnv, kTexEnvMode, int(kModulate));
    gl.glEnableClientState(kVertexArray);
    gl.glEnableClientState(kTexCoordArray);
    made = true;
    return true;
}

// One frame as LeastMs times it: clear, draw every polygon, then wait for the driver to finish.
void DrawGl(Gl& gl, const bf::Frame& f, const GlFrame& g) {
    // Set on every frame because the context is shared by cases with different GlFrames.
    gl.glVertexPointer(4, kFloat, 0, g.positions.data());
    gl.glTexCoordPointer(2, kFloat, 0, g.uvs.data());
    // The same colour the device clears to in BM_AgainstLlvmpipe, 0x50, 0x70, 0x90 per channel.
    gl.glClearColor(0x50 / 255.0f, 0x70 / 255.0f, 0x90 / 255.0f, 1.0f);
    gl.glClearDepth(1.0);
    // glClear obeys the depth mask, and the previous frame may have ended with depth writes off,
    // so they go back on before the clear.
    gl.glDepthMask(1);
    gl.glClear(kColorBit | kDepthBit);
    // -1 matches neither a texture index nor an alpha, so the first polygon always binds its
    // texture and sets colour and depth mask.
    int32_t bound = -1;
    int32_t alpha = -1;
    for (const bf::Polygon& p : f.polygons) {
        if (p.texture != bound) gl.glBindTexture(kTexture2D, g.textures[size_t(p.texture)]), bound = p.texture;
        if (p.alpha != alpha) {
            alpha = p.alpha;
            gl.glColor4ub(255, 255, 255, uint8_t(alpha));
            // A translucent polygon blends without writing depth, so polygons behind it, drawn
            // later, still show; an opaque one writes depth.
            gl.glDepthMask(alpha < 255 ? 0 : 1);
        }
        // A fan over the polygon's own run of corners in positions and uvs.
        gl.glDrawArrays(kTriangleFan, p.first, p.count);
    }
    // Returns only once every command has executed, so the time covers the rasterising, not just
    // the queuing of commands.
    gl.glFinish();
}

// The calling thread's processor time (both draw on it alone), so that a
// loaded machine's other work is not counted; the least of the runs.
double Ms(clockid_t clock) {
    // Seconds and nanoseconds become milliseconds: 2 s and 500000 ns give 2000.5.
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}
double ThreadMs() { return Ms(CLOCK_THREAD_CPUTIME_ID); }

// The running minimum starts at 1e30, so the first run always replaces it; the least of several
// runs is the one least disturbed by the machine.
template <class F> double LeastMs(int32_t runs, F frame) {
    double least = 1e30;
    for (int32_t i = 0; i < runs; ++i) {
        const double t0 = ThreadMs();
        frame();
        least = std::min(least, ThreadMs() - t0);
    }
    return least;
}

// The six frames, built once on first use, in the order of kFrameNames and of the first argument.
const bf::Frame& FrameNo(int64_t i) {
    static const bf::Frame frames[6] = {bf::TypicalFrame(false), bf::TypicalFrame(true), bf::OverlapFrame(),
                                        bf::SmokeFrame(),        bf::SmallFrame(),       bf::ThinFrame()};
    return frames[i];
}

const char* const kFrameNames[6] = {"typical", "typical magnified", "overlap", "smoke", "small triangles",
                                    "thin triangles"};

// Args: the frame (0 typical, 1 typical magnified, 2 eight overlapping
// layers, 3 smoke, 4 small triangles, 5 thin triangles); the device's paths
// (0 as shipped, 1 the slowest).
void BM_AgainstLlvmpipe(benchmark::State& state) {
    Gl& gl = TheGl();
    // Skips the case when the library, display or context is missing, or when the framebuffer
    // cannot be made.
    if (!gl.ok || !MakeTarget(gl)) {
        state.SkipWithError("no surfaceless software OpenGL");
        return;
    }
    const bf::Frame& frame = FrameNo(state.range(0));
    // Both conversions of the frame, to GL arrays and to device textures, happen here, before any
    // timing.
    const GlFrame g = Upload(gl, frame);
    bf::Textures textures(frame);
    // The device's buffer has the GL target's size, with a stride equal to its width.
    std::vector<uint16_t> pixels(size_t(bf::kWidth) * bf::kHeight);
    SoftDevice3D device;
    // One thread, to match llvmpipe, which rasterises on this thread.
    device.SetThreadCount(1);
    device.ICreate16(PixelTarget16{pixels.data(), bf::kWidth, bf::kHeight, bf::kWidth});
    auto soft = [&] {
        // The same clear colour and depth 1.0 that DrawGl uses.
        device.Clear(nullptr, 0, kSoftClearTarget | kSoftClearZBuffer, 0xFF507090u, 1.0f);
        device.BeginScene();
        bf::Draw(&device, frame, textures);
        device.EndScene();
        // Keeps the compiler from dropping the drawing as unobserved.
        benchmark::DoNotOptimize(pixels.data());
    };
    auto llvmpipe = [&] { DrawGl(gl, frame, g); };
    const bool fast = state.range(1) == 0;
    // Process-wide switches; the second argument sets all four, and they are set back to true
    // after the loop so later cases start on the shipped paths.
    SoftPixel::SetWide512(fast);
    SoftPixel::SetWideBlend(fast);
    SoftPixel::SetWideBlendTriangles(fast);
    SoftPixel::SetHiddenSkip(fast);
    // One untimed frame each, so first-draw work in either stays out of the timed runs.
    soft();
    llvmpipe();
    double softMs = 0, glMs = 0, otherMs = 0;
    // With Iterations(1) the body runs once, each LeastMs taking the best of seven frames.
    for (auto _ : state) {
        softMs = LeastMs(7, soft);
        // What other threads of the process did meanwhile (0: llvmpipe drew
        // on this thread alone).
        const double process0 = Ms(CLOCK_PROCESS_CPUTIME_ID), thread0 = ThreadMs();
        glMs = LeastMs(7, llvmpipe);
        // Process time minus this thread's time over the GL runs: process 90 ms and thread 70 ms
        // leave 20 ms spent by other threads.
        otherMs = (Ms(CLOCK_PROCESS_CPUTIME_ID) - process0) - (ThreadMs() - thread0);
        // Manual time, in seconds: the two best frames added.
        state.SetIterationTime((softMs + glMs) / 1e3);
    }
    SoftPixel::SetWide512(true);
    SoftPixel::SetWideBlend(true);
    SoftPixel::SetWideBlendTriangles(true);
    SoftPixel::SetHiddenSkip(true);
    // Example: "smoke, slowest paths / " followed by the renderer string.
    state.SetLabel(std::string(kFrameNames[state.range(0)]) + (fast ? "" : ", slowest paths") + " / " +
                   gl.renderer);
    state.counters["device_ms"] = softMs;
    state.counters["llvmpipe_ms"] = glMs;
    // llvmpipe 12 ms against the device's 3 ms gives 4.
    state.counters["speedup"] = glMs / softMs;
    state.counters["llvmpipe_other_threads_ms"] = otherMs;
}
// Six frames times two path settings make twelve cases.
BENCHMARK(BM_AgainstLlvmpipe)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
