// The unit panel: its pictures, children and buttons, and the general page.
#include "app/InfoPanel.h"

#include <algorithm>

#include "app/InfoPanelDraw.h"
#include "app/InfoPanelFog.h"
#include "app/InfoPanelTexts.h"
#include "app/WeatherText.h"
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/Campaign.h"
#include "engine/GBlitView.h"
#include "engine/GGraphic.h"
#include "engine/GKernel.h"
#include "engine/GString.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/Unit.h"

namespace {

// The single pictures in their slot order; 0 marks an empty slot.
constexpr int32_t kSingleNumbers[35] = {1050, 1052, 1051, 1062, 1063, 1081, 1080, 1078, 1048,
                                        1055, 1049, 1047, 1004, 1005, 1085, 1086, 1006, 1019,
                                        1082, 1084, 1067, 1066, 1069, 1068, 1093, 1098, 1092,
                                        0,    1083, 1087, 1088, 0,    1089, 1090, 1091};

// A picture of the store, or null when it is missing.
GGraphic* Load(int32_t number) {
    // A number of zero or below stands for an empty slot and gives null without allocating; a
    // picture the store cannot load is deleted again, so the caller gets either a loaded picture
    // it owns or null.
    if (number <= 0) return nullptr;
    auto* g = new GGraphic;
    if (!g->IGraphic(kGraphic3DPicture, number, 0, false)) {
        delete g;
        return nullptr;
    }
    return g;
}

// Takes the array by reference so that its size N comes from the member itself; each slot is
// deleted and set to null, so a second call deletes nothing twice.
template <size_t N> void FreePictures(GGraphic* (&pictures)[N]) {
    for (GGraphic*& g : pictures) {
        delete g;
        g = nullptr;
    }
}

// The overload for a member that holds one picture; the destructor's calls pick this one or the
// array template by the member's type.
void FreePictures(GGraphic*& g) {
    delete g;
    g = nullptr;
}

// One button of the general page: its place, the backdrop under it, an optional lit backdrop, the
// three pictures of the button's states, and the command number it sends.
struct ButtonRow {
    int32_t x, y;
    int32_t backdrop;
    // MakeChildren puts a lit backdrop three slots after the row's own backdrop in mBackdrops, so
    // rows 2 and 3 fill slots 5 and 6.
    int32_t litBackdrop; // 0 none
    int32_t inactive, pressed, highlight;
    int32_t command;
};
// Hot keys, briefing, surrender, cease-fire, save.
constexpr ButtonRow kButtonRows[5] = {{361, 0, 2413, 0, 2426, 2414, 2415, 94},
                                      {361, 21, 2416, 0, 2427, 2417, 2418, 95},
                                      {361, 42, 2419, 2420, 2428, 2420, 2421, 103},
                                      {361, 63, 2422, 2423, 2429, 2423, 2424, 106},
                                      {313, 64, 2410, 0, 2425, 2411, 2412, 90}};

// Creates a picture child of the panel at the given place; the view is handed to its parent, and
// the panel keeps only the pointer.
GBlitView* MakeBlit(GView* parent, int32_t x, int32_t y, int32_t picture) {
    auto* v = new GBlitView;
    v->IBlitView3D(parent, x, y, picture);
    return v;
}

// A running campaign wins over the battle, so in a campaign the briefing flags come from the
// campaign.
ScenarioCore* PanelScenario() {
    if (gCampaign) return gCampaign;
    return gBattle;
}

// Each text of a drawing is built in this one string just before its InfoWrite, so every write
// resets it first with IStringText, IStringNum or an assignment.
GString255 sPanelText; // scratch text of one drawing (the main thread only)

} // namespace

GButton3DStayBright::~GButton3DStayBright() = default;

// Draws through DrawState with the button's own active flag.
void GButton3DStayBright::Draw() {
    DrawState(mActive);
}

// ------------------------------------------------------------ building

