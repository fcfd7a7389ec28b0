// Group forming: once per planning run the planned side's groups are
// tidied, garrisons are left at secured nodes, and the groups get this
// turn's orders.

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/AIMoves.h"
#include "ai/AIPlanning.h"
#include "ai/FlagsNode.h"
#include "battle/Battle.h"
#include "units/Unit.h"

namespace {

// Returned for a group without a representative or a go-to node, so such groups sort after all
// others.
constexpr float kNoDistance = 9e20f;

AIGroup* LevelGroupAt(GList* list, int32_t i) {
    return static_cast<AIGroup*>(list->GetObjectA(i));
}

float LevelPlaneDistance(float x1, float y1, float x2, float y2) {
    const float dx = x1 - x2;
    const float dy = y1 - y2;
    return std::sqrt(dx * dx + dy * dy);
}

// Linear search; -1 when the member is absent.
int32_t IndexOf(GList* list, GObject* member) {
    for (int32_t i = 0; i < list->GetCount(); ++i)
        if (list->GetObjectA(i) == member) return i;
    return -1;
}

// Units that can no longer fight or move go to the fall-back group; dead
// and surrendered ones leave their group.
void GatherFallBack(GList* groups) {
    // The first existing fall-back group is reused; a new one joins the list only if it gets
    // members and is deleted otherwise.
    AIGroup* fallBack = nullptr;
    for (int32_t g = 0; g < groups->GetCount() && !fallBack; ++g)
        if (LevelGroupAt(groups, g)->mOrder == kAIOrderFallBack) fallBack = LevelGroupAt(groups, g);
    const bool made = !fallBack;
    if (made) {
        fallBack = new AIGroup;
        fallBack->mOrder = kAIOrderFallBack;
    }
    for (int32_t g = 0; g < groups->GetCount(); ++g) {
        AIGroup* group = LevelGroupAt(groups, g);
        if (group->mOrder == kAIOrderFallBack || group->mOrder == kAIOrderLooseFallBack) continue;
        // The index advances only when the unit stays, because DeleteIndex closes the gap.
        for (int32_t i = 0; i < group->GetCount();) {
            auto* u = static_cast<Unit*>(group->GetObjectA(i));
            if (!u->mActive || u->mSurrendered) {
                group->DeleteIndex(i, false);
                continue;
            }
            // A unit stays when it can move and is either marked for exit or has a working weapon;
            // any other unit loses its movement orders and falls back.
            if (u->CanMovePhysically() && (u->MarkedForExit() || u->HasFunctioningWeapon())) {
                ++i;
                continue;
            }
            group->DeleteIndex(i, false);
            fallBack->Add(u);
            u->CancelMovementOrders();
        }
    }
    if (!made) return;
    if (fallBack->GetCount() > 0)
        groups->Add(fallBack);
    else
        delete fallBack;
}

// Holding groups go to the nodes in most distress while the need is great
// enough for the groups left.
void SendHoldersToDistress(Battle* battle, GList* groups, GList* graph) {
    std::vector<AIGroup*> holding;
    for (int32_t g = 0; g < groups->GetCount(); ++g) {
        AIGroup* group = LevelGroupAt(groups, g);
        if (group->mOrder != kAIOrderHold) continue;
        // The centres are refreshed here because the nearest-group choice below reads them.
        group->SetupRecenter();
        holding.push_back(group);
    }
    if (holding.empty() || !graph || graph->GetCount() == 0) return;
    std::vector<FlagsNode*> nodes;
    for (int32_t i = 0; i < graph->GetCount(); ++i) {
        auto* node = static_cast<FlagsNode*>(graph->GetObjectA(i));
        node->RateDistress();
        nodes.push_back(node);
    }
    // Nodes are taken in falling distress; the stable sort keeps graph order among equals.
    std::stable_sort(nodes.begin(), nodes.end(),
                     [](const FlagsNode* a, const FlagsNode* b) { return a->mDistress > b->mDistress; });
    // One node gives a share of 1, two give 0.5, and three or more give 1/3.
    const float nodeShare = 1.0f / static_cast<float>(std::min<int32_t>(graph->GetCount(), 3));
    const float time = battle->mLastTurn > 0
                           ? static_cast<float>(battle->mTurn) / static_cast<float>(battle->mLastTurn)
                           : 0.0f;
    for (FlagsNode* node : nodes) {
        if (holding.empty()) break;
        // The pull of a node is groups left × (share + elapsed fraction) × distress × 4: 2 groups,
        // 3 nodes, half the turns gone and distress 0.2 give 2 × 0.833 × 0.2 × 4 ≈ 1.33, so a
        // group goes. Distress only falls down the list and groups only leave, so the first pull
        // of 1 or less ends the search.
        const float v = static_cast<float>(holding.size()) * (nodeShare + time) * node->mDistress * 4.0f;
        if (v <= 1.0f) break;
        size_t nearest = 0;
        float best = 0.0f;
        for (size_t k = 0; k < holding.size(); ++k) {
            const float d = LevelPlaneDistance(holding[k]->mCenterX, holding[k]->mCenterY, node->mCenterX,
                                               node->mCenterY);
            // The nearest centre wins; equal distances keep the earlier group.
            if (k == 0 || d < best) {
                best = d;
                nearest = k;
            }
        }
        AIGroup* chosen = holding[nearest];
        const int32_t index = IndexOf(graph, node);
        chosen->mOrder = kAIOrderGoToNode + index;
        // The chosen group absorbs the first other group holding that node, which then leaves the
        // list.
        for (int32_t g = 0; g < groups->GetCount(); ++g) {
            AIGroup* garrison = LevelGroupAt(groups, g);
            if (garrison == chosen || garrison->mOrder != kAIOrderHoldNode + index) continue;
            chosen->ConcatGroup(garrison);
            groups->DeleteIndex(g, true);
            break;
        }
        // Each holding group is sent to at most one node.
        holding.erase(holding.begin() + static_cast<std::ptrdiff_t>(nearest));
    }
}

float DistanceToChoice(AIGroup* group, GList* graph) {
    Unit* rep = group->GetRepresentative();
    if (!rep || group->mOrder < kAIOrderGoToNode) return kNoDistance;
    auto* node = static_cast<FlagsNode*>(graph->GetObjectA(group->mOrder - kAIOrderGoToNode));
    if (!node) return kNoDistance;
    return LevelPlaneDistance(rep->mX, rep->mY, node->mCenterX, node->mCenterY);
}

// Groups without an order choose objectives, the one nearest to its choice
// first, each choice marked taken for those after it.
void OrderAttackers(GList* groups, GList* graph) {
    // Existing go-to orders mark their nodes taken before the free groups choose.
    for (int32_t g = 0; g < groups->GetCount(); ++g)
        LevelGroupAt(groups, g)->MarkObjective();
    if (!graph) return;
    std::vector<AIGroup*> queue;
    for (int32_t g = 0; g < groups->GetCount(); ++g)
        if (LevelGroupAt(groups, g)->mOrder == kAIOrderNone) queue.push_back(LevelGroupAt(groups, g));
    // Each round every queued group picks without marking; only the one nearest its pick chooses
    // again with marking, and the rest pick anew next round with that node taken. The second
    // choice draws fresh random factors, so it may differ from the first.
    while (!queue.empty()) {
        std::vector<std::pair<float, AIGroup*>> ranked;
        for (AIGroup* group : queue) {
            group->GiveGroupOrder(graph, true);
            ranked.emplace_back(DistanceToChoice(group, graph), group);
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        AIGroup* first = ranked.front().second;
        first->GiveGroupOrder(graph, false);
        queue.clear();
        for (size_t k = 1; k < ranked.size(); ++k)
            queue.push_back(ranked[k].second);
    }
}

} // namespace

// Empty groups are dropped before the fall-back gathering, and the nodes are coloured before any
// group decides on a capture.
void Battle::AIGroupLevel() {
    GList* groups = mAIGroups[gAISide];
    if (!groups) return;
    groups->DeleteSome([](GObject* m, void*) { return static_cast<AIGroup*>(m)->GetCount() == 0; }, nullptr,
                       true);
    GatherFallBack(groups);
    GList* graph = mObjectiveGraph;
    for (int32_t i = 0; graph && i < graph->GetCount(); ++i)
        static_cast<FlagsNode*>(graph->GetObjectA(i))->Color();

    // New garrisons wait in this list until the end, so neither the distress step nor the attack
    // step sees them this run; the list is emptied once they are appended to the side's groups.
    GList garrisons;
    garrisons.PreserveObjects();
    for (int32_t g = 0; g < groups->GetCount(); ++g)
        LevelGroupAt(groups, g)->DecideIfFlagCaptured(&garrisons);

    if (gAIDefending)
        SendHoldersToDistress(this, groups, graph);
    else
        OrderAttackers(groups, graph);

    groups->ConcatGroup(&garrisons);
    garrisons.EmptyOut(false);
}
