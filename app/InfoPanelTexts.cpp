// The texts of the unit panel, the weather text and the unit balloon.
#include "app/InfoPanelTexts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/GString.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/Infantry.h"
#include "units/KillRecord.h"
#include "units/Unit.h"

namespace {

constexpr char kDegreeSign = static_cast<char>(0xB0);
constexpr int32_t kCommaString = 1080; // ", "

// Converts toward zero, so 2.9 gives 2 and -2.9 gives -2; callers that want rounding add 0.5 or
// 0.4 before calling.
int32_t Trunc(float v) {
    return static_cast<int32_t>(v);
}

// Appends a record's fixed-size name field (not always terminated).
void ConcatField(GString* text, const char* field, size_t size) {
    // The buffer starts zeroed, so whatever is copied into it is terminated; a field longer than
    // 63 bytes is cut at 63.
    char buffer[64] = {};
    // strnlen stops at size, so a field that fills its whole record slot with no terminator is
    // never read past its end.
    const size_t n = std::min(strnlen(field, size), sizeof(buffer) - 1);
    std::memcpy(buffer, field, n);
    text->ConcatText(buffer);
}

// Appends n right-aligned in width characters.
void ConcatRightAligned(GString* text, int32_t n, int32_t width) {
    // 42 in a width of 6 becomes four blanks followed by "42".
    GString15 number;
    number.IStringNum(n);
    text->InsertSpace(width - number.GetLength());
    text->Concat(&number);
}

// Puts the separator in front of every item except the first; the caller keeps one first flag
// across a whole run of calls.
void Join(GString* text, bool* first) {
    if (!*first) text->ConcatRez(kCommaString);
    *first = false;
}

} // namespace

InfoColour SideNameColour(Affiliation side) {
    // One pair of colours for both the panel and the balloon: field grey
    // for the Axis, olive green for the Allies.
    if (side == kAxis) return {154, 180, 220};
    // Every side that is not kAxis gets the Allied colour.
    return {120, 215, 0};
}

// ---------------------------------------------------------------- panel

int32_t SuppressionLevel(float s, bool vehicle) {
    // The level is the index of the first bound that s is below, and 7 when s is 1200 or more or
    // is NaN. For example, s = 45 passes 10 and 30 and stops at 60, giving level 2.
    static const float kBounds[7] = {10.0f, 30.0f, 60.0f, 100.0f, 350.0f, 600.0f, 1200.0f};
    int32_t level = 7;
    for (int32_t i = 0; i < 7; ++i)
        if (s < kBounds[i]) {
            level = i;
            break;
        }
    // Only levels 2 to 4 move down, so a vehicle never reads 4. In the example above a vehicle
    // with s = 45 reads 1.
    if (vehicle && level >= 2 && level <= 4) --level;
    return level;
}

int32_t RoleBadgeIndex(bool attacks, int32_t readiness, bool secondRow, bool side1) {
    int32_t index = 12;
    // Readiness 0 gives 0, readiness 2 gives 8, and any other value gives 4. A side that does not
    // attack starts at 12, so the index runs from 0 to 15. For example, an attacker with readiness
    // 2, on the second row, for side 1: 8 + 2 + 1 = 11.
    if (attacks) index = readiness == 0 ? 0 : (readiness == 2 ? 8 : 4);
    if (secondRow) index += 2;
    if (side1) index += 1;
    return index;
}

int32_t AmmoBarFilled(float ratio) {
    // The negated test also catches NaN, which fails every comparison.
    if (!(ratio >= 0.0f)) return 0;
    // A ratio of 0.5 fills 17 columns; 1.7 is capped at 1 and fills all 34.
    return Trunc(34.0f * std::min(ratio, 1.0f));
}

int32_t AmmoBarPiece(int32_t column, int32_t filled) {
    int32_t p = 4;
    // The two outer columns at each end are end-cap pieces 2 and 3, and the inner columns are
    // piece 4. An unfilled column adds 3, which gives 5 to 7. With filled = 17, column 20 is 4 + 3
    // = 7.
    if (column == 0 || column == 33)
        p = 2;
    else if (column == 1 || column == 32)
        p = 3;
    if (column >= filled) p += 3;
    return p;
}

