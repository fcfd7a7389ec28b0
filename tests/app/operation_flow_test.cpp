// The demo operation played through the program itself: opened as a file
// of the list (its first strip cut), each battle ended and continued with the
// result screen's button into the next battle, its briefing headed with the
// battle's number, until the final result leads back to the menu; hotseat
// swaps the sides, two e-mail machines cut the same next battle, and the
// steps travel between two applications through two mail files.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/AppViews.h"
#include "app/MVApplication.h"
#include "app/ResultView.h"
#include "app/ScenarioScroller.h"
#include "app/ScenarioTextView.h"
#include "app_fixture.h"
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/Campaign.h"
#include "battle/GameFile.h"
#include "battle/UnitList.h"
#include "engine/FileTestFolder.h"
#include "engine/GFile.h"
#include "engine/GKernel.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "platform/FailingCalls.h"
#include "play_through_driver.h"
#include "scenarios/OperationFixture.h"
#include "tools/scenarios/OperationRunner.h"
#include "units/Unit.h"

namespace {

class OperationFlowTest : public testing::Test {
protected:
    void SetUp() override {
        mOldBattle = gBattle;
        mOldCampaign = gCampaign;
        mFolder = std::make_unique<ProgramFolder>();
        ASSERT_TRUE(DecryptData());
        mPath = std::string(DM_SCENARIO_BUILT_DIR) + "/mortain.mvh";
        mApp = std::make_unique<MVApplication>();
    }
    void TearDown() override {
        mApp.reset();
        delete gBattle;
        gBattle = nullptr;
        delete gCampaign;
        gCampaign = nullptr;
        mFolder.reset();
        gBattle = mOldBattle;
        gCampaign = mOldCampaign;
    }
    bool Open() {
        auto* file = new GFile;
        if (!file->IFile(mPath.c_str(), kFileModeCompressedRead)) return false;
        mApp->HighLevelLoadGame(file);
        return gBattle && gCampaign;
    }
    // Ends the current battle as its last turn would and shows its result.
    static ResultView* EndBattle() {
        gBattle->mSetupPhase = false;
        gBattle->mTurn = gBattle->mLastTurn + 1;
        gBattle->BattleVictoryScreen(false, false);
        return dynamic_cast<ResultView*>(gBattle->mResultView);
    }
    static std::string Rez(int32_t id) {
        GString255 s;
        s.IStringRez(id);
        return s.GetCString();
    }

    Battle* mOldBattle = nullptr;
    Campaign* mOldCampaign = nullptr;
    std::unique_ptr<ProgramFolder> mFolder;
    std::unique_ptr<MVApplication> mApp;
    std::string mPath;
};

} // namespace

TEST_F(OperationFlowTest, FromTheListThroughEveryBattleToTheEnd) {
    ASSERT_TRUE(Open());
    EXPECT_EQ(gCampaign->mTurn, 1);
    EXPECT_EQ(gBattle->Host(), mApp.get());
    EXPECT_TRUE(gBattle->mSetupPhase);
    EXPECT_EQ(gBattle->mTimeOfDay, kNight);
    EXPECT_EQ(gBattle->mMap->mWidth, gCampaign->mSleeveSize);
    mApp->mPlayers = 1;
    ResultView* first = EndBattle();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mMoreLines[0].GetCString(), std::string("Es verbleiben noch 2 Gefechte."));
    Battle* before = gBattle;
    mApp->DoCommand(120);
    // The next battle, in its set-up, with its briefing headed by its number.
    ASSERT_NE(gBattle, nullptr);
    EXPECT_NE(gBattle, before);
    EXPECT_EQ(gCampaign->mTurn, 2);
    EXPECT_TRUE(gBattle->mSetupPhase);
    EXPECT_EQ(gBattle->mTimeOfDay, kMorning);
    EXPECT_EQ(gBattle->Host(), mApp.get());
    ResultView* second = EndBattle();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->mMoreLines[0].GetCString(), Rez(469));
    mApp->DoCommand(120);
    ASSERT_NE(gBattle, nullptr);
    EXPECT_EQ(gCampaign->mTurn, 3);
    EXPECT_EQ(gBattle->mTimeOfDay, kMidday);
    ResultView* last = EndBattle();
    EXPECT_TRUE(gCampaign->Over());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::string(last->mReason.GetCString()), Rez(465));
    mApp->DoCommand(120);
    EXPECT_EQ(gCampaign, nullptr);
    EXPECT_EQ(gBattle, nullptr);
}

