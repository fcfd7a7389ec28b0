// The whole program on the dummy display: the title and its timings, the
// main menu at both sizes and the warning below them, the scenario list,
// the briefing, sides and players screens, confirm boxes, and the clicks
// from the title to the beginning of a battle.

#include <gtest/gtest.h>

#include <string>

#include "app/AppViews.h"
#include "app/ButtonFlybyView.h"
#include "app/ConfirmButton2D.h"
#include "app/FadeInScreen.h"
#include "app/FittedLabel.h"
#include "app/ProgressView.h"
#include "app/ResultView.h"
#include "app/ScenarioScroller.h"
#include "app/ScenarioSnapshot.h"
#include "app/ScenarioTextView.h"
#include "app_fixture.h"
#include "battle/Battle.h"
#include "engine/GBlitView.h"
#include "engine/GDrawRecord.h"
#include "engine/GFileDialog.h"
#include "engine/GKernel.h"
#include "engine/GOLTA.h"
#include "engine/GOLTAFont.h"
#include "engine/GPopup.h"
#include "engine/GRadioGroup.h"
#include "engine/GTextView.h"
#include "platform/FailingCalls.h"

namespace {

class FlowTest : public AppTest {
protected:
    // Past the title to the main menu, its overlay clicked away.
    void ToMainMenu() {
        Key('x');
        Pass(2);
        ASSERT_NE(mApp->mMenuPicture, nullptr);
        Click(400, 300); // the overlay
        ASSERT_TRUE(mApp->mMenuPicture->IsVisible());
    }
    // A test battle written under NAME, opened from the main menu through its
    // briefing to the sides screen.
    void ToSidesScreen(const char* title, const char* name) {
        MakePictures();
        auto scenario = MakeTestBattle(title);
        WriteScenario(*mFolder, name, scenario.get());
        scenario.reset();
        Start();
        ToMainMenu();
        mApp->DoCommand(67);
        mApp->DoCommand(72);
        mApp->DoCommand(85);
    }
};

} // namespace

TEST_F(FlowTest, TitleFollowsItsTimingsAndGivesWayToTheMenu) {
    MakePictures();
    Start();
    FadeInScreen* title = mApp->mFadeScreen;
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(mApp->mMenuPicture, nullptr);
    sNow += 4500;
    Pass();
    EXPECT_FALSE(title->GetPictureView()->IsShown());
    sNow += 225;
    Pass();
    EXPECT_TRUE(title->GetPictureView()->IsShown());
    EXPECT_NEAR(title->GetBrightness(), 0.5f, 0.01f);
    sNow += 5775; // 6000 past the start of the fade-in: still up
    Pass();
    EXPECT_FALSE(title->IsFading());
    EXPECT_NEAR(title->GetBrightness(), 1.0f, 0.001f);
    sNow += 1;
    Pass();
    EXPECT_TRUE(title->IsFading());
    sNow += 125;
    Pass();
    EXPECT_NEAR(title->GetBrightness(), 0.5f, 0.01f);
    sNow += 126;
    Pass(2);
    EXPECT_EQ(mApp->mFadeScreen, nullptr);
    ASSERT_NE(mApp->mMenuPicture, nullptr);
    EXPECT_FALSE(mApp->mMenuPicture->IsVisible()); // behind the overlay
    // The normal gamma is back: entry 255 at full brightness.
    EXPECT_EQ(gKernel->GetGammaRamp()[255], 65535);
}

TEST_F(FlowTest, ClickOnTheHiddenTitleEndsItAtOnce) {
    MakePictures();
    Start();
    sNow += 1000;
    Click(400, 300);
    Pass();
    EXPECT_EQ(mApp->mFadeScreen, nullptr);
    EXPECT_NE(mApp->mMenuPicture, nullptr);
}

TEST_F(FlowTest, KeyDuringTheTitleFadesItOut) {
    MakePictures();
    Start();
    sNow += 5000;
    Pass();
    Key('q');
    ASSERT_NE(mApp->mFadeScreen, nullptr);
    EXPECT_TRUE(mApp->mFadeScreen->IsFading());
    EXPECT_EQ(mApp->mTitleMusic, nullptr);
    sNow += 300;
    Pass(2);
    EXPECT_EQ(mApp->mFadeScreen, nullptr);
}

