// The balloon's weapon lines: the main weapon, its mount and range, and the
// table of armour penetrated by each kind of round at four ranges and three
// slopes, computed on every drawing by the combat rules.
#include "app/InfoPanelDraw.h"
#include "app/InfoPanelTexts.h"
#include "app/UnitInfoBalloon.h"
#include "engine/GString.h"
#include "engine/RandomStateKeeper.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/Unit.h"

namespace {

// One buffer serves every line of the balloon: each Line call draws it before the next IString
// call overwrites it, so it must not be read after a later line has been built.
GString255 sWeaponsText; // the line being built (the main thread only)

constexpr uint8_t kWeaponsWhite = 255;
// Grey marks the range line and the penetration table's headings and slope labels, while the
// figures themselves take their colour from ArmorColors.
constexpr uint8_t kGrey = 220;

} // namespace

// Each line moves s.y down by its own step before it is drawn, so the order of the blocks below is
// their order on screen. Nothing is drawn unless the unit has an identified heavy weapon whose
// type is in the weapon table.
void UnitInfoBalloon::DrawWeaponLines(Sheet& s) {
    Unit* u = mUnit;
    if (!u->HasHeavyWeapon(kKnowIdentified)) return;
    WeaponType type = kWeaponNone;
    WeaponClass wclass = 0;
    u->GetWeaponInfo(&type, &wclass, kKnowIdentified);
    if (!gWeaponData.Has(type)) return;
    const WeaponData& w = gWeaponData[type];
    const bool vehicle = u->mUnitType == kUnitVehicle;

    if (wclass == 5) {
        sWeaponsText.IStringRez(1090);
        // The command level picks one of five suffixes and is ignored outside 0..4; for example,
        // level 2 appends string 1093.
        if (w.mCommandLevel >= 0 && w.mCommandLevel <= 4) sWeaponsText.ConcatRez(1091 + w.mCommandLevel);
        s.y += 14;
        Line(&sWeaponsText, 3, s.y, kFontSmall, kWeaponsWhite, kWeaponsWhite, kWeaponsWhite);
    }
    // Classes 7 and 9 get one fixed line. Every other class gets two lines: the main weapon, then
    // the mount.
    if (wclass == 7 || wclass == 9) {
        sWeaponsText.IStringRez(wclass == 7 ? 1075 : 1088);
        s.y += 14;
        Line(&sWeaponsText, 3, s.y, kFontSmall, kWeaponsWhite, kWeaponsWhite, kWeaponsWhite);
    } else {
        MainWeaponText(u, s.believed, type, wclass, &sWeaponsText);
        s.y += 14;
        Line(&sWeaponsText, 3, s.y, kFontSmall, kWeaponsWhite, kWeaponsWhite, kWeaponsWhite);
        // The mount line is cleared first, so a non-vehicle, or a vehicle with no believed data,
        // still takes an empty 14-pixel line and the layout below keeps its place.
        sWeaponsText.IStringText("");
        if (vehicle && s.believed) MountText(*s.believed, &sWeaponsText);
        s.y += 14;
        Line(&sWeaponsText, 3, s.y, kFontSmall, kWeaponsWhite, kWeaponsWhite, kWeaponsWhite);
    }
    // The range line appears only when RangeText reports that it built one, and it sits 17 pixels
    // lower.
    if (RangeText(w.mMaxRange, w.mMinRange, &sWeaponsText)) {
        s.y += 17;
        Line(&sWeaponsText, 3, s.y, kFontSmall, kGrey, kGrey, kGrey);
    }

    // The penetration table is drawn only for weapon classes 1 to 3, and never for a vehicle whose
    // believed class is 29.
    if (vehicle && s.believed && s.believed->mClass == 29) return;
    if (wclass < 1 || wclass > 3) return;
    sWeaponsText.IStringRez(1428);
    s.y += 24;
    Line(&sWeaponsText, 3, s.y, kFontFixed, kGrey, kGrey, kGrey);
    sWeaponsText.IStringRez(1429);
    s.y += 14;
    Line(&sWeaponsText, 3, s.y, kFontFixed, kGrey, kGrey, kGrey);
    // Each chosen round kind gets its own block of three slope rows, with 4 pixels between blocks.
    RoundKinds kinds;
    ChooseRoundKinds(u, type, s.profile, s.known, &kinds);
    for (int32_t i = 0; i < kinds.mCount; ++i) {
        // The side flag passed on is true for any unit that is not Axis.
        PrintPenetrationLines(!u->IsAxis(), type, kinds.mKind[i], &s.y,
                              static_cast<int32_t>(w.mMaxRange));
        s.y += 4;
    }
}

