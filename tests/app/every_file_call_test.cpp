// Every file call of each of the program's file flows fails once, one at a
// time: the flow's calls are counted in a run that succeeds, then the flow
// runs again for each call with that call failing. Each failing run must say
// so (the box on the screen, or the false a caller gets), keep every file
// that was there before byte for byte and readable, leave no partial file
// beside it, and leave the program where the player can go on.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ScenarioPaths.h"
#include "app/AppViews.h"
#include "app/ScenarioScroller.h"
#include "app_fixture.h"
#include "battle/Campaign.h"
#include "engine/GBlitView.h"
#include "engine/GFileDialog.h"
#include "engine/GKernel.h"
#include "engine/GPictureStore.h"
#include "engine/GTextView.h"
#include "map/Map.h"
#include "platform/FailingCalls.h"

namespace fs = std::filesystem;

namespace {

// The flow returns its failure to its caller rather than showing a box.
constexpr Confirmable kReturned = -1;
// Pictures are art the program only reads: one that does not read is left
// off its screen, which works on without it, and nothing is lost.
constexpr Confirmable kPassedOver = -2;

class EveryFileCallTest : public AppTest {
protected:
    struct Flow {
        const char* name;
        // Files of the program folder that are there before the flow and
        // must stay as they were when it fails, with the mode each reads in.
        std::vector<std::pair<std::string, FileMode>> kept;
        std::function<void()> prepare; // not counted
        // The flow; false when it returned an error.
        std::function<bool()> run;
        // The box a failure shows, kReturned or kPassedOver.
        Confirmable box;
        // Where the player stands after a failure: can they go on?
        std::function<bool()> goesOn;
        // A file chosen that does not open at all is passed over (the list)
        // or only beeps (the e-mail file's dialog): no box then.
        bool quietWhenUnopened = false;
    };

    void SetUp() override {
        AppTest::SetUp();
        MakePictures();
        Start();
        Key('x');
        Pass(2);
        Click(400, 300); // the title's overlay
        // Pictures stay in memory while held: the flows count their own
        // files only, not the screens' pictures they happen to show.
        for (const auto& entry : fs::directory_iterator(mPictureFolder)) {
            const int32_t id = std::stoi(entry.path().stem().string());
            if (GPictureStore::Get().Acquire(id)) mHeld.push_back(id);
        }
    }
    void LetPicturesGo() {
        for (int32_t id : mHeld)
            GPictureStore::Get().Release(id);
        mHeld.clear();
    }
    // Whether the call was about a picture of the screens: those belong to
    // the flow of the pictures, not to the flow that happens to show them
    // (a screen may ask for a picture that is not there at all).
    bool IsPicture(const std::string& path) const { return path.rfind(mPictureFolder, 0) == 0; }
    void TearDown() override {
        FailingCalls::Disarm();
        CloseBox();
        LetPicturesGo();
        DropGame();
        AppTest::TearDown();
    }