TEST_F(FlowTest, MenuAtBothSizes) {
    MakePictures();
    Start(1024, 768);
    ToMainMenu();
    EXPECT_EQ(mApp->mMenuScale, 2);
    EXPECT_EQ(mApp->mMenuPicture->GetWidth(), 1024);
    GView* play = FindButton(mApp->mMenuPicture, 67);
    ASSERT_NE(play, nullptr);
    LongRect r;
    play->GetBounds(&r);
    EXPECT_EQ(r.left, 1024 / 2 - 147);
    EXPECT_EQ(r.top, 768 - 150);
    EXPECT_EQ(FindButton(mApp->mMenuPicture, 70), nullptr);
    GView* quit = FindButton(mApp->mMenuPicture, 71);
    ASSERT_NE(quit, nullptr);
    quit->GetBounds(&r);
    EXPECT_EQ(r.left, 1024 / 2 + 30);
    EXPECT_EQ(r.top, 768 - 87);
    // The help line names the button under the pointer.
    int32_t x = 0, y = 0;
    CentreOf(quit, &x, &y);
    PlatformEvent move;
    move.type = PlatformEvent::kMouseMove;
    move.x = x;
    move.y = y;
    gKernel->InjectEvent(move);
    Pass();
    EXPECT_EQ(mApp->mFlybyHelp->GetCurrentRez(), 1524);
}

TEST_F(FlowTest, SmallScreenShowsOnlyTheWarning) {
    MakePictures();
    Start(640, 480);
    Key('x');
    Pass(2);
    EXPECT_EQ(mApp->mMenuPicture, nullptr);
    ASSERT_NE(gKernel->GetTopModal(), nullptr);
    Click(320, 240);
    Pass(2);
    EXPECT_TRUE(gKernel->IsQuitting());
}

TEST_F(FlowTest, QuitWithoutABattleNeedsNoQuestion) {
    MakePictures();
    Start();
    ToMainMenu();
    ClickView(FindButton(mApp->mMenuPicture, 71));
    EXPECT_TRUE(gKernel->IsQuitting());
}

TEST_F(FlowTest, ConfirmBoxDeliversItsAnswerOnceAfterItIsGone) {
    MakePictures();
    Start();
    ToMainMenu();
    auto battle = MakeTestBattle("Frage");
    gBattle = battle.release();
    mApp->Confirm(kConfirmSurrender);
    EXPECT_EQ(mApp->mState, kStateConfirm);
    ASSERT_NE(mApp->mPendingModal, nullptr);
    // Kind 9 keeps the open box; kind 2 would replace it.
    GView* box = mApp->mPendingModal;
    mApp->Confirm(kConfirmFormatTooNew);
    EXPECT_EQ(mApp->mPendingModal, box);
    gBattle->mSurrenderState[0] = 2;
    gBattle->mGlobalMorale[0] = 0.1f;
    mApp->mSide = 0;
    ClickView(FindButton(box, 105)); // no: the cease-fire state answers
    Pass(2);
    EXPECT_EQ(mApp->mPendingModal, nullptr);
    EXPECT_EQ(mApp->mState, kStateNone);
    EXPECT_EQ(gBattle->mSurrenderState[0], 1);
    EXPECT_FALSE(gBattle->mEndedEarly); // the yes button sent nothing
}