// Draws three rows, for slopes of 0, 30 and 60 degrees. Each row has one penetration figure per
// range column, right-aligned on that column's edge. The number of columns comes from the weapon's
// maximum range.
void UnitInfoBalloon::PrintPenetrationLines(bool firstSide, WeaponType type, AmmoClass kind, int32_t* y,
                                            int32_t maxRange) {
    const float parameter = gWeaponData[type].mPenetrationParameter;
    const int32_t columns = PenetrationColumnCount(maxRange);
    // The typical penetration makes a reference vehicle, whose making draws;
    // what a panel shows must not change the next turn.
    RandomStateKeeper generator;
    // Steps of 30 are exact in float, so the equality tests below pick out the first and second
    // rows reliably.
    for (float angle = 0.0f; angle <= 60.0f; angle += 30.0f) {
        *y += 14;
        SlopeLabelText(angle, &sWeaponsText);
        Line(&sWeaponsText, 3, *y, kFontFixed, kWeaponsWhite, kWeaponsWhite, kWeaponsWhite);
        for (int32_t j = 0; j < columns; ++j) {
            const float p = GetTypicalPenetration(firstSide, kPenetrationRanges[j],
                                                  static_cast<int32_t>(angle), parameter, kind, type);
            // Rounds half up, so 47.6 is shown as 48 and 47.4 as 47.
            const int32_t v = static_cast<int32_t>(p + 0.5f);
            unsigned char r = 0, g = 0, b = 0;
            ArmorColors(v, 0, 0, &r, &g, &b);
            sWeaponsText.IStringNum(v);
            Line(&sWeaponsText, RightAlignedX(kPenetrationEdges[j], sWeaponsText.GetLength()), *y, kFontFixed,
                 r, g, b);
        }
        // The text at the right of each row differs by slope: the round kind's name on the 0 row,
        // the muzzle velocity with its unit string on the 30 row, and the projectile's name on the
        // 60 row.
        float velocity = 0.0f;
        if (angle == 0.0f) {
            sWeaponsText.IStringRez(RoundKindString(kind));
            Line(&sWeaponsText, 261, *y, kFontFixed, kWeaponsWhite, kWeaponsWhite, kWeaponsWhite);
        } else if (angle == 30.0f) {
            AmmoTypeInUse(0, type, kind, &velocity);
            sWeaponsText.IStringNum(static_cast<int32_t>(velocity));
            sWeaponsText.ConcatRez(1420);
            Line(&sWeaponsText, 275, *y - 1, kFontSmall, kWeaponsWhite, kWeaponsWhite, kWeaponsWhite);
        } else {
            const AmmoType t = AmmoTypeInUse(0, type, kind, &velocity);
            // An ammunition type missing from the table gives no name, and the row still draws an
            // empty line.
            const int32_t name = gAmmoData.Has(t) ? ProjectileString(gAmmoData[t].mProjectileKind) : 0;
            sWeaponsText.IStringText("");
            if (name != 0) sWeaponsText.IStringRez(name);
            Line(&sWeaponsText, 275, *y - 3, kFontSmall, kWeaponsWhite, kWeaponsWhite, kWeaponsWhite);
        }
    }
}
