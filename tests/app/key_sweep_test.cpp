// The battle screen's keys tried as a player tries them: bruecke in the
// program with the real art, by day and at night, from a low and a high
// camera. Every key of the hot-key window that changes a preference byte is
// pressed through every value of its byte. At each press the message names
// the new value, the bottom bar looks as it did and its buttons still take a
// click, and no mark grows larger than what it stands for; once the byte is
// back where it started the frame is the first one to the pixel. The unit
// bases are read on their own: each a small disc at any camera level.
//
// DM_SHOTS_DIR, when set, receives a screenshot of every press; the X window
// case at the end keeps its screenshots with the play-through's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/AppTypes.h"
#include "app/AppViews.h"
#include "app/FadeInScreen.h"
#include "app/HotkeyPanel.h"
#include "app/InfoPanel.h"
#include "app/MVApplication.h"
#include "app/MapView.h"
#include "app_fixture.h"
#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "engine/GButton.h"
#include "engine/GDrawRecord.h"
#include "engine/GKernel.h"
#include "engine/GOLTA.h"
#include "engine/GString.h"
#include "map/Map.h"
#include "play_through_driver.h"
#include "units/Unit.h"

namespace {

uint32_t FixedClock() {
    return 500000;
}

std::string SweepRez(int32_t id) {
    return RezText(id);
}
std::string Toggled(int32_t label, int32_t v) {
    return SweepRez(label) + " " + SweepRez(v ? 222 : 221);
}
std::string Density(int32_t label, int32_t v) {
    static const int32_t words[4] = {281, 282, 243, 244};
    return SweepRez(label) + (v == 0 ? SweepRez(241) : SweepRez(words[v - 1]) + SweepRez(283));
}

// Keys, the byte they change, how many presses bring the byte back, the
// largest patch of changed pixels its marks may make (0: the key changes
// the scenery, any amount) and the message for the byte's new value.
struct KeyCase {
    std::string keys; // pressed in turn, again and again
    bool alt;
    GamePref pref;
    int32_t presses;
    int32_t largestPatch;
    std::function<std::string(int32_t)> message;
};

// A patch as large as a label or a line of marks: a few thousand pixels of
// the 800 x 510 view; the flooding bases filled a third of it.
constexpr int32_t kMarkPatch = 6000;

const std::vector<KeyCase>& Keys() {
    static const std::vector<KeyCase> keys = {
        {"S", false, kPrefSound, 3, 0, [](int32_t v) { return SweepRez(220) + SweepRez(221 + v); }},
        {"B", false, kPrefUnitBases, 2, kMarkPatch, [](int32_t v) { return Toggled(290, v); }},
        {"T", false, kPrefTreeDensity, 5, 0, [](int32_t v) { return Density(280, v); }},
        {"M", false, kPrefThirdMan, 2, kMarkPatch, [](int32_t v) { return Toggled(295, v); }},
        {"C", false, kPrefUnitScale, 5, 0,
         [](int32_t v) { return SweepRez(270) + (v == 0 ? SweepRez(271) : SweepRez(272) + std::to_string(v)); }},
        {"R", false, kPrefRoofs, 2, 0, [](int32_t v) { return Toggled(294, v); }},
        {"P", false, kPrefPaths, 4, kMarkPatch, [](int32_t v) { return SweepRez(210 + v); }},
        {"K", false, kPrefCameraShake, 3, 0, [](int32_t v) { return SweepRez(286 + v); }},
        {"H", false, kPrefHorizon, 5, 0,
         [](int32_t v) { return SweepRez(250) + (v == 0 ? SweepRez(251) : std::to_string((v + 1) * 500) + "m"); }},
        {"W", false, kPrefWeather, 4, 0, [](int32_t v) { return SweepRez(240) + SweepRez(241 + v); }},
        {"G", false, kPrefWarningLabels, 2, kMarkPatch, [](int32_t v) { return Toggled(299, v); }},
        {"D", false, kPrefDamageReport, 2, kMarkPatch, [](int32_t v) { return Toggled(298, v); }},
        {"I", false, kPrefSmoke, 3, 0, [](int32_t v) { return SweepRez(265) + SweepRez(266 + v); }},
        {"L", false, kPrefTerrainPoints, 2, kMarkPatch, [](int32_t v) { return Toggled(291, v); }},
        {"O", false, kPrefTransparentBuildings, 2, 0, [](int32_t v) { return Toggled(300, v); }},
        {"g", true, kPrefGamma, 5, 0, [](int32_t v) { return SweepRez(233) + SweepRez(234 + v); }},
        {"J", false, kPrefCameraPivot, 2, kMarkPatch, [](int32_t v) { return Toggled(302, v); }},
        {"N", false, kPrefTerrainDensity, 5, 0, [](int32_t v) { return Density(284, v); }},
        {"E", false, kPrefSetupZone, 2, 0, [](int32_t v) { return Toggled(296, v); }},
        {"X", false, kPrefFireArcs, 2, 0, [](int32_t v) { return SweepRez(276 + v); }},
        {"U", false, kPrefBuildingShadows, 2, 0, [](int32_t v) { return Toggled(297, v); }},
        {"Q", false, kPrefHideAids, 2, kMarkPatch, [](int32_t v) { return Toggled(303, v); }},
        {"V", false, kPrefVehicles, 2, 0, [](int32_t v) { return Toggled(292, v); }},
        {"F", false, kPrefFlags, 2, kMarkPatch, [](int32_t v) { return Toggled(293, v); }},
        // The camera's angle up and down again, the zoom in and out again.
        {"AAZZ", false, kPrefCameraAngle, 4, 0, [](int32_t v) { return SweepRez(230) + std::to_string(v); }},
        {"]]][[[", false, kPrefZoom, 6, 0, [](int32_t v) { return SweepRez(260) + std::to_string(v); }},
    };
    return keys;
}

// The largest patch of pixels that differ between two grabs of a w-wide
// rectangle, its pixels joined through their four neighbours.
int32_t LargestPatch(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b, int32_t w) {
    const int32_t n = static_cast<int32_t>(std::min(a.size(), b.size()));
    std::vector<uint8_t> open(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        open[static_cast<size_t>(i)] = a[static_cast<size_t>(i)] != b[static_cast<size_t>(i)];
    int32_t largest = 0;
    std::vector<int32_t> stack;
    for (int32_t s = 0; s < n; ++s) {
        if (!open[static_cast<size_t>(s)]) continue;
        open[static_cast<size_t>(s)] = 0;
        stack.push_back(s);
        int32_t size = 0;
        while (!stack.empty()) {
            const int32_t p = stack.back();
            stack.pop_back();
            ++size;
            const int32_t x = p % w;
            const int32_t next[4] = {x > 0 ? p - 1 : -1, x + 1 < w ? p + 1 : -1, p - w, p + w};
            for (int32_t q : next)
                if (q >= 0 && q < n && open[static_cast<size_t>(q)]) {
                    open[static_cast<size_t>(q)] = 0;
                    stack.push_back(q);
                }
        }
        largest = std::max(largest, size);
    }
    return largest;
}

// Bruecke's battle screen with the real art, one player on the Axis, the
// clock held still so that a frame drawn twice is the same frame.
class KeySweep : public testing::Test {
protected:
    void Open(int32_t timeOfDay) {
        SetClockSource(&FixedClock);
        ASSERT_TRUE(mProgram.Started());
        gKernel->SetScreenMode(800, 600);
        mBattle = OpenDemoBattle(mProgram.App(), "bruecke");
        ASSERT_NE(mBattle, nullptr);
        mBattle->mTimeOfDay = timeOfDay;
        // No wind: the trees stand still between two frames.
        mBattle->mWindStrength = 0;
        mBattle->BeginBattle(true, false);
        mMap = mBattle->mMap;
        ASSERT_NE(mMap, nullptr);
        ASSERT_NE(mMap->mView, nullptr);
        ASSERT_NE(mBattle->mInfoPanel, nullptr);
        // The title the program starts on is gone once a battle shows.
        DeleteView(mProgram.App()->mFadeScreen);
    }
    void TearDown() override {
        delete mBattle;
        gBattle = nullptr;
        SetClockSource(nullptr);
    }
    // The camera at `level` over the middle of the viewing side's units,
    // looking north, and a frame drawn without a message.
    void Look(int32_t level) {
        const int32_t side = mMap->ViewingSide();
        float x = 0, y = 0;
        int32_t n = 0;
        for (int32_t i = 0; i < mBattle->mUnits->GetCount(); ++i) {
            Unit* u = mBattle->mUnits->GetUnit(i);
            if (u->mActive && u->IsOwnUnit(mProgram.App()->ViewingSide())) x += u->mX, y += u->mY, ++n;
        }
        ASSERT_GT(n, 0);
        mProgram.App()->JumpCameraToLevel(level);
        mMap->mLockedUnit = nullptr;
        mMap->mCameraX[side] = x / n;
        mMap->mCameraY[side] = y / n - (level >= 5 ? 0.0f : 150.0f);
        mMap->mCameraHeading[side] = 1.5707964f;
        mMap->DirtyClip();
        Quiet();
    }
    // A frame with the message line cleared; its record.
    ScreenDrawLog Quiet() {
        mMap->mView->mMessageShown = false;
        return RecordFrame();
    }
    LongRect MapRect() const {
        LongRect r;
        mMap->mView->GetGlobalBounds(&r);
        return r;
    }
    LongRect BarRect() const {
        LongRect r = MapRect();
        return LongRect{0, r.bottom, gKernel->mScreenWidth, gKernel->mScreenHeight};
    }
    LongRect Screen() const { return LongRect{0, 0, gKernel->mScreenWidth, gKernel->mScreenHeight}; }
    void Shot(const std::string& name) {
        if (const char* dir = std::getenv("DM_SHOTS_DIR")) {
            EXPECT_TRUE(gKernel->SaveScreen((std::string(dir) + "/" + name + ".png").c_str())) << name;
        }
    }

    // Each key through all values of its byte, from the frame of now.
    void Sweep(const std::string& where) {
        MVApplication* app = mProgram.App();
        Quiet();
        const std::vector<uint16_t> first = GrabPixels(Screen());
        const std::vector<uint16_t> firstBar = GrabPixels(BarRect());
        const int32_t width = gKernel->mScreenWidth;
        Shot(where);
        for (const KeyCase& k : Keys()) {
            const int8_t start = app->mPrefs[k.pref];
            std::vector<uint16_t> now;
            for (int32_t press = 1; press <= k.presses; ++press) {
                const char key = k.keys[static_cast<size_t>(press - 1) % k.keys.size()];
                const std::string step = where + " key " + (k.alt ? "alt-" : "") + key + " press " +
                                         std::to_string(press);
                app->DoKey(key, k.alt, false);
                const int32_t value = app->mPrefs[k.pref];
                const ScreenDrawLog log = RecordFrame();
                Shot(where + "-" + (k.alt ? "alt-" : "") + key + std::to_string(value));
                const ScreenDrawItem* message = FindText(log, k.message(value));
                EXPECT_NE(message, nullptr) << step << ": no message " << k.message(value);
                EXPECT_EQ(PixelsChanged(GrabPixels(BarRect()), firstBar), 0) << step << ": the bottom bar changed";
                for (int32_t slot = 0; slot < 5; ++slot) {
                    GView* button = mBattle->mInfoPanel->Button(slot);
                    if (!button || !button->IsShown()) continue;
                    int32_t cx = 0, cy = 0;
                    PlayDriver::CentreOf(button, &cx, &cy);
                    EXPECT_EQ(gKernel->GetWindow()->FindViewAt(cx, cy), button)
                        << step << ": the bar's button " << slot << " takes no click";
                }
                // What the key changed, the message line left out.
                now = GrabPixels(Screen());
                if (message) {
                    const LongRect line{0, message->mRect.top - 2, width, message->mRect.bottom + 2};
                    Mask(&now, line);
                    mMasked = first;
                    Mask(&mMasked, line);
                } else {
                    mMasked = first;
                }
                if (k.largestPatch > 0) {
                    EXPECT_LE(LargestPatch(now, mMasked, width), k.largestPatch)
                        << step << ": a mark covers more of the view than it stands for";
                }
            }
            EXPECT_EQ(app->mPrefs[k.pref], start) << where << " keys " << k.keys;
            EXPECT_EQ(PixelsChanged(now, mMasked), 0)
                << where << " keys " << (k.alt ? "alt-" : "") << k.keys << ": the frame did not come back";
        }
    }
    // Pixels of a whole-screen grab inside r made 0.
    static void Mask(std::vector<uint16_t>* pixels, const LongRect& r) {
        const int32_t w = gKernel->mScreenWidth, h = gKernel->mScreenHeight;
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, h); ++y)
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, w); ++x)
                (*pixels)[static_cast<size_t>(y) * w + x] = 0;
    }

    std::vector<uint16_t> mMasked;
    RealArtProgram mProgram;
    Battle* mBattle = nullptr;
    Map* mMap = nullptr;
};