InfoPanel::~InfoPanel() {
    // Frees every picture that LoadPictures made; the children made by MakeChildren are not freed
    // here.
    FreePictures(mSmallFlags);
    FreePictures(mBigFlags);
    FreePictures(mExperiencePictures);
    FreePictures(mSplitStateIcons);
    FreePictures(mFatiguePictures);
    FreePictures(mSuppressionPictures);
    FreePictures(mLeaderIcons);
    FreePictures(mWeaponPictures);
    FreePictures(mUnitBackground);
    FreePictures(mGeneralBackground);
    FreePictures(mTitleFrame);
    FreePictures(mTurnFrame);
    FreePictures(mRoleBadges);
    FreePictures(mSingles);
    FreePictures(mAmmoBarPieces);
    FreePictures(mTerrainPictures);
    FreePictures(mDefaultVehiclePicture);
    // The battle's pointer is cleared only while it still names this panel, so a panel that has
    // already taken its place stays known.
    if (gBattle && gBattle->mInfoPanel == this) gBattle->mInfoPanel = nullptr;
}

// The order matters: Refresh runs UpdateButtons, which shows and hides the buttons, backdrops and
// condition pictures, so those children must exist before it.
void InfoPanel::IInfoPanel(GView* parent) {
    IView(parent, 0, 6, kWidth, kHeight);
    SetFillColor(static_cast<int16_t>(MakeRGB565(25, 25, 25)));
    LoadPictures();
    MakeChildren();
    Refresh();
}

void InfoPanel::LoadPictures() {
    // Only slots 0 and 2 of the flag arrays are loaded; FlagOf gives null for any other nation.
    mSmallFlags[0] = Load(1020);
    mSmallFlags[2] = Load(1022);
    mBigFlags[0] = Load(420);
    mBigFlags[2] = Load(422);
    for (int32_t i = 0; i < 6; ++i)
        mExperiencePictures[i] = Load(1030 + i);
    for (int32_t i = 0; i < 3; ++i)
        mSplitStateIcons[i] = Load(1094 + i);
    for (int32_t i = 0; i < 5; ++i)
        mFatiguePictures[i] = Load(1040 + i);
    for (int32_t i = 0; i < 8; ++i)
        mSuppressionPictures[i] = Load(1070 + i);
    for (int32_t i = 0; i < 5; ++i)
        mLeaderIcons[i] = Load(1008 + i);
    // Slots 0 to 67 take their picture from the small-arms table, and a type missing there keeps a
    // null slot. Slots 68 and 69 hold the main-gun pictures that DrawWeaponRows uses for Axis and
    // other vehicles.
    for (int32_t t = 0; t < 68; ++t) {
        const int32_t index = gSmallArmsData.Has(t) ? gSmallArmsData[t].mPictureIndex : -1;
        if (index >= 0) mWeaponPictures[t] = Load(25000 + index);
    }
    mWeaponPictures[68] = Load(25028);
    mWeaponPictures[69] = Load(25016);
    mUnitBackground = Load(1000);
    mGeneralBackground = Load(1001);
    mTitleFrame = Load(1002);
    mTurnFrame = Load(1003);
    for (int32_t i = 0; i < 16; ++i)
        mRoleBadges[i] = Load(2392 + i);
    // A 0 in kSingleNumbers makes Load give null, so that slot stays empty.
    for (int32_t i = 0; i < kSingles; ++i)
        mSingles[i] = Load(kSingleNumbers[i]);
    for (int32_t i = 0; i < 8; ++i)
        mAmmoBarPieces[i] = Load(25090 + i);
    const Map* map = gBattle ? gBattle->mMap : nullptr;
    // A non-zero ground type of the map picks the pictures from 25200 on; without a battle or map
    // the set from 25100 is used. Both sets are 32 pictures, indexed by the terrain code.
    const int32_t base = map && map->GetGroundType(false) != 0 ? 25200 : 25100;
    for (int32_t i = 0; i < 32; ++i)
        mTerrainPictures[i] = Load(base + i);
    mDefaultVehiclePicture = Load(25300);
}

