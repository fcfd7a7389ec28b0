#include "battle/GameFile.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "battle/Reinforcement.h"
#include "battle/UnitID.h"
#include "battle/UnitList.h"
#include "engine/GFile.h"
#include "engine/GGroup.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Infantry.h"
#include "units/ScenarioEditor.h"
#include "units/Vehicle.h"

AIGroupWriter gAIGroupWriter = [](Battle* battle, GFile* file) { battle->WriteAIData(file); };
AIGroupReader gAIGroupReader = ReadAI;

namespace {

constexpr int32_t kHeaderZeroLongs = 256; // field 9: 1024 zero bytes
constexpr int32_t kBlockLength = 255;     // fields 25 to 27
constexpr int32_t kBlockReserved = 251;   // zeros behind the four bytes of the block
constexpr int32_t kMailBattleGap = 72;    // zeros in front of the battle in an e-mail file
constexpr int32_t kMillisPerMinute = 60000;
constexpr int32_t kBuildStringId = 9999;

ScenarioCore* CoreOf(Battle* battle, Campaign* campaign) {
    return campaign ? static_cast<ScenarioCore*>(campaign) : static_cast<ScenarioCore*>(battle);
}

int32_t CountUnits(const ScenarioCore* core) {
    int32_t units = core->mUnits ? core->mUnits->GetCount() : 0;
    for (const GList& list : core->mReinforcements) {
        for (int32_t i = 0; i < list.GetCount(); ++i) {
            auto* entry = static_cast<Reinforcement*>(list.GetObjectA(i));
            if (entry && entry->mUnits) units += entry->mUnits->GetCount();
        }
    }
    return units;
}

void WriteHeader(GFile* file, const GameFileState& state, ScenarioCore* core, bool scenario) {
    file->WriteChar(kGameFileVersion);
    file->WriteChar(state.fileVersion);
    file->WriteChar(scenario ? 0 : 1);
    int32_t rounds = 0;
    if (core) rounds = scenario ? core->mLastTurn : core->mLastTurn - core->mTurn + 1;
    file->WriteLong(rounds);
    file->WriteLong(core ? CountUnits(core) : 0);
    file->WriteShort(core ? static_cast<int16_t>(core->SnapshotForce(0)) : 0);
    file->WriteShort(core ? static_cast<int16_t>(core->SnapshotForce(1)) : 0);
    if (core) {
        core->mTitle.Write(file);
    } else {
        GString15 empty;
        empty.Write(file);
    }
    for (int32_t i = 0; i < kHeaderZeroLongs; ++i)
        file->WriteLong(0);
}

// The side byte and the stored hand-over flag (fields 11 and 12).
void WriteSideAndFlag(GFile* file, const GameFileState& state, Battle* battle, bool mail, bool scenario) {
    int32_t side = state.side;
    int32_t flag = 0;
    if (scenario) {
        flag = 0;
    } else if (state.connectionType == 1 && mail) {
        // An e-mail file arrives turned over to the receiving player.
        side = 1 - state.side;
        flag = state.sidesSwapped ? 1 : 0;
    } else if (state.connectionType == 1) {
        flag = state.sidesSwapped ? 0 : 1;
    } else if (state.connectionType == 2) {
        flag = 1;
    } else {
        flag = state.players >= 2 && state.connectionType == 0 && battle && !battle->mSetupPhase ? 1 : 0;
    }
    file->WriteChar(static_cast<int8_t>(side));
    file->WriteChar(static_cast<int8_t>(flag));
}

bool SavesPackets(Battle* battle, bool mail, bool scenario) {
    if (!mail || scenario || !battle || battle->mPackets.GetCount() <= 0) return false;
    if (battle->mSurrenderState[0] == 1 && battle->mSurrenderState[1] == 1) return false;
    return battle->PacketsHoldATurn();
}

void WriteBriefings(GFile* file, ScenarioCore* core) {
    for (int32_t i = 0; i < 3; ++i) {
        char* text = core ? core->mBriefing[i] : nullptr;
        if (!text) {
            file->WriteChar(0);
            continue;
        }
        int32_t length = core->mBriefingLength[i];
        file->WriteChar(1);
        file->WriteLong(length);
        ConvertCharactersToPC(text, length);
        file->WriteBytes(text, length);
        ConvertCharactersToMac(text, length);
    }
}

// Reads one briefing: false when its length cannot be right for this file.
bool ReadBriefing(GFile* file, char** text, int32_t* length) {
    *text = nullptr;
    *length = 0;
    if (file->ReadChar() == 0) return !file->HasFailed();
    int32_t count = file->ReadLong();
    // A length beyond the whole stream is damage, not a reason to allocate.
    if (file->HasFailed() || count < 0 || count > file->GetFileLength()) return false;
    char* buffer = new char[count > 0 ? count : 1];
    file->ReadBytes(buffer, count);
    if (file->HasFailed()) {
        delete[] buffer;
        return false;
    }
    ConvertCharactersToMac(buffer, count);
    *text = buffer;
    *length = count;
    return true;
}

// Behind everything else in the file: what units hold between turns that
// their records do not keep. Older files end before it, and older builds
// stop reading before it. Each part starts with its kind; kind 0 (or the
// end of the data) ends the list, an unknown kind ends it too.
constexpr int8_t kExtrasEnd = 0;
// The pace each infantry unit last went at (the next turn's replay opens
// with it); only units whose pace is not the one a read keeps are listed.
constexpr int8_t kExtrasInfantryPaces = 1;
// The pace an infantry unit has when its record has been read: the read
// keeps it whatever pace the unit's pose is drawn at.
constexpr MovementSpeedType kPaceAsRead = 1;
// What units carry from turn to turn that their records lack and the next
// turn reads: whether the unit has moved in the battle (one that has not
// keeps its concealment and its machine guns' long reach), a vehicle's
// bail-out-after-hit flag (its countdown is in the record) and whether a
// vehicle is knocked out (it no longer counts as able to fight, and its
// side's losses count it whole) and whether a prisoner has been freed (the
// computer's plans and the selection pass it over). Only units with one of
// them set are listed. Each entry keeps a long after its flags that older
// builds filled with a separate target count (the unit record holds the
// target-hold count): written 0, skipped on read.
constexpr int8_t kExtrasCarriedState = 2;
constexpr int8_t kCarriedMoved = 0x01;
constexpr int8_t kCarriedBailOutAfterHit = 0x02;
constexpr int8_t kCarriedKnockedOut = 0x04;
constexpr int8_t kCarriedFreed = 0x08;
constexpr int8_t kCarriedVehicleFlags = kCarriedBailOutAfterHit | kCarriedKnockedOut;

// The shots each unit has fired at its present target (the target is in its
// record): the next turn's target choice holds a heavy weapon to a target
// the longer it has fired at it. Only units that have fired at theirs are
// listed.
constexpr int8_t kExtrasShotsAtTarget = 3;

// What units carry from turn to turn besides: whether the computer chose a
// smoke screen for the unit's area fire (0x01 in a flag byte), how long a
// squad's throw still holds it from throwing again (a float, seconds), and
// the offsets at which the enemy hears it when he sees it now (two chars;
// the record keeps them only while he hears it alone, and the unit is
// heard there again when he loses sight of it). Only units with one of them
// set are listed.
constexpr int8_t kExtrasCarriedMore = 4;
constexpr int8_t kCarriedSmokeScreen = 0x01;
// The objective graph of a second side the computer plans (the headless
// runner plans both; the battle holds the first side's): as the graph
// behind the AI groups. A reader that is not asked for it reads past it.
constexpr int8_t kExtrasSecondGraph = 5;

// What units carry from the turn before into the planning and the poses
// between turns, which the next turn draws anew when it starts: each
// unit's random stamp (a long; a squad's pace under fire reads it) and its
// deafness (a short; what it hears reads it). Only units with one of them
// set are listed.
constexpr int8_t kExtrasStampAndDeafness = 6;
// The packets made between turns (the sounds of engines heard anew once the
// turn has ended), in the form of the packet block: the next turn's replay
// opens with them. Only a save outside an e-mail game writes them, and only
// sounds (an e-mail file keeps the turn's packets in its own block).
constexpr int8_t kExtrasPacketsBetweenTurns = 7;
// What a unit's first packet of the next turn carries over from the turn
// before: a flag byte, 0x01 its covered arc is to be checked again (its
// leader changed as the turn ended), 0x02 a squad took losses after its
// last packet (its next packet jerks its figures, a draw). Only units with
// one of them set are listed.
constexpr int8_t kExtrasFirstPacket = 8;
constexpr int8_t kFirstPacketArc = 0x01;
constexpr int8_t kFirstPacketLosses = 0x02;
// The centres of the computer's groups, which their records lack, in the
// form Battle::WriteAIGroupCentres gives them: a holding group that has lost
// its last unit keeps the centre its units last gave it, and the planning
// reads it. Only a file that keeps the groups writes them; they come last,
// so that a build that does not know them reads every kind before them.
constexpr int8_t kExtrasGroupCentres = 9;
// The highest stamp a turn draws.
constexpr int32_t kHighestStamp = 99999999;

struct CarriedMore {
    int32_t id;
    int8_t flags;
    float throwTime;
    int8_t offsetX, offsetY;
};

CarriedMore CarriedMoreOf(int32_t id, const Unit* unit) {
    CarriedMore c{id, 0, 0.0f, 0, 0};
    if (unit->mSmokeScreen) c.flags |= kCarriedSmokeScreen;
    if (const auto* infantry = dynamic_cast<const Infantry*>(unit)) c.throwTime = infantry->mFiringAnimTime;
    if (unit->mContactLevel >= 2) {
        c.offsetX = unit->mSoundOffsetX;
        c.offsetY = unit->mSoundOffsetY;
    }
    return c;
}

bool Listed(const CarriedMore& c) {
    return c.flags != 0 || c.throwTime != 0.0f || c.offsetX != 0 || c.offsetY != 0;
}

struct CarriedState {
    int32_t id;
    int8_t flags;
};

CarriedState CarriedStateOf(int32_t id, const Unit* unit) {
    CarriedState c{id, 0};
    if (unit->mHasMoved) c.flags |= kCarriedMoved;
    if (unit->mFreed) c.flags |= kCarriedFreed;
    const auto* vehicle = dynamic_cast<const Vehicle*>(unit);
    if (vehicle && vehicle->mBailOutFlag) c.flags |= kCarriedBailOutAfterHit;
    if (vehicle && vehicle->mDestroyed) c.flags |= kCarriedKnockedOut;
    return c;
}

} // namespace

