// The battle screen headless: map sounds, order menus, and the map view's
// selection and placing rules with injected clicks and picks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "app/MapSound.h"
#include "app/MapView.h"
#include "app/PlayerMenu.h"
#include "app_fixture.h"
#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "draw/DrawSettings.h"
#include "engine/GKernel.h"
#include "map/Map.h"
#include "units/Unit.h"

namespace {

class ScreenUnit : public Unit {
public:
    void ConcatName(GString* text, bool full) override {}
    bool CanReceiveOrders() override { return true; }
    void TakeAreaHit(float power, int32_t extra, PendingAttack* attack) override {}
    void DrawCode(bool needsClip, float scale, float factor) override {}
};

// Creates an active unit of the given kind and side at (x, y) and adds it to the battle's unit
// list. The test keeps the returned pointer only to check and adjust the unit, and never deletes
// it itself.
ScreenUnit* AddUnit(Battle* battle, UnitType kind, char side, float x, float y) {
    auto* u = new ScreenUnit;
    u->mUnitType = kind;
    u->mSide = side;
    u->mX = x;
    u->mY = y;
    u->mActive = true;
    battle->mUnits->Add(u);
    return u;
}

// A map view whose pick reports a chosen unit and ground point, as the
// scene's pick passes would.
class InjectedPickView : public MapView {
public:
    // Counts every call so a test can tell whether a click reached picking at all. It asks the map
    // for a unit pick when units are wanted, then reports mUnderPointer as the picked unit; null
    // stands for empty ground.
    void Pick(int32_t x, int32_t y, bool units, bool withOverlays) override {
        ++mPicks;
        if (units) mMap->DesireUnitPick(true);
        mMap->SetPickedUnit(mUnderPointer);
    }
    // Each test sets this before DoClick to choose what the click lands on.
    Unit* mUnderPointer = nullptr;
    int mPicks = 0;
};

// Records the commands that reach it from menus inside it.
class CommandSink : public GView {
public:
    // Keeps the order ids in the order they arrive, so a test can compare the whole sequence at
    // once.
    void DoCommand(int32_t command) override { mCommands.push_back(command); }
    std::vector<int32_t> mCommands;
};

// Builds its buttons from mScript, a list of order id and hot key pairs with 0 for no key.
// HandleCommand does nothing, so only button building, clamping and key routing are exercised.
class ScriptedMenu : public PlayerMenu {
public:
    void HandleCommand(int32_t order) override {}
    int32_t TitleGraphicIndex() override { return 0; }
    // Every scripted pair goes to CreateButton. Whether a pair becomes a button, and with which
    // key, is left to CreateButton; MenusClampIntoTheViewAndRefuseRepeats shows its refusals.
    void DoButtons(bool create) override {
        for (const auto& b : mScript)
            CreateButton(b.first, 0, b.second, create);
    }
    std::vector<std::pair<int32_t, char>> mScript;
};

class BattleScreenTest : public testing::Test {
protected:
    // Saves gBattle and installs a fresh battle on the "Karte" map. Setup is switched off so
    // clicks select rather than place. The 800x510 view sits under mRoot and is linked to the map
    // in both directions, because picks go through mMap and the menus open on mView.
    void SetUp() override {
        mOld = gBattle;
        mBattle = MakeTestBattle("Karte");
        gBattle = mBattle.get();
        mBattle->mSetupPhase = false;
        mMap = mBattle->mMap;
        mView = new InjectedPickView;
        mView->IView(&mRoot, 0, 0, 800, 510);
        mView->mMap = mMap;
        mMap->mView = mView;
        SetMapViewState(kStateNone);
    }
    // The open menu is closed while the map still points at its view. gBattle is restored before
    // the battle is destroyed, and the view state is reset so the next test starts from kStateNone
    // again.
    void TearDown() override {
        mMap->CloseOpenMenu();
        mMap->mView = nullptr;
        gBattle = mOld;
        mBattle.reset();
        SetMapViewState(kStateNone);
    }
    // The parent of the view. A menu opened directly on it, as in the hot key test, delivers its
    // commands here.
    CommandSink mRoot;
    Battle* mOld = nullptr;
    std::unique_ptr<Battle> mBattle;
    Map* mMap = nullptr;
    InjectedPickView* mView = nullptr;
};

// Takes a packet from the battle and fills it as sound 300, with the sound class as its priority
// and the given unit as its source. Every point is set to (x, y, 0); tests that need a height
// overwrite mPoint[0][2]. mSoundParam carries the shake strength.
ActionPacket& SoundPacket(int16_t soundClass, bool loop, Unit* source, float x, float y, float shake) {
    ActionPacket& p = *gBattle->CreateActionPacket(0);
    p.mType = kPacketSound;
    p.mSoundNumber = 300;
    p.mPriority = soundClass;
    p.mSource = source;
    p.mSoundFlags = loop ? 0x04 : 0x03;
    for (auto& point : p.mPoint) {
        point[0] = x;
        point[1] = y;
        point[2] = 0.0f;
    }
    p.mSoundParam = shake;
    return p;
}

} // namespace

