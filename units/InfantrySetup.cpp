// Infantry: construction, set-up from the data record, the small queries
// that classify a unit, its name and editor colour, and its arrival on the map.

#include <cmath>

#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BattleMap.h"
#include "battle/Campaign.h"
#include "battle/UnitList.h"
#include "engine/GOLTA.h"
#include "engine/GString.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/Infantry.h"
#include "units/InfantryTables.h"
#include "units/RuleContext.h"
#include "units/UnitGeometry.h"

namespace {

constexpr double kSetupDegToRad = 0.017453292519444445;
constexpr WeaponType kBazooka = 58;
constexpr WeaponType kRifleGrenadeAT = 165;
constexpr WeaponType kLauncher166 = 166;
constexpr WeaponType kLauncher167 = 167;
constexpr WeaponType kLauncher168 = 168;
constexpr WeaponType kLauncher169 = 169;
constexpr WeaponType kThrownAT262 = 262;
constexpr WeaponType kThrownAT265 = 265;
constexpr WeaponType kSniperRifle = 252;
constexpr int32_t kNameStringObserverLong = 1110;
constexpr int32_t kNameStringObserverShort = 1111;

// Every set-up draw goes through this wrapper. The constructor and AssignAntitankWeapons take
// values from one random stream in a fixed order, so adding or moving a draw changes every later
// result.
double SetupFraction() {
    return RandomFraction();
}

// The ground condition of the battle, else of the operation.
int32_t SetupGroundCondition() {
    // The battle's value wins over the campaign's. With neither present the result is 0, which
    // AttachSkis treats as ground outside its 6..8 ski range.
    if (gBattle) return gBattle->mGroundCondition;
    if (gCampaign) return gCampaign->mGroundCondition;
    return 0;
}

// Four draws, each adding a shot when the fraction falls below p.
int32_t DrawShots(double p) {
    // The result is 0..4, and p of 0 always gives 0. For example, p of 0.6 averages 2.4 shots.
    // Callers cap non-squads at 2 after the draw.
    int32_t shots = 0;
    for (int32_t i = 0; i < 4; ++i)
        if (SetupFraction() < p) ++shots;
    return shots;
}

// The month index of the German tables: July 1943 is 0. Dates past the
// tables' last month read the last month.
int32_t AntitankMonth(int32_t date) {
    // Traced: 4312 gives 4312-4307 = 5, 4401 gives 4401-4395 = 6, and 4501 gives 4501-4483 = 18
    // before the upper clamp. Dates below 4307 go negative and clamp to 0.
    int32_t m = date < 4400 ? date - 4307 : (date < 4500 ? date - 4395 : date - 4483);
    if (m < 0) m = 0;
    if (m >= kAntitankMonths) m = kAntitankMonths - 1;
    return m;
}

// Generic records shown for a unit not yet identified. Years before 1940
// read as 1940 and years after 1945 as 1945.
InfantryType GenericRecord(Nation nation, int32_t year, bool gunCrew) {
    // GetInfantryDataRecord passes ScenarioDate()/100 as the year. Clamping keeps every ternary
    // below inside its range; for example year 39 picks the year-40 records.
    if (year < 40) year = 40;
    if (year > 45) year = 45;
    if (nation == kNationGerman) {
        // The values returned are indexes into gInfantryData. Gun crews get their own records,
        // separate from ordinary infantry.
        if (gunCrew) return year <= 41 ? 337 : (year <= 43 ? 339 : 340);
        return year <= 43 ? 247 : (year == 44 ? 248 : 249);
    }
    if (nation == kNationItalian) return gunCrew ? 735 : 699;
    if (nation == kNationAmerican || nation == kNationFrench) {
        if (gunCrew) return year <= 44 ? 88 : 89;
        return year <= 42 ? 22 : (year == 43 ? 23 : (year == 44 ? 24 : 25));
    }
    // This range test relies on the British through Polish nation codes being contiguous.
    if (nation >= kNationBritish && nation <= kNationPolish) {
        if (gunCrew) return year <= 42 ? 538 : (year == 43 ? 539 : 540);
        return year <= 41 ? 497 : (year <= 43 ? 498 : (year == 44 ? 499 : 500));
    }
    // Any other nation falls back to two of the German choices above: 339 for gun crews and 248
    // for the rest.
    return gunCrew ? 339 : 248;
}

bool HasWaypointToFollow(const Unit* u) {
    // Two or more waypoints always count. A single waypoint counts only when its order is not
    // kPaceRotate, so a unit that only turns leaves a vehicle along its own heading.
    return u->mNrWaypoints >= 2 || (u->mNrWaypoints == 1 && u->mWaypoints[0].mOrder != kPaceRotate);
}

// These adaptors check the unit type before the static_cast, so code holding a plain Unit may pass
// any unit. Null or non-infantry units give 0 or do nothing.
int32_t SewerTimeOf(Unit* unit) {
    return unit && unit->mUnitType == kUnitInfantry ? static_cast<Infantry*>(unit)->mSewerTime : 0;
}

void DisembarkUnit(Unit* unit) {
    if (unit && unit->mUnitType == kUnitInfantry) static_cast<Infantry*>(unit)->Disembark();
}

void UpdateRiderOf(Unit* unit) {
    if (unit && unit->mUnitType == kUnitInfantry) static_cast<Infantry*>(unit)->UpdateRider(false);
}

// The infantry's answers to every unit's conduct, installed once when the
// program starts.
struct SetupHookInstaller {
    // This runs during static initialisation of sSetupHookInstaller, before main, so the hooks are
    // set before any battle code runs.
    SetupHookInstaller() {
        gInfantryHooks.sewerTime = SewerTimeOf;
        gInfantryHooks.disembark = DisembarkUnit;
        gInfantryHooks.updateRider = UpdateRiderOf;
    }
} sSetupHookInstaller;

} // namespace

