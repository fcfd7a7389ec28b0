/*
 * Drives the whole game in a real X window as a player would, and checks what it draws. PlayDriver
 * builds a private run folder, starts the kernel and application on a clock it controls, then
 * feeds mouse and key events through the kernel one pass at a time. Shot, CheckTexts,
 * CheckMapPicture and the beep checks judge each frame as it is drawn. The free functions built on
 * the driver walk the menus, open battles, aim the camera and read pixels from the kernel's 16-bit
 * back buffer. Start must succeed before any other call, since every step goes through gKernel and
 * the global gBattle.
 */
#include "play_through_driver.h"
#include "engine/FileTestFolder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "app/AppTypes.h"
#include "app/AppViews.h"
#include "app/FittedLabel.h"
#include "app/FrontEndModals.h"
#include "app/MVApplication.h"
#include "app/MapView.h"
#include "app/ScenarioScroller.h"
#include "app/ScenarioSnapshot.h"
#include "app/ScenarioTextView.h"
#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "engine/GBlitView.h"
#include "engine/GControl.h"
#include "engine/GDrawRecord.h"
#include "engine/GFile.h"
#include "engine/GFileDialog.h"
#include "engine/GFileServices.h"
#include "engine/EZOpenPlay.h"
#include "engine/GKernel.h"
#include "engine/GOLTA.h"
#include "engine/GPictureStore.h"
#include "engine/GView.h"
#include "map/Map.h"
#include "platform/Letterbox.h"
#include "platform/PixelTarget.h"
#include "platform/PlatformEvent.h"
#include "renderer/GGraph3D.h"
#include "units/Unit.h"

namespace fs = std::filesystem;

// Both variables only have to be set; any value, even an empty one, counts.
bool PlayThroughWanted() {
    return std::getenv("DM_XVFB_PLAY") && std::getenv("DISPLAY");
}

namespace {

// The program's clock while a driver runs it.
std::atomic<uint32_t> sPlayClock{0};
// Start hands this to SetClockSource, so the program reads sPlayClock as its time; only Pass and
// Send move it forward, and the destructor hands the clock back.
uint32_t PlayClock() {
    return sPlayClock.load(std::memory_order_relaxed);
}

// The program's own folder: the built pictures, sounds and scenarios.
fs::path BuiltProgramFolder() {
    // The working directory, so the tests must be started from the folder that holds the built
    // data.
    return fs::current_path();
}

// DM_PLAY_SHOTS, when set, replaces the default folder, which sits beside the working directory
// rather than inside it.
fs::path ShotRoot() {
    if (const char* dir = std::getenv("DM_PLAY_SHOTS")) return dir;
    return BuiltProgramFolder().parent_path() / "artefacts" / "play-through";
}

} // namespace

// Gives each run a unique folder of its own: "Demo Data" is linked from the built folder, and only
// the .mvg scenarios are copied. Copy and link failures are collected in ec and ignored, so a
// missing file only shows up later, when it is opened.
PlayDriver::PlayDriver(const std::string& runName, int32_t width, int32_t height)
    : mRunName(runName), mWidth(width), mHeight(height) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // the run's log lines as they come
    mFolder = MakeUniqueTestFolder("dm-play-" + runName + "-").string();
    std::error_code ec;
    // This call takes no error code, so it throws if the folder cannot be made.
    fs::create_directories(mFolder + "/Szenarien");
    const fs::path built = BuiltProgramFolder();
    fs::create_directory_symlink(built / "Demo Data", fs::path(mFolder) / "Demo Data", ec);
    for (const auto& entry : fs::directory_iterator(built / "Szenarien", ec))
        if (entry.path().extension() == ".mvg")
            fs::copy_file(entry.path(), fs::path(mFolder) / "Szenarien" / entry.path().filename(), ec);
    // Shots land in ShotRoot()/runName and are wiped first, so a folder holds only the latest
    // run's pictures.
    mShotFolder = (ShotRoot() / runName).string();
    fs::remove_all(mShotFolder, ec);
    fs::create_directories(mShotFolder, ec);
    // The program reads and writes its files, its preferences among them, under the run folder
    // from here on.
    SetProgramFolder(mFolder.c_str());
    GPictureStore::Get().SetFolder("");
}

// The order matters: the application writes its preferences while the kernel is deleted, before
// the folder that holds them is removed.
PlayDriver::~PlayDriver() {
    delete gKernel; // deletes the application, which writes its preferences
    gKernel = nullptr;
    SetClockSource(nullptr);
    SetProgramFolder(nullptr);
    std::error_code ec;
    fs::remove_all(mFolder, ec);
}