void AmmoCountsText(const uint16_t counts[8], bool skipHE, GString* text, bool fuelLast) {
    struct Suffix {
        int32_t ammo;
        int32_t string;
    };
    // Ammo indices in display order, each with its suffix string. Classes 3 and 2 are shown in
    // swapped order.
    static const Suffix kOrder[8] = {{0, 1180}, {1, 1181}, {3, 1182}, {2, 1183},
                                     {4, 1184}, {5, 1185}, {6, 1187}, {7, 1188}};
    text->IStringText("");
    for (const Suffix& s : kOrder) {
        // The HE class is held back from the loop both when it is hidden and when it goes last, so
        // it can never be printed twice.
        if (s.ammo == kAmmoHE && (skipHE || fuelLast)) continue;
        if (counts[s.ammo] == 0) continue;
        text->ConcatNum(counts[s.ammo]);
        text->ConcatRez(s.string);
    }
    // fuelLast takes precedence over skipHE: the fuel count is still appended, with its own suffix
    // 1186 instead of 1180.
    if (fuelLast && counts[kAmmoHE] != 0) {
        text->ConcatNum(counts[kAmmoHE]);
        text->ConcatRez(1186);
    }
    // This happens only when every count that could be shown was zero.
    if (text->GetLength() == 0) text->IStringRez(1143);
}

void FireMissionText(int32_t count, float t, bool planned, GString* text) {
    text->IStringText("");
    // Times below one second, negative times and NaN all fall through to the untimed form.
    if (t >= 1.0f) {
        // Only the timed form is padded; the untimed count is printed without padding.
        ConcatRightAligned(text, count, 5);
        text->ConcatRez(1170);
        // The fraction is dropped, so 12.9 s is shown as 12.
        ConcatTimeString(text, Trunc(t));
    } else {
        text->ConcatNum(count);
        text->ConcatRez(1173);
    }
    if (!planned) text->ConcatRez(1174);
}

// ---------------------------------------------------------------- weather

int32_t WindDirectionString(float angle) {
    // An angle outside 0..360 is brought into it first, and the last
    // hundredth of a sector below 360 belongs to east again.
    float a = std::isfinite(angle) ? std::fmod(angle, 360.0f) : 0.0f;
    // fmod keeps the sign of its argument, so -90 stays -90 here and is then moved to 270.
    if (a < 0.0f) a += 360.0f;
    // 0.0444444 is 16/360, so each 22.5° sector has its own string. The added 0.01 lifts an exact
    // boundary such as 90° (3.999996 + 0.01) to 1964 instead of 1963. At 359.9° the sum is 1976.0,
    // which the next line wraps.
    const int32_t id = Trunc(a * 0.0444444f + 1960.01f);
    // The modulo wraps 1976 back to 1960, so the result always stays within 1960..1975.
    return 1960 + (id - 1960) % 16;
}

void WeatherLine(int32_t line, int32_t weather, int32_t ground, int32_t temperature, int32_t windStrength,
                 float windAngle, GString* text) {
    // The text is emptied first, so a value outside its table leaves an empty line rather than the
    // text of a previous call.
    text->IStringText("");
    switch (line) {
    case 0:
        if (weather >= 0 && weather <= 7) text->IStringRez(631 + weather);
        break;
    case 1:
        if (ground >= 0 && ground <= 8) text->IStringRez(671 + ground);
        break;
    case 2:
        if (temperature >= 0 && temperature <= 5) text->IStringRez(1861 + temperature);
        break;
    default:
        if (windStrength < 0 || windStrength > 3) break;
        text->IStringRez(1931 + windStrength);
        // A calm wind, strength 0, is shown without a direction.
        if (windStrength != 0) {
            text->AddChar(' ');
            text->ConcatRez(WindDirectionString(windAngle));
        }
        break;
    }
}