// ---------------------------------------------------------------------------
// Construction

Infantry::Infantry() {
    // The constructor sets only defaults and random cosmetic values. IInfantry must follow to bind
    // the record, force, experience and position.
    mUnitType = kUnitInfantry;
    mFiringAnimTime = 0.0f;
    mTookCasualties = false;
    mMoveSpeed = 1;
    mVulnerable = false;
    mOnSkis = false;
    mDigIn = true;
    mFitness = 2;
    mFOErrorY = 0.0f;
    mFOErrorX = 0.0f;
    mRandomHeading = static_cast<float>(SetupFraction() * 360.0);
    for (int32_t i = 0; i < kInfantryFigures; ++i) {
        // For each figure, mJitterA gets a random offset of radius up to 0.3 in a random
        // direction, and mJitterB a starting drift of magnitude up to 0.00225. ProcessTimeSlice
        // evolves both during playback.
        double a = SetupFraction() * 360.0 * kSetupDegToRad;
        double r = SetupFraction() * 0.30000001192092896;
        mJitterA[i][0] = static_cast<float>(r * std::cos(a));
        mJitterA[i][1] = static_cast<float>(r * std::sin(a));
        double b = SetupFraction() * 360.0 * kSetupDegToRad;
        double s = SetupFraction() * 0.0022499999031424522;
        mJitterB[i][0] = static_cast<float>(s * std::cos(b));
        mJitterB[i][1] = static_cast<float>(s * std::sin(b));
        // The per-figure scale lies in 0.97..1.03.
        mJitterScale[i] = static_cast<float>(SetupFraction() * 0.05999999865889549 + 0.97);
    }
    mGrenades = 0;
    mAntitankShots = 0;
    mExplosives = 0;
    // This is the same side-based default that AssignAntitankWeapons restores whenever a unit ends
    // with no antitank shots.
    mAntitankWeapon = mSide == 0 ? kBazooka : kRifleGrenadeAT;
    mFOLastErrorY = mFOLastErrorX = mFOTargetY = mFOTargetX = mFOAimTime = kFOUnset;
    mSavedMissionLive = false;
    mSavedRoundPattern = false;
    // The magnitude is below 32767 and a coin flip picks the sign, so the seed spans
    // -32766..32766.
    mRandomSeed = static_cast<int32_t>(RandomPair() % 32767u);
    if (RandomCoin() == 0) mRandomSeed = -mRandomSeed;
    // Figure scale lies in 0.9..1.1. It is drawn after all jitter values, so it depends on their
    // draw count.
    for (int32_t i = kInfantryFigures - 1; i >= 0; --i)
        mFigureScale[i] = static_cast<float>(SetupFraction() * 0.20000000298023224 + 0.9);
    // Every team starts empty. IInfantry fills only the teams the record has.
    for (int32_t i = kInfantryTeams - 1; i >= 0; --i) {
        mTeamMen[i] = 0;
        mTeamSmallArms[i] = kSmallArmsNone;
    }
    // This is the default model box. ResetModelCoords widens it for gun crews that have an
    // ordnance model.
    SetModelCoords(0.0f, 0.0f, -10.0f, 300.0f, 300.0f, 160.0f);
}

