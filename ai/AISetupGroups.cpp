// The groups of the computer side's set-up: guards of the objective nodes,
// reserves, platoons brought together, and reinforcements.

#include <cmath>

#include "ai/AIGeometry.h"
#include "ai/AISetup.h"
#include "ai/FlagsNode.h"
#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Infantry.h"
#include "units/Unit.h"

namespace {

GList* SetupSideGroups() {
    // Null without a battle or when gAISide is not 0 or 1; callers then have no groups to fill.
    return gBattle && gAISide >= 0 && gAISide <= 1 ? gBattle->mAIGroups[gAISide] : nullptr;
}

bool SetupPlatoonMember(const Unit* u) {
    // Only infantry qualify, and membership comes from the infantry data table entry of the
    // subtype.
    return u->mUnitType == kUnitInfantry && gInfantryData[u->mSubtype].mPlatoonMember != 0;
}

bool SameField(const Unit* a, const Unit* b) {
    return a->mSetupZone == b->mSetupZone;
}

// The unit itself, or the carrier it rides.
Unit* Standing(Unit* u) {
    // A passenger whose transport is null stands for itself.
    return u->IsPassenger(false) && u->mTransport ? u->mTransport : u;
}

void SwapPlaces(Unit* a, Unit* b) {
    // a's place is saved before it moves, because b takes it afterwards.
    const float ax = a->mX, ay = a->mY;
    a->AISetLocation(b->mX, b->mY);
    b->AISetLocation(ax, ay);
}

void MoveBetween(Unit* u, AIGroup* from, AIGroup* to) {
    // A null group on either side is skipped, so the call can serve as a pure add or a pure
    // removal.
    if (from) from->Delete(u, false);
    if (to) to->Add(u);
}

int32_t ZoneCodeAt(float x, float y) {
    Map* map = gBattle->mMap;
    // 0 means off the map or no square; AISwapPlatooners treats it as lying in no set-up zone.
    if (!map || !map->OnMap(x, y)) return 0;
    const Square* s = map->GetSquare(static_cast<int32_t>(x * 0.05f), static_cast<int32_t>(y * 0.05f));
    return s ? s->mSetupZone : 0;
}

} // namespace

// The first of the side's groups that holds the unit, in list order.
AIGroup* AIGroupHolding(Unit* unit) {
    GList* groups = SetupSideGroups();
    for (int32_t i = 0; groups && i < groups->GetCount(); ++i) {
        auto* g = static_cast<AIGroup*>(groups->GetObjectA(i));
        if (g->IsMember(unit)) return g;
    }
    return nullptr;
}

AIGroup* AIGuardGroup(FlagsNode* node) {
    AIGroup* group = nullptr;
    // Defended with count 0 here only fetches the node's guard group; a new group is made only
    // when none exists and the side has a group list, otherwise null is returned.
    node->Defended(0, &group, nullptr);
    GList* groups = SetupSideGroups();
    if (!group && groups) {
        group = new AIGroup;
        group->mOrder = kAIOrderHoldNode + AINodeIndex(node);
        groups->Add(group);
    }
    return group;
}

// Nodes come nearest first, so the first one beyond range ends the search; a node already defended
// at *count is skipped, and the unit joins the guard of the first other one. Returns false when
// none is found.
bool AIAttachFixedGuard(Unit* unit, int32_t* count) {
    const float range = AIFlagGuardSetupRange(unit);
    GList* nodes = AISortFlagsNodesByProximity(unit->mX, unit->mY);
    FlagsNode* taken = nullptr;
    for (int32_t i = 0; i < nodes->GetCount(); ++i) {
        auto* node = static_cast<FlagsNode*>(nodes->GetObjectA(i));
        if (node->GetAbstractDistanceTo(unit->mX, unit->mY) > range) break;
        AIGroup* group = nullptr;
        if (node->Defended(*count, &group, nullptr)) continue;
        taken = node;
        break;
    }
    // The sorted list is deleted on every path before the result is decided.
    delete nodes;
    if (!taken || !SetupSideGroups()) return false;
    AIGuardGroup(taken)->Add(unit);
    AIAdvanceProgress();
    return true;
}