// The title, how it ended, the lines under it and the grade stand in a box
// 364 pixels wide from x 43: each longer than that is cut at the box's edge.
TEST_F(FlowTest, TheResultLinesStayWithinTheirBox) {
    MakePictures();
    MakePicture(11102, 450, 580);
    Start();
    ToMainMenu();
    gBattle = MakeTestBattle("Lang").release();
    gBattle->mHost = mApp;
    const char* const wide =
        " WWWWWWWWWW MMMMMMMMMM WWWWWWWWWW MMMMMMMMMM WWWWWWWWWW MMMMMMMMMM WWWWWWWWWW MMMMMMMMMM WWWWWWWWWW";
    gBattle->mTitle.IStringText(wide + 1);
    gBattle->mSetupPhase = false;
    gBattle->mTurn = gBattle->mLastTurn + 1;
    gBattle->BattleVictoryScreen(false, false);
    auto* view = dynamic_cast<ResultView*>(gBattle->mResultView);
    ASSERT_NE(view, nullptr);
    GString255 head;
    head.IStringRez(450);
    ASSERT_EQ(std::string(view->mTitle.GetCString()).rfind(head.GetCString(), 0), 0u);
    // How it ended, a line under it and the grade, each as long.
    view->mReason.IStringText("Grund");
    view->mReason.ConcatText(wide);
    view->mMoreLineCount = 1;
    view->mMoreLines[0].IStringText("Weiter");
    view->mMoreLines[0].ConcatText(wide);
    view->mGrade.IStringText("Note");
    view->mGrade.ConcatText(wide);
    ScreenDrawLog log;
    gScreenDrawLog = &log;
    view->Refresh();
    gKernel->DoOnePass(0);
    gScreenDrawLog = nullptr;
    LongRect origin;
    view->GetGlobalBounds(&origin);
    const std::string texts[] = {view->mTitle.GetCString(), view->mReason.GetCString(),
                                 view->mMoreLines[0].GetCString(), view->mGrade.GetCString()};
    bool cut[4] = {};
    int32_t lines = 0;
    for (const ScreenDrawItem& t : log.mItems) {
        if (t.mKind != 't' || t.mOwner != view || t.mRect.left - origin.left > 60) continue;
        ++lines;
        EXPECT_LE(t.mRect.right - origin.left, 43 + 364) << t.mText;
        for (int32_t k = 0; k < 4; ++k)
            if (t.mText.size() > 6 && t.mText.size() < texts[k].size() && texts[k].rfind(t.mText, 0) == 0)
                cut[k] = true;
    }
    EXPECT_EQ(lines, 4);
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_TRUE(cut[k]) << texts[k] << " is cut at the box's edge";
    delete gBattle;
    gBattle = nullptr;
}

