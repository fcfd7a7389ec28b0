// Services the unit rules ask of the battle. Each begins as the least answer
// that keeps a battle consistent; the rule that owns a service replaces its
// body here.

#include <cmath>

#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/PendingAttack.h"
#include "battle/UnitList.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "units/Unit.h"

namespace {
// Dust factors indexed by the step that Dusty works out. Steps above the last entry use 1.1, and
// negative steps never reach the table.
constexpr float kDustTable[] = {0.5f, 0.7f, 0.9f, 1.0f, 1.1f};
constexpr int32_t kDustSteps = 5;
// Cap on a deafness level, checked before the level is stored in the 16-bit mDeafness field.
constexpr int32_t kMaxDeafness = 20000;
// Within this distance a unit takes the full loudness. Farther out, loudness falls as this
// distance divided by the unit's distance.
constexpr float kDeafFullRange = 13.0f;
constexpr int32_t kServicesPlaybackState = 8; // the application's interaction state while a turn plays back

// Terrain on which Dusty returns 0 whatever the level or step.
bool NoDustTerrain(Terrain t) {
    return t == kTerrainMarsh || t == kTerrainWater || t == 38 || t == 39 || t == kTerrainIce;
}

// Terrain that smokes under a shot more readily (roads, dry fields) or a
// little more (open ground, foxholes, brush) than the rest.
int32_t DustStep(Terrain t) {
    // Gives +1, 0 or -1, which Dusty adds to its step. Any terrain not listed lowers the step by
    // one.
    switch (t) {
    case 1:
    case kTerrainRoad:
    case 28:
    case kTerrainSoftGround:
    case 49:
        return 1;
    case kTerrainOpen:
    case 2:
    case kTerrainFoxholeFirst:
    case kTerrainWireFirst:
    case kTerrainBrush:
    case 27:
    case 29:
    case 34:
        return 0;
    default:
        return -1;
    }
}
} // namespace

// The attack lands mDelay slices after the current slice. A deferred attack is flagged
// mLOSRefreshOnly and goes to mNewAttacks; any other goes straight to mPendingAttacks. The attack
// is returned so the caller can fill in more fields, as MakeSmokePacket does with the impact
// point.
PendingAttack* Battle::CreatePendingAttack(Unit* attacker, Unit* target, int32_t delay, bool side,
                                           bool deferred) {
    auto* attack = new PendingAttack;
    attack->mLandingSlice = mTimeSlice + delay;
    attack->mAttacker = attacker;
    attack->mTarget = target;
    attack->mAttackerIsAxis = side;
    if (deferred) {
        attack->mLOSRefreshOnly = true;
        mNewAttacks.Add(attack);
    } else {
        mPendingAttacks.Add(attack);
    }
    return attack;
}

float Battle::Dusty(Terrain terrain, int32_t level) {
    // Any one of these conditions means no dust at all, before any step is worked out.
    if (mGroundCondition >= 2 || mTimeOfDay == kNight || mWeather == 5 || NoDustTerrain(terrain)) return 0.0f;
    // Example: level 3, ground condition 1, road (+1) gives k=3; in theatre 0 this drops to 2, so
    // the result is 0.9. Level 6, condition 0, open ground gives k=6, clamped to 4, so the result
    // is 1.1.
    int32_t k = level - mGroundCondition + DustStep(terrain);
    if (mTheatre == 0 || mTheatre == 1) --k;
    if (k < 0) return 0.0f;
    return kDustTable[k < kDustSteps ? k : kDustSteps - 1];
}

