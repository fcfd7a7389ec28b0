// The Unit part of a unit record in scenario and saved-game files, and the
// upkeep of the links between units across files and copies.

#include <algorithm>
#include <cstdint>

#include "battle/Battle.h"
#include "battle/BattleMap.h"
#include "battle/ScenarioCore.h"
#include "battle/UnitID.h"
#include "engine/GFile.h"
#include "engine/GGroup.h"
#include "engine/GString.h"
#include "units/Functions.h"
#include "units/Infantry.h"
#include "units/Unit.h"
#include "units/Vehicle.h"
#include "units/UnitGeometry.h"

namespace {

// Bytes in each record's tail, from the target-bound byte on. The five used bytes (three chars and
// one short) are followed by 43 zeros. One length byte comes after them, outside this count.
constexpr int32_t kReservedTail = 48;
// Limit for the ammunition counts in WriteUnitPart. A count above it is stored as 65536 minus
// itself, so it never reads back as a negative short.
constexpr uint16_t kMaxRoundsInFile = 32768; // higher counts read as negatives

// Sets one bit when the flag holds, e.g. FlagBits(true, 3) gives 8; a false flag gives 0.
int8_t FlagBits(bool flag, int32_t bit) {
    return flag ? static_cast<int8_t>(1 << bit) : 0;
}

// Masks before shifting, so a value too wide for its field loses its high bits: Field(18, 4, 0xF)
// keeps 2 and gives 0x20.
uint8_t Field(int32_t value, int32_t shift, int32_t mask) {
    return static_cast<uint8_t>((value & mask) << shift);
}

// Inverse of Field for a value that fit its mask: Take(0x25, 4, 0xF) gives 2.
int32_t Take(uint8_t byte, int32_t shift, int32_t mask) {
    return (byte >> shift) & mask;
}

// Memory keeps command, combat, morale, stealth from bit 0; the file keeps
// them from bit 7 down. The swap of the four 2-bit fields is its own inverse.
uint8_t SwapLeaderFields(uint8_t v) {
    // Example: 0x01 (command 1) becomes 0x40. Swapping 0x40 again gives 0x01, so the writer and
    // the reader share this one function.
    return static_cast<uint8_t>(((v & 0x03) << 6) | ((v & 0x0C) << 2) | ((v & 0x30) >> 2) |
                                ((v & 0xC0) >> 6));
}

} // namespace

// A unit's record holds only the Unit part written by WriteUnitPart.
void Unit::Write(GFile* file) {
    WriteUnitPart(file);
}

void Unit::Read(GFile* file) {
    // A false result comes from a waypoint count above kMaxWaypoints, a kill record that fails, or
    // a failed file. The flag keeps that outcome, and fields after an early stop keep their former
    // values.
    mRecordDamaged = !ReadUnitPart(file);
}

// Rounds the fields in memory to the values a write and a fresh read would give, without touching
// a file. Fields stored as plain floats or whole numbers are left alone. Only one of the subclass
// steps runs, or none.
void Unit::SettleAsSaved() {
    // As WriteUnitPart stores them and ReadUnitPart takes them.
    mHeading = Clamp360(mHeading);
    // The same wrap as in WriteUnitPart, so a heading within half a step of 360 settles to 0.
    mHeading = mHeading * 90.0f + 0.5f >= 32400.0f ? 0.0f : GFile::FixedAsStored(mHeading, 90.0f);
    mZ = GFile::FixedAsStored(mZ, 10000.0f);
    float suppression = mSuppression < 0.0f ? 0.0f : mSuppression;
    if (suppression > static_cast<float>(kMaxSuppression)) suppression = static_cast<float>(kMaxSuppression);
    // Clamped again after rounding because rounding may pass kMaxSuppression, and ReadUnitPart
    // clamps after reading.
    mSuppression = std::clamp(GFile::FixedAsStored(suppression, 10.0f), 0.0f, static_cast<float>(kMaxSuppression));
    mCommandDelay = GFile::FixedAsStored(mCommandDelay, 20.0f);
    mCarriedDelay = GFile::FixedAsStored(mCarriedDelay, 20.0f);
    mFatigue = GFile::FixedAsStored(mFatigue, 10.0f);
    mPlaybackSpeed = GFile::FixedAsStored(mPlaybackSpeed, 7500.0f);
    mTurnRate = GFile::FixedAsStored(mTurnRate, 1000.0f);
    mAimPause = GFile::FixedAsStored(mAimPause, 500.0f);
    mLoadTime = GFile::FixedAsStored(mLoadTime, 50.0f);
    // Only units with ordnance carry gun elevations in the record; both the writer and the reader
    // use the same test.
    if (HasOrdnance(false, false)) {
        mGunElevation = GFile::FixedAsStored(mGunElevation, 200.0f);
        mGunElevationGoal = GFile::FixedAsStored(mGunElevationGoal, 200.0f);
    }
    // The record keeps no animation: a loaded unit starts from none.
    ResetAnimTrax();
    // Nor the halt counter: a carrier halted to drop its passengers counts
    // as stopped for the rest of that turn only.
    mPauseCounter = 0;
    // The Vehicle test comes first, so a unit that is a Vehicle never takes the infantry step.
    if (auto* vehicle = dynamic_cast<Vehicle*>(this))
        vehicle->SettleVehiclePart();
    else if (auto* infantry = dynamic_cast<Infantry*>(this))
        infantry->SettleInfantryPart();
}