// Opens the window, pins the clock and the random seed, writes a preferences file for the
// requested screen size, and only then starts the application, so the program reads those
// preferences at start-up.
bool PlayDriver::Start() {
    sStarted = true;
    // The X server started just now may still be busy with another lane's
    // window: a window that does not open is asked for again, a few times.
    const char* display = std::getenv("DISPLAY");
    for (int attempt = 1;; ++attempt) {
        gKernel = new GKernel;
        if (gKernel->IKernel()) break;
        delete gKernel;
        gKernel = nullptr;
        // Eight kernels are tried at most; after seven failures the sleeps below add up to 0.25 ×
        // (1 + … + 7) = 7 s.
        if (attempt == 8) {
            ADD_FAILURE() << "no window opened on " << (display ? display : "(no DISPLAY)") << " in "
                          << attempt << " attempts";
            return false;
        }
        std::printf("[%s] no window on %s yet (attempt %d)\n", mRunName.c_str(), display ? display : "-",
                    attempt);
        // Each wait is longer than the one before: 250 ms after the first failure, 500 ms after
        // the second, and so on.
        usleep(static_cast<useconds_t>(250000 * attempt));
    }
    // From here the program runs on the driver's clock (the machine's
    // speed was measured on the real one), and its generator starts from a
    // seed of the run's own (the kernel seeded it from the real clock), so
    // the figures stand and move alike in every run. The clock starts at a
    // time of the run's own too: what the game seeds from the clock (an
    // e-mail or hotseat game's turns, the file's CRC that picks the next
    // arrivals) is then the same in every run, however long the machine
    // has been up.
    mSeed = 2166136261u;
    // An FNV-1a hash of the run name, so runs with the same name get the same seed and different
    // names rarely share one.
    for (char c : mRunName)
        mSeed = (mSeed ^ static_cast<uint8_t>(c)) * 16777619u;
    // The starting time lies between 100000000 and 100999999 ms and depends only on the run name.
    sPlayClock.store(100000000u + mSeed % 1000000u);
    SetClockSource(PlayClock);
    SeedRandomGenerator(mSeed);
    // The preferences file asks for the screen, as a player's would.
    {
        // A throw-away application loads whatever preferences exist, marks the screen mode as
        // already chosen and confirmed, and writes the file at the size this run asked for.
        MVApplication writer;
        writer.LoadPrefs();
        writer.mPresets.mHaveChoices = 1;
        writer.mPresets.mModeConfirmed = 1;
        writer.mPresets.mScreenWidth = mWidth;
        writer.mPresets.mScreenHeight = mHeight;
        GString31 name;
        name.IStringRez(kPrefsFileNameId);
        GFile file;
        EXPECT_TRUE(file.IFile((mFolder + "/" + name.GetCString()).c_str(), kFileModePlainWrite));
        writer.WritePrefs(&file);
    }
    // The real application, which the kernel owns from StartApp on and deletes with itself in the
    // destructor.
    mApp = new MVApplication;
    gKernel->StartApp(mApp);
    if (gKernel->GetFatalMessage()) {
        ADD_FAILURE() << gKernel->GetFatalMessage();
        return false;
    }
    EXPECT_EQ(gKernel->mScreenWidth, mWidth);
    EXPECT_EQ(gKernel->mScreenHeight, mHeight);
    // The baseline for CheckNoBeep, so beeps made during start-up are not counted against the run.
    mBeepBase = gKernel->GetBeepCount();
    return true;
}

// Moves the clock before the pass, so the kernel sees the pass's time as already gone; a negative
// ms adds nothing but is still handed to DoOnePass.
void PlayDriver::Pass(int32_t ms) {
    sPlayClock.fetch_add(static_cast<uint32_t>(std::max(ms, 0)), std::memory_order_relaxed);
    // An idle program waits up to the pass's time for the window system, so
    // that waiting for another program does not spin; one that draws does not.
    gKernel->DoOnePass(ms);
}

// Splits ms into passes of kPassMs, the last one taking whatever is left; zero or negative ms runs
// no pass, and a quitting kernel stops the loop early.
void PlayDriver::Run(int32_t ms) {
    for (int32_t left = ms; left > 0 && !gKernel->IsQuitting(); left -= kPassMs)
        Pass(std::min(left, kPassMs));
}

// done is tested before each pass, so a condition that already holds returns at once without
// running a pass. Time is program time, counted as kPassMs per pass, so the timeout does not
// depend on how fast the machine is.
bool PlayDriver::RunUntil(const std::function<bool()>& done, int32_t timeoutMs, const std::string& what) {
    int32_t ran = 0;
    while (!done()) {
        if (ran >= timeoutMs || gKernel->IsQuitting()) {
            ADD_FAILURE() << mRunName << ": " << what << " did not happen within " << timeoutMs << " ms";
            return false;
        }
        Pass();
        ran += kPassMs;
    }
    return true;
}

// Unlike RunUntil this waits on the real clock, for things outside the program such as the X
// server; unsigned subtraction keeps the elapsed time right even if the real clock wraps.
bool PlayDriver::AwaitOther(const std::function<bool()>& done, const std::string& what) {
    const uint32_t start = RealClockTime();
    while (!done()) {
        if (RealClockTime() - start > kHungMs || gKernel->IsQuitting()) {
            ADD_FAILURE() << mRunName << ": " << what << " did not happen (the run hung for "
                          << kHungMs / 1000 << " s)";
            return false;
        }
        Pass();
    }
    return true;
}

// Each event gets a pass of its own, with no wait for the window system.
void PlayDriver::Send(int type, int32_t x, int32_t y, bool doubleClick) {
    PlatformEvent e;
    e.type = static_cast<PlatformEvent::Type>(type);
    e.x = x;
    e.y = y;
    // A move carries no button; every other event type carries button 1.
    e.button = type == PlatformEvent::kMouseMove ? 0 : 1;
    e.doubleClick = doubleClick;
    gKernel->InjectEvent(e);
    // An event's pass takes a millisecond of the program's clock: two
    // frames at the same time would give the kernel no frame time.
    sPlayClock.fetch_add(1, std::memory_order_relaxed);
    gKernel->DoOnePass(0);
}

void PlayDriver::Move(int32_t x, int32_t y) {
    Send(PlatformEvent::kMouseMove, x, y, false);
}

// The pointer moves to the spot first, so the press lands where the view already knows the pointer
// is.
void PlayDriver::Press(int32_t x, int32_t y, bool doubleClick) {
    Move(x, y);
    Send(PlatformEvent::kMouseDown, x, y, doubleClick);
}

void PlayDriver::Release(int32_t x, int32_t y) {
    Send(PlatformEvent::kMouseUp, x, y, false);
}

void PlayDriver::Click(int32_t x, int32_t y, bool doubleClick) {
    Press(x, y, doubleClick);
    Release(x, y);
    Run(60);
}

// The extra pass makes sure the pass whose time reaches ms is run. With keepDown the button stays
// pressed, and the caller must send Release.
void PlayDriver::Hold(int32_t x, int32_t y, int32_t ms, bool keepDown) {
    Press(x, y);
    Run(ms);
    // One pass more: the kernel sends the hold in the pass whose time has
    // reached its delay.
    Pass();
    if (!keepDown) {
        Release(x, y);
        Run(60);
    }
}

