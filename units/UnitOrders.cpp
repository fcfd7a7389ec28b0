// Move orders: taking them into the waypoint store (at most 50 order
// waypoints), the command delay before they take effect, editing and
// cancelling them.
//
// A waypoint's kind: 0 active, 1 active and the end of an order, 2 planned,
// 3 planned and the end of an order. Planned waypoints become active when the
// action phase starts.

#include <cmath>

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BattleMap.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Functions.h"
#include "units/Unit.h"

namespace {

constexpr uint32_t kNoRadioFlag = 0x10000;
constexpr float kMaxCommandDelay = 180.0f; // seconds
constexpr MovementSpeedType kPaceDoublesDelay = kPaceBuildingOnly;

Map* OrdersMap() {
    return gBattle ? gBattle->mMap : nullptr;
}

Terrain OrdersTerrainAt(float x, float y) {
    Map* map = OrdersMap();
    return map ? map->GetTerrain(x, y, false) : kTerrainOpen;
}

bool IsBuildingWithFloors(Terrain t) {
    return t >= kTerrainUpperLight && t <= kTerrainUpperHeavyClosed;
}

bool IsActive(int32_t kind) {
    return kind == kWaypointActive || kind == kWaypointActiveEnd;
}

const MovementSpeedChart& OrderPaceRow(MovementSpeedType pace) {
    return gMovementSpeedChart[pace];
}

bool HasVehicleRadio(const Unit& u) {
    return u.mUnitType == kUnitVehicle && (gVehicleData[u.mSubtype].mFlags & kNoRadioFlag) == 0;
}

void RefreshOrdersPanel() {
    if (gBattle) gBattle->RefreshInfoPanel();
}

} // namespace

bool Unit::LockedIntoMovementOrders() {
    if (!gBattle || gBattle->mComputing || mNrWaypoints <= 0) return false;
    auto fixed = [this](int32_t i) {
        // A waypoint is fixed when it is already active and its pace row does not allow a change;
        // while the battle is computing, or with no waypoints, nothing is locked.
        return IsActive(mWaypoints[i].mKind) && !OrderPaceRow(mWaypoints[i].mOrder).mChangeable;
    };
    // The first or last waypoint being fixed locks the whole order, whichever waypoint is
    // selected.
    if (fixed(mNrWaypoints - 1) || fixed(0)) return true;
    int32_t selected = gBattle->mSelectedIndex;
    if (selected < 0 || selected >= mNrWaypoints) return false;
    if (fixed(selected)) return true;
    // Even an editable selected waypoint stays locked when the pace of the one after it does not
    // mix with others.
    return selected + 1 < mNrWaypoints && !OrderPaceRow(mWaypoints[selected + 1].mOrder).mMixable;
}

bool Unit::CanShowHideButton() {
    return !mHiding && !mSurrendered && !(IsForwardObserver() && mAreaTarget) && mNrWaypoints > 0 &&
           !mWaypoints[mNrWaypoints - 1].mHide;
}

bool Unit::HideOrderToggled() const {
    // With no waypoints the unit's current hiding state answers; otherwise hiding is an order
    // carried on the last waypoint.
    return mNrWaypoints == 0 ? mHiding : mWaypoints[mNrWaypoints - 1].mHide != 0;
}

void Unit::RemoveCurrentRotation() {
    if (!LastWaypointIsRotation()) return;
    --mNrWaypoints;
    if (mNrWaypoints > 0) {
        Destination& last = mWaypoints[mNrWaypoints - 1];
        // The new last waypoint takes over the end marker and keeps its active or planned state.
        last.mKind = IsActive(last.mKind) ? kWaypointActiveEnd : kWaypointPlannedEnd;
    }
}

