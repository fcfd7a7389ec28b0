// The status label over a vehicle: what has befallen it, its morale, its
// mobility and its ammunition, as far as the viewing side may know.
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "draw/UnitDraw.h"
#include "engine/GString.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Vehicle.h"

namespace {

// String resource identifiers; every label text is built from these through IStringRez and
// ConcatRez.
constexpr int32_t kVehicleLabelAbandoned = 1131;
constexpr int32_t kVehicleLabelShattered = 1132;
constexpr int32_t kVehicleLabelShaken = 1133;
constexpr int32_t kVehicleLabelPanicked = 1134;
constexpr int32_t kVehicleLabelRattled = 1136;
constexpr int32_t kVehicleLabelBailingOut = 1137;
constexpr int32_t kVehicleLabelNoAmmo = 1141;
constexpr int32_t kVehicleLabelLowAmmo = 1142;
constexpr int32_t kVehicleLabelImmobilized = 1450;
constexpr int32_t kVehicleLabelBogged = 1451;
constexpr int32_t kVehicleLabelGunDestroyed = 1452;
constexpr int32_t kVehicleLabelKnockedOut = 1469;
constexpr int32_t kVehicleLabelComma = 1080;

// The comma separator is added only when the text already holds something.
void Append(GString* text, int32_t id) {
    if (text->GetLength() > 0) text->ConcatRez(kVehicleLabelComma);
    text->ConcatRez(id);
}

} // namespace

// Both texts and kinds are cleared first. A dead vehicle's label is returned before the fog check,
// so even a fogged enemy wreck shows it. An enemy under fog above 1 gets no label at all. A
// bail-out countdown replaces every other text.
bool VehicleLabelTexts(const VehicleLabelFacts& v, GString* first, int32_t* kind1, GString* second,
                       int32_t* kind2) {
    first->IStringText("");
    second->IStringText("");
    *kind1 = 0;
    *kind2 = 0;
    if (!v.alive) {
        first->IStringRez(v.abandoned ? kVehicleLabelAbandoned : kVehicleLabelKnockedOut);
        return true;
    }
    if (!v.ownSide && v.fogOfWar > 1) return false;
    if (v.bailOut >= 0) {
        first->IStringRez(kVehicleLabelBailingOut);
        return true;
    }
    const float s = v.suppression;
    // For example, suppression 700 gives the shaken text with kind 0, and 150 gives the rattled
    // text with kind 2. Below 100 the first text stays empty and the kind is 1.
    if (s >= 1200.0f)
        first->IStringRez(kVehicleLabelShattered);
    else if (s >= 600.0f)
        first->IStringRez(kVehicleLabelShaken);
    else if (s >= 350.0f)
        first->IStringRez(kVehicleLabelPanicked);
    else if (s >= 100.0f) {
        first->IStringRez(kVehicleLabelRattled);
        *kind1 = 2;
    } else {
        *kind1 = 1;
    }
    // Immobility is not shown for a fixed emplacement; bogged is shown only when not immobilised.
    // Either one caps kind1 at 1.
    if (v.immobilized && !v.fixed) {
        Append(first, kVehicleLabelImmobilized);
        if (*kind1 > 1) *kind1 = 1;
    } else if (v.bogged) {
        Append(first, kVehicleLabelBogged);
        if (*kind1 > 1) *kind1 = 1;
    }
    // A destroyed gun is reported only for a vehicle that has a heavy weapon or a machine gun.
    if (v.gunDestroyed && (v.heavyWeapon || v.machineGuns > 0)) {
        second->IStringRez(kVehicleLabelGunDestroyed);
        *kind2 = 0;
    } else if (v.heavyWeapon) {
        int32_t r = v.rounds;
        if (r == 0 && v.smokeOnlyWeapon) r = v.smokeRounds;
        if (r == 0) {
            second->IStringRez(kVehicleLabelNoAmmo);
            *kind2 = 0;
        } else if (r <= v.fullLoad / 4) {
            second->IStringRez(kVehicleLabelLowAmmo);
            *kind2 = 2;
        }
    }
    return true;
}

VehicleLabelFacts LabelFactsOf(Vehicle* u) {
    VehicleLabelFacts v;
    const VehicleData& d = u->Data();
    // Without a battle, the viewer is taken as kAxis and the fog level as 0.
    const Affiliation viewer = gBattle ? gBattle->Host()->ViewingSide() : kAxis;
    v.alive = u->mActive;
    v.abandoned = u->Abandoned();
    v.ownSide = u->IsOwnUnit(viewer);
    v.fogOfWar = gBattle ? gBattle->Host()->FogOfWarLevel() : 0;
    v.bailOut = u->mBailOutCountdown;
    v.suppression = u->mSuppression;
    v.immobilized = u->mImmobile;
    v.fixed = d.mKind == 6;
    v.bogged = u->mBogged;
    v.gunDestroyed = u->mWeaponKnockedOut;
    v.heavyWeapon = u->HasHeavyWeapon(kKnowTruth);
    v.machineGuns = d.mBowMGCount + d.mCoaxMGCount + d.mFreeMGCount;
    // Rounds of every class but smoke, counted as the non-negative counts they are.
    for (int32_t k = 0; k < 8; ++k)
        if (k != kAmmoSmoke) v.rounds += u->mAmmo[k];
    v.smokeRounds = u->mAmmo[kAmmoSmoke];
    const int32_t profile = d.mAmmoProfile;
    // A smoke share of 100 or more in the load mix of an in-range profile makes the weapon count
    // its smoke rounds when it has no others.
    v.smokeOnlyWeapon =
        profile >= 0 && profile < kLoadSlots && gWeaponData[d.mMainWeapon].mLoadMix[profile].mSmoke >= 100;
    v.fullLoad = d.mMaxRounds;
    return v;
}

void Vehicle::PrintWarningLabel() {
    Map* map = gBattle ? gBattle->mMap : nullptr;
    if (!map) return;
    GString255 first, second;
    int32_t kind1 = 0, kind2 = 0;
    if (!VehicleLabelTexts(LabelFactsOf(this), &first, &kind1, &second, &kind2)) return;
    float x = mX, y = mY, z = 0.0f;
    // The label stands at the apparent location, like the drawing itself.
    GetApparentLocation(&x, &y, &z); // a heard unit's label stands where it is heard
    map->ShowWarningLabel(&first, kind1, &second, kind2, x, y, z);
}