void Unit::WriteUnitPart(GFile* file) {
    // During setup the delay is zeroed in memory as well as in the file, so writing changes the
    // unit.
    if (gBattle && gBattle->mSetupPhase) mCommandDelay = 0.0f;
    // Both counts must fit four bits: 20 casualties write as 15 and -2 as 0.
    int32_t casualties = mCasualties < 0 ? 0 : (mCasualties > 15 ? 15 : mCasualties);
    int32_t old = mOldCasualties < 0 ? 0 : (mOldCasualties > 15 ? 15 : mOldCasualties);

    file->NameField("kind");
    // ReadUnitPart never reads this byte. It starts at the state bits, so the file must already be
    // past the kind when it is called.
    file->WriteChar(static_cast<int8_t>(mUnitType));
    file->NameField("state bits (active, immobile, area target, locked, hiding, round pattern, arc, exit mark)");
    // The bit order must match the masks 0x80 down to 0x01 in ReadUnitPart.
    file->WriteChar(static_cast<int8_t>(FlagBits(mActive, 7) | FlagBits(mImmobile, 6) |
                                        FlagBits(mAreaTarget, 5) | FlagBits(mTargetLocked, 4) |
                                        FlagBits(mHiding, 3) | FlagBits(mRoundPattern, 2) |
                                        FlagBits(mArcKind, 1) | FlagBits(mExitMark, 0)));
    file->NameField("casualties, target dead, queued delay");
    // The queued delay keeps only its low three bits.
    file->WriteChar(static_cast<int8_t>(Field(casualties, 4, 0xF) | FlagBits(mTargetDead, 3) |
                                        Field(mQueuedDelay, 0, 7)));
    file->NameField("experience, ammunition class");
    file->WriteChar(static_cast<int8_t>(Field(mExperience, 4, 0xF) | Field(mAmmoClassInUse, 0, 0xF)));
    file->NameField("spot marker, side, set-up zone, contact level");
    // Any nonzero side is stored as 1. A set-up zone outside 0 to 7 is stored as 7, so -1 reads
    // back as 7.
    file->WriteChar(static_cast<int8_t>(FlagBits(mSpotMarker, 7) | FlagBits(mSide != 0, 6) |
                                        Field(mSetupZone < 0 || mSetupZone > 7 ? 7 : mSetupZone, 3, 7) |
                                        Field(mContactLevel, 0, 7)));
    file->NameField("off-map state, fatigue state, acquisition");
    // The off-map state has two bits; fatigue state and acquisition have three each.
    file->WriteChar(static_cast<int8_t>(Field(mOffMapState, 6, 3) | Field(mFatigueState, 3, 7) |
                                        Field(mAcquisition, 0, 7)));
    file->NameField("exiting, value G, spot marker gone, moving, spot phase");
    file->WriteChar(static_cast<int8_t>(FlagBits(mExiting, 7) | Field(mUnitValueG, 5, 3) |
                                        FlagBits(mSpotMarkerGone, 4) | FlagBits(mIsMoving, 3) |
                                        Field(mSpotPhase, 0, 7)));
    file->NameField("fired, gun knocked out, fanatic, old casualties");
    file->WriteChar(static_cast<int8_t>(FlagBits(mHasFired, 7) | FlagBits(mGunKnockedOut, 6) |
                                        Field(mFanatic, 4, 3) | Field(old, 0, 0xF)));
    file->NameField("x");
    file->WriteFloat(mX);
    file->NameField("y");
    file->WriteFloat(mY);
    mHeading = Clamp360(mHeading);
    // Within half a step of a whole turn the heading would store as 360,
    // which reads back as a heading that stores as 0: it is stored as 0.
    file->NameField("heading");
    // Example: 359.995 × 90 + 0.5 = 32400.05, which is at least 32400 (360 × 90), so 0 is written.
    // At 359.99 the sum is 32399.6 and the heading is written as is.
    file->WriteFixed(mHeading * 90.0f + 0.5f >= 32400.0f ? 0.0f : mHeading, 90.0f);
    file->NameField("z");
    file->WriteFixed(mZ, 10000.0f);
    // Suppression and rounds are written as the reader will take them (it
    // clamps suppression and reads a count above 32768 as a negative one,
    // which it turns round), so that a record read and written again keeps
    // its bytes.
    float suppression = mSuppression < 0.0f ? 0.0f : mSuppression;
    if (suppression > static_cast<float>(kMaxSuppression)) suppression = static_cast<float>(kMaxSuppression);
    file->NameField("suppression");
    // Example: a suppression of -3 is written as 0, and one above kMaxSuppression as
    // kMaxSuppression.
    file->WriteFixed(suppression, 10.0f);
    file->NameField("ammunition");
    for (uint16_t rounds : mAmmo)
        file->WriteShort(static_cast<int16_t>(rounds > kMaxRoundsInFile ? 65536u - rounds : rounds));
    file->NameField("command delay");
    file->WriteFixed(mCommandDelay, 20.0f);
    file->NameField("carried delay");
    file->WriteFixed(mCarriedDelay, 20.0f);
    // The reader decides whether these fields exist from flag bits it has already unpacked. That
    // is why the packed bytes must come before every conditional field.
    if (mSpotMarker) {
        file->NameField("spot marker x");
        file->WriteFloat(mMarkerX);
        file->NameField("spot marker y");
        file->WriteFloat(mMarkerY);
    }
    // Sound offsets exist only at contact levels 0 and 1; at other levels the reader sets them to
    // zero.
    if (mContactLevel == 0 || mContactLevel == 1) {
        file->NameField("sound offset x");
        file->WriteChar(mSoundOffsetX);
        file->NameField("sound offset y");
        file->WriteChar(mSoundOffsetY);
    }
    file->NameField("firing signature");
    file->WriteShort(static_cast<int16_t>(mFiringSignature));
    file->NameField("force");
    file->WriteChar(static_cast<int8_t>(mForce));
    // Minutes the player added to an observer's fire mission (order 41).
    file->NameField("extra artillery minutes");
    // The minutes are clamped on write and again on read, to 0 through kMaxExtraArtilleryMinutes.
    file->WriteChar(static_cast<int8_t>(std::clamp(mExtraArtilleryMinutes, 0, kMaxExtraArtilleryMinutes)));
    file->NameField("fatigue");
    file->WriteFixed(mFatigue, 10.0f);
    file->NameField("subtype");
    file->WriteShort(static_cast<int16_t>(mSubtype));
    if (mAreaTarget) {
        file->NameField("area target");
        file->WriteFloat(mAreaTargetX);
        file->WriteFloat(mAreaTargetY);
    }
    // Coded as 0 for none, 1 for a previous area and 2 for a previous area that was locked. A lock
    // without a previous area is not kept.
    int8_t previous = mPreviousAreaTarget ? (mPreviousTargetLocked ? 2 : 1) : 0;
    file->NameField("previous area target");
    file->WriteChar(previous);
    if (previous) {
        file->WriteFloat(mPreviousAreaX);
        file->WriteFloat(mPreviousAreaY);
    }
    file->NameField("packed id");
    file->WriteLong(mPackedID);
    file->NameField("index");
    file->WriteShort(static_cast<int16_t>(mIndex));
    file->NameField("alert count");
    file->WriteShort(mAlertCount);
    file->NameField("playback speed");
    file->WriteFixed(mPlaybackSpeed, 7500.0f);
    file->NameField("turn rate");
    file->WriteFixed(mTurnRate, 1000.0f);
    file->NameField("aim pause");
    file->WriteFixed(mAimPause, 500.0f);
    file->NameField("aim time");
    file->WriteFloat(mAimTime);
    file->NameField("load time");
    file->WriteFixed(mLoadTime, 50.0f);
    file->NameField("spot clock");
    file->WriteShort(static_cast<int16_t>(mSpotClock));
    file->NameField("fear clock");
    file->WriteShort(static_cast<int16_t>(mFearClock));
    // An index of -1 with no custom name would make the reader expect a string, so it is stored as
    // 0.
    int16_t nameIndex = (mNameIndex == -1 && !mCustomName) ? 0 : mNameIndex;
    file->NameField("name");
    file->WriteShort(nameIndex);
    // The custom name follows the index directly; the reader allocates a fresh GString15 for it.
    if (nameIndex == -1) mCustomName->Write(file);
    if (HasOrdnance(false, false)) {
        file->NameField("gun elevation");
        file->WriteFixed(mGunElevation, 200.0f);
        file->NameField("gun elevation goal");
        file->WriteFixed(mGunElevationGoal, 200.0f);
    }
    file->NameField("waypoints");
    WriteWaypoints(file);
    file->NameField("links");
    WriteLinks(file);
    file->NameField("kill records");
    // Two kill records in a row; ReadUnitPart stops if either fails.
    mKillRecords[0].Write(file);
    mKillRecords[1].Write(file);
    file->NameField("status time");
    file->WriteLong(mStatusTime);
    file->NameField("leader skills");
    file->WriteChar(static_cast<int8_t>(SwapLeaderFields(mLeaderSkills)));
    file->NameField("covered arc");
    // A nonzero byte means the six arc fields follow. The floats go in the order A, C, B, D, which
    // ReadUnitPart repeats.
    file->WriteChar(mCoveredArc ? 1 : 0);
    if (mCoveredArc) {
        file->WriteChar(mArcFirm ? 1 : 0);
        file->WriteChar(mArcTurnsWithUnit ? 1 : 0);
        file->WriteFloat(mArcA);
        file->WriteFloat(mArcC);
        file->WriteFloat(mArcB);
        file->WriteFloat(mArcD);
    }
    file->NameField("flag H");
    file->WriteChar(mUnitFlagH ? 1 : 0);
    file->NameField("last acquisition");
    file->WriteChar(mLastAcquisition);
    // The first reserved byte marks a unit bound by a target order: a record
    // written before it existed reads as free.
    file->NameField("target bound");
    // Stored inverted so that the zeros of older records read as free.
    file->WriteChar(mTargetFree ? 0 : 1);
    // Then the losses the enemy did not see (0 in older records).
    file->NameField("hidden casualties");
    file->WriteShort(mHiddenCasualties);
    // Then whether it hid from the start of the last action phase, which the
    // panel shows (0 in older records).
    file->NameField("hiding at start");
    file->WriteChar(mHidingAtStart ? 1 : 0);
    // Then whether the area target is to be fired at with smoke (0 in older
    // records).
    file->NameField("smoke at the area target");
    file->WriteChar(mAreaFireFlag ? 1 : 0);
    file->NameField("reserved");
    // 43 zeros and then a length byte of 0. ReadUnitPart skips the zeros and then as many bytes as
    // the length byte says.
    file->WriteZeros(kReservedTail - 5);
    file->WriteChar(0);
}

