// The unit balloon: its frame, title, kills page and the sheets of each
// kind of unit; and the map's toggle, close and re-pointing of it.
#include "app/UnitInfoBalloon.h"

#include <algorithm>

#include "app/InfoPanelDraw.h"
#include "app/InfoPanelTexts.h"
#include "app/MapView.h"
#include "battle/Battle.h"
#include "engine/GBlitView.h"
#include "engine/GButton.h"
#include "engine/GKernel.h"
#include "engine/GString.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Infantry.h"
#include "units/Unit.h"
#include "units/Vehicle.h"

namespace {

// A scratch string reused by every drawing method. Each builder overwrites it, so a line must be
// drawn before the next text is built.
GString255 sBalloonText; // the line being built (the main thread only)

constexpr uint8_t kBalloonWhite = 255;

} // namespace

UnitInfoBalloon::~UnitInfoBalloon() {
    // Clears the map's pointer only if it still points here, so the map is not left holding a
    // deleted balloon.
    if (gBattle && gBattle->mMap && gBattle->mMap->mInfoBalloon == this)
        gBattle->mMap->mInfoBalloon = nullptr;
}

void UnitInfoBalloon::IUnitInfoBalloon(GView* parent, Unit* unit) {
    // Without a kernel the height is worked out for a 600-line screen.
    const int32_t h = HeightFor(gKernel ? gKernel->mScreenHeight : 600);
    ITiledView3D(parent, 0, 0, kWidth, h, 11280, false);
    mUnit = unit;
    mShowKills = false;
    auto* button = new GButton;
    button->IButton(0, this, 378, 16, 52, 36, 16);
    auto piece = [this](int32_t x, int32_t y, int32_t picture) {
        auto* v = new GBlitView;
        v->IBlitView3D(this, x, y, picture);
    };
    // Frames the balloon's right edge with a column of 16 px pieces down to h-16, a corner piece,
    // and a bottom row from x 0 to 416.
    for (int32_t y = 0; y < h - 16; y += 16)
        piece(432, y, 2612);
    piece(432, h - 16, 2613);
    for (int32_t x = 0; x <= 416; x += 16)
        piece(x, h - 16, 2614);
}

void UnitInfoBalloon::SetUnit(Unit* unit) {
    mUnit = unit;
    Refresh();
}

void UnitInfoBalloon::ToggleKills() {
    mShowKills = !mShowKills;
    Refresh();
}

void UnitInfoBalloon::Line(GString* text, int32_t x, int32_t y, int32_t font, uint8_t r, uint8_t g,
                           uint8_t b) {
    InfoShadow(this, text, x, y, -1, static_cast<GOLTAFont>(font), r, g, b, false);
}

void UnitInfoBalloon::Draw() {
    GTiledView::Draw();
    if (!mUnit) return;
    // The filler graphic is drawn at 378,16, the same place as the button.
    if (gBattle) InfoBlit(this, gBattle->mFillerGraphic, 378, 16);
    DrawTitle();
    Unit* u = mUnit;
    // Inanimate units show only their title.
    if (u->mUnitType == kUnitInanimate) return;

    Sheet s;
    s.viewer = CurrentViewer();
    s.own = IsViewersUnit(u, s.viewer.side);
    s.level = u->VisibleToPlayer(true);
    s.known = KillDetailsKnown(u, s.viewer);
    // The ammo profile is read only when kill details are known or contact is full; otherwise it
    // is 0.
    s.profile = s.known || s.level == kContactFull ? u->GetAmmoProfile() : 0;
    if (u->mUnitType == kUnitVehicle) {
        // Vehicles take optics from the record as identified; other kinds get optics only at
        // contact level 4 or above.
        s.believed = &static_cast<Vehicle*>(u)->GetVehicleDataRecord(kKnowIdentified);
        s.optics = s.believed->mOptics;
    } else {
        s.optics = s.level >= 4 ? u->GetOpticalType() : 0;
    }
    // The kills page replaces the whole sheet, including the exit mark.
    if (mShowKills) {
        DrawKills(s);
        return;
    }
    DrawExitMark();
    switch (u->mUnitType) {
    case kUnitVehicle:
        DrawVehicleSheet(s);
        break;
    case kUnitInfantry:
        DrawInfantrySheet(s);
        break;
    default:
        // Other kinds have no lines of their own; their weapon and
        // passenger lines start below the title.
        s.y = 12;
        DrawWeaponLines(s);
        DrawPassengerLine(s);
        break;
    }
}

