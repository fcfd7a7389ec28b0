/*
 * Holds one battle, from loading to teardown. The constructor installs rule hooks that read
 * whichever battle gBattle points to when they are called. IBattle resets the object and then
 * reads the scenario and battle parts, with gBattle pointing at this battle while it loads.
 * BeginBattle runs the opening rules once and then builds the screen through the host. Write and
 * ReadBattlePart must keep the same field order. Action packets, and units made mid-slice, are
 * held in lists owned by the battle until they are run or merged.
 */
#include "battle/Battle.h"

#include <algorithm>
#include <vector>

#include "battle/ActionPacket.h"
#include "battle/BattleHost.h"
#include "battle/BattleMap.h"
#include "battle/BattleMapLink.h"
#include "battle/Campaign.h"
#include "battle/UnitList.h"
#include "battle/VictoryFlag.h"
#include "engine/GFile.h"
#include "engine/GGraphic.h"
#include "engine/GOLTA.h"
#include "engine/GSoundStream.h"
#include "engine/GView.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/RuleContext.h"
#include "units/Unit.h"
#include "units/Vehicle.h"

// The destructor clears this only if it points at the battle being destroyed.
Battle* gBattle = nullptr;
// One ambient stream is shared by the class, and the destructor of a non-stub battle deletes it.
GSoundStream* Battle::mAmbientSound = nullptr;

namespace {

// The two foxhole bytes at the head of the tail are followed by zeros and then a count byte, which
// the reader uses to skip any further bytes.
constexpr int32_t kReservedBattleTail = 999;
constexpr int32_t kFoxholeBytes = 2; // at the head of the reserved tail
constexpr int32_t kCustomForceReserved = 28;
// A flag count read from a file above this limit makes the read fail.
constexpr int32_t kMaxFlags = 1000;
// These counts are the number of rarity bytes written per table, and writer and reader must agree
// on them.
constexpr int32_t kTableBytesInfantry = 791;
constexpr int32_t kTableBytesVehicle = 406;
constexpr int32_t kTableBytesAirplane = 95;

// This host stands in whenever a battle has none, and also when there is no battle at all.
BattleHost sHeadless;

// What the free rule functions read of the running battle.
int32_t RuleDate() {
    if (gBattle) return gBattle->mDate;
    return gCampaign ? gCampaign->mDate : 4306;
}
int32_t RuleSeason() {
    return gBattle ? gBattle->mSeason : 0;
}
int32_t RuleTimeOfDay() {
    return gBattle ? gBattle->mTimeOfDay : 1;
}
Terrain RuleTerrain(float x, float y) {
    return gBattle && gBattle->mMap ? gBattle->mMap->GetTerrain(x, y, true) : kTerrainOpen;
}

// The hooks look up gBattle each time they are called, so one installation serves whichever battle
// is current.
void InstallRuleContext() {
    RuleContext context;
    context.scenarioDate = RuleDate;
    context.season = RuleSeason;
    context.timeOfDay = RuleTimeOfDay;
    context.terrainAt = RuleTerrain;
    SetRuleContext(&context);
    // A shot that bounces off a vehicle makes its ricochet through the battle.
    Vehicle::sMakeRicochetPacket = [](ActionPacket* shell, bool shattered) {
        // A ricochet made when no battle exists is dropped.
        if (gBattle) gBattle->CreateRicochetPacket(shell, shattered);
    };
}

template <class Table> void WriteTableBytes(GFile* file, const Table& table, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        file->WriteChar(table[i].mRarityIndex);
}

// The bytes are applied only once the whole battle part has been read, so
// that a damaged file leaves the loaded tables as they were.
std::vector<int8_t> ReadBytesOf(GFile* file, int32_t count) {
    std::vector<int8_t> bytes(static_cast<size_t>(count));
    for (int8_t& b : bytes)
        b = file->ReadChar();
    return bytes;
}

template <class Table> void ApplyTableBytes(Table& table, const std::vector<int8_t>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Rows for which Edit gives null are skipped, so each byte stays matched to its row index.
        if (auto* row = table.Edit(static_cast<int32_t>(i))) row->mRarityIndex = bytes[i];
    }
}

} // namespace

// Only a real computer side counts: kSideNone never matches, even when it is passed in.
bool IsComputerSide(Affiliation side) {
    BattleHost* host = gBattle ? gBattle->Host() : &sHeadless;
    return side == host->ComputerSide() && host->ComputerSide() != kSideNone;
}