void Unit::WriteWaypoints(GFile* file) {
    // The count is clamped to 0 through kMaxWaypoints so that it fits the single count byte.
    int32_t n = mNrWaypoints < 0 ? 0 : (mNrWaypoints > kMaxWaypoints ? kMaxWaypoints : mNrWaypoints);
    file->WriteChar(static_cast<int8_t>(n));
    // Written from the last waypoint down. ReadWaypoints also fills from n - 1 down, so every
    // index gets its own point back.
    for (int32_t i = n - 1; i >= 0; --i) {
        const Destination& w = mWaypoints[i];
        file->WriteFloat(w.mX);
        file->WriteFloat(w.mY);
        // The order takes the upper five bits and kind + 1 the lower three, so kind -1 is stored
        // as 0. Example: order 5 and kind 0 give 0x29.
        file->WriteChar(static_cast<int8_t>(((w.mOrder & 0x1F) << 3) | ((w.mKind + 1) & 7)));
        file->WriteChar(static_cast<int8_t>((w.mOnBuildingLevel ? 0x02 : 0) | (w.mHide ? 0x01 : 0)));
        const OrderPoint& p = mOrderPoints[i];
        file->WriteFloat(p.mX);
        file->WriteFloat(p.mY);
        // Each waypoint is followed by the order point at the same index.
        file->WriteChar(p.mFlag ? 1 : 0);
    }
}

