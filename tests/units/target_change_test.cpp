// What goes with a unit's target when the target changes: every way the
// rules change it, each with the shot count, the ranging level, the dead
// mark, the area flag and the aim and load clocks that follow.
// docs/unit-rules.md, "What belongs to a target", is the list tested here.

#include <functional>
#include <string>
#include <vector>

#include "battle/ActionPacket.h"
#include "engine/GOLTA.h"
#include "infantry2_fixture.h"
#include "units/Functions.h"
#include "units/Inanimate.h"
#include "units/vehicle2_fixtures.h"

namespace {

// The fields that belong to a target, as the unit holds them.
struct Companions {
    Unit* target = nullptr;
    bool area = false;
    bool dead = false;
    int16_t shots = 0;
    int16_t level = 0;
    float aim = 0.0f;
    float load = 0.0f;
    bool smoke = false; // the computer's smoke screen at the point
};

Companions Of(const Unit& u) {
    return {u.mTarget,      u.mAreaTarget, u.mTargetDead, u.mShotsAtTarget,
            u.mAcquisition, u.mAimTime,    u.mLoadTime,   u.mSmokeScreen};
}

constexpr float kAimLeft = 7.5f;   // an aim clock no rule sets: "kept" when it is still there
constexpr float kLoadLeft = 2.25f; // a load timer part run: the weapon's, which no change of target touches
                                   // (the aim clock then starts once it is loaded)

// What a unit holds before its target changes: a target it has fired 5
// shots at, ranged in to 2, marked dead, with 7.5 s still to aim and the
// weapon loaded; a point is the computer's smoke screen.
Companions Hold(Unit* u, Unit* target, bool area = false) {
    u->mTarget = target;
    u->mAreaTarget = area;
    u->mAreaTargetX = 150.0f;
    u->mAreaTargetY = 100.0f;
    u->mTargetDead = true;
    u->mShotsAtTarget = target ? 5 : 0;
    u->mAcquisition = 2;
    u->mAimTime = kAimLeft;
    u->mLoadTime = 0.0f;
    u->mSmokeScreen = area;
    return Of(*u);
}

// A new target: no shots, no dead mark, the level kept for it or none.
Companions Fresh(Unit* target, bool area, int16_t level, float aim, bool smoke = false) {
    return {target, area, false, 0, level, aim, 0.0f, smoke};
}
constexpr float kReset = -1.0f; // expected aim: anything but kAimLeft

// A squad whose target search takes the nearest candidate: what follows
// the search is in question here, not its scores.
class NearestFirstSquad : public Infantry {
public:
    void AIScoreTarget(Unit* c, bool) override {
        const float score = 100000.0f - ((c->mX - mX) * (c->mX - mX) + (c->mY - mY) * (c->mY - mY));
        if (score > gBestTargetScore) {
            gBestTargetScore = score;
            gBestTarget = c;
        }
    }
};

// An armoured vehicle of the first vehicle row, standing, for rockets.
class ArmouredStandIn : public Vehicle {
public:
    void ConcatName(GString*, bool) override {}
    void TakeAreaHit(float, int32_t, PendingAttack*) override {}
    void DrawCode(bool, float, float) override {}
    bool IsArmoredVehicle(DataKnowledge, bool) override { return true; }
};

// Infantry on the blank 200 m map of the infantry tests.
struct InfantryWorld : InfantryFight {
    void TestBody() override {}
    Infantry* Searcher(float x, float y) {
        auto* u = new NearestFirstSquad;
        u->IInfantry(kGermanSquad, kGerman, kExperienceRegular, x, y, 0.0f);
        u->mHeading = 0.0f;
        mBattle.mBattle.mUnits->Add(u);
        return u;
    }
    using InfantryFight::mAmmo;
    using InfantryFight::mBattle;
    using InfantryFight::mTypes;
    using InfantryFight::mVehicles;
    using InfantryFight::mWeapons;
    using InfantryFight::Place;
    Infantry* Foe(float x, float y) {
        Infantry* u = Place(kUSSquad, kAmerican, x, y);
        u->mContactLevel = kContactFull;
        return u;
    }
};

// A tank with three coaxial guns (and a free gun where a row asks) among
// stand-in enemies.
using TankWorld = CoaxTankWorld;

struct Change {
    std::string way;
    // Builds its world, acts, and compares the unit's companions with what
    // the list says; failures are reported inside.
    std::function<void()> run;
};

void Expect(const Unit& u, const Companions& want) {
    const Companions got = Of(u);
    EXPECT_EQ(got.target, want.target);
    EXPECT_EQ(got.area, want.area);
    EXPECT_EQ(got.dead, want.dead);
    EXPECT_EQ(got.shots, want.shots);
    EXPECT_EQ(got.level, want.level);
    if (want.aim == kReset)
        EXPECT_NE(got.aim, kAimLeft) << "the aim clock should start again";
    else
        EXPECT_EQ(got.aim, want.aim);
    EXPECT_EQ(got.load, want.load);
    EXPECT_EQ(got.smoke, want.smoke);
}

// A machine-gun burst's shots are aimed shots of the unit: each starts the
// aim clock again with its pause and sets the load timer. At the held target
// they count and range in on it; at another unit the held target's count and
// level come back.
void ExpectBurst(const Unit& u, const Companions& held, bool atHeld) {
    const Companions got = Of(u);
    EXPECT_EQ(got.target, held.target);
    EXPECT_EQ(got.area, held.area);
    EXPECT_EQ(got.dead, held.dead);
    if (atHeld) {
        EXPECT_GT(got.shots, held.shots);
        EXPECT_GT(got.level, held.level);
    } else {
        EXPECT_EQ(got.shots, held.shots);
        EXPECT_EQ(got.level, held.level);
    }
    EXPECT_NE(got.aim, kAimLeft) << "the aim clock should start again";
    EXPECT_EQ(u.mAimPause, 2.5f);
    EXPECT_GT(got.load, 0.0f);
}

} // namespace