void UnitInfoBalloon::DrawTitle() {
    Unit* u = mUnit;
    sBalloonText.IStringText("");
    // Inanimate subtypes 8 and 9 get no nation or force prefix. A nation outside 0 to 9 leaves
    // only the separator.
    if (!(u->mUnitType == kUnitInanimate && (u->mSubtype == 8 || u->mSubtype == 9))) {
        const Nation nation = u->GetNation();
        if (nation >= 0 && nation <= 9) sBalloonText.ConcatRez(500 + nation);
        sBalloonText.ConcatText(" - ");
        if (u->mUnitType != kUnitVehicle) {
            const ForceTypeChart& force = gForceTypeChart[u->mForce];
            // The buffer is one longer than the field and zero-filled, so a name that fills its
            // field still ends.
            char name[sizeof(force.mName) + 1] = {};
            std::copy(force.mName, force.mName + sizeof(force.mName), name);
            sBalloonText.ConcatText(name);
            sBalloonText.ConcatText(" - ");
        }
    }
    u->ConcatName(&sBalloonText, true);
    const InfoColour c = SideNameColour(u->GetAffiliation());
    Line(&sBalloonText, 3, 13, kFontFixed, c.r, c.g, c.b);
}

void UnitInfoBalloon::DrawKills(const Sheet& s) {
    const bool over = s.viewer.over;
    KillLines lines;
    BuildKillLines(mUnit->mKillRecords[over ? 1 : 0], s.known, &lines);
    int32_t y = 14;
    for (int32_t i = 0; i < lines.mCount; ++i) {
        y += 15;
        sBalloonText.IStringText(lines.mText[i]);
        Line(&sBalloonText, 3, y, kFontFixed, kBalloonWhite, kBalloonWhite, kBalloonWhite);
    }
}

void UnitInfoBalloon::DrawExitMark() {
    Unit* u = mUnit;
    // The exit mark needs all four: a battle, an exit edge for the unit's side, an active unit and
    // an exit mark on it.
    if (!gBattle || !gBattle->mHasExitEdge[u->GetAffiliation()] || !u->mActive || !u->MarkedForExit()) return;
    sBalloonText.IStringRez(1570);
    InfoShadow(this, &sBalloonText, 428, 66, 1, kFontSmall, kBalloonWhite, kBalloonWhite, kBalloonWhite,
               false);
    sBalloonText.IStringRez(1571);
    InfoShadow(this, &sBalloonText, 428, 78, 1, kFontSmall, kBalloonWhite, kBalloonWhite, kBalloonWhite,
               false);
}

// ------------------------------------------------------------ vehicles

