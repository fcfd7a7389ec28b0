// The unit panel drawn with the program's own pictures, for each kind of
// unit (squad, gun, mortar, observer, tank, lorry), own and a seen enemy, in
// each state that changes a picture or a text: no text lands on the
// lettering of a picture beneath it, nor on another text.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "app/InfoPanel.h"
#include "engine/GFileServices.h"
#include "engine/GPictureStore.h"
#include "info_fixture.h"
#include "platform/PngIO.h"

namespace {

constexpr InfantryType kGunCrew = 4;
constexpr InfantryType kMortarCrew = 5;

// Lettering on the panel's pictures is light on a dark face.
bool Lettering(const PictureRGBA& p, int32_t x, int32_t y) {
    const uint8_t* c = &p.rgba[(static_cast<size_t>(y) * p.width + x) * 4];
    return c[3] > 0 && c[0] >= 190 && c[1] >= 190 && c[2] >= 190;
}

class PanelOverprint : public InfoWorld {
protected:
    void SetUp() override {
        // The program's own pictures, from its folder before the test's
        // folder takes its place.
        mArt = GetProgramFolder() + "/Demo Data/Pictures/";
        InfoWorld::SetUp();
        GPictureStore::Get().SetFolder(mArt);
        InfantryData& gun = mTypes[kGunCrew];
        gun = mTypes[kSquad];
        std::strcpy(gun.mName, "Pak-Bedienung");
        gun.mIsSquad = 0;
        gun.mNrMen = 5;
        gun.mNrTeams = 1;
        gun.mTeamMen[0] = 5;
        gun.mHeavyWeapon = kTankGun;
        InfantryData& mortar = mTypes[kMortarCrew];
        mortar = gun;
        std::strcpy(mortar.mName, "Granatwerfer");
        mortar.mHeavyWeapon = kMortar;
        OpenPanel();
    }
    void TearDown() override {
        ClosePanel();
        InfoWorld::TearDown();
    }
    const PictureRGBA* Picture(int32_t n) {
        auto it = mPictures.find(n);
        if (it == mPictures.end()) {
            PictureRGBA p;
            if (!LoadPngRGBA(mArt + std::to_string(n) + ".png", &p))
                p = PictureRGBA{};
            it = mPictures.emplace(n, std::move(p)).first;
        }
        return it->second.width > 0 ? &it->second : nullptr;
    }
    // Faults of one drawing of the panel: each text over lettering of a
    // picture drawn before it, each two texts that overlap, and each text
    // that runs past the right edge of the picture it begins on (of those
    // drawn under its first column, the one that begins nearest before it),
    // its field.
    std::vector<std::string> Overprints(const InfoDrawLog& log) {
        std::vector<std::string> faults;
        for (size_t t = 0; t < log.mItems.size(); ++t) {
            const InfoDrawItem& text = log.mItems[t];
            if (text.mKind != 's' || text.mText.empty()) continue;
            const LongRect tr = InfoDrawLog::Area(text);
            const InfoDrawItem* field = nullptr;
            for (size_t b = 0; b < t; ++b) {
                const LongRect r = InfoDrawLog::Area(log.mItems[b]);
                const int32_t midY = (tr.top + tr.bottom) / 2;
                if (log.mItems[b].mKind == 'b' && tr.left >= r.left && tr.left < r.right && midY >= r.top &&
                    midY < r.bottom && (!field || r.left >= InfoDrawLog::Area(*field).left))
                    field = &log.mItems[b];
            }
            if (field && tr.right > InfoDrawLog::Area(*field).right)
                faults.push_back("\"" + text.mText + "\" runs " +
                                 std::to_string(tr.right - InfoDrawLog::Area(*field).right) +
                                 " pixels past picture " + std::to_string(field->mPicture));
            for (size_t b = 0; b < log.mItems.size(); ++b) {
                const InfoDrawItem& item = log.mItems[b];
                const LongRect r = InfoDrawLog::Area(item);
                const LongRect both = LongRect::Intersect(tr, r);
                if (both.IsEmpty() || b == t) continue;
                if (item.mKind == 's' && b > t && !item.mText.empty()) {
                    faults.push_back("\"" + text.mText + "\" and \"" + item.mText + "\" overlap");
                } else if (item.mKind == 'b' && b < t) {
                    const PictureRGBA* p = Picture(item.mPicture);
                    if (!p) continue;
                    int32_t ink = 0;
                    for (int32_t y = both.top; y < both.bottom; ++y)
                        for (int32_t x = both.left; x < both.right; ++x) {
                            const int32_t px = x - r.left, py = y - r.top;
                            if (px >= 0 && py >= 0 && px < p->width && py < p->height)
                                ink += Lettering(*p, px, py);
                        }
                    if (ink > 0)
                        faults.push_back("\"" + text.mText + "\" over the lettering of picture " +
                                         std::to_string(item.mPicture));
                }
            }
        }
        return faults;
    }
    std::string mArt;
    std::map<int32_t, PictureRGBA> mPictures;
};

struct Kind {
    const char* name;
    bool vehicle;
    int32_t type;
};
struct UnitState {
    const char* name;
    std::function<void(Unit*)> set;
};

} // namespace

