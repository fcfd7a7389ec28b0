// What the unit moves ask of the unit kinds and the battle's flags.

#include <cmath>
#include <memory>

#include "ai/AIMoves.h"
#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "battle/VictoryFlag.h"
#include "engine/GOLTA.h"
#include "units/DataTables.h"
#include "units/Infantry.h"
#include "units/Unit.h"
#include "units/Vehicle.h"
#include "units/UnitGeometry.h"

// Adds one trapezoid per term to the set, under that term's label and with its four corners, so x
// gains a membership in every term whose corners enclose it; n must not exceed the length of the
// terms array.
void AIFuzzify(GFuzzySet* set, float x, const AITerm* terms, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        set->AddTrapezoid(terms[i].mLabel, x, terms[i].mA, terms[i].mB, terms[i].mC, terms[i].mD);
}

// The random offsets and chances of the moves are drawn here, as the battle's RandomFraction
// narrowed to float.
float AIUniform() {
    return static_cast<float>(RandomFraction());
}

namespace aimove {

bool IsInfantry(const Unit* u) {
    return u && u->mUnitType == kUnitInfantry;
}

// The type tag is checked before the cast, so a unit tagged as anything else yields null.
Vehicle* AsVehicle(Unit* u) {
    return u && u->mUnitType == kUnitVehicle ? dynamic_cast<Vehicle*>(u) : nullptr;
}

// PlatoonMember and IsGunCrew both test this before they index gInfantryData, so a subtype out of
// range reads as false.
bool ValidInfantryRow(const Unit* u) {
    return IsInfantry(u) && u->mSubtype >= 0 && u->mSubtype < gInfantryData.Count();
}

bool PlatoonMember(const Unit* u) {
    return ValidInfantryRow(u) && gInfantryData[u->mSubtype].mPlatoonMember != 0;
}

// A gun crew is infantry whose table row names a heavy weapon that has its own valid row in
// gWeaponData with class 5.
bool IsGunCrew(const Unit* u) {
    if (!ValidInfantryRow(u)) return false;
    const WeaponType gun = gInfantryData[u->mSubtype].mHeavyWeapon;
    return gun != kWeaponNone && gun >= 0 && gun < gWeaponData.Count() && gWeaponData[gun].mClass == 5;
}

bool HasMoveOrder(const Unit* u) {
    return u->HasMovementOrders();
}

// A nonzero mSide maps to 0 and zero maps to 1; AIEnemyInfantryNear compares its side argument
// against this numbering.
int32_t SideOf(const Unit* u) {
    return u->mSide ? 0 : 1;
}

Infantry* AsInfantry(Unit* u) {
    return IsInfantry(u) ? dynamic_cast<Infantry*>(u) : nullptr;
}

MovementSpeedType QuickSpeed(Unit* u) {
    if (Infantry* i = AsInfantry(u)) return i->QuickSpeed();
    // Units other than infantry count as quick from speed class 2 upward and as cautious below it.
    return u->GetSpeedClass() >= 2 ? kAISpeedQuick : kAISpeedCautious;
}

bool OnSkis(Unit* u) {
    Infantry* i = AsInfantry(u);
    return i && i->mOnSkis;
}

// Only slots 0 and 1 are read; any other slot, or a null vehicle, gives null.
Unit* Passenger(Vehicle* v, int32_t slot) {
    return v && slot >= 0 && slot < 2 ? v->mPassengers[slot] : nullptr;
}

bool HasTurret(Vehicle* v) {
    return v && v->mSubtype >= 0 && v->mSubtype < gVehicleData.Count() && v->HasTurret();
}

bool HasFunctioningMG(Vehicle* v, bool any) {
    return v && v->mSubtype >= 0 && v->mSubtype < gVehicleData.Count() && v->HasFunctioningMG(any);
}

bool IsFixed(Vehicle* v) {
    return v && v->mSubtype >= 0 && v->mSubtype < gVehicleData.Count() && v->IsFixed();
}

// A vehicle whose weapon is knocked out keeps mUseMainGun as it was.
void SetAITargetAssigned(Vehicle* v) {
    if (v && !v->mWeaponKnockedOut) v->mUseMainGun = true;
}

float TurretOffset(Unit* u) {
    Vehicle* v = AsVehicle(u);
    return v ? v->mTurretBearing : 0.0f;
}

void SetTurretOffset(Unit* u, float offset) {
    if (Vehicle* v = AsVehicle(u)) v->mTurretBearing = offset;
}

void AbilityToHarmSet(Unit* u, GFuzzySet* set, Unit* target, AmmoClass ammo, bool broad, bool cover,
                      bool suppression, float factor, bool overrun) {
    u->AIGetAbilityToHarm(set, target, ammo, broad, cover, suppression, factor, overrun);
}

// Infantry and vehicles are copied by assignment into new objects, and an infantry copy restarts
// at fatigue state 1; other kinds give null, so callers must check for it and must release any
// copy through DeleteTemporaryCopy.
Unit* MakeTemporaryCopy(Unit* u) {
    if (Infantry* i = AsInfantry(u)) {
        auto* copy = new Infantry();
        *copy = *i;
        copy->mFatigueState = 1; // as a new unit
        return copy;
    }
    if (Vehicle* v = AsVehicle(u)) {
        auto* copy = new Vehicle();
        *copy = *v;
        return copy;
    }
    return nullptr;
}

// Null is accepted and ignored; the name pointer and the textures are cleared before deletion.
void DeleteTemporaryCopy(Unit* copy) {
    if (!copy) return;
    copy->mCustomName = nullptr;
    // The kill records were copied deep, so the copy frees its own lists.
    copy->NullifyTextures(false);
    delete copy;
}

} // namespace aimove