// The drag path has eight integer steps; from (0,0) to (80,40) the pointer passes (10,5), (20,10)
// … (80,40), with 20 ms after each step.
void PlayDriver::Drag(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    Press(x0, y0);
    Run(60);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        Move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        Run(20);
    }
    Release(x1, y1);
    Run(60);
}

// The key gets its own pass and then 40 ms of program time; unlike Send, its own pass does not
// move the clock.
void PlayDriver::Key(uint8_t key, bool alt) {
    PlatformEvent e;
    e.type = PlatformEvent::kKey;
    e.key = key;
    e.alt = alt;
    gKernel->InjectEvent(e);
    gKernel->DoOnePass(0);
    Run(40);
}

// Every character goes in as a plain key without Alt; the caller sends any Return or Backspace
// itself.
void PlayDriver::Type(const std::string& text) {
    for (char c : text)
        Key(static_cast<uint8_t>(c));
}

// Clicks through the X server rather than the kernel's event queue, so the path from the window
// system into the program is tested too.
bool PlayDriver::XClick(int32_t x, int32_t y) {
    // The window fills the X screen; the game's picture sits letterboxed in it.
    FILE* p = popen("xdotool getdisplaygeometry", "r");
    int w = 0, h = 0;
    if (!p || std::fscanf(p, "%d %d", &w, &h) != 2) {
        if (p) pclose(p);
        ADD_FAILURE() << "xdotool (Debian package xdotool) did not report the screen";
        return false;
    }
    pclose(p);
    EXPECT_GT(w, mWidth) << "the X screen should be larger than the game's mode";
    // Maps the game's pixel centre into the letterboxed picture: if the fitted box started at 0
    // and were 1600 wide for an 800-wide mode, x 100 would land at (100.5 × 1600 / 800) = 201.
    const Letterbox box = Letterbox::Fit(mWidth, mHeight, w, h);
    const int ox = box.x + static_cast<int>((x + 0.5) * box.w / mWidth);
    const int oy = box.y + static_cast<int>((y + 0.5) * box.h / mHeight);
    const std::string command =
        "xdotool mousemove " + std::to_string(ox) + " " + std::to_string(oy) + " sleep 0.1 click 1";
    // The time of the last press so far; a new press changes it, which is how the real click is
    // recognised below.
    const uint32_t before = gKernel->GetButtonDownTime();
    if (std::system(command.c_str()) != 0) {
        ADD_FAILURE() << "xdotool failed: " << command;
        return false;
    }
    // The X server delivers the click when it gets to it: the program runs
    // until it has taken the press and the release.
    Pass();
    return AwaitOther([&] { return gKernel->GetButtonDownTime() != before && !gKernel->IsButtonDown(); },
                      "the X server's click");
}

// A depth-first, pre-order search. Only a visible control sending the command matches, but the
// search still looks inside views that are hidden, and the first match found wins.
GView* PlayDriver::FindControl(GView* root, int32_t command) {
    if (!root) return nullptr;
    if (auto* control = dynamic_cast<GControl*>(root))
        if (control->GetCommandID() == command && root->IsVisible()) return root;
    for (int32_t i = 0; i < root->GetSubviewCount(); ++i)
        if (GView* found = FindControl(root->GetSubview(i), command)) return found;
    return nullptr;
}

// The integer midpoint of the view's global bounds.
void PlayDriver::CentreOf(GView* view, int32_t* x, int32_t* y) {
    LongRect r;
    view->GetGlobalBounds(&r);
    *x = (r.left + r.right) / 2;
    *y = (r.top + r.bottom) / 2;
}

// The click lands on the control's centre, through the same path as a player's click, including
// its 60 ms afterwards.
bool PlayDriver::ClickCommand(int32_t command, bool doubleClick) {
    GView* control = FindControl(gKernel->GetWindow(), command);
    if (!control) {
        ADD_FAILURE() << mRunName << ": no visible control sends command " << command;
        return false;
    }
    int32_t x = 0, y = 0;
    CentreOf(control, &x, &y);
    Click(x, y, doubleClick);
    return true;
}

// Projects a point on the ground, at the map's height there, with the current 3-D matrix. The
// third column gives eye-space depth: zero or more means at or behind the eye, and such a point is
// refused.
bool PlayDriver::GroundOnScreen(float x, float y, int32_t* sx, int32_t* sy) const {
    if (!g3D || !gBattle || !gBattle->mMap) return false;
    const float z = gBattle->mMap->GetZCoord(x, y);
    // A point behind the eye would be mirrored onto the screen.
    const GOLTAMatrix& m = *g3D->mCurrentMatrix;
    if (x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2] >= 0.0f) return false;
    float px = x, py = y;
    const bool inside = g3D->WorldToScreen(&px, &py, z, false);
    *sx = static_cast<int32_t>(px);
    *sy = static_cast<int32_t>(py);
    // Points in the bottom 90 rows are refused even when the projection puts them inside the
    // screen.
    return inside && *sy < mHeight - 90;
}

// Uses the unit's ground position, so a unit's screen point is where its feet stand on the
// terrain.
bool PlayDriver::UnitOnScreen(Unit* unit, int32_t* x, int32_t* y) const {
    if (!unit) return false;
    return GroundOnScreen(unit->mX, unit->mY, x, y);
}

// Redraws the whole window into a logged frame, saves it, then checks the map picture and the
// logged texts of that same frame.
void PlayDriver::Shot(const std::string& name) {
    char number[16];
    // The counter rises before use, so the first file of a run is "01-name.png" and the files sort
    // in the order they were taken.
    std::snprintf(number, sizeof number, "%02d", ++mShotNumber);
    const std::string path = mShotFolder + "/" + number + "-" + name + ".png";
    // The shot is the frame drawn now, with the places of its texts recorded.
    ScreenDrawLog log;
    gScreenDrawLog = &log;
    if (GView* window = gKernel->GetWindow()) window->Refresh(); // the whole screen, in 2-D mode too
    gKernel->UpdateScreen();
    gScreenDrawLog = nullptr;
    EXPECT_TRUE(gKernel->SaveScreen(path.c_str())) << path;
    CheckMapPicture(name);
    CheckTexts(log, name);
    // When DM_PLAY_XSHOTS is set, the X server's root window is also saved beside the file as
    // ".x.png", so the picture can be compared with what X really shows; the command's result is
    // not checked.
    if (std::getenv("DM_PLAY_XSHOTS")) {
        const std::string x = "xwd -root -silent | convert xwd:- '" + path + ".x.png'";
        (void)std::system(x.c_str());
    }
}

