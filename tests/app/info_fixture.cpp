/*
 * Builds the world for the information-view tests. The constructor writes the test's own rows into
 * the game tables through the header's TableRows members. SetUp writes a folder of small plain
 * pictures and points the picture store at it, creates the kernel, and installs a stub battle on a
 * blank 20 x 20 map that answers through the fixture's host. TearDown undoes these steps in
 * reverse order. The helpers add units to that battle, read string resources, pick the blitted
 * pictures out of a draw log, and open or close the unit panel.
 */
#include "info_fixture.h"

#include <cstring>
#include <filesystem>

#include "battle/UnitList.h"
#include "engine/GKernel.h"
#include "engine/GPictureStore.h"
#include "engine/GString.h"
#include "map/Map.h"
#include "platform/Surface16.h"

namespace fs = std::filesystem;

namespace {

// Every picture number the information views load.
std::vector<int32_t> PictureNumbers() {
    // Seven single numbers plus the ranges below (99 + 74 + 3 + 232) make 415 pictures in all.
    std::vector<int32_t> n = {420, 422, 2009, 10037, 11280, 11281, 25300};
    for (int32_t i = 1000; i <= 1098; ++i)
        n.push_back(i);
    for (int32_t i = 2392; i <= 2465; ++i)
        n.push_back(i);
    for (int32_t i = 2612; i <= 2614; ++i)
        n.push_back(i);
    for (int32_t i = 25000; i <= 25231; ++i)
        n.push_back(i);
    return n;
}

void SavePicture(const std::string& folder, int32_t id) {
    Surface16 s;
    // Only pictures 1000 and 1001 are drawn at 540 x 84; every other picture is an 8 x 8 square.
    const int32_t w = id == 1000 || id == 1001 ? 540 : 8;
    const int32_t h = id == 1000 || id == 1001 ? 84 : 8;
    ASSERT_TRUE(s.Create(w, h));
    // The red channel is id * 37 truncated to eight bits, so neighbouring ids get different
    // colours: 1000 * 37 = 37000 wraps to 136. A failed ASSERT here returns from this helper only,
    // not from the test.
    FillRect16(s.Target(), 0, 0, w, h, MakeRGB565(static_cast<uint8_t>(id * 37), 90, 60));
    ASSERT_TRUE(SavePng16((folder + std::to_string(id) + ".png").c_str(), s.Target()));
}

} // namespace