TEST(TargetChange, EveryWayATargetChangesCarriesWhatBelongsToIt) {
    const std::vector<Change> changes = {
        {"the player's order at another unit",
         [] {
             InfantryWorld w;
             Infantry* u = w.Place(kGermanSquad, kGerman, 50, 100);
             Hold(u, w.Foe(150, 100));
             Infantry* other = w.Foe(150, 120);
             u->ReceiveTargetOrders(other, 0, 0, false, 0);
             Expect(*u, Fresh(other, false, 0, kReset));
         }},
        {"the player's order back at the last replay's target",
         [] {
             InfantryWorld w;
             Infantry* u = w.Place(kGermanSquad, kGerman, 50, 100);
             Infantry* last = w.Foe(150, 120);
             u->mPreviousTarget = last;
             u->mLastAcquisition = 3;
             Hold(u, w.Foe(150, 100));
             u->ReceiveTargetOrders(last, 0, 0, false, 0);
             Expect(*u, Fresh(last, false, 3, kReset));
         }},
        {"the player's area order",
         [] {
             InfantryWorld w;
             Infantry* u = w.Place(kGermanSquad, kGerman, 50, 100);
             Hold(u, w.Foe(150, 100));
             u->ReceiveTargetOrders(nullptr, 120, 80, false, 0);
             Expect(*u, Fresh(nullptr, true, 0, kReset));
         }},
        {"the computer's switch",
         [] {
             InfantryWorld w;
             Infantry* u = w.Searcher(50, 100);
             Infantry* gone = w.Foe(150, 100);
             Infantry* next = w.Foe(120, 110);
             Hold(u, gone);
             gone->mActive = false;
             u->mTargetDead = false; // a dead target marked so is kept
             u->AIMaySwitchToNewTarget(true);
             Expect(*u, Fresh(next, false, 0, kReset));
         }},
        {"hand-to-hand: the attacked squad turns on its attacker",
         [] {
             InfantryWorld w;
             Infantry* a = w.Place(kGermanSquad, kGerman, 100, 100);
             Infantry* b = w.Place(kUSSquad, kAmerican, 105, 100);
             a->mTarget = b;
             Hold(b, w.Place(kGermanSquad, kGerman, 100, 160));
             for (int32_t i = 0; i < 400 && b->mTarget != a; ++i)
                 a->HandToHandCombat();
             Expect(*b, Fresh(a, false, 0, kAimLeft));
         }},
        {"friendly fire at night",
         [] {
             InfantryWorld w;
             Infantry* u = w.Place(kGermanSquad, kGerman, 20, 100);
             Hold(u, w.Foe(180, 100));
             Infantry* friendly = w.Place(kGermanSquad, kGerman, 110, 100);
             u->FriendlyFire();
             Expect(*u, Fresh(friendly, false, 0, kAimLeft));
         }},
        {"a demolition charge at a mine",
         [] {
             InfantryWorld w;
             w.mTypes[kGermanSquad].mUsesDemoCharge = 1;
             Infantry* u = w.Place(kGermanSquad, kGerman, 100, 100);
             const Companions held = Hold(u, w.Foe(150, 150));
             auto* mine = new Inanimate;
             mine->IInanimate(4, kAmerican, 110.0f, 100.0f, 0.0f);
             mine->mActive = true;
             mine->mContactLevel = 2;
             w.mBattle.mBattle.mUnits->Add(mine);
             u->mExplosives = 2;
             GList& packets = w.mBattle.mBattle.mPackets;
             const int32_t before = packets.GetCount();
             for (int32_t i = 0; i < 200000 && mine->mActive; ++i) {
                 u->mFiringAnimTime = 0.0f;
                 u->ClearMines();
             }
             ASSERT_LT(u->mExplosives, 2) << "no charge was thrown";
             Expect(*u, held);
             // The charge's shell, as the replay shows it, flies at the mine.
             int32_t shells = 0;
             for (int32_t i = before; i < packets.GetCount(); ++i) {
                 auto* p = static_cast<ActionPacket*>(packets.GetObjectA(i));
                 if (p->mType != kPacketShell || p->mFirer != u) continue;
                 ++shells;
                 EXPECT_EQ(p->mTarget, mine) << "the charge's packet names another target";
             }
             EXPECT_EQ(shells, 1);
         }},
        {"a rocket at a tank while the team holds a squad",
         [] {
             InfantryWorld w;
             Infantry* u = w.Place(kGermanTankHunters, kGerman, 100, 100);
             const Companions held = Hold(u, w.Foe(100, 180));
             w.mVehicles[0].mTargetSize = 40.0f; // a large target, hit often
             auto* tank = new ArmouredStandIn;
             tank->mSide = 0;
             tank->mActive = true;
             tank->mX = 130;
             tank->mY = 100;
             tank->mHeading = 180;
             tank->mContactLevel = kContactFull;
             w.mBattle.mBattle.mUnits->Add(tank);
             u->mOrderedTarget = tank;
             u->mAntitankWeapon = 58;
             u->mMoveSpeed = kFast;
             w.mWeapons[58].mMaxRange = 150.0f;
             w.mAmmo[1].mClass = kAmmoHEAT; // a rocket at 100 m/s
             w.mWeapons[58].mAmmo[0] = {1, 100.0f};
             // Shots until one hits: a hit ranges the firer in on what it
             // shot at, which is not the squad it holds.
             bool hit = false;
             for (int32_t s = 0; s < 80 * 400 && !hit; s += 80) {
                 u->mAntitankShots = 3;
                 u->mSliceCount = s;
                 const int32_t before = w.mBattle.mBattle.mPendingAttacks.GetCount();
                 u->FirePZFandRG();
                 GList& attacks = w.mBattle.mBattle.mPendingAttacks;
                 for (int32_t i = before; i < attacks.GetCount(); ++i)
                     hit = hit || static_cast<PendingAttack*>(attacks.GetObjectA(i))->mHitUnit == tank;
                 Expect(*u, held);
             }
             EXPECT_TRUE(hit) << "no rocket hit";
         }},
        {"the machine guns' burst at another unit",
         [] {
             TankWorld w;
             VehicleData& d = w.battle.mTables.vehicles[kTestTank];
             d.mFreeMG = kTestMG;
             d.mFreeMGCount = 1;
             const Companions held = Hold(w.tank, w.Enemy(50, 250)); // off the coaxial arc
             w.Enemy(120, 51);
             w.tank->FireMachineGuns();
             ASSERT_NE(w.tank->mMGWait[2], 1.0f) << "the free gun found nothing";
             ExpectBurst(*w.tank, held, false);
         }},
        {"the machine guns' burst at the held target",
         [] {
             TankWorld w;
             const Companions held = Hold(w.tank, w.Enemy(120, 49));
             w.tank->mMGTargetOwnsTarget = false;
             w.tank->FireMachineGuns();
             ASSERT_NE(w.tank->mMGWait[1], 1.0f) << "the coaxial guns found nothing";
             ExpectBurst(*w.tank, held, true);
         }},
        {"a stop of area fire with no rounds left for it",
         [] {
             TankWorld w;
             Hold(w.tank, nullptr, true);
             w.tank->mMGRounds[GetMGAmmoType(kTestMG)] = 0;
             for (uint16_t& rounds : w.tank->mAmmo)
                 rounds = 0;
             w.tank->mUseMainGun = true;
             w.tank->AIMaySwitchToNewTarget(true);
             Expect(*w.tank, Fresh(nullptr, false, 0, kAimLeft));
         }},
        {"the computer's smoke at a point with no smoke left",
         [] {
             TankWorld w;
             Hold(w.tank, nullptr, true);
             w.tank->mAreaFireFlag = true;
             w.tank->mTargetLocked = true;
             w.tank->mAmmo[kAmmoSmoke] = 0;
             AmmoClass chosen = 0;
             EXPECT_FALSE(w.tank->AIWantsToFire(&chosen));
             ASSERT_EQ(chosen, kAmmoNone) << "a round was left: the rule is not reached";
             EXPECT_FALSE(w.tank->mAreaFireFlag);
             EXPECT_FALSE(w.tank->mTargetLocked);
             Expect(*w.tank, Fresh(nullptr, false, 0, kAimLeft));
         }},
        {"the computer's locked point with nothing left to fire",
         [] {
             TankWorld w;
             Hold(w.tank, nullptr, true);
             w.tank->mTargetLocked = true;
             w.tank->mMGRounds[GetMGAmmoType(kTestMG)] = 0;
             for (uint16_t& rounds : w.tank->mAmmo)
                 rounds = 0;
             AmmoClass chosen = 0;
             EXPECT_FALSE(w.tank->AIWantsToFire(&chosen));
             ASSERT_EQ(chosen, kAmmoNone) << "a round was left: the rule is not reached";
             EXPECT_FALSE(w.tank->mTargetLocked);
             Expect(*w.tank, Fresh(nullptr, false, 0, kAimLeft));
         }},
        {"a point given up by CancelTarget",
         [] {
             TankWorld w;
             Hold(w.tank, nullptr, true);
             w.tank->CancelTarget(false, true);
             // The smoke-screen mark is left for the next target to settle.
             Expect(*w.tank, Fresh(nullptr, false, 0, kReset, true));
         }},
        {"smoke laid in front of the best target while firing at a point",
         [] {
             TankWorld w;
             Hold(w.tank, nullptr, true);
             w.tank->mAmmo[kAmmoSmoke] = 5;
             w.tank->mAmmoClassInUse = kAmmoSmoke;
             w.Enemy(120, 50);
             w.tank->AIMaySwitchToNewTarget(true);
             ASSERT_TRUE(w.tank->mSmokeScreen);
             Expect(*w.tank, Fresh(nullptr, true, 0, kReset, true));
         }},
        {"the machine guns' target taken by a vehicle without a gun",
         [] {
             TankWorld w;
             w.battle.mTables.vehicles[kTestTank].mMainWeapon = kWeaponNone;
             Hold(w.tank, nullptr);
             Walker* e = w.Enemy(150, 50);
             w.tank->FireMachineGuns();
             // Taken fresh; the aim clock is the one the burst's shots set.
             const Companions got = Of(*w.tank);
             EXPECT_EQ(got.target, e);
             EXPECT_FALSE(got.area);
             EXPECT_EQ(got.shots, 0);
             EXPECT_EQ(got.level, 0);
             EXPECT_NE(got.aim, kAimLeft);
         }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.way);
        c.run();
    }
}