void Battle::MakeSmokePacket(float x, float y, float selector, float size) {
    // The negated range test also turns back NaN coordinates, because every comparison with NaN is
    // false.
    if (!mMap || !(x >= 0.0f && y >= 0.0f && x < mMap->mWidthMetres && y < mMap->mHeightMetres)) return;
    Terrain t = mMap->GetTerrain(x, y, false);
    if (t == kTerrainMarsh || t == kTerrainWater || t == 38 || t == 39) return;

    float r, a, b;
    int8_t kind;
    // The selector picks a radius r, a forming time a, a lasting time b (both later scaled to
    // slices by 40) and a smoke kind. Example for a positive selector of 10: b =
    // 10*(7.25+14.9-8.48) = 136.7. A selector of 20 keeps r=20 but caps the curve at s=14, so b is
    // about 160.9.
    if (selector == 0.0f) {
        r = 7.0f, a = 10.0f, b = 60.0f, kind = 0;
    } else if (selector <= -5.0f) {
        // Example: size 1 gives r=13.5 and b=12; size 0.5 gives r=6.75 and b=9. Forming time is
        // zero.
        r = size * 0.9f * 15.0f, a = 0.0f, b = (1.0f + std::fmin(size, 1.0f)) * 0.5f * 2400.0f * 0.005f, kind = 2;
    } else if (selector == -4.0f) {
        r = 15.0f, a = 0.35f, b = 60.0f, kind = 2;
    } else if (selector == -3.0f) {
        r = 20.0f, a = 1.5f, b = 300.0f, kind = 1;
    } else if (selector == -2.0f) {
        r = 15.0f, a = 1.5f, b = 200.0f, kind = 1;
    } else if (selector == -1.0f) {
        r = 7.0f, a = 1.5f, b = 100.0f, kind = 1;
    } else {
        float s = std::fmin(selector, 14.0f);
        r = selector, a = 30.0f, b = s * (7.25f + 1.49f * s - 0.0848f * s * s), kind = 0;
    }
    // Wind strengths 0 to 3 scale the lasting time: 0 doubles it and 3 cuts it to 30%. Any other
    // strength uses index 1, which leaves it unchanged.
    static const float kWind[] = {2.0f, 1.0f, 0.65f, 0.3f};
    b *= kWind[mWindStrength >= 0 && mWindStrength <= 3 ? mWindStrength : 1];
    // Forming and lasting times are each scaled by a random draw. Forming time takes 0.85 plus up
    // to 0.3 of the fraction; lasting time takes 0.7 plus up to 0.6.
    a *= static_cast<float>(0.85 + 0.3 * RandomFraction());
    b *= static_cast<float>(0.7 + 0.6 * RandomFraction());

    // Each unit of a is 40 slices. If the cloud would form after the turn ends, the delay is
    // halved at most three times. Example: 400 can become 200, 100 and then 50, and it can still
    // run past the turn after that.
    int32_t delay = static_cast<int32_t>(40.0f * a);
    for (int32_t i = 0; i < 3 && mTimeSlice + delay > kSlicesPerTurn; ++i)
        delay /= 2;
    ActionPacket* packet = CreateActionPacket(delay);
    packet->mType = kPacketSmokeOn;
    packet->mX = x;
    packet->mY = y;
    // Start time is an absolute slice count, so it stays comparable across turns.
    packet->mStartTime = mTurn * kSlicesPerTurn + packet->mTimeSlice;
    // Duration counts from the packet's start, so the forming delay is added to the lasting time.
    packet->mDuration = static_cast<int16_t>(static_cast<int32_t>(40.0f * b) + delay);
    packet->mRadius = r;
    packet->mDensity = std::fmin(size, 1.0f);
    packet->mSmokeKind = kind;
    AddSmokeShell(packet);

    // One slice after the cloud forms the sight answers through it go stale.
    PendingAttack* marker = CreatePendingAttack(nullptr, nullptr, delay + 1, false, true);
    // The impact fields carry the cloud's centre, and Z carries its radius rather than a height.
    marker->mImpactX = x;
    marker->mImpactY = y;
    marker->mImpactZ = r;
}

