/*
 * Parses the text form of the game data tables into the fixed-size binary records held by a
 * GameDataSet. FieldsOf describes each table's record as named fields with byte offsets, element
 * counts and scalar kinds, taken from the record structs with offsetof and decltype. TableParser
 * reads the text line by line: a `rows =` line sizes the table, `[default]` sets starting values,
 * and `[n]`, `[a-b placeholder]` or `[n:m]` sections define rows, optionally copied from an
 * earlier row. `field = values` lines are tokenised and written into every row of the current
 * section. ParseTableText feeds one file through a fresh parser and reports `file:line: message`,
 * and ReadTableFiles loads one file per table from a directory.
 */
#include "units/DataText.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <type_traits>
#include <vector>

namespace {

// ------------------------------------------------------------ field layout
enum class Kind : uint8_t { I8, U8, I16, I32, U32, F32, Text };

// One scalar inside an array element. The kind decides how its token is parsed and how many bytes
// are written, and the offset is counted from the start of the element.
struct Member {
    Kind kind;
    uint32_t offset; // within one element
};

// Describes one named column of a record: count elements of stride bytes each, starting at offset.
// Members has one entry at offset 0 for plain numbers and text, or one entry per slash-separated
// part for struct elements. A nonzero textSize marks a text field.
struct Field {
    const char* name;
    uint32_t offset;
    uint32_t count;  // elements
    uint32_t stride; // bytes per element
    uint32_t textSize;
    std::vector<Member> members;
};

// Maps a C++ element type to its Kind at compile time. Any type not listed, such as double or
// uint16_t, stops compilation at the static_assert, so a new record member of such a type needs a
// new Kind first.
template <class E> constexpr Kind KindOf() {
    if constexpr (std::is_same_v<E, char> || std::is_same_v<E, signed char>)
        return Kind::I8;
    else if constexpr (std::is_same_v<E, unsigned char>)
        return Kind::U8;
    else if constexpr (std::is_same_v<E, int16_t>)
        return Kind::I16;
    else if constexpr (std::is_same_v<E, int32_t>)
        return Kind::I32;
    else if constexpr (std::is_same_v<E, uint32_t>)
        return Kind::U32;
    else {
        static_assert(std::is_same_v<E, float>, "field type without a text form");
        return Kind::F32;
    }
}

// A plain field or array of numbers.
template <class A> Field Numbers(const char* name, size_t offset) {
    using E = std::remove_all_extents_t<A>;
    // For an array A the count is the number of elements; for example int16_t[10] gives count 10
    // and stride 2. A scalar gives count 1.
    return Field{name, uint32_t(offset),        uint32_t(sizeof(A) / sizeof(E)), uint32_t(sizeof(E)),
                 0,    {Member{KindOf<E>(), 0}}};
}

// A name held as text of fixed size.
template <class A> Field TextField(const char* name, size_t offset) {
    // The whole char array is one text element, and textSize is its full size. Assign accepts at
    // most textSize - 1 bytes, so a char[20] holds up to 19 characters and always keeps a
    // terminating zero.
    return Field{
        name, uint32_t(offset), 1, uint32_t(sizeof(A)), uint32_t(sizeof(A)), {Member{Kind::Text, 0}}};
}

// An array of small structs, each element written a/b/c.
template <class A> Field Elements(const char* name, size_t offset, std::vector<Member> members) {
    using E = std::remove_all_extents_t<A>;
    // Stride is the size of the element struct, so element e starts at offset + e * stride and
    // each member adds its own offset within the element.
    return Field{name, uint32_t(offset),  uint32_t(sizeof(A) / sizeof(E)), uint32_t(sizeof(E)),
                 0,    std::move(members)};
}

// The member name is stringised, so the key written in the text file is exactly the struct member
// name, for example `mWeight`.
#define NUM(T, f) Numbers<decltype(T::f)>(#f, offsetof(T, f))
#define TEXT(T, f) TextField<decltype(T::f)>(#f, offsetof(T, f))
#define ELEMS(T, f, ...) Elements<decltype(T::f)>(#f, offsetof(T, f), {__VA_ARGS__})
// Offsets here are relative to the element struct E, not to the table record.
#define MEMBER(E, m)                                                                                         \
    Member {                                                                                                 \
        KindOf<decltype(E::m)>(), uint32_t(offsetof(E, m))                                                   \
    }

// Find searches this list linearly, so the order of entries only affects lookup order and not the
// record layout.
std::vector<Field> FieldsOf(GameTable t) {
    switch (t) {
    case kTableVehicleClass: {
        using T = VehicleClassChart;
        return {NUM(T, mNameString), NUM(T, mDrawingClass), NUM(T, mGeneralType)};
    }
    case kTableForceType: {
        using T = ForceTypeChart;
        return {TEXT(T, mName), NUM(T, mUniformRecord), NUM(T, mNation), NUM(T, mRankNameSet), NUM(T, mSkis)};
    }
    case kTableMovementSpeed: {
        using T = MovementSpeedChart;
        return {NUM(T, mExposureClass),    NUM(T, mSuppressionFactor), NUM(T, mSeeksCover),
                NUM(T, mLowProfile),       NUM(T, mFatigueRate),       NUM(T, mFatigueLimit),
                NUM(T, mFatigueCeiling),   NUM(T, mTiredSpeed),        NUM(T, mPaceKind),
                NUM(T, mFireLevel),        NUM(T, mConcealClass),      NUM(T, mHearingFactor),
                NUM(T, mSightFactor),      NUM(T, mEyesFront),         NUM(T, mKeepsOnReplace),
                NUM(T, mSkisAllowed),      NUM(T, mAnimation),         NUM(T, mPoseCode),
                NUM(T, mFiringPose),       NUM(T, mVoiceChance),       NUM(T, mOrderCode),
                NUM(T, mSurrenderedSpeed), NUM(T, mMixable),           NUM(T, mMultiWaypoint),
                NUM(T, mChangeable),       NUM(T, mDelayFactor),       NUM(T, mVoiceType),
                NUM(T, mOrderTextId),      NUM(T, mMoveNoise),         NUM(T, mCrewSightFactor),
                NUM(T, mExposureFigure)};
    }
    case kTableVehicle: {
        using T = VehicleData;
        return {TEXT(T, mName),
                TEXT(T, mShortName),
                NUM(T, mWeight),
                NUM(T, mCrew),
                NUM(T, mLookAlikeType),
                NUM(T, mClass),
                NUM(T, mVoiceClass),
                NUM(T, mMainWeapon),
                NUM(T, mAmmoProfile),
                NUM(T, mMaxRounds),
                NUM(T, mGunReach),
                NUM(T, mOrdnanceValueFlag),
                NUM(T, mTurretKind),
                NUM(T, mGunArc),
                NUM(T, mGunArcClockwise),
                NUM(T, mBowMG),
                NUM(T, mBowMGCount),
                NUM(T, mCoaxMG),
                NUM(T, mCoaxMGCount),
                NUM(T, mCoaxIndependent),
                NUM(T, mFreeMG),
                NUM(T, mFreeMGCount),
                NUM(T, mFreeMGButtoned),
                NUM(T, mMGRounds),
                NUM(T, mFlameFuel),
                NUM(T, mTopSpeed),
                NUM(T, mMobilityClass),
                NUM(T, mPowerFigure),
                NUM(T, mTrackFigure),
                NUM(T, mGroundPressure),
                NUM(T, mHasTurretArmor),
                NUM(T, mArmorQuality),
                ELEMS(T, mArmorPlates, MEMBER(ArmorPlate, mThickness), MEMBER(ArmorPlate, mSlope)),
                NUM(T, mTopArmor),
                NUM(T, mHasHardness),
                NUM(T, mPlateHardness),
                NUM(T, mAddedPlates),
                NUM(T, mSkirtKind),
                NUM(T, mCurvedPlateChance),
                NUM(T, mShockResistance),
                NUM(T, mTurretShape),
                NUM(T, mCupola),
                NUM(T, mGunCount),
                NUM(T, mGoodVision),
                NUM(T, mLongRange),
                NUM(T, mRidersHidden),
                NUM(T, mOptics),
                NUM(T, mSpecialEquipment),
                NUM(T, mExtraValue),
                NUM(T, mExtraValueSteps),
                NUM(T, mExtraStepsOfFive),
                NUM(T, mTransportClass),
                NUM(T, mPassengerSlots),
                NUM(T, mHullFigure),
                NUM(T, mVehicleFlags),
                NUM(T, mSmokeEquipment),
                NUM(T, mTypeDate),
                NUM(T, mVehicleModel),
                NUM(T, mCommandFlag),
                NUM(T, mRarityCodes),
                NUM(T, mRarityRows),
                NUM(T, mRarityIndex)};
    }
    case kTableInfantry: {
        using T = InfantryData;
        return {
            TEXT(T, mName),          TEXT(T, mShortName),     NUM(T, mIsSquad),     NUM(T, mUsesDemoCharge),
            NUM(T, mLeaderRank),     NUM(T, mNrMen),          NUM(T, mHeavyWeapon), NUM(T, mNrTeams),
            NUM(T, mTeamsCanRefill), NUM(T, mTeamSmallArms),  NUM(T, mTeamMen),     NUM(T, mTeamAnimGroup),
            NUM(T, mVolleys),        NUM(T, mBaseLoadTime),   NUM(T, mMaxAmmo),     NUM(T, mSpeedClass),
            NUM(T, mMobility),       NUM(T, mDataDate),       NUM(T, mFlags),       NUM(T, mLoadingWeight),
            NUM(T, mPlatoonMember),  NUM(T, mHEATReference),  NUM(T, mSupply),      NUM(T, mAmmoProfile),
            NUM(T, mNrWeaponSlots),  NUM(T, mTransportClass), NUM(T, mNrTubes),     NUM(T, mRarityIndex),
                NUM(T, mRarityCodes)};
    }
    case kTableWeapon: {
        using T = WeaponData;
        return {NUM(T, mClass),
                NUM(T, mCalibre),
                NUM(T, mBarrelLength),
                ELEMS(T, mAmmo, MEMBER(WeaponAmmo, mType), MEMBER(WeaponAmmo, mVelocity)),
                NUM(T, mNrTubes),
                NUM(T, mVPGrade),
                ELEMS(T, mLoadMix, MEMBER(LoadMix, mAP), MEMBER(LoadMix, mHEAT), MEMBER(LoadMix, mSmoke),
                      MEMBER(LoadMix, mTungsten), MEMBER(LoadMix, mCanister)),
                NUM(T, mArtilleryMode),
                NUM(T, mArtillerySize),
                NUM(T, mFlags),
                NUM(T, mMinRange),
                NUM(T, mMaxRange),
                NUM(T, mFireSound),
                NUM(T, mOrdnanceModel),
                NUM(T, mModelScale),
                NUM(T, mMarkingTexture),
                NUM(T, mATRModel),
                NUM(T, mKillMultiplier),
                NUM(T, mAntiAircraft),
                NUM(T, mPenetrationParameter),
                NUM(T, mCommandLevel),
                NUM(T, mCarriage)};
    }
    case kTableSmallArms: {
        using T = SmallArmsData;
        return {TEXT(T, mName),          NUM(T, mSubstituteAgain), NUM(T, mSoundWeight),
                NUM(T, mFirepower),      NUM(T, mMaxRange),        NUM(T, mAutoClass),
                NUM(T, mSoundClass),     NUM(T, mAntiAircraft),    NUM(T, mMGClass),
                NUM(T, mWeaponKind),     NUM(T, mNrTextures),      NUM(T, mTextures),
                NUM(T, mMarkingTexture), NUM(T, mPictureIndex)};
    }
    case kTableVehicleModel: {
        using T = VehicleModelData;
        using P = CrewPosition;
        return {NUM(T, mEngineSound),
                NUM(T, mOpeningHatches),
                NUM(T, mNrCrewPositions),
                NUM(T, mCrewPose),
                ELEMS(T, mCrewPositions, MEMBER(P, mX), MEMBER(P, mY), MEMBER(P, mZ), MEMBER(P, mHeading),
                      MEMBER(P, mPivotX), MEMBER(P, mPivotY)),
                NUM(T, mSize),
                NUM(T, mShadingClass),
                NUM(T, mTextureSet),
                NUM(T, mMainTexture)};
    }
    case kTableOrdnanceModel: {
        using T = OrdnanceModelData;
        return {NUM(T, mCrewX), NUM(T, mCrewY), NUM(T, mCrewHeight), NUM(T, mTextures)};
    }
    case kTableTOE:
        return {NUM(TOEData, mReserved)};
    case kTableAirplane:
        return {NUM(AirplaneData, mRarityIndex)};
    case kTableUniform: {
        using T = UniformGraphics;
        return {NUM(T, mUniform), NUM(T, mVariantDates), NUM(T, mTextureNumbers)};
    }
    case kTableAmmo: {
        using T = AmmoData;
        return {NUM(T, mClass),    NUM(T, mProjectileKind), NUM(T, mFirstDate),
                NUM(T, mLastDate), NUM(T, mWeight),         NUM(T, mCap),
                NUM(T, mDrag),     NUM(T, mSpecial)};
    }
    case kTableATRModel: {
        using T = ATRModelData;
        return {NUM(T, mLength), NUM(T, mHeight), NUM(T, mTextures)};
    }
    // A table without a case gets no fields. Its text can still carry `rows =` and section lines,
    // but any field assignment fails as an unknown field.
    default:
        return {};
    }
}

#undef NUM
#undef TEXT
#undef ELEMS
#undef MEMBER

// ------------------------------------------------------------ values
// Converts UTF-8 text to the program's Latin-1; false for other characters.
bool ToLatin1(const std::string& in, std::string* out) {
    // Bytes below 0x80 pass unchanged. Only two-byte sequences led by 0xC2 or 0xC3 are accepted;
    // these cover code points 0x80 to 0xFF, which equal their Latin-1 byte. For example C3 A9
    // gives (3 << 6) | 0x29 = 0xE9.
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        const unsigned char c = in[i];
        if (c < 0x80) {
            out->push_back(char(c));
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < in.size()) {
            const unsigned char d = in[++i];
            // The second byte must be a continuation byte (10xxxxxx). A lead byte at the very end
            // of the input falls through to the final else and fails.
            if ((d & 0xC0) != 0x80) return false;
            out->push_back(char(((c & 0x03) << 6) | (d & 0x3F)));
        } else {
            return false;
        }
    }
    return true;
}