void UnitInfoBalloon::DrawVehicleSheet(Sheet& s) {
    auto* v = static_cast<Vehicle*>(mUnit);
    // Below contact level 3 only one fixed line is shown; infantry needs level 4.
    if (s.level < 3) {
        sBalloonText.IStringRez(1362);
        Line(&sBalloonText, 3, 44, kFontFixed, kBalloonWhite, kBalloonWhite, kBalloonWhite);
        return;
    }
    const VehicleData& r = *s.believed;
    s.y = 12;
    if (s.known && v->IsLeader(nullptr)) {
        LeaderBonusText(v->mLeaderSkills, &sBalloonText);
        if (sBalloonText.GetLength() > 0) {
            s.y += 12;
            Line(&sBalloonText, 125, s.y, kFontSmall, 150, 255, 0);
        }
    }
    // Mobility class 6 skips the whole specification table; the lines after it still follow.
    if (v->Data().mMobilityClass != 6) {
        // Each row moves down 12 px and writes the label at x 3 and the already built sBalloonText
        // at x 125, so the value must be built before calling.
        auto sheetRow = [&](int32_t label) {
            s.y += 12;
            GString63 l;
            l.IStringRez(label);
            InfoShadow(this, &l, 3, s.y, -1, kFontSmall, kBalloonWhite, kBalloonWhite, kBalloonWhite, false);
            Line(&sBalloonText, 125, s.y, kFontSmall, kBalloonWhite, kBalloonWhite, kBalloonWhite);
        };
        sBalloonText.IStringText("");
        // A class outside 0 to 30 leaves the value empty.
        if (r.mClass >= 0 && r.mClass <= 30) sBalloonText.IStringRez(5200 + r.mClass);
        sheetRow(1086);
        sBalloonText.IStringNum(r.mTopSpeed);
        sBalloonText.ConcatRez(1073);
        sBalloonText.ConcatRez(1363);
        // The second speed value is the top speed times 0.4472, to one decimal: 40 gives 17.9.
        sBalloonText.ConcatNumDecimal(static_cast<float>(r.mTopSpeed) * 0.4472f, 1);
        sBalloonText.ConcatRez(1364);
        sheetRow(1072);
        sBalloonText.IStringNum(r.mWeight);
        sBalloonText.ConcatRez(1366);
        // Rounded half up: a weight of 30 gives 27.27 + 0.5, which is 27.
        sBalloonText.ConcatNum(static_cast<int32_t>(static_cast<float>(r.mWeight) * 0.90909f + 0.5f));
        sBalloonText.ConcatRez(1367);
        sheetRow(1365);
        sBalloonText.IStringNum(r.mPower);
        sBalloonText.ConcatRez(1369);
        if (r.mFlags & kVDiesel) sBalloonText.ConcatRez(1480);
        // A record without a weight has no power per ton to show.
        if (r.mWeight > 0) {
            sBalloonText.ConcatRez(1363);
            sBalloonText.ConcatNumDecimal(static_cast<float>(r.mPower) / static_cast<float>(r.mWeight), 1);
            sBalloonText.ConcatRez(1370);
        }
        sheetRow(1368);
        // A positive ground pressure is shown with a second value at two decimals. Otherwise
        // classes other than 5 and 6 get a mobility text: 1 gives 883, 2 or 3 give 882, and any
        // other gives 884.
        if (r.mGroundPressure > 0.0f) {
            sBalloonText.IStringText("");
            sBalloonText.ConcatNumDecimal(r.mGroundPressure, 1);
            sBalloonText.ConcatRez(1372);
            sBalloonText.ConcatNumDecimal(r.mGroundPressure * 0.07045f, 2);
            sBalloonText.ConcatRez(1373);
            sheetRow(1371);
        } else if (r.mMobilityClass != 5 && r.mMobilityClass != 6) {
            const int32_t m = r.mMobilityClass;
            sBalloonText.IStringRez(m == 1 ? 883 : (m == 2 || m == 3 ? 882 : 884));
            sheetRow(1911);
        }
        // Truncated after scaling: 0.8 gives 80.4, shown as 80.
        sBalloonText.IStringNum(static_cast<int32_t>(r.mSilhouette * 100.5f));
        sheetRow(1374);
        sBalloonText.IStringNum(r.mTransportClass);
        sheetRow(1375);
        sBalloonText.IStringText("");
        // Passenger slots 0 to 2 pick strings 1377 to 1379; any other count shows nothing, though
        // the extra-steps text may still follow.
        if (r.mPassengerSlots >= 0 && r.mPassengerSlots <= 2)
            sBalloonText.IStringRez(1377 + r.mPassengerSlots);
        if (r.mExtraStepsOfFive) sBalloonText.ConcatRez(1380);
        sheetRow(1376);
        // An armoured vehicle gets the full table; otherwise only the light armour flag adds one
        // line.
        if (v->IsArmoredVehicle(kKnowIdentified, false)) {
            DrawArmorTable(s);
            s.y += 3;
        } else if (r.mFlags & kVLightArmor) {
            s.y += 14;
            sBalloonText.IStringRez(1841);
            Line(&sBalloonText, 3, s.y, kFontSmall, kBalloonWhite, kBalloonWhite, kBalloonWhite);
        }
    }
    // Features, machine gun and flame lines follow whether or not the table was drawn, each only
    // when it has text.
    FeaturesText(r, s.optics, &sBalloonText);
    if (sBalloonText.GetLength() > 0) {
        s.y += 14;
        Line(&sBalloonText, 3, s.y, kFontSmall, kBalloonWhite, kBalloonWhite, kBalloonWhite);
    }
    MGLineFacts f;
    f.known = s.known;
    f.hasHeavyWeapon = v->HasHeavyWeapon(kKnowIdentified);
    f.hasTurret = v->HasTurret();
    f.openTop = v->OpenTopStatus(kKnowIdentified);
    f.rounds = v->mMGRounds;
    if (MachineGunLineText(r, f, &sBalloonText)) {
        s.y += 14;
        Line(&sBalloonText, 3, s.y, kFontSmall, kBalloonWhite, kBalloonWhite, kBalloonWhite);
    }
    if (FlameLineText(r, f, &sBalloonText)) {
        s.y += 14;
        Line(&sBalloonText, 3, s.y, kFontSmall, kBalloonWhite, kBalloonWhite, kBalloonWhite);
    }
    DrawWeaponLines(s);
    DrawPassengerLine(s);
}