void AIAssignFlagDefenders(int32_t count, GList* nodes, AIGroup* pool, GDynamicArray* grid) {
    if (!nodes || !pool || !SetupSideGroups()) return;
    // Pass 0 fills each node only until Defended reports it half manned, so every node gets some
    // defenders before pass 1 fills them to count.
    for (int32_t pass = 0; pass < 2; ++pass) {
        // Each node loop stops as soon as the pool is empty.
        for (int32_t n = 0; n < nodes->GetCount() && pool->GetCount() > 0; ++n) {
            auto* node = static_cast<FlagsNode*>(nodes->GetObjectA(n));
            AIGroup* group = nullptr;
            bool half = false;
            bool done = node->Defended(count, &group, pass == 0 ? &half : nullptr);
            if (pass == 0) done = half;
            if (done) continue;
            for (int32_t i = 0; i < pool->GetCount() && !done;) {
                auto* u = static_cast<Unit*>(pool->GetObjectA(i));
                // A unit AIPlaceDefender cannot place stays in the pool for the next node.
                if (!AIPlaceDefender(u, node, grid)) {
                    ++i;
                    continue;
                }
                // i is not advanced, because the deletion shifts the next pool unit into slot i.
                pool->DeleteIndex(i, false);
                AIGuardGroup(node)->Add(u);
                AIAdvanceProgress();
                done = node->Defended(count, &group, pass == 0 ? &half : nullptr);
                if (pass == 0) done = half;
            }
        }
    }
}

void AIGroupReserves(GList* groups) {
    if (!groups) return;
    const int32_t nodes = gBattle->mObjectiveGraph ? gBattle->mObjectiveGraph->GetCount() : 0;
    // Groups merge down to one fewer than the nodes, but never below one: 4 nodes allow 3 groups,
    // so 5 groups take two merges.
    const int32_t target = std::max(nodes - 1, 1);
    while (groups->GetCount() > target) {
        int32_t bi = -1, bj = -1;
        float best = 0.0f;
        // The closest pair by group centre is found; the first pair seeds best, and since target
        // is at least 1 the loop only runs with two or more groups, so a pair always exists.
        for (int32_t i = 0; i < groups->GetCount(); ++i) {
            auto* a = static_cast<AIGroup*>(groups->GetObjectA(i));
            for (int32_t j = i + 1; j < groups->GetCount(); ++j) {
                auto* b = static_cast<AIGroup*>(groups->GetObjectA(j));
                const float dx = a->mCenterX - b->mCenterX, dy = a->mCenterY - b->mCenterY;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (bi < 0 || d < best) {
                    best = d;
                    bi = i;
                    bj = j;
                }
            }
        }
        auto* keep = static_cast<AIGroup*>(groups->GetObjectA(bi));
        auto* gone = static_cast<AIGroup*>(groups->GetObjectA(bj));
        // The later group's units join the earlier one, which is recentred; the emptied group
        // leaves the list before it is deleted.
        keep->ConcatGroup(gone);
        keep->SetupRecenter();
        groups->DeleteIndex(bj, false);
        delete gone;
    }
    // With exactly one node every group goes to it; otherwise each group holds.
    for (int32_t i = 0; i < groups->GetCount(); ++i)
        static_cast<AIGroup*>(groups->GetObjectA(i))->mOrder = nodes == 1 ? kAIOrderGoToNode : kAIOrderHold;
}