// Dropping and taking a target from a unit whose every field that belongs
// to a target holds a value no fresh unit has: each is reset, or kept, as
// docs/unit-rules.md lists it.
TEST(TargetChange, DroppingOrTakingATargetResetsEachCompanionFromAPoisonedValue) {
    struct Row {
        const char* way;
        bool forget; // CancelTarget's: the ordered target goes too
        bool cancel; // CancelTarget, else SetTarget at another unit
    };
    const Row rows[] = {{"dropped, the order forgotten", true, true},
                        {"dropped, the order kept", false, true},
                        {"another unit taken", false, false}};
    for (const Row& r : rows)
        for (const float load : {0.0f, kLoadLeft}) {
            SCOPED_TRACE(std::string(r.way) + (load > 0.0f ? ", loading" : ", loaded"));
            InfantryWorld w;
            Infantry* u = w.Place(kGermanSquad, kGerman, 50, 100);
            Infantry* held = w.Foe(150, 100);
            Infantry* other = w.Foe(150, 130);
            Hold(u, held, true);
            u->mOrderedTarget = held;
            u->mRoundPattern = true;
            u->mAreaFireFlag = true;
            u->mExtraArtilleryMinutes = 3;
            u->mTargetFree = false;
            u->mTargetChanged = false;
            u->mPreviousTarget = other;
            u->mLastAcquisition = 5;
            u->mLoadTime = load;
            if (r.cancel)
                u->CancelTarget(r.forget, true);
            else
                u->SetTarget(other);
            EXPECT_EQ(u->mShotsAtTarget, 0);
            EXPECT_FALSE(u->mTargetDead);
            EXPECT_EQ(u->mLoadTime, load) << "the weapon's load timer";
            EXPECT_EQ(u->mPreviousTarget, other) << "kept until the replay ends";
            EXPECT_EQ(u->mLastAcquisition, 5);
            if (r.cancel) {
                EXPECT_EQ(u->mTarget, nullptr);
                EXPECT_FALSE(u->mAreaTarget);
                EXPECT_EQ(u->mAcquisition, 0);
                EXPECT_FALSE(u->mRoundPattern);
                EXPECT_FALSE(u->mAreaFireFlag);
                EXPECT_EQ(u->mExtraArtilleryMinutes, 0);
                EXPECT_TRUE(u->mTargetFree);
                EXPECT_TRUE(u->mTargetChanged);
                if (load == 0.0f) {
                    EXPECT_NE(u->mAimTime, kAimLeft) << "the aim clock starts again";
                }
                EXPECT_EQ(u->mOrderedTarget, r.forget ? nullptr : held);
            } else {
                EXPECT_EQ(u->mTarget, other);
                EXPECT_EQ(u->mAcquisition, 5) << "the level kept for the last replay's target";
                EXPECT_EQ(u->mOrderedTarget, held) << "taking a target leaves the order";
            }
        }
}