// Parses tok as the given kind and writes its raw bytes at `at` with memcpy. On failure it sets
// *why and leaves the bytes at `at` unchanged.
bool StoreNumber(Kind kind, const std::string& tok, uint8_t* at, std::string* why) {
    // strtof and strtoll only set errno on error, so it is cleared first to make the later check
    // meaningful.
    errno = 0;
    char* end = nullptr;
    if (kind == Kind::F32) {
        const float f = std::strtof(tok.c_str(), &end);
        // Rejects an empty token, trailing characters, a range error and infinity or NaN, so
        // `1.5x` or `inf` fail.
        if (end == tok.c_str() || *end || errno || !std::isfinite(f)) {
            *why = "keine Zahl: " + tok;
            return false;
        }
        std::memcpy(at, &f, sizeof f);
        return true;
    }
    // Decimal as written (leading zeros are no octal); hexadecimal only with
    // its 0x prefix, as the flag columns are written.
    const size_t digits = tok.size() > 0 && (tok[0] == '-' || tok[0] == '+') ? 1 : 0;
    const bool hex =
        tok.size() > digits + 2 && tok[digits] == '0' && (tok[digits + 1] == 'x' || tok[digits + 1] == 'X');
    const long long v = std::strtoll(tok.c_str(), &end, hex ? 16 : 10);
    if (end == tok.c_str() || *end || errno) {
        *why = "keine ganze Zahl: " + tok;
        return false;
    }
    // Each kind's bounds match its storage width. The default case covers U32, since F32 has
    // already returned and text never reaches this function.
    long long lo = 0, hi = 0;
    switch (kind) {
    case Kind::I8:
        lo = -128;
        hi = 127;
        break;
    case Kind::U8:
        lo = 0;
        hi = 255;
        break;
    case Kind::I16:
        lo = -32768;
        hi = 32767;
        break;
    case Kind::I32:
        lo = INT32_MIN;
        hi = INT32_MAX;
        break;
    default:
        lo = 0;
        hi = UINT32_MAX;
        break;
    }
    if (v < lo || v > hi) {
        *why = "Zahl ausserhalb des Feldes: " + tok;
        return false;
    }
    switch (kind) {
    case Kind::I8:
    case Kind::U8: {
        // I8 and U8 share this branch because, after the range check, the low byte holds the same
        // bits, for example -1 is stored as 0xFF.
        const uint8_t b = uint8_t(v);
        std::memcpy(at, &b, 1);
        break;
    }
    case Kind::I16: {
        const int16_t s = int16_t(v);
        std::memcpy(at, &s, 2);
        break;
    }
    case Kind::I32: {
        const int32_t l = int32_t(v);
        std::memcpy(at, &l, 4);
        break;
    }
    default: {
        const uint32_t u = uint32_t(v);
        std::memcpy(at, &u, 4);
        break;
    }
    }
    return true;
}