InfoWorld::InfoWorld() {
    mForces[kGermans].mNation = kNationGerman;
    mForces[kAmericans].mNation = kNationAmerican;
    std::strcpy(mForces[kGermans].mName, "Heer");
    std::strcpy(mForces[kAmericans].mName, "US Army");

    std::strcpy(mArms[kRifle].mName, "Gewehr");
    mArms[kRifle].mMaxRange = 600;
    mArms[kRifle].mPictureIndex = 6;
    std::strcpy(mArms[kMG].mName, "MG");
    mArms[kMG].mMaxRange = 1000;
    mArms[kMG].mPictureIndex = 8;
    std::strcpy(mArms[kHeavyMG].mName, "sMG");
    mArms[kHeavyMG].mMGClass = 3;
    mArms[kHeavyMG].mMaxRange = 1500;
    for (float& f : mArms[kRifle].mFirepower)
        f = 1.0f;
    for (float& f : mArms[kMG].mFirepower)
        f = 4.0f;
    // Every other small-arms row gets picture index -1; the heavy MG keeps the picture index its
    // row already had.
    for (int32_t i = 0; i < kSmallArmsCount; ++i)
        if (i != kRifle && i != kMG && i != kHeavyMG) mArms[i].mPictureIndex = -1;

    // Every weapon row starts with ordnance model 42 before the four test weapons are filled in.
    for (int32_t w = 0; w < kWeaponCount; ++w)
        mWeapons[w].mOrdnanceModel = 42;
    WeaponData& gun = mWeapons[kTankGun];
    gun.mClass = kWClassGun;
    gun.mCalibre = 75.0f;
    gun.mBarrelLength = 48;
    gun.mMaxRange = 900.0f;
    gun.mPenetrationParameter = 75.0f;
    // Rounds: 1 AP, 2 HE, 3 tungsten, 4 hollow charge.
    const float velocities[4] = {750.0f, 550.0f, 930.0f, 450.0f};
    for (int32_t k = 0; k < 4; ++k)
        gun.mAmmo[k] = {k + 1, velocities[k]};
    gun.mLoadMix[0].mAP = 40;
    gun.mLoadMix[0].mHEAT = 10;
    gun.mLoadMix[0].mTungsten = 6;
    // The long gun copies the tank gun's rounds and load mix, then changes only its calibre and
    // ranges.
    mWeapons[kLongGun] = gun;
    mWeapons[kLongGun].mCalibre = 88.0f;
    mWeapons[kLongGun].mMaxRange = 9000.0f;
    mWeapons[kLongGun].mMinRange = 100.0f;
    mWeapons[kMortar].mClass = kWClassMortar;
    mWeapons[kMortar].mCalibre = 81.0f;
    mWeapons[kMortar].mMaxRange = 2500.0f;
    mWeapons[kArtillery].mClass = kWClassIndirect;
    mWeapons[kArtillery].mCalibre = 105.0f;
    mWeapons[kArtillery].mMaxRange = 10000.0f;
    mWeapons[kArtillery].mCommandLevel = 1;
    // Index 0 of both arrays is filler; only rows 1 to 4 are written, matching the round types the
    // guns carry.
    const AmmoClass classes[5] = {0, kAmmoAP, kAmmoHE, kAmmoTungsten, kAmmoHEAT};
    const int32_t projectiles[5] = {0, 8, 0, 11, 0};
    for (int32_t t = 1; t <= 4; ++t) {
        mAmmo[t].mClass = classes[t];
        mAmmo[t].mProjectileKind = projectiles[t];
        mAmmo[t].mFirstDate = 0;
        mAmmo[t].mLastDate = 9999;
        mAmmo[t].mWeight = 15.0f;
        mAmmo[t].mDrag = 1.0f;
    }

    for (int32_t p = 0; p < kMovementSpeedCount; ++p)
        mPaces[p].mOrderTextId = 0;
    // Every infantry row starts as one man with a rifle and no heavy weapon; the squad, observer
    // and leader rows then override parts of that.
    for (int32_t i = 0; i < kInfantryCount; ++i) {
        InfantryData& r = mTypes[i];
        r.mHeavyWeapon = kWeaponNone;
        r.mNrMen = 1;
        r.mNrTeams = 1;
        r.mTeamMen[0] = 1;
        r.mMobility = 1;
        for (SmallArmsType& s : r.mTeamSmallArms)
            s = kSmallArmsNone;
        r.mTeamSmallArms[0] = kRifle;
    }
    InfantryData& squad = mTypes[kSquad];
    std::strcpy(squad.mName, "Schützengruppe");
    std::strcpy(squad.mShortName, "Gruppe");
    squad.mIsSquad = 1;
    squad.mNrMen = 9;
    squad.mNrTeams = 2;
    squad.mNrWeaponSlots = 2;
    // The two teams add up to the squad's nine men (7 + 2).
    squad.mTeamMen[0] = 7;
    squad.mTeamMen[1] = 2;
    squad.mTeamSmallArms[1] = kMG;
    squad.mMaxAmmo = 40;
    squad.mTransportClass = 2;
    InfantryData& observer = mTypes[kObserver];
    std::strcpy(observer.mName, "Beobachter");
    observer.mNrMen = 2;
    observer.mTeamMen[0] = 2;
    observer.mHeavyWeapon = kArtillery;
    std::strcpy(mTypes[kLeader].mName, "Zugführer");
    mTypes[kLeader].mLeaderRank = 1;

    // Every vehicle row starts with no main weapon, no machine guns and turret kind 5.
    for (int32_t i = 0; i < kVehicleCount; ++i) {
        VehicleData& d = mVehicles[i];
        d.mMainWeapon = kWeaponNone;
        d.mBowMG = d.mCoaxMG = d.mFreeMG = kSmallArmsNone;
        d.mTurretKind = 5;
    }
    VehicleData& tank = mVehicles[kTank];
    std::strcpy(tank.mName, "Panzer IV");
    tank.mCrew = 5;
    tank.mWeight = 25;
    tank.mTopSpeed = 24;
    tank.mPower = 300;
    tank.mKind = 1;
    tank.mClass = 1;
    tank.mMainWeapon = kTankGun;
    tank.mTurretKind = 2;
    tank.mHasTurretArmor = 1;
    tank.mCoaxMG = kMG;
    tank.mCoaxMGCount = 1;
    tank.mBowMG = kMG;
    tank.mBowMGCount = 1;
    tank.mSilhouette = 1.0f;
    tank.mGroundPressure = 13.0f;
    const int16_t plates[9] = {50, 50, 50, 30, 30, 20, 20, 20, 20};
    // All nine plates get their first value from the table; only the first three get 10 as their
    // second value, the others 0.
    for (int32_t i = 0; i < 9; ++i)
        tank.mArmorPlates[i] = {plates[i], static_cast<int16_t>(i < 3 ? 10 : 0)};
    tank.mTopArmor[0] = 10;
    tank.mTopArmor[1] = 10;
    tank.mTurretShape[0] = 1;
    tank.mTurretShape[1] = 1;
    VehicleData& lorry = mVehicles[kLorry];
    std::strcpy(lorry.mName, "Opel Blitz");
    lorry.mCrew = 1;
    lorry.mWeight = 3;
    lorry.mKind = 1;
    lorry.mClass = 10;
    lorry.mPassengerSlots = 2;
    lorry.mTransportClass = 3;
    lorry.mSilhouette = 0.8f;
    // The boat is the lorry renamed with kind 5; the emplacement below is the tank with class 5
    // and kind 6.
    mVehicles[kBoat] = lorry;
    std::strcpy(mVehicles[kBoat].mName, "Boot");
    mVehicles[kBoat].mKind = 5;
    mVehicles[kEmplacement] = tank;
    std::strcpy(mVehicles[kEmplacement].mName, "Stellung");
    mVehicles[kEmplacement].mClass = 5;
    mVehicles[kEmplacement].mKind = 6;
    for (int32_t i = 0; i < kVehicleClassCount; ++i)
        mClasses[i].mGeneralType = 409;
}