// ---------------------------------------------------------------- balloon

void LeaderBonusText(uint8_t skills, GString* text) {
    struct Bonus {
        int32_t shift;
        int32_t string;
    };
    // Command, morale, combat, stealth.
    static const Bonus kOrder[4] = {{0, 991}, {4, 993}, {2, 992}, {6, 994}};
    text->IStringText("");
    for (const Bonus& b : kOrder) {
        // Each skill is a two-bit field. For skills 0x21, the shift 0 field is 1 (command) and the
        // shift 4 field is 2 (morale); combat and stealth are 0 and are skipped.
        const int32_t v = (skills >> b.shift) & 3;
        if (v == 0) continue;
        text->InsertSpace(2);
        text->ConcatRez(b.string);
        text->ConcatRez(1413);
        text->ConcatNum(v);
    }
    // Shortens the text by the two blanks that each bonus gets in front of it. An empty result,
    // with no bonus, is left alone.
    if (text->GetLength() >= 2) text->CropLength(text->GetLength() - 2, false);
}

void PadToColumn(GString* text, int32_t column) {
    text->InsertSpace(column - text->GetLength());
}

void ArmorPlateText(int16_t thickness, int16_t added, int16_t slope, bool rounded, GString* text) {
    text->ConcatNum(thickness);
    // The added plate is shown only when it is non-zero; a rounded plate shows its string in place
    // of the slope.
    if (added != 0) {
        text->AddChar('+');
        text->ConcatNum(added);
    }
    text->AddChar('/');
    if (rounded) {
        text->ConcatRez(1983);
    } else {
        text->ConcatNum(slope);
        text->AddChar(kDegreeSign);
    }
}

void ArmorRowText(const VehicleData& record, int32_t row, GString* text) {
    // Row 2 and any other row index keep label 1388 and never show a rounded front.
    int32_t label = 1388;
    bool roundedFront = false;
    if (row == 0) {
        label = record.mTurretKind == 5 ? 1385 : 1386;
        roundedFront = record.mCurvedPlateChance != 0;
    } else if (row == 1) {
        label = 1387;
        // The upper hull shows a rounded front only when the record has no turret armour.
        roundedFront = record.mCurvedPlateChance != 0 && !record.mHasTurretArmor;
    }
    text->IStringRez(label);
    static const int32_t kColumns[3] = {22, 36, 50};
    for (int32_t aspect = 0; aspect < 3; ++aspect) {
        // Plates are stored by aspect and then by row. The side aspect (1) of the upper hull (row
        // 1) is index 4.
        const int32_t i = 3 * aspect + row;
        PadToColumn(text, kColumns[aspect]);
        // Only the front aspect can be shown as rounded.
        ArmorPlateText(record.mArmorPlates[i].mThickness, record.mAddedPlates[i],
                       record.mArmorPlates[i].mSlope, aspect == 0 && roundedFront, text);
    }
}

void ArmorHeaderText(GString* text) {
    text->IStringRez(1382);
    // The heading text starts at column 22, the same column as the first plate of each row.
    PadToColumn(text, 22);
    text->ConcatRez(1384);
}

void ArmorTopRowText(const VehicleData& record, bool hasTurret, GString* text) {
    const int16_t turretTop = record.mTopArmor[0];
    const int16_t top = record.mTopArmor[1];
    // Only when both tops are zero is the row shown as open; otherwise the hull top number always
    // comes first.
    if (top == turretTop && top == 0) {
        text->IStringRez(1389);
        return;
    }
    GString255 second;
    second.IStringNum(top);
    if (turretTop != top) {
        // A positive turret top is printed with its number; a zero or negative one that differs
        // from the hull top gets a fixed string, chosen by whether there is a turret.
        if (turretTop > 0) {
            second.AddChar(' ');
            if (hasTurret) {
                second.ConcatRez(1391);
                second.ConcatNum(turretTop);
                second.AddChar(' ');
                second.ConcatRez(1392);
            } else {
                second.ConcatRez(1393);
                second.ConcatNum(turretTop);
            }
        } else {
            second.ConcatRez(hasTurret ? 1394 : 1395);
        }
    }
    // The skirt string is appended whatever the tops are.
    if (record.mSkirtKind != 0) second.ConcatRez(1396);
    text->IStringRez(1390);
    // A second part longer than 23 characters starts further left by its excess, so it still ends
    // near column 45. For example, with a label of 10 characters and a second part of 27: excess
    // 4, then 22 - 4 - 10 = 8 blanks.
    const int32_t excess = std::max(static_cast<int32_t>(second.GetLength()) - 23, 0);
    text->InsertSpace(22 - excess - text->GetLength());
    text->Concat(&second);
}