// ReadLinks must read the five links in this same order.
void Unit::WriteLinks(GFile* file) {
    WriteUnitID(file, mTarget);
    WriteUnitID(file, mOrderedTarget);
    WriteUnitID(file, mPreviousTarget);
    WriteUnitID(file, mHQ);
    WriteUnitID(file, mPlatoonHQ);
}

// Reads the fields in the writer's order, starting after the kind byte. It then repairs values
// that only make sense together: casualties against the unit's men, and ammunition against the
// date.
bool Unit::ReadUnitPart(GFile* file) {
    uint8_t b = static_cast<uint8_t>(file->ReadChar());
    mActive = b & 0x80;
    mImmobile = b & 0x40;
    mAreaTarget = b & 0x20;
    mTargetLocked = b & 0x10;
    mHiding = b & 0x08;
    mRoundPattern = b & 0x04;
    mArcKind = b & 0x02;
    mExitMark = b & 0x01;
    b = static_cast<uint8_t>(file->ReadChar());
    mCasualties = Take(b, 4, 0xF);
    mTargetDead = b & 0x08;
    mQueuedDelay = Take(b, 0, 7);
    b = static_cast<uint8_t>(file->ReadChar());
    mExperience = Take(b, 4, 0xF);
    mAmmoClassInUse = Take(b, 0, 0xF);
    b = static_cast<uint8_t>(file->ReadChar());
    mSpotMarker = b & 0x80;
    // The side bit gives only 0 or 1.
    mSide = (b & 0x40) ? 1 : 0;
    mSetupZone = Take(b, 3, 7);
    mContactLevel = Take(b, 0, 7);
    b = static_cast<uint8_t>(file->ReadChar());
    mOffMapState = Take(b, 6, 3);
    mFatigueState = Take(b, 3, 7);
    mAcquisition = static_cast<int16_t>(Take(b, 0, 7));
    b = static_cast<uint8_t>(file->ReadChar());
    mExiting = b & 0x80;
    mUnitValueG = Take(b, 5, 3);
    mSpotMarkerGone = b & 0x10;
    mIsMoving = b & 0x08;
    mSpotPhase = static_cast<signed char>(Take(b, 0, 7));
    b = static_cast<uint8_t>(file->ReadChar());
    mHasFired = b & 0x80;
    mGunKnockedOut = b & 0x40;
    mFanatic = Take(b, 4, 3);
    mOldCasualties = static_cast<int16_t>(Take(b, 0, 0xF));

    mX = file->ReadFloat();
    mY = file->ReadFloat();
    mHeading = file->ReadFixed(90.0f);
    mZ = file->ReadFixed(10000.0f);
    mSuppression = file->ReadFixed(10.0f);
    if (mSuppression > static_cast<float>(kMaxSuppression))
        mSuppression = static_cast<float>(kMaxSuppression);
    if (mSuppression < 0.0f) mSuppression = 0.0f;
    for (uint16_t& rounds : mAmmo) {
        rounds = static_cast<uint16_t>(file->ReadShort());
        // Example: a stored 65535 reads back as 1.
        if (rounds > 32768u) rounds = static_cast<uint16_t>(65536u - rounds);
    }
    mCommandDelay = file->ReadFixed(20.0f);
    mCarriedDelay = file->ReadFixed(20.0f);
    if (mSpotMarker) {
        mMarkerX = file->ReadFloat();
        mMarkerY = file->ReadFloat();
    }
    if (mContactLevel == 0 || mContactLevel == 1) {
        mSoundOffsetX = file->ReadChar();
        mSoundOffsetY = file->ReadChar();
    } else {
        mSoundOffsetX = 0;
        mSoundOffsetY = 0;
    }
    mFiringSignature = file->ReadShort();
    mForce = file->ReadChar();
    mExtraArtilleryMinutes = std::clamp(static_cast<int32_t>(file->ReadChar()), 0, kMaxExtraArtilleryMinutes);
    mFatigue = file->ReadFixed(10.0f);
    mSubtype = file->ReadShort();
    if (mAreaTarget) {
        mAreaTargetX = file->ReadFloat();
        mAreaTargetY = file->ReadFloat();
    }
    // The same coding as the writer: 2 sets both the previous area and the lock, 1 sets only the
    // area.
    int8_t previous = file->ReadChar();
    mPreviousAreaTarget = previous != 0;
    mPreviousTargetLocked = previous == 2;
    if (previous) {
        mPreviousAreaX = file->ReadFloat();
        mPreviousAreaY = file->ReadFloat();
    }
    mPackedID = file->ReadLong();
    mIndex = static_cast<uint16_t>(file->ReadShort());
    mAlertCount = file->ReadShort();
    mPlaybackSpeed = file->ReadFixed(7500.0f);
    mTurnRate = file->ReadFixed(1000.0f);
    mAimPause = file->ReadFixed(500.0f);
    mAimTime = file->ReadFloat();
    mLoadTime = file->ReadFixed(50.0f);
    mSpotClock = file->ReadShort();
    mFearClock = file->ReadShort();
    mNameIndex = file->ReadShort();
    // The former name is freed first, so reading into an existing unit drops it even when the new
    // index is not -1.
    delete mCustomName;
    mCustomName = nullptr;
    if (mNameIndex == -1) {
        mCustomName = new GString15;
        mCustomName->Read(file);
    }
    if (HasOrdnance(false, false)) {
        mGunElevation = file->ReadFixed(200.0f);
        mGunElevationGoal = file->ReadFixed(200.0f);
    }
    // An early return leaves the links, kill records and later fields unread.
    if (!ReadWaypoints(file)) return false;
    ReadLinks(file);
    if (!mKillRecords[0].Read(file) || !mKillRecords[1].Read(file)) return false;
    mStatusTime = file->ReadLong();
    // Runs once the ammunition counts are in.
    DropAmmunitionOutOfDate();
    mLeaderSkills = SwapLeaderFields(static_cast<uint8_t>(file->ReadChar()));
    mCoveredArc = file->ReadChar() != 0;
    if (mCoveredArc) {
        mArcFirm = file->ReadChar() != 0;
        mArcTurnsWithUnit = file->ReadChar() != 0;
        mArcA = file->ReadFloat();
        mArcC = file->ReadFloat();
        mArcB = file->ReadFloat();
        mArcD = file->ReadFloat();
    }
    mUnitFlagH = file->ReadChar() != 0;
    mLastAcquisition = file->ReadChar();
    // 0 means free, matching the inverted write.
    mTargetFree = file->ReadChar() == 0;
    mHiddenCasualties = file->ReadShort();
    mHidingAtStart = file->ReadChar() != 0;
    mAreaFireFlag = file->ReadChar() != 0;
    file->Skip(kReservedTail - 5);
    // The last tail byte counts further bytes to skip. The writer stores 0.
    file->Skip(static_cast<uint8_t>(file->ReadChar()));
    // Each read takes a new link id rather than one from the file; RollupLinks stores this id in
    // the other units' links.
    mLinkID = static_cast<int32_t>(UniqueID());

    ChooseUniform();
    int32_t full = GetOriginalNrMen();
    // Example: with 10 original men, 12 casualties become 10, 15 old casualties become 10 and 14
    // hidden casualties become 10.
    if (mCasualties > full) mCasualties = full < 0 ? 0 : full;
    if (mOldCasualties > mCasualties) mOldCasualties = static_cast<int16_t>(mCasualties);
    mHiddenCasualties = static_cast<int16_t>(std::clamp<int32_t>(mHiddenCasualties, 0, mCasualties));
    return !file->HasFailed();
}