void WriteUnitExtras(GFile* file, Battle* battle, const UnitExtrasOptions& options) {
    if (!battle || !battle->mUnits) return;
    std::vector<std::pair<int32_t, MovementSpeedType>> paces;
    std::vector<CarriedState> carried;
    std::vector<std::pair<int32_t, int16_t>> shots;
    std::vector<CarriedMore> more;
    std::vector<std::pair<int32_t, const Unit*>> stamped;
    std::vector<std::pair<int32_t, int8_t>> firstPacket;
    const int32_t count = battle->mUnits->GetCount();
    for (int32_t k = 0; k < count && k < kMaxMapUnitID; ++k) {
        const Unit* unit = battle->mUnits->GetUnit(k);
        const auto* infantry = dynamic_cast<const Infantry*>(unit);
        if (infantry && infantry->mMoveSpeed != kPaceAsRead) paces.emplace_back(k + 1, infantry->mMoveSpeed);
        if (!unit) continue;
        const CarriedState c = CarriedStateOf(k + 1, unit);
        if (c.flags != 0) carried.push_back(c);
        if (unit->mShotsAtTarget > 0) shots.emplace_back(k + 1, unit->mShotsAtTarget);
        const CarriedMore m = CarriedMoreOf(k + 1, unit);
        if (Listed(m)) more.push_back(m);
        if (unit->mRandomStamp != 0 || unit->mDeafness != 0) stamped.emplace_back(k + 1, unit);
        const auto* squad = dynamic_cast<const Infantry*>(unit);
        const int8_t first = static_cast<int8_t>((unit->mArcFlag ? kFirstPacketArc : 0) |
                                                 (squad && squad->mTookCasualties ? kFirstPacketLosses : 0));
        if (first != 0) firstPacket.emplace_back(k + 1, first);
    }
    GList* secondGraph = options.secondGraph;
    const bool packets = options.packetsBetweenTurns && battle->mPackets.GetCount() > 0;
    const bool centres = options.groupCentres && (battle->mAIGroups[0] || battle->mAIGroups[1]);
    if (paces.empty() && carried.empty() && shots.empty() && more.empty() && stamped.empty() &&
        firstPacket.empty() && !secondGraph && !packets && !centres)
        return;
    if (!paces.empty()) {
        file->WriteChar(kExtrasInfantryPaces);
        file->WriteShort(static_cast<int16_t>(paces.size()));
        for (const auto& [id, pace] : paces) {
            file->WriteShort(static_cast<int16_t>(id));
            file->WriteChar(static_cast<int8_t>(pace));
        }
    }
    if (!carried.empty()) {
        file->WriteChar(kExtrasCarriedState);
        file->WriteShort(static_cast<int16_t>(carried.size()));
        for (const CarriedState& c : carried) {
            file->WriteShort(static_cast<int16_t>(c.id));
            file->WriteChar(c.flags);
            file->WriteLong(0);
        }
    }
    if (!shots.empty()) {
        file->WriteChar(kExtrasShotsAtTarget);
        file->WriteShort(static_cast<int16_t>(shots.size()));
        for (const auto& [id, count] : shots) {
            file->WriteShort(static_cast<int16_t>(id));
            file->WriteShort(count);
        }
    }
    if (!more.empty()) {
        file->WriteChar(kExtrasCarriedMore);
        file->WriteShort(static_cast<int16_t>(more.size()));
        for (const CarriedMore& m : more) {
            file->WriteShort(static_cast<int16_t>(m.id));
            file->WriteChar(m.flags);
            file->WriteFloat(m.throwTime);
            file->WriteChar(m.offsetX);
            file->WriteChar(m.offsetY);
        }
    }
    if (!stamped.empty()) {
        file->WriteChar(kExtrasStampAndDeafness);
        file->WriteShort(static_cast<int16_t>(stamped.size()));
        for (const auto& [id, unit] : stamped) {
            file->WriteShort(static_cast<int16_t>(id));
            file->WriteLong(unit->mRandomStamp);
            file->WriteShort(unit->mDeafness);
        }
    }
    if (!firstPacket.empty()) {
        file->WriteChar(kExtrasFirstPacket);
        file->WriteShort(static_cast<int16_t>(firstPacket.size()));
        for (const auto& [id, flags] : firstPacket) {
            file->WriteShort(static_cast<int16_t>(id));
            file->WriteChar(flags);
        }
    }
    if (secondGraph) {
        file->WriteChar(kExtrasSecondGraph);
        battle->WriteAIGraphOf(file, secondGraph);
    }
    if (packets) {
        file->WriteChar(kExtrasPacketsBetweenTurns);
        battle->WriteActionPackets(file);
    }
    if (centres) {
        file->WriteChar(kExtrasGroupCentres);
        battle->WriteAIGroupCentres(file);
    }
    file->WriteChar(kExtrasEnd);
}