// The handicap box names the side and the bare number it was given.
TEST_F(FlowTest, TheHandicapBoxPrintsItsBareNumber) {
    MakePictures();
    Start();
    ToMainMenu();
    struct Case {
        int32_t handicap;
        int32_t text;
        const char* number;
    } cases[] = {{25, kConfirmHandicapAllies, "25"}, {4950, kConfirmHandicapAxis, "50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handicap);
        gBattle = MakeTestBattle("Waage").release();
        gBattle->mHandicap = c.handicap;
        mApp->Confirm(kConfirmHandicap);
        ASSERT_NE(mApp->mPendingModal, nullptr);
        GString255 expected;
        expected.IStringRez(c.text);
        expected.ConcatText(c.number);
        bool found = false;
        for (int32_t i = 0; i < mApp->mPendingModal->GetSubviewCount(); ++i)
            if (auto* line = dynamic_cast<GTextView*>(mApp->mPendingModal->GetSubview(i)))
                found |= std::string(line->GetText()->GetCString()) == expected.GetCString();
        EXPECT_TRUE(found) << expected.GetCString();
        mApp->SetState(kStateNone);
        delete gBattle;
        gBattle = nullptr;
    }
}

// Continue after a battle's result hands the game to the other player only
// when the battle ended early (a cease-fire, or the other side giving up, in
// an e-mail game) and is not played over TCP/IP; any other end of a battle
// goes on to the menu.
TEST_F(FlowTest, ContinueAfterAResultHandsOverOnlyABattleThatEndedEarly) {
    MakePictures();
    Start();
    ToMainMenu();
    struct Case {
        int32_t players, connection;
        bool early, handedOver;
    } cases[] = {{2, 1, true, true}, {2, 1, false, false}, {2, 0, false, false}, {1, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, connection " << c.connection
                                        << (c.early ? ", ended early" : ", last turn"));
        gBattle = MakeTestBattle("Ende").release();
        mApp->mScenarioFileName.IStringText("Ende");
        gBattle->mSetupPhase = false;
        gBattle->mTurn = gBattle->mLastTurn + 1;
        gBattle->mEndedEarly = c.early;
        mApp->mPlayers = c.players;
        mApp->mConnectionType = c.connection;
        mApp->DoCommand(120);
        EXPECT_EQ(gBattle != nullptr, c.handedOver);
        EXPECT_NE(mApp->mMenuPicture, nullptr);
        delete gBattle;
        gBattle = nullptr;
    }
    mApp->mPlayers = 1;
    mApp->mConnectionType = 0;
}

TEST_F(FlowTest, ProgressWindowShowsOnlyAfterHalfASecond) {
    MakePictures();
    Start();
    mApp->MakeProgressWindow(1550);
    auto* progress = static_cast<ProgressView*>(mApp->mProgressBar);
    ASSERT_NE(progress, nullptr);
    mApp->UpdateProgressWindow();
    EXPECT_FALSE(progress->IsShownYet());
    TimeDelay(520);
    mApp->UpdateProgressWindow();
    EXPECT_TRUE(progress->IsShownYet());
    EXPECT_EQ(progress->GetDots(), 0);
    TimeDelay(820);
    mApp->UpdateProgressWindow();
    EXPECT_EQ(progress->GetDots(), 1);
    mApp->DeleteProgressWindow();
    EXPECT_EQ(mApp->mProgressBar, nullptr);
}

TEST_F(FlowTest, ScenarioListPagesSelectsAndDeletesSavedGames) {
    MakePictures();
    for (int i = 0; i < 9; ++i) {
        auto battle = MakeTestBattle("Gefecht");
        WriteScenario(*mFolder, "gefecht" + std::to_string(i), battle.get());
    }
    {
        // A saved game, listed first; and a file of a newer format, left out.
        TestApp saver;
        auto battle = MakeTestBattle("Gespeichert");
        battle->mTurn = 4;
        gBattle = battle.get();
        GFile file;
        ASSERT_TRUE(file.IFile(mFolder->Path("Savegames/meins.mvg").c_str(), kFileModeCompressedWrite));
        saver.SaveGame(&file);
        gBattle = nullptr;
        mFolder->Write("Szenarien/neu.mvg", {5, 4, 0});
    }
    Start();
    ToMainMenu();
    ClickView(FindButton(mApp->mMenuPicture, 67));
    ScenarioScroller* list = mApp->mScenarioList;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mLinesPerPage, 13);
    EXPECT_EQ(list->FileCount(0), 10);
    EXPECT_EQ(list->LineCount(0), 11);
    EXPECT_EQ(list->mSelected[0], 1);
    EXPECT_EQ(list->mSelected[1], -1);
    EXPECT_TRUE(list->Snapshot(0, 0)->fromGame);
    EXPECT_EQ(list->Snapshot(0, 0)->rounds, 7);
    EXPECT_EQ(list->Snapshot(0, 1)->rounds, 10);
    EXPECT_TRUE(list->mDeleteButton->IsShown());
    GString255 info;
    list->InformationText(list->Snapshot(0, 1), 0, &info);
    EXPECT_STREQ(info.GetCString(), "10  Runden, Winzig");

    // A click on the quick-battle line selects it; play then does nothing.
    LongRect r;
    list->GetGlobalBounds(&r);
    Click(r.left + 100, r.top + 62 + 5);
    EXPECT_EQ(list->mSelected[0], 0);
    EXPECT_FALSE(list->mDeleteButton->IsShown());
    ClickView(FindButton(mApp->mMenuPicture, 72));
    EXPECT_EQ(gBattle, nullptr);

    Click(r.left + 100, r.top + 62 + 24 + 5);
    EXPECT_EQ(list->mSelected[0], 1);
    ClickView(list->mDeleteButton);
    EXPECT_FALSE(mFolder->Exists("Savegames/meins.mvg"));
    EXPECT_EQ(list->FileCount(0), 9);
    EXPECT_EQ(list->mSelected[0], 0);
    EXPECT_EQ(ScenarioScroller::SizeNameIndex(35), 0);
    EXPECT_EQ(ScenarioScroller::SizeNameIndex(36), 1);
    EXPECT_EQ(ScenarioScroller::SizeNameIndex(251), 4);
}