void Infantry::IInfantry(InfantryType type, Force force, ExperienceLevel experience, float x, float y,
                         float z) {
    // mSubtype must be set before IUnit and before Record(), because every record query reads
    // gInfantryData[mSubtype].
    mSubtype = type;
    mTransport = nullptr;
    mEmbarkTarget = nullptr;
    mAbandonedVehicle = nullptr;
    mSibling = nullptr;
    mSurrendered = false;
    mExiting = false;
    IUnit(x, y, z, force, experience);

    const InfantryData& r = Record();
    // The record's team count is clamped to 0..kInfantryTeams, so the loops below stay inside the
    // team arrays.
    int32_t n = r.mNrTeams < 0 ? 0 : (r.mNrTeams > kInfantryTeams ? kInfantryTeams : r.mNrTeams);
    // Teams past the record's count are cleared, so no stale men remain from earlier use of the
    // object.
    for (int32_t i = n; i < kInfantryTeams; ++i) {
        mTeamMen[i] = 0;
        mTeamSmallArms[i] = kSmallArmsNone;
    }
    for (int32_t i = n - 1; i >= 0; --i) {
        mTeamMen[i] = static_cast<int8_t>(r.mTeamMen[i] & 0xFF);
        mTeamSmallArms[i] = ActualSmallArmType(r.mTeamSmallArms[i], force, true);
        // A small-arms type of 0 from ActualSmallArmType is replaced by the nation's pistol, so
        // every team listed in the record has a weapon.
        if (mTeamSmallArms[i] == 0) mTeamSmallArms[i] = SpecificPistol();
    }
    // Skis are decided before the mSkipSetup return, so even skipped units get them.
    AttachSkis();
    // With mSkipSetup set, leader skills, antitank weapons, explosives, grenades and model
    // coordinates keep their earlier values.
    if (mSkipSetup) return;

    if (IsLeader(nullptr)) {
        // Four 2-bit skills are packed into bits 0-1, 2-3, 4-5 and 6-7. The first two use opposite
        // biases: leader rank 1 gives -1 then +1, and any other rank gives +1 then -1. The last
        // two are unbiased.
        int32_t bias = r.mLeaderRank == 1 ? -1 : 1;
        uint8_t skills = 0;
        skills |= static_cast<uint8_t>(RandomLeaderSkill(experience, bias) & 3);
        skills |= static_cast<uint8_t>((RandomLeaderSkill(experience, -bias) & 3) << 2);
        skills |= static_cast<uint8_t>((RandomLeaderSkill(experience, 0) & 3) << 4);
        skills |= static_cast<uint8_t>((RandomLeaderSkill(experience, 0) & 3) << 6);
        mLeaderSkills = skills;
    }
    // Order matters here. ShouldHaveExplosives reads mAntitankShots, so antitank weapons must be
    // assigned first.
    AssignAntitankWeapons();
    if (!ShouldHaveExplosives())
        mExplosives = 0;
    else
        mExplosives = UsesDemoCharge() && r.mIsSquad ? 2 : 1;
    // NrGrenades counts MenAlive, so it must run after the teams are filled.
    mGrenades = static_cast<int8_t>(NrGrenades());
    ResetModelCoords();
}

// ---------------------------------------------------------------------------
// Set-up rules

const InfantryData& Infantry::Record() const {
    // Every record-based query below goes through this lookup, so all of them follow the current
    // mSubtype.
    return gInfantryData[mSubtype];
}

// The first match wins, and the result is truncated: 9 men alive give 22 grenades for a squad, 15
// for a leader and 36 for a tank hunter. Anyone else gets none.
int32_t Infantry::NrGrenades() {
    int32_t alive = MenAlive();
    if (Record().mIsSquad) return static_cast<int32_t>(alive * 2.5);
    if (IsLeader(nullptr)) return static_cast<int32_t>(alive * 1.75);
    if (IsTankHunter()) return alive * 4;
    return 0;
}