void AIRegroupPlatoons(GList* list) {
    if (!list || !gBattle) return;
    for (;;) {
        // Leadership is refreshed each round, because swaps change which HQ commands each unit.
        gBattle->CheckAllLeadership();
        list->DeleteSome(
            [](GObject* m, void* context) -> bool {
                auto* u = static_cast<Unit*>(m);
                auto* all = static_cast<GList*>(context);
                // The filter answers true for units in zone 7, non-infantry and passengers, for
                // platoon members already led by their platoon HQ, and for any unit that some
                // listed platoon member has as its HQ.
                if (u->mSetupZone == 7 || u->mUnitType != kUnitInfantry || u->IsPassenger(false)) return true;
                if (SetupPlatoonMember(u)) return u->mHQ == u->mPlatoonHQ;
                for (int32_t i = 0; i < all->GetCount(); ++i) {
                    auto* o = static_cast<Unit*>(all->GetObjectA(i));
                    if (SetupPlatoonMember(o) && o->mHQ == u) return true;
                }
                return false;
            },
            list, false);
        bool swapped = false;
        // At most one swap happens per round, since a swap changes groups and leadership; the
        // outer loop repeats until a round swaps nothing.
        for (int32_t i = 0; i < list->GetCount() && !swapped; ++i) {
            auto* u = static_cast<Unit*>(list->GetObjectA(i));
            Unit* h = u->mPlatoonHQ;
            if (!SetupPlatoonMember(u) || !h || h->IsPassenger(false)) continue;
            AIGroup* gu = AIGroupHolding(u);
            AIGroup* gh = AIGroupHolding(h);
            if (!gu || !gh || gu == gh) continue;
            Unit* w = nullptr;
            bool first = true;
            // The first choice is a unit of the HQ's group, on u's field and other than the HQ, to
            // trade places with u; failing that, a unit of u's group on the HQ's field trades with
            // the HQ.
            for (int32_t k = 0; k < gh->GetCount() && !w; ++k) {
                auto* c = static_cast<Unit*>(gh->GetObjectA(k));
                if (c != h && list->IsMember(c) && SameField(c, u)) w = c;
            }
            if (!w && list->IsMember(h)) {
                first = false;
                for (int32_t k = 0; k < gu->GetCount() && !w; ++k) {
                    auto* c = static_cast<Unit*>(gu->GetObjectA(k));
                    if (c != u && list->IsMember(c) && SameField(c, h)) w = c;
                }
            }
            if (!w) continue;
            // Positions and group memberships trade together, so each unit ends in the group of
            // the place it took.
            if (first) {
                SwapPlaces(u, w);
                MoveBetween(u, gu, gh);
                MoveBetween(w, gh, gu);
            } else {
                SwapPlaces(h, w);
                MoveBetween(h, gh, gu);
                MoveBetween(w, gu, gh);
            }
            // u and its HQ leave the list either way; w leaves only when it too is now led by its
            // platoon HQ.
            list->Delete(u, false);
            list->Delete(h, false);
            w->CheckLeadership();
            if (w->mHQ == w->mPlatoonHQ) list->Delete(w, false);
            swapped = true;
        }
        if (!swapped) break;
    }
    gBattle->CheckAllLeadership();
}