// The lookups traced: class 0 hears 150, class 14 hears 600 and class 22 hears 1000, while 13 and
// the negative -7 both get 200. Priorities 13 and 18 convert to 12 and 15, and 5 stays 5. Instance
// limits are 2 for 12 and 27, 1 for 4, and 0 for 3.
TEST(MapSoundTables, DistancePriorityAndLimit) {
    EXPECT_EQ(SoundClassDistance(0), 150.0f);
    EXPECT_EQ(SoundClassDistance(14), 600.0f);
    EXPECT_EQ(SoundClassDistance(22), 1000.0f);
    EXPECT_EQ(SoundClassDistance(13), 200.0f);
    EXPECT_EQ(SoundClassDistance(-7), 200.0f);
    EXPECT_EQ(ConvertToActivePriority(13), 12);
    EXPECT_EQ(ConvertToActivePriority(18), 15);
    EXPECT_EQ(ConvertToActivePriority(5), 5);
    EXPECT_EQ(MyInstanceLimit(ConvertToActivePriority(13)), 2);
    EXPECT_EQ(MyInstanceLimit(3), 0);
    EXPECT_EQ(MyInstanceLimit(27), 2);
    EXPECT_EQ(MyInstanceLimit(4), 1);
}

// Full strength at 20 m. At 60 m the strength is scaled by 0.5^1.2, and the 100 m case below uses
// 0.3^1.2; both fit a factor of (30/d)^1.2. A result of exactly 0.05 is kept, 0.049 drops to zero,
// and a NaN strength gives zero.
TEST(MapSoundTables, ShakeFallsWithDistanceAndHasAFloor) {
    EXPECT_FLOAT_EQ(ShakeAtDistance(0.5f, 20.0f), 0.5f);
    EXPECT_NEAR(ShakeAtDistance(0.5f, 60.0f), 0.5f * std::pow(0.5f, 1.2f), 1e-5f);
    EXPECT_FLOAT_EQ(ShakeAtDistance(0.05f, 10.0f), 0.05f); // exactly the floor counts
    EXPECT_EQ(ShakeAtDistance(0.049f, 10.0f), 0.0f);
    EXPECT_EQ(ShakeAtDistance(NAN, 10.0f), 0.0f);
}

