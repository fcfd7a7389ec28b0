// The squad's status label and its base marker.
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "draw/WeaponDraw.h"
#include "engine/GString.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Infantry.h"

namespace {

// Resource numbers of the label texts, each loaded into a GString through IStringRez.
constexpr int32_t kSquadLabelEliminated = 1130;
constexpr int32_t kSquadLabelAbandoned = 1131;
constexpr int32_t kSquadLabelShattered = 1132;
constexpr int32_t kSquadLabelShaken = 1133;
constexpr int32_t kSquadLabelPanicked = 1134;
constexpr int32_t kSquadLabelPinned = 1135;
constexpr int32_t kSquadLabelRattled = 1136;
constexpr int32_t kSquadLabelJammed = 1140;
constexpr int32_t kSquadLabelNoAmmo = 1141;
constexpr int32_t kSquadLabelLowAmmo = 1142;
constexpr int32_t kSquadLabelKnockedOut = 1469;
// An aim timer of exactly this value marks the weapon as jammed; it is compared with ==, so any
// other value, even one just off it, shows no jam.
constexpr float kJammedWeaponTimer = 99.0f;

} // namespace

// Both texts are emptied and both kinds set to 0 first, so a false return still leaves the outputs
// in a known state.
bool InfantryLabelTexts(const InfantryLabelFacts& v, GString* first, int32_t* kind1, GString* second,
                        int32_t* kind2) {
    first->IStringText("");
    second->IStringText("");
    *kind1 = 0;
    *kind2 = 0;
    // A dead squad shows a label only from contact 2 up; one with no figures keeps it only when
    // its data group is 9, 10 or 17, and a group-9 one seen at contact 2 also needs ordnance.
    if (!v.alive) {
        if (v.contact <= 1) return false;
        const bool gunCrew = v.dataGroup == 9 || v.dataGroup == 10 || v.dataGroup == 17;
        if (v.figures == 0 && !gunCrew) return false;
        if (v.figures == 0 && v.contact == 2 && v.dataGroup == 9 && !v.hasOrdnance) return false;
        // Abandoned wins over the knocked-out phrase; the eliminated text is used when neither is
        // set.
        first->IStringRez(v.abandoned          ? kSquadLabelAbandoned
                          : v.knockedOutPhrase ? kSquadLabelKnockedOut
                                               : kSquadLabelEliminated);
        return true;
    }
    // A living squad not of the viewer's side gets no label at fog-of-war levels above 1.
    if (!v.ownSide && v.fogOfWar > 1) return false;
    // Highest threshold first: suppression 450 gives the panicked text with kind1 left at 0, 80
    // gives rattled with kind 2, and 30 gives an empty first text with kind 1.
    const float s = v.suppression;
    if (s >= 1200.0f)
        first->IStringRez(kSquadLabelShattered);
    else if (s >= 600.0f)
        first->IStringRez(kSquadLabelShaken);
    else if (s >= 350.0f)
        first->IStringRez(kSquadLabelPanicked);
    else if (s >= 100.0f)
        first->IStringRez(kSquadLabelPinned), *kind1 = 1;
    else if (s >= 60.0f)
        first->IStringRez(kSquadLabelRattled), *kind1 = 2;
    else
        *kind1 = 1;
    // A jam replaces any ammunition text. With a heavy weapon, fullLoad 10 makes the low mark 10 /
    // 4 = 2 in integer division, so 2 rounds read low, 3 read nothing and 0 reads no ammunition.
    // Without one, 0 rounds gives the low text with kind 1.
    if (v.weaponTimer == kJammedWeaponTimer && v.jamLabelShown) {
        second->IStringRez(kSquadLabelJammed);
        *kind2 = 1;
    } else if (v.heavyWeapon) {
        if (v.rounds == 0) {
            second->IStringRez(kSquadLabelNoAmmo);
            *kind2 = 0;
        } else if (v.rounds <= v.fullLoad / 4) {
            second->IStringRez(kSquadLabelLowAmmo);
            *kind2 = 2;
        }
    } else if (v.rounds == 0) {
        second->IStringRez(kSquadLabelLowAmmo);
        *kind2 = 1;
    }
    return true;
}

// For a dead unit only the fields the dead branch of InfantryLabelTexts reads are filled; the rest
// keep their defaults. The viewing side falls back to kAxis when there is no battle.
InfantryLabelFacts LabelFactsOf(Infantry* u) {
    InfantryLabelFacts v;
    const InfantryData& d = u->Record();
    const Affiliation viewer = gBattle ? gBattle->Host()->ViewingSide() : kAxis;
    v.alive = u->mActive;
    v.contact = u->VisibleToPlayer(false);
    if (!v.alive) {
        v.figures = u->GetNrFigures();
        v.dataGroup = d.mTeamAnimGroup[0];
        v.hasOrdnance = u->HasOrdnance(false, false);
        v.abandoned = u->Abandoned();
        v.knockedOutPhrase = u->UseKnockedOutPhrase();
        return v;
    }
    v.ownSide = u->IsOwnUnit(viewer);
    v.fogOfWar = gBattle ? gBattle->Host()->FogOfWarLevel() : 0;
    v.suppression = u->mSuppression;
    v.weaponTimer = u->mAimTime;
    // The jam label is allowed when there is no heavy weapon or its class is not kWClassIndirect.
    v.jamLabelShown = d.mHeavyWeapon == kWeaponNone || gWeaponData[d.mHeavyWeapon].mClass != kWClassIndirect;
    v.heavyWeapon = u->HasHeavyWeapon(0);
    // Counts of every class but smoke, taken as the non-negative counts they are.
    for (int32_t k = 0; k < kAmmoClassCount && k < 8; ++k)
        if (k != kAmmoSmoke) v.rounds += u->mAmmo[k];
    v.fullLoad = d.mMaxAmmo;
    return v;
}

// Draws nothing without a map or when InfantryLabelTexts finds no label.
void Infantry::PrintWarningLabel() {
    Map* map = gBattle ? gBattle->mMap : nullptr;
    if (!map) return;
    GString255 first, second;
    int32_t kind1 = 0, kind2 = 0;
    if (!InfantryLabelTexts(LabelFactsOf(this), &first, &kind1, &second, &kind2)) return;
    float x = mX, y = mY, z = 0.0f;
    GetApparentLocation(&x, &y, &z); // a heard unit's label stands where it is heard
    map->ShowWarningLabel(&first, kind1, &second, kind2, x, y, z);
}

// Every other squad gets the base Unit::DrawBase draws.
void Infantry::DrawBase(FogOfWarContact contact, bool b, float f1, float f2) {
    // Riders and the vehicles' crew figure stand on no base of their own.
    if (mTransport || mSubtype == kInfantryCrewDummy) return;
    Unit::DrawBase(contact, b, f1, f2);
}