void UnitInfoBalloon::DrawArmorTable(Sheet& s) {
    const VehicleData& r = *s.believed;
    s.y += 12;
    sBalloonText.IStringRez(1381);
    Line(&sBalloonText, 235, s.y, kFontSmall, 200, 200, 200);
    s.y += 19;
    ArmorHeaderText(&sBalloonText);
    Line(&sBalloonText, 3, s.y, kFontFixed, kBalloonWhite, kBalloonWhite, kBalloonWhite);
    // The turret row is drawn only for turret armour; the next two rows and the top row always
    // follow.
    for (int32_t row = r.mHasTurretArmor ? 0 : 1; row < 3; ++row) {
        s.y += 14;
        ArmorRowText(r, row, &sBalloonText);
        Line(&sBalloonText, 3, s.y, kFontFixed, 220, 220, 220);
    }
    s.y += 14;
    ArmorTopRowText(r, static_cast<Vehicle*>(mUnit)->HasTurret(), &sBalloonText);
    Line(&sBalloonText, 3, s.y, kFontFixed, 220, 220, 220);
    if (ArmorQualityText(r, &sBalloonText)) {
        s.y += 14;
        Line(&sBalloonText, 3, s.y, kFontFixed, 220, 220, 220);
    }
}

// ------------------------------------------------------------ infantry

void UnitInfoBalloon::DrawInfantrySheet(Sheet& s) {
    auto* inf = static_cast<Infantry*>(mUnit);
    if (s.level < 4) {
        sBalloonText.IStringRez(1362);
        Line(&sBalloonText, 3, 44, kFontFixed, kBalloonWhite, kBalloonWhite, kBalloonWhite);
        return;
    }
    const InfantryData& r = gInfantryData[inf->mSubtype];
    sBalloonText.IStringRez(1410);
    ConcatInfantrySpeed(inf, &sBalloonText);
    if (inf->mOnSkis) sBalloonText.ConcatRez(1838);
    Line(&sBalloonText, 3, 29, kFontFixed, kBalloonWhite, kBalloonWhite, kBalloonWhite);
    sBalloonText.IStringRez(1066);
    sBalloonText.InsertSpace(2);
    sBalloonText.ConcatNum(r.mTransportClass);
    if (r.mTransportClass >= 9) sBalloonText.ConcatRez(1087);
    Line(&sBalloonText, 3, 44, kFontFixed, kBalloonWhite, kBalloonWhite, kBalloonWhite);

    s.y = 59;
    // Draws at the current y, then moves down 14 for the next line.
    auto next = [&](uint8_t red, uint8_t green, uint8_t blue) {
        Line(&sBalloonText, 3, s.y, kFontFixed, red, green, blue);
        s.y += 14;
    };
    if (s.known && inf->IsLeader(nullptr)) {
        LeaderBonusText(inf->mLeaderSkills, &sBalloonText);
        if (sBalloonText.GetLength() > 0) next(150, 255, 0);
    }
    sBalloonText.IStringText("");
    if (inf->mGrenades != 0) {
        sBalloonText.ConcatNum(inf->mGrenades);
        sBalloonText.AddChar(' ');
        // The antitank weapon id picks the name; any id not listed uses 1870.
        int32_t name = 1870;
        switch (inf->mAntitankWeapon) {
        case 166:
            name = 1871;
            break;
        case 167:
            name = 1872;
            break;
        case 168:
            name = 1873;
            break;
        case 169:
            name = 1874;
            break;
        case 262:
            name = 1875;
            break;
        case 263:
            name = 1878;
            break;
        case 264:
            name = 1877;
            break;
        case 265:
            name = 1876;
            break;
        default:
            break;
        }
        sBalloonText.ConcatRez(name);
        // A separator goes in only when explosives follow the grenades.
        if (inf->mExplosives != 0) sBalloonText.ConcatRez(1080);
    }
    if (inf->mExplosives != 0) {
        sBalloonText.ConcatNum(inf->mExplosives);
        sBalloonText.ConcatRez(inf->UsesDemoCharge() ? 1415 : 1414);
    }
    if (sBalloonText.GetLength() > 0) next(150, 255, 0);
    if (inf->HaveBinoculars()) {
        sBalloonText.IStringRez(1842);
        next(150, 150, 150);
    }
    if (s.optics >= 1 && s.optics <= 6) {
        sBalloonText.IStringRez(2040 + s.optics);
        sBalloonText.ConcatRez(2040);
        next(150, 150, 150);
    }
    // The table below never starts above y 70.
    s.y = std::max(s.y, 70);

    // Clamped so a bad slot count cannot read past the team arrays.
    const int32_t n = std::clamp<int32_t>(r.mNrWeaponSlots, 0, kInfantryTeams);
    // The firepower table needs full contact and an active unit that is not exiting.
    if (inf->mActive && !inf->mExiting && s.level == kContactFull && n > 0) {
        s.y = std::max(s.y, 110);
        sBalloonText.IStringRez(1416);
        Line(&sBalloonText, 3, s.y, kFontFixed, kBalloonWhite, kBalloonWhite, kBalloonWhite);
        int32_t totals[5] = {};
        // Each row's y comes from its index, so team 0 is on top whichever way the loop runs.
        for (int32_t i = n - 1; i >= 0; --i) {
            const SmallArmsType type = inf->mTeamSmallArms[i];
            FirepowerRowText(inf->mTeamMen[i], type, totals, &sBalloonText);
            Line(&sBalloonText, 3, s.y + 20 + 15 * i, kFontFixed, kBalloonWhite, kBalloonWhite,
                 kBalloonWhite);
        }
        // For example, 3 teams move y down 50, and the total row then goes 23 below that; one team
        // gets no total row.
        s.y += 5 + 15 * n;
        if (n > 1) {
            s.y += 23;
            FirepowerTotalText(totals, &sBalloonText);
            Line(&sBalloonText, 3, s.y, kFontFixed, 180, 230, 255);
            s.y += 10;
        }
    }
    DrawWeaponLines(s);
    DrawPassengerLine(s);
}