namespace {

// A boxed label's letters, set closer than their cells where the label is
// wider than its box, checked as the one text they make.
ScreenDrawLog WithLabelsWhole(const ScreenDrawLog& log) {
    // Merges runs of letters from the same FittedLabel into one text item. Logged 'f' items
    // between them are stepped over. For example, "F" then "euer" from one label become one item
    // "Feuer", whose rectangle reaches the right edge of the last letter.
    ScreenDrawLog whole;
    for (const ScreenDrawItem& i : log.mItems) {
        if (i.mKind == 't' && dynamic_cast<const FittedLabel*>(i.mOwner)) {
            // The letter before, past the marks that a text reached the
            // screen.
            ScreenDrawItem* last = nullptr;
            for (auto k = whole.mItems.rbegin(); k != whole.mItems.rend() && !last; ++k)
                if (k->mKind != 'f') last = &*k;
            if (last && last->mKind == 't' && last->mOwner == i.mOwner) {
                last->mText += i.mText;
                last->mRect.right = std::max(last->mRect.right, i.mRect.right);
                continue;
            }
        }
        whole.mItems.push_back(i);
    }
    return whole;
}

} // namespace

// Counts the logged texts for the log line, and fails the run on every fault TextFaults reports
// except the two known ones below.
void PlayDriver::CheckTexts(const ScreenDrawLog& drawn, const std::string& step) {
    const ScreenDrawLog log = WithLabelsWhole(drawn);
    int32_t texts = 0;
    for (const ScreenDrawItem& i : log.mItems)
        texts += i.mKind == 't';
    int32_t shown = 0;
    const std::vector<std::string> faults = log.TextFaults(&shown);
    // The hot-key window's Alt-F line runs past its view (by 3 pixels at its
    // window's right edge).
    // The foxhole placing line is one line at y 30, as its rule has it,
    // wider than a screen of 1024 pixels or less.
    GString255 altF, foxholes;
    altF.IStringRez(1272);
    foxholes.IStringRez(2004);
    for (const std::string& f : faults) {
        if (f.find(altF.GetCString()) != std::string::npos) continue;
        // Only the first 16 characters are matched, so the check still holds however the rest of
        // the line is filled in.
        const std::string foxholeLine(foxholes.GetCString(), 16); // "Ausweichposition"
        if (f.find("outside its view") != std::string::npos && f.find(foxholeLine) != std::string::npos) continue;
        ADD_FAILURE() << mRunName << ": text " << f << " at " << step;
    }
    std::printf("[play] %s: %d texts, %d visible, checked at %s\n", mRunName.c_str(), texts, shown,
                step.c_str());
}

// Does nothing when no battle map is visible, while the game computes or thinks, or when the draw
// mode is below 2; in those cases a flat map view is allowed.
void PlayDriver::CheckMapPicture(const std::string& step) {
    if (!gBattle || !gBattle->mMap || !gBattle->mMap->mView || !gBattle->mMap->mView->IsVisible()) return;
    if (gBattle->mComputing || gBattle->mAIThinking || gBattle->mMap->mDrawMode < 2) return;
    LongRect r;
    gBattle->mMap->mView->GetGlobalBounds(&r);
    const PixelTarget16 back = gKernel->GetBackBuffer();
    r = LongRect::Intersect(r, LongRect{0, 0, back.width, back.height});
    if (r.IsEmpty()) return;
    // Sampled on a grid; the map's picture has many colours.
    std::set<uint16_t> colours;
    // Samples every seventh pixel, starting 2 pixels in; a flat or empty view gives only a few
    // colours, and nine or more are needed.
    for (int32_t y = r.top + 2; y < r.bottom; y += 7)
        for (int32_t x = r.left + 2; x < r.right; x += 7)
            colours.insert(back.Row(y)[x]);
    EXPECT_GT(colours.size(), 8u) << mRunName << ": the map view shows no picture at " << step;
}

// The control that sends command 9 must exist and be visible; GoAndWait clicks the same control.
void PlayDriver::CheckGoShown(const std::string& step) {
    GView* go = FindControl(gKernel->GetWindow(), 9);
    EXPECT_TRUE(go && go->IsVisible()) << mRunName << ": no GO where orders are taken, at " << step;
}