bool Infantry::AttachSkis() {
    int32_t ground = SetupGroundCondition();
    // Skis require a force type that allows them, record mobility below 3, and ground condition
    // 6..8.
    mOnSkis = gForceTypeChart[mForce].mSkis && Record().mMobility < 3 && ground >= 6 && ground <= 8;
    return mOnSkis;
}

// Demo-charge users always qualify, as do tank hunters without antitank shots. Otherwise only
// German squads and German tank hunters that hold shots qualify.
bool Infantry::ShouldHaveExplosives() {
    if (UsesDemoCharge()) return true;
    if (IsTankHunter() && mAntitankShots == 0) return true;
    if (!Record().mIsSquad && !IsTankHunter()) return false;
    return GetNation() == kNationGerman;
}

void Infantry::AssignAntitankWeapons() {
    const InfantryData& r = Record();
    const bool squad = r.mIsSquad != 0;
    const bool hunter = IsTankHunter();
    mAntitankShots = 0;
    int32_t shots = 0;
    // Only tank hunters, squads and leaders can draw antitank shots. Everyone else ends with 0
    // shots and the side default weapon.
    if (hunter || squad || IsLeader(nullptr)) {
        const int32_t date = ScenarioDate();
        const Nation nation = GetNation();
        // Nations other than German and American draw nothing here, so they end with the default
        // weapon.
        if (nation != kNationGerman) {
            if (nation == kNationAmerican) {
                mAntitankWeapon = kBazooka;
                shots = DrawShots(squad ? 0.6 : 0.3);
                if (!squad && shots > 2) shots = 2;
            }
        } else {
            // Launchers are drawn only after date 4306, the first month AntitankMonth covers.
            if (date > 4306) {
                const int32_t m = AntitankMonth(date);
                // Hunters use the month's chance as it stands. Others scale it by men/9, and
                // leaders halve it again. For example, a 9-man squad gets the full chance, and a
                // 4-man leader group gets 4/9 × 0.5 of it.
                double p = hunter
                               ? gAntitankShotChance[m]
                               : r.mNrMen * 0.1111111111111111 * static_cast<double>(gAntitankShotChance[m]);
                if (!hunter && !squad) p *= 0.5;
                shots = DrawShots(p);
                if (!squad && shots > 2) shots = 2;
                if (shots > 0) {
                    // One draw is split across cumulative shares: below share167 picks 167, the
                    // next share168 picks 168, then 169, and anything above picks 166.
                    double u = SetupFraction();
                    if (u < gAntitankShare167[m]) {
                        mAntitankWeapon = kLauncher167;
                    } else if ((u -= gAntitankShare167[m]) < gAntitankShare168[m]) {
                        mAntitankWeapon = kLauncher168;
                    } else if ((u -= gAntitankShare168[m]) < gAntitankShare169[m]) {
                        mAntitankWeapon = kLauncher169;
                    } else {
                        mAntitankWeapon = kLauncher166;
                    }
                }
            }
            // This is the fallback when no launcher shot was drawn. Hunters always get a thrown
            // weapon and at least 1 shot. Squads rarely get 265 at p 0.25, and otherwise get the
            // rifle grenade at 0.3. Leaders keep p of 0 and so draw nothing.
            if (shots == 0) {
                double p = 0.0;
                if (hunter) {
                    p = 0.5;
                    if (date < 4211) {
                        mAntitankWeapon = kThrownAT262;
                    } else if (date <= 4212) {
                        mAntitankWeapon = RandomPick(100) < 90 ? kThrownAT262 : kThrownAT265;
                    } else {
                        mAntitankWeapon = RandomPick(100) < 33 ? kThrownAT262 : kThrownAT265;
                    }
                } else if (squad) {
                    // The chance is 25 in 1000 in the first date range and 13 in 1000 in the
                    // second.
                    if (date >= 4301 && date <= 4312 && RandomPick(1000) < 25) {
                        mAntitankWeapon = kThrownAT265;
                        p = 0.25;
                    } else if (date >= 4401 && date <= 4412 && RandomPick(1000) < 13) {
                        mAntitankWeapon = kThrownAT265;
                        p = 0.25;
                    } else {
                        mAntitankWeapon = kRifleGrenadeAT;
                        p = 0.3;
                    }
                }
                shots = DrawShots(p);
                if (hunter && shots < 1) shots = 1;
            }
        }
    }
    // At most 4, so the value fits int8_t.
    mAntitankShots = static_cast<int8_t>(shots);
    if (mAntitankShots == 0) mAntitankWeapon = mSide == 0 ? kBazooka : kRifleGrenadeAT;
}

