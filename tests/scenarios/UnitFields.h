/*
 * Reads the unit headers and a docs page as plain text to find which fields each class declares
 * and which fields the docs name under a heading. kFields pairs each field name with function
 * pointers that compare two units on that field and poison it on one unit. Each entry comes from
 * the F macro, which casts the Unit to the declaring class and dispatches on the field's type
 * through Same, Poison and PoisonWithin. A test can poison the fields of a unit, run a reset or a
 * save round trip, and compare field by field. Fields listed in kFieldRanges are poisoned only
 * within their range, through PoisonInRange.
 */
#pragma once
// Every field the unit headers declare, in one table shared by the tests
// that sort them (the next battle's reset, a saved game's round trip): how
// two units compare in it, and how to set it to a value no freshly made
// unit holds. The fields are named `Class::mName`, as the docs list them.

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "ScenarioPaths.h"
#include "units/Infantry.h"
#include "units/Unit.h"
#include "units/Vehicle.h"

namespace {

// Header and docs paths resolve against the folder two levels above DM_OPERATION_SOURCE_DIR.
inline std::string SourceDir() {
    return std::string(DM_OPERATION_SOURCE_DIR) + "/../..";
}

// A file that cannot be opened yields an empty string rather than an error, so the callers then
// find no fields.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fields a class's body declares (outside its inline functions).
inline std::vector<std::string> DeclaredFields(const std::string& header, const std::string& cls) {
    // The opening pattern needs "class Name" at the start of a line, with a '{' on the same line
    // and no ';' before it, so forward declarations are skipped. A class whose brace sits on the
    // next line is never entered. A name is m followed by a capital letter, optionally with array
    // brackets, and followed by =, ;, , or {. For example, "int32_t mArcA[4] = {0};" yields mArcA,
    // and "bool mA, mB;" yields both names.
    std::vector<std::string> fields;
    std::istringstream in(ReadText(SourceDir() + "/" + header));
    const std::regex opening("^class " + cls + "\\b[^;]*\\{");
    const std::regex name("\\b(m[A-Z]\\w*)\\b(\\s*\\[[^\\]]*\\])*\\s*(=|;|,|\\{)");
    std::string line;
    int depth = 0;
    bool inside = false;
    while (std::getline(in, line)) {
        // The line that opens the class is not searched for fields; depth starts at 1, inside the
        // class body.
        if (!inside) {
            if (std::regex_search(line, opening)) inside = true, depth = 1;
            continue;
        }
        // Text after // is cut off, so names in trailing comments are not collected.
        const std::string code = line.substr(0, line.find("//"));
        // Only lines at the class's own brace level that hold no '(' are searched, which skips
        // function declarations, constructor calls and the bodies of inline functions.
        if (depth == 1 && code.find('(') == std::string::npos)
            for (std::sregex_iterator m(code.begin(), code.end(), name), end; m != end; ++m)
                fields.push_back(cls + "::" + (*m)[1].str());
        // Braces are counted after the line has been searched, so a line that opens an inline body
        // is judged at depth 1. Its '(' excludes it, and the lines after it are skipped until the
        // body closes.
        for (char c : code)
            depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        // Stops at the brace that closes the class, so later classes in the same header are not
        // read.
        if (depth <= 0) break;
    }
    return fields;
}

// The fields named (as `Class::mName`) under one heading of a docs page.
inline std::set<std::string> ListedFields(const std::string& heading, const std::string& page = "docs/operations.md") {
    // The heading must be a whole line of its own after a newline. A heading that is missing, or
    // that sits on the file's first line, gives an empty set.
    const std::string text = ReadText(SourceDir() + "/" + page);
    const size_t start = text.find("\n### " + heading + "\n");
    std::set<std::string> names;
    if (start == std::string::npos) return names;
    // The search starts one character past start so that it skips the heading's own "\n#". The
    // section then runs to the next heading of any level, or to the end of the text.
    size_t end = text.find("\n#", start + 1);
    const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Only backticked names of Unit, Infantry or Vehicle fields count.
    const std::regex field("`((?:Unit|Infantry|Vehicle)::m[A-Z]\\w*)`");
    for (std::sregex_iterator m(part.begin(), part.end(), field), e; m != e; ++m)
        names.insert((*m)[1].str());
    return names;
}

// Same value: a link or a graphic by whether it is there, an array
// element by element.
template <class T> bool Same(const T& a, const T& b) {
    // Arrays are compared element by element through recursion, so arrays of arrays are compared
    // down to single elements.
    if constexpr (std::is_array_v<T>) {
        for (size_t i = 0; i < std::extent_v<T>; ++i)
            if (!Same(a[i], b[i])) return false;
        return true;
    } else if constexpr (std::is_pointer_v<T>) {
        // Links compare only by being null or not, so two units linking to different units still
        // count as the same.
        return (a == nullptr) == (b == nullptr);
    } else if constexpr (std::is_same_v<T, Destination>) {
        return a.mX == b.mX && a.mY == b.mY && a.mZ == b.mZ && a.mOrder == b.mOrder && a.mKind == b.mKind &&
               a.mOnBuildingLevel == b.mOnBuildingLevel && a.mHide == b.mHide;
    } else if constexpr (std::is_same_v<T, OrderPoint>) {
        return a.mX == b.mX && a.mY == b.mY && a.mFlag == b.mFlag;
    } else if constexpr (std::is_same_v<T, KillRecord>) {
        // Kill records compare only through HasKills and VehicleKills.
        return a.HasKills() == b.HasKills() && a.VehicleKills() == b.VehicleKills();
    } else {
        // Every other type needs an operator== of its own.
        return a == b;
    }
}

// A value no freshly made unit holds, for a field a fresh start must reset:
// a flag turned over, a count or a clock moved on, a link to a live unit
// (links of other kinds and records are left as they are).
template <class T> void Poison(T& field, Unit* live) {
    // The handling depends on the type. An enum or a record type matches no branch and is left
    // unchanged, and so is any pointer that is not Unit*.
    if constexpr (std::is_array_v<T>) {
        for (auto& element : field)
            Poison(element, live);
    } else if constexpr (std::is_same_v<T, bool>) {
        field = !field;
    } else if constexpr (std::is_pointer_v<T>) {
        if constexpr (std::is_same_v<T, Unit*>) field = live;
    } else if constexpr (std::is_floating_point_v<T>) {
        // Adding 3.25 gives a change that is exact in binary floating point.
        field = static_cast<T>(field + 3.25);
    } else if constexpr (std::is_arithmetic_v<T>) {
        // The sum is converted back to the field's type, so a uint8_t holding 254 becomes 1.
        field = static_cast<T>(field + 3);
    }
}

// The same within the values the game gives the field, lo..hi: a count
// moved on by one and wrapped, so that a record that holds the field in a
// few bits is tried with a value it can hold. Other fields as Poison.
template <class T> void PoisonWithin(T& field, Unit* live, int32_t lo, int32_t hi) {
    if constexpr (std::is_array_v<T>) {
        for (auto& element : field)
            PoisonWithin(element, live, lo, hi);
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
        // Adding n before the second modulo keeps the result in lo..hi even when the field starts
        // below lo. For 0..3, the value 3 becomes 0, 1 becomes 2, and -1 becomes 0.
        const int32_t n = hi - lo + 1, v = static_cast<int32_t>(field) - lo;
        field = static_cast<T>(lo + ((v + 1) % n + n) % n);
    } else {
        // Bools and enums go to Poison here: a bool is flipped and an enum is left unchanged.
        Poison(field, live);
    }
}

// The fields whose values the game holds within a few bits of the unit's
// record, with those values.
struct FieldRange {
    // name must match the "Class::mName" text that F builds, or the range is ignored.
    const char* name;
    int32_t lo, hi;
};
// The fields listed here are poisoned with PoisonWithin instead of Poison.
const FieldRange kFieldRanges[] = {
    {"Unit::mFitness", 0, 3},     {"Unit::mSetupZone", 0, 7},   {"Unit::mOffMapState", 0, 3},
    {"Unit::mFanatic", 0, 3},     {"Unit::mUnitValueG", 0, 3},  {"Unit::mSpotPhase", 0, 7},
    {"Unit::mAcquisition", 0, 7}, {"Unit::mQueuedDelay", 0, 7},
};

// Every entry comes from F. The function pointers cast the Unit to the class named in the field,
// so a test must use them only on units of the matching kind.
struct Field {
    const char* name;
    UnitType kind; // kUnitInanimate: every unit
    bool (*same)(const Unit&, const Unit&);
    void (*poison)(Unit&, Unit*);
    void (*poisonWithin)(Unit&, Unit*, int32_t lo, int32_t hi);
    // Poisons the field within its range (kFieldRanges), or as `poison`.
    void PoisonInRange(Unit& u, Unit* live) const {
        for (const FieldRange& r : kFieldRanges)
            if (std::string(r.name) == name) return poisonWithin(u, live, r.lo, r.hi);
        poison(u, live);
    }
};

// #C "::" #m builds the name, for example "Unit::mX", and kind follows from which of the three
// classes C is. The lambdas capture nothing, so they convert to the plain function pointers that
// Field holds.
#define F(C, m)                                                                                              \
    Field {                                                                                                  \
#C "::" #m, std::is_same_v < C, Unit> ? kUnitInanimate : std::is_same_v < C,                         \
            Infantry> ? kUnitInfantry : kUnitVehicle,                                                        \
            [](const Unit& a,                                                                                \
               const Unit& b) { return Same(static_cast<const C&>(a).m, static_cast<const C&>(b).m); },      \
            [](Unit& u, Unit* live) { Poison(static_cast<C&>(u).m, live); },                                 \
            [](Unit& u, Unit* live, int32_t lo, int32_t hi) {                                                \
                PoisonWithin(static_cast<C&>(u).m, live, lo, hi);                                            \
            }       \
    }

// clang-format off
const Field kFields[] = {
    F(Unit, mUnitType),
    F(Unit, mSubtype),
    F(Unit, mForce),
    F(Unit, mUniform),
    F(Unit, mSide),
    F(Unit, mPackedID),
    F(Unit, mIndex),
    F(Unit, mLinkID),
    F(Unit, mLinksRolledUp),
    F(Unit, mNameIndex),
    F(Unit, mCustomName),
    F(Unit, mExperience),
    F(Unit, mLeaderSkills),
    F(Unit, mFitness),
    F(Unit, mOperationStatus),
    F(Unit, mX),
    F(Unit, mY),
    F(Unit, mHeading),
    F(Unit, mZ),
    F(Unit, mFloorMarker),
    F(Unit, mGunElevation),
    F(Unit, mGunElevationGoal),
    F(Unit, mPlaybackSpeed),
    F(Unit, mTurnRate),
    F(Unit, mMoveComponentX),
    F(Unit, mMoveComponentY),
    F(Unit, mIsMoving),
    F(Unit, mHasMoved),
    F(Unit, mLookAhead),
    F(Unit, mManeuverTries),
    F(Unit, mManeuverSlice),
    F(Unit, mMoveStamp),
    F(Unit, mKeptGround),
    F(Unit, mKeptGroundX),
    F(Unit, mKeptGroundY),
    F(Unit, mKeptGroundKey),
    F(Unit, mActive),
    F(Unit, mImmobile),
    F(Unit, mDestroyed),
    F(Unit, mTurretDislodged),
    F(Unit, mSurrendered),
    F(Unit, mFreed),
    F(Unit, mExiting),
    F(Unit, mOffMapState),
    F(Unit, mStatusTime),
    F(Unit, mGunKnockedOut),
    F(Unit, mPacketDirty),
    F(Unit, mFanatic),
    F(Unit, mSkipSetup),
    F(Unit, mSetupZone),
    F(Unit, mSelectionMark),
    F(Unit, mMineNew),
    F(Unit, mHidden),
    F(Unit, mAISortScore),
    F(Unit, mLoadNumber),
    F(Unit, mExitMark),
    F(Unit, mUnitFlagH),
    F(Unit, mUnitValueG),
    F(Unit, mCasualties),
    F(Unit, mOldCasualties),
    F(Unit, mHiddenCasualties),
    F(Unit, mCrewLost),
    F(Unit, mSuppression),
    F(Unit, mFatigue),
    F(Unit, mFatigueState),
    F(Unit, mAlertCount),
    F(Unit, mDeafness),
    F(Unit, mTarget),
    F(Unit, mPreviousTarget),
    F(Unit, mOrderedTarget),
    F(Unit, mTargetDead),
    F(Unit, mAreaTarget),
    F(Unit, mAreaTargetX),
    F(Unit, mAreaTargetY),
    F(Unit, mPreviousAreaTarget),
    F(Unit, mPreviousAreaX),
    F(Unit, mPreviousAreaY),
    F(Unit, mTargetLocked),
    F(Unit, mPreviousTargetLocked),
    F(Unit, mAreaFireFlag),
    F(Unit, mTargetFree),
    F(Unit, mSmokeScreen),
    F(Unit, mAmbush),
    F(Unit, mAimAdjust),
    F(Unit, mAimAdjustX),
    F(Unit, mAimAdjustY),
    F(Unit, mShotsAtTarget),
    F(Unit, mAcquisition),
    F(Unit, mLastAcquisition),
    F(Unit, mAimTime),
    F(Unit, mLoadTime),
    F(Unit, mAimPause),
    F(Unit, mHastyFire),
    F(Unit, mRoundPattern),
    F(Unit, mAmmo),
    F(Unit, mAmmoClassInUse),
    F(Unit, mMGTargeting),
    F(Unit, mMGTypeInUse),
    F(Unit, mMGRounds),
    F(Unit, mFiringSignature),
    F(Unit, mHasFired),
    F(Unit, mExtraArtilleryMinutes),
    F(Unit, mMissionLive),
    F(Unit, mTargetChanged),
    F(Unit, mNrWaypoints),
    F(Unit, mWaypoints),
    F(Unit, mOrderPoints),
    F(Unit, mCommandDelay),
    F(Unit, mCarriedDelay),
    F(Unit, mQueuedDelay),
    F(Unit, mPauseCounter),
    F(Unit, mPushed),
    F(Unit, mReplayedOrder),
    F(Unit, mCycleSetting),
    F(Unit, mSetupOrderSetting),
    F(Unit, mTargetKindFlag),
    F(Unit, mHiding),
    F(Unit, mHidingAtStart),
    F(Unit, mCoveredArc),
    F(Unit, mArcKind),
    F(Unit, mArcTurnsWithUnit),
    F(Unit, mArcFirm),
    F(Unit, mArcFlag),
    F(Unit, mArcA),
    F(Unit, mArcB),
    F(Unit, mArcC),
    F(Unit, mArcD),
    F(Unit, mArcFirstIsB),
    F(Unit, mContactLevel),
    F(Unit, mSpotMarker),
    F(Unit, mSpotMarkerGone),
    F(Unit, mMarkerX),
    F(Unit, mMarkerY),
    F(Unit, mSoundOffsetX),
    F(Unit, mSoundOffsetY),
    F(Unit, mSpotClock),
    F(Unit, mSpotPhase),
    F(Unit, mFearClock),
    F(Unit, mRandomStamp),
    F(Unit, mIdentification),
    F(Unit, mHQ),
    F(Unit, mPlatoonHQ),
    F(Unit, mTransport),
    F(Unit, mEmbarkTarget),
    F(Unit, mSibling),
    F(Unit, mSiblingMayRejoin),
    F(Unit, mAbandonedVehicle),
    F(Unit, mIsFirstHalf),
    F(Unit, mSliceCount),
    F(Unit, mAnimation),
    F(Unit, mAnimKeyTime),
    F(Unit, mAnimFrame),
    F(Unit, mKillRecords),
    F(Unit, mFaceIndex),
    F(Unit, mTextureSets),
    F(Unit, mRankPortraits),
    F(Unit, mWeaponPortraits),
    F(Unit, mMarkingTexture),
    F(Unit, mKnowledgePictures),
    F(Unit, mShadingTextures),
    F(Infantry, mSplitNameIndex),
    F(Infantry, mSewerTime),
    F(Infantry, mVulnerable),
    F(Infantry, mDigIn),
    F(Infantry, mOnSkis),
    F(Infantry, mAntitankShots),
    F(Infantry, mExplosives),
    F(Infantry, mGrenades),
    F(Infantry, mTeamSmallArms),
    F(Infantry, mFigureSmallArms),
    F(Infantry, mTeamMen),
    F(Infantry, mRefit),
    F(Infantry, mSavedMissionLive),
    F(Infantry, mSavedRoundPattern),
    F(Infantry, mFOTargetX),
    F(Infantry, mFOTargetY),
    F(Infantry, mFOAimTime),
    F(Infantry, mFOLastErrorX),
    F(Infantry, mFOLastErrorY),
    F(Infantry, mFiringAnimTime),
    F(Infantry, mSecondaryFireTime),
    F(Infantry, mFOErrorX),
    F(Infantry, mFOErrorY),
    F(Infantry, mAntitankWeapon),
    F(Infantry, mMoveSpeed),
    F(Infantry, mFigurePos),
    F(Infantry, mFigureScale),
    F(Infantry, mTookCasualties),
    F(Infantry, mRandomSeed),
    F(Infantry, mRandomHeading),
    F(Infantry, mJitterA),
    F(Infantry, mJitterB),
    F(Infantry, mJitterScale),
    F(Vehicle, mCrewSmallArms),
    F(Vehicle, mUseMainGun),
    F(Vehicle, mKnownClass),
    F(Vehicle, mMistakenType),
    F(Vehicle, mMistakenTypes),
    F(Vehicle, mSmokeWidth),
    F(Vehicle, mArmorFactor),
    F(Vehicle, mDrawGunElevation),
    F(Vehicle, mDrawTurretTilt),
    F(Vehicle, mRandomFractions),
    F(Vehicle, mAnimPhase),
    F(Vehicle, mAnimRate),
    F(Vehicle, mTrackPhase),
    F(Vehicle, mLastAmmoFired),
    F(Vehicle, mAISlot),
    F(Vehicle, mBurning),
    F(Vehicle, mDugIn),
    F(Vehicle, mBogged),
    F(Vehicle, mFlipped),
    F(Vehicle, mLookingAhead),
    F(Vehicle, mManeuverTried),
    F(Vehicle, mMovingAtFlush),
    F(Vehicle, mHullPitch),
    F(Vehicle, mHullRoll),
    F(Vehicle, mDrawnPitch),
    F(Vehicle, mDrawnRoll),
    F(Vehicle, mDustX),
    F(Vehicle, mDustY),
    F(Vehicle, mDustSlice),
    F(Vehicle, mButtoned),
    F(Vehicle, mButtonOrdered),
    F(Vehicle, mButtonDelay),
    F(Vehicle, mCrewShockTime),
    F(Vehicle, mDriverShockTime),
    F(Vehicle, mBailOutCountdown),
    F(Vehicle, mEditorLeaderFlag),
    F(Vehicle, mFearFlagA),
    F(Vehicle, mFearFlagB),
    F(Vehicle, mIsLeader),
    F(Vehicle, mMedicFlag),
    F(Vehicle, mWeaponKnockedOut),
    F(Vehicle, mTurretBearing),
    F(Vehicle, mTurretRate),
    F(Vehicle, mTurretToFront),
    F(Vehicle, mTurretHoldSlices),
    F(Vehicle, mHoldFireSlices),
    F(Vehicle, mHitStamp),
    F(Vehicle, mMGFireValue),
    F(Vehicle, mMGTargetOwnsTarget),
    F(Vehicle, mPassengers),
    F(Vehicle, mCreditUnit),
    F(Vehicle, mButtonChangedThisTurn),
    F(Vehicle, mMoveSoundCountdown),
    F(Vehicle, mSmokeMortarClock),
    F(Vehicle, mNoCasualtyTally),
    F(Vehicle, mStatusNibble),
    F(Vehicle, mShockShown),
    F(Vehicle, mBailOutFlag),
    F(Vehicle, mMGWait),
    F(Vehicle, mHitRecord),
    F(Vehicle, mHitRecordBytes),
    F(Vehicle, mHitRecordSlice),
};
// clang-format on
#undef F

// Fields the comparison cannot reach (not public), each with its reason.
const std::set<std::string> kNotCompared = {
    "Unit::mRecordDamaged", // set only by a read that met a damaged record, which the operation refuses
};

} // namespace