// One random draw is discarded, then the wind direction takes one of 16 steps of 22.5 degrees; a
// draw of 5 gives 112.5.
Battle::Battle() {
    InstallRuleContext();
    Random();
    mWindDirection = static_cast<float>(Random() & 15) * 22.5f;
    mSeason = GetSeason(mDate);
    mFlags.IList();
    mPackets.IList();
    mPendingAttacks.IList();
    mNewAttacks.IList();
    mNewUnits.IGroup();
    mNewUnits.PreserveObjects();
    mEffects.IList();
    mPlaybackList.IList();
    mPlaybackList.PreserveObjects();
    mSoundQueue.IQueue();
    mSoundQueue.PreserveObjects();
}

void BattleHost::BattleGoes(Battle* battle) {
    if (battle->mScreen) ReleaseBattleScreen(battle);
    battle->mScreen = nullptr;
}

// A stub battle skips the screen, the sound, the pictures and the AI parts. The objective graph,
// the lists and the map link are released for both kinds.
Battle::~Battle() {
    if (!mStub) {
        delete mAmbientSound;
        mAmbientSound = nullptr;
        if (mScreen || mBegun) Host()->BattleGoes(this);
        mScreen = nullptr;
        // The menus' pictures, made with the screen, go with the battle even
        // when its screen was let go without the host's teardown.
        for (GGraphic*& g : mMenuGraphics) {
            delete g;
            g = nullptr;
        }
        for (GGraphic*& g : mOrderGraphics) {
            delete g;
            g = nullptr;
        }
        delete mResultView;
        mResultView = nullptr;
        delete mFillerGraphic;
        mFillerGraphic = nullptr;
        delete mAIExtra;
        mAIExtra = nullptr;
        for (GList*& groups : mAIGroups) {
            delete groups;
            groups = nullptr;
        }
        for (GGraphic*& texture : mBattleTextures) {
            delete texture;
            texture = nullptr;
        }
    }
    delete mObjectiveGraph;
    mObjectiveGraph = nullptr;
    DeleteLists();
    // The map is unhooked only while it still holds this battle's link, so a link installed by
    // another battle survives.
    if (mMap && mMapLink && mMap->GetBattleLink() == mMapLink) mMap->SetBattleLink(nullptr);
    delete mMapLink;
    mMapLink = nullptr;
    if (gBattle == this) gBattle = nullptr;
}

// The sound queue, the playback list and the new units are emptied without deleting their members
// through the list; the other lists delete theirs.
void Battle::DeleteLists() {
    mSoundQueue.EmptyOut(false);
    mPlaybackList.EmptyOut(false);
    mEffects.EmptyOut(true);
    mNewAttacks.EmptyOut(true);
    mPendingAttacks.EmptyOut(true);
    mPackets.EmptyOut(true);
    // Units made during a slice and not yet merged belong to nobody else.
    mNewUnits.DoForEach(
        [](GObject* member, void* context) {
            auto* units = static_cast<UnitList*>(context);
            // A new unit already in the unit list is left for that list to delete; with no unit
            // list, every new unit is deleted here.
            if (!units || !units->IsMember(member)) delete member;
        },
        mUnits);
    mNewUnits.EmptyOut(false);
    mFlags.EmptyOut(true);
}

BattleHost* Battle::Host() const {
    // Never null: it falls back to the shared headless host.
    return mHost ? mHost : &sHeadless;
}

void Battle::IBattleStub() {
    mStub = true;
    // The lists first: a new unit still waiting to join the unit list is
    // told apart from the list's own units while that list exists.
    DeleteLists();
    IScenarioCore();
    // Setting mStub makes the destructor skip the screen and the AI parts.
    mMap = nullptr;
}

// With no file, the battle gets a default map, and outside a campaign a single kind-1 flag at the
// map's centre; a 2000 by 1600 metre map puts it at (1000, 800).
bool Battle::IBattle(GFile* file, GList** groups) {
    IBattleStub();
    mStub = false;
    if (!file) {
        mMap = MakeDefaultMap();
        if (!gCampaign) {
            auto* flag = new VictoryFlag;
            flag->mKind = 1;
            flag->mX = MapWidthMetres(mMap) * 0.5f;
            flag->mY = MapHeightMetres(mMap) * 0.5f;
            mFlags.Add(flag);
        }
        return true;
    }
    Host()->RememberScenarioName(file);
    // Units resolve their links and stamp themselves into the map of the
    // battle being loaded, which is the current battle while it loads.
    Battle* previous = gBattle;
    gBattle = this;
    bool loaded = LoadParts(file, groups);
    // gBattle is restored whether loading succeeded or failed.
    gBattle = previous;
    return loaded;
}

