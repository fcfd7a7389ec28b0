#pragma once
// The unit-move tests' battle, which also frees the computer's group lists
// that a test gives it (a stub battle leaves them to its owner).

#include "ai_moves_fixtures.h"

class PlanBattle : public MoveBattle {
public:
    using MoveBattle::MoveBattle;
    ~PlanBattle() {
        for (GList*& list : mBattle.mAIGroups) {
            delete list;
            list = nullptr;
        }
    }
};

// The generator's state after n fractions from seed.
inline uint32_t StateAfterFractions(uint32_t seed, int32_t n) {
    SeedRandomGenerator(seed);
    for (int32_t i = 0; i < n; ++i)
        RandomFraction();
    return GetRandomState();
}
