// A rifle squad split into two halves and joined again.

#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "battle/BattleMap.h"
#include "battle/UnitList.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "units/BattleLight.h"
#include "units/DataTables.h"
#include "units/Infantry.h"
#include "units/Vehicle.h"

namespace {

// Splits an infantry squad into two linked halves and merges them back into one. Split copies the
// unit into a new Infantry, clears its graphics and kill records, and inserts it after this unit
// in the battle's list. It then links the two through mSibling, places the new half nearby, and
// shares out the men, the hidden losses and the scarce ammunition. JoinSibling reverses this from
// either side: it points other units' target links at this unit, blends or sums the pair's state
// weighted by the men each holds, trims the team counts to the men alive and clears both sibling
// links.
constexpr int32_t kPlacementTries = 299;
constexpr int32_t kPlacementRestart = 20;
constexpr float kHalfOffset = 3.0f;
constexpr int32_t kMaxJoinedShots = 4;
constexpr int32_t kMaxJoinedExplosives = 3;
constexpr int32_t kFirepowerBracket250 = 3;

float FirepowerAt250(SmallArmsType arms) {
    return gSmallArmsData[arms].mFirepower[kFirepowerBracket250];
}

bool UpperFloorTerrain(Terrain t) {
    // True only for terrain codes from kTerrainUpperLight to kTerrainUpperHeavyClosed, the only
    // ground a half above level 0 may be placed on.
    return t >= kTerrainUpperLight && t <= kTerrainUpperHeavyClosed;
}

} // namespace

bool Infantry::CanSplit() {
    // At least two thirds of the original men must be alive, checked in integers. With 9
    // originally, 6 alive gives 18 >= 18 and may split, but 5 alive gives 15 < 18 and may not.
    return IsSquad() && !mSibling && 3 * MenAlive() >= 2 * GetOriginalNrMen() && !mTransport && InGoodOrder();
}

// Split calls this after CopyUnitPartFrom, and the team men, antitank shots, explosives and
// grenades copied here are shared out again afterwards.
void Infantry::CopyInfantryPartFrom(const Infantry& o) {
    mSplitNameIndex = o.mSplitNameIndex;
    mSewerTime = o.mSewerTime;
    mVulnerable = o.mVulnerable;
    mRefit = o.mRefit;
    mDigIn = o.mDigIn;
    mOnSkis = o.mOnSkis;
    mAntitankShots = o.mAntitankShots;
    mExplosives = o.mExplosives;
    mGrenades = o.mGrenades;
    for (int32_t t = 0; t < kInfantryTeams; ++t) {
        mTeamSmallArms[t] = o.mTeamSmallArms[t];
        mTeamMen[t] = o.mTeamMen[t];
    }
    for (int32_t f = 0; f < kInfantryFigures; ++f) {
        mFigureSmallArms[f] = o.mFigureSmallArms[f];
        mFigureScale[f] = o.mFigureScale[f];
        mJitterScale[f] = o.mJitterScale[f];
        for (int32_t a = 0; a < 2; ++a) {
            mJitterA[f][a] = o.mJitterA[f][a];
            mJitterB[f][a] = o.mJitterB[f][a];
        }
        for (int32_t v = 0; v < kPoseValues; ++v)
            mFigurePos[v][f] = o.mFigurePos[v][f];
    }
    mSavedMissionLive = o.mSavedMissionLive;
    mSavedRoundPattern = o.mSavedRoundPattern;
    mFOTargetX = o.mFOTargetX;
    mFOTargetY = o.mFOTargetY;
    mFOAimTime = o.mFOAimTime;
    mFOLastErrorX = o.mFOLastErrorX;
    mFOLastErrorY = o.mFOLastErrorY;
    mFiringAnimTime = o.mFiringAnimTime;
    mSecondaryFireTime = o.mSecondaryFireTime;
    mFOErrorX = o.mFOErrorX;
    mFOErrorY = o.mFOErrorY;
    mAntitankWeapon = o.mAntitankWeapon;
    mMoveSpeed = o.mMoveSpeed;
    mTookCasualties = o.mTookCasualties;
    mRandomSeed = o.mRandomSeed;
    mRandomHeading = o.mRandomHeading;
}