// Rounds of a gun's class that its weapon has no ammunition of at the
// scenario's date cannot be fired: a loaded unit carries none of them.
void Unit::DropAmmunitionOutOfDate() {
    // Hasty fire is switched off only for this query and restored after it, so the weapon found is
    // the one used without hasty fire.
    bool hasty = mHastyFire;
    mHastyFire = false;
    WeaponType weapon = kWeaponNone;
    WeaponClass wclass = 0;
    GetWeaponInfo(&weapon, &wclass, kKnowTruth);
    mHastyFire = hasty;
    // Only weapons of the gun through mortar classes lose rounds this way.
    if (weapon == kWeaponNone || wclass < kWClassGun || wclass > kWClassMortar) return;
    // A class that holds rounds but has no ammunition type in use is emptied.
    for (AmmoClass c = 0; c < kAmmoClassCount; ++c)
        if (mAmmo[c] != 0 && AmmoTypeInUse(2, weapon, c, nullptr) == kAmmoTypeNone) mAmmo[c] = 0;
}

bool Unit::ReadWaypoints(GFile* file) {
    // Read as an unsigned byte. A count above kMaxWaypoints fails before mNrWaypoints changes.
    int32_t n = static_cast<uint8_t>(file->ReadChar());
    if (n > kMaxWaypoints) return false;
    mNrWaypoints = n;
    for (int32_t i = n - 1; i >= 0; --i) {
        Destination& w = mWaypoints[i];
        w.mX = file->ReadFloat();
        w.mY = file->ReadFloat();
        // The heights are not stored in the file; ReadPassTwo fills them from the map.
        w.mZ = 0.0f;
        uint8_t code = static_cast<uint8_t>(file->ReadChar());
        w.mOrder = code >> 3;
        // Five bits hold paces the chart has no row for: such a point moves
        // at the ordinary pace, so that reading a file twice gives one unit.
        if (w.mOrder > kPaceRotate) w.mOrder = kPaceDefaultMove;
        // Stored as kind + 1, so a code of 0 gives kind -1.
        w.mKind = static_cast<int32_t>(code & 7) - 1;
        uint8_t flags = static_cast<uint8_t>(file->ReadChar());
        w.mOnBuildingLevel = (flags & 0x02) ? 1 : 0;
        w.mHide = (flags & 0x01) ? 1 : 0;
        OrderPoint& p = mOrderPoints[i];
        p.mX = file->ReadFloat();
        p.mY = file->ReadFloat();
        p.mFlag = file->ReadChar() ? 1 : 0;
    }
    return !file->HasFailed();
}