namespace {

// A part that lists units: a count (at most the battle's units), then per
// unit its identifier and what `readEntry` reads and checks of it; `fits`
// checks the entry against its unit. False when the part is damaged (a unit
// the battle does not have, an entry either check refuses, or the data ends
// inside). Nothing is applied unless the whole part reads.
template <class Entry, class ReadEntry, class Fits, class Apply>
bool ReadUnitList(GFile* file, Battle* battle, ReadEntry readEntry, Fits fits, Apply apply) {
    const int32_t units = battle->mUnits ? battle->mUnits->GetCount() : 0;
    const int32_t count = file->ReadShort();
    if (file->HasFailed() || count < 0 || count > units) return false;
    std::vector<std::pair<Unit*, Entry>> read;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = file->ReadShort();
        Entry entry{};
        const bool sound = readEntry(file, &entry);
        if (file->HasFailed() || !sound || id < 1 || id > units) return false;
        Unit* unit = battle->mUnits->GetUnit(id - 1);
        if (!unit || !fits(unit, entry)) return false;
        read.emplace_back(unit, entry);
    }
    for (const auto& [unit, entry] : read)
        apply(unit, entry);
    return true;
}

// An entry that fits a unit of any kind.
constexpr auto kAnyUnit = [](const Unit*, const auto&) { return true; };