// The new half stands 3 m off on each axis (each side by a coin); where it
// cannot stand it wanders by up to 1 m a try, back to the start every 20.
void Infantry::PlaceNewHalf(Infantry* half) {
    // Without a battle map no spot fits, so the half ends on this unit's own position.
    const Map* map = gBattle ? gBattle->mMap : nullptr;
    const float sx = RandomCoin() == 0 ? kHalfOffset : -kHalfOffset;
    const float sy = RandomCoin() == 0 ? kHalfOffset : -kHalfOffset;
    float x = mX + sx;
    float y = mY + sy;
    auto fits = [&](float px, float py) {
        if (!map || px < 0.0f || py < 0.0f || px >= MapWidthMetres(map) || py >= MapHeightMetres(map))
            return false;
        if (!half->CanOccupyLocation(px, py, true)) return false;
        // A half above ground level (mZ not zero) may stand only on upper-floor terrain; at ground
        // level any spot it can occupy will do.
        return half->mZ == 0.0f || UpperFloorTerrain(map->GetTerrain(px, py, false));
    };
    bool placed = false;
    for (int32_t tries = 1; tries <= kPlacementTries; ++tries) {
        if (fits(x, y)) {
            placed = true;
            break;
        }
        // On tries 20, 40 and so on, the walk restarts from this unit's own position rather than
        // from the first offset spot, so the next try tests that position itself.
        if (tries % kPlacementRestart == 0) {
            x = mX;
            y = mY;
        } else {
            x += static_cast<float>(RandomFraction() * 2.0 - 1.0);
            y += static_cast<float>(RandomFraction() * 2.0 - 1.0);
        }
    }
    // After 299 failures the half shares this unit's spot; if it is above ground and that spot is
    // not upper-floor terrain, it is dropped to mZ 0.
    if (!placed) {
        x = mX;
        y = mY;
        if (half->mZ != 0.0f && !(map && UpperFloorTerrain(map->GetTerrain(x, y, false)))) half->mZ = 0.0f;
    }
    half->mX = x;
    half->mY = y;
}

// The men go out one by one: to this half from the team with the strongest
// small arm at 250 m, then to the new half from the weakest team.
void Infantry::ShareMenWith(Infantry* half) {
    // pool holds the men still to hand out; both halves' team counts start from zero and are
    // rebuilt from it.
    int8_t pool[kInfantryTeams];
    for (int32_t t = 0; t < kInfantryTeams; ++t) {
        pool[t] = mTeamMen[t];
        mTeamMen[t] = 0;
        half->mTeamMen[t] = 0;
    }
    bool toThis = true;
    for (;;) {
        int32_t pick = -1;
        for (int32_t t = 0; t < kInfantryTeams; ++t) {
            if (pool[t] <= 0) continue;
            if (pick < 0) {
                pick = t;
                continue;
            }
            // Both halves are ranked by this unit's team arms; since the comparisons are strict, a
            // tie keeps the lower team index.
            const float fp = FirepowerAt250(mTeamSmallArms[t]);
            const float best = FirepowerAt250(mTeamSmallArms[pick]);
            if (toThis ? fp > best : fp < best) pick = t;
        }
        if (pick < 0) break;
        --pool[pick];
        if (toThis)
            ++mTeamMen[pick];
        else
            ++half->mTeamMen[pick];
        // The first man goes to this unit, so it gets one more when the count is odd. A stronger
        // team of 3 and a weaker team of 2 end as 3 men of the first here and 2 of the second in
        // the new half.
        toThis = !toThis;
    }
    const int32_t left = MenAlive();
    // Each half's casualties grow by about half of MenAlive, with this unit taking the smaller
    // share: with 7, this unit adds 3 and the new half adds 4. JoinSibling takes the original
    // strength off again.
    mCasualties += left / 2;
    half->mCasualties += left - left / 2;
}

