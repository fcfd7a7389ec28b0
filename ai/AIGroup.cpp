// The computer opponent's groups: their centre and representative, the
// choice of an objective node, the garrison left at a secured node and the
// saved record.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/AIMoves.h"
#include "ai/AIPlanning.h"
#include "ai/FlagsNode.h"
#include "battle/Battle.h"
#include "battle/UnitID.h"
#include "battle/UnitList.h"
#include "engine/GFile.h"
#include "units/Unit.h"

namespace {

// The highest cost a node may have and still be chosen.
constexpr float kNoCost = 9.9e20f;
// A node already marked taken costs this many times more in GiveGroupOrder, so a cost of 100
// becomes 250 and free nodes are preferred.
constexpr float kTakenPenalty = 2.5f;
// A member closer than this to the node's centre counts as near when a garrison is weighed.
constexpr float kGarrisonReach = 200.0f;
// A member whose suppression is below this counts as calm when a garrison is weighed.
constexpr float kCalmSuppression = 50.0f;

GList* Graph() {
    return gBattle ? gBattle->mObjectiveGraph : nullptr;
}

FlagsNode* GraphNodeAt(GList* nodes, int32_t i) {
    return nodes ? static_cast<FlagsNode*>(nodes->GetObjectA(i)) : nullptr;
}

// Null without a battle or when gAISide lies outside 0..1, and then the check for another holder
// of the node is skipped.
GList* PlannedSideGroups() {
    return gBattle && gAISide >= 0 && gAISide <= 1 ? gBattle->mAIGroups[gAISide] : nullptr;
}

float GroupPlaneDistance(float x1, float y1, float x2, float y2) {
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

// Higher stays behind first.
float GarrisonScore(Unit* u, const FlagsNode* node) {
    // Infantry start at 10000, far above the 0 or 50 of other units; infantry without a heavy
    // weapon get 5000 more, less 3 per round in the first ammo slot, and each casualty adds 18.
    // Example: such infantry with 20 rounds and 2 casualties, 100 from the node while attacking,
    // score 10000 + 5000 - 60 + 36 - 10 = 14966.
    float score;
    if (u->mUnitType == kUnitInfantry) {
        score = 10000.0f;
        if (!u->HasHeavyWeapon(kKnowTruth)) score = score + 5000.0f - 3.0f * static_cast<float>(u->mAmmo[0]);
        score = score + 18.0f * static_cast<float>(u->mCasualties);
    } else {
        score = u->HasHeavyWeapon(kKnowTruth) ? 0.0f : 50.0f;
    }
    // The loss per unit of distance from the node: 0.5 when defending, 0.1 when attacking.
    const float k = gAIDefending ? 0.5f : 0.1f;
    score = score - k * GroupPlaneDistance(u->mX, u->mY, node->mCenterX, node->mCenterY);
    if (u->mUnitType == kUnitVehicle) {
        const Terrain t = u->GetOccupiedTerrain();
        // A vehicle on terrain 55..63 loses 100000, which puts it among the last to stay.
        if (t >= 55 && t <= 63) score = score - 100000.0f;
    }
    // A unit marked for exit sinks as well, and DecideIfFlagCaptured never puts such a unit in the
    // garrison whatever its rank.
    if (u->MarkedForExit()) score = score - 50000.0f;
    return score;
}

} // namespace

void AIGroup::SetupRecenter() {
    const int32_t n = GetCount();
    if (n == 0) return;
    float sx = 0.0f;
    float sy = 0.0f;
    for (int32_t i = 0; i < n; ++i) {
        auto* u = static_cast<Unit*>(GetObjectA(i));
        sx += u->mX;
        sy += u->mY;
    }
    mCenterX = sx / static_cast<float>(n);
    mCenterY = sy / static_cast<float>(n);
}

// Go-to is tested first, so any order at or above kAIOrderGoToNode reads as a go-to of node mOrder
// - kAIOrderGoToNode; orders from kAIOrderHoldNode up to that name a held node.
FlagsNode* AIGroup::OrderNode() const {
    GList* nodes = Graph();
    if (mOrder >= kAIOrderGoToNode) return GraphNodeAt(nodes, mOrder - kAIOrderGoToNode);
    if (mOrder >= kAIOrderHoldNode) return GraphNodeAt(nodes, mOrder - kAIOrderHoldNode);
    return nullptr;
}

// Only a go-to order marks its node taken; held nodes and exit nodes stay unmarked.
void AIGroup::MarkObjective() {
    if (mOrder < kAIOrderGoToNode) return;
    FlagsNode* node = GraphNodeAt(Graph(), mOrder - kAIOrderGoToNode);
    if (node && !node->mExitNode) node->mTaken = true;
}

// The first active member able to move; when there is none, the last member stands in, so a
// non-empty group always yields one.
Unit* AIGroup::GetRepresentative() {
    const int32_t n = GetCount();
    if (n == 0) return nullptr;
    for (int32_t i = 0; i < n; ++i) {
        auto* u = static_cast<Unit*>(GetObjectA(i));
        if (u->mActive && u->CanMovePhysically()) return u;
    }
    return static_cast<Unit*>(GetObjectA(n - 1));
}

// Scans the nodes from last to first, skipping those rated 0 or below and those secured. Each cost
// is the abstract distance, times 2.5 if taken, times 1 plus a quarter of an AIUniform draw, times
// 2 minus the rating. Example: distance 100, rating 0.8, free, draw 0 gives 120. The strict
// comparison keeps the higher index on ties. With noMark set the choice is made but the node is
// left unmarked.
void AIGroup::GiveGroupOrder(GList* nodes, bool noMark) {
    Unit* rep = GetRepresentative();
    if (!rep || !nodes) return;
    float best = kNoCost;
    int32_t choice = -1;
    for (int32_t i = nodes->GetCount() - 1; i >= 0; --i) {
        FlagsNode* node = GraphNodeAt(nodes, i);
        if (!node || node->mRating <= 0.0f || node->mSecured) continue;
        float cost = node->GetAbstractDistanceTo(rep->mX, rep->mY);
        if (node->mTaken) cost = cost * kTakenPenalty;
        const float factor = 1.0f + 0.25f * AIUniform();
        cost = cost * factor;
        cost = cost * (2.0f - node->mRating);
        if (cost < best) {
            best = cost;
            choice = i;
        }
    }
    // With no node cheaper than kNoCost the order is left as it was.
    if (choice < 0) return;
    mOrder = kAIOrderGoToNode + choice;
    FlagsNode* node = GraphNodeAt(nodes, choice);
    if (!noMark && !node->mExitNode) node->mTaken = true;
}

void AIGroup::DecideIfFlagCaptured(GList* newGroups) {
    if (mOrder < kAIOrderGoToNode) return;
    GList* nodes = Graph();
    const int32_t count = nodes ? nodes->GetCount() : 0;
    int32_t i = mOrder - kAIOrderGoToNode;
    // An index past the graph falls back to node 0.
    if (i >= count) {
        i = 0;
        mOrder = kAIOrderGoToNode;
    }
    FlagsNode* node = GraphNodeAt(nodes, i);
    if (!node || !node->mSecured) return;
    // An attacker whose nodes are all secured keeps its group whole and its order.
    if (!gAIDefending) {
        bool all = true;
        for (int32_t k = 0; k < count; ++k)
            if (!GraphNodeAt(nodes, k)->mSecured) all = false;
        if (all) return;
    }
    if (GList* groups = PlannedSideGroups()) {
        for (int32_t g = 0; g < groups->GetCount(); ++g) {
            auto* other = static_cast<AIGroup*>(groups->GetObjectA(g));
            // Another group already holds this node, so this one is freed: it holds where it
            // stands when defending, or waits for a new objective when attacking.
            if (other != this && other->mOrder == kAIOrderHoldNode + i) {
                mOrder = gAIDefending ? kAIOrderHold : kAIOrderNone;
                return;
            }
        }
    }

    int32_t n = 0;
    int32_t near = 0;
    int32_t calm = 0;
    for (int32_t k = 0; k < GetCount(); ++k) {
        auto* u = static_cast<Unit*>(GetObjectA(k));
        if (!u->mActive || !u->CanMovePhysically()) continue;
        ++n;
        if (GroupPlaneDistance(u->mX, u->mY, node->mCenterX, node->mCenterY) < kGarrisonReach) ++near;
        if (u->mSuppression < kCalmSuppression) ++calm;
    }
    int32_t own = 0;
    if (gBattle && gBattle->mUnits) {
        for (int32_t k = 0; k < gBattle->mUnits->GetCount(); ++k) {
            Unit* u = gBattle->mUnits->GetUnit(k);
            if (u->mActive && !u->mSurrendered && u->GetAffiliation() == gAISide) ++own;
        }
    }
    // Adding 0.99 before truncating rounds up: 20 own units at rating 0.5 need 3, and 21 need 4
    // (3.15 + 0.99 = 4.14).
    const auto need = static_cast<int32_t>(static_cast<float>(own) * node->mRating * 0.3f + 0.99f);
    if (n < need) {
        // Too few able members to leave a garrison: the go-to becomes a hold of the same node.
        mOrder -= kAIOrderGoToNode - kAIOrderHoldNode;
        return;
    }
    // Nobody able to stay: there is no share to weigh, and none stays
    // (m is 0), but the members are ordered all the same.
    const float fn = static_cast<float>(n);
    // A garrison is split off only when at least two thirds of the able members are near and at
    // least half are calm; otherwise the go-to order stands.
    if (n > 0 && (static_cast<float>(near) / fn < 0.666f || static_cast<float>(calm) / fn < 0.5f)) return;
    // At most half the able members stay: n 7 with need 3 gives min(3, 3.5) = 3, and n 4 with need
    // 3 gives 2.
    const auto m = static_cast<int32_t>(std::min(static_cast<float>(need), fn * 0.5f));

    std::vector<std::pair<float, Unit*>> order;
    order.reserve(static_cast<size_t>(GetCount()));
    for (int32_t k = 0; k < GetCount(); ++k) {
        auto* u = static_cast<Unit*>(GetObjectA(k));
        order.emplace_back(GarrisonScore(u, node), u);
    }
    // Every member, able or not, is ranked; the stable sort keeps member order on equal scores.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    EmptyOut(false);
    auto* garrison = new AIGroup;
    for (size_t k = 0; k < order.size(); ++k) {
        Unit* u = order[k].second;
        // A unit marked for exit inside the top m goes back to the group, so the garrison may hold
        // fewer than m.
        if (static_cast<int32_t>(k) < m && !u->MarkedForExit())
            garrison->Add(u);
        else
            Add(u);
    }
    if (garrison->GetCount() == 0 || !newGroups) {
        // Without a list to take the garrison the group stays whole.
        ConcatGroup(garrison);
        delete garrison;
        return;
    }
    // Defending, the garrison holds node i and the rest hold where they stand; attacking, the
    // garrison keeps the go-to of node i and the rest are free for a new objective.
    if (gAIDefending) {
        garrison->mOrder = kAIOrderHoldNode + i;
        mOrder = kAIOrderHold;
    } else {
        garrison->mOrder = mOrder;
        mOrder = kAIOrderNone;
    }
    newGroups->Add(garrison);
}

void AIGroup::Write(GFile* file) {
    // The order is kept in 16 bits, then the member count and each member's identifier.
    file->WriteShort(static_cast<int16_t>(mOrder));
    file->WriteLong(GetCount());
    for (int32_t i = 0; i < GetCount(); ++i)
        WriteUnitID(file, static_cast<Unit*>(GetObjectA(i)));
}

void AIGroup::Read(GFile* file) {
    ReadRecord(file);
}

// Mirrors Write; the group is emptied first, so a bad count leaves it empty with only the order
// read.
bool AIGroup::ReadRecord(GFile* file) {
    EmptyOut(false);
    mOrder = file->ReadShort();
    const int32_t count = file->ReadLong();
    // Each identifier takes two bytes: a count the file cannot hold is damage.
    if (file->HasFailed() || count < 0 || count > file->GetFileLength() / 2) return false;
    for (int32_t i = 0; i < count; ++i) {
        // The raw identifier stands in the member's place until the battle
        // resolves it; it is never used as an object.
        const int32_t id = RawUnitID(ReadUnitID(file, false));
        if (file->HasFailed()) {
            EmptyOut(false);
            return false;
        }
        Add(reinterpret_cast<GObject*>(static_cast<intptr_t>(id)));
    }
    return true;
}