void Unit::ReceiveMoveOrders(float x, float y, int32_t order, Vehicle* carrier, bool quiet, bool replace,
                             bool recompute, bool planned) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    if (order == kOrderHide) {
        if (mNrWaypoints == 0) {
            // Without waypoints the toggle acts on the unit at once and drops any queued delay;
            // with waypoints it toggles the last waypoint's hide flag.
            mHiding = !mHiding;
            mQueuedDelay = 0;
        } else {
            int8_t& hide = mWaypoints[mNrWaypoints - 1].mHide;
            hide = hide ? 0 : 1;
        }
        ResetAnimation();
        return;
    }
    bool valid = order == kOrderRotate || order == kOrderNoGroundNeeded;
    if (!valid) {
        // An unspotted wire or road block there is judged where it stands.
        float tx = x, ty = y, ox = x, oy = y;
        // The occupancy test then uses the position this call returns rather than the clicked
        // point.
        if (UnspottedWireOrRdBlkAt(x, y, ox, oy)) {
            tx = ox;
            ty = oy;
        }
        valid =
            CanOccupyLocation(tx, ty, true) && (order != kOrderHeavyBuilding || OrdersTerrainAt(x, y) == 53);
    }
    if (!valid) {
        ResetAnimation();
        return;
    }
    bool infantry = mUnitType == kUnitInfantry;
    // A unit that cannot move gets destination stubs in place of a waypoint; infantry that cannot
    // move may still take a rotation.
    if ((!CouldMoveIfNotBogged() && !(infantry && order == kOrderRotate)) ||
        (infantry && GetSpeedClass() == kSpeedCannotMove && order != kOrderRotate)) {
        MakeDestinationStubs(x, y);
        return;
    }

    bool hadWaypoints = mNrWaypoints > 0;
    MovementSpeedType oldFirstPace = hadWaypoints ? mWaypoints[0].mOrder : kPaceDefaultMove;
    int32_t i;
    if (replace) {
        i = 0;
        // Replacing overwrites only the first waypoint and keeps any later ones; an empty store
        // grows to one entry.
        if (mNrWaypoints == 0) mNrWaypoints = 1;
    } else if (mNrWaypoints > 0 && mWaypoints[mNrWaypoints - 1].mOrder == kPaceRotate) {
        i = mNrWaypoints - 1; // a trailing rotation gives way
    } else if (mNrWaypoints >= kMaxWaypoints) {
        mNrWaypoints = kMaxWaypoints;
        // Once the store is full, each new order overwrites the last slot, so the count never goes
        // past kMaxWaypoints.
        i = kMaxWaypoints - 1; // the 50th is overwritten
    } else {
        i = mNrWaypoints++;
    }
    Destination& w = mWaypoints[i];
    w.mX = x;
    w.mY = y;
    Map* map = OrdersMap();
    w.mZ = map ? map->GetZCoord(x, y) : 0.0f;

    if (order == kOrderRotate) {
        w.mOrder = kPaceRotate;
        if (i == 0) {
            // A rotation as the first waypoint takes its floor and hide state from the unit
            // itself.
            w.mOnBuildingLevel = mZ > 0.5f ? 1 : 0;
            w.mHide = mHiding ? 1 : 0;
            w.mKind = kWaypointActiveEnd;
        } else {
            Destination& prev = mWaypoints[i - 1];
            w.mKind = IsActive(prev.mKind) ? kWaypointActiveEnd : kWaypointPlannedEnd;
            w.mOnBuildingLevel = prev.mOnBuildingLevel;
            w.mHide = prev.mHide;
            if (prev.mKind == kWaypointActiveEnd) prev.mKind = kWaypointActive;
            if (prev.mKind == kWaypointPlannedEnd) prev.mKind = kWaypointPlanned;
            // The rotation becomes the new end, so the previous waypoint loses its end marker and
            // its hide flag, which moves onto the rotation.
            prev.mHide = 0;
        }
    } else {
        MovementSpeedType pace = ConvertOrderToSpeed(order);
        // Some first-waypoint paces, marked in the chart, survive a replacing order that would
        // otherwise set a new pace.
        if (replace && hadWaypoints && OrderPaceRow(oldFirstPace).mKeepsOnReplace) pace = oldFirstPace;
        w.mOrder = pace;
        w.mOnBuildingLevel = 0;
        w.mHide = 0;
        if (!planned) {
            if (!replace) {
                for (int32_t k = 0; k < mNrWaypoints; ++k)
                    mWaypoints[k].mKind = kWaypointActive;
                w.mKind = kWaypointActiveEnd;
            } else {
                // A replacement is the end of the order only when it is the only waypoint.
                w.mKind = mNrWaypoints == 1 ? kWaypointActiveEnd : kWaypointActive;
            }
        } else {
            w.mKind = kWaypointPlannedEnd;
            // The order point records where the waypoint was ordered; MoveWaypoint and
            // WaypointInbounds measure later adjustments from it.
            mOrderPoints[i] = OrderPoint{x, y, 0};
            if (i > 0 && mWaypoints[i - 1].mKind == kWaypointPlannedEnd)
                mWaypoints[i - 1].mKind = kWaypointPlanned;
        }
    }
    // Hiding belongs to the last waypoint, so the one before the new waypoint drops it.
    if (i > 0) mWaypoints[i - 1].mHide = 0;
    // The delay is recomputed only while the first waypoint is still planned; an active first leg
    // needs no delay.
    if (recompute && (mWaypoints[0].mKind == kWaypointPlanned || mWaypoints[0].mKind == kWaypointPlannedEnd))
        OrdersDelay(false, false);
    bool locked = gBattle && gBattle->mFloorMenuLock;
    if (!quiet && !locked && order != kOrderHeavyBuilding && IsBuildingWithFloors(OrdersTerrainAt(x, y)) &&
        AllowedInsideBuilding() && gBattle)
        gBattle->Host()->CreateFloorChoiceMenu(this);
    // Any accepted move or rotation ends hiding.
    mHiding = false;
    ResetAnimation();
}

