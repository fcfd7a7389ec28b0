/*
 * Test support for the application tests, shared by every test through the header. A global gtest
 * environment checks that the preferences file beside the test binary has the same bytes at the
 * end of the run as at the start. ProgramFolder makes a unique temporary folder with Szenarien,
 * Savegames and PBEM, and makes it the program folder until it is destroyed. AppTest::SetUp builds
 * that folder, a picture folder, a settable clock and a kernel; Start then writes a preferences
 * file and starts a TestApp, and only after that do Pass, Click and Key drive it. The remaining
 * helpers build small battles, write scenario files and read pixels from the battle screen.
 */
#include "engine/FileTestFolder.h"
#include "app_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ScenarioPaths.h"
#include "app/FadeInScreen.h"
#include "battle/Campaign.h"
#include "battle/GameFile.h"
#include "battle/UnitList.h"
#include "engine/GControl.h"
#include "engine/GFileDialog.h"
#include "engine/GFileServices.h"
#include "engine/GKernel.h"
#include "engine/GOLTA.h"
#include "engine/GPictureStore.h"
#include "engine/GTextView.h"
#include "engine/GView.h"
#include "map/Map.h"
#include "platform/PixelTarget.h"
#include "platform/Surface16.h"
#include "renderer/GGraph3D.h"
#include "units/DataTables.h"
#include "units/Hack.h"
#include "units/Inanimate.h"
#include "tools/scenarios/ScenarioBuild.h"

namespace fs = std::filesystem;

namespace {

// The player's preferences beside the program (the test binary's folder):
// no test may write them. Compared whole at the end of the run.
class PlayerPrefsUntouched : public testing::Environment {
public:
    // The binary's folder comes from the /proc/self/exe link, and the file name from the string
    // resource kPrefsFileNameId.
    void SetUp() override {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        // If the link cannot be read, mPath stays empty and TearDown skips the check.
        if (ec) return;
        GString31 name;
        name.IStringRez(kPrefsFileNameId);
        mPath = (exe.parent_path() / name.GetCString()).string();
        mBefore = Snapshot();
    }
    void TearDown() override {
        if (mPath.empty()) return;
        EXPECT_TRUE(Snapshot() == mBefore) << "a test wrote the preferences file beside the program: " << mPath;
    }

private:
    // The file's bytes with a leading 1, or nothing when it is absent.
    std::vector<uint8_t> Snapshot() const {
        std::vector<uint8_t> bytes;
        std::ifstream in(mPath, std::ios::binary);
        if (!in) return bytes;
        // The leading 1 tells an empty existing file ({1}) apart from an absent one ({}), so
        // creating an empty file also counts as a change.
        bytes.push_back(1);
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return bytes;
    }
    std::string mPath;
    std::vector<uint8_t> mBefore;
};

// Registering in a static initializer puts the environment in place before any test runs. gtest
// takes ownership of it, and only that side effect matters here.
[[maybe_unused]] testing::Environment* const kPlayerPrefsUntouched =
    testing::AddGlobalTestEnvironment(new PlayerPrefsUntouched);

} // namespace

// Searches depth first and stops at the first match. A null view gives false.
bool BoxSays(GView* view, const std::string& text) {
    if (!view) return false;
    if (auto* line = dynamic_cast<GTextView*>(view); line && text == line->GetText()->GetCString())
        return true;
    for (int32_t i = 0; i < view->GetSubviewCount(); ++i)
        if (BoxSays(view->GetSubview(i), text)) return true;
    return false;
}

// Each pass with a file dialog on top counts once. On the first such pass entry 0 is selected and
// opened; on any later pass the dialog is cancelled. Passes without a file dialog on top leave
// mPasses unchanged.
void ChooseFirstFile::DoIdle() {
    auto* dialog = dynamic_cast<GFileDialog*>(gKernel->GetTopModal());
    if (!dialog) return;
    if (++mPasses > 1) {
        dialog->DoCommand(GFileDialog::kCmdCancel);
        return;
    }
    dialog->Select(0);
    dialog->DoCommand(GFileDialog::kCmdOpen);
}

// The subfolders exist before the folder is registered, so the program never sees the folder
// without them.
ProgramFolder::ProgramFolder() {
    mPath = MakeUniqueTestFolder("dm-app-").string();
    for (const char* folder : {"Szenarien", "Savegames", "PBEM"})
        fs::create_directories(mPath + "/" + folder);
    SetProgramFolder(mPath.c_str());
}

