// Infantry fatigue, speed class, movement speed and the drift of the figures
// of a walking squad in playback.

#include <cmath>

#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "units/DataTables.h"
#include "units/Infantry.h"

// MoveSpeed checks for minefields ahead only while this flag is set.
bool gCheckMinesAhead = false;

namespace {

constexpr double kSpeedDegToRad = 0.017453292519943295;
// Paces are in mph. mph × 0.4473 × 0.025 gives distance per slice; for example 3.2 mph gives about
// 0.0358.
constexpr float kMphToMetresPerSecond = 0.4473f;
constexpr float kSecondsPerSlice = 0.025f;
// This caps mFatigue. Fatigue state 4 starts at 200, well below the cap.
constexpr float kMaxFatigue = 300.0f;
// Recovery is never slower than 0.006 per call.
constexpr float kSlowestRecovery = -0.006f;
// These bound a figure's offset from its place, its drift per slice, and its step per call.
constexpr float kMaxOffset = 0.6f;
constexpr float kMaxDrift = 0.0045f;
constexpr float kMaxDriftStep = 0.06f;

constexpr int32_t kGroundMorass = 5;
constexpr int32_t kGroundSnow = 7;
constexpr int32_t kGroundDeepSnow = 8;

// Ground where snow and morass slow men down (open ground, fields, woods,
// foxholes, wire, rough ground, ice and soft ground).
bool IsSoftTerrain(Terrain t) {
    return (t >= 0 && t <= 8) || (t >= 10 && t <= 12) || (t >= 19 && t <= 25) || (t >= 27 && t <= 36) ||
           t == 38 || t == 39 || t == 40 || (t >= 46 && t <= 49);
}

const Map* SpeedBattleMap() {
    return gBattle ? gBattle->mMap : nullptr;
}

// Fatigue state by fatigue: 0 below 10, 1 below 60, 2 below 100, 3 below 200.
int32_t FatigueStateOf(float fatigue) {
    if (fatigue < 10.0f) return 0;
    if (fatigue < 60.0f) return 1;
    if (fatigue < 100.0f) return 2;
    if (fatigue < 200.0f) return 3;
    return 4;
}

float FitnessFactor(int32_t fitness) {
    static const float kFactors[] = {0.333f, 0.667f, 1.0f};
    // Fatigue gain is divided by this factor, so fitness 0 triples it. Values outside 0..2 count
    // as fully fit.
    return fitness >= 0 && fitness <= 2 ? kFactors[fitness] : 1.0f;
}

// Base pace in miles per hour of a unit on foot by speed class (2..4) and
// pace kind.
float FootPace(SpeedClass cls, int32_t paceKind) {
    static const float kPace[4][3] = {
        {0.294f, 0.672f, 1.05f}, // crawl
        {2.1f, 3.2f, 3.2f},      // walk (and any kind outside 1..4)
        {0.001f, 0.001f, 4.7952f},
        {3.2f, 5.6f, 8.0f},
    };
    // Row comes from pace kind 1..4, and column from speed class 2..4, clamped. For example, class
    // 3 at kind 4 gives 5.6 mph.
    int32_t row = paceKind >= 1 && paceKind <= 4 ? paceKind - 1 : 1;
    int32_t col = cls < 2 ? 0 : (cls > 4 ? 2 : cls - 2);
    return kPace[row][col];
}

// Gives the pushed-gun pace in mph by mobility. Larger values are slower, and any value not listed
// gives 0.84.
float PushedPace(int32_t mobility) {
    switch (mobility) {
    case 4:
        return 0.735f;
    case 5:
        return 0.63f;
    case 6:
        return 0.525f;
    case 7:
        return 0.42f;
    case 8:
        return 0.21f;
    default:
        return 0.84f;
    }
}

bool UsesPalmTrees() {
    return gBattle && (gBattle->mTheatre == 2 || gBattle->mTheatre == 3);
}

bool BattleInSnow() {
    return gBattle &&
           (gBattle->mGroundCondition == kGroundSnow || gBattle->mGroundCondition == kGroundDeepSnow);
}

// Speed factor and ski factor of a terrain code for a unit on foot.
struct TerrainRule {
    float factor;
    float ski;
};

// factor multiplies the speed. ski is read only by snowy ground on soft terrain when the unit has
// skis. Many pushed-gun cases drop to 0.
TerrainRule RuleOfTerrain(Terrain t, bool pushed, bool mayEnterBuildings) {
    switch (t) {
    case 0:
    case 4:
    case 18:
    case 45:
        return {1.0f, 2.0f};
    case 48:
        return {1.0f, 1.0f};
    case 1:
    case 46:
        return {0.7f, 1.0f};
    case 28:
    case 47:
        return {0.3f * 0.7f, 1.0f};
    case 49:
        return {0.3f, 1.0f};
    case 2:
    case 3:
    case 15:
    case 20:
        return {0.95f, 1.0f};
    case 29:
    case 30:
        return {0.3f * 0.95f, 1.0f};
    case 21:
        return {0.8f, 0.5f};
    case 31:
        return {0.3f * 0.8f, 0.5f};
    case 22:
        return {UsesPalmTrees() ? 0.8f : 0.95f, 0.8f};
    case 32:
        return {0.3f * (UsesPalmTrees() ? 0.8f : 0.95f), 0.8f};
    case 23:
        return {0.7f, 2.0f};
    case 33:
        return {0.3f * 0.7f, 2.0f};
    case 24:
        return {0.6f, 1.0f};
    case 34:
        return {0.3f * 0.6f, 1.0f};
    case 5:
    case 25:
        return {0.4f, 1.0f};
    case 35:
        return {0.3f * 0.4f, 1.0f};
    case 6:
    case 8:
        return {0.3f, 1.0f};
    case 7:
        return {0.25f, 1.0f};
    case 9:
    case 26:
        return {pushed ? 0.0f : 0.286f, 0.25f};
    case 10:
    case 11:
    case 12:
        return {pushed ? 0.0f : 0.035f, 1.0f};
    case 13:
    case 14:
    case 17:
        return {1.111f, 2.0f};
    case 27:
        return {0.3f, 2.0f};
    case 16:
    case 19:
    case 42:
    case 44:
        return {pushed ? 0.0f : 0.2f, 1.0f};
    case 36:
    case 37:
    case 54:
    case 62:
    case 63:
        return {0.0f, 1.0f};
    case 38:
        // Kept: a pushed gun is slowed like everyone else on this ground
        // rather than given a fixed speed.
        return {0.25f, 1.0f};
    case 39:
        return {pushed ? 0.0f : 0.1f, 1.0f};
    case 40:
        // A unit not allowed inside buildings cannot enter this terrain at all.
        if (!mayEnterBuildings) return {0.0f, 2.0f};
        return {BattleInSnow() ? 0.9f : 0.6f, 2.0f};
    case 41:
        return {pushed ? 0.0f : 0.025f, 1.0f};
    case 43:
        return {pushed ? 0.05f : 0.2f, 1.0f};
    case 50:
    case 51:
    case 52:
    case 53:
        return {mayEnterBuildings ? 0.5f : 0.0f, 1.0f};
    default:
        if (t >= 55 && t <= 61) return {1.111f, 2.0f};
        return {1.0f, 2.0f}; // codes above 63
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Fatigue

void Infantry::ApplyFatigue() {
    const int32_t before = mFatigueState;
    // The pace's rate class: -1 recovers, 1..3 tire progressively faster, and 0 or any other value
    // adds a flat 0.0005.
    const int32_t c = gMovementSpeedChart[mMoveSpeed].mFatigueRate;
    // Half the morale experience, asked only where the pace's rate uses it
    // (not at rate 0).
    auto e = [this] { return static_cast<float>(GetEffectiveExperience(kLeadMorale)) * 0.5f; };
    float r;
    switch (c) {
    case -1:
        // Better morale experience speeds recovery: e of 0 gives -0.012, and e of 10 gives -0.024.
        r = (e() + 10.0f) * -0.0012f;
        break;
    case 1:
        r = (10.0f - e()) * 0.00015f + 0.003f;
        break;
    case 2:
        r = (10.0f - e()) * 0.00075f + 0.015f;
        break;
    case 3:
        r = ((10.0f - e()) * 0.00075f + 0.015f) * 1.9f;
        break;
    default:
        r = 0.0005f;
        break;
    }
    // Recovery is scaled by 0.667 × the side's global morale + 0.333. Gain is halved for the
    // computer and then scaled by speed class.
    if (c < 0) {
        if (gBattle) r *= gBattle->mGlobalMorale[GetAffiliation()] * 0.667f + 0.333f;
    } else if (c >= 1) {
        if (PlayedByComputer()) r *= 0.5f;
        const SpeedClass cls = GetSpeedClass();
        if (cls == kSpeedMedium)
            r *= 2.5f;
        else if (cls == kSpeedUnencumbered)
            r *= c >= 2 && (Record().mFlags & 1) ? 2.0f : 1.0f;
        else
            r *= 5.5f;
        const Map* map = SpeedBattleMap();
        // Sampled only on every 40th slice, from the ground 0.5 ahead. Uphill multiplies by 1 +
        // 240 × slope, so a slope of 0.1 gives 25× on that one slice.
        if (map && mSliceCount % 40 == 0) {
            double h = mHeading * kSpeedDegToRad;
            float ahead = map->GetZCoord(mX + static_cast<float>(0.5 * std::cos(h)),
                                         mY + static_cast<float>(0.5 * std::sin(h)));
            float slope = (ahead - GetZ()) / 0.5f;
            if (slope > 0.0f) r *= slope * 6.0f * 40.0f + 1.0f;
        }
    }
    if (r != 0.0f) {
        const float f = FitnessFactor(mFitness);
        // Gain is divided by the fitness factor, and recovery multiplied by (f+1)/2. At fitness 0
        // that gives gain ×3 and recovery ×0.667.
        r = r < 0.0f ? r * (f + 1.0f) * 0.5f : r / f;
        if (gBattle && r > 0.0f) {
            const int32_t ground = gBattle->mGroundCondition;
            const bool snowy = (ground == kGroundSnow || ground == kGroundDeepSnow) && !mOnSkis;
            // Gain doubles on soft terrain in morass or in snow without skis, and deep snow raises
            // it to ×3.5.
            if ((snowy || ground == kGroundMorass) && IsSoftTerrain(GetOccupiedTerrain()))
                r *= ground == kGroundDeepSnow ? 3.5f : 2.0f;
        }
        if (gBattle && r < 0.0f) {
            // Temperature codes 1 and 0 slow recovery to 0.85 and 0.6.
            if (gBattle->mTemperature == 1) r *= 0.85f;
            if (gBattle->mTemperature == 0) r *= 0.6f;
        }
        if (r < 0.0f && r > kSlowestRecovery) r = kSlowestRecovery;
        mFatigue += r;
        if (mFatigue > kMaxFatigue) mFatigue = kMaxFatigue;
    }
    // The clamp runs even when r is zero.
    if (mFatigue < 0.0f) mFatigue = 0.0f;
    mFatigueState = FatigueStateOf(mFatigue);
    // gPacket is raised only when the fatigue state changes.
    if (mFatigueState != before) gPacket = true;
}

// ---------------------------------------------------------------------------
// Figure drift in playback

void Infantry::ProcessTimeSlice(int32_t cappedSlice, int32_t slice, int32_t elapsed) {
    Unit::ProcessTimeSlice(cappedSlice, slice, elapsed);
    // Figures do not drift while the playback speed is zero.
    if (mPlaybackSpeed == 0.0f) return;
    // A unit backing off drifts as fast as one going forward.
    float maxStep =
        static_cast<float>(elapsed) * 0.0045f * 40.0f * std::fabs(mPlaybackSpeed) * 2.236f * 0.125f;
    // With elapsed 1 and playback speed 1 the step is about 0.0503, under the 0.06 cap.
    if (maxStep > kMaxDriftStep) maxStep = kMaxDriftStep;
    const float k = static_cast<float>(elapsed) * 0.1f;
    for (int32_t g = 0; g < kInfantryFigures; ++g) {
        for (int32_t axis = 0; axis < 2; ++axis) {
            float u = static_cast<float>(RandomFraction());
            // Drift follows a random walk pulled back toward the centre by -1.667 × offset. At an
            // offset of 0.6 that pull equals the largest random push.
            float rate =
                mJitterB[g][axis] + ((2.0f * u - 1.0f) - mJitterA[g][axis] * 1.6666667f) * k * 0.0045f;
            if (rate > kMaxDrift) rate = kMaxDrift;
            if (rate < -kMaxDrift) rate = -kMaxDrift;
            mJitterB[g][axis] = rate;
        }
        // The step is elapsed × drift, scaled down to length maxStep with its direction kept.
        float sx = static_cast<float>(elapsed) * mJitterB[g][0];
        float sy = static_cast<float>(elapsed) * mJitterB[g][1];
        float len = std::sqrt(sx * sx + sy * sy);
        if (len > maxStep && len > 0.0f) {
            sx *= maxStep / len;
            sy *= maxStep / len;
        }
        float step[2] = {sx, sy};
        for (int32_t axis = 0; axis < 2; ++axis) {
            float v = mJitterA[g][axis] + step[axis];
            mJitterA[g][axis] = v > kMaxOffset ? kMaxOffset : (v < -kMaxOffset ? -kMaxOffset : v);
        }
    }
}

// ---------------------------------------------------------------------------
// Speed

bool Infantry::CanMovePhysically() {
    // During the setup phase of a battle, with no campaign or a campaign turn below 2, every unit
    // may move, immobile ones included.
    if (gBattle && gBattle->mSetupPhase && (!gCampaign || gCampaign->mTurn < 2)) return true;
    if (mImmobile) return false;
    // Mobility 9 and above moves only while carried by a transport.
    return Record().mMobility < 9 || mTransport != nullptr;
}

SpeedClass Infantry::GetSpeedClass() {
    if (!CanMovePhysically()) return kSpeedCannotMove;
    // Surrendered or exiting men move unencumbered, whatever their record says.
    if (mSurrendered || mExiting) return kSpeedUnencumbered;
    return Record().mSpeedClass;
}

float Infantry::MoveSpeed(float* outZ) {
    // outZ starts at the current height. ModifySpeedForBridge may change it.
    if (outZ) *outZ = mZ;
    const InfantryData& r = Record();
    const MovementSpeedChart& pace = gMovementSpeedChart[mMoveSpeed];
    const SpeedClass cls = GetSpeedClass();
    float mph;
    if (cls == kSpeedCannotMove) {
        mph = 0.001f;
    } else if (cls == kSpeedPushedGun) {
        if (r.mMobility >= 9) {
            mph = 0.001f;
        } else {
            mph = PushedPace(r.mMobility);
            // Pace kind 1 or below cuts a pushed gun to a fifth. Casualties scale the speed by the
            // men left in the record over the men the unit started with.
            if (pace.mPaceKind <= 1) mph *= 0.2f;
            const int32_t start = GetOriginalNrMen();
            if (mCasualties > 0 && start > 0)
                mph *= static_cast<float>(r.mNrMen - mCasualties) / static_cast<float>(start);
        }
    } else {
        mph = FootPace(cls, pace.mPaceKind);
    }
    // Speed is halved once the fatigue state reaches the pace's limit.
    if (mFatigueState >= pace.mFatigueLimit) mph *= 0.5f;
    float s = mph * kMphToMetresPerSecond * kSecondsPerSlice;

    const Map* map = SpeedBattleMap();
    const double h = mHeading * kSpeedDegToRad;
    gMoveX = mX;
    gMoveY = mY;
    // With look-ahead, terrain is read two steps ahead along the heading and bridge rules apply.
    if (mLookAhead) {
        gMoveX = mX + static_cast<float>(2.0 * s * std::cos(h));
        gMoveY = mY + static_cast<float>(2.0 * s * std::sin(h));
    }
    const Terrain t0 = map ? map->GetTerrain(gMoveX, gMoveY, true) : kTerrainOpen;
    const Terrain t = mLookAhead ? ModifyTerrainForBridge(t0) : t0;
    // The pushed flag comes from the record's speed class, not from GetSpeedClass.
    const TerrainRule rule = RuleOfTerrain(t, r.mSpeedClass == kSpeedPushedGun, AllowedInsideBuilding());
    s *= rule.factor;
    if (s > 0.0f && mLookAhead) s = ModifySpeedForBridge(s, t0, outZ);

    if (map) {
        // Moving from ground with fire state 4 or below onto ground above 4 gives zero speed.
        if (map->GetFireState(mX, mY) <= 4 && map->GetFireState(gMoveX, gMoveY) > 4) return 0.0f;
    }
    const int32_t ground = gBattle ? gBattle->mGroundCondition : 0;
    // On snowy soft ground a skier gets ski × 0.5 + 0.2, or ski × 0.4 in deep snow; for example
    // ski 2.0 gives 1.2 and 0.8. Without skis the speed is ×0.5, or ×0.25 in deep snow.
    if (ground == kGroundMorass) {
        if (IsSoftTerrain(t0)) s *= 0.5f;
    } else if (ground == kGroundSnow || ground == kGroundDeepSnow) {
        const bool deep = ground == kGroundDeepSnow;
        if (!IsSoftTerrain(t0)) {
            if (mOnSkis) s *= 0.5f;
        } else if (!mOnSkis) {
            s *= deep ? 0.25f : 0.5f;
        } else {
            s *= deep ? rule.ski * 0.4f : rule.ski * 0.5f + 0.2f;
            // Uphill, d is capped at 0.7, leaving a factor down to 0.2. Downhill, d is capped at
            // -2, raising the factor up to 3.
            if (mLookAhead && map) {
                float d = map->GetZCoord(mX + static_cast<float>(2.0 * std::cos(h)),
                                         mY + static_cast<float>(2.0 * std::sin(h))) -
                          map->GetZCoord(mX, mY);
                if (d > 0.0f) {
                    if (d > 0.7f) d = 0.7f;
                    s *= 1.0f - 1.143f * d;
                } else if (d < 0.0f) {
                    if (d < -2.0f) d = -2.0f;
                    s *= 1.0f - d;
                }
            }
        }
    }
    if (gCheckMinesAhead && s != 0.0f && gBattle) {
        // The probe reaches 1.5 times the distance of 40 slices at this speed.
        const float reach = 1.5f * s * 40.0f;
        const float mx = mX + static_cast<float>(reach * std::cos(h));
        const float my = mY + static_cast<float>(reach * std::sin(h));
        // A found field ahead halts the squad this slice; the leading
        // waypoints inside found fields go, the rest of the move stays.
        if (gBattle->InNewMineField(mx, my, false)) {
            s = 0.0f;
            // Each pass shifts the waypoints and order points down one. The loop stops at the
            // first waypoint outside a newly found field.
            while (mNrWaypoints > 0 && gBattle->InNewMineField(mWaypoints[0].mX, mWaypoints[0].mY, false)) {
                for (int32_t i = 1; i < mNrWaypoints; ++i) {
                    mWaypoints[i - 1] = mWaypoints[i];
                    mOrderPoints[i - 1] = mOrderPoints[i];
                }
                --mNrWaypoints;
            }
        }
    }
    return s;
}