// The infantry paces: a unit that is no infantry, or a pace the pace table
// does not have, is damage.
bool ReadInfantryPaces(GFile* file, Battle* battle) {
    return ReadUnitList<MovementSpeedType>(
        file, battle,
        [](GFile* f, MovementSpeedType* pace) {
            *pace = f->ReadChar();
            return *pace >= 0 && *pace < gMovementSpeedChart.Count();
        },
        [](const Unit* unit, MovementSpeedType) { return dynamic_cast<const Infantry*>(unit) != nullptr; },
        [](Unit* unit, MovementSpeedType pace) { static_cast<Infantry*>(unit)->mMoveSpeed = pace; });
}

// The units' carried state: a flag this build does not know, or a
// vehicle's flag on another kind, is damage.
bool ReadCarriedState(GFile* file, Battle* battle) {
    return ReadUnitList<CarriedState>(
        file, battle,
        [](GFile* f, CarriedState* c) {
            c->flags = f->ReadChar();
            f->ReadLong(); // an older build's target count
            return (c->flags & ~(kCarriedMoved | kCarriedFreed | kCarriedVehicleFlags)) == 0;
        },
        [](const Unit* unit, const CarriedState& c) {
            return !(c.flags & kCarriedVehicleFlags) || dynamic_cast<const Vehicle*>(unit);
        },
        [](Unit* unit, const CarriedState& c) {
            unit->mHasMoved = (c.flags & kCarriedMoved) != 0;
            unit->mFreed = (c.flags & kCarriedFreed) != 0;
            if (auto* vehicle = dynamic_cast<Vehicle*>(unit)) {
                vehicle->mBailOutFlag = (c.flags & kCarriedBailOutAfterHit) != 0;
                // Files older than the record's destroyed byte say it here.
                if ((c.flags & kCarriedKnockedOut) != 0) vehicle->mDestroyed = true;
            }
        });
}