// ------------------------------------------------------------ passengers

void UnitInfoBalloon::DrawPassengerLine(Sheet& s) {
    Unit* u = mUnit;
    // Passengers are shown only for the viewer's own units or units spotted now.
    if (!s.own && !u->IsSpottedNow()) return;
    sBalloonText.IStringText("");
    if (u->mUnitType == kUnitVehicle) {
        auto* v = static_cast<Vehicle*>(u);
        // With neither of the first two passenger slots filled, no line is drawn.
        if (!v->mPassengers[0] && !v->mPassengers[1]) return;
        sBalloonText.IStringRez(1430);
        bool first = true;
        for (Unit* p : v->mPassengers) {
            if (!p) continue;
            if (!first) sBalloonText.ConcatRez(1080);
            first = false;
            p->ConcatName(&sBalloonText, false);
            if (s.known) {
                sBalloonText.ConcatText(" (");
                p->ConcatID(&sBalloonText);
                sBalloonText.AddChar(')');
            }
        }
        s.y += 14;
    } else if (u->mUnitType == kUnitInfantry && u->mTransport) {
        sBalloonText.IStringRez(1431);
        u->mTransport->ConcatName(&sBalloonText, false);
        s.y += 28;
    } else {
        return;
    }
    Line(&sBalloonText, 3, s.y, kFontSmall, kBalloonWhite, kBalloonWhite, kBalloonWhite);
}

// ------------------------------------------------------------ the map's side

void Map::ToggleUnitInfo() {
    if (mInfoBalloon) {
        UnitInfoBalloon* balloon = mInfoBalloon;
        // The pointer is cleared before the delete, so the destructor finds nothing to clear.
        mInfoBalloon = nullptr;
        // While the kernel idles, the kill is deferred to after the idle. Otherwise the balloon is
        // deleted at once, only if the kernel still reports it alive or there is no kernel.
        if (gKernel && gKernel->Idling())
            gKernel->KillViewAfterIdle(balloon);
        else if (!gKernel || gKernel->IsViewAlive(balloon))
            delete balloon;
        return;
    }
    Unit* selected = gBattle ? gBattle->mSelectedUnit : nullptr;
    // Without a selected unit or a map view, no balloon opens.
    if (!selected || !mView) return;
    auto* balloon = new UnitInfoBalloon;
    balloon->IUnitInfoBalloon(mView, selected);
    mInfoBalloon = balloon;
}

void Map::ClearInfoBalloon() {
    UnitInfoBalloon* balloon = mInfoBalloon;
    mInfoBalloon = nullptr;
    // Unlike the toggle, this deletes at once, with no deferral while idling.
    if (balloon && (!gKernel || gKernel->IsViewAlive(balloon))) delete balloon;
}

void Map::UpdateInfoBalloon() {
    if (!mInfoBalloon) return;
    Unit* selected = gBattle ? gBattle->mSelectedUnit : nullptr;
    // An open balloon follows the selection; with nothing selected, the toggle closes it.
    if (selected)
        mInfoBalloon->SetUnit(selected);
    else
        ToggleUnitInfo();
}