bool ArmorQualityText(const VehicleData& record, GString* text) {
    const bool reinforced = (record.mFlags & kVReinforcedTurretFront) != 0;
    const ArmorQuality q = record.mArmorQuality;
    // Returns false only when the quality is 0 and the turret front is not reinforced.
    if (q == 0 && !reinforced) return false;
    text->IStringRez(1982);
    text->AddChar(' ');
    switch (q) {
    case 1:
        text->ConcatText("95%");
        break;
    case 2:
        text->ConcatText("90%");
        break;
    case 3:
    // Qualities 3 and 6 show the same value.
    case 6:
        text->ConcatText("85%");
        break;
    case 4:
        text->ConcatRez(1980);
        break;
    case 5:
        text->ConcatRez(1981);
        break;
    default:
        break;
    }
    if (reinforced) {
        if (q != 0) text->InsertSpace(2);
        text->ConcatRez(1383);
    }
    return true;
}

bool IsFlameWeapon(SmallArmsType type) {
    // The kSmallArmsNone test guards the table index; IsHeavyMG below has no such test, and its
    // callers here reach it only with types already checked against kSmallArmsNone.
    return type != kSmallArmsNone && gSmallArmsData[type].mMGClass == 4;
}

namespace {

bool IsHeavyMG(SmallArmsType type) {
    return gSmallArmsData[type].mMGClass == 3;
}

int32_t RoundsOf(const MGLineFacts& f, SmallArmsType type) {
    const MGAmmoClass c = GetMGAmmoType(type);
    // A null rounds pointer, or a class outside the table, counts as 0 rounds.
    return f.rounds && c >= 0 && c < kMGAmmoClassCount ? f.rounds[c] : 0;
}

void ConcatRounds(GString* text, const MGLineFacts& f, SmallArmsType type) {
    text->ConcatRez(1400);
    text->ConcatNum(RoundsOf(f, type));
    text->AddChar(')');
}

// Used so that a pool of rounds shared by one ammo class is printed only once, at the last gun of
// that class in the order bow, coaxial, free. The free gun always prints its rounds.
bool SameClass(SmallArmsType a, SmallArmsType b) {
    return b != kSmallArmsNone && GetMGAmmoType(a) == GetMGAmmoType(b);
}

} // namespace