bool Battle::LoadParts(GFile* file, GList** groups) {
    if (!ReadScenario(file) || !ReadBattlePart(file)) {
        // Nothing half-loaded: the battle is left empty.
        IBattleStub();
        mStub = false;
        return false;
    }
    // AI groups are taken only once both parts have been read.
    TakeAIGroups(groups);
    // A squad or vehicle saved on a floor its place no longer has (a house
    // that has since fallen to rubble) stands on the ground. Aircraft and
    // fixed objects keep their own heights.
    for (int32_t i = 0; i < mUnits->GetCount(); ++i) {
        Unit* u = mUnits->GetUnit(i);
        if (u && (u->mUnitType == kUnitInfantry || u->mUnitType == kUnitVehicle)) u->CorrectFloor();
    }
    if (!mSetupPhase) {
        // A unit that leaves the list leaves the computer's groups too.
        mUnits->DeleteSome(
            [](GObject* member, void* context) {
                auto* unit = static_cast<Unit*>(member);
                if (!unit->StampToMap()) return false;
                AIForgetUnit(static_cast<Battle*>(context), unit);
                return true;
            },
            this, true);
    }
    return true;
}

void Battle::TakeAIGroups(GList** groups) {
    // A null groups array clears both sides' groups.
    for (int32_t side = 1; side >= 0; --side) {
        mAIGroups[side] = groups ? groups[side] : nullptr;
        GList* list = mAIGroups[side];
        if (list) AIResolveGroupUnits(this, list);
    }
}

// The opening rules run only on the first call, guarded by mBegun. If the host has a screen but
// building it fails, the call returns before the battle logic, and a later call retries without
// repeating the rules. A host with no screen goes on without one, and the vehicle and ambient
// sounds are skipped.
void Battle::BeginBattle(bool clearScreen, bool playQueue) {
    BattleHost* host = Host();
    bool joiner = host->ConnectionKind() == 2 && !host->IsHost();
    if (!mScreen) {
        if (!mBegun) {
            // The opening's rules, in order around the screen's steps.
            mBegun = true;
            InstallMapLink();
            CalculateVisibilityFactor();
            if (mSetupPhase) CheckAllLeadership();
            // A battle under way was read from a saved game, whose records
            // keep no hull attitude: each vehicle's is rebuilt where it
            // stands, as the end of the turn left it.
            if (!mSetupPhase && mUnits)
                for (int32_t i = 0; i < mUnits->GetCount(); ++i)
                    if (auto* vehicle = dynamic_cast<Vehicle*>(mUnits->GetUnit(i))) vehicle->Tilt(false);
            GlobalMorale();
        }
        mScreen = host->BuildBattleScreen(this, clearScreen);
        if (!mScreen && host->HasScreen()) return;
        BeginBattleLogic();
        if (mScreen) {
            StartVehicleSounds();
            Ambient();
        }
        if (playQueue) {
            PlaySoundQueue();
            mSoundQueue.EmptyOut(false);
        }
        if (joiner) host->JoinerBeginsBattle();
    } else if (host->HumanPlayers() == 2 && host->ConnectionKind() == 0) {
        host->RestartVehicleSounds();
    }
    // A joining machine gets radio instructions on every call, not only the first.
    if (joiner) host->AddRadioInstructions();
}

bool Battle::Over() {
    // A battle also ends once either side's surrender state reaches 2.
    return ScenarioCore::Over() || mSurrenderState[0] == 2 || mSurrenderState[1] == 2;
}

void Battle::Handicap(int32_t percent) {
    mHandicap = percent;
    // A percent of 0 is recorded but marks neither side.
    if (percent == 0) return;
    mHandicapped[0] = true;
    mHandicapped[1] = true;
    ScenarioCore::Handicap(percent);
}

// ---------------------------------------------------------------------------
// The battle part of a saved game, behind the scenario part

