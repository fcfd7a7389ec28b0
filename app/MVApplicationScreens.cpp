// The front-end screens after the main menu: the scenario list, the
// briefing, the sides, the players and connection, and the password.

#include "app/AppViews.h"
#include "app/ButtonFlybyView.h"
#include "app/EditorRadioButton.h"
#include "app/FittedLabel.h"
#include "app/FlybyButton.h"
#include "app/MVApplication.h"
#include "app/ScenarioScroller.h"
#include "app/ScenarioTextView.h"
#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "engine/GBlitView.h"
#include "engine/GButton2D.h"
#include "engine/GEditView.h"
#include "engine/GEncoder.h"
#include "engine/GOLTA.h"
#include "engine/GPopup.h"
#include "engine/GRadioGroup.h"
#include "engine/GSoundManager.h"
#include "engine/GOLTAFont.h"
#include "engine/GTextView.h"

namespace {

// Prefers the campaign over the battle when both exist; the result is null when neither exists,
// and ShowTextFile returns early in that case.
ScenarioCore* ScreensScenarioCore() {
    return gCampaign ? static_cast<ScenarioCore*>(gCampaign) : static_cast<ScenarioCore*>(gBattle);
}

// The handicap by popup index, in percent; index 6 is none.
constexpr int32_t kHandicaps[13] = {200, 150, 100, 75, 50, 25, 0, -25, -50, -75, -100, -150, -200};
// The TCP/IP time limit by popup index, in minutes.
constexpr int32_t kTimeLimits[10] = {0, 1, 2, 3, 5, 7, 10, 15, 20, 30};

// Builds up to 13 item strings. An id above zero loads that string resource; any other id gives
// "+1" at position 1, "+2" at position 2 and "+3" elsewhere. For example, the bonus ids {961, 0,
// 0, 0} give resource 961, then "+1", "+2" and "+3".
GPopup* MakePopup(GView* parent, int32_t x, int32_t y, const int32_t* ids, int32_t count, int32_t choice) {
    GString63 texts[13];
    GString* items[13] = {};
    for (int32_t i = 0; i < count && i < 13; ++i) {
        if (ids[i] > 0)
            texts[i].IStringRez(ids[i]);
        else
            texts[i].IStringText(i == 1 ? "+1" : i == 2 ? "+2" : "+3");
        items[i] = &texts[i];
    }
    auto* popup = new GPopup;
    popup->IPopup(parent, x, y, count, items, choice);
    return popup;
}

// A white label ending at `right`, right-justified in a box `width` pixels
// wide; a width of 0 makes the box as wide as the text in our font.
void ScreensLabel(GView* parent, int32_t stringId, int32_t right, int32_t y, int32_t width = 0) {
    GString255 text;
    text.IStringRez(stringId);
    // A label with a box of its own width keeps to one line in it.
    GTextView* label = width > 0 ? new FittedLabel : new GTextView;
    // The measured width has 4 pixels of slack. A 60-pixel text ending at right 310 gets a
    // 64-pixel box starting at x 246.
    if (width <= 0) width = StringWidthInPixels(&text, kFontNormal) + 4;
    label->ITextView(parent, right - width, y, width, &text);
    label->SetJustify(1);
    label->SetColor(255, 255, 255);
}

GButton2D* ScreensButton(GView* parent, int32_t x, int32_t y, int32_t command, int32_t picture,
                         int16_t sound) {
    auto* button = new GButton2D;
    button->IButton2D(parent, x, y, command, picture, 3);
    button->AttachSound(sound);
    return button;
}

int32_t PopupValue(GView* popup) {
    return Alive(popup) ? static_cast<GPopup*>(popup)->GetValue() : 0;
}

} // namespace