// The condition pictures are chosen once here from the battle's values.
void InfoPanel::MakeChildren() {
    for (int32_t i = 0; i < 5; ++i) {
        const ButtonRow& r = kButtonRows[i];
        mBackdrops[i] = MakeBlit(this, r.x, r.y, r.backdrop);
        if (r.litBackdrop) mBackdrops[i + 3] = MakeBlit(this, r.x, r.y, r.litBackdrop);
        auto* b = new GButton3DStayBright;
        b->IButton3D(this, r.x, r.y, r.command, static_cast<int16_t>(r.inactive),
                     static_cast<int16_t>(r.pressed), static_cast<int16_t>(r.highlight));
        mButtons[i] = b;
    }
    const Battle* b = gBattle;
    const int32_t rightHand = b ? b->mConditionLevel : 0;
    const int32_t weather = b ? b->mWeather : 0;
    mConditions[0] = MakeBlit(this, 453, 0, 2430 + rightHand);
    // Weathers up to 2 map to 2440 + weather, later ones to 2439 + weather: 0 gives 2440, 2 gives
    // 2442, 3 gives 2442 too, and 4 gives 2443.
    mConditions[1] = MakeBlit(this, 135, 0, weather <= 2 ? 2440 + weather : 2439 + weather);
    mConditions[2] = MakeBlit(this, 135, 44, 2450 + (b ? b->mGroundCondition : 0));
    mConditions[3] = MakeBlit(this, 225, 0, 2460 + (b ? b->mTemperature : 0));
    mWeatherText = new WeatherText;
    mWeatherText->IWeatherText(this);
}

namespace {

// A nation's flag; only the Germans and the Americans have one.
GGraphic* FlagOf(GGraphic* const (&flags)[10], int32_t nation) {
    // A nation outside 0 to 9 gives null instead of reading past the array.
    return nation >= 0 && nation < 10 ? flags[nation] : nullptr;
}

} // namespace

GGraphic* InfoPanel::SmallFlag(int32_t nation) const {
    return FlagOf(mSmallFlags, nation);
}

GGraphic* InfoPanel::BigFlag(int32_t nation) const {
    return FlagOf(mBigFlags, nation);
}

GGraphic* InfoPanel::WeaponPicture(int32_t smallArms) const {
    return smallArms >= 0 && smallArms < 70 ? mWeaponPictures[smallArms] : nullptr;
}

// Finds the slot by a linear search of kSingleNumbers. A number not in the table gives null, and 0
// gives null as well, because any slot holding 0 is empty.
GGraphic* InfoPanel::Single(int32_t number) const {
    for (int32_t i = 0; i < kSingles; ++i)
        if (kSingleNumbers[i] == number) return mSingles[i];
    return nullptr;
}

// ------------------------------------------------------------ refresh

void InfoPanel::Refresh() {
    // mRefreshing makes a Refresh that is reached again while one is running return at once
    // instead of recursing.
    if (mRefreshing) return;
    mRefreshing = true;
    UpdateButtons();
    GView::Refresh();
    mRefreshing = false;
}

void InfoPanel::ReportVP(float side0Share, float side1Share) {
    // The 0.5 added here, with the truncation when DrawGeneral casts the value, rounds to the
    // nearest whole percent: a share of 0.456 becomes 46.1 and is drawn as 46%.
    mVictoryPercent[0] = side0Share * 100.0f + 0.5f;
    mVictoryPercent[1] = side1Share * 100.0f + 0.5f;
    Refresh();
}

bool InfoPanel::ShowingGeneric() const {
    // The general page is drawn when there is no battle or no selection, or when the selected unit
    // is inactive and is not drawn when dead.
    if (!gBattle || !gBattle->mSelectedUnit) return true;
    Unit* u = gBattle->mSelectedUnit;
    return !u->mActive && !u->DrawWhenDead();
}