// The demo operation played as the Allies: the first GO of the night asks
// (box 16); "No" (command 17) fights the night, "Yes" (18) rests it.
// The operation's region and rarity mode are its battles' own: a saved
// battle of the operation reads them back, and the next battle cut from it
// takes them, as every rule that asks the battle then finds them.
TEST_F(OperationFlowTest, ItsBattlesHoldTheOperationsRegionAndRarityAlsoAfterLoading) {
    ASSERT_TRUE(Open());
    // As an operation file of region 1 with the variable rarity gives them.
    gCampaign->mRegion = 1;
    gCampaign->mRarityMode = 1;
    const FileTestFolder folder;
    const std::string path = folder.File("saved.mvh");
    {
        GFile file;
        ASSERT_TRUE(file.IFile(path.c_str(), kFileModeCompressedWrite));
        GameFileState state;
        WriteGameFile(&file, &state, gBattle, gCampaign);
    }
    {
        GFile file;
        ASSERT_TRUE(file.IFile(path.c_str(), kFileModeCompressedRead));
        GameFileState state;
        GameFileContents read;
        ASSERT_EQ(ReadGameFile(&file, &state, &read, {}), kGameFileLoaded);
        std::unique_ptr<Battle> battle(read.battle);
        std::unique_ptr<Campaign> campaign(read.campaign);
        ASSERT_NE(battle, nullptr);
        ASSERT_NE(campaign, nullptr);
        EXPECT_EQ(campaign->mRegion, 1);
        EXPECT_EQ(battle->mRegion, 1);
        EXPECT_EQ(battle->mRarityMode, 1);
    }
    mApp->mPlayers = 1;
    ASSERT_NE(EndBattle(), nullptr);
    mApp->DoCommand(120);
    ASSERT_NE(gBattle, nullptr);
    EXPECT_EQ(gBattle->mRegion, 1);
    EXPECT_EQ(gBattle->mRarityMode, 1);
}

TEST_F(OperationFlowTest, ThePlayerOfTheAlliesIsAskedAboutTheNight) {
    for (const int32_t answer : {17, 18}) {
        ASSERT_TRUE(Open());
        mApp->mPlayers = 1;
        mApp->SetViewingSide(kAllies);
        mApp->mComputerSide = kAxis;
        ASSERT_EQ(gBattle->mTimeOfDay, kNight);
        EXPECT_TRUE(gCampaign->mNightQuestion[kAllies]);
        gBattle->HandleCommand(9);
        EXPECT_TRUE(gBattle->mSetupPhase) << "GO waits for box 16";
        gBattle->HandleCommand(answer);
        EXPECT_FALSE(gBattle->mSetupPhase);
        EXPECT_EQ(gBattle->mResultView != nullptr, answer == 18) << answer;
        EXPECT_EQ(gCampaign->mSideValue[kAllies], answer == 17 ? 2 : 1);
        TearDown();
        SetUp();
    }
}

TEST_F(OperationFlowTest, HotseatSwapsTheSidesForTheNextBattle) {
    ASSERT_TRUE(Open());
    mApp->mPlayers = 2;
    mApp->mConnectionType = 0;
    mApp->mSidesSwapped = false;
    EndBattle();
    mApp->DoCommand(120);
    ASSERT_NE(gBattle, nullptr);
    EXPECT_TRUE(mApp->mSidesSwapped);
    EXPECT_EQ(gCampaign->mTurn, 2);
}

