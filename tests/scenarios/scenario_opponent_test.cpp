// The computer opponent in the demo battles as the headless runner plays
// them: its batteries fire, the defender of an exit battle has an objective,
// riders of carriers that fall back ride with them, its support teams are ordered
// to fire, its standing copy seeks targets at rest, a dead target is kept
// only while it is the one taken, a moving tank threatens as one halted,
// a target taken again keeps its ranging, a machine-gun trial is answered
// for the machine gun, and the runner's computer side,
// bonus and set-up follow its options.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "ScenarioPaths.h"
#include "ai/AIMoves.h"
#include "ai/AIPlanning.h"
#include "ai/FlagsNode.h"
#include "battle/Battle.h"
#include "battle/UnitList.h"
#include "battle/VictoryFlag.h"
#include "engine/GFuzzySet.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "tools/scenarios/BattleRunner.h"
#include "units/Hack.h"
#include "units/Unit.h"
#include "units/UnitGeometry.h"
#include "units/Vehicle.h"

namespace {

std::string Built(const char* name) {
    return std::string(DM_SCENARIO_BUILT_DIR) + "/" + name + ".mvg";
}

bool PlayTurns(BattleRunner* runner, int32_t turns) {
    std::string error;
    for (int32_t i = 0; i < turns && !runner->Over(); ++i) {
        RunnerTurn turn;
        if (!runner->RunTurn(&turn, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
    }
    return true;
}

} // namespace

// Bruecke with the Allies planned and no script: the planner gives the
// American observer fire missions, and its rounds land (its first ammunition
// count falls) in at least two of seeds 1-3.
TEST(ComputerOpponent, TheComputersObserverCallsItsRounds) {
    ASSERT_TRUE(DecryptData());
    int32_t fired = 0;
    for (uint16_t seed = 1; seed <= 3; ++seed) {
        BattleRunner runner;
        runner.OverrideSeed(seed);
        std::string error;
        ASSERT_TRUE(runner.Load(Built("bruecke"), &error)) << error;
        Battle* b = runner.GetBattle();
        Unit* observer = nullptr;
        for (int32_t i = 0; i < b->mUnits->GetCount() && !observer; ++i)
            if (b->mUnits->GetUnit(i)->IsForwardObserver() && !b->mUnits->GetUnit(i)->IsAxis())
                observer = b->mUnits->GetUnit(i);
        ASSERT_NE(observer, nullptr);
        const uint16_t rounds = observer->mAmmo[0];
        bool aimed = false;
        while (!runner.Over() && observer->mAmmo[0] == rounds && PlayTurns(&runner, 1))
            aimed = aimed || observer->mAreaTarget;
        fired += aimed && observer->mAmmo[0] < rounds ? 1 : 0;
    }
    EXPECT_GE(fired, 2);
}

// Ausbruch with the Allies planned against the scripted break-out: the
// defender's graph gets an exit node for the Axis' exit edge, its kind-2 flag
// moved into the map, and a group of the Allies is sent to it.
TEST(ComputerOpponent, TheDefenderOfAnExitBattleHoldsTheWayOut) {
    ASSERT_TRUE(DecryptData());
    BattleRunner runner;
    runner.ScriptOnlyUnplanned(true);
    std::string error;
    ASSERT_TRUE(runner.Load(Built("ausbruch"), &error)) << error;
    ASSERT_TRUE(runner.LoadScript(std::string(DM_SCENARIO_SOURCE_DIR) + "/ausbruch.orders", &error)) << error;
    ASSERT_TRUE(PlayTurns(&runner, 1));
    Battle* b = runner.GetBattle();
    GList* graph = b->mObjectiveGraph;
    ASSERT_NE(graph, nullptr);
    int32_t exitNodes = 0, exitIndex = -1;
    for (int32_t i = 0; i < graph->GetCount(); ++i) {
        auto* node = static_cast<FlagsNode*>(graph->GetObjectA(i));
        if (!node->mExitNode) continue;
        ++exitNodes;
        exitIndex = i;
        ASSERT_EQ(node->GetCount(), 1);
        auto* flag = static_cast<VictoryFlag*>(node->GetObjectA(0));
        EXPECT_EQ(flag->mKind, 2);
        EXPECT_FLOAT_EQ(flag->mX, 0.65f * b->mMap->mWidthMetres);
        EXPECT_GE(flag->mY, 0.0f);
        EXPECT_LE(flag->mY, b->mMap->mHeightMetres);
    }
    EXPECT_EQ(exitNodes, 1);
    bool ordered = false;
    for (int32_t g = 0; g < b->mAIGroups[kAllies]->GetCount(); ++g) {
        const int32_t order = static_cast<AIGroup*>(b->mAIGroups[kAllies]->GetObjectA(g))->mOrder;
        ordered = ordered || order == kAIOrderHoldNode + exitIndex || order == kAIOrderGoToNode + exitIndex;
    }
    EXPECT_TRUE(ordered);
}

// Grossangriff with the Axis planned: the lorries of the German reinforcement
// join the fall-back group on arrival (unarmed) and take their riders back
// with them: the turn a lorry falls back, the riders it carried still ride it.
TEST(ComputerOpponent, RidersOfUnarmedCarriersRideBackWithThem) {
    ASSERT_TRUE(DecryptData());
    BattleRunner runner;
    runner.PlanSides(true, false);
    std::string error;
    ASSERT_TRUE(runner.Load(Built("grossangriff"), &error)) << error;
    Battle* b = runner.GetBattle();
    auto fallingBack = [b](Unit* u) {
        GList* groups = b->mAIGroups[kAxis];
        for (int32_t g = 0; groups && g < groups->GetCount(); ++g) {
            auto* group = static_cast<AIGroup*>(groups->GetObjectA(g));
            if (group->mOrder == kAIOrderFallBack && group->IsMember(u)) return true;
        }
        return false;
    };
    int32_t checked = 0;
    for (int32_t turn = 0; checked == 0 && turn < 12 && !runner.Over(); ++turn) {
        std::vector<std::pair<Unit*, Unit*>> aboard; // rider, carrier, before the turn
        for (int32_t i = 0; i < b->mUnits->GetCount(); ++i) {
            Unit* u = b->mUnits->GetUnit(i);
            if (u->mActive && u->IsAxis() && u->mUnitType == kUnitInfantry && u->IsPassenger(false) &&
                u->mOffMapState == 0 && u->mTransport && !fallingBack(u->mTransport))
                aboard.emplace_back(u, u->mTransport);
        }
        ASSERT_TRUE(PlayTurns(&runner, 1));
        for (const auto& [rider, carrier] : aboard) {
            if (!carrier->mActive || !rider->mActive || !fallingBack(carrier)) continue;
            EXPECT_EQ(rider->mTransport, carrier) << rider->mIndex;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0) << "no carrier fell back with riders aboard";
}

namespace {

std::vector<std::pair<float, float>> Places(Battle* b, Affiliation side) {
    std::vector<std::pair<float, float>> places;
    for (int32_t i = 0; i < b->mUnits->GetCount(); ++i) {
        Unit* u = b->mUnits->GetUnit(i);
        if (u->GetAffiliation() == side) places.emplace_back(u->mX, u->mY);
    }
    return places;
}

} // namespace

// The runner's computer side is the one planned side (none for both), and
// its bonus raises only that side's experience, as the sides screen's does.
TEST(ComputerOpponent, TheRunnersComputerSideAndBonusFollowThePlan) {
    ASSERT_TRUE(DecryptData());
    struct Case {
        bool axis, allies;
        int32_t bonus;
        int32_t raised[2]; // Axis, Allies
    };
    for (const Case& c : {Case{true, false, 2, {2, 0}}, Case{false, true, 2, {0, 2}}, Case{true, true, 0, {0, 0}}}) {
        BattleRunner runner;
        runner.PlanSides(c.axis, c.allies);
        runner.SetComputerBonus(c.bonus);
        std::string error;
        ASSERT_TRUE(runner.Load(Built("hecken"), &error)) << error;
        Battle* b = runner.GetBattle();
        for (int32_t i = 0; i < b->mUnits->GetCount(); ++i) {
            Unit* u = b->mUnits->GetUnit(i);
            const Affiliation s = u->GetAffiliation();
            EXPECT_EQ(u->BaseExperience(), std::min<int32_t>(kExperienceMaxEffective, u->mExperience + c.raised[s]));
            EXPECT_EQ(IsComputerSide(s), c.axis != c.allies && (s == kAxis ? c.axis : c.allies));
        }
    }
    // Set-up 0 keeps the planned side where the scenario put it; 1 places it.
    std::vector<std::pair<float, float>> kept[3];
    for (int32_t option = 0; option < 3; ++option) {
        BattleRunner runner;
        runner.PlanSides(false, option < 2);
        runner.SetComputerSetup(option == 1 ? 1 : 0);
        std::string error;
        ASSERT_TRUE(runner.Load(Built("hecken"), &error)) << error;
        kept[option] = Places(runner.GetBattle(), kAllies);
    }
    EXPECT_EQ(kept[0], kept[2]);
    EXPECT_NE(kept[1], kept[2]);
}

// The players screen's handicap through the runner: extra units for the
// favoured side only, none for a scenario whose set-up options are fixed.
TEST(ComputerOpponent, TheRunnersHandicapAddsUnitsToTheFavouredSide) {
    ASSERT_TRUE(DecryptData());
    auto counts = [](const char* scenario, int32_t handicap) {
        BattleRunner runner;
        runner.PlanSides(false, true);
        runner.SetHandicap(handicap);
        std::string error;
        EXPECT_TRUE(runner.Load(Built(scenario), &error)) << error;
        return std::make_pair(Places(runner.GetBattle(), kAxis).size(), Places(runner.GetBattle(), kAllies).size());
    };
    const auto plain = counts("hecken", 0);
    const auto allies = counts("hecken", 100), axis = counts("hecken", -50);
    EXPECT_EQ(allies.first, plain.first);
    EXPECT_GT(allies.second, plain.second);
    EXPECT_GT(axis.first, plain.first);
    EXPECT_EQ(axis.second, plain.second);
    EXPECT_EQ(counts("hatten", 200), counts("hatten", 0)); // set-up fixed
}

// Bruecke with the Allies favoured by half: every unit the handicap adds
// carries the rounds and the set-up zone of a unit of its kind the scenario
// placed, so its mortars, bazookas and tanks can fire.
TEST(ComputerOpponent, TheHandicapsExtraUnitsCarryTheLoadOfTheUnitsTheyCopy) {
    ASSERT_TRUE(DecryptData());
    std::string error;
    BattleRunner plain, favoured;
    favoured.SetHandicap(50);
    ASSERT_TRUE(plain.Load(Built("bruecke"), &error)) << error;
    ASSERT_TRUE(favoured.Load(Built("bruecke"), &error)) << error;
    const UnitList* placed = plain.GetBattle()->mUnits;
    const UnitList* all = favoured.GetBattle()->mUnits;
    ASSERT_GT(all->GetCount(), placed->GetCount());
    int32_t armed = 0;
    for (int32_t i = placed->GetCount(); i < all->GetCount(); ++i) {
        const Unit* extra = all->GetUnit(i);
        bool matched = false;
        for (int32_t k = 0; k < placed->GetCount() && !matched; ++k) {
            const Unit* model = placed->GetUnit(k);
            matched =
                model->mUnitType == extra->mUnitType && model->mSubtype == extra->mSubtype &&
                model->mSide == extra->mSide && model->mSetupZone == extra->mSetupZone &&
                std::equal(std::begin(model->mAmmo), std::end(model->mAmmo), std::begin(extra->mAmmo)) &&
                std::equal(std::begin(model->mMGRounds), std::end(model->mMGRounds),
                           std::begin(extra->mMGRounds));
        }
        EXPECT_TRUE(matched) << "extra unit " << i << " of kind " << extra->mUnitType << " row "
                             << extra->mSubtype;
        armed += extra->mAmmo[0] + extra->mAmmo[1] + extra->mAmmo[2] > 0;
    }
    EXPECT_GT(armed, 0);
}

// The leaders' names the handicap draws in one runner: bruecke loaded again
// after hecken draws the names it drew when loaded first, as it does in a
// runner that has loaded nothing before.
TEST(ComputerOpponent, ABattleLoadedAfterAnotherDrawsTheNamesItDrawsAlone) {
    ASSERT_TRUE(DecryptData());
    auto names = [](BattleRunner* runner, const char* scenario) {
        std::string error;
        EXPECT_TRUE(runner->Load(Built(scenario), &error)) << error;
        std::vector<int32_t> drawn;
        const UnitList* units = runner->GetBattle()->mUnits;
        for (int32_t i = 0; i < units->GetCount(); ++i)
            drawn.push_back(units->GetUnit(i)->mNameIndex);
        return drawn;
    };
    BattleRunner runner;
    runner.SetHandicap(50);
    const std::vector<int32_t> first = names(&runner, "bruecke");
    names(&runner, "hecken");
    EXPECT_EQ(names(&runner, "bruecke"), first);
}

namespace {

// The unit aims at an enemy its side has spotted, in the unit's own sight and
// within its weapon's reach as it stands.
bool AimsAtEnemyInSightAndReach(Unit* u) {
    Unit* e = u->mTarget;
    return e && e->mActive && e->IsSpottedNow() && u->CanSee(e, nullptr) &&
           u->InRange(Distance3D(u, e), false, 1.0f);
}

} // namespace

// Grossangriff, both sides planned: a support team of the attacking British
// that aims at an enemy in its own sight and within reach is ordered to fire
// at it and keeps the move ratings of its own kind; only an armoured vehicle
// facing an enemy gun is held where it stands. At seed 5 the first such team
// aims in turn 7 (at seed 1 in turn 16).
TEST(ComputerOpponent, ASupportTeamWithAnEnemyInSightIsOrderedToFireAndRatedByItsKind) {
    ASSERT_TRUE(DecryptData());
    BattleRunner runner;
    runner.PlanSides(true, true);
    runner.OverrideSeed(5);
    std::string error;
    ASSERT_TRUE(runner.Load(Built("grossangriff"), &error)) << error;
    Battle* b = runner.GetBattle();
    int32_t engaged = 0;
    for (int32_t turn = 0; turn < 40 && engaged == 0 && !runner.Over(); ++turn) {
        ASSERT_TRUE(PlayTurns(&runner, 1));
        for (int32_t i = 0; i < b->mUnits->GetCount(); ++i) {
            Unit* u = b->mUnits->GetUnit(i);
            if (!u->mActive || u->IsAxis() || u->mUnitType != kUnitInfantry || !u->IsSupportWeapon(false) ||
                u->IsLeader(nullptr) || !AimsAtEnemyInSightAndReach(u))
                continue;
            Unit* const enemy = u->mTarget;
            AIBasicFuzzies r;
            u->AIRateBasicFuzzies(&r, 300.0f);
            EXPECT_FALSE(r.mHoldAndEngage);
            EXPECT_EQ(u->mTarget, enemy);
            // Attacking: 0.9 less with a target than the 0.3 more without,
            // and 0.5 more for a unit with no target at all.
            const bool defending = gAIDefending;
            gAIDefending = false;
            const float with = u->AIRateObjectiveMove(&r, 300.0f);
            u->mTarget = nullptr;
            EXPECT_NEAR(u->AIRateObjectiveMove(&r, 300.0f) - with, 1.7f, 1e-4f);
            u->mTarget = enemy;
            gAIDefending = defending;
            ++engaged;
        }
    }
    ASSERT_GT(engaged, 0) << "no support team aimed at an enemy in sight";
}

// Panzer, both sides planned: a vehicle without a target seeks the one it
// would choose as a unit at rest, whatever moving flag its drive or aim left.
TEST(ComputerOpponent, TheStandingCopyChoosesItsTargetAsAUnitAtRest) {
    ASSERT_TRUE(DecryptData());
    BattleRunner runner;
    runner.PlanSides(true, true);
    runner.OverrideSeed(1);
    std::string error;
    ASSERT_TRUE(runner.Load(Built("panzer"), &error)) << error;
    Battle* b = runner.GetBattle();
    auto rate = [](Unit* u, bool flag) {
        // Seeded before the target is given up: that resets the aim clock with
        // a draw, and both ratings must start from the same clock.
        SeedRandomGenerator(7);
        u->CancelTarget(true, true);
        u->mIsMoving = flag;
        AIBasicFuzzies r;
        u->AIRateBasicFuzzies(&r, 300.0f);
        std::vector<float> harm;
        for (int32_t k = 0; k < 4; ++k)
            harm.push_back(r.mHarm.GetMembershipOf(k));
        harm.push_back(static_cast<float>(r.mHoldAndEngage));
        return harm;
    };
    int32_t compared = 0;
    for (int32_t turn = 0; turn < 12 && !runner.Over(); ++turn) {
        ASSERT_TRUE(PlayTurns(&runner, 1));
        for (int32_t i = 0; i < b->mUnits->GetCount(); ++i) {
            Unit* u = b->mUnits->GetUnit(i);
            if (!u->mActive || u->mUnitType != kUnitVehicle || u->IsPassenger(false) ||
                !u->HasOrdnance(false, true))
                continue;
            const std::vector<float> atRest = rate(u, false);
            if (atRest[0] == 1.0f) continue; // no would-be target it can harm
            EXPECT_EQ(rate(u, true), atRest) << "unit " << i << ", turn " << turn;
            u->CancelTarget(true, true);
            ++compared;
        }
    }
    ASSERT_GT(compared, 0) << "no vehicle found a would-be target";
}

namespace {

// Panzer, both sides planned, seed 1, played until `found` holds after a turn
// (at most 12 turns); false when it never did.
bool PlayPanzerUntil(BattleRunner* runner, const std::function<bool(Battle*)>& found, uint16_t seed = 1) {
    runner->PlanSides(true, true);
    runner->OverrideSeed(seed);
    std::string error;
    EXPECT_TRUE(runner->Load(Built("panzer"), &error)) << error;
    for (int32_t turn = 0; turn < 12 && !runner->Over(); ++turn) {
        if (!PlayTurns(runner, 1)) return false;
        if (found(runner->GetBattle())) return true;
    }
    return false;
}

std::vector<Unit*> Units(Battle* b) {
    std::vector<Unit*> units;
    for (int32_t i = 0; i < b->mUnits->GetCount(); ++i)
        units.push_back(b->mUnits->GetUnit(i));
    return units;
}

} // namespace

// Panzer: a player's gun ordered at a wreck it can still damage keeps it
// through the target search; a computer's unit ordered at a dead enemy it
// cannot damage leaves it at its next search and holds no dead target.
TEST(ComputerOpponent, ADeadTargetIsKeptOnlyWhileItIsTheOneTaken) {
    ASSERT_TRUE(DecryptData());
    BattleRunner runner;
    int32_t kept = 0, left = 0;
    auto orderAtTheDead = [&](Battle* b) {
        for (Unit* u : Units(b)) {
            // A unit that may not target now drops any target unsearched.
            if (!u->mActive || u->IsPassenger(false) || !u->HasHeavyWeapon(kKnowTruth) || !u->AllowedToTarget())
                continue;
            for (Unit* e : Units(b)) {
                if (e->mSide == u->mSide || e->mActive || e->mUnitType == kUnitInanimate ||
                    !u->InRange(Distance3D(u, e), false, 1.0f))
                    continue;
                // A wreck the unit can turn its weapon to: one it cannot face
                // is no candidate of the search, which then drops it.
                const bool wreck = e->CanBeDamaged() && e->IsSpottedNow() && u->CanSee(e, nullptr) &&
                                   u->AbleToFaceUnit(e);
                if (u->IsAxis() && wreck) {
                    u->ReceiveTargetOrders(e, 0.0f, 0.0f, false, 0);
                    EXPECT_TRUE(u->mTargetDead);
                    u->AIMaySwitchToNewTarget(true);
                    // Kept at a score of at most 0.5, unless a live enemy
                    // outscored it: then that enemy is the target, or the
                    // smoke laid in front of it.
                    if (u->mTarget == e) {
                        EXPECT_LE(gBestTargetScore, 0.5f);
                        ++kept;
                    } else {
                        EXPECT_TRUE((u->mTarget && u->mTarget->mActive) || (u->mSmokeScreen && u->mAreaTarget));
                    }
                } else if (!u->IsAxis() && !e->CanBeDamaged()) {
                    u->ReceiveTargetOrders(e, 0.0f, 0.0f, false, 2);
                    EXPECT_TRUE(u->mTargetDead);
                    u->AIMaySwitchToNewTarget(true);
                    EXPECT_NE(u->mTarget, e);
                    EXPECT_FALSE(u->mTargetDead);
                    ++left;
                }
                u->CancelTarget(true, true);
            }
        }
        return kept > 0 && left > 0;
    };
    // Seed 1: one of the Axis's guns sees a wreck it can turn to and an
    // Allied unit a dead enemy within reach in the same turn.
    ASSERT_TRUE(PlayPanzerUntil(&runner, orderAtTheDead, 1)) << "kept " << kept << ", left " << left;
}

// Panzer: an enemy tank's threat is judged with its speed alone at 0: a tank
// its drive left moving threatens each enemy as the same tank with its speed
// at 0 and its moving flag still set, and less, for some, than at rest.
TEST(ComputerOpponent, AMovingTanksThreatIsThatOfTheSameTankWithItsSpeedAtNought) {
    ASSERT_TRUE(DecryptData());
    BattleRunner runner;
    int32_t compared = 0, telling = 0;
    auto threat = [](Unit* t, Unit* s) {
        SeedRandomGenerator(7);
        GFuzzySet set;
        t->AIComputeThreat(&set, s, false, false, false);
        std::vector<float> m;
        for (int8_t k = 0; k < 4; ++k)
            m.push_back(set.GetMembershipOf(k));
        return m;
    };
    auto compare = [&](Battle* b) {
        for (Unit* t : Units(b)) {
            if (!t->mActive || t->mUnitType != kUnitVehicle || !(t->mIsMoving || t->mPlaybackSpeed != 0.0f) ||
                !t->HasOrdnance(false, false))
                continue;
            for (Unit* s : Units(b)) {
                if (!s->mActive || s->mSide == t->mSide || s->mUnitType != kUnitVehicle) continue;
                const float speed = t->mPlaybackSpeed;
                const bool flag = t->mIsMoving;
                const std::vector<float> moving = threat(t, s);
                t->mPlaybackSpeed = 0.0f;
                const std::vector<float> halted = threat(t, s);
                t->mIsMoving = false;
                const std::vector<float> atRest = threat(t, s);
                t->mPlaybackSpeed = speed;
                t->mIsMoving = flag;
                EXPECT_EQ(moving, halted);
                telling += moving != atRest;
                ++compared;
            }
        }
        return telling > 0;
    };
    ASSERT_TRUE(PlayPanzerUntil(&runner, compare)) << "no moving tank that threatens less than at rest";
}

// Panzer: a unit whose target of the last turn is taken from it and ordered
// again takes up the ranging level it had reached on it.
TEST(ComputerOpponent, ARetakenTargetKeepsItsRangingLevel) {
    ASSERT_TRUE(DecryptData());
    BattleRunner runner;
    int32_t retaken = 0;
    auto retake = [&](Battle* b) {
        for (Unit* u : Units(b)) {
            Unit* const e = u->mTarget;
            const int16_t level = u->mAcquisition;
            if (!u->mActive || !e || e != u->mPreviousTarget || level == 0) continue;
            u->CancelTarget(true, true);
            u->ReceiveTargetOrders(e, 0.0f, 0.0f, false, 0);
            if (u->mTarget != e) continue;
            EXPECT_EQ(u->mAcquisition, level);
            ++retaken;
        }
        return retaken > 0;
    };
    ASSERT_TRUE(PlayPanzerUntil(&runner, retake)) << "no unit had ranged on its target";
}

// Panzer: the computer's trial of a tank's coaxial machine gun is answered
// for that gun: with the machine guns in question the weapon queries give
// no main gun and no round for it, and the firepower and penetration are the
// machine gun's penetration.
TEST(ComputerOpponent, TheComputersMachineGunTrialIsAnsweredForTheMachineGun) {
    ASSERT_TRUE(DecryptData());
    BattleRunner runner;
    runner.PlanSides(true, true);
    runner.OverrideSeed(1);
    std::string error;
    ASSERT_TRUE(runner.Load(Built("panzer"), &error)) << error;
    int32_t tried = 0;
    for (Unit* u : Units(runner.GetBattle())) {
        auto* v = dynamic_cast<Vehicle*>(u);
        if (!v || !v->HasHeavyWeapon(kKnowTruth)) continue;
        const SmallArmsType coax = v->GetVehicleDataRecord(kKnowTruth).mCoaxMG;
        if (coax == kSmallArmsNone || gSmallArmsData[coax].mMGClass == 4) continue;
        WeaponType gun = kWeaponNone;
        v->GetWeaponInfo(&gun, nullptr, kKnowTruth);
        ASSERT_NE(gun, kWeaponNone);
        v->mMGTargeting = true;
        v->mMGTypeInUse = coax;
        WeaponType w = gun;
        WeaponClass c = -1;
        const MGPenetration p = v->GetWeaponInfo(&w, &c, kKnowTruth);
        MGPenetration fpP = 0;
        v->SmallArmsFirepower(100.0f, &fpP, true, false);
        EXPECT_EQ(w, kWeaponNone);
        EXPECT_EQ(c, kWClassSmallArms);
        EXPECT_EQ(v->ChooseAmmo(nullptr, false), kAmmoNone);
        const int32_t mgClass = gSmallArmsData[coax].mMGClass;
        EXPECT_EQ(p, mgClass == 2 || mgClass == 3 ? mgClass : 0);
        EXPECT_EQ(fpP, mgClass == 1 || mgClass == 5 ? 0 : mgClass);
        v->mMGTargeting = false;
        v->mMGTypeInUse = kSmallArmsNone;
        ++tried;
    }
    ASSERT_GT(tried, 0) << "no tank with a gun and a coaxial machine gun";
}