bool MachineGunLineText(const VehicleData& r, const MGLineFacts& f, GString* text) {
    // The bow gun needs no count, but the other two need a non-zero count. Flame weapons go to
    // FlameLineText instead.
    const bool bow = r.mBowMG != kSmallArmsNone && !IsFlameWeapon(r.mBowMG);
    const bool second = r.mCoaxMGCount != 0 && r.mCoaxMG != kSmallArmsNone && !IsFlameWeapon(r.mCoaxMG);
    const bool third = r.mFreeMGCount != 0 && r.mFreeMG != kSmallArmsNone && !IsFlameWeapon(r.mFreeMG);
    if (!bow && !second && !third) return false;
    text->IStringRez(1398);
    bool written = false;
    if (bow) {
        if (r.mBowMGCount > 1) {
            text->AddChar(' ');
            text->ConcatNum(r.mBowMGCount);
        }
        text->ConcatRez(1399);
        if (f.known && !SameClass(r.mBowMG, r.mCoaxMG) && !SameClass(r.mBowMG, r.mFreeMG))
            ConcatRounds(text, f, r.mBowMG);
        written = true;
    }
    if (second) {
        const SmallArmsType t = r.mCoaxMG;
        if (written) text->AddChar(',');
        // Types 49 and 50 never show a count.
        if (r.mCoaxMGCount > 1 && t != 49 && t != 50) {
            text->AddChar(' ');
            text->ConcatNum(r.mCoaxMGCount);
        }
        // With a turret and openTop 0, only a blank is written now. String 1401 is held back and
        // added after the type checks, and only when no type-specific string was added.
        bool open = false;
        if (f.hasHeavyWeapon) {
            text->ConcatRez(1401);
        } else if (f.hasTurret) {
            if (f.openTop == 0) {
                text->AddChar(' ');
                open = true;
            } else {
                text->ConcatRez(1408);
            }
        } else {
            text->ConcatRez(1402);
        }
        if (t == 55)
            text->ConcatRez(1405);
        else if (t == 49)
            text->ConcatRez(1437);
        else if (t == 50)
            text->ConcatRez(1439);
        else if (IsHeavyMG(t))
            text->ConcatRez(1406);
        else if (open)
            text->ConcatRez(1401);
        if (f.known && !SameClass(t, r.mFreeMG)) ConcatRounds(text, f, t);
        written = true;
    }
    if (third) {
        const SmallArmsType t = r.mFreeMG;
        const bool remote = r.mFreeMGButtoned != 0;
        if (written) text->AddChar(',');
        // Type 48 has its own remote string and, further down, never gets a direction string.
        if (remote) text->ConcatRez(t == 48 ? 1419 : 1404);
        // Type 53 replaces both the count and the heavy-gun string.
        if (t == 53) {
            text->ConcatRez(1495);
        } else {
            if (r.mFreeMGCount > 1) {
                text->AddChar(' ');
                text->ConcatNum(r.mFreeMGCount);
                text->AddChar('x');
            }
            if (IsHeavyMG(t)) text->ConcatRez(1406);
        }
        if (t != 48 && !remote) text->ConcatRez((r.mFlags & kVThirdMGForward) ? 1407 : 1408);
        if (f.known) ConcatRounds(text, f, t);
    }
    return true;
}

// The first flame weapon found is taken, in the order bow, coaxial, free; the bow gun again needs
// no count.
bool FlameLineText(const VehicleData& r, const MGLineFacts& f, GString* text) {
    SmallArmsType flame = kSmallArmsNone;
    if (IsFlameWeapon(r.mBowMG))
        flame = r.mBowMG;
    else if (r.mCoaxMGCount != 0 && IsFlameWeapon(r.mCoaxMG))
        flame = r.mCoaxMG;
    else if (r.mFreeMGCount != 0 && IsFlameWeapon(r.mFreeMG))
        flame = r.mFreeMG;
    if (flame == kSmallArmsNone) return false;
    text->IStringRez(1409);
    text->ConcatNum(gSmallArmsData[flame].mMaxRange);
    text->AddChar('m');
    if (f.known) {
        text->ConcatRez(1400);
        // Reads the third entry of rounds directly, not through the weapon's MG ammo class; a null
        // pointer gives 0.
        text->ConcatNum(f.rounds ? f.rounds[2] : 0);
        text->AddChar(')');
    }
    return true;
}

void FeaturesText(const VehicleData& r, int32_t optics, GString* text) {
    text->IStringText("");
    bool first = true;
    auto add = [&](int32_t id) {
        Join(text, &first);
        text->ConcatRez(id);
    };
    // Special equipment 1 to 3 maps to strings 1440 to 1442.
    if (r.mSpecialEquipment >= 1 && r.mSpecialEquipment <= 3) add(1439 + r.mSpecialEquipment);
    if (r.mFlags & kVRearDriver) add(1397);
    if (r.mFlags & kVGyroStabilised) add(1438);
    if (r.mFlags & kVFlammable) add(1487);
    if (r.mFlags & kVShotTrap) add(1488);
    if (r.mFlags & kVThinEngineProtection) add(1493);
    // The radio string is added when the no-radio flag is clear.
    if ((r.mFlags & kVNoRadio) == 0) add(1494);
    if (optics >= 1 && optics <= 6) {
        add(2040 + optics);
        // Optics 1 to 6 give strings 2041 to 2046, each followed directly by 2040 with no
        // separator.
        text->ConcatRez(2040);
    }
}