constexpr int32_t kNoon = 1, kAtNight = 3;

} // namespace

TEST_F(KeySweep, ByDayFromLevelsThreeAndSeven) {
    Open(kNoon);
    for (int32_t level : {3, 7}) {
        Look(level);
        Sweep("day-level" + std::to_string(level));
    }
}

TEST_F(KeySweep, AtNightFromLevelsThreeAndSeven) {
    Open(kAtNight);
    for (int32_t level : {3, 7}) {
        Look(level);
        Sweep("night-level" + std::to_string(level));
    }
}

// With the bases on, each own or seen unit stands on a disc some pixels
// across: the pixels the bases change gather in patches no larger than a
// few discs, at the low camera and at the highest.
TEST_F(KeySweep, UnitBasesAreSmallDiscsAtLevelsThreeAndEight) {
    Open(kNoon);
    MVApplication* app = mProgram.App();
    for (int32_t level : {3, 8}) {
        app->mPrefs[kPrefUnitBases] = 0;
        Look(level);
        const std::vector<uint16_t> without = GrabPixels(MapRect());
        app->mPrefs[kPrefUnitBases] = 1;
        Quiet();
        Shot("bases-level" + std::to_string(level));
        const std::vector<uint16_t> with = GrabPixels(MapRect());
        const int32_t changed = PixelsChanged(with, without);
        EXPECT_GT(changed, 0) << "level " << level << ": no base drawn";
        // A disc of about ten pixels covers some eighty; three side by side
        // still make one patch.
        const int32_t largest = LargestPatch(with, without, MapRect().Width());
        EXPECT_LE(largest, 400) << "level " << level;
        // Seen from the low camera a disc is flat: ten across, a few high.
        EXPECT_GE(largest, 8) << "level " << level << ": no base as large as a few pixels";
    }
}