TEST_F(FlowTest, FromTheTitleToTheBattleByClicks) {
    MakePictures();
    auto scenario = MakeTestBattle("Am Dorf");
    WriteScenario(*mFolder, "am_dorf", scenario.get());
    scenario.reset();
    Start();
    ToMainMenu();
    ClickView(FindButton(mApp->mMenuPicture, 67));
    ASSERT_NE(mApp->mScenarioList, nullptr);
    ClickView(FindButton(mApp->mMenuPicture, 72));
    ASSERT_NE(gBattle, nullptr);
    EXPECT_TRUE(gBattle->mOpenedFromList);
    EXPECT_STREQ(gBattle->mTitle.GetCString(), "Am Dorf");
    // The general briefing, then on to the sides.
    ASSERT_NE(mApp->mScenarioText, nullptr);
    EXPECT_EQ(mApp->mScenarioText->GetLines().size(), 1u);
    ClickView(FindButton(mApp->mScreenView, 85));
    ASSERT_NE(mApp->mScreenView, nullptr);
    ClickView(FindButton(mApp->mScreenView, 109));
    EXPECT_EQ(mApp->mSide, 0);
    // The players screen: one player is offered and chosen.
    ASSERT_NE(mApp->mPlayersRadio, nullptr);
    EXPECT_EQ(mApp->mPlayersRadio->GetCount(), 4);
    ClickView(FindButton(mApp->mScreenView, 111));
    EXPECT_EQ(mApp->mPlayers, 1);
    // Side 0's briefing, then the battle (one player: no password).
    ASSERT_NE(mApp->mScenarioText, nullptr);
    ClickView(FindButton(mApp->mScreenView, 86));
    EXPECT_EQ(mApp->mBattlesBegun, 1);
    EXPECT_EQ(gBattle->Host(), mApp);
}

namespace {

// The line of text under `view` that reads `text`, or null.
GTextView* LineReading(GView* view, const std::string& text) {
    if (!view) return nullptr;
    if (auto* line = dynamic_cast<GTextView*>(view); line && text == line->GetText()->GetCString()) return line;
    for (int32_t i = 0; i < view->GetSubviewCount(); ++i)
        if (GTextView* found = LineReading(view->GetSubview(i), text)) return found;
    return nullptr;
}

} // namespace

TEST_F(FlowTest, SidesScreenLabelsEndTenPixelsLeftOfTheMiddle) {
    // Fog of war and the computer's set-up have boxes of their own width;
    // the bonus and balance rows are as wide as their words.
    ToSidesScreen("Seiten", "seiten");
    ASSERT_NE(mApp->mHandicapPopup, nullptr) << "the balance row is offered";
    const int32_t middle = 640 / 2; // the sides picture is 640 wide
    struct Row {
        int32_t id;
        int32_t width; // 0: as wide as the text
    };
    for (const Row& row : {Row{380, 80}, Row{381, 160}, Row{384, 0}, Row{341, 0}}) {
        GString255 text;
        text.IStringRez(row.id);
        GTextView* label = LineReading(mApp->mScreenView, text.GetCString());
        ASSERT_NE(label, nullptr) << row.id;
        LongRect r;
        label->GetBounds(&r);
        EXPECT_EQ(r.right, middle - 10) << row.id;
        if (row.width > 0) {
            EXPECT_EQ(r.Width(), row.width) << row.id;
            // In one line inside its box: its first letter inside, its last
            // ending at the box's right edge.
            ASSERT_NE(dynamic_cast<FittedLabel*>(label), nullptr) << row.id;
            const std::vector<int32_t> places = FittedLabel::LetterPlaces(&text, row.width);
            ASSERT_EQ(places.size(), static_cast<size_t>(text.GetLength())) << row.id;
            EXPECT_GE(places.front(), 0) << row.id;
            GString255 last;
            last.IStringText(text.GetCString() + text.GetLength() - 1);
            EXPECT_LE(places.back() + StringWidthInPixels(&last, FittedLabel::FontToFit(&text, row.width)),
                      row.width) << row.id;
        } else EXPECT_EQ(r.Width(), StringWidthInPixels(&text, kFontNormal) + 4) << row.id;
    }
}