// Splits a value list into tokens; a quoted string is one token (with quotes).
bool Tokenise(const std::string& s, std::vector<std::string>* out, std::string* why) {
    // Quotes have no escape: a quoted token ends at the next quote, and whitespace inside the
    // quotes is kept. For example `"Tiger I" 5` yields the tokens `"Tiger I"` and `5`.
    size_t i = 0;
    while (i < s.size()) {
        if (isspace((unsigned char)s[i])) {
            ++i;
            continue;
        }
        if (s[i] == '"') {
            const size_t close = s.find('"', i + 1);
            if (close == std::string::npos) {
                *why = "Text ohne schliessendes \"";
                return false;
            }
            out->push_back(s.substr(i, close - i + 1));
            i = close + 1;
            continue;
        }
        size_t j = i;
        while (j < s.size() && !isspace((unsigned char)s[j]))
            ++j;
        out->push_back(s.substr(i, j - i));
        i = j;
    }
    return true;
}

// Writes one field's value into a single record. On failure the parse stops with *why set, though
// bytes of this field may already have changed.
bool Assign(const Field& f, const std::string& value, uint8_t* record, std::string* why) {
    std::vector<std::string> toks;
    if (!Tokenise(value, &toks, why)) return false;
    if (f.members[0].kind == Kind::Text) {
        std::string text;
        // A text field takes exactly one quoted token. Tokenise guarantees that a token starting
        // with a quote also ends with one, so stripping the first and last character leaves the
        // text.
        if (toks.size() != 1 || toks[0].size() < 2 || toks[0][0] != '"') {
            *why = std::string(f.name) + " braucht einen Text in \"\"";
            return false;
        }
        if (!ToLatin1(toks[0].substr(1, toks[0].size() - 2), &text) || text.size() >= f.textSize) {
            *why = std::string(f.name) + ": Text zu lang oder mit fremden Zeichen";
            return false;
        }
        // The whole buffer is zeroed before copying, so a shorter new text leaves no bytes of the
        // default or template value behind.
        std::memset(record + f.offset, 0, f.textSize);
        std::memcpy(record + f.offset, text.data(), text.size());
        return true;
    }
    // Between one and count elements may be given, separated by whitespace.
    if (toks.empty() || toks.size() > f.count) {
        *why = std::string(f.name) + ": " + std::to_string(toks.size()) + " Werte, erlaubt 1.." +
               std::to_string(f.count);
        return false;
    }
    // All count elements are zeroed first, so elements not listed become zero rather than keeping
    // their default or template values.
    std::memset(record + f.offset, 0, size_t(f.count) * f.stride);
    for (size_t e = 0; e < toks.size(); ++e) {
        std::vector<std::string> parts;
        std::stringstream ss(toks[e]);
        // Splits an element such as `50/30` into its member parts. std::getline drops a trailing
        // empty part, so `50/` has one part and fails the count check, while `/30` gives an empty
        // first part that fails in StoreNumber.
        for (std::string p; std::getline(ss, p, '/');)
            parts.push_back(p);
        if (parts.size() != f.members.size()) {
            *why = std::string(f.name) + ": Element " + toks[e] + " braucht " +
                   std::to_string(f.members.size()) + " Teile";
            return false;
        }
        for (size_t m = 0; m < parts.size(); ++m) {
            // For example, element 2 of a field at offset 40 with stride 8 and a member at offset
            // 4 is written at byte 40 + 16 + 4 = 60 of the record.
            uint8_t* at = record + f.offset + e * f.stride + f.members[m].offset;
            if (!StoreNumber(f.members[m].kind, parts[m], at, why)) return false;
        }
    }
    return true;
}