void Battle::Write(GFile* file) {
    // The fields follow ReadBattlePart's order exactly: sides are written 1 then 0, and edges 3
    // down to 0.
    ScenarioCore::Write(file);
    BattleHost* host = Host();
    file->WriteChar(mSetupPhase ? 1 : 0);
    file->WriteChar(static_cast<int8_t>(mSurrenderState[0]));
    file->WriteChar(static_cast<int8_t>(mSurrenderState[1]));
    // This constant tells the reader that the weather and flag block follows; the zero written
    // after the real-flag byte is skipped on reading.
    file->WriteChar(1);
    file->WriteChar(static_cast<int8_t>(mSeason));
    file->WriteFloat(mVisibilityFactor);
    file->WriteChar(static_cast<int8_t>(mTimeOfDay));
    file->WriteChar(static_cast<int8_t>(mWeather));
    file->WriteChar(static_cast<int8_t>(mWindStrength));
    file->WriteFloat(mWindDirection);
    file->WriteChar(mPickRealFlag ? 1 : 0);
    file->WriteChar(0);
    file->WriteShort(mFlagValueTotal);
    for (int32_t side = 1; side >= 0; --side) {
        file->WriteLong(mSideScore[side]);
        file->WriteFixed(mSideVPFactor[side], 100.0f);
        file->WriteChar(mHasExitEdge[side] ? 1 : 0);
        file->WriteChar(static_cast<int8_t>(mExitEdge[side]));
        file->WriteShort(mSideShortA[side]);
        file->WriteShort(mQuietTurns[side]);
    }
    for (int32_t edge = 3; edge >= 0; --edge)
        file->WriteChar(static_cast<int8_t>(mEdgeOwner[edge]));
    // The reader reads and ignores this preserving byte.
    file->WriteChar(mFlags.IsPreserving() ? 0 : 1);
    file->WriteLong(mFlags.GetCount());
    for (int32_t i = 0; i < mFlags.GetCount(); ++i)
        mFlags.GetObjectA(i)->Write(file);
    bool custom = mCustomForce[0] || mCustomForce[1];
    file->WriteChar(custom ? 1 : 0);
    // The custom-force block is written only when either side has one, and each side is padded
    // with 28 reserved zeros.
    if (custom) {
        for (int32_t side = 1; side >= 0; --side) {
            file->WriteChar(mCustomForce[side] ? 1 : 0);
            file->WriteChar(static_cast<int8_t>(mCustomA[side]));
            file->WriteChar(static_cast<int8_t>(mCustomC[side]));
            file->WriteChar(static_cast<int8_t>(mCustomD[side]));
            file->WriteChar(mCustomByteA[side]);
            file->WriteChar(mCustomByteB[side]);
            file->WriteChar(mCustomFlag[side] ? 1 : 0);
            file->WriteChar(static_cast<int8_t>(mCustomB[side]));
            file->WriteZeros(kCustomForceReserved);
        }
    }
    file->WriteShort(static_cast<int16_t>(mHandicap));
    file->WriteChar(mHandicapped[0] ? 1 : 0);
    file->WriteChar(mHandicapped[1] ? 1 : 0);
    file->WriteChar(static_cast<int8_t>(host->GameMode()));
    file->WriteShort(mVPBonus[0]);
    file->WriteShort(mVPBonus[1]);
    file->WriteChar(static_cast<int8_t>(mGameType));
    bool remote = host->ConnectionKind() == 1 || host->ConnectionKind() == 2;
    // The tables travel while both machines may still be setting up: in the
    // set-up turn, or when an operation is being saved between its battles.
    bool tables = mGameType == 1 && remote && (mSetupPhase || (gCampaign && !gBattle));
    file->WriteChar(tables ? 1 : 0);
    if (tables) {
        WriteTableBytes(file, gInfantryData, kTableBytesInfantry);
        WriteTableBytes(file, gVehicleData, kTableBytesVehicle);
        WriteTableBytes(file, gAirplaneData, kTableBytesAirplane);
    }
    file->WriteChar(mVariableLength ? 1 : 0);
    // Written as held; only reading cuts it to the last turn.
    file->WriteLong(mNominalLastTurn);
    file->WriteChar(static_cast<int8_t>(mForceReadinessOption));
    file->WriteChar(mFlag2B2 ? 1 : 0);
    file->WriteChar(mResultShown ? 1 : 0);
    // The defender's foxholes: the allowance and those still to place.
    file->WriteChar(static_cast<int8_t>(mMap ? mMap->mFoxholeAllowance : 0));
    file->WriteChar(static_cast<int8_t>(mMap ? mMap->mFoxholesLeft : 0));
    // The closing zero tells the reader that no further bytes follow the reserved tail.
    file->WriteZeros(kReservedBattleTail - kFoxholeBytes);
    file->WriteChar(0);
}