TEST_F(BattleScreenTest, OneShotShakesTheCameraButNeverLowersALargerShake) {
    mMap->mCameraX[0] = 50.0f;
    mMap->mCameraY[0] = 50.0f;
    // Putting the eye on the ground makes the distance only the 10 m between the focus and the
    // blast.
    const float ground = mMap->GetZCoord(50.0f, 50.0f);
    mMap->mCameraZ = ground;
    ActionPacket& near = SoundPacket(0, false, nullptr, 60.0f, 50.0f, 0.5f);
    near.mPoint[0][2] = ground;
    mMap->mShake = 0.0f;
    mMap->PlaySoundEffect(&near);
    EXPECT_FLOAT_EQ(mMap->mShake, 0.5f);
    ActionPacket& weak = SoundPacket(0, false, nullptr, 60.0f, 50.0f, 0.2f);
    weak.mPoint[0][2] = ground;
    mMap->PlaySoundEffect(&weak);
    // The weaker one-shot does not pull the shake down from 0.5, yet it still plays: two sounds
    // are in mSounds.
    EXPECT_FLOAT_EQ(mMap->mShake, 0.5f);
    EXPECT_EQ(mMap->mSounds->GetCount(), 2);

    // With the camera-shake draw setting off, the same blast leaves mShake at zero. The setting is
    // switched back on right away so later tests find shaking enabled.
    CurrentDrawSettings().mCameraShake = 0;
    mMap->mShake = 0.0f;
    mMap->PlaySoundEffect(&near);
    CurrentDrawSettings().mCameraShake = 1;
    EXPECT_EQ(mMap->mShake, 0.0f);
}

// The distance is measured from the focus at the eye's height of the last
// frame: a blast under the focus with the eye 100 m up shakes by
// 0.5 x 0.3^1.2, within 30 m of the eye fully; an eye height that is not a
// number shakes nothing.
TEST_F(BattleScreenTest, TheShakeIsMeasuredFromTheEyesHeight) {
    mMap->mCameraX[0] = 50.0f;
    mMap->mCameraY[0] = 50.0f;
    const float ground = mMap->GetZCoord(50.0f, 50.0f);
    ActionPacket& blast = SoundPacket(0, false, nullptr, 50.0f, 50.0f, 0.5f);
    blast.mPoint[0][2] = ground;
    // Each pair is an eye height above the ground and the shake it should give. NaN and infinite
    // heights must both give zero, not a NaN shake.
    for (const auto& [eye, shake] : {std::pair<float, float>{100.0f, 0.5f * std::pow(0.3f, 1.2f)},
                                     {30.0f, 0.5f},
                                     {NAN, 0.0f},
                                     {INFINITY, 0.0f}}) {
        mMap->mCameraZ = ground + eye;
        mMap->mShake = 0.0f;
        mMap->PlaySoundEffect(&blast);
        EXPECT_NEAR(mMap->mShake, shake, 1e-5f) << eye;
    }
    // Pins the 100 m expectation to a fixed number as well, about 0.1179.
    EXPECT_NEAR(0.5f * std::pow(0.3f, 1.2f), 0.1179f, 5e-5f);
}

// The tank's loop is played twice but kept once. Each infantry loop adds a new entry, so the count
// goes 1 to 3. Removing engine sounds drops only the tank's loop.
TEST_F(BattleScreenTest, AVehicleKeepsOneEngineLoopWhileInfantryLoopsAddUp) {
    Unit* tank = AddUnit(mBattle.get(), kUnitVehicle, 1, 40.0f, 40.0f);
    Unit* squad = AddUnit(mBattle.get(), kUnitInfantry, 1, 30.0f, 40.0f);
    ActionPacket& engine = SoundPacket(3, true, tank, 40.0f, 40.0f, 0.0f);
    mMap->PlaySoundEffect(&engine);
    mMap->PlaySoundEffect(&engine);
    EXPECT_EQ(mMap->mSoundLoops->GetCount(), 1);
    ActionPacket& march = SoundPacket(3, true, squad, 30.0f, 40.0f, 0.0f);
    mMap->PlaySoundEffect(&march);
    mMap->PlaySoundEffect(&march);
    EXPECT_EQ(mMap->mSoundLoops->GetCount(), 3);
    mMap->RemoveUnitEngineSound(tank);
    EXPECT_EQ(mMap->mSoundLoops->GetCount(), 2);
    mMap->RemoveUnitEngineSound(squad); // only vehicles lose their engines
    EXPECT_EQ(mMap->mSoundLoops->GetCount(), 2);
}