// For each camera level from 0 to 8, puts the camera 30 m south of the unit with heading π/2,
// compares a box around it with and without selection, and then restores the player's camera and
// preferences.
void PlayDriver::CheckSelectionDrawn(Unit* unit) {
    MVApplication* app = mApp;
    if (!unit || !gBattle || !gBattle->mMap) return;
    Map* map = gBattle->mMap;
    const int32_t side = map->ViewingSide();
    const int8_t bases = app->mPrefs[kPrefUnitBases];
    const int32_t keptLevel = map->mCameraLevel[side];
    const float keptX = map->mCameraX[side], keptY = map->mCameraY[side],
                keptHeading = map->mCameraHeading[side];
    map->mLockedUnit = nullptr;
    for (int32_t level = 0; level <= 8; ++level) {
        // Unit bases are switched on from level 3 upward, as a player would see them at those
        // heights.
        app->mPrefs[kPrefUnitBases] = level >= 3 ? 1 : 0;
        app->JumpCameraToLevel(level);
        map->mCameraX[side] = unit->mX;
        map->mCameraY[side] = unit->mY - 30.0f;
        map->mCameraHeading[side] = 1.5707964f;
        // The box spans 29 × 31 pixels, from 20 rows above to 10 rows below the unit's ground
        // point; pixels off the buffer count as 0, so both frames stay the same size.
        auto box = [&](std::vector<uint16_t>* pixels, int32_t* cx, int32_t* cy) {
            Run(120);
            if (!UnitOnScreen(unit, cx, cy)) return false;
            const PixelTarget16 back = gKernel->GetBackBuffer();
            pixels->clear();
            for (int32_t y = *cy - 20; y <= *cy + 10; ++y)
                for (int32_t x = *cx - 14; x <= *cx + 14; ++x)
                    pixels->push_back(x >= 0 && y >= 0 && x < back.width && y < back.height ? back.Row(y)[x]
                                                                                            : 0);
            return true;
        };
        std::vector<uint16_t> with, without;
        int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int32_t changed = 0;
        bool onScreen = true;
        // A machine too slow for a frame's time skips a frame: a few tries.
        for (int32_t attempt = 0; attempt < 5 && onScreen && changed < 12; ++attempt) {
            gBattle->SetSelectedUnit(unit);
            const bool seen = box(&with, &x1, &y1);
            gBattle->SetSelectedUnit(nullptr);
            const bool seenAgain = box(&without, &x2, &y2);
            onScreen = seen && seenAgain && x1 == x2 && y1 == y2;
            changed = 0;
            for (size_t i = 0; onScreen && i < with.size(); ++i)
                changed += with[i] != without[i];
        }
        if (!onScreen) {
            ADD_FAILURE() << mRunName << ": the selected unit is not on the screen at level " << level;
            continue;
        }
        EXPECT_GE(changed, 12) << mRunName << ": selecting the unit changes nothing drawn at level " << level;
    }
    // The unit is left selected, whatever was selected before.
    gBattle->SetSelectedUnit(unit);
    app->mPrefs[kPrefUnitBases] = bases;
    app->JumpCameraToLevel(keptLevel);
    map->mCameraX[side] = keptX;
    map->mCameraY[side] = keptY;
    map->mCameraHeading[side] = keptHeading;
    map->DirtyClip();
    Run(150);
}

// Fails if the kernel beeped since the last baseline, then moves the baseline, so each beep is
// reported only once.
void PlayDriver::CheckNoBeep(const std::string& step) {
    const int32_t now = gKernel->GetBeepCount();
    EXPECT_EQ(now, mBeepBase) << mRunName << ": a refusal beep the run did not expect, at " << step;
    mBeepBase = now;
}

// Accepts every beep so far, for steps where a refusal beep is expected.
void PlayDriver::AllowBeeps() {
    mBeepBase = gKernel->GetBeepCount();
}

// Presses the commands of the screens between a loaded game and its battle directly, with no
// clicks; choose runs just before the side is picked. Only the screens that are alive get their
// commands.
bool OpenBattleScreen(PlayDriver& d, int32_t side, const std::function<void(MVApplication*)>& choose) {
    MVApplication* app = d.App();
    if (!app || !gBattle) return false;
    d.Run(0);
    if (Alive(app->mScenarioText)) app->DoCommand(85); // the general briefing read
    if (choose) choose(app);
    // Side commands are numbered from 109, so side 0 sends 109, side 1 sends 110, and so on.
    app->DoCommand(109 + side);
    if (Alive(app->mScreenView)) {
        app->DoCommand(114); // one player
        app->DoCommand(111);
    }
    d.Run(0);
    if (Alive(app->mScenarioText)) app->DoCommand(86); // the side's briefing read
    d.Run(300);                                        // the first frames drawn
    return gBattle && gBattle->mScreen;
}

// Picks the first active own vehicle that is on the map and is not a passenger, locks the camera
// on it at level 0, and checks that removing its textures changes the view by much more than two
// equal frames differ.
void CheckLockedVehicleAtLevelZero(PlayDriver& d) {
    MVApplication* app = d.App();
    Map* map = gBattle ? gBattle->mMap : nullptr;
    Unit* vehicle = nullptr;
    for (int32_t i = 0; map && i < gBattle->mUnits->GetCount() && !vehicle; ++i) {
        Unit* u = gBattle->mUnits->GetUnit(i);
        if (u && u->mActive && u->mUnitType == kUnitVehicle && u->mOffMapState == 0 &&
            u->IsOwnUnit(app->ViewingSide()) && !u->IsPassenger(false))
            vehicle = u;
    }
    if (!vehicle) {
        ADD_FAILURE() << d.RunName() << ": no own vehicle in play to lock the camera on";
        return;
    }
    const int32_t side = map->ViewingSide();
    const int32_t level = map->mCameraLevel[side];
    const float x = map->mCameraX[side], y = map->mCameraY[side], heading = map->mCameraHeading[side];
    app->ToggleCameraLock(vehicle);
    app->JumpCameraToLevel(0);
    d.Run(300);
    d.Shot("vehicle-level0-locked");
    LongRect view;
    map->mView->GetGlobalBounds(&view);
    auto frame = [&] {
        map->DirtyClip();
        d.Run(60);
        RecordFrame();
        return GrabPixels(view);
    };
    const std::vector<uint16_t> textured = frame();
    // Two frames of an unchanged scene still differ slightly; this count sets the noise floor used
    // in the threshold below.
    const std::vector<uint16_t> again = frame(); // what two frames of the same scene differ by
    GGraphic* kept[4][17];
    // All 4 × 17 texture pointers are saved and put back by copying raw memory, so the vehicle
    // keeps exactly the graphics it had.
    std::memcpy(kept, vehicle->mTextureSets, sizeof kept);
    for (auto& set : vehicle->mTextureSets)
        for (GGraphic*& t : set)
            t = nullptr;
    const std::vector<uint16_t> bare = frame();
    d.Shot("vehicle-level0-bare");
    std::memcpy(vehicle->mTextureSets, kept, sizeof kept);
    const int32_t noise = PixelsChanged(textured, again);
    const int32_t changed = PixelsChanged(textured, bare);
    std::printf("[%s] locked vehicle at level 0: %d pixels of the view owe to its textures (%d between "
                "two frames)\n",
                d.RunName().c_str(), changed, noise);
    // Both limits must be beaten: in a view of 400000 pixels with 300 pixels of noise, more than
    // max(8000, 2400) = 8000 pixels must change.
    EXPECT_GT(changed, std::max<int32_t>(static_cast<int32_t>(textured.size()) / 50, 8 * noise))
        << d.RunName() << ": the locked vehicle at level 0 looks the same without its textures";
    app->ToggleCameraLock(nullptr);
    app->JumpCameraToLevel(level);
    map->mCameraX[side] = x;
    map->mCameraY[side] = y;
    map->mCameraHeading[side] = heading;
    map->DirtyClip();
    d.Run(200);
}