// Table bytes are held in vectors and applied, like the foxholes, only after the failure check. A
// failure returns false, and LoadParts then empties the battle.
bool Battle::ReadBattlePart(GFile* file) {
    mSetupPhase = file->ReadChar() != 0;
    mSurrenderState[0] = file->ReadChar();
    mSurrenderState[1] = file->ReadChar();
    // A file without this block leaves the weather fields and the flag list as they were.
    if (file->ReadChar() != 0) {
        mSeason = file->ReadChar();
        mVisibilityFactor = file->ReadFloat();
        mTimeOfDay = file->ReadChar();
        mWeather = file->ReadChar();
        mWindStrength = file->ReadChar();
        mWindDirection = file->ReadFloat();
        mPickRealFlag = file->ReadChar() != 0;
        file->Skip(1);
        mFlagValueTotal = file->ReadShort();
        for (int32_t side = 1; side >= 0; --side) {
            mSideScore[side] = file->ReadLong();
            mSideVPFactor[side] = file->ReadFixed(100.0f);
            mHasExitEdge[side] = file->ReadChar() != 0;
            mExitEdge[side] = file->ReadChar();
            mSideShortA[side] = file->ReadShort();
            mQuietTurns[side] = file->ReadShort();
        }
        for (int32_t edge = 3; edge >= 0; --edge)
            mEdgeOwner[edge] = file->ReadChar();
        mFlags.EmptyOut(true);
        file->ReadChar();
        int32_t count = file->ReadLong();
        if (file->HasFailed() || count < 0 || count > kMaxFlags) return false;
        // Flags stop at the first read failure; those already added stay, but the later failure
        // check returns false.
        for (int32_t i = 0; i < count && !file->HasFailed(); ++i) {
            auto* flag = new VictoryFlag;
            flag->Read(file);
            mFlags.Add(flag);
        }
    }
    if (file->ReadChar() != 0) {
        for (int32_t side = 1; side >= 0; --side) {
            mCustomForce[side] = file->ReadChar() != 0;
            mCustomA[side] = file->ReadChar();
            mCustomC[side] = file->ReadChar();
            mCustomD[side] = file->ReadChar();
            mCustomByteA[side] = file->ReadChar();
            mCustomByteB[side] = file->ReadChar();
            mCustomFlag[side] = file->ReadChar() != 0;
            mCustomB[side] = file->ReadChar();
            file->Skip(kCustomForceReserved);
        }
    }
    mHandicap = file->ReadShort();
    mHandicapped[0] = file->ReadChar() != 0;
    mHandicapped[1] = file->ReadChar() != 0;
    int32_t mode = file->ReadChar();
    mVPBonus[0] = file->ReadShort();
    mVPBonus[1] = file->ReadShort();
    mGameType = file->ReadChar();
    bool tables = file->ReadChar() != 0;
    std::vector<int8_t> infantryBytes, vehicleBytes, airplaneBytes;
    if (tables) {
        infantryBytes = ReadBytesOf(file, kTableBytesInfantry);
        vehicleBytes = ReadBytesOf(file, kTableBytesVehicle);
        airplaneBytes = ReadBytesOf(file, kTableBytesAirplane);
    }
    mVariableLength = file->ReadChar() != 0;
    mNominalLastTurn = file->ReadLong();
    // The nominal last turn is capped at the last turn, so a saved 40 with a last turn of 30
    // becomes 30.
    if (mNominalLastTurn > mLastTurn) mNominalLastTurn = mLastTurn;
    mForceReadinessOption = file->ReadChar();
    // An attacker value of 2 forces readiness option 3, whatever the file holds.
    if (mAttacker == 2) mForceReadinessOption = 3;
    mFlag2B2 = file->ReadChar() != 0;
    mResultShown = file->ReadChar() != 0;
    // Older files hold zeros here: no foxholes to place. A count no
    // description can give reads as none.
    int32_t allowance = file->ReadChar();
    int32_t left = file->ReadChar();
    if (allowance < 0 || allowance > Map::kMaxFoxholeAllowance) allowance = 0;
    // The count left is kept within the allowance: an allowance of 3 with 5 left reads as 3 left.
    left = std::clamp(left, 0, allowance);
    file->Skip(kReservedBattleTail - kFoxholeBytes);
    // The count byte is read as unsigned, so from 0 to 255 extra bytes are skipped.
    file->Skip(static_cast<uint8_t>(file->ReadChar()));
    if (file->HasFailed()) return false;
    if (mMap) {
        mMap->mFoxholeAllowance = allowance;
        mMap->mFoxholesLeft = left;
    }
    if (tables) {
        ApplyTableBytes(gInfantryData, infantryBytes);
        ApplyTableBytes(gVehicleData, vehicleBytes);
        ApplyTableBytes(gAirplaneData, airplaneBytes);
    }
    BattleHost* host = Host();
    // The mode is set unless the host's player side value is 2, and a mode outside 0..3 becomes 3.
    if (host->PlayerSideValue() != 2) host->SetGameMode(mode < 0 || mode > 3 ? 3 : mode);
    return true;
}