// Loudness is amount*1.2, truncated. Example: amount 1000 gives 1200; a unit 26 away gets
// 1200*13/26 = 600. Deafness is only ever raised here, never lowered, so the loudest event wins.
void Battle::DeafenFromXY(int32_t amount, float x, float y) {
    if (!mUnits) return;
    const float loudness = static_cast<float>(static_cast<int32_t>(static_cast<float>(amount) * 1.2f));
    for (int32_t i = 0; i < mUnits->GetCount(); ++i) {
        Unit* u = mUnits->GetUnit(i);
        // Only active infantry and vehicles can be deafened.
        if (!u || !u->mActive || (u->mUnitType != kUnitInfantry && u->mUnitType != kUnitVehicle)) continue;
        float d = u->DistanceToLocation(x, y);
        float factor = d <= kDeafFullRange ? 1.0f : kDeafFullRange / d;
        float v = loudness * factor;
        int32_t level = v >= static_cast<float>(kMaxDeafness) ? kMaxDeafness : static_cast<int32_t>(v);
        if (level > u->mDeafness) u->mDeafness = static_cast<int16_t>(level);
    }
}

// Only inanimate units marked mMineNew count. Vehicles are checked against subtypes 5 and 6,
// everything else against subtype 4. The zone is a square reaching 12 along each axis, not a
// circle.
bool Battle::InNewMineField(float x, float y, bool vehicle) {
    if (!mUnits) return false;
    for (Unit* u : mUnits->Inanimates()) {
        if (!u->mMineNew) continue;
        const bool kind = vehicle ? (u->mSubtype == 5 || u->mSubtype == 6) : u->mSubtype == 4;
        if (kind && std::fabs(u->mX - x) <= 12.0f && std::fabs(u->mY - y) <= 12.0f) return true;
    }
    return false;
}

// Speed factor is exp(-t²) with t = (pressure + offset) / width, using the curve that ground
// condition plus level picks. Example: condition 2, level 0, pressure 10 gives t=0.667 and a
// factor of about 0.64. Conditions 6 to 8 reuse curves 2 to 4.
float Battle::GroundSpeedFactor(float groundPressure, int32_t level) {
    struct Curve {
        float mOffset;
        float mWidth;
    };
    static constexpr Curve kCurves[] = {{5.0f, 30.0f},  {2.5f, 23.5f}, {0.0f, 15.0f},
                                        {-2.0f, 10.0f}, {1.0f, 11.0f}, {15.0f, 20.5f}};
    int32_t shift = level;
    int32_t base = mGroundCondition;
    if (mGroundCondition >= 6 && mGroundCondition <= 8) base = mGroundCondition - 4;
    if (mGroundCondition == 8 && shift < 0) shift = 0;
    int32_t k = base + shift;
    // A negative index, or index 0 reached only through a negative level, means no slowdown at
    // all.
    if (k < 0 || (k == 0 && shift < 0)) return 1.0f;
    if (k > 5) k = 5;
    const float t = (groundPressure + kCurves[k].mOffset) / kCurves[k].mWidth;
    float f = std::exp(-(t * t));
    if (f > 1.0f) f = 1.0f;
    // The floor keeps a unit from stopping altogether on the worst ground.
    if (f < 0.01f) f = 0.01f;
    return f;
}

// Every unit checks its leadership first, then the panel is refreshed once for all of them.
void Battle::CheckAllLeadership() {
    if (mUnits) {
        for (int32_t i = 0; i < mUnits->GetCount(); ++i)
            if (Unit* u = mUnits->GetUnit(i)) u->CheckLeadership();
    }
    RefreshInfoPanel();
}

int32_t Battle::PlaybackTimeSlice() const {
    return mPlayNow;
}

void Battle::RefreshInfoPanel() {
    Host()->RefreshInfoPanel();
}

// Pre-planned fire may be ordered on the first turn once set-up is over,
// unless the scenario fixes the forces' readiness (option 3).
bool Battle::BombardmentsAllowed() const {
    return mTurn == 1 && !mSetupPhase && mForceReadinessOption != 3;
}

// Clearing the selection also ends multi-selection. The selected index is reset on every call. The
// panel is refreshed before the host hears of the change.
void Battle::SetSelectedUnit(Unit* unit) {
    BattleHost* host = Host();
    if (!unit) mMultiSelection = false;
    mSelectedUnit = unit;
    mSelectedIndex = -1;
    // Dropping the selection outside playback frees the camera too.
    if (!unit && host->InteractionState() != kServicesPlaybackState) host->ToggleCameraLock(nullptr);
    RefreshInfoPanel();
    host->SelectionChanged(unit);
}