    static void DropGame() {
        delete gBattle;
        gBattle = nullptr;
        delete gCampaign;
        gCampaign = nullptr;
    }
    bool BoxShown() const { return Alive(mApp->mPendingModal) != nullptr; }
    void CloseBox() {
        if (mApp && Alive(mApp->mPendingModal)) delete mApp->mPendingModal;
        if (mApp) {
            mApp->mPendingModal = nullptr;
            mApp->SetState(kStateNone);
        }
    }
    // Back to the main menu with nothing loaded, as after the player left a game.
    void ToMenu() {
        CloseBox();
        DropGame();
        mApp->mPlayers = 1;
        mApp->mConnectionType = 0;
        mApp->mSaveForMail = false;
        mApp->SettleGameMode();
        mApp->Intro(true);
        Click(400, 300); // the title's overlay
    }
    // A battle in memory, as the player has it in front of them.
    void PlayBattle(int32_t players, int32_t connection) {
        ToMenu();
        gBattle = MakeTestBattle("Gefecht").release();
        gBattle->mHost = mApp;
        mApp->mPlayers = players;
        mApp->mConnectionType = connection;
        mApp->mSide = 0;
        mApp->SettleGameMode();
        mApp->mScenarioFileName.IStringText("Gefecht");
    }
    void Save(const char* name, bool mail) {
        mApp->mSaveForMail = mail;
        mApp->mLastSaveName.IStringText(name);
        mApp->DoCommand(92);
    }
    // The scenario list with the first file of the battles' or the
    // operations' page chosen.
    void ToList(bool operations) {
        ToMenu();
        mApp->DoCommand(67);
        ASSERT_NE(mApp->mScenarioList, nullptr);
        if (operations) ClickView(FindButton(mApp->mScenarioList, 79));
    }
    std::string Prefs() const {
        GString31 name;
        name.IStringRez(kPrefsFileNameId);
        return name.GetCString();
    }
    bool Reads(const std::string& name, FileMode mode) const {
        GFile file;
        return file.IFile(mFolder->Path(name).c_str(), mode) && !file.HasFailed();
    }
    // Files beside the program folder's files that a failed write left.
    std::vector<std::string> Leftovers() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(mFolder->Path("")))
            if (entry.path().filename().string().find(".part-") != std::string::npos)
                found.push_back(entry.path().string());
        return found;
    }

    void RunEveryCall(const Flow& flow) {
        SCOPED_TRACE(flow.name);
        flow.prepare();
        FailingCalls::Arm(0);
        const bool succeeded = flow.run();
        const int64_t calls = FailingCalls::Count();
        const std::vector<std::string> paths = FailingCalls::Paths();
        FailingCalls::Disarm();
        ASSERT_TRUE(succeeded && !BoxShown()) << "the flow fails with no call failing";
        ASSERT_GT(calls, 0) << "the flow makes no file call";
        for (int64_t n = 1; n <= calls; ++n) {
            if (flow.box != kPassedOver && IsPicture(paths[n - 1])) continue;
            ++mFailingRuns;
            flow.prepare();
            std::vector<std::vector<uint8_t>> before;
            for (const auto& [name, mode] : flow.kept) {
                ASSERT_TRUE(Reads(name, mode)) << name;
                before.push_back(mFolder->Read(name));
            }
            bool ok = false;
            std::string kind;
            {
                const FailingCalls::Scope failing(n);
                ok = flow.run();
                const auto kinds = FailingCalls::Kinds();
                if (static_cast<int64_t>(kinds.size()) >= n) kind = FailingCalls::NameOf(kinds[n - 1]);
                EXPECT_TRUE(FailingCalls::Fired()) << "call " << n << " never came: the flow's calls vary";
            }
            SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls) + " (" + kind + " " +
                         paths[n - 1] + ") failing");
            if (flow.box == kReturned) {
                EXPECT_FALSE(ok) << "the failure is returned as success";
            } else if (flow.box != kPassedOver && !(flow.quietWhenUnopened && !BoxShown())) {
                GString255 line;
                line.IStringRez(kConfirmTextBase + 3 * flow.box);
                EXPECT_TRUE(BoxShown() && BoxSays(mApp->mPendingModal, line.GetCString()))
                    << "no box says \"" << line.GetCString() << "\"";
            }
            for (size_t i = 0; i < flow.kept.size(); ++i) {
                EXPECT_TRUE(mFolder->Read(flow.kept[i].first) == before[i])
                    << flow.kept[i].first << " changed";
                EXPECT_TRUE(Reads(flow.kept[i].first, flow.kept[i].second))
                    << flow.kept[i].first << " unreadable";
            }
            EXPECT_TRUE(Leftovers().empty()) << Leftovers().front();
            EXPECT_TRUE(flow.goesOn()) << "the player cannot go on";
            CloseBox();
        }
    }

    std::vector<int32_t> mHeld;
    int64_t mFailingRuns = 0;
};

} // namespace