// The command delay in seconds: a base set by command experience, a share
// for each planned leg, doubled for a sewer move, raised by suppression.
void Unit::OrdersDelay(bool convert, bool firstTwoOnly) {
    int32_t score = GetEffectiveExperience(kLeadCommand);
    if (IsEfficientNation(GetNation())) ++score;
    if (HasVehicleRadio(*this))
        score += 2;
    else if (mUnitType == kUnitInfantry && !InLeadership() && !gInfantryData[mSubtype].mIsSquad)
        ++score;
    if (score > 10) score = 10;
    // Command score 0 gives a base of 50 s; the cap at 10 gives about 1.2 s.
    float base = 50.0f * std::exp(-0.3750835f * static_cast<float>(score));
    float leg = 0.3f * base;
    float growth = InLeadership() ? 1.2f : 1.3f;
    // Only the leading run of planned waypoints adds to the delay: an active first waypoint sets
    // the base to 0, and an active later one stops the sum.
    int32_t count = mNrWaypoints < kMaxWaypoints + 1 ? mNrWaypoints : kMaxWaypoints + 1;
    if (firstTwoOnly && count > 2) count = 2;
    bool doubled = false;
    for (int32_t i = 0; i < count; ++i) {
        const Destination& w = mWaypoints[i];
        if (i == 0 && w.mOrder == kPaceDoublesDelay) doubled = true;
        if (IsActive(w.mKind)) {
            if (i == 0) base = 0.0f;
            break;
        }
        float factor = OrderPaceRow(w.mOrder).mDelayFactor;
        if (i == 0 && w.mOrder == kPaceNoSuppression) base *= factor;
        // Each leg costs 30% more than the one before, or 20% more in leadership. With base 50 and
        // factor 1, two planned legs give 50 + 15 + 19.5 = 84.5.
        base += leg * factor;
        leg *= growth;
    }
    // Doubling comes before suppression and the cap. From 84.5 it gives 184; suppression 20 raises
    // that to 220.8, which the cap cuts to 180.
    if (doubled) base = 2.0f * base + 15.0f;
    base *= 1.0f + 0.01f * mSuppression;
    if (base > kMaxCommandDelay) base = kMaxCommandDelay;
    // The carried delay is added after the cap, so the total can exceed 180.
    mCommandDelay = base + mCarriedDelay;
    RefreshOrdersPanel();
    if (convert) {
        // Converting starts the unit from a standstill, and every planned waypoint becomes active
        // with its end marker kept.
        mPlaybackSpeed = 0.0f;
        ConvertWaypointsToActive();
    }
}

void Unit::ConvertWaypointsToActive() {
    for (int32_t i = 0; i < mNrWaypoints && i < kMaxWaypoints + 1; ++i) {
        int32_t& kind = mWaypoints[i].mKind;
        if (kind == kWaypointPlanned) kind = kWaypointActive;
        if (kind == kWaypointPlannedEnd) kind = kWaypointActiveEnd;
    }
}