// The shots at the present target: a count below one is damage.
bool ReadShotsAtTarget(GFile* file, Battle* battle) {
    return ReadUnitList<int16_t>(
        file, battle,
        [](GFile* f, int16_t* fired) {
            *fired = f->ReadShort();
            return *fired >= 1;
        },
        kAnyUnit, [](Unit* unit, int16_t fired) { unit->mShotsAtTarget = fired; });
}

// The further carried state: a flag this build does not know, or a throw
// time outside 0..10 s or on a unit that is no infantry, is damage.
bool ReadCarriedMore(GFile* file, Battle* battle) {
    return ReadUnitList<CarriedMore>(
        file, battle,
        [](GFile* f, CarriedMore* m) {
            m->flags = f->ReadChar();
            m->throwTime = f->ReadFloat();
            m->offsetX = f->ReadChar();
            m->offsetY = f->ReadChar();
            return (m->flags & ~kCarriedSmokeScreen) == 0 && m->throwTime >= 0.0f && m->throwTime <= 10.0f;
        },
        [](const Unit* unit, const CarriedMore& m) {
            return m.throwTime == 0.0f || dynamic_cast<const Infantry*>(unit);
        },
        [](Unit* unit, const CarriedMore& m) {
            unit->mSmokeScreen = (m.flags & kCarriedSmokeScreen) != 0;
            if (auto* infantry = dynamic_cast<Infantry*>(unit)) infantry->mFiringAnimTime = m.throwTime;
            // The record's own offsets stand while the enemy only hears it.
            if (unit->mContactLevel >= 2) {
                unit->mSoundOffsetX = m.offsetX;
                unit->mSoundOffsetY = m.offsetY;
            }
        });
}

// The stamps and deafness: a stamp a turn does not draw, or a negative
// deafness, is damage.
bool ReadStampAndDeafness(GFile* file, Battle* battle) {
    struct Stamp {
        int32_t stamp;
        int16_t deafness;
    };
    return ReadUnitList<Stamp>(
        file, battle,
        [](GFile* f, Stamp* s) {
            s->stamp = f->ReadLong();
            s->deafness = f->ReadShort();
            return s->stamp >= 0 && s->stamp <= kHighestStamp && s->deafness >= 0;
        },
        kAnyUnit,
        [](Unit* unit, const Stamp& s) {
            unit->mRandomStamp = s.stamp;
            unit->mDeafness = s.deafness;
        });
}

// What the first packets carry over: no flag, one this build does not know,
// or the losses' flag on a unit that is no squad, is damage.
bool ReadFirstPacket(GFile* file, Battle* battle) {
    return ReadUnitList<int8_t>(
        file, battle,
        [](GFile* f, int8_t* flags) {
            *flags = f->ReadChar();
            return *flags != 0 && (*flags & ~(kFirstPacketArc | kFirstPacketLosses)) == 0;
        },
        [](const Unit* unit, int8_t flags) {
            return !(flags & kFirstPacketLosses) || dynamic_cast<const Infantry*>(unit);
        },
        [](Unit* unit, int8_t flags) {
            unit->mArcFlag = (flags & kFirstPacketArc) != 0;
            if (auto* squad = dynamic_cast<Infantry*>(unit))
                squad->mTookCasualties = (flags & kFirstPacketLosses) != 0;
        });
}

// The second side's graph: false when damaged; a graph naming a flag the
// battle does not have is dropped.
bool ReadSecondGraph(GFile* file, Battle* battle, GList** secondGraph) {
    GList* read = nullptr;
    if (!ReadAIGraph(file, &read)) return false;
    GList* graph = battle->ResolveAIGraph(read);
    if (secondGraph) {
        delete *secondGraph;
        *secondGraph = graph;
    } else {
        delete graph;
    }
    return true;
}

// The packets made between turns: false when the block is damaged, holds a
// packet that is no sound (what would make a turn of them), or the file
// has given the battle its packets already.
bool ReadPacketsBetweenTurns(GFile* file, Battle* battle) {
    if (battle->mPackets.GetCount() > 0) return false;
    // Packets refer to the battle's units: it is the current battle while
    // they are read.
    Battle* previous = gBattle;
    gBattle = battle;
    const bool read = battle->ReadActionPackets(file);
    gBattle = previous;
    return read && !battle->PacketsHoldATurn();
}

} // namespace