TEST_F(BattleScreenTest, BadSoundPacketsPlayNothingAndDoNotCrash) {
    // A null packet, and a packet whose x is NaN with class 99, must play nothing.
    mMap->PlaySoundEffect(nullptr);
    ActionPacket& lost = SoundPacket(99, false, nullptr, NAN, 1.0f, 1.0f);
    mMap->PlaySoundEffect(&lost);
    EXPECT_EQ(mMap->mSounds->GetCount(), 0);
    Unit* dead = AddUnit(mBattle.get(), kUnitVehicle, 1, 40.0f, 40.0f);
    dead->mActive = false;
    // A loop from an inactive unit is still added, but the loop keeps no pointer to that unit.
    ActionPacket& fromDead = SoundPacket(-3, true, dead, 40.0f, 40.0f, 0.0f);
    mMap->PlaySoundEffect(&fromDead);
    ASSERT_EQ(mMap->mSoundLoops->GetCount(), 1);
    EXPECT_EQ(static_cast<MapSoundLoop*>(mMap->mSoundLoops->GetObjectA(0))->mUnit, nullptr);
}

TEST_F(BattleScreenTest, MenusClampIntoTheViewAndRefuseRepeats) {
    auto* menu = new ScriptedMenu;
    // Origin 790,500 lies near the 800x510 corner, so the menu is pushed back inside the view. Its
    // height is 20 a button plus 27: 107 for four buttons.
    menu->mScript = {{20, 'M'}, {21, 'M'}, {20, 'E'}, {22, 0}, {23, 0}, {24, 'e'}};
    menu->IPlayerMenu(nullptr, 790, 500, mView);
    EXPECT_EQ(menu->mButtonCount, 4); // 21 loses its key, 20 is there already
    LongRect b;
    menu->GetBounds(&b);
    EXPECT_EQ(b.right, 800);
    EXPECT_EQ(b.bottom, 510);
    EXPECT_EQ(b.Height(), 20 * 4 + 27);
    delete menu;

    auto* left = new ScriptedMenu;
    left->mScript = {{20, 'M'}};
    // A negative origin is clamped to the view's top left corner.
    left->IPlayerMenu(nullptr, -30, -5, mView);
    left->GetBounds(&b);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 0);
    delete left;

    auto* big = new ScriptedMenu;
    // 130 scripted buttons are cut down to kMenuMaxButtons.
    for (int32_t i = 0; i < 130; ++i)
        big->mScript.push_back({1000 + i, 0});
    big->IPlayerMenu(nullptr, 100, 10, mView);
    EXPECT_EQ(big->mButtonCount, kMenuMaxButtons);
    delete big;
}

TEST_F(BattleScreenTest, HotKeysInEitherCasePressTheSameButton) {
    auto* menu = new ScriptedMenu;
    menu->mScript = {{20, 'M'}, {43, 'X'}};
    // The menu's parent is mRoot, so pressed buttons land in mRoot.mCommands. 'x' and 'X' both
    // reach order 43, and an unknown key returns false and sends nothing.
    menu->IPlayerMenu(nullptr, 200, 100, &mRoot);
    EXPECT_TRUE(menu->HandleHotKey('x'));
    EXPECT_TRUE(menu->HandleHotKey('X'));
    EXPECT_FALSE(menu->HandleHotKey('q'));
    EXPECT_EQ(mRoot.mCommands, (std::vector<int32_t>{43, 43}));
    delete menu;
}

TEST_F(BattleScreenTest, AnUnknownMenuKeyBeepsAndClosesTheMenu) {
    Unit* u = AddUnit(mBattle.get(), kUnitInfantry, 1, 40.0f, 40.0f);
    mBattle->SetSelectedUnit(u);
    auto* menu = new ScriptedMenu;
    menu->mScript = {{20, 'M'}};
    // The menu is registered as the map's open menu before it is built, as the map would have it,
    // so HandleMenuKey has a menu to close.
    mMap->mOpenMenu = menu;
    menu->IPlayerMenu(u, 100, 100, mView);
    mMap->HandleMenuKey('q');
    EXPECT_EQ(mMap->mOpenMenu, nullptr);
}