// ---------------------------------------------------------------- kills

namespace {

void AddKillLine(KillLines* lines, const GString& text) {
    // Lines beyond 40 are dropped without notice. Each line is cut at 79 bytes and terminated.
    if (lines->mCount >= KillLines::kMax) return;
    char* out = lines->mText[lines->mCount++];
    const size_t n = std::min<size_t>(text.GetLength(), sizeof(lines->mText[0]) - 1);
    std::memcpy(out, text.GetCString(), n);
    out[n] = 0;
}

void CountLine(KillLines* lines, int32_t count, int32_t one, int32_t many) {
    // A zero tally gives no line. Some tallies pass the same string for one and for many.
    if (count == 0) return;
    GString255 t;
    t.IStringNum(count);
    t.ConcatRez(count == 1 ? one : many);
    AddKillLine(lines, t);
}

// The callback for ForEachVehicleKill; its context is the KillLines being filled.
void VehicleKillLine(GObject* member, void* context) {
    auto* entry = static_cast<VehicleKillByType*>(member);
    auto* lines = static_cast<KillLines*>(context);
    GString255 t;
    t.IStringNum(entry->mCount);
    t.AddChar(' ');
    // A negative or unknown vehicle type gets a fixed string instead of a name.
    if (entry->mType < 0 || !gVehicleData.Has(entry->mType))
        t.ConcatRez(1350);
    else
        ConcatField(&t, gVehicleData[entry->mType].mName, sizeof(gVehicleData[0].mName));
    // The plural 's' is appended straight after the record's name when the count is above 1.
    if (entry->mCount > 1) t.AddChar('s');
    t.AddChar(' ');
    t.ConcatRez(1351);
    AddKillLine(lines, t);
}

} // namespace

void BuildKillLines(const KillRecord& record, bool known, KillLines* lines) {
    // The lines are reset on every call. The result is a single line when the kills are unknown or
    // there are none; otherwise it is the tallies in this order, followed by one line per vehicle
    // entry.
    lines->mCount = 0;
    GString255 t;
    if (!known) {
        t.IStringRez(1352);
        AddKillLine(lines, t);
        return;
    }
    if (!record.HasKills()) {
        t.IStringRez(1353);
        AddKillLine(lines, t);
        return;
    }
    CountLine(lines, record.mInfantryCasualties, 1354, 1355);
    CountLine(lines, record.mInfantryCaptured, 1356, 1356);
    CountLine(lines, record.mGuns, 1357, 1358);
    CountLine(lines, record.mMortars, 1359, 1360);
    CountLine(lines, record.mAirplanes, 1361, 1361);
    record.ForEachVehicleKill(VehicleKillLine, lines);
}

// ---------------------------------------------------------------- firepower

const float kFirepowerRanges[5] = {40.0f, 100.0f, 250.0f, 500.0f, 1000.0f};

void FirepowerRowText(int32_t count, SmallArmsType type, int32_t totals[5], GString* text) {
    text->IStringText("");
    // Counts below 10 get a leading blank so that one- and two-digit counts line up.
    if (count < 10) text->AddChar(' ');
    text->ConcatNum(count);
    text->AddChar(' ');
    ConcatField(text, gSmallArmsData[type].mName, sizeof(gSmallArmsData[0].mName));
    PadToColumn(text, 18);
    for (int32_t j = 0; j < 5; ++j) {
        // Adding 0.4 before truncating rounds up only from .6 upward: 2.7 becomes 3.1 and gives 3,
        // while 2.5 becomes 2.9 and gives 2.
        const int32_t v = Trunc(SmallArmFP(type, kFirepowerRanges[j], 4) * static_cast<float>(count) + 0.4f);
        if (v >= 1)
            ConcatRightAligned(text, v, 6);
        else
            text->InsertSpace(6);
        // Values below 1 are shown as blanks but are still added, so the caller must zero totals
        // before the first row.
        totals[j] += v;
    }
}