void Unit::ReadLinks(GFile* file) {
    // Each link holds a raw id until ReadPassTwo turns it into a unit pointer.
    mTarget = ReadUnitID(file, false);
    mOrderedTarget = ReadUnitID(file, false);
    mPreviousTarget = ReadUnitID(file, false);
    mHQ = ReadUnitID(file, false);
    mPlatoonHQ = ReadUnitID(file, false);
}

// ---------------------------------------------------------------------------
// Links

void Unit::ReadPassTwo(ScenarioCore* scenario) {
    // Run once all units are read: each raw id becomes the scenario's unit, and with no scenario
    // every link becomes null.
    Unit** links[] = {&mTarget, &mOrderedTarget, &mPreviousTarget, &mHQ, &mPlatoonHQ};
    for (Unit** link : links) {
        int32_t id = RawUnitID(*link);
        *link = scenario ? scenario->GetUnitPointer(id) : nullptr;
    }
    // Without a map the heights in the file stand.
    if (!HasMapFor(scenario)) return;
    // A building-level waypoint takes the building height and any other waypoint the ground
    // height.
    for (int32_t i = 0; i < mNrWaypoints; ++i) {
        Destination& w = mWaypoints[i];
        w.mZ = w.mOnBuildingLevel ? BuildingHeightAt(scenario, w.mX, w.mY)
                                  : GroundHeightAt(scenario, w.mX, w.mY);
    }
}