// The true record is returned for kKnowTruth or contact 3 and above. Knowledge 2 takes the
// player's visibility and other values take mContactLevel. Below contact 3 a generic record is
// returned by nation, year and whether the unit shows as a gun crew.
const InfantryData* Infantry::GetInfantryDataRecord(DataKnowledge knowledge) {
    if (knowledge == kKnowTruth) return &Record();
    FogOfWarContact c = knowledge == 2 ? VisibleToPlayer(true) : mContactLevel;
    if (c >= 3) return &Record();
    const bool crew = HasOrdnance(false, false) && mContactLevel > 1;
    return &gInfantryData[GenericRecord(GetNation(), ScenarioDate() / 100, crew)];
}

bool Infantry::PlayedByComputer() const {
    return IsComputerSide(GetAffiliation());
}

// ---------------------------------------------------------------------------
// Small queries

bool Infantry::UsesDemoCharge() const {
    return Record().mUsesDemoCharge != 0;
}

bool Infantry::IsTankHunter() const {
    return (Record().mFlags & kITankHunter) != 0;
}

bool Infantry::IsSquad() const {
    return Record().mIsSquad != 0;
}

// A forward observer is any unit whose heavy weapon is of the indirect class.
bool Infantry::IsForwardObserver() const {
    WeaponType w = Record().mHeavyWeapon;
    return w != kWeaponNone && gWeaponData[w].mClass == kWClassIndirect;
}

bool Infantry::IsSniper() {
    return Record().mHeavyWeapon == kSniperRifle;
}

bool Infantry::UseKnockedOutPhrase() {
    return HasOrdnance(true, false);
}

bool Infantry::HasTowedOrdnance() {
    if (!HasOrdnance(false, false)) return false;
    int16_t flags = gWeaponData[Record().mHeavyWeapon].mFlags;
    // The ordnance counts as towed unless both low flag bits of the weapon are set.
    return (flags & 3) != 3;
}

bool Infantry::AllowedInsideBuilding() {
    if (Record().mHeavyWeapon == kWeaponNone) return true;
    return !HasOrdnance(false, false);
}

bool Infantry::AllowedToTarget() {
    WeaponType w = Record().mHeavyWeapon;
    // A unit whose heavy weapon is a mortar may target only from terrain below
    // kTerrainLightBuilding or at kTerrainBridgeFirst and above. Any other unit always may.
    if (w == kWeaponNone || gWeaponData[w].mClass != kWClassMortar) return true;
    Terrain t = GetOccupiedTerrain();
    return t < kTerrainLightBuilding || t >= kTerrainBridgeFirst;
}

OrdnanceModel Infantry::GetOrdnanceModel(float* scale) {
    WeaponType w = Record().mHeavyWeapon;
    // Without a heavy weapon the scale is 1 and the model is 42, which ResetModelCoords treats as
    // no ordnance model.
    if (w == kWeaponNone) {
        if (scale) *scale = 1.0f;
        return 42;
    }
    if (scale) *scale = gWeaponData[w].mModelScale;
    return gWeaponData[w].mOrdnanceModel;
}

bool Infantry::IsLeader(int32_t* level) {
    int32_t rank = Record().mLeaderRank;
    if (level) *level = rank;
    return rank > 0;
}

bool Infantry::GetPlatoonHQ() {
    return Record().mIsSquad != 0;
}

// Gives the pistol small-arms type by nation. Nations not listed, German among them, get 1.
SmallArmsType Infantry::SpecificPistol() {
    switch (GetNation()) {
    case kNationItalian:
        return 5;
    case kNationAmerican:
    case kNationFrench:
        return 4;
    case kNationBritish:
    case kNationAustralian:
    case kNationNewZealand:
    case kNationSouthAfrican:
    case kNationPolish:
        return 2;
    case kNationCanadian:
        return 3;
    default:
        return 1;
    }
}