void FirepowerTotalText(const int32_t totals[5], GString* text) {
    text->IStringRez(1417);
    for (int32_t j = 0; j < 5; ++j)
        ConcatRightAligned(text, totals[j], 6);
}

// ---------------------------------------------------------------- weapon lines

const float kPenetrationRanges[4] = {100.0f, 500.0f, 1000.0f, 2000.0f};
const int32_t kPenetrationEdges[4] = {87, 136, 185, 234};

void SlopeLabelText(float angle, GString* text) {
    text->IStringText("  ");
    // An angle of exactly 0 gets one more blank, so "0" lines up under the two-digit angles. The
    // angle is rounded to the nearest degree, so 29.6 shows 30.
    if (angle == 0.0f) text->AddChar(' ');
    text->ConcatNum(Trunc(angle + 0.5f));
    text->AddChar(kDegreeSign);
}

int32_t PenetrationColumnCount(int32_t maxRange) {
    // The first column, 100 m, is always shown; each further column is added while maxRange
    // reaches it. A range of 600 gives 2 columns and 1000 gives 3.
    int32_t n = 1;
    while (n < 4 && static_cast<float>(maxRange) >= kPenetrationRanges[n])
        ++n;
    return n;
}

void ChooseRoundKinds(Unit* unit, WeaponType type, int32_t profile, bool known, RoundKinds* shown) {
    int32_t counts[8] = {};
    const bool side0 = unit->GetAffiliation() == kAxis;
    AmmoAvailable(type, side0, profile, counts);
    auto issuable = [&](AmmoClass c) {
        // A kind is issuable when the side can be supplied with it and it passes the strict in-use
        // check.
        return counts[c] != 0 && AmmoTypeInUse(kAmmoStrict, type, c, nullptr) != 0;
    };
    auto holds = [&](AmmoClass c) { return unit->mAmmo[c] > 0; };
    // Types 42, 43 and 45 list two more kinds, which are shown whenever they are held or issuable,
    // even when known is false.
    const bool twin = type == 42 || type == 43 || type == 45;
    AmmoClass list[6];
    int32_t n = 0;
    if (twin && (holds(kAmmoAP75) || issuable(kAmmoAP75))) list[n++] = kAmmoAP75;
    for (AmmoClass c : {kAmmoAP, kAmmoTungsten, kAmmoHEAT})
        if ((known && holds(c)) || issuable(c)) list[n++] = c;
    if (twin && (holds(kAmmoHE75) || issuable(kAmmoHE75))) list[n++] = kAmmoHE75;
    if ((known && holds(kAmmoHE)) || issuable(kAmmoHE)) list[n++] = kAmmoHE;

    const int32_t limit = unit->mUnitType == kUnitVehicle ? 3 : 4;
    int32_t surplus = std::max(n - limit, 0);
    shown->mCount = 0;
    for (int32_t i = 0; i < n && shown->mCount < limit; ++i) {
        // When known, up to surplus kinds that the unit does not hold are skipped, so held kinds
        // come first. For example, a vehicle lists AP, tungsten, HEAT, HE75 and HE and holds only
        // AP and HE: the surplus is 2, tungsten and HEAT are skipped, and AP, HE75 and HE are
        // shown.
        if (known && surplus > 0 && !holds(list[i])) {
            --surplus;
            continue;
        }
        shown->mKind[shown->mCount++] = list[i];
    }
}

int32_t RoundKindString(AmmoClass kind) {
    switch (kind) {
    case 0:
        return 1433;
    case 1:
        return 1434;
    case 2:
        return 1435;
    case 3:
        return 1436;
    case 6:
        return 1448;
    case 7:
        return 1449;
    default:
        // Classes 4, 5 and any other class return 0, which means no name.
        return 0;
    }
}