TEST_F(PanelOverprint, NoTextOverAPicturesLetteringOrAnotherText) {
    const Kind kinds[] = {{"squad", false, kSquad},         {"gun", false, kGunCrew},
                          {"mortar", false, kMortarCrew},   {"observer", false, kObserver},
                          {"tank", true, kTank},            {"lorry", true, kLorry}};
    const UnitState states[] = {
        {"at rest", [](Unit*) {}},
        // A fire mission planned, its rounds four minutes off; a shot just
        // fired and the weapon being loaded again.
        {"firing",
         [](Unit* u) {
             u->mAreaTarget = true;
             u->mAimTime = 240.0f;
             u->mLoadTime = 10.0f;
         }},
        {"reloading", [](Unit* u) { u->mLoadTime = 6.0f; }},
        {"setting up", [](Unit* u) { u->mLoadTime = -45.0f; }},
        {"delayed", [](Unit* u) { u->mCommandDelay = 37.0f; }},
        {"pinned",
         [](Unit* u) {
             u->mSuppression = 900.0f;
             u->mHidingAtStart = true;
         }},
        {"out of ammunition",
         [](Unit* u) {
             for (uint16_t& a : u->mAmmo)
                 a = 0;
             for (uint8_t& a : u->mMGRounds)
                 a = 0;
         }},
        {"immobilised", [](Unit* u) { u->mImmobile = true; }},
        {"bogged",
         [](Unit* u) {
             if (u->mUnitType == kUnitVehicle) static_cast<Vehicle*>(u)->mBogged = true;
         }},
        {"crew afraid",
         [](Unit* u) {
             if (u->mUnitType == kUnitVehicle) static_cast<Vehicle*>(u)->mFearFlagA = true;
         }},
        {"manoeuvring, its gun hit",
         [](Unit* u) {
             if (u->mUnitType != kUnitVehicle) return;
             static_cast<Vehicle*>(u)->mManeuverTried = true;
             static_cast<Vehicle*>(u)->mWeaponKnockedOut = true;
         }},
        {"bailing out",
         [](Unit* u) {
             if (u->mUnitType == kUnitVehicle) static_cast<Vehicle*>(u)->mBailOutCountdown = 3;
         }},
        {"caught moving",
         [](Unit* u) {
             if (u->mUnitType == kUnitInfantry) static_cast<Infantry*>(u)->mVulnerable = true;
         }},
        {"surrendered", [](Unit* u) { u->mSurrendered = true; }},
        {"left the map", [](Unit* u) { u->mExiting = true; }},
        {"dead", [](Unit* u) { u->mActive = false; }},
    };
    // Own units, and the enemy's seen at full contact, as a shape only and
    // only heard.
    const std::pair<Force, FogOfWarContact> whose[] = {
        {kGermans, kContactFull}, {kAmericans, kContactFull}, {kAmericans, 3}, {kAmericans, kContactHeard}};
    for (const Kind& kind : kinds)
        for (const auto& [force, contact] : whose)
            for (const UnitState& state : states) {
                Unit* u = kind.vehicle ? static_cast<Unit*>(AddVehicle(kind.type, force, 100, 100))
                                       : static_cast<Unit*>(AddInfantry(kind.type, force, 100, 100));
                u->mContactLevel = contact;
                u->mAmmo[0] = 14, u->mAmmo[1] = 22, u->mAmmo[2] = 9;
                u->mMGRounds[0] = 200;
                state.set(u);
                mBattle->mSelectedUnit = u;
                mPanel->Refresh();
                const InfoDrawLog log = Record([this] { mPanel->Draw(); });
                ASSERT_NE(log.FindPicture(1000), nullptr) << "the program's pictures are not there";
                for (const std::string& f : Overprints(log))
                    ADD_FAILURE() << (force == kGermans ? "own " : "enemy ") << kind.name << " at contact "
                                  << int32_t(contact) << ", " << state.name
                                  << ": " << f;
            }
}