void AISwapPlatooners() {
    UnitList* units = gBattle ? gBattle->mUnits : nullptr;
    if (!units) return;
    GList heads, members;
    heads.PreserveObjects();
    members.PreserveObjects();
    for (int32_t i = 0; i < units->GetCount(); ++i) {
        Unit* u = units->GetUnit(i);
        // Only the AI side's platoon members outside zone 7 take part, and unit number 1 marks a
        // platoon's head.
        if (u->GetAffiliation() != gAISide || !SetupPlatoonMember(u) || u->mSetupZone == 7) continue;
        members.Add(u);
        if (u->GetUnitNumber() == 1) heads.Add(u);
    }
    heads.InsertionSort(
        [](GObject* a, GObject* b, void*) -> int32_t {
            // Heads are handled in packed-ID order.
            const int32_t ia = static_cast<Unit*>(a)->mPackedID, ib = static_cast<Unit*>(b)->mPackedID;
            return ia < ib ? -1 : (ia > ib ? 1 : 0);
        },
        nullptr);
    for (int32_t hI = 0; hI < heads.GetCount(); ++hI) {
        auto* a = static_cast<Unit*>(heads.GetObjectA(hI));
        for (int32_t i = 0; i < members.GetCount(); ++i) {
            auto* m = static_cast<Unit*>(members.GetObjectA(i));
            // The distance to the current head is stored on each member so that the comparator,
            // which gets no context, can sort by it.
            m->mAISortScore = Distance(a->mX, a->mY, a->GetZ(), m->mX, m->mY, m->GetZ());
        }
        members.InsertionSort(
            [](GObject* x, GObject* y, void*) -> int32_t {
                const float dx = static_cast<Unit*>(x)->mAISortScore,
                            dy = static_cast<Unit*>(y)->mAISortScore;
                return dx < dy ? -1 : (dy < dx ? 1 : 0);
            },
            nullptr);
        auto inPlatoon = [a](const Unit* u) {
            return u->GetPlatoonNumber() == a->GetPlatoonNumber() &&
                   u->GetCompanyNumber() == a->GetCompanyNumber();
        };
        // Members are walked nearest the head first; each one outside the head's platoon trades
        // places with the first later platoon member on its set-up field, so the platoon gathers
        // nearest its head. The i + 1 bound leaves a later member to trade with.
        for (int32_t i = 0; i + 1 < members.GetCount(); ++i) {
            auto* u = static_cast<Unit*>(members.GetObjectA(i));
            if (inPlatoon(u)) continue;
            bool anyFollows = false;
            int32_t found = -1;
            for (int32_t j = i + 1; j < members.GetCount() && found < 0; ++j) {
                auto* w = static_cast<Unit*>(members.GetObjectA(j));
                if (!inPlatoon(w)) continue;
                anyFollows = true;
                if (!SameField(u, w)) continue;
                Unit* su = Standing(u);
                Unit* sw = Standing(w);
                // On field 0 both spots must lie in some set-up zone, and each standing unit must
                // be able to occupy the other's spot.
                if (u->mSetupZone == 0 &&
                    (ZoneCodeAt(su->mX, su->mY) == 0 || ZoneCodeAt(sw->mX, sw->mY) == 0))
                    continue;
                if (!su->CanOccupyLocation(sw->mX, sw->mY, true) ||
                    !sw->CanOccupyLocation(su->mX, su->mY, true))
                    continue;
                found = j;
            }
            // No platoon member lies further out, so nothing more can move in for this head.
            if (!anyFollows) break;
            if (found < 0) continue;
            auto* w = static_cast<Unit*>(members.GetObjectA(found));
            Unit* su = Standing(u);
            Unit* sw = Standing(w);
            // The list swap keeps the order matching the new positions.
            members.Swap(i, found);
            // A carrier moves in place of the passenger it holds.
            SwapPlaces(su, sw);
            // Group memberships trade only when the AI side defends.
            if (gAIDefending) {
                AIGroup* gu = AIGroupHolding(su);
                AIGroup* gw = AIGroupHolding(sw);
                if (gu && gw && gu != gw) {
                    MoveBetween(su, gu, gw);
                    MoveBetween(sw, gw, gu);
                }
            }
        }
    }
}

void Battle::AIAddReinforcementGroup(GList* arriving) {
    if (!arriving || arriving->GetCount() == 0) return;
    // The side comes from the first arriving unit; nothing is added without units or without a
    // group list for that side.
    const Affiliation side = static_cast<Unit*>(arriving->GetObjectA(0))->GetAffiliation();
    GList* groups = mAIGroups[side];
    if (!groups) return;
    auto* group = new AIGroup;
    group->ConcatGroup(arriving);
    // The new group holds when its side is not mAttacker and mAttacker is not 2; otherwise it gets
    // no order.
    group->mOrder = mAttacker != side && mAttacker != 2 ? kAIOrderHold : kAIOrderNone;
    groups->Add(group);
}