// False when a part this build knows is damaged or stands twice (the
// writer lists each part once).
bool ReadUnitExtras(GFile* file, Battle* battle, GList** secondGraph) {
    if (!battle) return true;
    uint32_t seen = 0;
    while (file->GetRemaining() > 0) {
        const int8_t kind = file->ReadChar();
        if (kind > 0 && kind <= kExtrasGroupCentres) {
            if (seen & (1u << kind)) return false;
            seen |= 1u << kind;
        }
        if (kind == kExtrasInfantryPaces) {
            if (!ReadInfantryPaces(file, battle)) return false;
        } else if (kind == kExtrasCarriedState) {
            if (!ReadCarriedState(file, battle)) return false;
        } else if (kind == kExtrasShotsAtTarget) {
            if (!ReadShotsAtTarget(file, battle)) return false;
        } else if (kind == kExtrasCarriedMore) {
            if (!ReadCarriedMore(file, battle)) return false;
        } else if (kind == kExtrasStampAndDeafness) {
            if (!ReadStampAndDeafness(file, battle)) return false;
        } else if (kind == kExtrasFirstPacket) {
            if (!ReadFirstPacket(file, battle)) return false;
        } else if (kind == kExtrasSecondGraph) {
            if (!ReadSecondGraph(file, battle, secondGraph)) return false;
        } else if (kind == kExtrasPacketsBetweenTurns) {
            if (!ReadPacketsBetweenTurns(file, battle)) return false;
        } else if (kind == kExtrasGroupCentres) {
            if (!battle->ReadAIGroupCentres(file)) return false;
        } else {
            return true; // the end, or nothing more this build knows
        }
    }
    return true;
}

namespace {

// Reads the header into header; false when the data runs out.
GameFileResult ReadHeaderFields(GFile* file, GameFileHeader* header) {
    if (file->ReadChar() > kGameFileVersion) return kGameFileFormatTooNew;
    if (file->ReadChar() > kGameFileVersion) return kGameFileVersionTooNew;
    header->fromGame = file->ReadChar() != 0;
    header->rounds = file->ReadLong();
    header->units = file->ReadLong();
    header->force[0] = file->ReadShort();
    header->force[1] = file->ReadShort();
    header->title.Read(file);
    file->Skip(kHeaderZeroLongs * 4);
    return file->HasFailed() ? kGameFileDamaged : kGameFileLoaded;
}

// Everything a whole read makes before it is handed over.
struct Loading {
    GList* ai[2] = {nullptr, nullptr};
    GList* graph = nullptr; // nodes holding flag places, until the battle takes it
    GList* secondGraph = nullptr; // the second planned side's, resolved
    char* text[3] = {nullptr, nullptr, nullptr};
    int32_t length[3] = {0, 0, 0};
    Battle* battle = nullptr;
    Campaign* campaign = nullptr;

    ~Loading() {
        for (GList* list : ai)
            DeleteAIList(list);
        delete graph; // its nodes own no flags
        delete secondGraph;
        for (char* t : text)
            delete[] t;
        delete battle;
        delete campaign;
    }
    static void DeleteAIList(GList* list) {
        if (!list) return;
        // The groups hold raw identifiers until a battle takes them over.
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            auto* group = static_cast<GList*>(list->GetObjectA(i));
            if (group) group->EmptyOut(false);
        }
        list->EmptyOut(true);
        delete list;
    }
};

