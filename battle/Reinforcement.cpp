/*
 * Holds a group of units that may join the game at a given turn, with a chance of arriving and a
 * place (mX, mY) where they come in. The record is saved as arrival turn, chance, place and units,
 * followed by a length byte whose count of bytes the reader skips. Arrive decides each call
 * whether the group comes now. In an operation it hands the group to the campaign. In a single
 * battle it first loads infantry into transports, then passes each unit to the battle, and finally
 * empties its own list without deleting the units.
 */
#include "battle/Reinforcement.h"

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/Campaign.h"
#include "battle/UnitList.h"
#include "engine/GFile.h"
#include "engine/GOLTA.h"
#include "units/DataTables.h"
#include "units/Infantry.h"
#include "units/Unit.h"
#include "units/Vehicle.h"

Reinforcement::Reinforcement() {
    mUnits = new UnitList;
    mUnits->IList();
}

Reinforcement::~Reinforcement() {
    delete mUnits;
}

void Reinforcement::Write(GFile* file) {
    file->WriteLong(mArrivalTurn);
    file->WriteFloat(mChance);
    file->WriteFloat(mX);
    file->WriteFloat(mY);
    mUnits->WriteUnits(file);
    // A zero-length tail: ReadRecord reads this byte as a count and skips that many bytes, so 0
    // means nothing follows.
    file->WriteChar(0);
}

void Reinforcement::Read(GFile* file) {
    // A failed read is recorded in mRecordDamaged, because Read itself has no result to report it.
    mRecordDamaged = !ReadRecord(file);
}

bool Reinforcement::ReadRecord(GFile* file) {
    // The old units are dropped first, so reading into a used reinforcement does not append to
    // them.
    mUnits->EmptyOut(true);
    mArrivalTurn = file->ReadLong();
    mChance = file->ReadFloat();
    mX = file->ReadFloat();
    mY = file->ReadFloat();
    if (!mUnits->ReadUnits(file)) return false;
    // The length is read as unsigned, so any tail of 0 to 255 bytes is stepped over.
    file->Skip(static_cast<uint8_t>(file->ReadChar()));
    return !file->HasFailed();
}

namespace {

int32_t Capacity(Unit* v) {
    return gVehicleData[v->mSubtype].mExtraValue;
}
bool CarrierMark(Unit* v) {
    return gVehicleData[v->mSubtype].mExtraStepsOfFive != 0;
}
int32_t LoadingOrder(Unit* v) {
    return gVehicleData[v->mSubtype].mExtraValueSteps;
}
bool ArmouredTransport(Unit* v) {
    return v->IsArmoredVehicle(kKnowTruth, false);
}
int32_t OpenTop(Unit* v) {
    auto* vehicle = dynamic_cast<Vehicle*>(v);
    return vehicle ? vehicle->OpenTopStatus() : 0;
}
int32_t Platoon(Unit* u) {
    const int32_t p = u->GetPlatoonNumber();
    // A unit with platoon 0 sorts as 99, after every numbered platoon.
    return p == 0 ? 99 : p;
}

// Transports: larger capacity, then armoured, then the lower loading order.
int32_t CompareTransports(GObject* ga, GObject* gb, void*) {
    auto* a = static_cast<Unit*>(ga);
    auto* b = static_cast<Unit*>(gb);
    // A comparator result of -1 puts a first. For example, capacities 10 and 6 put the 10 ahead.
    if (Capacity(a) != Capacity(b)) return Capacity(a) > Capacity(b) ? -1 : 1;
    if (ArmouredTransport(a) != ArmouredTransport(b)) return ArmouredTransport(a) ? -1 : 1;
    if (LoadingOrder(a) != LoadingOrder(b)) return LoadingOrder(a) < LoadingOrder(b) ? -1 : 1;
    return 0;
}

// Passengers: slower first, then heavier loads, then by platoon.
int32_t ComparePassengers(GObject* ga, GObject* gb, void*) {
    auto* a = static_cast<Unit*>(ga);
    auto* b = static_cast<Unit*>(gb);
    if (a->GetSpeedClass() != b->GetSpeedClass()) return a->GetSpeedClass() < b->GetSpeedClass() ? -1 : 1;
    const int32_t wa = gInfantryData[a->mSubtype].mLoadingWeight,
                  wb = gInfantryData[b->mSubtype].mLoadingWeight;
    if (wa != wb) return wa > wb ? -1 : 1;
    if (Platoon(a) != Platoon(b)) return Platoon(a) < Platoon(b) ? -1 : 1;
    return 0;
}

} // namespace