TEST_F(EveryFileCallTest, EachFlowSaysSoKeepsTheFilesThereAndGoesOn) {
    const std::string demoOperation = std::string(DM_SCENARIO_BUILT_DIR) + "/mortain.mvh";
    Battle* playing = nullptr;
    const auto nothingHalfLoaded = [&] { return gBattle == nullptr && gCampaign == nullptr; };

    const Flow flows[] = {
        {"save",
         {{"Savegames/Spiel.mvg", kFileModeCompressedRead}},
         [&] {
             PlayBattle(1, 0);
             if (!mFolder->Exists("Savegames/Spiel.mvg")) Save("Spiel", false);
             playing = gBattle;
         },
         [&] {
             Save("Spiel", false);
             return true;
         },
         kConfirmSaveFailed,
         [&] { return gBattle == playing && gBattle->mMap; }},
        {"auto-save",
         {{"Savegames/Auto Speicherung.mvg", kFileModeCompressedRead}},
         [&] {
             PlayBattle(2, 0);
             if (!mFolder->Exists("Savegames/Auto Speicherung.mvg")) mApp->AutoSave(false);
             playing = gBattle;
         },
         [&] {
             mApp->AutoSave(false);
             return true;
         },
         kConfirmSaveFailed,
         [&] { return gBattle == playing && mApp->mPlayers == 2; }},
        {"e-mail turn file, written",
         {{"PBEM/PBEM.txt", kFileModeMailRead}},
         [&] {
             if (!mFolder->Exists("PBEM/PBEM.txt")) {
                 PlayBattle(2, 1);
                 Save("PBEM", true);
             }
             PlayBattle(2, 1);
             playing = gBattle;
         },
         [&] {
             Save("PBEM", true);
             return true;
         },
         kConfirmSaveFailed,
         // Still this player's turn: the game is not handed on.
         [&] { return gBattle == playing && mApp->mPlayers == 2 && mApp->mConnectionType == 1; }},
        {"e-mail turn file, read",
         {{"PBEM/PBEM.txt", kFileModeMailRead}},
         [&] { ToMenu(); },
         [&] {
             // A view of the screen: a loaded game's screens clear it away.
             auto* chooser = new ChooseFirstFile;
             chooser->IView(nullptr, 0, 0, 1, 1);
             chooser->SetIdleTimer(0);
             mApp->DoCommand(74);
             if (gKernel->IsViewAlive(chooser)) delete chooser;
             return gBattle != nullptr;
         },
         kConfirmVersionTooNew,
         nothingHalfLoaded,
         true},
        {"saved game, loaded from the list",
         {{"Savegames/Spiel.mvg", kFileModeCompressedRead}},
         [&] { ToList(false); },
         [&] {
             mApp->DoCommand(72);
             return gBattle != nullptr;
         },
         kConfirmVersionTooNew,
         nothingHalfLoaded,
         true},
        {"operation, loaded from the list",
         {{"Szenarien/mortain.mvh", kFileModeCompressedRead}},
         [&] {
             if (!mFolder->Exists("Szenarien/mortain.mvh"))
                 fs::copy_file(demoOperation, mFolder->Path("Szenarien/mortain.mvh"));
             ToList(true);
         },
         [&] {
             mApp->DoCommand(72);
             return gCampaign != nullptr;
         },
         kConfirmVersionTooNew,
         nothingHalfLoaded,
         true},
        {"operation, saved",
         {{"Savegames/Operation.mvh", kFileModeCompressedRead}},
         [&] {
             ToMenu();
             GFile file;
             ASSERT_TRUE(file.IFile(demoOperation.c_str(), kFileModeCompressedRead));
             ASSERT_TRUE(mApp->LoadGame(&file, nullptr));
             if (!mFolder->Exists("Savegames/Operation.mvh")) Save("Operation", false);
             playing = gBattle;
         },
         [&] {
             Save("Operation", false);
             return true;
         },
         kConfirmSaveFailed,
         [&] { return gBattle == playing && gCampaign; }},
        {"preferences, read at the start and written at the end",
         {{Prefs(), kFileModePlainRead}},
         [&] { ToMenu(); },
         [&] {
             mApp->LoadPrefs();
             return mApp->SavePrefs();
         },
         kReturned,
         [&] { return mApp->mPrefsLoaded; }},
        {"screenshot",
         {{"bild.png", kFileModePlainRead}},
         [&] {
             if (!mFolder->Exists("bild.png")) gKernel->SaveScreen(mFolder->Path("bild.png").c_str());
         },
         [&] { return gKernel->SaveScreen(mFolder->Path("bild.png").c_str()); },
         kReturned,
         [&] { return true; }},
        // Last: from here on the pictures are read from their files again.
        {"pictures of the main menu",
         {{"pictures/11001.png", kFileModePlainRead}, {"pictures/2692.png", kFileModePlainRead}},
         [&] {
             LetPicturesGo();
             ToMenu();
         },
         [&] {
             ToMenu();
             return Alive(mApp->mMenuPicture) && mApp->mMenuPicture->IsVisible();
         },
         kPassedOver,
         [&] { return Alive(mApp->mMenuPicture) && mApp->mMenuPicture->IsVisible(); }},
    };
    for (const Flow& flow : flows)
        RunEveryCall(flow);
    // Recorded for the docs' figure: how many failing runs this test makes.
    RecordProperty("FailingRuns", static_cast<int>(mFailingRuns));
}

// A saved game that cannot be deleted keeps its line in the list, and the
// player hears it; one that can goes from the disk and the list.
TEST_F(EveryFileCallTest, AGameTheListCannotDeleteKeepsItsLine) {
    PlayBattle(1, 0);
    Save("Spiel", false);
    ASSERT_TRUE(mFolder->Exists("Savegames/Spiel.mvg"));
    ToList(false);
    ScenarioScroller* list = mApp->mScenarioList;
    ASSERT_EQ(list->FileCount(0), 1);
    ASSERT_EQ(list->mSelected[0], 1);
    // A folder with a file in it, where the game was, cannot be removed.
    const std::vector<uint8_t> game = mFolder->Read("Savegames/Spiel.mvg");
    fs::remove(mFolder->Path("Savegames/Spiel.mvg"));
    fs::create_directories(mFolder->Path("Savegames/Spiel.mvg/darin"));
    const int beeps = gKernel->GetBeepCount();
    list->DoCommand(82);
    EXPECT_EQ(list->FileCount(0), 1);
    EXPECT_EQ(gKernel->GetBeepCount(), beeps + 1);

    fs::remove_all(mFolder->Path("Savegames/Spiel.mvg"));
    mFolder->Write("Savegames/Spiel.mvg", game);
    list->DoCommand(82);
    EXPECT_EQ(list->FileCount(0), 0);
    EXPECT_FALSE(mFolder->Exists("Savegames/Spiel.mvg"));
}