// The same on a real X window, for a few keys that draw marks on the map
// (bases, warning labels, terrain points, fire arcs, set-up zone) from a low
// and a high camera: each typed as a player types it, the bottom bar's
// hot-key button clicked by the X server while the marks show. The sweep of
// every key and value is the program's above. Run by scripts/xvfb-play.
TEST(PlayThrough, MarkKeysOnTheBattleScreen) {
    if (!PlayThroughWanted()) GTEST_SKIP() << "needs DM_XVFB_PLAY=1 and X (scripts/xvfb-play)";
    PlayDriver d("mark-keys", 800, 600);
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(OpenDemoBattle(d, "bruecke", kAxis, nullptr));
    MVApplication* app = d.App();
    Map* map = gBattle->mMap;
    gBattle->mWindStrength = 0; // the trees stand still between two frames
    float x = 0, y = 0;
    int32_t n = 0;
    for (int32_t i = 0; i < gBattle->mUnits->GetCount(); ++i) {
        Unit* u = gBattle->mUnits->GetUnit(i);
        if (u->mActive && u->IsOwnUnit(kAxis)) x += u->mX, y += u->mY, ++n;
    }
    ASSERT_GT(n, 0);
    LongRect view;
    map->mView->GetGlobalBounds(&view);
    const LongRect bar{0, view.bottom, d.Width(), d.Height()};
    const LongRect screen{0, 0, d.Width(), d.Height()};
    GView* hotkeys = PlayDriver::FindControl(gKernel->GetWindow(), 94);
    ASSERT_NE(hotkeys, nullptr);
    auto quiet = [&] {
        map->mView->mMessageShown = false;
        RecordFrame();
    };
    struct Mark {
        char key;
        GamePref pref;
        int32_t presses;
        int32_t label; // the message's first string
    };
    const Mark marks[] = {{'B', kPrefUnitBases, 2, 290},  {'G', kPrefWarningLabels, 2, 299},
                          {'L', kPrefTerrainPoints, 2, 291}, {'X', kPrefFireArcs, 2, 276},
                          {'E', kPrefSetupZone, 2, 296}};
    for (int32_t level : {3, 7}) {
        LookAtPoint(d, level, x / n, y / n - (level >= 5 ? 0.0f : 150.0f));
        quiet();
        const std::vector<uint16_t> first = GrabPixels(screen), firstBar = GrabPixels(bar),
                                    firstView = GrabPixels(view);
        d.Shot("level" + std::to_string(level));
        for (const Mark& m : marks) {
            const int8_t start = app->mPrefs[m.pref];
            for (int32_t press = 1; press <= m.presses; ++press) {
                const std::string step =
                    "level " + std::to_string(level) + " key " + m.key + " press " + std::to_string(press);
                d.Key(static_cast<uint8_t>(m.key));
                const ScreenDrawLog log = RecordFrame();
                const int32_t label = m.key == 'X' ? 276 + app->mPrefs[m.pref] : m.label;
                EXPECT_NE(FindTextHolding(log, RezText(label)), nullptr) << step << ": no message";
                quiet();
                d.Shot(std::string("level") + std::to_string(level) + "-" + m.key + std::to_string(press));
                EXPECT_EQ(PixelsChanged(GrabPixels(bar), firstBar), 0) << step << ": the bottom bar changed";
                EXPECT_LE(LargestPatch(GrabPixels(view), firstView, view.Width()), kMarkPatch)
                    << step << ": a mark covers more of the view than it stands for";
                if (press == 1) {
                    int32_t cx = 0, cy = 0;
                    PlayDriver::CentreOf(hotkeys, &cx, &cy);
                    EXPECT_TRUE(d.XClick(cx, cy)) << step;
                    d.Run(100);
                    EXPECT_NE(map->mHotkeyPanel, nullptr) << step << ": the hot-key button took no click";
                    if (map->mHotkeyPanel) {
                        PlayDriver::CentreOf(map->mHotkeyPanel, &cx, &cy);
                        d.Click(cx, cy);
                        d.Run(100);
                    }
                    EXPECT_EQ(map->mHotkeyPanel, nullptr) << step;
                    quiet();
                }
            }
            EXPECT_EQ(app->mPrefs[m.pref], start) << m.key;
            // The program's clock runs on under typed keys: from the low
            // camera the flags wave and the men stir meanwhile, so the frame
            // is compared whole from the high one (the sweep above, on a
            // clock held still, compares both).
            if (level >= 5) {
                EXPECT_EQ(PixelsChanged(GrabPixels(screen), first), 0)
                    << "level " << level << " key " << m.key << ": the frame did not come back";
            }
        }
    }
}