TEST_F(BattleScreenTest, AQuestionMenuReplacesAnOpenMenu) {
    Unit* u = AddUnit(mBattle.get(), kUnitInfantry, 1, 40.0f, 40.0f);
    auto* menu = new ScriptedMenu;
    menu->mScript = {{20, 'M'}};
    mMap->mOpenMenu = menu;
    menu->IPlayerMenu(u, 100, 100, mView);
    // The subview count is taken with one menu open. Each question menu must leave that count the
    // same, which means the open menu is removed as the new one is added.
    const int32_t before = mView->GetSubviewCount();
    mMap->CreateFloorChoiceMenu(u);
    EXPECT_EQ(mView->GetSubviewCount(), before); // the old one went first
    ASSERT_NE(dynamic_cast<FloorChoiceMenu*>(mMap->mOpenMenu), nullptr);
    EXPECT_EQ(mMap->mOpenMenu->mButtonCount, 2);
    mMap->CreateGunChoiceMenu(u);
    EXPECT_EQ(mView->GetSubviewCount(), before);
    EXPECT_EQ(mMap->mOpenMenu->TitleGraphicIndex(), 2);
}

TEST_F(BattleScreenTest, AClickOnAUnitSelectsItAndShiftBuildsAMultiSelection) {
    Unit* a = AddUnit(mBattle.get(), kUnitInfantry, 1, 40.0f, 40.0f);
    Unit* b = AddUnit(mBattle.get(), kUnitInfantry, 1, 50.0f, 40.0f);
    mView->mUnderPointer = a;
    mView->DoClick(300, 200, false, false, false);
    EXPECT_EQ(mBattle->mSelectedUnit, a);
    EXPECT_FALSE(mBattle->mMultiSelection);
    // The click point is stored in the map's pointer fields.
    EXPECT_EQ(mMap->mPointerX, 300);
    mView->mUnderPointer = b;
    mView->DoClick(320, 200, false, true, false);
    EXPECT_TRUE(mBattle->mMultiSelection);
    EXPECT_EQ(mBattle->mSelectedUnit, b);
    // Both members of a multi-selection carry mark 2.
    EXPECT_EQ(a->mSelectionMark, 2);
    EXPECT_EQ(b->mSelectionMark, 2);
    // Shift on the selected member hands the selection to the first other.
    mView->DoClick(320, 200, false, true, false);
    EXPECT_EQ(b->mSelectionMark, 0);
    EXPECT_EQ(mBattle->mSelectedUnit, a);
    // An enemy unit is never shift-added.
    Unit* enemy = AddUnit(mBattle.get(), kUnitInfantry, 0, 60.0f, 40.0f);
    mView->mUnderPointer = enemy;
    mView->DoClick(340, 200, false, true, false);
    EXPECT_EQ(enemy->mSelectionMark, 0);
}

