/*
 * Helpers for panel-marks tests. GivePanelMarksOrders finds a pair of vehicles and orders one to
 * drive past the other, then orders the side's infantry to hide. It returns unit IDs for
 * VehicleByID and ImmobiliseBlocker to look up later. HiderFromTheStart and DrawsPicture then
 * check unit state and a draw log.
 */
#include "panel_marks.h"

#include <cmath>

#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "engine/GDrawRecord.h"
#include "units/Unit.h"
#include "units/Vehicle.h"

PanelMarksOrders GivePanelMarksOrders(Affiliation side) {
    PanelMarksOrders o;
    UnitList* units = gBattle->mUnits;
    float best = 1e9f;
    Vehicle* driver = nullptr;
    Vehicle* blocker = nullptr;
    for (int32_t j = 0; j < units->GetCount(); ++j) {
        auto* b = dynamic_cast<Vehicle*>(units->GetUnit(j));
        if (!b || !b->mActive || b->GetAffiliation() != side || b->IsFixed()) continue;
        for (int32_t i = 0; i < units->GetCount(); ++i) {
            auto* a = dynamic_cast<Vehicle*>(units->GetUnit(i));
            // The driver must weigh under two thirds of the blocker; for example, a blocker of 30
            // admits only drivers lighter than 20.
            if (!a || a == b || !a->mActive || a->GetAffiliation() != side || a->IsFixed() ||
                !a->CanReceiveOrders() || 0.66667f * b->Data().mWeight <= a->Data().mWeight)
                continue;
            const float d = std::hypot(b->mX - a->mX, b->mY - a->mY);
            // Pairs 8 or closer are skipped, so only the nearest farther pair is kept.
            if (d > 8.0f && d < best) {
                best = d;
                driver = a;
                blocker = b;
            }
        }
    }
    if (driver) {
        // This is the unit vector from driver to blocker. The target lies 15 beyond the blocker:
        // driver (0,0) and blocker (10,0) give (25,0).
        const float dx = (blocker->mX - driver->mX) / best, dy = (blocker->mY - driver->mY) / best;
        driver->ReceiveMoveOrders(blocker->mX + 15.0f * dx, blocker->mY + 15.0f * dy, 20, nullptr, false, false,
                                  true, true);
        // IDs stay zero unless the order produced waypoints.
        if (driver->mNrWaypoints > 0) {
            o.driver = driver->UniqueID();
            o.blocker = blocker->UniqueID();
        }
    }
    for (int32_t i = 0; i < units->GetCount(); ++i) {
        Unit* u = units->GetUnit(i);
        if (u->mActive && u->GetAffiliation() == side && u->mUnitType == kUnitInfantry && !u->mHiding) {
            u->ReceiveMoveOrders(0.0f, 0.0f, kOrderHide, nullptr, false, false, false, true);
            // Only units whose hiding took effect at once are counted.
            o.hiders += u->mHiding ? 1 : 0;
        }
    }
    return o;
}

Vehicle* VehicleByID(uint32_t id) {
    // An id of zero yields no vehicle without a lookup.
    return id ? dynamic_cast<Vehicle*>(gBattle->GetUnitFromUniqueID(id)) : nullptr;
}

void ImmobiliseBlocker(const PanelMarksOrders& orders) {
    if (Vehicle* b = VehicleByID(orders.blocker)) b->mImmobile = true;
}

Unit* HiderFromTheStart(Affiliation side) {
    for (int32_t i = 0; i < gBattle->mUnits->GetCount(); ++i) {
        Unit* u = gBattle->mUnits->GetUnit(i);
        if (u->mActive && u->GetAffiliation() == side && u->mHidingAtStart && u->IsHiding(false) &&
            u->mQueuedDelay == 0 && u->mCommandDelay < 0.5f && u->mLoadTime >= 0.0f)
            return u;
    }
    return nullptr;
}

bool DrawsPicture(const ScreenDrawLog& log, int32_t picture) {
    for (const ScreenDrawItem& i : log.mItems)
        if (i.mKind == 'b' && i.mPicture == picture) return true;
    return false;
}