void InfoPanel::UpdateButtons() {
    // The buttons, backdrops and condition pictures show only on the general page. On the unit
    // page they are hidden and nothing else is updated.
    const bool generic = ShowingGeneric();
    for (int32_t i = 0; i < kSlots; ++i) {
        if (mButtons[i]) mButtons[i]->Show(generic);
        if (mBackdrops[i]) mBackdrops[i]->Show(generic);
    }
    for (GBlitView* c : mConditions)
        if (c) c->Show(generic);
    if (!generic) return;

    const ViewerFacts v = CurrentViewer();
    Affiliation side = v.side;
    BattleHost* host = gBattle ? gBattle->Host() : nullptr;
    // With a single human player in the second half, the other side's briefing and surrender
    // request are read.
    if (host && host->HumanPlayers() == 1 && host->SecondHalf()) side = 1 - side;
    const bool replay = v.state == 8;
    ScenarioCore* core = PanelScenario();
    // The briefing button is active when the scenario has a briefing for both sides (slot 2) or
    // for this side.
    const bool briefing = core && (core->mBriefing[2] || core->mBriefing[side & 1]);
    for (int32_t i = 0; i < kSlots; ++i) {
        if (!mBackdrops[i]) continue;
        // In replay or in the editor every button but the hot keys is inactive; the hot-key button
        // stays active in every state.
        bool active = !replay && !v.editor;
        if (i == 0) active = true;
        if (i == 1) active = active && briefing;
        if (mButtons[i]) mButtons[i]->Activate(active);
        if (!active || !gBattle || v.editor) continue;
        // A request of 2 shows the lit surrender backdrop (slot 5) instead of the plain one (slot
        // 2). A request of 1 does the same for the cease-fire row (slots 6 and 3). With neither
        // request both plain backdrops stay.
        const int32_t request = gBattle->mSurrenderState[side & 1];
        if (mBackdrops[2] && request == 2) mBackdrops[2]->Show(false);
        if (mBackdrops[5] && request != 2) mBackdrops[5]->Show(false);
        if (mBackdrops[3] && request == 1) mBackdrops[3]->Show(false);
        if (mBackdrops[6] && request != 1) mBackdrops[6]->Show(false);
    }
}

// ------------------------------------------------------------ drawing

void InfoPanel::Draw() {
    // DrawGeneral and DrawUnit use the same test as UpdateButtons, so the page drawn matches the
    // children shown.
    if (ShowingGeneric())
        DrawGeneral();
    else
        DrawUnit(gBattle->mSelectedUnit);
}

void InfoPanel::DrawArmorBar(bool horizontal, int32_t thickness, int32_t x, int32_t y, int32_t length,
                             int32_t armor, int32_t slope, ArmorQuality quality) {
    // A location without armour draws no bar.
    if (armor == 0) return;
    unsigned char r = 0, g = 0, b = 0;
    ArmorColors(armor, slope, quality, &r, &g, &b);
    LongRect rect;
    // The offsets place the bar inside the right-hand box (x 364, y 22) that DrawRightBox paints
    // black.
    rect.left = 364 + x;
    rect.top = 22 + y;
    // Thickness grows by 2 pixels: a horizontal bar of thickness 1 and length 50 covers 50 by 3
    // pixels, and a vertical one of thickness 2 and length 11 covers 4 by 11.
    rect.right = rect.left + (horizontal ? length : thickness + 2);
    rect.bottom = rect.top + (horizontal ? thickness + 2 : length);
    InfoPaint(this, rect, r, g, b);
}

// Clears the whole panel in its fill colour; DrawUnit uses this, while DrawGeneral clears through
// GView::Draw.
void InfoPanel::PaintFill() {
    LongRect all;
    GetLocalBounds(&all);
    PaintRectangle(&all, mFillColour);
}