InfoWorld::~InfoWorld() = default;

void InfoWorld::SetUp() {
    mFolder = std::make_unique<ProgramFolder>();
    // The previous picture folder is kept so that TearDown can put it back.
    mOldPictureFolder = GPictureStore::Get().GetFolder();
    const std::string pictures = mFolder->Path("pictures/");
    fs::create_directories(pictures);
    for (int32_t id : PictureNumbers())
        SavePicture(pictures, id);
    GPictureStore::Get().SetFolder(pictures);
    gKernel = new GKernel;
    ASSERT_TRUE(gKernel->IKernel());

    // The previous global battle is kept and restored in TearDown; units added later go into this
    // battle's unit list.
    mOldBattle = gBattle;
    mBattle = new Battle;
    mBattle->IBattleStub();
    mBattle->mMap = new Map;
    mBattle->mMap->IBlankMap(20, 20, 1.0f, 0);
    mBattle->mSetupPhase = false;
    mBattle->mHost = &mHost;
    // The tests read the date 4306 and turn 3 of 20 back from the general page.
    mBattle->mDate = 4306;
    mBattle->mTurn = 3;
    mBattle->mLastTurn = 20;
    gBattle = mBattle;
}

void InfoWorld::TearDown() {
    if (mBattle) mBattle->mSelectedUnit = nullptr;
    delete mBattle;
    gBattle = mOldBattle;
    // The kernel pointer is set to null, not restored to an earlier value.
    delete gKernel;
    gKernel = nullptr;
    GPictureStore::Get().SetFolder(mOldPictureFolder);
    mFolder.reset();
}

// The unit is regular, faces 0, and is marked active. SetUp must have run first, because the unit
// goes into mBattle's unit list.
Infantry* InfoWorld::AddInfantry(InfantryType type, Force force, float x, float y) {
    auto* u = new Infantry;
    u->IInfantry(type, force, kExperienceRegular, x, y, 0.0f);
    u->mActive = true;
    mBattle->mUnits->Add(u);
    return u;
}

Vehicle* InfoWorld::AddVehicle(VehicleType type, Force force, float x, float y) {
    auto* v = new Vehicle;
    v->IVehicle(type, force, kExperienceRegular, x, y, 0.0f);
    v->mActive = true;
    mBattle->mUnits->Add(v);
    return v;
}

std::string InfoWorld::Rez(int32_t id) {
    GString255 s;
    s.IStringRez(id);
    // The copy uses the string's stored length, not a search for a terminator.
    return std::string(s.GetCString(), s.GetLength());
}

std::vector<int32_t> InfoWorld::Pictures(const InfoDrawLog& log) {
    std::vector<int32_t> out;
    // Items of kind 'b' are blits; all other drawn items are skipped.
    for (const InfoDrawItem& i : log.mItems)
        if (i.mKind == 'b') out.push_back(i.mPicture);
    return out;
}

void InfoWorld::OpenPanel() {
    mRoot = new GView;
    // The view starts at y = 510 and is 90 rows tall and 800 wide. The battle must point at the
    // panel before IInfoPanel runs.
    mRoot->IView(nullptr, 0, 510, 800, 90);
    mPanel = new InfoPanel;
    mBattle->mInfoPanel = mPanel;
    mPanel->IInfoPanel(mRoot);
}

void InfoWorld::ClosePanel() {
    // Deleting the root deletes the panel with it. The tests expect the battle's panel pointer to
    // be null afterwards, so only the fixture's own pointers are cleared here.
    delete mRoot;
    mRoot = nullptr;
    mPanel = nullptr;
}