TEST_F(FlowTest, TimeLimitChoicesLineUpTheirMinutes) {
    // The popup's minutes stand in one column: one-digit counts take a
    // second blank. The seventh choice is seven minutes.
    ToSidesScreen("Uhr", "uhr");
    mApp->DoCommand(110);
    auto* popup = static_cast<GPopup*>(mApp->mTimePopup);
    ASSERT_NE(popup, nullptr);
    const char* const shown[10] = {"Zeitlimit: Kein",       "Zeitlimit:  1 Minute",  "Zeitlimit:  2 Minuten",
                                   "Zeitlimit:  3 Minuten", "Zeitlimit:  5 Minuten", "Zeitlimit:  7 Minuten",
                                   "Zeitlimit: 10 Minuten", "Zeitlimit: 15 Minuten", "Zeitlimit: 20 Minuten",
                                   "Zeitlimit: 30 Minuten"};
    ASSERT_EQ(popup->GetItemCount(), 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_STREQ(popup->GetItem(i)->GetCString(), shown[i]) << i;
    mApp->DoCommand(117);
    static_cast<GControl*>(mApp->mTimePopup)->SetValue(5);
    EXPECT_TRUE(mApp->GetPlayersAndConnectionType());
    EXPECT_EQ(mApp->mConnectionType, 2);
    EXPECT_EQ(mApp->mTurnTimeLimit, 420000);
}

TEST_F(FlowTest, HotseatPlayersSetTheirPasswords) {
    MakePictures();
    auto scenario = MakeTestBattle("Zu zweit");
    WriteScenario(*mFolder, "zu_zweit", scenario.get());
    scenario.reset();
    Start();
    ToMainMenu();
    ClickView(FindButton(mApp->mMenuPicture, 67));
    ClickView(FindButton(mApp->mMenuPicture, 72));
    ClickView(FindButton(mApp->mScreenView, 85));
    ClickView(FindButton(mApp->mScreenView, 110));
    ClickView(FindButton(mApp->mScreenView, 115)); // hotseat
    ClickView(FindButton(mApp->mScreenView, 111));
    EXPECT_EQ(mApp->mPlayers, 2);
    EXPECT_EQ(mApp->mConnectionType, 0);
    ASSERT_NE(mApp->mPasswordField, nullptr);
    for (char c : std::string("geheim"))
        Key(static_cast<uint8_t>(c));
    ClickView(FindButton(mApp->mScreenView, 118));
    EXPECT_TRUE(mApp->mPasswordSet[1]);
    EXPECT_EQ(mApp->mBattlesBegun, 1);
    GString63 hash = mApp->mPasswordHash[1];
    EXPECT_GT(hash.GetLength(), 0);

    // Side 1 again: a wrong password is refused and the way back offered.
    mApp->PasswordScreen();
    for (char c : std::string("falsch"))
        Key(static_cast<uint8_t>(c));
    int beeps = gKernel->GetBeepCount();
    ClickView(FindButton(mApp->mScreenView, 118));
    EXPECT_EQ(gKernel->GetBeepCount(), beeps + 1);
    EXPECT_NE(FindButton(mApp->mScreenView, 99), nullptr);
    EXPECT_EQ(mApp->mBattlesBegun, 1);
    for (char c : std::string("geheim"))
        Key(static_cast<uint8_t>(c));
    ClickView(FindButton(mApp->mScreenView, 118));
    EXPECT_EQ(mApp->mBattlesBegun, 2);
}

TEST_F(FlowTest, MailTurnFileOpensThroughTheChooserAndAsksForThePassword) {
    MakePictures();
    {
        TestApp sender;
        auto battle = MakeTestBattle("Post");
        battle->mSetupPhase = false;
        battle->mTurn = 2;
        gBattle = battle.release();
        sender.mPlayers = 2;
        sender.mConnectionType = 1;
        sender.mSide = 0;
        sender.mSaveForMail = true;
        sender.mLastSaveName.IStringText("PBEM");
        sender.DoCommand(91);
        ASSERT_TRUE(mFolder->Exists("PBEM/PBEM.txt"));
    }
    Start();
    ToMainMenu();
    auto* chooser = new ChooseFirstFile;
    chooser->IView(nullptr, 0, 0, 1, 1);
    chooser->SetIdleTimer(0);
    mApp->DoCommand(74);
    delete chooser;
    ASSERT_NE(gBattle, nullptr);
    EXPECT_EQ(mApp->mConnectionType, 1);
    EXPECT_EQ(mApp->mPlayers, 2);
    EXPECT_EQ(mApp->mSide, 1); // the receiving player moves
    EXPECT_NE(mApp->mPasswordField, nullptr);
}

TEST_F(FlowTest, FrontEndCommandsRoute) {
    MakePictures();
    auto scenario = MakeTestBattle("Wege");
    std::string longText;
    for (int i = 0; i < 40; ++i)
        longText += "Zeile\r";
    char* text = new char[longText.size()];
    std::copy(longText.begin(), longText.end(), text);
    scenario->SetBriefing(2, text, static_cast<int32_t>(longText.size()));
    WriteScenario(*mFolder, "wege", scenario.get());
    scenario.reset();
    Start();
    ToMainMenu();
    int beeps = gKernel->GetBeepCount();
    mApp->DoCommand(69);
    EXPECT_EQ(gKernel->GetBeepCount(), beeps + 1);

    mApp->DoCommand(67);
    ASSERT_NE(mApp->mScenarioList, nullptr);
    mApp->DoCommand(73); // back to the menu
    EXPECT_EQ(mApp->mScenarioList, nullptr);
    EXPECT_NE(FindButton(mApp->mMenuPicture, 67), nullptr);

    mApp->DoCommand(67);
    mApp->DoCommand(72);
    ASSERT_NE(mApp->mScenarioText, nullptr);
    EXPECT_EQ(mApp->mScenarioText->GetPageCount(), 2);
    mApp->DoCommand(84);
    EXPECT_EQ(mApp->mScenarioText->GetPage(), 1);
    mApp->DoCommand(84);
    EXPECT_EQ(mApp->mScenarioText->GetPage(), 1);
    mApp->DoCommand(83);
    EXPECT_EQ(mApp->mScenarioText->GetPage(), 0);
    mApp->DoCommand(88); // back to the list, the battle gone
    EXPECT_EQ(gBattle, nullptr);
    EXPECT_TRUE(mApp->mRootView->IsVisible());

    mApp->DoCommand(72);
    mApp->DoCommand(85);
    mApp->DoCommand(110);
    ASSERT_NE(mApp->mTimePopup, nullptr);
    mApp->DoCommand(117);
    EXPECT_TRUE(mApp->mTimePopup->IsShown());
    mApp->DoCommand(112);
    EXPECT_FALSE(mApp->mTimePopup->IsShown());
    mApp->DoCommand(115);
    mApp->DoCommand(111);
    ASSERT_NE(mApp->mPasswordField, nullptr);
    mApp->DoCommand(99); // leave for the main menu
    EXPECT_EQ(gBattle, nullptr);
    EXPECT_NE(mApp->mMenuPicture, nullptr);

    // After a battle: the auto-save, then the menu.
    gBattle = MakeTestBattle("Ende").release();
    mApp->mScenarioFileName.IStringText("Ende");
    mApp->DoCommand(120);
    EXPECT_EQ(gBattle, nullptr);
    EXPECT_TRUE(mFolder->Exists("Savegames/Auto Speicherung.mvg"));
    EXPECT_NE(mApp->mMenuPicture, nullptr);
}

// Refused for its contents, the file sends the player back to the main
// menu, its box over the menu until the player answers it.
TEST_F(FlowTest, DamagedScenarioIsRefusedInABoxOverTheMainMenu) {
    MakePictures();
    auto scenario = MakeTestBattle("Kaputt");
    WriteScenario(*mFolder, "kaputt", scenario.get());
    scenario.reset();
    // The header reads, the body does not: cut it short and store it again.
    GFile in;
    ASSERT_TRUE(in.IFile(mFolder->Path("Szenarien/kaputt.mvg").c_str(), kFileModeCompressedRead));
    std::vector<uint8_t> bytes(static_cast<size_t>(in.GetFileLength()));
    in.ReadBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    {
        GFile out;
        ASSERT_TRUE(out.IFile(mFolder->Path("Szenarien/kaputt.mvg").c_str(), kFileModeCompressedWrite));
        out.WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()) - 200);
    }
    Start();
    ToMainMenu();
    mApp->DoCommand(67);
    ASSERT_EQ(mApp->mScenarioList->FileCount(0), 1);
    mApp->DoCommand(72);
    EXPECT_EQ(gBattle, nullptr);
    Pass(3); // the screen's next passes
    GString255 refused;
    refused.IStringRez(kConfirmTextBase + 3 * kConfirmVersionTooNew);
    ASSERT_NE(Alive(mApp->mPendingModal), nullptr) << "the box went with the screen";
    EXPECT_TRUE(BoxSays(mApp->mPendingModal, refused.GetCString()));
    EXPECT_TRUE(BoxSays(mApp->mPendingModal, "kaputt"));
    EXPECT_EQ(Alive(mApp->mScenarioList), nullptr);
    EXPECT_NE(Alive(mApp->mMenuPicture), nullptr);
    ClickView(FindButton(mApp->mPendingModal, kCommandNothing));
    Pass(2);
    EXPECT_EQ(Alive(mApp->mPendingModal), nullptr);
    EXPECT_EQ(mApp->mState, kStateNone);
    EXPECT_NE(Alive(mApp->mMenuPicture), nullptr);
}