bool Reinforcement::Arrive(ScenarioCore* scenario) {
    // In an operation the turn check uses the campaign, not the scenario passed in.
    ScenarioCore* s = gCampaign ? static_cast<ScenarioCore*>(gCampaign) : scenario;
    // Arriving units need somebody to take them.
    if (!s || (!gCampaign && !gBattle) || mArrivalTurn <= 0 || s->mTurn < mArrivalTurn) return false;
    // A false result keeps the group in its list to be tried again on a later call. A failed draw
    // here does the same, while an mChance of 1 or more passes every draw.
    if (static_cast<float>(RandomFraction()) > mChance) return false;
    // An empty group counts as arrived, so it is removed from its list.
    if (mUnits->GetCount() == 0) return true;
    BattleHost* host = gBattle ? gBattle->Host() : nullptr;
    Unit* first = mUnits->GetUnit(0);
    // The first unit's side stands for the whole group.
    const bool computers = host && first->GetAffiliation() == host->ComputerSide();
    if (gCampaign) {
        gCampaign->OneReinforcementArrives(this);
    } else {
        GList transports, passengers;
        transports.PreserveObjects();
        passengers.PreserveObjects();
        // Because of the backward walk, both lists start in reverse order. The insertion sorts
        // below then break ties in that order.
        for (int32_t i = mUnits->GetCount() - 1; i >= 0; --i) {
            Unit* u = mUnits->GetUnit(i);
            // For the computer's side, an armoured vehicle carries riders only if it has the
            // carrier mark or open-top status 2. On a human side, any vehicle with capacity
            // carries riders.
            if (u->mUnitType == kUnitVehicle && Capacity(u) > 0 &&
                (!computers || !ArmouredTransport(u) || CarrierMark(u) || OpenTop(u) == 2))
                transports.Add(u);
            else if (u->mUnitType == kUnitInfantry)
                passengers.Add(u);
        }
        if (transports.GetCount() > 0 && passengers.GetCount() > 0) {
            transports.InsertionSort(CompareTransports, nullptr);
            passengers.InsertionSort(ComparePassengers, nullptr);
            for (int32_t t = 0; t < transports.GetCount(); ++t) {
                auto* v = static_cast<Unit*>(transports.GetObjectA(t));
                // k advances only when a passenger is refused. A loaded passenger leaves the list,
                // so the same index then holds the next one, and each transport takes riders until
                // CanTransport says no.
                for (int32_t k = 0; k < passengers.GetCount();) {
                    auto* p = static_cast<Unit*>(passengers.GetObjectA(k));
                    const bool refused = computers && p->GetSpeedClass() >= 4 && ArmouredTransport(v) &&
                                         !CarrierMark(v) && OpenTop(v) != 2;
                    if (!refused && v->CanTransport(p, false, true)) {
                        p->mTransport = v;
                        auto* rider = dynamic_cast<Infantry*>(p);
                        auto* carrier = dynamic_cast<Vehicle*>(v);
                        if (rider) rider->UpdateRider(false);
                        if (rider && carrier) carrier->Load(rider);
                        passengers.DeleteIndex(k, false);
                    } else {
                        ++k;
                    }
                }
            }
        }
        gBattle->AIAddReinforcementGroup(mUnits); // only a side the computer plans has groups
        // Vehicles first; the others keep their order.
        mUnits->InsertionSort(
            [](GObject* a, GObject* b, void*) -> int32_t {
                const bool va = static_cast<Unit*>(a)->mUnitType == kUnitVehicle;
                const bool vb = static_cast<Unit*>(b)->mUnitType == kUnitVehicle;
                return va == vb ? 0 : (va ? -1 : 1);
            },
            nullptr);
        for (int32_t i = 0; i < mUnits->GetCount(); ++i)
            gBattle->ReceiveReinforcementUnit(mUnits->GetUnit(i), mX, mY);
    }
    // The units now belong to the battle or the campaign, so the list releases them without
    // deleting them.
    mUnits->EmptyOut(false);
    return true;
}