void Unit::CancelMovementOrders() {
    mNrWaypoints = 0;
    // The figures' poses are the screen's; the computer's planning (which
    // shows its own side while it runs) leaves them, and the generator, alone.
    if (gBattle && !gBattle->mComputing && !gBattle->mAIThinking &&
        GetAffiliation() == gBattle->Host()->ViewingSide())
        ResetAnimation();
    mQueuedDelay = 0;
    mCommandDelay = 0.0f;
    mCarriedDelay = 0.0f;
    RefreshOrdersPanel();
    // A cancelled order leaves nothing selected, so later edits through the selected index do
    // nothing.
    if (gBattle) gBattle->mSelectedIndex = -1;
}

void Unit::MoveWaypoint(int32_t index, float x, float y) {
    if (index < 0 || index >= mNrWaypoints || index >= kMaxWaypoints || !CanReceiveOrders()) return;
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    Destination& w = mWaypoints[index];
    // A split approach, on this waypoint or the first, cannot be edited.
    if (w.mOrder == kPaceSplitApproach || mWaypoints[0].mOrder == kPaceSplitApproach) return;
    OrderPoint& origin = mOrderPoints[index];
    bool acceptable = CanOccupyLocation(x, y, true);
    if (acceptable && w.mOrder == kPaceBuildingOnly) {
        acceptable = OrdersTerrainAt(x, y) == 53;
        // A planned building-only waypoint moves its order point along with it, so later clamps
        // measure from the new spot.
        if (acceptable && !IsActive(w.mKind)) {
            origin.mX = x;
            origin.mY = y;
        }
    }
    if (acceptable && IsActive(w.mKind)) {
        // An active waypoint may move only so far from where it was ordered.
        w.mOnBuildingLevel = origin.mFlag;
        if (WaypointInbounds(index, x, y)) {
            w.mX = x;
            w.mY = y;
        } else {
            float dx = x - origin.mX;
            float dy = y - origin.mY;
            float length = std::sqrt(dx * dx + dy * dy);
            float reach = GetMaxWaypointAdjustment();
            // The point is pulled back onto the reach circle around the order point. From order
            // point (0,0) with reach 25, a request for (30,40), 50 away, lands at (15,20). A point
            // out of bounds always lies beyond the reach, so length is never zero here.
            w.mX = origin.mX + dx / length * reach;
            w.mY = origin.mY + dy / length * reach;
        }
    } else if (acceptable) {
        w.mX = x;
        w.mY = y;
    } else {
        // A refused spot puts the waypoint back at its order point and floor.
        w.mX = origin.mX;
        w.mY = origin.mY;
        w.mOnBuildingLevel = origin.mFlag;
    }
    // The floor flag survives only on terrain with upper floors, and the height is taken to match
    // it.
    if (!IsBuildingWithFloors(OrdersTerrainAt(w.mX, w.mY))) w.mOnBuildingLevel = 0;
    Map* map = OrdersMap();
    if (map) w.mZ = w.mOnBuildingLevel ? map->GetZWithBuilding(w.mX, w.mY) : map->GetZCoord(w.mX, w.mY);
    RefreshOrdersPanel();
}

bool Unit::WaypointInbounds(int32_t index, float x, float y) {
    if (index < 0 || index >= mNrWaypoints || index >= kMaxWaypoints) return false;
    // A rotation may be moved anywhere.
    if (mWaypoints[index].mOrder == kPaceRotate) return true;
    float dx = x - mOrderPoints[index].mX;
    float dy = y - mOrderPoints[index].mY;
    return std::sqrt(dx * dx + dy * dy) <= GetMaxWaypointAdjustment();
}

float Unit::GetMaxWaypointAdjustment() {
    // Command experience 3 allows 25 from the order point; each further point adds 5.
    return static_cast<float>(GetEffectiveExperience(kLeadCommand) + 2) * 5.0f;
}

void Unit::ChangeWaypointSpeed(int32_t order) {
    if (!gBattle) return;
    int32_t selected = gBattle->mSelectedIndex;
    // Only the selected waypoint changes pace; a selection out of range does nothing.
    if (selected >= 0 && selected < mNrWaypoints) mWaypoints[selected].mOrder = ConvertOrderToSpeed(order);
}