// ---- Steps shared by the cases of the further play-through files ----------

int32_t ShownCommand(std::initializer_list<int32_t> commands) {
    // Returns the first command in the list that a visible control sends, in list order; 0 means
    // none is shown.
    for (int32_t c : commands)
        if (PlayDriver::FindControl(gKernel->GetWindow(), c)) return c;
    return 0;
}

// True once the battle's map view exists and is visible, which is the test the loops below use for
// "in battle".
bool BattleScreenShown() {
    return gBattle && gBattle->mMap && gBattle->mMap->mView && gBattle->mMap->mView->IsVisible();
}

// The first click passes the title; the fade must end and the menu picture exist before the
// overlay is dismissed.
bool ToMainMenu(PlayDriver& d) {
    MVApplication* app = d.App();
    d.Click(d.Width() / 3, d.Height() / 3);
    if (!d.RunUntil([&] { return app->mFadeScreen == nullptr && app->mMenuPicture; }, 5000, "the menu"))
        return false;
    // Only when the menu picture is not yet shown does a second click at the centre clear the
    // overlay.
    if (!app->mMenuPicture->IsShown()) d.Click(d.Width() / 2, d.Height() / 2); // the overlay
    return d.RunUntil([&] { return app->mMenuPicture->IsVisible(); }, 2000, "the main menu");
}

// Opens the scenario list, finds the first entry whose title starts with title and that does not
// come from a saved game, pages to it, clicks its row and opens it.
bool OpenListed(PlayDriver& d, const std::string& title, bool operation) {
    MVApplication* app = d.App();
    if (!d.ClickCommand(67) || !d.RunUntil([&] { return app->mScenarioList; }, 5000, "the list"))
        return false;
    ScenarioScroller* list = app->mScenarioList;
    const int32_t choice = operation ? 1 : 0;
    if (operation && !d.ClickCommand(79)) return false;
    for (int32_t i = 0; i < list->FileCount(choice); ++i) {
        ScenarioSnapshot* snap = list->Snapshot(choice, i);
        if (!snap || snap->fromGame || std::string(snap->title.GetCString()).rfind(title, 0) != 0) continue;
        // Line 0 of the battles is the quick battle.
        const int32_t line = i + (operation ? 0 : 1);
        for (int32_t p = list->mPage[choice]; p < line / list->mLinesPerPage; ++p)
            d.ClickCommand(81);
        LongRect r;
        list->GetGlobalBounds(&r);
        // Rows are 24 pixels high, starting 62 pixels below the list's top; the click lands in the
        // middle of the row, at r.top + 62 + 24 × row + 12.
        d.Click(r.left + 200, r.top + 62 + 24 * (line % list->mLinesPerPage) + 12);
        EXPECT_EQ(list->mSelected[choice], line) << title;
        d.Shot(operation ? "operation-list" : "scenario-list");
        return d.ClickCommand(72) && d.RunUntil([] { return gBattle != nullptr; }, 20000, "the file opened");
    }
    ADD_FAILURE() << "no line for " << title;
    return false;
}

// Steps through whatever screen shows next, in a fixed order of preference: a password field, the
// briefings and notices, the side chooser, then the player count. When none of them shows, it
// waits 50 ms.
bool ScreensToBattle(PlayDriver& d, int32_t side, int32_t players, const char* password,
                     const std::function<void()>& atSides) {
    MVApplication* app = d.App();
    int32_t steps = 0;
    while (!BattleScreenShown()) {
        // Gives up after 600 steps, or as soon as the test already has a fatal failure, so it
        // cannot spin forever.
        if (++steps > 600 || ::testing::Test::HasFatalFailure()) {
            ADD_FAILURE() << d.RunName() << ": no battle screen (state " << app->InteractionState() << ")";
            return false;
        }
        if (app->mPasswordField && gKernel->IsViewAlive(app->mPasswordField) &&
            app->mPasswordField->IsVisible()) {
            d.Type(password);
            d.Key(kKeyReturn);
        } else if (int32_t c = ShownCommand({85, 86, 87, 89})) {
            d.ClickCommand(c);
        } else if (ShownCommand({109})) {
            if (atSides) atSides();
            d.ClickCommand(109 + side);
        } else if (ShownCommand({111})) {
            d.ClickCommand(players);
            d.ClickCommand(111);
        } else {
            d.Run(50);
        }
    }
    d.Run(300);
    return true;
}

// Presses GO and waits up to 120 s of program time: for playback, for a confirm box, or for orders
// to be open again past the setup phase with no progress window.
bool GoAndWait(PlayDriver& d, const std::string& what) {
    MVApplication* app = d.App();
    if (!d.ClickCommand(9)) return false;
    return d.RunUntil(
        [&] {
            return app->InteractionState() == kStatePlayback || app->InteractionState() == kStateConfirm ||
                   (gBattle && !gBattle->mSetupPhase && app->InteractionState() == kStateNone &&
                    app->mProgressWindow == nullptr);
        },
        120000, "the turn after GO (" + what + ")");
}

// Needs an exact match of the whole text; FindTextHolding below accepts a part of it.
const ScreenDrawItem* FindText(const ScreenDrawLog& log, const std::string& text) {
    for (const ScreenDrawItem& i : log.mItems)
        if (i.mKind == 't' && i.mText == text) return &i;
    return nullptr;
}