// ---------------------------------------------------------------------------
// Action packets

ActionPacket* Battle::CreateActionPacket(int32_t delay) {
    auto* packet = new ActionPacket;
    // The target slice is the current one plus the delay, floored at 0; a current slice of 5 with
    // a delay of −8 gives 0. The list is marked unsorted, and the battle owns the packet.
    int32_t slice = mTimeSlice + delay;
    packet->mTimeSlice = static_cast<int16_t>(slice <= 0 ? 0 : slice);
    mPackets.Add(packet);
    mPacketsSorted = false;
    return packet;
}

std::unique_ptr<ActionPacket> Battle::CreateLoosePacket() const {
    // This packet joins no list, so the caller alone owns it.
    std::unique_ptr<ActionPacket> packet(new ActionPacket);
    packet->mTimeSlice = static_cast<int16_t>(mTimeSlice <= 0 ? 0 : mTimeSlice);
    return packet;
}

void Battle::WriteActionPackets(GFile* file) {
    WritePacketList(file, &mPackets);
}

bool Battle::PacketsHoldATurn() const {
    for (int32_t i = 0; i < mPackets.GetCount(); ++i) {
        auto* packet = static_cast<ActionPacket*>(mPackets.GetObjectA(i));
        // Any packet other than a sound counts as a turn's worth of action.
        if (packet && packet->mType != kPacketSound) return true;
    }
    return false;
}

bool Battle::ReadActionPackets(GFile* file) {
    mPacketsSorted = false;
    return ReadPacketList(file, &mPackets, this);
}

// ---------------------------------------------------------------------------
// Units

Unit* Battle::GetUnitFromUniqueID(uint32_t id) const {
    return mUnits ? mUnits->FindUniqueID(id) : nullptr;
}

void Battle::AddNewUnit(Unit* unit) {
    // A null unit is ignored.
    if (unit) mNewUnits.Add(unit);
}

void Battle::MergeNewUnits() {
    if (mNewUnits.GetCount() == 0) return;
    // Ownership passes to the unit list, so the new-unit list is emptied without deleting.
    mNewUnits.DoForEach([](GObject* member, void* context) { static_cast<UnitList*>(context)->Add(member); },
                        mUnits);
    mNewUnits.EmptyOut(false);
}

// The first choice is an edge this side owns whose opposite the other side owns, tested east,
// west, north, south. Failing that, it is the first edge this side owns, and then a default: east
// for the Axis and west for any other side. For example, with this side owning north and the other
// south, and neither owning east or west, the answer is north.
Direction Battle::HomeMapEdge(Affiliation side) const {
    Affiliation other = 1 - side;
    auto owns = [this](Affiliation who, Direction edge) { return mEdgeOwner[edge] == who; };
    if (owns(side, kDirEast) && owns(other, kDirWest)) return kDirEast;
    if (owns(side, kDirWest) && owns(other, kDirEast)) return kDirWest;
    if (owns(side, kDirNorth) && owns(other, kDirSouth)) return kDirNorth;
    if (owns(side, kDirSouth) && owns(other, kDirNorth)) return kDirSouth;
    for (Direction edge : {kDirEast, kDirWest, kDirNorth, kDirSouth})
        if (owns(side, edge)) return edge;
    return side == kAxis ? kDirEast : kDirWest;
}