GameFileResult ReadBody(GFile* file, GameFileState* state, Loading* loading,
                        const GameFileReadOptions& options) {
    const bool mail = file->GetMode() == kFileModeMailRead;
    state->players = file->ReadChar();
    state->side = file->ReadChar();
    state->sidesSwapped = file->ReadChar() == 0;
    state->scenarioKind = file->ReadChar();
    state->passwordHash[0].ReadNoConversion(file);
    state->passwordHash[1].ReadNoConversion(file);
    state->scenarioName.Read(file);
    // 1: the computer's groups follow; 2: its objective graph behind them.
    const int8_t ai = file->ReadChar();
    if (ai != 0) {
        if (!gAIGroupReader || !gAIGroupReader(file, loading->ai)) return kGameFileDamaged;
        if (ai == 2 && !ReadAIGraph(file, &loading->graph)) return kGameFileDamaged;
    }
    auto seed = static_cast<uint16_t>(file->ReadShort());
    if (options.takeSeed) state->randomSeed = seed;
    state->turnTimeLimit = file->ReadShort() * kMillisPerMinute;
    for (int32_t i = 0; i < 3; ++i)
        if (!ReadBriefing(file, &loading->text[i], &loading->length[i])) return kGameFileDamaged;
    state->fileVersion = file->ReadChar();
    if (mail) {
        state->mailFileCRC = file->GetCRC();
        GString31 build;
        build.ReadNoConversion(file);
        GString31 ours;
        ours.IStringRez(kBuildStringId);
        if (state->fileVersion < kGameFileVersion || build.ConvertToNumber() != ours.ConvertToNumber())
            return kGameFileWrongBuild;
    }
    // A block of length 0 holds nothing. Any other holds the two known bytes
    // and 253 more, whatever its length byte says (this game writes 255);
    // a later format adds its bytes behind the 255th.
    int32_t blockLength = static_cast<uint8_t>(file->ReadChar());
    state->autoSaveReloading = false;
    state->loadedConnectionType = 0;
    int32_t battleCounter = 0;
    if (blockLength == 0) state->connectionType = 0;
    else {
        state->autoSaveReloading = file->ReadChar() != 0;
        state->loadedConnectionType = file->ReadChar();
        // Bytes 3 and 4: an operation's battle counter (older files hold zeros).
        battleCounter = static_cast<uint16_t>(file->ReadShort());
        file->Skip(kBlockReserved);
        if (blockLength > kBlockLength) file->Skip(blockLength - kBlockLength);
    }
    if (file->HasFailed()) return kGameFileDamaged;

    if (file->ReadChar() != 0) {
        if (mail) file->Skip(kMailBattleGap);
        loading->battle = new Battle;
        loading->battle->mHost = options.host;
        if (!loading->battle->IBattle(file, loading->ai)) return kGameFileDamaged;
        // The battle has taken the groups over, and takes the graph.
        loading->ai[0] = loading->ai[1] = nullptr;
        loading->battle->TakeAIGraph(loading->graph);
        loading->graph = nullptr;
        if (file->HasFailed()) return kGameFileDamaged;
        loading->battle->mTitle = state->scenarioName;
    }
    state->passwordSet[1] = file->ReadChar() != 0;
    if (state->scenarioKind == 2) {
        loading->campaign = new Campaign;
        if (!loading->campaign->ICampaign(file)) return kGameFileDamaged;
        loading->campaign->mTitle = state->scenarioName;
        loading->campaign->mBattleCounter = battleCounter;
        // The battle's record holds neither the region nor the rarity mode:
        // an operation's battle has its operation's.
        if (loading->battle) {
            loading->battle->mRegion = loading->campaign->mRegion;
            loading->battle->mRarityMode = loading->campaign->mRarityMode;
            // A battle saved before its edges were given by the attack holds
            // a fresh battle's; it takes the operation's. Where the attack
            // gives those same edges the two are one.
            static constexpr int32_t kFresh[4] = {0, 2, 1, 2};
            if (std::equal(kFresh, kFresh + 4, loading->battle->mEdgeOwner))
                loading->campaign->GiveEdgeOwners(loading->battle);
        }
    }
    state->passwordSet[0] = file->ReadChar() != 0;
    if (file->ReadChar() != 0) {
        // Packets without a battle to hold them are damage.
        if (!loading->battle) return kGameFileDamaged;
        Battle* previous = gBattle;
        gBattle = loading->battle;
        bool read = loading->battle->ReadActionPackets(file);
        gBattle = previous;
        if (!read) return kGameFileDamaged;
    }
    if (file->HasFailed()) return kGameFileDamaged;
    if (!ReadUnitExtras(file, loading->battle, loading->battle ? &loading->secondGraph : nullptr))
        return kGameFileDamaged;
    Battle* battle = loading->battle;
    // The read posed each squad before what the file keeps behind the battle
    // (its pace, its stamp) was read; posed again from all of it, it stands
    // as the game never saved settled it between turns.
    if (battle && battle->mUnits && !battle->mSetupPhase) {
        Battle* previous = gBattle;
        gBattle = battle;
        for (int32_t i = 0; i < battle->mUnits->GetCount(); ++i)
            if (auto* infantry = dynamic_cast<Infantry*>(battle->mUnits->GetUnit(i))) infantry->SettleInfantryPart();
        gBattle = previous;
    }
    if (battle && (!battle->mSetupPhase || battle->mTurn >= 2)) {
        state->passwordSet[0] = true;
        state->passwordSet[1] = true;
    }
    return kGameFileLoaded;
}

} // namespace