// isspace also matches '\r', so lines from files with CRLF endings lose the carriage return here.
std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && isspace((unsigned char)s[a]))
        ++a;
    while (b > a && isspace((unsigned char)s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// Removes a '#' comment that is not inside quotes.
std::string StripComment(const std::string& line) {
    // The quote state toggles on each `"`, so a `#` inside a quoted text stays part of the value.
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// Accepts only a whole non-negative decimal number after trimming. Empty text, trailing characters
// or overflow return false and leave *out unchanged.
bool ParseIndex(const std::string& s, long* out) {
    const std::string t = Trim(s);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (t.empty() || *end || errno || v < 0) return false;
    *out = v;
    return true;
}

// ------------------------------------------------------------ parser
class TableParser {
public:
    // The default record starts as all zero bytes of the table's record size. It is the base for
    // every row unless a `[default]` section or a template row changes it.
    TableParser(GameTable t, GameDataSet* set) : mTable(t), mSet(set), mFields(FieldsOf(t)) {
        mDefault.assign(kTableRecordSize[t], 0);
    }

    // Handles one raw line: it ignores blank and comment-only lines, passes sections to Section
    // and `rows =` to Rows, and treats everything else as `name = value`. The `rows` key is
    // checked before the field lookup, so it never reaches Find.
    bool Line(const std::string& raw, std::string* why) {
        const std::string line = Trim(StripComment(raw));
        if (line.empty()) return true;
        if (line[0] == '[') return Section(line, why);
        const size_t eq = line.find('=');
        if (eq == std::string::npos) {
            *why = "Zeile ohne '='";
            return false;
        }
        const std::string name = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (name == "rows") return Rows(value, why);
        const Field* f = Find(name);
        if (!f) {
            *why = "unbekanntes Feld " + name;
            return false;
        }
        // A field line needs an open section, either `[default]` or a row section that has set
        // mTargets.
        if (mTargets.empty() && !mInDefault) {
            *why = "Zuweisung vor dem ersten Abschnitt";
            return false;
        }
        // A second value for a field in one section would silently win.
        for (const Field* done : mAssigned)
            if (done == f) {
                *why = "Feld " + name + " doppelt im Abschnitt";
                return false;
            }
        // The duplicate check covers only the current section, because Section clears mAssigned.
        mAssigned.push_back(f);
        // Inside `[default]` only the default record changes. Rows defined later copy it, and rows
        // already defined are not affected.
        if (mInDefault) return Assign(*f, value, mDefault.data(), why);
        // In a range section the same value goes into every row of the range.
        for (long r : mTargets)
            if (!Assign(*f, value, Row(r), why)) return false;
        return true;
    }

    // Runs after the last line. With rows = 0 it succeeds with no sections at all, and otherwise
    // each row from 0 to rows - 1 must have appeared in some section.
    bool Finish(std::string* why) {
        if (mRows < 0) {
            *why = "'rows =' fehlt";
            return false;
        }
        for (long r = 0; r < mRows; ++r)
            if (!mDefined[r]) {
                *why = "Zeile " + std::to_string(r) + " fehlt";
                return false;
            }
        return true;
    }

private:
    const Field* Find(const std::string& name) const {
        for (const Field& f : mFields)
            if (name == f.name) return &f;
        return nullptr;
    }

    // The pointer is valid only after Rows has called Resize. Every caller either runs after Rows
    // or has already checked r against mRows.
    uint8_t* Row(long r) { return mSet->Bytes(mTable) + size_t(r) * kTableRecordSize[mTable]; }

    // `rows =` may appear only once and must be a non-negative integer no larger than 100000. The
    // table is resized at once, and every row starts as undefined.
    bool Rows(const std::string& value, std::string* why) {
        long n = 0;
        if (mRows >= 0 || !ParseIndex(value, &n) || n > 100000) {
            *why = "'rows =' falsch oder doppelt";
            return false;
        }
        mRows = n;
        mSet->Resize(mTable, int32_t(n));
        mDefined.assign(n, false);
        return true;
    }

    // Copies the section's base record into row r, marks it defined and adds it to the current
    // targets. A row may be defined only once in a file.
    bool Define(long r, const uint8_t* from, std::string* why) {
        if (r >= mRows) {
            *why = "Zeile " + std::to_string(r) + " jenseits von rows = " + std::to_string(mRows);
            return false;
        }
        if (mDefined[r]) {
            *why = "Zeile " + std::to_string(r) + " doppelt";
            return false;
        }
        std::memcpy(Row(r), from, kTableRecordSize[mTable]);
        mDefined[r] = true;
        mTargets.push_back(r);
        return true;
    }

    // The per-section state is reset before the header is checked, so after a failed header no
    // previous targets remain.
    bool Section(const std::string& line, std::string* why) {
        if (line.back() != ']') {
            *why = "Abschnitt ohne ']'";
            return false;
        }
        std::string body = Trim(line.substr(1, line.size() - 2));
        mTargets.clear();
        mAssigned.clear();
        mInDefault = false;
        // `[default]` may appear several times before the first row section. Because mAssigned is
        // cleared, a later one can set a field again.
        if (body == "default") {
            if (mAnyRow) {
                *why = "[default] nach der ersten Zeile";
                return false;
            }
            mInDefault = true;
            return true;
        }
        // Row sections need `rows =` first, because Define checks row numbers against mRows and
        // writes into the resized table.
        if (mRows < 0) {
            *why = "'rows =' muss vor der ersten Zeile stehen";
            return false;
        }
        mAnyRow = true;
        std::vector<uint8_t> base = mDefault;
        const size_t colon = body.find(':');
        // A `:m` suffix makes row m the template. Row m must already be defined, and its current
        // bytes, including values assigned so far, replace the default. For example `[7:3]` starts
        // row 7 as a copy of row 3.
        if (colon != std::string::npos) {
            long from = 0;
            if (!ParseIndex(body.substr(colon + 1), &from) || from >= mRows || !mDefined[from]) {
                *why = "Vorlage fehlt: " + body;
                return false;
            }
            const uint8_t* src = Row(from);
            base.assign(src, src + kTableRecordSize[mTable]);
            body = Trim(body.substr(0, colon));
        }
        bool placeholder = false;
        // Text from `placeholder` onward is dropped from the body. The word only decides whether a
        // dash range is allowed, so `[5 placeholder]` behaves like `[5]`.
        const size_t word = body.find("placeholder");
        if (word != std::string::npos) {
            placeholder = true;
            body = Trim(body.substr(0, word));
        }
        long first = 0, last = 0;
        const size_t dash = body.find('-');
        // A range such as `[10-19 placeholder]` defines rows 10 to 19 from one base. It can also
        // take a template, as in `[10-12 placeholder:3]`.
        if (dash == std::string::npos) {
            if (!ParseIndex(body, &first)) {
                *why = "Zeilennummer falsch: " + body;
                return false;
            }
            last = first;
        } else if (!placeholder || !ParseIndex(body.substr(0, dash), &first) ||
                   !ParseIndex(body.substr(dash + 1), &last) || last < first) {
            *why = "Bereich nur als [a-b placeholder]: " + body;
            return false;
        }
        // Rows are defined in order, so if a row in the range is a duplicate or beyond rows, the
        // rows before it have already been defined when the error is returned.
        for (long r = first; r <= last; ++r)
            if (!Define(r, base.data(), why)) return false;
        return true;
    }

    GameTable mTable;
    GameDataSet* mSet;
    // The list returned by FieldsOf; Find returns pointers into it, which are stored in mAssigned.
    std::vector<Field> mFields;
    std::vector<uint8_t> mDefault;
    // One flag per row, sized by Rows and checked by Define, by template lookup and by Finish.
    std::vector<bool> mDefined;
    // The rows of the current row section. It is empty in `[default]` and before the first
    // section.
    std::vector<long> mTargets;
    std::vector<const Field*> mAssigned; // fields given in the current section
    // -1 until a `rows =` line is read.
    long mRows = -1;
    bool mInDefault = false;
    // Set once the first row section is seen; after that a `[default]` section is rejected.
    bool mAnyRow = false;
};

} // namespace

// Each call uses a fresh parser, so rows, defaults and definitions never carry over between
// tables. Lines are counted from 1 for the error text. Errors found by Finish have no line number
// because they concern the file as a whole.
bool ParseTableText(const std::string& text, const std::string& fileName, GameTable t, GameDataSet* set,
                    std::string* error) {
    TableParser parser(t, set);
    std::stringstream in(text);
    std::string line, why;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!parser.Line(line, &why)) {
            *error = fileName + ":" + std::to_string(number) + ": " + why;
            return false;
        }
    }
    if (!parser.Finish(&why)) {
        *error = fileName + ": " + why;
        return false;
    }
    return true;
}

// Loads tables in index order from `dir/<table name>.txt` and stops at the first unreadable or
// invalid file. Tables loaded before that point stay in the set.
bool ReadTableFiles(const std::string& dir, GameDataSet* set, std::string* error) {
    for (int i = 0; i < kTableCount; ++i) {
        const GameTable t = static_cast<GameTable>(i);
        const std::string path = dir + "/" + GameTableName(t) + ".txt";
        // Binary mode passes the bytes unchanged to the parser, which relies on ToLatin1 for
        // non-ASCII text and on Trim for a trailing '\r'.
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            *error = path + ": nicht lesbar";
            return false;
        }
        std::stringstream text;
        text << file.rdbuf();
        if (!ParseTableText(text.str(), path, t, set, error)) return false;
    }
    return true;
}