TEST_F(BattleScreenTest, EmptyGroundStartsABoxThatSettlesOnRelease) {
    Unit* a = AddUnit(mBattle.get(), kUnitInfantry, 1, 40.0f, 40.0f);
    Unit* b = AddUnit(mBattle.get(), kUnitInfantry, 1, 50.0f, 40.0f);
    mView->mUnderPointer = nullptr;
    mView->DoClick(100, 100, false, false, false);
    EXPECT_EQ(MapViewState(), kStateBoxSelect);
    // Dragging from (100,100) to (40,300) gives a rectangle normalized to left 40, top 100, right
    // 100, bottom 300.
    mView->DoMouseTrack(40, 300, false, false);
    LongRect r;
    mMap->GetMultiselectRect(&r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(r.right, 100);
    EXPECT_EQ(r.bottom, 300);
    a->mSelectionMark = 1; // as the unit drawing marks them inside the box
    b->mSelectionMark = 1;
    // Release settles the units marked 1 into a multi-selection, makes b the selected unit and
    // returns the state to none.
    mView->DoMouseUp(40, 300, false);
    EXPECT_EQ(MapViewState(), kStateNone);
    EXPECT_TRUE(mBattle->mMultiSelection);
    EXPECT_EQ(mBattle->mSelectedUnit, b);
}

TEST_F(BattleScreenTest, ConfirmStateSwallowsClicks) {
    Unit* a = AddUnit(mBattle.get(), kUnitInfantry, 1, 40.0f, 40.0f);
    mView->mUnderPointer = a;
    SetMapViewState(kStateConfirm);
    mView->DoClick(300, 200, false, false, false);
    // No pick at all: the click never reaches picking.
    EXPECT_EQ(mView->mPicks, 0);
    EXPECT_EQ(mBattle->mSelectedUnit, nullptr);
}

TEST_F(BattleScreenTest, CtrlClickLocksTheCameraAndADeletedUnitLeavesNoReference) {
    Unit* a = AddUnit(mBattle.get(), kUnitInfantry, 1, 40.0f, 40.0f);
    mView->mUnderPointer = a;
    // The last DoClick flag is ctrl; the click locks the camera on a.
    mView->DoClick(300, 200, false, false, true);
    EXPECT_EQ(mMap->mLockedUnit, a);
    mMap->mTrackedUnit = a;
    // ForgetUnit must clear both the lock and the tracking, so neither is left pointing at a
    // removed unit.
    mMap->ForgetUnit(a);
    EXPECT_EQ(mMap->mLockedUnit, nullptr);
    EXPECT_EQ(mMap->mTrackedUnit, nullptr);
}

TEST_F(BattleScreenTest, FoxholesArePlacedOnlyInOwnZonesAndCountDown) {
    mMap->mFoxholesLeft = 1;
    // Placing status 5 with one foxhole left to place. The clicks at x 30 and 70 fall in the
    // squares whose zones are set here.
    mMap->mCraterPlacingStatus = 5;
    // Side 0 sees; its zones are 4..6.
    mMap->GetSquare(1, 1)->mSetupZone = 5;
    mMap->GetSquare(3, 1)->mSetupZone = 2;
    const int32_t before = mMap->mFoxholes->GetCount();
    mMap->EditorCraterClick(70.0f, 30.0f); // the other side's zone
    EXPECT_EQ(mMap->mFoxholes->GetCount(), before);
    mMap->EditorCraterClick(30.0f, 30.0f);
    EXPECT_EQ(mMap->mFoxholes->GetCount(), before + 1);
    EXPECT_EQ(mMap->mFoxholesLeft, 0);
    // The flag is cleared first, so only the search made by the next click can set it again.
    mMap->mLastCraterWasFoxhole = false;
    mMap->EditorCraterClick(30.0f, 30.0f); // on it again: removed, given back
    EXPECT_EQ(mMap->mFoxholes->GetCount(), before);
    EXPECT_EQ(mMap->mFoxholesLeft, 1);
    EXPECT_TRUE(mMap->mLastCraterWasFoxhole) << "the search found it and told the map";
    // A click off the map adds nothing and removes nothing.
    mMap->EditorCraterClick(-5.0f, 30.0f); // off the map
    EXPECT_EQ(mMap->mFoxholes->GetCount(), before);
}

// In a crater mode a click on a foxhole takes the foxhole away and makes no
// crater there.
TEST_F(BattleScreenTest, ACraterModeClickOnAFoxholeTakesItAway) {
    mMap->mFoxholesLeft = 1;
    mMap->mCraterPlacingStatus = 5;
    mMap->GetSquare(1, 3)->mSetupZone = 5;
    const int32_t foxholes = mMap->mFoxholes->GetCount(), craters = mMap->mCraters->GetCount();
    mMap->EditorCraterClick(30.0f, 70.0f);
    ASSERT_EQ(mMap->mFoxholes->GetCount(), foxholes + 1);
    // Status 1 is a crater mode; a click on the foxhole placed just before removes it and leaves
    // the crater count as it was.
    mMap->mCraterPlacingStatus = 1;
    mMap->EditorCraterClick(30.0f, 70.0f);
    EXPECT_EQ(mMap->mFoxholes->GetCount(), foxholes);
    EXPECT_EQ(mMap->mCraters->GetCount(), craters);
}

namespace {

// Looks through the first mButtonCount slots for the order id. When it is found, the order's hot
// key is written through key if one was asked for.
bool Offers(const PlayerMenu* menu, int32_t order, char* key = nullptr) {
    for (int32_t i = 0; i < menu->mButtonCount; ++i)
        if (menu->mOrderIds[i] == order) {
            if (key) *key = menu->mHotKeys[i];
            return true;
        }
    return false;
}

} // namespace

TEST_F(BattleScreenTest, OrdersMenuFollowsPhaseKindAndSharedKeys) {
    Unit* tank = AddUnit(mBattle.get(), kUnitVehicle, 1, 40.0f, 40.0f);
    mBattle->SetSelectedUnit(tank);
    // Puts the pointer at a known point, since the menu opens at the pointer.
    mMap->mPointerX = 100;
    mMap->mPointerY = 100;
    mMap->BringUpOrdersMenu(true);
    ASSERT_NE(mMap->mOpenMenu, nullptr);
    PlayerMenu* menu = mMap->mOpenMenu;
    char key = 0;
    EXPECT_FALSE(Offers(menu, 31)); // a vehicle does not rush: it keeps F for its move
    EXPECT_TRUE(Offers(menu, 20, &key));
    EXPECT_EQ(key, 'F');
    EXPECT_TRUE(Offers(menu, 26, &key));
    EXPECT_EQ(key, 'M');
    EXPECT_FALSE(Offers(menu, 27)); // U went to 23
    EXPECT_FALSE(Offers(menu, 57));
    EXPECT_EQ(menu->TitleGraphicIndex(), 0);
    mMap->BringUpOrdersMenu(false); // asking again closes it
    EXPECT_EQ(mMap->mOpenMenu, nullptr);

    // In the setup phase the same vehicle is offered 57 and 58 but not 60, and the menu's title
    // graphic changes to 5.
    mBattle->mSetupPhase = true;
    mMap->BringUpOrdersMenu(true);
    ASSERT_NE(mMap->mOpenMenu, nullptr);
    EXPECT_TRUE(Offers(mMap->mOpenMenu, 57));
    EXPECT_TRUE(Offers(mMap->mOpenMenu, 58));
    EXPECT_FALSE(Offers(mMap->mOpenMenu, 60)); // only without 58
    EXPECT_FALSE(Offers(mMap->mOpenMenu, 34));
    EXPECT_EQ(mMap->mOpenMenu->TitleGraphicIndex(), 5);
    mMap->CloseOpenMenu();

    // A multi-selection leaves out the single-unit orders.
    mBattle->mSetupPhase = false;
    Unit* squad = AddUnit(mBattle.get(), kUnitInfantry, 1, 30.0f, 40.0f);
    tank->mSelectionMark = 2;
    squad->mSelectionMark = 2;
    squad->mAreaTarget = true; // a target to cancel
    // Both units are marked 2 with the multi-selection flag set, as a shift-click would leave
    // them.
    mBattle->mMultiSelection = true;
    mMap->BringUpOrdersMenu(true);
    ASSERT_NE(mMap->mOpenMenu, nullptr);
    EXPECT_FALSE(Offers(mMap->mOpenMenu, 28));
    EXPECT_FALSE(Offers(mMap->mOpenMenu, 48));
    EXPECT_TRUE(Offers(mMap->mOpenMenu, 43));
}

TEST_F(BattleScreenTest, NoMenuWithoutAnOrderableSelection) {
    // Nothing is selected, and an inactive selected unit fares the same: no menu opens in either
    // case.
    mMap->BringUpOrdersMenu(true);
    EXPECT_EQ(mMap->mOpenMenu, nullptr);
    Unit* dead = AddUnit(mBattle.get(), kUnitInfantry, 1, 30.0f, 40.0f);
    dead->mActive = false;
    mBattle->SetSelectedUnit(dead);
    mMap->BringUpOrdersMenu(true);
    EXPECT_EQ(mMap->mOpenMenu, nullptr);
}