// The set-up's GO of an e-mail game auto-saves and hands the game over to
// the menu's e-mail box: a save that fails there keeps its box over that
// box until the player answers it; then the e-mail box leads on.
TEST_F(FlowTest, AFailedSaveAtTheMailHandOverKeepsItsBoxOverTheMailBox) {
    MakePictures();
    MakePicture(11253, 600, 100);
    Start();
    ToMainMenu();
    gBattle = MakeTestBattle("Post").release();
    gBattle->mHost = mApp;
    mApp->mScenarioFileName.IStringText("Post");
    mApp->mPlayers = 2;
    mApp->mConnectionType = 1;
    mApp->mSide = 0;
    mApp->SettleGameMode();
    {
        const FailingCalls::Scope failing(1); // the auto-save's first file call
        mApp->DoCommand(9);
    }
    ASSERT_FALSE(mApp->mShowPBEMBox) << "the game was not handed over";
    Pass(3);
    GString255 saveFailed;
    saveFailed.IStringRez(kConfirmTextBase + 3 * kConfirmSaveFailed);
    ASSERT_NE(Alive(mApp->mPendingModal), nullptr) << "the box went with the screen";
    EXPECT_TRUE(BoxSays(mApp->mPendingModal, saveFailed.GetCString()));
    ClickView(FindButton(mApp->mPendingModal, 100));
    Pass(2);
    EXPECT_EQ(Alive(mApp->mPendingModal), nullptr);
    Click(400, 300); // the title overlay
    Click(400, 300); // the e-mail box
    Pass(2);
    EXPECT_NE(mApp->mSaveDialog, nullptr);
    EXPECT_TRUE(mApp->mSaveForMail);
}

TEST_F(FlowTest, MailBoxAtTheMenuLeadsToTheMailSaveDialog) {
    MakePictures();
    MakePicture(11253, 600, 100);
    Start();
    ToMainMenu();
    mApp->mPlayers = 2;
    mApp->mConnectionType = 1;
    mApp->mShowPBEMBox = true;
    mApp->Intro(true);
    EXPECT_EQ(mApp->mPlayers, 2); // kept for the save that follows
    EXPECT_FALSE(mApp->mShowPBEMBox);
    Click(400, 300); // the title overlay
    Click(400, 300); // the e-mail box
    Pass(2);
    EXPECT_NE(mApp->mSaveDialog, nullptr);
    EXPECT_TRUE(mApp->mSaveForMail);
}