// Before the scroller is built, a red box with string 1533 is pushed to the screen with
// UpdateScreen and then deleted.
void MVApplication::PlayScenarioScreen() {
    if (!Alive(mMenuPicture)) return;
    if (Alive(mFlybyHelp)) mFlybyHelp->SetDefaultRez(1501);
    mMenuPicture->ClearSubviews();
    // The scroller is a subview of the menu picture, so its pointer is dropped along with the
    // cleared subviews.
    mScenarioList = nullptr;
    if (gKernel) {
        auto* box = new GView;
        box->IView(mMenuPicture, -1, -1, 300, 34);
        box->SetFillColor(gKernel->MakeColor16(255, 0, 0));
        auto* inner = new GView;
        inner->IView(box, -1, -1, 288, 22);
        inner->SetFillColor(gKernel->MakeColor16(255, 0, 0));
        auto* text = new GTextView;
        text->ITextViewRez(inner, -1, 4, 260, 1533);
        text->SetJustify(0);
        text->SetColor(255, 255, 255);
        gKernel->UpdateScreen();
        delete box;
    }
    mScenarioList = new ScenarioScroller;
    mScenarioList->IScenarioScroller(mMenuPicture, mMenuScale);
    // The back button (command 73) and the play button (command 72) are placed around the
    // picture's centre, 90 pixels above its bottom.
    const int32_t half = mMenuPicture->GetWidth() / 2;
    const int32_t y = mMenuPicture->GetHeight() - 90;
    auto* back = new FlybyButton;
    back->IFlybyButton(mMenuPicture, half - 317, y, 73, 11206, 3, mFlybyHelp, 1525);
    back->AttachSound(152);
    auto* play = new FlybyButton;
    play->IFlybyButton(mMenuPicture, half + 17, y, 72, 11205, 3, mFlybyHelp, 1526);
    play->AttachSound(152);
}

// Side 1 reads briefing 1, and any other side reads briefing 0. When both are wanted or the side
// is 2, the general briefing 2 is tried first and falls back to the side's own. For side 0 with
// both set, if general and side briefings exist, the general one comes first and the side's starts
// on a fresh page.
void MVApplication::ShowTextFile(Affiliation side, bool both, bool keepScreen, int32_t nextCommand,
                                 bool clear) {
    ScenarioCore* core = ScreensScenarioCore();
    if (!core) return;
    int32_t s = side == 1 ? 1 : 0;
    int32_t index = both || side == 2 ? 2 : s;
    bool generalUsed = index == 2 && core->mBriefing[2];
    if (!core->mBriefing[index]) index = s;
    BriefingLines lines;
    // A campaign's full briefing opens with a turn line built from resources 1610 and 1611 around
    // the current and last turn, followed by a blank line.
    if (both && gCampaign) {
        GString127 head;
        head.IStringRez(1610);
        head.ConcatNum(gCampaign->mTurn);
        head.ConcatRez(1611);
        head.ConcatNum(gCampaign->mLastTurn);
        lines.push_back(head);
        lines.emplace_back("");
    }
    BreakBriefing(core->mBriefing[index], core->mBriefingLength[index], &lines);
    const bool sideFollows = both && generalUsed && side != 2 && core->mBriefing[s];
    if (sideFollows) {
        // Blank lines pad the general briefing to a whole number of pages, so the side's briefing
        // starts at the top of a page.
        while (lines.size() % ScenarioTextView::kLinesPerPage != 0)
            lines.emplace_back("");
        BreakBriefing(core->mBriefing[s], core->mBriefingLength[s], &lines);
    }
    // The text view is never handed more than 2000 lines.
    if (lines.size() > 2000) lines.resize(2000);
    // The screen is cleared even when the kernel-less return below follows. The front end is torn
    // down only when the screen is not kept.
    if (clear && gKernel) {
        gKernel->ClearScreen(!keepScreen);
        if (!keepScreen) ClearFrontEnd();
    }
    if (!gKernel) return;
    mScreenView = new GView;
    mScreenView->IView(nullptr, 0, 0, gKernel->mScreenWidth, gKernel->mScreenHeight);
    mScreenView->SetFillColor(gBlack);
    auto* page = new GView;
    page->IView(mScreenView, -1, -1, 640, 480);
    auto* panel = new GBlitView;
    panel->IBlitView2D(page, 500, 0, 11150);
    // The side's mark, unless the general briefing is all there is to read.
    if (!(index == 2 && !sideFollows)) {
        auto* mark = new GBlitView;
        mark->IBlitView2D(panel, 5, 5, 11152);
    }
    ScreensButton(page, 500, 259, 83, 11153, 150);
    ScreensButton(page, 500, 310, 84, 11154, 150);
    ScreensButton(page, 504, 422, nextCommand, 11155, 152)->SetDefaultOK();
    // The button with command 88 is offered only for the general side outside connection type 2.
    if (side == 2 && mConnectionType != 2) ScreensButton(page, 508, 372, 88, 11151, 151);
    auto* number = new GTextView;
    GString15 one("1");
    number->ITextView(panel, 61, 144, 20, &one);
    number->SetJustify(0);
    auto* count = new GTextView;
    GString15 pages;
    // The count rounds up at 32 lines a page, so 65 lines read as 3 pages. The "1" view is given
    // to the text view with the lines.
    pages.IStringNum(static_cast<int32_t>((lines.size() + 31) / 32));
    count->ITextView(panel, 61, 177, 20, &pages);
    count->SetJustify(0);
    mScenarioText = new ScenarioTextView;
    mScenarioText->IScenarioTextView(page, std::move(lines), number);
}