// Averages the 8-bit red, green and blue channels of every third pixel in each direction, clipped
// to the buffer; white 0xFFFF gives (248 + 252 + 248) / 3 ≈ 249, and an empty rectangle gives 0.
double MeanBrightness(const LongRect& rect) {
    const PixelTarget16 back = gKernel->GetBackBuffer();
    const LongRect r = LongRect::Intersect(rect, LongRect{0, 0, back.width, back.height});
    double sum = 0.0;
    int64_t n = 0;
    for (int32_t y = r.top; y < r.bottom; y += 3)
        for (int32_t x = r.left; x < r.right; x += 3) {
            const uint16_t p = back.Row(y)[x];
            sum += ((p >> 11) << 3) + (((p >> 5) & 63) << 2) + ((p & 31) << 3);
            n += 3;
        }
    return n ? sum / static_cast<double>(n) : 0.0;
}

// ---- Shared by the tank and squad play-throughs -----------------------------

bool OpenDemoBattle(PlayDriver& d, const std::string& file, int32_t side,
                    const std::function<void(MVApplication*)>& choose) {
    MVApplication* app = d.App();
    d.Click(10, 10); // the title
    if (!d.RunUntil([&] { return app->mFadeScreen == nullptr; }, 30000, "the title giving way")) return false;
    auto* game = new GFile;
    if (!game->IFile((d.Folder() + "/Szenarien/" + file + ".mvg").c_str(), kFileModeCompressedRead)) {
        delete game;
        ADD_FAILURE() << "no demo battle " << file;
        return false;
    }
    app->HighLevelLoadGame(game);
    if (!OpenBattleScreen(d, side, choose)) {
        ADD_FAILURE() << file << ": the battle screen was not built";
        return false;
    }
    return d.RunUntil(
        [] { return gBattle && gBattle->mMap && gBattle->mMap->mView && gBattle->mMap->mView->IsVisible(); },
        20000, file + "'s battle screen");
}

// Draws one full frame while logging what is drawn, and hands the log back; unlike Shot it saves
// nothing and checks nothing.
ScreenDrawLog RecordFrame() {
    ScreenDrawLog log;
    gScreenDrawLog = &log;
    if (GView* window = gKernel->GetWindow()) window->Refresh();
    gKernel->UpdateScreen();
    gScreenDrawLog = nullptr;
    return log;
}

const ScreenDrawItem* FindTextHolding(const ScreenDrawLog& log, const std::string& part) {
    for (const ScreenDrawItem& i : log.mItems)
        if (i.mKind == 't' && i.mText.find(part) != std::string::npos) return &i;
    return nullptr;
}

// Reads a text from the program's resources by its id.
std::string RezText(int32_t id) {
    GString255 text;
    text.IStringRez(id);
    return text.GetCString();
}

uint16_t ShownHostPort() {
    // The host's waiting window is up once it listens; the port is the
    // endpoint's (the game names none on screen).
    const uint32_t port = OPListenPort();
    // A value that does not fit in a port number is returned as 0.
    return port <= 65535 ? static_cast<uint16_t>(port) : 0;
}

// Returns the pixels row by row, clipped to the buffer, so pixel (x, y) of an unclipped rectangle
// sits at (y − top) × width + (x − left).
std::vector<uint16_t> GrabPixels(const LongRect& rect) {
    const PixelTarget16 back = gKernel->GetBackBuffer();
    const LongRect r = LongRect::Intersect(rect, LongRect{0, 0, back.width, back.height});
    std::vector<uint16_t> pixels;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            pixels.push_back(back.Row(y)[x]);
    return pixels;
}

// A difference in length counts as changed pixels too: a list of 10 against one of 8, with one of
// the shared 8 different, gives 3.
int32_t PixelsChanged(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    int32_t n = static_cast<int32_t>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// Like Key, but flagged as coming from the numeric keypad, and followed by no extra program time.
void KeypadKey(uint8_t key) {
    PlatformEvent e;
    e.type = PlatformEvent::kKey;
    e.key = key;
    e.numpad = true;
    gKernel->InjectEvent(e);
    gKernel->DoOnePass(0);
}

// Unlike GroundOnScreen, the projection's own inside flag is ignored: the point must lie 2 pixels
// clear of the left, right and top edges and above the bottom 90 rows.
bool WorldOnScreen(const PlayDriver& d, float x, float y, float z, int32_t* sx, int32_t* sy) {
    if (!g3D) return false;
    const GOLTAMatrix& m = *g3D->mCurrentMatrix;
    if (x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2] >= 0.0f) return false;
    float px = x, py = y;
    g3D->WorldToScreen(&px, &py, z, false);
    *sx = static_cast<int32_t>(px);
    *sy = static_cast<int32_t>(py);
    return *sx >= 2 && *sy >= 2 && *sx < d.Width() - 2 && *sy < d.Height() - 90;
}

// The frame recorded at the end updates g3D's matrix, which GroundOnScreen and WorldOnScreen then
// use.
void LookAtPoint(PlayDriver& d, int32_t level, float x, float y) {
    Map* map = gBattle->mMap;
    const int32_t side = map->ViewingSide();
    d.App()->JumpCameraToLevel(level);
    map->mLockedUnit = nullptr;
    map->mCameraX[side] = x;
    map->mCameraY[side] = y;
    map->mCameraHeading[side] = 1.5707964f;
    map->DirtyClip();
    d.Move(d.Width() / 2, d.Height() / 2); // a still scene draws on the pointer's move
    d.Run(60);
    RecordFrame(); // the frame whose camera places points on the screen
}