int32_t ProjectileString(int32_t projectileKind) {
    static const int32_t kNames[15] = {0,    2020, 2021, 2031, 2022, 2023, 2024, 2032,
                                       2025, 2026, 2027, 2028, 2029, 0,    2030};
    // Out-of-range kinds, and kinds 0 and 13, give 0.
    return projectileKind >= 0 && projectileKind < 15 ? kNames[projectileKind] : 0;
}

void MainWeaponText(Unit* unit, const VehicleData* believed, WeaponType type, WeaponClass wclass,
                    GString* text) {
    text->IStringRez(1418);
    if (wclass >= 1 && wclass <= 6) {
        text->InsertSpace(2);
        // Class 6 shows string 1065 instead of the gun's name.
        if (wclass != 6) ConcatGunNameString(text, type, false);
        if (wclass == 4) text->ConcatRez(1421);
        if (wclass == 6) text->ConcatRez(1065);
        if (wclass == 5) {
            text->ConcatRez(1422);
            if (unit->mUnitType == kUnitInfantry) {
                const int32_t tubes = gInfantryData[unit->mSubtype].mNrTubes;
                text->ConcatText(" (");
                // An infantry type with no tube count is shown as 4.
                text->ConcatNum(tubes == 0 ? 4 : tubes);
                text->ConcatRez(1089);
            }
        }
        // believed may be null; the rear-gun string needs a vehicle record with a negative
        // mGunToRear.
        if (believed && unit->mUnitType == kUnitVehicle && believed->mGunToRear < 0) text->ConcatRez(1423);
    }
    // Blast power is shown for every class except 6, including classes outside 1..6; a blast of 0
    // is left out.
    if (wclass != 6) {
        const int32_t blast = GetRoughBlastPower(type, true);
        if (blast != 0) {
            text->ConcatRez(1424);
            text->ConcatNum(blast);
        }
    }
}

void MountText(const VehicleData& r, GString* text) {
    text->IStringText("");
    // The slow-firing part comes first; the three-blank gap follows it only when it wrote
    // something.
    if (r.mFlags & kVSlowFiring) text->ConcatRez((r.mFlags & kVVerySlowFiring) ? 1492 : 1486);
    // Turret kind 5 takes the no-turret path, which can only show the cupola string 1496.
    if (r.mTurretKind != 5) {
        if (text->GetLength() > 0) text->InsertSpace(3);
        if (r.mTurretKind >= 0 && r.mTurretKind <= 4) text->ConcatRez(1481 + r.mTurretKind);
        // A one-man turret takes precedence over a two-man one.
        if (r.mFlags & kVOneManTurret) {
            text->AddChar(' ');
            text->ConcatRez(1489);
        } else if (r.mFlags & kVTwoManTurret) {
            text->AddChar(' ');
            text->ConcatRez(1490);
        }
        text->AddChar(' ');
        // Every turret kind except 5 ends with 1392, the same string that ArmorTopRowText uses.
        text->ConcatRez(1392);
        if (r.mCupola) text->ConcatRez(1491);
    } else if (r.mCupola) {
        if (text->GetLength() > 0) text->InsertSpace(3);
        text->ConcatRez(1496);
    }
}

bool RangeText(float maxRange, float minRange, GString* text) {
    const int32_t R = Trunc(maxRange), M = Trunc(minRange);
    // From 8000 upward the maximum range is not shown; only a positive minimum range is. The
    // function returns false when neither is shown.
    if (maxRange < 8000.0f) {
        text->IStringRez(1425);
        text->ConcatNum(R);
        text->AddChar('m');
        if (minRange > 0.0f) {
            text->ConcatRez(1426);
            text->ConcatNum(M);
            text->ConcatText("m)");
        }
        return true;
    }
    if (minRange > 0.0f) {
        text->IStringRez(1427);
        text->ConcatNum(M);
        text->AddChar('m');
        return true;
    }
    return false;
}