void MVApplication::ChooseSides() {
    // With a side already fixed, this issues the same command (109 or 110) as the side buttons
    // below, and no screen is built.
    if (mSide == 0 || mSide == 1) {
        DoCommand(109 + mSide);
        return;
    }
    if (!gKernel) return;
    mScreenView = new GView;
    mScreenView->IView(nullptr, 0, 0, gKernel->mScreenWidth, gKernel->mScreenHeight);
    mScreenView->SetFillColor(gBlack);
    auto* picture = new GBlitView;
    picture->IBlitView2D(mScreenView, -1, -1, 11115);
    const int32_t w = picture->GetWidth();
    const int32_t h = picture->GetHeight();
    // The two side buttons divide the picture width less 300 into fifths. At a width of 640 they
    // sit at x 136 and x 354.
    ScreensButton(picture, 2 * ((w - 300) / 5), 50, 109, 11110, 153);
    ScreensButton(picture, 3 * ((w - 300) / 5) + 150, 50, 110, 11111, 153);
    const int32_t fogIds[4] = {244, 243, 242, 241};
    ScreensLabel(picture, 380, w / 2 - 10, h - 95, 80);
    // The popup lists fog levels in reverse. The shown index is 3 minus the preference, so
    // preference 1 opens at index 2, and PlayersAndConnectionType converts it back the same way.
    mFogPopup = MakePopup(picture, w / 2, h - 95, fogIds, 4, 3 - mPrefs[kPrefFogOfWar]);
    mSetupPopup = nullptr;
    // When the battle's first short side name is set, computer set-up is forced on and no popup is
    // made. mSetupPopup stays null, so the read-back skips it.
    if (gBattle && gBattle->mSideShortA[0] != 0) {
        mPrefs[kPrefComputerSetup] = 1;
    } else {
        const int32_t setupIds[2] = {382, 383};
        ScreensLabel(picture, 381, w / 2 - 10, h - 75, 160);
        mSetupPopup = MakePopup(picture, w / 2, h - 75, setupIds, 2, 1 - mPrefs[kPrefComputerSetup]);
    }
    const int32_t bonusIds[4] = {961, 0, 0, 0};
    ScreensLabel(picture, 384, w / 2 - 10, h - 55);
    // The bonus popup always opens at index 0. Its index (0 to 3) is stored directly as the
    // computer bonus.
    mBonusPopup = MakePopup(picture, w / 2, h - 55, bonusIds, 4, 0);
    mHandicapPopup = nullptr;
    bool firstBattle = !gCampaign || gCampaign->mTurn <= 1;
    // A handicap is offered only at an operation's first turn or outside a campaign, in set-up,
    // with no handicap applied yet and no first short side name. It opens at index 6, which is no
    // handicap.
    if (firstBattle && gBattle && gBattle->mSetupPhase && gBattle->mHandicap == 0 &&
        gBattle->mSideShortA[0] == 0) {
        int32_t ids[13];
        for (int32_t i = 0; i < 13; ++i)
            ids[i] = 342 + i;
        ScreensLabel(picture, 341, w / 2 - 10, h - 35);
        mHandicapPopup = MakePopup(picture, w / 2, h - 35, ids, 13, 6);
    }
}