// The program folder is unregistered before the tree is removed. Removal errors are ignored, so
// the destructor never throws.
ProgramFolder::~ProgramFolder() {
    SetProgramFolder(nullptr);
    std::error_code ignored;
    fs::remove_all(mPath, ignored);
}

// mLoadedData records whether this object loaded the tables, so the destructor frees only what it
// loaded itself.
RealArtProgram::RealArtProgram() {
    mLoadedData = gVehicleData.Count() == 0;
    // If decryption fails, mFolder stays null and no kernel is made. Started() then reports false,
    // and the destructor undoes nothing but the data flag.
    if (mLoadedData && !DecryptData()) {
        mLoadedData = false;
        return;
    }
    // The art path is read before ProgramFolder replaces the program folder, so it still points at
    // the binary's own folder.
    const std::string art = GetProgramFolder() + "/Demo Data/Pictures/";
    mFolder = std::make_unique<ProgramFolder>();
    mOldArt = GPictureStore::Get().GetFolder();
    GPictureStore::Get().SetFolder(art);
    gKernel = new GKernel;
    // If IKernel fails, mApp stays null, but the kernel is still deleted in the destructor because
    // mFolder is set.
    if (!gKernel->IKernel()) return;
    mApp = new MVApplication;
    gKernel->StartApp(mApp);
    gKernel->SetScreenMode(1024, 768);
}

// A non-null mFolder means the kernel was made and the art folder swapped. The folder member is
// destroyed after this body, so the kernel is gone before its files are removed.
RealArtProgram::~RealArtProgram() {
    if (mFolder) {
        delete gKernel;
        gKernel = nullptr;
        GPictureStore::Get().SetFolder(mOldArt);
    }
    if (mLoadedData) DeleteCryptoData();
}

// Reads DM_SCENARIO_BUILT_DIR/<name>.mvg and keeps only the battle. The campaign part is always
// deleted, and on failure the battle part is deleted too.
Battle* OpenDemoBattle(MVApplication* app, const std::string& name) {
    GFile file;
    GameFileState state;
    GameFileContents contents;
    const std::string path = std::string(DM_SCENARIO_BUILT_DIR) + "/" + name + ".mvg";
    if (!file.IFile(path.c_str(), kFileModeCompressedRead) ||
        ReadGameFile(&file, &state, &contents, {.takeSeed = true}) != kGameFileLoaded) {
        ADD_FAILURE() << "the demo battle " << path << " does not read";
        delete contents.campaign;
        delete contents.battle;
        return nullptr;
    }
    delete contents.campaign;
    gBattle = contents.battle;
    gBattle->mHost = app;
    return contents.battle;
}

// A missing file reads as an empty vector, because the failed stream yields no bytes.
std::vector<uint8_t> ProgramFolder::Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ProgramFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    WriteAbsolute(Path(name), bytes);
}