// Every unit identified and marked at the morning's end: on the screen of the
// midday set-up that follows, each enemy's place is drawn as with the enemy
// taken off the map (and the enemy made known there shows, so the check
// looks at the right place), in one-player and hotseat play.
TEST_F(OperationFlowTest, TheNextSetUpShowsNoEnemyTheLastBattleKnew) {
    mApp.reset();
    mFolder.reset(); // the program finds its art in its own folder
    for (const int32_t players : {1, 2}) {
        SCOPED_TRACE(players == 1 ? "one player" : "hotseat");
        RealArtProgram program;
        ASSERT_TRUE(program.Started());
        struct Closed {
            ~Closed() { // before the program and its screen go
                delete gBattle;
                gBattle = nullptr;
                delete gCampaign;
                gCampaign = nullptr;
            }
        } closed;
        ASSERT_TRUE(gKernel->SetScreenMode(800, 600));
        gKernel->ClearScreen(true); // past the title
        MVApplication* app = program.App();
        auto* file = new GFile;
        ASSERT_TRUE(file->IFile(mPath.c_str(), kFileModeCompressedRead));
        app->HighLevelLoadGame(file);
        ASSERT_TRUE(gBattle && gCampaign);
        app->mPlayers = players;
        app->mConnectionType = 0;
        app->mSidesSwapped = false;
        EndBattle();
        app->DoCommand(120); // the night passes; the morning's set-up
        ASSERT_NE(gBattle, nullptr);
        for (int32_t i = 0; i < gBattle->mUnits->GetCount(); ++i) {
            Unit* u = gBattle->mUnits->GetUnit(i);
            u->mContactLevel = kContactFull;
            u->mSpotMarker = true;
            u->mMarkerX = u->mX;
            u->mMarkerY = u->mY;
        }
        EndBattle();
        app->DoCommand(120);
        ASSERT_NE(gBattle, nullptr);
        ASSERT_TRUE(gBattle->mSetupPhase);
        app->DoCommand(118); // past the briefing and the password screen
        Map* map = gBattle->mMap;
        ASSERT_NE(map, nullptr);
        ASSERT_NE(map->mView, nullptr);
        gBattle->mPlaybackPaused = true;
        const Affiliation viewer = gBattle->Host()->ViewingSide();
        int32_t looked = 0;
        for (int32_t i = 0; i < gBattle->mUnits->GetCount() && looked < 4; ++i) {
            Unit* u = gBattle->mUnits->GetUnit(i);
            if (u->IsOwnUnit(viewer) || u->mUnitType == kUnitInanimate || !u->mActive || u->IsPassenger(false) ||
                u->mOffMapState != 0)
                continue;
            SCOPED_TRACE(i);
            LookAtOnMap(map, u->mX, u->mY, 3);
            DrawFrame();
            int32_t sx = 0, sy = 0;
            if (!GroundOnScreen(map, u->mX, u->mY, &sx, &sy)) continue;
            ++looked;
            const std::vector<uint16_t> shown = PixelsAround(sx, sy);
            u->mOffMapState = 1; // taken off the map
            DrawFrame();
            const std::vector<uint16_t> without = PixelsAround(sx, sy);
            u->mOffMapState = 0;
            const FogOfWarContact level = u->mContactLevel;
            const bool marked = u->mSpotMarker;
            const float mx = u->mMarkerX, my = u->mMarkerY;
            u->mContactLevel = kContactFull; // known, and marked where it stands
            u->mSpotMarker = true;
            u->mMarkerX = u->mX;
            u->mMarkerY = u->mY;
            DrawFrame();
            EXPECT_GT(PixelsChanged(PixelsAround(sx, sy), without), 8) << "the unit's place is not where the check looks";
            u->mContactLevel = level;
            u->mSpotMarker = marked;
            u->mMarkerX = mx;
            u->mMarkerY = my;
            EXPECT_LE(PixelsChanged(shown, without), 2) << "an enemy the last battle knew is drawn";
        }
        EXPECT_GE(looked, 3);
    }
}

// By mail, a battle that ended at its last turn is not handed over: the
// player who sees its result takes the steps, seeded by the mail file.
TEST_F(OperationFlowTest, ByMailABattleEndedAtItsLastTurnGoesOnAtOnce) {
    ASSERT_TRUE(Open());
    mApp->mPlayers = 2;
    mApp->mConnectionType = 1;
    EndBattle();
    Battle* finished = gBattle;
    EXPECT_FALSE(gBattle->mEndedEarly);
    mApp->mMailFileCRC = 0x5eed1234u;
    mApp->DoCommand(120);
    ASSERT_NE(gBattle, nullptr);
    EXPECT_NE(gBattle, finished);
    EXPECT_TRUE(gBattle->mSetupPhase);
    EXPECT_EQ(gCampaign->mTurn, 2);
}