// The first match wins. The second half of a split squad gets 0, and leaders get rank+1, so rank 1
// gives 2, the same as a forward observer. Squads get 1, crews of an abandoned vehicle get 1, and
// the rest get 0.
int32_t Infantry::Rank() {
    if (mSibling && !mIsFirstHalf) return 0;
    int32_t level = 0;
    IsLeader(&level);
    if (level != 0) return level + 1;
    if (Record().mIsSquad) return 1;
    if (mAbandonedVehicle && mAbandonedVehicle->mUnitType == kUnitVehicle) return 1;
    if (IsForwardObserver()) return 2;
    return 0;
}

// The first match wins, so a forward observer who is also a leader shows colour 3.
int32_t Infantry::EditorColor() {
    if (IsForwardObserver()) return 3;
    if (IsLeader(nullptr)) return 1;
    if (HasOrdnance(true, false)) return 2;
    if (Record().mIsSquad) return 0;
    return 10;
}

// This can only widen the box, never restore the constructor's smaller one.
void Infantry::ResetModelCoords() {
    WeaponClass c = GetWeaponClass();
    if ((c == kWClassGun || c == kWClassTwinGun) && GetOrdnanceModel(nullptr) != 42)
        SetModelCoords(0.0f, 0.0f, -10.0f, 500.0f, 700.0f, 160.0f);
}

// ---------------------------------------------------------------------------
// Name

void Infantry::ConcatName(GString* text, bool longForm) {
    // Contact 4 and above gives the name, 3 a kind of unit, 2 only gun versus no gun, and anything
    // lower the weakest pair of texts.
    if (!text) return;
    const InfantryData& r = Record();
    FogOfWarContact c = VisibleToPlayer(true);
    if (c >= 4) {
        // Without a battle the viewer is taken as kAxis.
        Affiliation viewer = gBattle ? gBattle->Host()->ViewingSide() : kAxis;
        if (GetAffiliation() != viewer && IsForwardObserver()) {
            text->ConcatRez(longForm ? kNameStringObserverLong : kNameStringObserverShort);
            return;
        }
        // Record names may fill their field with no terminator. At most the field's width is
        // copied into a zeroed buffer one byte larger, so the text is always terminated.
        char name[sizeof r.mName + 1] = {};
        const char* src = longForm ? r.mName : r.mShortName;
        size_t width = longForm ? sizeof r.mName : sizeof r.mShortName;
        for (size_t i = 0; i < width && src[i]; ++i)
            name[i] = src[i];
        text->ConcatText(name);
        if (!r.mIsSquad) return;
        // The squad suffix depends on split state. The short form adds it only while the text is
        // short: 12 chars or fewer when split, 13 when whole.
        if (longForm) {
            text->ConcatRez(mSibling ? 1112 : 1113);
        } else if (mSibling) {
            if (text->GetLength() <= 12) text->ConcatRez(1112);
        } else if (text->GetLength() <= 13) {
            text->ConcatRez(1114);
        }
        return;
    }
    if (c == 3) {
        if (r.mIsSquad || IsLeader(nullptr)) {
            text->ConcatRez(1115);
            return;
        }
        if (IsTankHunter()) {
            text->ConcatRez(1123);
            return;
        }
        WeaponType type = kWeaponNone;
        WeaponClass wclass = 0;
        MGPenetration mg = GetWeaponInfo(&type, &wclass, kKnowTruth);
        switch (wclass) {
        case kWClassLightAT:
        case kWClassAT:
            text->ConcatRez(1118);
            break;
        case kWClassGun:
        case kWClassTwinGun:
            // Light guns read as antitank. Other guns are named by a calibre below or at least 60.
            if (r.mFlags & kILightGun)
                text->ConcatRez(1118);
            else
                text->ConcatRez(gWeaponData[type].mCalibre < 60.0f ? 1121 : 1120);
            break;
        case kWClassMortar:
            text->ConcatRez(1122);
            break;
        case kWClassIndirect:
            text->ConcatRez(longForm ? kNameStringObserverLong : kNameStringObserverShort);
            break;
        case kWClassFlame:
            text->ConcatRez(1119);
            break;
        default:
            // The remaining classes are named by machine-gun penetration: 2 or more takes 1116,
            // anything less takes 1117.
            text->ConcatRez(mg >= 2 ? 1116 : 1117);
            break;
        }
        return;
    }
    if (c == 2) {
        text->ConcatRez(HasOrdnance(false, false) ? 1120 : 1123);
        return;
    }
    text->ConcatRez(HasOrdnance(false, false) ? 1125 : 1124); // heard, or not even that
}