// Truncates any existing file. Write errors are not reported.
void ProgramFolder::WriteAbsolute(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool ProgramFolder::Exists(const std::string& name) const {
    return fs::exists(Path(name));
}

// The map is 6 by 5 with two wire objects, one per side, at x 20 and 30 and y 30. Briefing index 2
// gets the general text and index 0 the axis text.
std::unique_ptr<Battle> MakeTestBattle(const char* title) {
    auto battle = std::make_unique<Battle>();
    battle->IBattleStub();
    battle->mStub = false;
    battle->mMap = new Map;
    battle->mMap->IBlankMap(6, 5, 1.0f, 10);
    battle->mTurn = 1;
    battle->mLastTurn = 10;
    battle->mNominalLastTurn = 10;
    battle->mTitle.IStringText(title);
    for (int i = 0; i < 2; ++i) {
        auto* unit = new Inanimate;
        unit->IInanimate(kInanimateWire, i == 0 ? 0 : 30, 20.0f + 10 * i, 30.0f, 0.0f);
        unit->mSide = i;
        battle->mUnits->Add(unit);
    }
    const char* general = "Lage: Der Feind haelt das Dorf.";
    const char* axis = "Auftrag: Nehmen Sie das Dorf.";
    for (int index : {2, 0}) {
        const char* text = index == 2 ? general : axis;
        // The buffer holds exactly strlen bytes with no terminating zero, and the length is passed
        // separately.
        auto* copy = new char[std::strlen(text)];
        std::memcpy(copy, text, std::strlen(text));
        battle->SetBriefing(index, copy, static_cast<int32_t>(std::strlen(text)));
    }
    return battle;
}

// The battle is made the current battle while it is written, and the previous one is put back
// afterwards.
void WriteScenario(const ProgramFolder& folder, const std::string& name, Battle* battle) {
    GameFileState state;
    state.scenarioName = battle->mTitle;
    Battle* previous = gBattle;
    gBattle = battle;
    GFile file;
    ASSERT_TRUE(file.IFile(folder.Path("Szenarien/" + name + ".mvg").c_str(), kFileModeCompressedWrite));
    WriteGameFile(&file, &state, battle, nullptr, {.scenario = true});
    gBattle = previous;
}

uint32_t AppTest::sNow = 0;

// The clock starts at 100000 and FadeInScreen reads it through Now, so tests move the title along
// by adding to sNow. The picture folder is set before the kernel is created.
void AppTest::SetUp() {
    mFolder = std::make_unique<ProgramFolder>();
    mOldPictureFolder = GPictureStore::Get().GetFolder();
    mPictureFolder = mFolder->Path("pictures/");
    fs::create_directories(mPictureFolder);
    GPictureStore::Get().SetFolder(mPictureFolder);
    sNow = 100000;
    FadeInScreen::sClock = Now;
    gKernel = new GKernel;
    ASSERT_TRUE(gKernel->IKernel());
}

// Undoes SetUp in reverse order. The kernel goes before the folder that holds its files.
void AppTest::TearDown() {
    delete gKernel;
    gKernel = nullptr;
    FadeInScreen::sClock = ClockTime;
    GPictureStore::Get().SetFolder(mOldPictureFolder);
    mFolder.reset();
}

// A throwaway TestApp loads the preferences, asks for the given screen with its choice confirmed,
// and writes them into the test folder. The real application is started afterwards and reads them.
TestApp* AppTest::Start(int32_t width, int32_t height) {
    // The preferences file asks for the screen.
    TestApp writer;
    writer.LoadPrefs();
    writer.mPresets.mHaveChoices = 1;
    writer.mPresets.mModeConfirmed = 1;
    writer.mPresets.mScreenWidth = width;
    writer.mPresets.mScreenHeight = height;
    {
        GFile file;
        EXPECT_TRUE(file.IFile(mFolder->Path("Morvane VX Demo Voreinst.").c_str(), kFileModePlainWrite));
        writer.WritePrefs(&file);
    }
    mApp = new TestApp;
    gKernel->StartApp(mApp);
    gKernel->Set3D(false);
    return mApp;
}

void AppTest::Pass(int count) {
    for (int i = 0; i < count; ++i)
        gKernel->DoOnePass(0);
}

// Down and up are injected with a pass after each, so each event is handled in its own pass.
void AppTest::Click(int32_t x, int32_t y, bool doubleClick) {
    PlatformEvent e;
    e.type = PlatformEvent::kMouseDown;
    e.x = x;
    e.y = y;
    e.button = 1;
    e.doubleClick = doubleClick;
    gKernel->InjectEvent(e);
    Pass();
    e.type = PlatformEvent::kMouseUp;
    gKernel->InjectEvent(e);
    Pass();
}

void AppTest::Key(uint8_t key, bool alt) {
    PlatformEvent e;
    e.type = PlatformEvent::kKey;
    e.key = key;
    e.alt = alt;
    gKernel->InjectEvent(e);
    Pass();
}

void AppTest::MakePicture(int32_t id, int32_t w, int32_t h) {
    Surface16 s;
    ASSERT_TRUE(s.Create(w, h));
    // The red byte is id*37 cut to 8 bits. For example, 11001*37 = 407037, which gives 253, so
    // pictures with different ids mostly differ in colour.
    FillRect16(s.Target(), 0, 0, w, h, MakeRGB565(static_cast<uint8_t>(id * 37), 90, 60));
    ASSERT_TRUE(SavePng16((mPictureFolder + std::to_string(id) + ".png").c_str(), s.Target()));
}

void AppTest::MakePictures() {
    MakePicture(11001, 800, 600); // the menu
    MakePicture(11002, 1024, 768);
    MakePicture(11004, 800, 540); // the title overlay
    MakePicture(11003, 640, 480); // the title
    for (int id : {11200, 11201, 11204, 11205, 11206})
        MakePicture(id, 100, 40);
    MakePicture(11150, 140, 480); // the briefing's side panel
    for (int id : {11151, 11153, 11154, 11155})
        MakePicture(id, 100, 40);
    MakePicture(11115, 640, 480); // the sides screen
    MakePicture(11110, 140, 200);
    MakePicture(11111, 140, 200);
    MakePicture(11168, 640, 480); // the players screen
    MakePicture(11165, 420, 160); // the password screen
    MakePicture(11101, 80, 30);   // OK
    MakePicture(11103, 80, 30);
    MakePicture(2691, 80, 30); // confirm: no
    MakePicture(2692, 80, 30); // confirm: yes
    for (int id : {11230, 11231, 11232, 11233, 10033})
        MakePicture(id, 60, 16);
}

// Integer division truncates: left 100 and right 181 give x 140.
void AppTest::CentreOf(GView* view, int32_t* x, int32_t* y) {
    LongRect r;
    view->GetGlobalBounds(&r);
    *x = (r.left + r.right) / 2;
    *y = (r.top + r.bottom) / 2;
}

void AppTest::ClickView(GView* view) {
    ASSERT_NE(view, nullptr);
    int32_t x = 0, y = 0;
    CentreOf(view, &x, &y);
    Click(x, y);
}

// Only a visible control with a matching command counts. Subviews of a hidden control are still
// searched.
GView* AppTest::FindButton(GView* root, int32_t command) {
    if (!root) return nullptr;
    if (auto* control = dynamic_cast<GControl*>(root))
        if (control->GetCommandID() == command && root->IsVisible()) return root;
    for (int32_t i = 0; i < root->GetSubviewCount(); ++i)
        if (GView* found = FindButton(root->GetSubview(i), command)) return found;
    return nullptr;
}

// The description is read from three folders above DM_APP_TEST_DATA_DIR. On either failure the
// fault's text is recorded as a test failure.
std::unique_ptr<Campaign> BuildDemoOperation() {
    ScenarioDescription description;
    ScenarioFault fault;
    if (!ReadScenarioDescription(std::string(DM_APP_TEST_DATA_DIR) + "/../../../data/operations/mortain.txt",
                                 &description, &fault)) {
        ADD_FAILURE() << fault.Text();
        return nullptr;
    }
    std::unique_ptr<Campaign> built = BuildOperation(description, &fault);
    if (!built) ADD_FAILURE() << fault.Text();
    return built;
}

// Sets only the viewing side's camera, 40 units south of the point with heading π/2. The clip is
// marked dirty before the frame is drawn.
void LookAtOnMap(Map* map, float x, float y, int32_t level) {
    const int32_t s = map->ViewingSide();
    map->mCameraLevel[s] = level;
    map->mCameraX[s] = x;
    map->mCameraY[s] = y - 40.0f;
    map->mCameraHeading[s] = 1.5707964f;
    map->mLockedUnit = nullptr;
    map->DirtyClip();
    DrawFrame();
}

// The counter is static, so shots are numbered 0, 1, 2 across every test in the run.
void DrawFrame() {
    gKernel->UpdateScreen();
    if (const char* dir = std::getenv("DM_VIEW_SHOTS")) {
        static int n = 0;
        gKernel->SaveScreen((std::string(dir) + "/" + std::to_string(n++) + ".png").c_str());
    }
}

bool GroundOnScreen(Map* map, float x, float y, int32_t* sx, int32_t* sy) {
    const float z = map->GetZCoord(x, y);
    float px = x, py = y;
    if (!g3D || !g3D->WorldToScreen(&px, &py, z, false)) return false;
    *sx = static_cast<int32_t>(px);
    *sy = static_cast<int32_t>(py);
    return *sx >= 0 && *sx < 800 && *sy >= 0 && *sy < 510;
}

// Rows sy-40 to sy+10 and columns sx-30 to sx+30, clamped to the 800x510 view and stored row by
// row. A full box is 51 × 61 = 3111 pixels; near an edge it has fewer.
std::vector<uint16_t> PixelsAround(int32_t sx, int32_t sy) {
    const PixelTarget16 back = gKernel->GetBackBuffer();
    std::vector<uint16_t> box;
    for (int32_t y = std::max(0, sy - 40); y <= std::min(509, sy + 10); ++y)
        for (int32_t x = std::max(0, sx - 30); x <= std::min(799, sx + 30); ++x)
            box.push_back(back.Row(y)[x]);
    return box;
}