TEST_F(OperationFlowTest, TwoMailMachinesCutTheSameNextBattle) {
    // Each machine continues with the CRC of the last e-mail file it read,
    // whatever its own generator went through: both get the same battle,
    // and another file's CRC another one.
    std::string digests[3];
    const uint32_t crcs[3] = {0x5eed1234u, 0x5eed1234u, 0x0badf00du};
    for (int32_t machine = 0; machine < 3; ++machine) {
        ASSERT_TRUE(Open());
        SeedRandomGenerator(1 + static_cast<uint32_t>(machine)); // each machine's own draws
        EndBattle();
        mApp->mMailFileCRC = crcs[machine];
        mApp->mConnectionType = 1;
        mApp->mPlayers = 2;
        gCampaign->mBattleCounter = gCampaign->mTurn - 1; // the other player has seen the result
        Battle* finished = gBattle;
        mApp->DoCommand(120);
        ASSERT_NE(gBattle, nullptr);
        ASSERT_NE(gBattle, finished);
        digests[machine] = OperationFileDigest(gCampaign, gBattle);
        delete gBattle;
        gBattle = nullptr;
        delete gCampaign;
        gCampaign = nullptr;
    }
    EXPECT_EQ(digests[0], digests[1]);
    EXPECT_NE(digests[0], digests[2]);
}

// Two machines, one operation, two mail files: battle 1 ends in a
// cease-fire, and the player whose replay shows it mails it on; the other
// opens that file, goes on from the result (taking the steps, seeded by the
// file) and mails the next battle's set-up back; the first player opens it
// and holds the operation and the battle the second one cut.
TEST_F(OperationFlowTest, TheStepsTravelThroughTwoMailFiles) {
    auto mail = [&](MVApplication* app, const char* name) {
        app->mSaveForMail = true;
        app->mLastSaveName.IStringText(name);
        app->DoCommand(91);
        return mFolder->Exists(std::string("PBEM/") + name + ".txt");
    };
    auto open = [&](MVApplication* app, const char* name) {
        GFile file;
        return file.IFile(mFolder->Path(std::string("PBEM/") + name + ".txt").c_str(), kFileModeMailRead) &&
               app->LoadMailFile(&file);
    };
    ASSERT_TRUE(Open());
    mApp->mPlayers = 2;
    mApp->mConnectionType = 1;
    mApp->mSide = 0;
    gBattle->mSetupPhase = false;
    gBattle->mSurrenderState[0] = gBattle->mSurrenderState[1] = 1;
    gBattle->TruceOrSurrenderCheck(false);
    ASSERT_TRUE(gBattle->mEndedEarly);
    mApp->DoCommand(120); // ended early: handed over
    ASSERT_TRUE(mail(mApp.get(), "Zug1"));
    EXPECT_EQ(gBattle, nullptr);
    EXPECT_EQ(gCampaign, nullptr);

    auto other = std::make_unique<MVApplication>();
    ASSERT_TRUE(open(other.get(), "Zug1"));
    ASSERT_NE(gCampaign, nullptr);
    ASSERT_NE(gBattle, nullptr);
    EXPECT_EQ(other->mSide, 1);
    EXPECT_TRUE(gBattle->Over());
    EXPECT_EQ(gCampaign->mTurn, 2);
    Battle* finished = gBattle;
    EXPECT_FALSE(gBattle->mEndedEarly);
    other->DoCommand(120); // the steps to battle 2
    ASSERT_NE(gBattle, nullptr);
    ASSERT_NE(gBattle, finished);
    EXPECT_TRUE(gBattle->mSetupPhase);
    EXPECT_EQ(gCampaign->mTurn, 2);
    EXPECT_EQ(gBattle->mTimeOfDay, kMorning);
    other->SendGameData(); // its set-up given, the game goes back
    const std::string cut = OperationFileDigest(gCampaign, gBattle);
    const int32_t counter = gCampaign->mBattleCounter;
    ASSERT_TRUE(mail(other.get(), "Zug2"));
    EXPECT_EQ(gBattle, nullptr);
    other.reset();
    ASSERT_TRUE(DecryptData()); // an application frees the tables as it goes

    ASSERT_TRUE(open(mApp.get(), "Zug2"));
    ASSERT_NE(gCampaign, nullptr);
    ASSERT_NE(gBattle, nullptr);
    EXPECT_EQ(mApp->mSide, 0);
    EXPECT_EQ(gCampaign->mTurn, 2);
    EXPECT_EQ(gCampaign->mBattleCounter, counter);
    EXPECT_TRUE(gBattle->mSetupPhase);
    EXPECT_EQ(gBattle->Host(), mApp.get());
    EXPECT_EQ(OperationFileDigest(gCampaign, gBattle), cut);
    // Both programs read the operation with the same code: what neither
    // step changes is held against the operation built from its description.
    const std::unique_ptr<Campaign> built = BuildDemoOperation();
    ASSERT_NE(built, nullptr);
    const Campaign& read = *gCampaign;
    EXPECT_EQ(read.mOperationType, built->mOperationType);
    EXPECT_EQ(read.mSleeveSize, built->mSleeveSize);
    EXPECT_EQ(read.mAttackDirection, built->mAttackDirection);
    for (Affiliation s = 0; s < 2; ++s)
        EXPECT_EQ(read.mSupplyLevel[s], built->mSupplyLevel[s]) << s;
    EXPECT_EQ(read.mDayPeriod, built->mDayPeriod);
    EXPECT_EQ(read.mDayOffset, built->mDayOffset);
    EXPECT_EQ(read.mEdgeSide, built->mEdgeSide);
    EXPECT_EQ(read.mEdgeValue, built->mEdgeValue);
    EXPECT_EQ(read.mFrontMode, built->mFrontMode);
    EXPECT_EQ(read.mFrontDepth, built->mFrontDepth);
    EXPECT_EQ(read.mRarityMode, built->mRarityMode);
    EXPECT_EQ(read.mRegion, built->mRegion);
    EXPECT_EQ(read.mLastTurn, built->mLastTurn);
}