namespace {

// Answers the e-mail file chooser once it is the top modal. The loaded game
// clears the screen's views, this one with them; alive tells whether it is left.
class MailFileChooser : public GView {
public:
    // A 1 × 1 view with an idle timer of 0, so DoIdle runs on every idle pass until the file
    // dialog appears.
    MailFileChooser(PlayDriver& d, std::string name, bool shot, bool* answered, bool* alive)
        : mDriver(d), mName(std::move(name)), mShot(shot), mAnswered(answered), mAlive(alive) {
        IView(nullptr, 0, 0, 1, 1);
        SetIdleTimer(0);
        *mAlive = true;
    }
    // Keeps the caller's alive flag true exactly as long as this view exists.
    ~MailFileChooser() override { *mAlive = false; }
    // Answers only once, and only when a GFileDialog is the top modal; if no line named mName +
    // ".txt" is shown, the dialog is cancelled instead.
    void DoIdle() override {
        auto* dialog = dynamic_cast<GFileDialog*>(gKernel->GetTopModal());
        if (!dialog || *mAnswered) return;
        *mAnswered = true;
        const ScreenDrawLog log = RecordFrame();
        if (mShot) mDriver.Shot("mail-chooser-" + mName);
        const ScreenDrawItem* line = FindText(log, mName + ".txt");
        if (!line) {
            ADD_FAILURE() << "the chooser shows no line for " << mName;
            dialog->DoCommand(GFileDialog::kCmdCancel);
            return;
        }
        PlatformEvent e;
        e.x = (line->mRect.left + line->mRect.right) / 2;
        e.y = (line->mRect.top + line->mRect.bottom) / 2;
        e.button = 1;
        // Move, press and release are all queued at the line's centre, and the press is flagged as
        // a double click.
        for (auto type : {PlatformEvent::kMouseMove, PlatformEvent::kMouseDown, PlatformEvent::kMouseUp}) {
            e.type = type;
            e.doubleClick = type == PlatformEvent::kMouseDown;
            gKernel->InjectEvent(e);
        }
    }

private:
    PlayDriver& mDriver;
    std::string mName;
    bool mShot;
    bool* mAnswered;
    bool* mAlive;
};

} // namespace

// The chooser answers during the click's own passes; it is deleted here only if loading the game
// has not already removed it with the other views.
bool ChooseMailFile(PlayDriver& d, const std::string& name, bool shot) {
    bool answered = false, alive = false;
    auto* chooser = new MailFileChooser(d, name, shot, &answered, &alive);
    const bool clicked = d.ClickCommand(74);
    if (alive) delete chooser;
    return clicked && answered;
}

// Sends a turn: waits for the e-mail box, clicks through it, types the file name in the save
// dialog, waits for the battle to close and checks that the file holds the e-mail data marker.
void SendMailTurn(PlayDriver& d, const std::string& name, bool pressGo, bool looks, uint32_t boxMs) {
    MVApplication* app = d.App();
    if (pressGo) {
        ASSERT_TRUE(d.ClickCommand(9));
    }
    ASSERT_TRUE(d.RunUntil([] { return dynamic_cast<PBEMModal*>(gKernel->GetTopModal()) != nullptr; }, boxMs,
                           "the e-mail box"));
    d.Run(100);
    LongRect box;
    gKernel->GetTopModal()->GetGlobalBounds(&box);
    if (looks) {
        d.Shot("mail-box-" + name);
        // At least 20 rows' worth of the box's width must be near dark red (150, 0, 0).
        EXPECT_GT(PixelsNear(box, 150, 0, 0, 12), 2 * 10 * box.Width()) << "the e-mail box's red frame";
    }
    d.Click((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    ASSERT_TRUE(d.RunUntil([&] { return app->mSaveDialog && gKernel->IsViewAlive(app->mSaveDialog); }, 3000,
                           "the e-mail save dialog"));
    if (looks) {
        bool dialogDrawn = false;
        for (const ScreenDrawItem& i : RecordFrame().mItems)
            dialogDrawn = dialogDrawn || (i.mKind == 'b' && i.mPicture == 11253);
        EXPECT_TRUE(dialogDrawn) << "the e-mail save dialog's picture";
    }
    // Thirty backspaces clear any name already in the field before the new one is typed.
    for (int i = 0; i < 30; ++i)
        d.Key(kKeyBackspace);
    d.Type(name);
    if (looks) d.Shot("mail-save-" + name);
    d.Key(kKeyReturn);
    ASSERT_TRUE(d.RunUntil([&] { return !gBattle && !gKernel->IsViewAlive(app->mSaveDialog); }, 5000,
                           "the file sent"));
    if (!app->mMenuPicture->IsShown()) d.Click(d.Width() / 2, d.Height() / 2); // the overlay
    ASSERT_TRUE(
        d.RunUntil([&] { return app->mMenuPicture->IsVisible(); }, 3000, "the main menu after sending"));
    // The file is read from the mail folder under the run folder, and the marker line shows the
    // turn was written as e-mail data.
    std::ifstream in(d.Folder() + "/" + MailFolder() + "/" + name + ".txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Play-By-Email Data Follows This Line"), std::string::npos)
        << name << " in the mail folder";
    d.AllowBeeps();
}

// The receiving player must be the one to move, and the battle must show from that side's view.
void OpenMailTurn(PlayDriver& d, const std::string& name, int32_t side, const char* password, bool looks) {
    ASSERT_TRUE(d.ClickCommand(68));
    d.Run(100);
    ASSERT_TRUE(ChooseMailFile(d, name, looks) && gBattle) << name << " did not open";
    EXPECT_EQ(d.App()->mConnectionType, 1);
    ASSERT_EQ(d.App()->mSide, side) << name << ": the receiving player moves";
    ASSERT_TRUE(ScreensToBattle(d, side, 116, password));
    EXPECT_EQ(d.App()->ViewingSide(), side);
    d.AllowBeeps();
}

// Counts pixels whose 8-bit channels all lie within tolerance of the colour; 0x9800 expands to
// (152, 0, 0), so it counts for (150, 0, 0) with a tolerance of 12.
int32_t PixelsNear(const LongRect& rect, int red, int green, int blue, int tolerance) {
    const PixelTarget16 back = gKernel->GetBackBuffer();
    const LongRect r = LongRect::Intersect(rect, LongRect{0, 0, back.width, back.height});
    int32_t n = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint16_t p = back.Row(y)[x];
            n += std::abs(((p >> 11) << 3) - red) <= tolerance &&
                 std::abs((((p >> 5) & 63) << 2) - green) <= tolerance &&
                 std::abs(((p & 31) << 3) - blue) <= tolerance;
        }
    return n;
}