// ---------------------------------------------------------------------------
// Arrival on the map

void Infantry::Resurrect() {
    // An active unit is left untouched, so a second call does not add kStatusTimeArrived again.
    if (mActive) return;
    mActive = true;
    mStatusTime += kStatusTimeArrived;
    gPacket = true;
    mPacketDirty = true;
    // A crew leaving a vehicle is placed 3 (3.5 for vehicle class 6) from it. It goes toward its
    // first waypoint when it has one to follow, and otherwise along its heading.
    if (Unit* vehicle = mAbandonedVehicle) {
        float bearing = mHeading;
        if (HasWaypointToFollow(this))
            bearing = GetHeadingFromXY(mWaypoints[0].mX - vehicle->mX, mWaypoints[0].mY - vehicle->mY);
        float d = gVehicleData[vehicle->mSubtype].mClass == 6 ? 3.5f : 3.0f;
        double rad = bearing * kSetupDegToRad;
        float x = vehicle->mX + static_cast<float>(d * std::cos(rad));
        float y = vehicle->mY + static_cast<float>(d * std::sin(rad));
        const Map* map = gBattle ? gBattle->mMap : nullptr;
        // The crew falls back to the vehicle's own spot when that point is off the map or cannot
        // be occupied.
        bool onMap = map && x >= 0.0f && y >= 0.0f && x < MapWidthMetres(map) && y < MapHeightMetres(map);
        if (!onMap || !CanOccupyLocation(x, y, true)) {
            x = vehicle->mX;
            y = vehicle->mY;
        }
        mX = x;
        mY = y;
    }
    if (!gBattle || !gBattle->mUnits) return;
    UnitList* units = gBattle->mUnits;
    // Each active enemy infantry unit within 100 in 3-D distance that can see the arriving unit
    // gets mAlertCount set to 800.
    for (int32_t i = 0; i < units->GetCount(); ++i) {
        Unit* u = units->GetUnit(i);
        if (!u || u == this || u->mUnitType != kUnitInfantry || !u->mActive || u->mSide == mSide) continue;
        float dx = u->mX - mX, dy = u->mY - mY, dz = u->GetZ() - GetZ();
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= 100.0f && u->CanSee(this, nullptr))
            u->mAlertCount = 800;
    }
}

void Infantry::ResurrectStraggler() {
    // Only units with a status time that is not kStatusTimeNever and is still below the arrival
    // mark go on; Resurrect then raises it past the mark.
    if (mStatusTime == kStatusTimeNever || mStatusTime >= kStatusTimeArrived) return;
    Resurrect();
    ActionPacket* p = FillPacket();
    if (p && gBattle) {
        // t comes from the raised status time, reduced modulo 65536. The packet's slice is shifted
        // by t minus the current slice, where the current slice is 0 when the battle is not
        // computing.
        int32_t t = (mStatusTime + (mStatusTime / kStatusTimeArrived) * 31072) % 65536;
        int32_t now = gBattle->mComputing ? gBattle->mTimeSlice : 0;
        p->mTimeSlice = static_cast<int16_t>(p->mTimeSlice + (t - now));
    }
    // Clears the mark Resurrect set, once the packet has been filled here.
    mPacketDirty = false;
}

// ---------------------------------------------------------------------------
// Texts

void ConcatInfantrySpeed(Infantry* unit, GString* text) {
    if (!unit || !text) return;
    switch (unit->Record().mSpeedClass) {
    case kSpeedCannotMove:
        text->ConcatRez(1411);
        break;
    case kSpeedPushedGun:
        // A pushed gun reads text 1412 only when it can only be pushed, and otherwise the
        // cannot-move text.
        text->ConcatRez(unit->CanOnlyPush() ? 1412 : 1411);
        break;
    case kSpeedHeavy:
        text->ConcatRez(1102);
        break;
    case kSpeedUnencumbered:
        text->ConcatRez(1100);
        break;
    default:
        text->ConcatRez(1101);
        break;
    }
}