void MVApplication::PlayersAndConnectionType() {
    // The sides screen's choices are read only while its fog popup is still alive. The popups are
    // nulled after the view is deleted, so a second call reads nothing.
    if (Alive(mFogPopup)) {
        mPrefs[kPrefFogOfWar] = static_cast<int8_t>(3 - PopupValue(mFogPopup));
        if (Alive(mSetupPopup)) mPrefs[kPrefComputerSetup] = static_cast<int8_t>(1 - PopupValue(mSetupPopup));
        int32_t bonus = PopupValue(mBonusPopup);
        if (gBattle) gBattle->mComputerBonus = bonus;
        if (gCampaign) gCampaign->mComputerBonus = bonus;
        // The popup index selects from kHandicaps, so index 2 applies 100.
        if (Alive(mHandicapPopup) && gBattle) gBattle->Handicap(kHandicaps[PopupValue(mHandicapPopup)]);
    }
    DeleteView(mScreenView);
    mFogPopup = mSetupPopup = mBonusPopup = mHandicapPopup = nullptr;
    if (mPlayers == 1) {
        mConnectionType = 0;
        SettleGameMode();
        DoCommand(111);
        return;
    }
    // A TCP/IP joiner skips this screen and starts at phase 6, waiting to give orders.
    if (mConnectionType == 2 && !mIsHost) {
        DoCommand(111);
        mTCPIPPhase = 6;
        return;
    }
    const int32_t side = mSide == 1 ? 1 : 0;
    // If the other side has boats, or mPlayers is already nonzero, the first option is left out
    // and only three options are laid out.
    bool boats = (gBattle && gBattle->HasBoat(1 - side)) || (gCampaign && gCampaign->HasBoat(1 - side));
    bool all = mPlayers == 0 && !boats;
    mPlayersChoice = all ? 0 : 1;
    if (!gKernel) return;
    mScreenView = new GView;
    mScreenView->IView(nullptr, -1, -1, 640, 480);
    auto* picture = new GBlitView;
    picture->IBlitView2D(mScreenView, -1, -1, 11168);
    const int32_t w = picture->GetWidth();
    const int32_t h = picture->GetHeight();
    const int32_t y0 = h - 170;
    // The radio group is not a view, so it is deleted here and in GetPlayersAndConnectionType
    // rather than with mScreenView.
    delete mPlayersRadio;
    mPlayersRadio = new GRadioGroup;
    mPlayersRadio->IRadioGroup();
    struct Option {
        int32_t text, radioCommand, picture, buttonCommand;
    };
    const Option options[4] = {{362, 112, side == 0 ? 11163 : 11160, 114},
                               {363, 112, 11161, 115},
                               {364, 112, 11162, 116},
                               {365, 113, side == 0 ? 11167 : 11166, 117}};
    // Each option takes 84 pixels plus a gap. At a width of 640 with four options, the gap is 43
    // and the options start at x 86, 213, 340 and 467.
    const int32_t gap = all ? (w - 336) / 7 : (w - 252) / 6;
    int32_t x = 2 * gap;
    for (int32_t i = all ? 0 : 1; i < 4; ++i) {
        auto* radio = new EditorRadioButton;
        radio->IEditorRadioButtonRez(mPlayersRadio, options[i].text, picture, x, y0);
        radio->SetCommandID(options[i].radioCommand);
        radio->AttachSound(150);
        auto* image = new GBlitView;
        image->IBlitView2D(picture, x + 3, y0 - 90, options[i].picture);
        auto* hit = new GButton;
        hit->IButton(0, picture, x + 3, y0 - 90, 88, 88, options[i].buttonCommand);
        hit->Show(true);
        x += gap + 84;
    }
    // The first option shown is the one chosen: one player, else hotseat.
    mPlayersRadio->SetChoiceByIndex(0);
    auto* ok = ScreensButton(picture, -1, y0 + 60, 111, 11101, 152);
    ok->SetDefaultOK();
    int32_t timeIds[10];
    for (int32_t i = 0; i < 10; ++i)
        timeIds[i] = 1670 + i;
    mTimePopup = MakePopup(picture, w - 200, y0 + 40, timeIds, 10, 0);
    // The time popup starts hidden. GetPlayersAndConnectionType reads it only if it has been made
    // visible.
    mTimePopup->Show(false);
}