void WriteGameFile(GFile* file, GameFileState* state, Battle* battle, Campaign* campaign,
                   const GameFileWriteOptions& options) {
    if (!file || !state) return;
    state->fileVersion = kGameFileVersion;
    const bool mail = file->GetMode() == kFileModeMailWrite;
    const bool scenario = options.scenario;
    // Only the scenario editor's part writes the scenario form.
    const bool editorWas = gEditorWritesScenario;
    gEditorWritesScenario = scenario;
    struct EditorBack {
        bool was;
        ~EditorBack() { gEditorWritesScenario = was; }
    } editorBack{editorWas};
    const bool packets = SavesPackets(battle, mail, scenario);
    ScenarioCore* core = CoreOf(battle, campaign);

    WriteHeader(file, *state, core, scenario);
    file->WriteChar(static_cast<int8_t>(state->players));
    WriteSideAndFlag(file, *state, battle, mail, scenario);
    file->WriteChar(campaign ? 2 : 0);
    state->passwordHash[0].WriteNoConversion(file);
    state->passwordHash[1].WriteNoConversion(file);
    state->scenarioName.Write(file);
    const bool graph = battle && battle->mObjectiveGraph;
    bool ai = battle && gAIGroupWriter && (battle->mAIGroups[0] || battle->mAIGroups[1] || graph);
    file->WriteChar(ai ? (graph ? 2 : 1) : 0);
    if (ai) gAIGroupWriter(battle, file);
    if (ai && graph) battle->WriteAIGraph(file);
    file->WriteShort(static_cast<int16_t>(state->randomSeed));
    file->WriteShort(static_cast<int16_t>(state->turnTimeLimit / kMillisPerMinute));
    WriteBriefings(file, core);
    file->WriteChar(state->fileVersion);
    if (mail) {
        GString31 build;
        build.IStringRez(kBuildStringId);
        build.WriteNoConversion(file);
    }
    file->WriteChar(static_cast<int8_t>(kBlockLength));
    file->WriteChar(state->autoSaveReloading ? 1 : 0);
    file->WriteChar(static_cast<int8_t>(state->connectionType));
    file->WriteShort(static_cast<int16_t>(campaign ? campaign->mBattleCounter : 0));
    file->WriteZeros(kBlockReserved);
    file->WriteChar(battle ? 1 : 0);
    if (battle) {
        if (mail) file->WriteZeros(kMailBattleGap);
        if (packets && battle->mMap) battle->mMap->SaveOldMutables();
        battle->Write(file);
    }
    // Each side's own password flag; a read past the set-up takes both as
    // given whatever the file holds.
    file->WriteChar(state->passwordSet[1] ? 1 : 0);
    if (campaign) campaign->Write(file);
    file->WriteChar(state->passwordSet[0] ? 1 : 0);
    file->WriteChar(packets ? 1 : 0);
    if (packets) battle->WriteActionPackets(file);
    // Between turns the packets hold at most the sounds made since the turn
    // ended; a turn's packets (a save during its replay) stay unwritten, as
    // before, outside an e-mail file.
    const bool soundsBetweenTurns = !mail && battle && !battle->PacketsHoldATurn();
    if (!scenario)
        WriteUnitExtras(file, battle,
                        {.secondGraph = options.secondGraph, .packetsBetweenTurns = soundsBetweenTurns, .groupCentres = ai});
}

GameFileResult ReadGameFileHeader(GFile* file, GameFileHeader* header) {
    if (!file || !header) return kGameFileDamaged;
    GameFileHeader read;
    GameFileResult result = ReadHeaderFields(file, &read);
    if (result != kGameFileLoaded) return result;
    *header = read;
    return kGameFileLoaded;
}

GameFileResult ReadGameFile(GFile* file, GameFileState* state, GameFileContents* contents,
                            const GameFileReadOptions& options) {
    if (!file || !state || !contents) return kGameFileDamaged;
    GameFileHeader header;
    GameFileResult result = ReadHeaderFields(file, &header);
    if (result != kGameFileLoaded) return result;
    GameFileState read = *state;
    // The file is read into a copy, which the host reads its version from.
    const GameFileState* outer = options.reading ? *options.reading : nullptr;
    if (options.reading) *options.reading = &read;
    Loading loading;
    result = ReadBody(file, &read, &loading, options);
    if (options.reading) *options.reading = outer;
    if (result != kGameFileLoaded) return result;
    ScenarioCore* core = CoreOf(loading.battle, loading.campaign);
    for (int32_t i = 0; i < 3; ++i) {
        if (core)
            core->SetBriefing(i, loading.text[i], loading.length[i]);
        else
            delete[] loading.text[i];
        loading.text[i] = nullptr;
    }
    *state = read;
    contents->battle = loading.battle;
    contents->campaign = loading.campaign;
    if (options.secondGraph) {
        *options.secondGraph = loading.secondGraph;
        loading.secondGraph = nullptr;
    }
    loading.battle = nullptr;
    loading.campaign = nullptr;
    return kGameFileLoaded;
}