// Replaces each link with the linked unit's mLinkID held as a raw id, and a null link with 0.
// UnrollLinks undoes this, and mLinksRolledUp records which form the links are in.
void Unit::RollupLinks() {
    mLinksRolledUp = true;
    Unit** links[] = {&mTarget, &mOrderedTarget, &mPreviousTarget, &mHQ, &mPlatoonHQ};
    for (Unit** link : links)
        *link = RawIDAsUnit(*link ? (*link)->mLinkID : 0);
}

void Unit::UnrollLinks() {
    mLinksRolledUp = false;
    Unit** links[] = {&mTarget, &mOrderedTarget, &mPreviousTarget, &mHQ, &mPlatoonHQ};
    for (Unit** link : links) {
        // Each id is looked up by unique id in the current battle. With no battle, or no unit with
        // that id, the link becomes null.
        uint32_t id = static_cast<uint32_t>(RawUnitID(*link));
        *link = gBattle ? gBattle->GetUnitFromUniqueID(id) : nullptr;
    }
}

void Unit::ClearBrokenLinks(GList* list) {
    // With no list every link is cleared; otherwise only links to units outside the list are
    // cleared.
    Unit** links[] = {&mTarget, &mPreviousTarget, &mOrderedTarget, &mHQ, &mPlatoonHQ};
    for (Unit** link : links) {
        if (*link && (!list || !list->IsMember(*link))) *link = nullptr;
    }
}
