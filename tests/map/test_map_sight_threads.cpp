// Sight questions asked on several threads answer as on one: a sight-cache
// log laid over the cache and replayed in order leaves the cache as direct
// questions do, and sight lines fetched ahead on the threads answer as the
// lines traced one by one.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "MapTestUtil.h"
#include "map/Map.h"
#include "platform/SoftThreads.h"

namespace {

// Units 0 to 5, made by UnitNo; each round one of them is the spotted unit and the other five spot
// it.
constexpr int kMovers = 6;

// Every unit stands on the row y = 100 m, 90 m apart: unit 0 at x = 10, unit 5 at x = 460. The
// move stamps start at -1, and a round that changes one makes stored answers for that unit stale.
struct RowMovers : MapBattleLink {
    bool HasReferencePointNear(float, float, Affiliation, float) override { return false; }
    int32_t GetMoveStamp(Unit* u) override { return stamps[Index(u)]; }
    void GetUnitXY(Unit* u, float* x, float* y) override {
        *x = 10.0f + 90.0f * static_cast<float>(Index(u));
        *y = 100.0f;
    }
    // Undoes UnitNo: the address (i + 1) x 8 gives back i, so unit 3 (address 32) is 32 / 8 - 1 =
    // 3.
    static int Index(Unit* u) { return static_cast<int>(reinterpret_cast<uintptr_t>(u) / 8 - 1); }
    int32_t stamps[kMovers] = {-1, -1, -1, -1, -1, -1};
};

struct Answer {
    bool found = false, los = false, known = false, hd = false;
    float vis = 0.0f;
    // The visibility is compared exactly, since both maps must hold the very same stored float.
    bool operator==(const Answer& o) const {
        return found == o.found && los == o.los && known == o.known && hd == o.hd && vis == o.vis;
    }
};

Answer Ask(Map& map, Unit* a, Unit* b) {
    Answer r;
    r.found = map.CheckStoredLOS(a, b, &r.los, &r.vis, &r.known, &r.hd);
    return r;
}

// One spotter's questions about its pair with the spotted unit: checks,
// stores and hull-down updates in a random order, the answers it gets.
std::vector<Answer> Spotter(Map& map, Unit* spotted, Unit* spotter, std::mt19937& rng) {
    std::vector<Answer> seen;
    // Zero to four questions. An empty run is allowed.
    const int steps = static_cast<int>(rng() % 5);
    for (int k = 0; k < steps; ++k) {
        // Either unit may come first, so both orders of a pair are checked and stored.
        Unit* a = rng() % 2 ? spotted : spotter;
        Unit* b = a == spotted ? spotter : spotted;
        switch (rng() % 3) {
        case 0:
            seen.push_back(Ask(map, a, b));
            break;
        case 1:
            map.StoreLOS(a, b, rng() % 2, static_cast<float>(rng() % 100) / 100.0f, rng() % 2, rng() % 2,
                         rng() % 2);
            break;
        default:
            // A visibility of -1 leaves the stored sight as it was and changes only the hull-down
            // states.
            map.StoreLOS(a, b, rng() % 2, -1.0f, rng() % 2, rng() % 2, rng() % 2);
        }
    }
    return seen;
}

} // namespace