void InfoPanel::DrawGeneral() {
    GView::Draw();
    InfoBlit(this, mGeneralBackground, 0, 0);
    Battle* battle = gBattle;
    if (!battle) return;
    const ViewerFacts v = CurrentViewer();
    // Row 0 is always the viewer's side and row 1 the other, so each player sees their own figures
    // in the left column.
    const Affiliation player = v.side & 1;
    for (int32_t row = 0; row < 2; ++row) {
        const Affiliation side = row == 0 ? player : 1 - player;
        const Nation nation = battle->GetForceNation(side == kAxis);
        InfoBlit(this, BigFlag(nation), row == 0 ? 3 : 88, 4);
        // An attacker of 2 makes both sides count as attacking.
        const bool attacks = battle->mAttacker == side || battle->mAttacker == 2;
        const int32_t badge = RoleBadgeIndex(attacks, battle->mForceReadinessOption, row == 1, side == 1);
        InfoBlit(this, mRoleBadges[badge], row == 0 ? 47 : 69, 5);
        // In the editor only the flags and role badges are drawn, without morale or victory
        // figures.
        if (v.editor) continue;
        const int32_t x = row == 0 ? 45 : 106;
        // The battle's own end shows the morale, in an operation too.
        if (side == player || battle->Over() || v.fog <= 1) {
            // The morale fraction is truncated to a percent, so 0.734 is drawn as 73%.
            sPanelText.IStringNum(static_cast<int32_t>(battle->mGlobalMorale[side] * 100.0f));
            sPanelText.AddChar('%');
        } else {
            sPanelText.IStringText("-");
        }
        InfoWrite(this, &sPanelText, x, 51, 1, kFontFixed, 255, 255, 255);
        // In a campaign the victory share is shown as a dash instead of the figure ReportVP
        // stored.
        if (gCampaign) {
            sPanelText.IStringText("-");
        } else {
            sPanelText.IStringNum(static_cast<int32_t>(mVictoryPercent[side]));
            sPanelText.AddChar('%');
        }
        InfoWrite(this, &sPanelText, x, 77, 1, kFontFixed, 255, 255, 255);
    }
    InfoBlit(this, mTitleFrame, 135, 64);
    sPanelText = battle->mTitle;
    // Kept: the title is cut after its 21st character, in the middle of a
    // word when it falls there ("Gegenangriff bei Mort"), though the frame
    // would hold a few characters more.
    sPanelText.CropLength(21, true);
    InfoWrite(this, &sPanelText, 224, 78, 0, kFontFixed, 255, 255, 255);
    InfoBlit(this, mTurnFrame, 241, 0);
    // The current turn is hidden during setup and in the editor, and is shown as "--" once the
    // battle is over; the last turn is shown in every case.
    if (!battle->mSetupPhase && !v.editor) {
        if (battle->Over())
            sPanelText.IStringText("--");
        else
            sPanelText.IStringNum(battle->mTurn);
        InfoWrite(this, &sPanelText, 307, 16, 1, kFontFixed, 255, 255, 255);
    }
    sPanelText.IStringNum(battle->mLastTurn);
    // A '+' marks a battle of variable length, so 30 is drawn as "30+".
    if (battle->mVariableLength) sPanelText.AddChar('+');
    InfoWrite(this, &sPanelText, 350, 16, 1, kFontFixed, 255, 255, 255);
    MakeDateString(&sPanelText, battle->mDate, true);
    InfoWrite(this, &sPanelText, 299, 40, 0, kFontFixed, 255, 255, 255);
    sPanelText.IStringText("");
    // A time of day from 0 to 3 picks text 621 to 624. Any other value writes the empty string set
    // just before.
    if (battle->mTimeOfDay >= 0 && battle->mTimeOfDay <= 3) sPanelText.IStringRez(621 + battle->mTimeOfDay);
    InfoWrite(this, &sPanelText, 299, 55, 0, kFontFixed, 255, 255, 255);
}