bool MVApplication::GetPlayersAndConnectionType() {
    // The option comes from the choice the screen kept; a game that skipped
    // the screen (one player saved, the TCP/IP joiner) keeps what it loaded.
    int32_t c = mPlayersChoice;
    if (Alive(mScreenView) && mPlayersRadio) {
        bool all = mPlayersRadio->GetCount() == 4;
        // Without the one-player option, choice 0 means c = 1. So c maps as: 0 is one player, 1 is
        // connection 0, 2 is connection 1, and 3 is connection 2.
        c = mPlayersRadio->GetChoice() + (all ? 0 : 1);
    } else if (mPlayers == 1) {
        c = 0;
    } else if (mPlayers == 2) {
        c = mConnectionType + 1;
    }
    // A game already known to have two players keeps that count. Otherwise c decides, and a choice
    // of c below 2 resets the connection to 0.
    if (mPlayers != 2) {
        mPlayers = c == 0 ? 1 : 2;
        if (c < 2) mConnectionType = 0;
    }
    if (mPlayers == 2 || c > 1) {
        if (c >= 1) mConnectionType = c - 1;
    }
    SettleGameMode();
    if (Alive(mTimePopup) && mTimePopup->IsVisible())
        mTurnTimeLimit = kTimeLimits[PopupValue(mTimePopup)] * 60000;
    DeleteView(mScreenView);
    delete mPlayersRadio;
    mPlayersRadio = nullptr;
    mTimePopup = nullptr;
    if (mPlayers == 2) {
        if (mConnectionType == 1) {
            mLastSaveName.IStringRez(kMailFolderId);
            // A game loaded as connection type 2 and continued by mail starts with its sides
            // swapped.
            if (mLoadedConnectionType == 2) mSidesSwapped = true;
        } else if (mConnectionType == 0 && gBattle && !gBattle->mSetupPhase) {
            mSidesSwapped = false;
        }
    }
    // A fresh seed is drawn unless a TCP/IP battle is already past set-up, in which case the
    // loaded seed is kept.
    if (!(mConnectionType == 2 && gBattle && !gBattle->mSetupPhase)) {
        RandomlySeedRandomGenerator();
        mRandomSeed = static_cast<uint16_t>(RandomSeed16());
    }
    if (mConnectionType == 2 && gBattle) {
        int32_t other = mSide == 1 ? 0 : 1;
        // New textures are flagged when the other side's graphics are pending and not yet made.
        mNewTCPIPTextures = gBattle->mPendingGraphics[other] != 0 && !gBattle->mGraphicsMade[other];
    }
    return true;
}

void MVApplication::PasswordScreen() {
    // On a 3D kernel, the battle screens stay hidden behind the password until CheckPassword
    // accepts it.
    mScreensHiddenForPassword = gKernel && gKernel->Is3D();
    if (mScreensHiddenForPassword && gBattle) gBattle->ShowScreens(false);
    if (mPlayers != 2) {
        // Outside two-player games, this issues the OK button's command 118 directly.
        DoCommand(118);
        return;
    }
    if (gSound) gSound->m3DDistanceOffset = 500.0f;
    if (!gKernel) return;
    const int32_t side = mSide == 1 ? 1 : 0;
    mScreenView = new GView;
    mScreenView->IView(nullptr, 0, 0, gKernel->mScreenWidth, gKernel->mScreenHeight);
    auto* picture = new GBlitView;
    picture->IBlitView2D(mScreenView, -1, -1, 11165);
    GString255 line("(");
    // The prompt is "(" followed by the side's name, string 370, and then 371 or 372 depending on
    // whether that side already has a password.
    line.ConcatRez(side == 0 ? 130 : 131);
    line.ConcatRez(370);
    line.ConcatRez(mPasswordSet[side] ? 371 : 372);
    auto* text = new GTextView;
    text->ITextView(picture, -1, 24, 420, &line);
    text->SetJustify(0);
    auto* field = new GEditView;
    field->IEditView(picture, -1, 50, 30, 1, false, false);
    field->SetMasked(true); // the other player of a hotseat game may be watching
    mPasswordField = field;
    if (gKernel) gKernel->SetActiveEdit(field);
    ScreensButton(picture, 73, 105, 118, 11101, 152)->SetDefaultOK();
    mPasswordRetryButton = ScreensButton(picture, 246, 105, 99, 11103, 153);
    mPasswordRetryButton->Show(false);
}

bool MVApplication::CheckPassword() {
    auto* field = static_cast<GEditView*>(Alive(mPasswordField));
    // With no live field, for example when the screen was skipped, every check passes.
    if (!field) return true;
    const int32_t side = mSide == 1 ? 1 : 0;
    GString255 typed;
    field->CaptureString(&typed);
    GString63 hash;
    OneWayHash(&typed, &hash);
    // Only a side that already has a password can fail. On a failure the field is emptied and the
    // retry button shown, and the screen stays up.
    if (mPasswordSet[side] && !hash.IsEqualTo(&mPasswordHash[side])) {
        if (gKernel) gKernel->Beep();
        field->Clear();
        ShowView(mPasswordRetryButton, true);
        return false;
    }
    // The first entry for a side, whatever is typed, becomes that side's password hash.
    if (!mPasswordSet[side]) mPasswordHash[side] = hash;
    field->Clear();
    if (gKernel) gKernel->UpdateScreen();
    mPasswordField = nullptr;
    DeleteView(mScreenView);
    mPasswordRetryButton = nullptr;
    mPasswordSet[side] = true;
    // The screens are restored only if PasswordScreen hid them.
    if (mScreensHiddenForPassword && gBattle) gBattle->ShowScreens(true);
    return true;
}