Infantry* Infantry::Split() {
    auto* half = new Infantry;
    half->CopyUnitPartFrom(*this);
    half->CopyInfantryPartFrom(*this);
    // The new half starts with empty kill records; JoinSibling merges both records back into the
    // surviving unit.
    half->mKillRecords[0].Clear();
    half->mKillRecords[1].Clear();
    // The losses the enemy did not see are shared out like the men.
    half->mHiddenCasualties = static_cast<int16_t>(mHiddenCasualties / 2);
    // Integer division gives any odd loss to this unit: 5 hidden losses give the new half 2 and
    // leave 3 here.
    mHiddenCasualties = static_cast<int16_t>(mHiddenCasualties - half->mHiddenCasualties);
    // Graphics are made for each half; none are shared.
    for (auto& set : half->mTextureSets)
        for (GGraphic*& g : set)
            g = nullptr;
    half->mRankPortraits[0] = half->mRankPortraits[1] = nullptr;
    half->mWeaponPortraits[0] = half->mWeaponPortraits[1] = nullptr;
    half->mMarkingTexture = nullptr;
    MakeTexturesInBattleLight(half);
    // The new half goes directly after this unit in the battle's list; without a battle or a list
    // it is not inserted.
    if (gBattle && gBattle->mUnits) gBattle->mUnits->Insert(half, gBattle->mUnits->IndexOf(this) + 1);

    mSibling = half;
    half->mSibling = this;
    // The halves may join again whenever they stand together without orders.
    mSiblingMayRejoin = half->mSiblingMayRejoin = true;
    mIsFirstHalf = true;
    half->mIsFirstHalf = false;
    half->mNameIndex = mSplitNameIndex;

    PlaceNewHalf(half);
    half->mSpotMarker = false;
    half->mSpotMarkerGone = false;
    // Each sound offset moves by up to 10 either way from this unit's, truncated to a whole
    // number.
    half->mSoundOffsetX =
        static_cast<int8_t>(mSoundOffsetX + static_cast<int32_t>(RandomFraction() * 20.0 - 10.0));
    half->mSoundOffsetY =
        static_cast<int8_t>(mSoundOffsetY + static_cast<int32_t>(RandomFraction() * 20.0 - 10.0));
    // The half does not inherit this unit's movement orders; Infantry's override also clears its
    // embark target.
    half->CancelMovementOrders();

    ShareMenWith(half);
    const int32_t shots = mAntitankShots;
    const int32_t explosives = mExplosives;
    const int32_t grenades = mGrenades;
    // This unit keeps 40% of the antitank shots and 35% of the explosives and grenades, truncated,
    // and the new half takes the rest. So 4 shots give 1 here and 3 there, 3 explosives give 1 and
    // 2, and 2 grenades give 0 and 2.
    mAntitankShots = static_cast<int8_t>(shots * 0.4);
    half->mAntitankShots = static_cast<int8_t>(shots - mAntitankShots);
    mExplosives = static_cast<int8_t>(explosives * 0.35);
    half->mExplosives = static_cast<int8_t>(explosives - mExplosives);
    mGrenades = static_cast<int8_t>(grenades * 0.35);
    half->mGrenades = static_cast<int8_t>(grenades - mGrenades);
    return half;
}