TEST(SightThreads, LogsReplayedInOrderLeaveTheCacheAsDirectQuestions) {
    Map direct, logged;
    ASSERT_TRUE(direct.IBlankMap(30, 10, 1.0f, kFlat));
    ASSERT_TRUE(logged.IBlankMap(30, 10, 1.0f, kFlat));
    RowMovers link;
    direct.SetBattleLink(&link);
    logged.SetBattleLink(&link);
    // Both spotter streams share seed 7, and Spotter draws the same numbers whatever the map
    // answers, so the two maps get the same questions in the same order. The separate moves stream
    // drives the single link that both maps read.
    std::mt19937 rngDirect(7), rngLogged(7), moves(11);
    std::vector<SightLog> logs(kMovers);
    for (int round = 0; round < 3000; ++round) {
        // Some units move between rounds: their stored answers go stale.
        if (moves() % 3 == 0) link.stamps[moves() % kMovers] = static_cast<int32_t>(round);
        const int spotted = static_cast<int>(moves() % kMovers);
        std::vector<Answer> a, b;
        for (int s = 0; s < kMovers; ++s) {
            if (s == spotted) continue;
            const std::vector<Answer> d = Spotter(direct, UnitNo(spotted), UnitNo(s), rngDirect);
            a.insert(a.end(), d.begin(), d.end());
        }
        for (int s = 0; s < kMovers; ++s) {
            if (s == spotted) continue;
            // Each spotter writes into its own log, cleared every round. For a and b to match, a
            // read made while logging must already see that spotter's earlier logged stores.
            logs[s].Clear();
            Map::SetThreadSightLog(&logs[s]);
            const std::vector<Answer> l = Spotter(logged, UnitNo(spotted), UnitNo(s), rngLogged);
            Map::SetThreadSightLog(nullptr);
            b.insert(b.end(), l.begin(), l.end());
        }
        // Logs are replayed in spotter order, the order in which the direct map took the same
        // stores.
        for (int s = 0; s < kMovers; ++s)
            if (s != spotted) logged.ApplySightLog(logs[s]);
        ASSERT_EQ(a, b) << "round " << round;
        // Every pair as the cache now holds it.
        if (round % 50 == 0)
            for (int i = 0; i < kMovers; ++i)
                for (int j = 0; j < kMovers; ++j)
                    if (i != j) {
                        ASSERT_EQ(Ask(direct, UnitNo(i), UnitNo(j)), Ask(logged, UnitNo(i), UnitNo(j))) << "round " << round;
                    }
    }
}

TEST(SightThreads, LinesFetchedAheadAnswerAsLinesTracedOneByOne) {
    Map map;
    ASSERT_TRUE(map.IBlankMap(40, 40, 1.0f, kFlat));
    PaintTerrain(map, 200, 0, 260, 800, kTerrainWoods);
    PaintTerrain(map, 500, 300, 520, 320, static_cast<Terrain>(50)); // a building
    // A ridge of height code 300 over the points 150 to 154, that is x = 300 to 308 m.
    RaisePoints(map, 150, 0, 154, 400, 300);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> at(0.0f, 800.0f), up(0.0f, 12.0f);
    std::vector<LOSRequest> requests;
    // Random ends anywhere on the 800 m square map, 0 to 12 m up. About a fifth are ground-only
    // tests.
    for (int k = 0; k < 3000; ++k) {
        LOSRequest q;
        q.x1 = at(rng), q.y1 = at(rng), q.z1 = up(rng), q.x2 = at(rng), q.y2 = at(rng), q.z2 = up(rng);
        q.endCover = rng() % 2;
        q.groundOnly = rng() % 5 == 0;
        requests.push_back(q);
    }
    // The fetch runs on eight threads. The count goes back to 0 before the one-by-one tracing
    // below.
    SoftThreadPool::SetSimulationThreads(8);
    LOSMemo memo;
    map.FetchLOS(requests, &memo);
    SoftThreadPool::SetSimulationThreads(0);
    // Asked out of the fetched order: the memo finds lines ahead of and
    // behind the last one found.
    for (size_t j = 0; j < requests.size(); ++j) {
        // 7 and 3000 share no factor, so j x 7 mod 3000 visits every request exactly once, out of
        // order.
        const LOSRequest& q = requests[j * 7 % requests.size()];
        LOSAnswer traced, fetched;
        traced.answered =
            map.CheckLOS(q.groundOnly, q.withSmoke, q.endCover, q.x1, q.y1, q.z1, q.x2, q.y2, q.z2,
                         &traced.visibility, &traced.length, &traced.blockX, &traced.blockY, &traced.blockZ);
        // The memo is set only for the second query, so traced comes from a fresh trace.
        map.SetLOSMemo(&memo);
        fetched.answered = map.CheckLOS(q.groundOnly, q.withSmoke, q.endCover, q.x1, q.y1, q.z1, q.x2, q.y2,
                                        q.z2, &fetched.visibility, &fetched.length, &fetched.blockX,
                                        &fetched.blockY, &fetched.blockZ);
        map.SetLOSMemo(nullptr);
        ASSERT_EQ(fetched.answered, traced.answered);
        // Exact equality: a fetched line must give bit-for-bit the traced result.
        ASSERT_EQ(fetched.visibility, traced.visibility);
        ASSERT_EQ(fetched.length, traced.length);
        ASSERT_EQ(fetched.blockX, traced.blockX);
        ASSERT_EQ(fetched.blockY, traced.blockY);
        ASSERT_EQ(fetched.blockZ, traced.blockZ);
    }
    EXPECT_EQ(memo.Size(), requests.size());
}