// On the screen: opened from the operation list, the first battle's
// general briefing, and the next battle's briefing headed with its number,
// also when that battle is saved and loaded again.
class OperationScreenTest : public AppTest {
protected:
    // The program past its title, the demo operation among its scenarios.
    void StartWithTheOperation() {
        MakePictures();
        std::ifstream in(std::string(DM_SCENARIO_BUILT_DIR) + "/mortain.mvh", std::ios::binary);
        mFolder->Write("Szenarien/mortain.mvh",
                       {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
        Start();
        Key('x');
        Pass(2);
    }
};

TEST_F(OperationScreenTest, TheNextBattlesBriefingIsHeadedWithItsNumber) {
    StartWithTheOperation();
    ASSERT_NE(mApp->mMenuPicture, nullptr);
    Click(400, 300);
    ClickView(FindButton(mApp->mMenuPicture, 67));
    ASSERT_NE(mApp->mScenarioList, nullptr);
    ClickView(FindButton(mApp->mScenarioList, 79)); // the operations
    ClickView(FindButton(mApp->mMenuPicture, 72));  // open
    ASSERT_NE(gCampaign, nullptr);
    ASSERT_NE(gBattle, nullptr);
    EXPECT_EQ(gBattle->mTimeOfDay, kNight);
    // The first battle opens on the general briefing, with no battle's
    // number over it; saved in its set-up and loaded again, likewise.
    GString255 numbered;
    numbered.IStringRez(1610);
    auto headed = [&] {
        return !mApp->mScenarioText->GetLines().empty() &&
               std::string(mApp->mScenarioText->GetLines()[0].GetCString()).rfind(numbered.GetCString(), 0) == 0;
    };
    ASSERT_NE(mApp->mScenarioText, nullptr);
    EXPECT_FALSE(headed()) << mApp->mScenarioText->GetLines()[0].GetCString();
    mApp->DoCommand(85);
    mApp->AutoSave(false);
    {
        auto* first = new GFile;
        ASSERT_TRUE(
            first->IFile(mFolder->Path("Savegames/Auto Speicherung.mvh").c_str(), kFileModeCompressedRead));
        mApp->HighLevelLoadGame(first);
    }
    ASSERT_NE(gCampaign, nullptr);
    ASSERT_NE(gBattle, nullptr);
    ASSERT_EQ(gCampaign->mTurn, 1);
    ASSERT_NE(mApp->mScenarioText, nullptr);
    EXPECT_FALSE(headed()) << mApp->mScenarioText->GetLines()[0].GetCString();
    mApp->mPlayers = 1;
    gBattle->mSetupPhase = false;
    gBattle->mTurn = gBattle->mLastTurn + 1;
    gBattle->BattleVictoryScreen(false, false);
    mApp->DoCommand(120);
    ASSERT_NE(gBattle, nullptr);
    EXPECT_EQ(gBattle->mTimeOfDay, kMorning);
    ASSERT_NE(mApp->mScenarioText, nullptr);
    ASSERT_FALSE(mApp->mScenarioText->GetLines().empty());
    GString255 head;
    head.IStringRez(1610);
    head.ConcatNum(2);
    head.ConcatRez(1611);
    head.ConcatNum(3);
    EXPECT_STREQ(mApp->mScenarioText->GetLines()[0].GetCString(), head.GetCString());
    // Its button goes on to the sides.
    mApp->DoCommand(85);
    EXPECT_EQ(mApp->mScenarioText, nullptr);
    // Saved in its set-up and loaded again, it opens with the same head.
    mApp->AutoSave(false);
    auto* file = new GFile;
    ASSERT_TRUE(file->IFile(mFolder->Path("Savegames/Auto Speicherung.mvh").c_str(), kFileModeCompressedRead));
    mApp->HighLevelLoadGame(file);
    ASSERT_NE(gCampaign, nullptr);
    ASSERT_NE(mApp->mScenarioText, nullptr);
    ASSERT_FALSE(mApp->mScenarioText->GetLines().empty());
    EXPECT_STREQ(mApp->mScenarioText->GetLines()[0].GetCString(), head.GetCString());
}

// An auto-save that fails as an operation ends: its box stays over the
// title until the player answers it, then the menu. The operation ends at
// the last battle's result, or when the step to the next battle finds
// nothing left to fight over.
TEST_F(OperationScreenTest, TheBoxOfAFailedAutoSaveAtTheOperationsEndStaysUntilAnswered) {
    StartWithTheOperation();
    GString255 saveFailed;
    saveFailed.IStringRez(kConfirmTextBase + 3 * kConfirmSaveFailed);
    for (const bool lastBattle : {false, true}) {
        SCOPED_TRACE(lastBattle ? "the last battle's result" : "a step with nothing to fight over");
        mApp->Intro(true);
        Click(400, 300);
        ClickView(FindButton(mApp->mMenuPicture, 67));
        ASSERT_NE(mApp->mScenarioList, nullptr);
        ClickView(FindButton(mApp->mScenarioList, 79));
        ClickView(FindButton(mApp->mMenuPicture, 72));
        ASSERT_NE(gCampaign, nullptr);
        mApp->mPlayers = 1;
        gBattle->mSetupPhase = false;
        gBattle->mTurn = gBattle->mLastTurn + 1;
        gBattle->BattleVictoryScreen(false, false);
        {
            // The auto-save's first file call is the first to come.
            const FailingCalls::Scope failing(1);
            if (lastBattle) {
                gCampaign->mTurn = gCampaign->mLastTurn + 1;
                ASSERT_TRUE(gCampaign->Over());
                mApp->DoCommand(120);
            } else {
                // The front has moved past the start line's 70 %: the step ends it.
                gCampaign->mStartLine = 1000000;
                mApp->StartNextBattle(1);
            }
        }
        EXPECT_EQ(gCampaign, nullptr);
        Pass(3); // the menu's next passes
        ASSERT_TRUE(Alive(mApp->mPendingModal)) << "the box went with the screen";
        EXPECT_TRUE(BoxSays(mApp->mPendingModal, saveFailed.GetCString()));
        ClickView(FindButton(mApp->mPendingModal, 100));
        Pass(2);
        EXPECT_EQ(Alive(mApp->mPendingModal), nullptr);
        Click(400, 300); // the title's overlay
        ASSERT_NE(Alive(mApp->mMenuPicture), nullptr);
        EXPECT_NE(FindButton(mApp->mMenuPicture, 67), nullptr);
    }
}