void Infantry::JoinSibling() {
    auto* other = static_cast<Infantry*>(mSibling);
    // With no sibling nothing is merged.
    if (!other) return;
    if (gBattle && gBattle->mUnits) {
        UnitList* units = gBattle->mUnits;
        for (int32_t i = 0; i < units->GetCount(); ++i) {
            Unit* u = units->GetUnit(i);
            if (!u) continue;
            bool changed = false;
            // Any unit whose current, ordered or previous target named the sibling now targets
            // this unit, and each changed unit gets mPacketDirty set.
            Unit** links[] = {&u->mTarget, &u->mOrderedTarget, &u->mPreviousTarget};
            for (Unit** link : links) {
                if (*link == other) {
                    *link = this;
                    changed = true;
                }
            }
            if (changed) u->mPacketDirty = true;
        }
    }
    // A sibling riding in a vehicle is unloaded first.
    if (other->mTransport && other->mTransport->mUnitType == kUnitVehicle)
        static_cast<Vehicle*>(other->mTransport)->Unload(other);
    const int32_t mine = MenAlive();
    const int32_t theirs = other->MenAlive();
    // w is this unit's share of the men, read before the casualty sum changes. With 4 and 2 men, w
    // is 0.667, so ammo stocks of 6 and 3 blend to 5. With no men on either side, w is 1 and this
    // unit's values stand.
    const float w = mine + theirs > 0 ? static_cast<float>(mine) / static_cast<float>(mine + theirs) : 1.0f;
    // Split raised both halves' casualties, so the original strength is taken off once: an
    // original 9 with 5 and 6 casualties gives 2.
    mCasualties = mCasualties + other->mCasualties - GetOriginalNrMen();
    mHiddenCasualties = static_cast<int16_t>(
        std::clamp(mHiddenCasualties + other->mHiddenCasualties, 0, std::max(mCasualties, 0)));
    for (int32_t c = 0; c < kAmmoClassCount; ++c)
        mAmmo[c] = static_cast<uint16_t>(w * mAmmo[c] + (1.0f - w) * other->mAmmo[c]);
    // A fanatic value of 1 on either side wins, then a value of 0; only when neither side has 1 or
    // 0 does this unit's value stand.
    if (mFanatic == 1 || other->mFanatic == 1)
        mFanatic = 1;
    else if (mFanatic == 0 || other->mFanatic == 0)
        mFanatic = 0;
    // Suppression and fatigue are blended by the same weight; ApplyFatigue runs only after the
    // contact, marker and move-stamp merges.
    SetSuppression(w * mSuppression + (1.0f - w) * other->mSuppression, true);
    mFatigue = w * mFatigue + (1.0f - w) * other->mFatigue;
    if (other->mContactLevel > mContactLevel) mContactLevel = other->mContactLevel;
    if (!mSpotMarker && other->mSpotMarker) {
        mSpotMarker = true;
        mMarkerX = other->mMarkerX;
        mMarkerY = other->mMarkerY;
    }
    if (other->mMoveStamp < mMoveStamp) mMoveStamp = other->mMoveStamp;
    ApplyFatigue();

    // Grenades are summed without limit, while antitank shots are capped at 4 and explosives at 3
    // after summing.
    mGrenades = static_cast<int8_t>(mGrenades + other->mGrenades);
    const int32_t shots = mAntitankShots + other->mAntitankShots;
    mAntitankShots = static_cast<int8_t>(shots > kMaxJoinedShots ? kMaxJoinedShots : shots);
    const int32_t explosives = mExplosives + other->mExplosives;
    mExplosives = static_cast<int8_t>(explosives > kMaxJoinedExplosives ? kMaxJoinedExplosives : explosives);
    mKillRecords[0].Merge(&other->mKillRecords[0]);
    mKillRecords[1].Merge(&other->mKillRecords[1]);

    int32_t total = 0;
    for (int32_t t = 0; t < kInfantryTeams; ++t) {
        mTeamMen[t] = static_cast<int8_t>(mTeamMen[t] + other->mTeamMen[t]);
        total += mTeamMen[t];
    }
    const int32_t left = MenAlive();
    // Men beyond MenAlive are taken off from the lowest team index up: teams of 3, 3 and 2 with 6
    // alive become 1, 3 and 2.
    for (int32_t t = 0; t < kInfantryTeams && total > left; ++t) {
        while (mTeamMen[t] > 0 && total > left) {
            --mTeamMen[t];
            --total;
        }
    }
    // Both sibling links and rejoin flags are cleared and this unit becomes the first half, so
    // CanSplit's sibling test passes again.
    if (gBattle) gBattle->RemoveUnitFromAI(other);
    other->mSibling = nullptr;
    mSibling = nullptr;
    mSiblingMayRejoin = other->mSiblingMayRejoin = false;
    mIsFirstHalf = true;
}
