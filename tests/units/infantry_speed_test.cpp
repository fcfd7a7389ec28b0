// Infantry speed by class, pace, losses, terrain and snow; fatigue by pace,
// weather and fitness; the drift of a walking squad's figures.

#include "infantry_fixture.h"

namespace {

// Expected speeds are written in mph and scaled by this factor. For example, 3.2 mph becomes 3.2 ×
// 0.4473 × 0.025 ≈ 0.0358.
constexpr float kMphToMetres = 0.4473f * 0.025f;
constexpr MovementSpeedType kCrawlPace = 5;

class InfantrySpeed : public InfantryTest {
protected:
    InfantrySpeed() {
        // Pace 5 is made a crawl through the fixture's pace table, because the shown paces do not
        // include one.
        mPaces[kCrawlPace].mPaceKind = 1;
        // Full morale on both sides and temperature 2 are the baseline. The fatigue tests change
        // them one at a time from here.
        mBattle.mBattle.mGlobalMorale[0] = mBattle.mBattle.mGlobalMorale[1] = 1.0f;
        mBattle.mBattle.mTemperature = 2;
    }
    std::unique_ptr<Infantry> At(InfantryType type, Force force, MovementSpeedType pace) {
        auto u = Make(type, force);
        u->mMoveSpeed = pace;
        // Heading 0 fixes the direction of the look-ahead point, so terrain painted under the unit
        // is what MoveSpeed reads.
        u->mHeading = 0.0f;
        return u;
    }
};

TEST_F(InfantrySpeed, APushedGunCrawlsAndSlowsWithItsLosses) {
    auto gun = At(kGermanGunCrew, kGerman, kCrawlPace);
    EXPECT_EQ(gun->GetSpeedClass(), kSpeedPushedGun);
    EXPECT_FLOAT_EQ(gun->MoveSpeed(nullptr), 0.735f * 0.2f * kMphToMetres);
    gun->mCasualties = 2; // three of five men left
    // Speed scales with the men left. For example, two of five lost gives 3/5 = 0.6 of the crawl
    // speed.
    EXPECT_FLOAT_EQ(gun->MoveSpeed(nullptr), 0.735f * 0.2f * 0.6f * kMphToMetres);
}

TEST_F(InfantrySpeed, OnlyUnencumberedMenRun) {
    EXPECT_FLOAT_EQ(At(kUSSquad, kAmerican, kFast)->MoveSpeed(nullptr), 4.7952f * kMphToMetres);
    // A loaded MG team ordered to run gets only 0.001 mph, while at the move pace it gets 2.1 mph.
    EXPECT_FLOAT_EQ(At(kGermanMGTeam, kGerman, kFast)->MoveSpeed(nullptr), 0.001f * kMphToMetres);
    EXPECT_FLOAT_EQ(At(kGermanMGTeam, kGerman, kMove)->MoveSpeed(nullptr), 2.1f * kMphToMetres);
    EXPECT_FLOAT_EQ(At(kUSSquad, kAmerican, kCrawlPace)->MoveSpeed(nullptr), 1.05f * kMphToMetres);
}

TEST_F(InfantrySpeed, TiredMenGoAtHalfPaceAndImmobileUnitsBarelyMove) {
    auto u = At(kUSSquad, kAmerican, kFast);
    u->mFatigueState = 2; // the fast pace's limit
    EXPECT_FLOAT_EQ(u->MoveSpeed(nullptr), 4.7952f * 0.5f * kMphToMetres);
    u->mImmobile = true;
    // Either mImmobile or mSurrendered turns the speed class to kSpeedCannotMove.
    EXPECT_EQ(u->GetSpeedClass(), kSpeedCannotMove);
    u->mSurrendered = true;
    EXPECT_EQ(u->GetSpeedClass(), kSpeedCannotMove);
    u->mImmobile = false;
    EXPECT_EQ(u->GetSpeedClass(), kSpeedUnencumbered);
}

TEST_F(InfantrySpeed, TerrainAheadSetsTheFactor) {
    auto squad = At(kUSSquad, kAmerican, kMove);
    auto gun = At(kGermanGunCrew, kGerman, kMove);
    // Paint covers the whole 200 m map. Woods cost the squad 0.8 of its speed, wire costs it 0.035
    // and a light building 0.5, while the gun stops in both of those and the squad stops in water.
    mBattle.Paint(0.0f, 0.0f, 200.0f, 200.0f, kTerrainWoods);
    EXPECT_FLOAT_EQ(squad->MoveSpeed(nullptr), 3.2f * kMphToMetres * 0.8f);
    mBattle.Paint(0.0f, 0.0f, 200.0f, 200.0f, kTerrainWireFirst);
    EXPECT_EQ(gun->MoveSpeed(nullptr), 0.0f);
    EXPECT_FLOAT_EQ(squad->MoveSpeed(nullptr), 3.2f * kMphToMetres * 0.035f);
    mBattle.Paint(0.0f, 0.0f, 200.0f, 200.0f, kTerrainLightBuilding);
    EXPECT_EQ(gun->MoveSpeed(nullptr), 0.0f);
    EXPECT_FLOAT_EQ(squad->MoveSpeed(nullptr), 3.2f * kMphToMetres * 0.5f);
    mBattle.Paint(0.0f, 0.0f, 200.0f, 200.0f, kTerrainWater);
    EXPECT_EQ(squad->MoveSpeed(nullptr), 0.0f);
    // On terrain 38 a pushed gun is slowed as everyone there is.
    mBattle.Paint(0.0f, 0.0f, 200.0f, 200.0f, kTerrainOpen);
    // The gun's speed on open ground is the base that terrain 38 must quarter.
    const float open = gun->MoveSpeed(nullptr);
    mBattle.Paint(0.0f, 0.0f, 200.0f, 200.0f, 38);
    EXPECT_FLOAT_EQ(gun->MoveSpeed(nullptr), open * 0.25f);
}

TEST_F(InfantrySpeed, DeepSnowSlowsMenOnFootAndSkisHelpOnOpenGround) {
    auto u = At(kGermanMGTeam, kGermanSkiers, kMove);
    mBattle.mBattle.mGroundCondition = 8;
    u->mOnSkis = false;
    // Deep snow (8) cuts men on foot to 0.25. Skis give 2 × 0.4 = 0.8 instead, so skiers move
    // faster than the walking team.
    EXPECT_FLOAT_EQ(u->MoveSpeed(nullptr), 2.1f * kMphToMetres * 0.25f);
    u->mOnSkis = true;
    EXPECT_FLOAT_EQ(u->MoveSpeed(nullptr), 2.1f * kMphToMetres * (2.0f * 0.4f));
    mBattle.mBattle.mGroundCondition = 5; // morass
    EXPECT_FLOAT_EQ(u->MoveSpeed(nullptr), 2.1f * kMphToMetres * 0.5f);
}

TEST_F(InfantrySpeed, TheLookAheadPointIsTwoStepsAlongTheHeading) {
    auto u = At(kUSSquad, kAmerican, kMove);
    u->mHeading = 90.0f;
    const float s = u->MoveSpeed(nullptr);
    // MoveSpeed leaves its look-ahead point in gMoveX and gMoveY. Heading 90 moves it along y by
    // two steps of speed s from the unit at (50, 50).
    EXPECT_NEAR(gMoveX, 50.0f, 1e-4f);
    EXPECT_NEAR(gMoveY, 50.0f + 2.0f * s, 1e-4f);
    u->mLookAhead = false;
    u->MoveSpeed(nullptr);
    // With mLookAhead off the point is the unit's own position.
    EXPECT_EQ(gMoveY, 50.0f);
}

TEST_F(InfantrySpeed, RecoveryIsNeverSlowerThanSixThousandthsASlice) {
    auto u = At(kUSSquad, kAmerican, kHold);
    u->mFatigue = 50.0f;
    // Temperature 1 and zero Allied morale give the slowest recovery. It still takes 0.006 a
    // slice, from 50 to 49.994.
    mBattle.mBattle.mTemperature = 1;
    mBattle.mBattle.mGlobalMorale[kAllies] = 0.0f;
    u->ApplyFatigue();
    EXPECT_FLOAT_EQ(u->mFatigue, 50.0f - 0.006f);
    EXPECT_EQ(u->mFatigueState, 1);
}

TEST_F(InfantrySpeed, StandingStillTiresSlightlyAndFitnessWeighs) {
    auto u = At(kUSSquad, kAmerican, kStand);
    u->ApplyFatigue();
    EXPECT_FLOAT_EQ(u->mFatigue, 0.0005f);
    u->mFatigue = 0.0f;
    u->mFitness = 0;
    u->ApplyFatigue();
    // Fitness 0 divides the gain by 0.333, about three times as much fatigue.
    EXPECT_FLOAT_EQ(u->mFatigue, 0.0005f / 0.333f);
}

TEST_F(InfantrySpeed, FatigueStaysWithinItsRangeAndStatesChangeAtTheirThresholds) {
    auto u = At(kUSSquad, kAmerican, kFast);
    u->mFatigue = 299.99f;
    gPacket = false;
    u->ApplyFatigue();
    // Fatigue is clamped at 300, and crossing into state 4 also sends a packet (gPacket).
    EXPECT_EQ(u->mFatigue, 300.0f);
    EXPECT_EQ(u->mFatigueState, 4);
    EXPECT_TRUE(gPacket);
    u->mMoveSpeed = kHold;
    u->mFatigue = 199.99f;
    u->ApplyFatigue();
    EXPECT_EQ(u->mFatigueState, 3);
    u->mFatigue = 0.001f;
    u->ApplyFatigue();
    // Recovery below zero is clamped to 0.0, which gives state 0.
    EXPECT_EQ(u->mFatigue, 0.0f);
    EXPECT_EQ(u->mFatigueState, 0);
}

TEST_F(InfantrySpeed, LoadedMenTireFasterAtHeavyPaces) {
    auto light = At(kGermanSquad, kGerman, kFast);
    auto heavy = At(kGermanMGTeam, kGerman, kFast);
    light->mSliceCount = heavy->mSliceCount = 1; // no slope check
    light->ApplyFatigue();
    heavy->ApplyFatigue();
    // At the fast pace the MG team tires 5.5 times as fast as the rifle squad.
    EXPECT_FLOAT_EQ(heavy->mFatigue, light->mFatigue * 5.5f);
}

TEST_F(InfantrySpeed, AStandingSquadsFiguresDoNotDriftAndAWalkingOnesStayClose) {
    auto u = At(kUSSquad, kAmerican, kMove);
    SeedRandomGenerator(5);
    u->ProcessTimeSlice(100, 100, 3);
    // At the fixture's playback speed a slice draws nothing, so the state stays at the seed of 5.
    EXPECT_EQ(GetRandomState(), 5u);
    for (int32_t i = 0; i < 12; ++i)
        Random();
    const uint32_t sixFractions = GetRandomState();
    SeedRandomGenerator(5);
    u->mPlaybackSpeed = 0.05f;
    u->ProcessTimeSlice(100, 100, 3);
    // At playback speed 0.05 one slice takes exactly the 12 draws made above.
    EXPECT_EQ(GetRandomState(), sixFractions);
    for (int32_t frame = 0; frame < 500; ++frame)
        u->ProcessTimeSlice(100, 100, 3);
    for (int32_t f = 0; f < 3; ++f) {
        for (int32_t a = 0; a < 2; ++a) {
            // Over 500 more slices the figures' jitter stays bounded: at most 0.6 for the first
            // offset and 0.0045 for the second.
            EXPECT_LE(std::fabs(u->mJitterA[f][a]), 0.6f);
            EXPECT_LE(std::fabs(u->mJitterB[f][a]), 0.0045f);
        }
    }
}

} // namespace
