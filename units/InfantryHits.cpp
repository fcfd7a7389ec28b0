// An infantry unit taking a blow: losses, suppression by cover, exposure,
// pace and experience, a knocked-out heavy weapon and the first reaction;
// and the terrain effect modifier, how exposed the unit is to a blow or a
// look from a point (lower is better protected).

#include <cmath>

#include "battle/ActionPacket.h"
#include "battle/PendingAttack.h"
#include "engine/GOLTA.h"
#include "map/BuildingWallCrater.h"
#include "units/Functions.h"
#include "units/InfantryConduct.h"

using namespace infantry;

namespace {

constexpr WeaponType kHeavyExposure = 252; // takes blows at 1.5 times their power
// A power of 110 gives a casualty chance of 0.1.
constexpr float kCasualtyPerPower = 0.000909090909f;

// Suppression of an area blow by effective experience: S grows with
// 1 + A r^B for a uniform draw r.
struct ExperienceRow {
    float a;
    float b;
};
// Rows run by effective experience 0 to 8. Row 2 with r = 0.5 gives 1 + 20 × 0.0625 = 2.25, and
// with r = 0.9 about 14.1. Later rows make such spikes rarer.
constexpr ExperienceRow kExperienceRows[9] = {{28.0f, 2.0f}, {24.0f, 2.9f}, {20.0f, 4.0f},
                                              {16.0f, 6.0f}, {11.0f, 8.0f}, {8.2f, 10.0f},
                                              {7.7f, 11.0f}, {7.2f, 12.0f}, {6.7f, 13.0f}};

// Protection of each terrain code; foxholes are codes 5 to 8.
constexpr float kTerrainEffect[kTerrainCount] = {
    0.75f, 0.75f, 0.5f,  0.5f,  0.75f, 0.44f, 0.24f, 0.15f, 0.09f, 0.7f,  // 0-9
    1.0f,  0.76f, 0.76f, 0.9f,  1.0f,  1.0f,  0.95f, 0.7f,  0.0f,  0.65f, // 10-19
    0.33f, 0.18f, 0.18f, 0.6f,  0.53f, 0.28f, 0.24f, 0.75f, 0.75f, 0.5f,  // 20-29
    0.33f, 0.18f, 0.18f, 0.6f,  0.53f, 0.28f, 1.0f,  1.0f,  1.0f,  1.0f,  // 30-39
    1.0f,  0.75f, 0.95f, 0.75f, 0.75f, 0.95f, 0.65f, 0.65f, 0.75f, 0.75f, // 40-49
    0.18f, 0.12f, 0.2f,  0.12f, 1.0f,  1.0f,  1.0f,  1.0f,  1.0f,  1.0f,  // 50-59
    1.0f,  1.0f,  1.0f,  1.0f};

// Exposure by the movement class of the pace row.
constexpr float kMovementClassFactor[6] = {0.8f, 1.0f, 1.4f, 2.3f, 5.5f, 6.5f};

// Set by the spotting pass for the next GetTEMFromLocation call only: the
// visible fraction is then read from *exposure instead of traced anew.
thread_local bool sReuseExposure = false; // per thread: spotting runs on several

// Moving, between floors, or turning in place.
bool ActuallyMoving(const Unit& u) {
    return u.mPlaybackSpeed != 0.0f || (u.mZ > 0.0f && u.mZ < 1.0f) || u.mTurnRate != 0.0f;
}

// These classes are passed to MaybePanic as directional fire.
bool DirectionalClass(WeaponClass c) {
    return c == kWClassSmallArms || c == kWClassLightAT || c == kWClassGun || c == kWClassTwinGun ||
           c == kWClassSniper || c == kWClassAT;
}

} // namespace

namespace infantry {
// Sets the flag that the next GetTEMFromLocation call on this thread consumes.
void ReuseExposureOnce() {
    sReuseExposure = true;
}
} // namespace infantry

// The order is casualties, incoming sound, suppression, gun damage, alert, panic and finally a
// turn toward small-arms fire. Each later step is skipped once the unit is inactive.
void Infantry::TakeAreaHit(float power, int32_t extra, PendingAttack* attack) {
    float p = power;
    if (Record().mHeavyWeapon == kHeavyExposure) p *= 1.5f;
    const WeaponClass cls = attack ? attack->mWeaponClass : kWClassIndirect;

    float chance = 0.0f;
    int32_t losses = 0;
    if (MenLeft(this) > 0) {
        chance = p * kCasualtyPerPower;
        const int32_t before = mCasualties;
        ReceiveCasualties(MenLeft(this) + 1 + extra, chance, false, cls == kWClassSniper,
                          cls == kWClassFlame);
        // Losses are the rise in mCasualties caused by this blow.
        losses = mCasualties - before;
    }
    // A unit put out by this blow still rolls for gun damage but gets no suppression or reactions.
    if (!mActive) {
        OrdnanceDamage(p, attack);
        mPacketDirty = true;
        return;
    }
    if (cls == kWClassIndirect) {
        if (ActionPacket* packet =
                AddSoundEffectVoice(kVoiceIncoming, static_cast<int32_t>(chance * 150.0f), 0.0f, 1.0f)) {
            // The voice is moved 60 slices earlier, but never before slice 1.
            int32_t slice = packet->mTimeSlice - 60;
            packet->mTimeSlice = static_cast<int16_t>(slice < 1 ? 1 : slice);
        }
    }

    const int32_t e = GetEffectiveExperience(kLeadMorale);
    // Experience outside 0 to 8 uses row 2.
    const ExperienceRow& row = kExperienceRows[e >= 0 && e <= 8 ? e : 2];
    const double r = RandomFraction();
    // At p = 100, 1.3 × 100^0.7 ≈ 32.7; row 2 with r = 0.5 makes that about 73.5 before the later
    // factors.
    float s = static_cast<float>(1.3 * std::pow(static_cast<double>(p), 0.7) *
                                 (1.0 + row.a * std::pow(r, static_cast<double>(row.b))));
    if (HasMovementOrders() && ActuallyMoving(*this))
        s *= gMovementSpeedChart[mWaypoints[0].mOrder].mSuppressionFactor;
    if (cls == kWClassFlame) {
        // Flame adds a floor: s = 20 becomes 87.
        s = s * 1.85f + 50.0f;
    } else if (cls == kWClassSniper) {
        s *= 2.0f;
    } else if (cls == kWClassSmallArms && attack) {
        s *= CrossfireSuppression(AngleOff(mHeading, Bearing(mX, mY, attack->mOriginX, attack->mOriginY)));
    }
    const MGPenetration mg = attack ? attack->mMGPenetration : 0;
    if (mg == 1)
        s *= 1.05f;
    else if (mg == 2 || mg == 3)
        s *= 1.1f;
    // Two losses at experience 4 add 2 × 2 × 5 = 20; a blow with no losses is cut by 15 %.
    if (losses > 0)
        s += static_cast<float>(2 * losses * (9 - e));
    else
        s *= 0.85f;
    if ((mAbandonedVehicle || IsSniper()) && InGoodOrder())
        s *= 2.0f;
    else if (mSibling)
        s *= 1.33f;
    if (mVulnerable && InGoodOrder()) s *= 2.0f;
    // The final doubling is applied after all the other factors.
    s *= 2.0f;
    SetSuppression(mSuppression + s, cls == kWClassFlame);

    OrdnanceDamage(p, attack);
    // Checked again because OrdnanceDamage may bail the unit out.
    if (!mActive) {
        mPacketDirty = true;
        return;
    }
    BeAlertedByFire();
    // Six men and s = 50 give a volume of 9.
    AddSoundEffectVoice(kVoiceTakingFire, static_cast<int32_t>(static_cast<float>(MenLeft(this)) * s * 0.03f),
                        0.0f, 3.0f);
    if (mTransport) {
        mPacketDirty = true; // riders neither panic nor turn
        return;
    }
    // Without an attack the origin is the unit itself.
    const float ox = attack ? attack->mOriginX : mX;
    const float oy = attack ? attack->mOriginY : mY;
    MaybePanic(cls == kWClassFlame && p > 50.0f, DirectionalClass(cls), ox, oy, false);

    // A lone rotation waypoint does not count as orders.
    const bool noRealOrders = mNrWaypoints == 0 || (mNrWaypoints == 1 && LastWaypointIsRotation());
    const bool shown = attack && attack->mPacket && (attack->mPacket->mShellFlags & 0x04) != 0;
    // A slow unit with no orders and no target turns toward visible small-arms fire from 60° or
    // more off its heading. The turn replaces its whole waypoint list with one turn waypoint.
    if (cls == kWClassSmallArms && noRealOrders && !mTarget && !mAreaTarget && Record().mMobility <= 3 &&
        shown && AngleOff(mHeading, Bearing(mX, mY, ox, oy)) >= 60.0f) {
        Waypoint& w = mWaypoints[0];
        w.mX = ox;
        w.mY = oy;
        w.mZ = GroundAt(ox, oy);
        w.mOrder = kPaceTurn;
        w.mKind = kWaypointLegEnd;
        w.mOnBuildingLevel = mZ > 0.5f ? 1 : 0;
        w.mHide = mHiding ? 1 : 0;
        mNrWaypoints = 1;
    }
    mPacketDirty = true;
}

void Infantry::TakeMineHit(bool reduced) {
    // A single roll at certainty 1.0.
    ReceiveCasualties(1, 1.0f, false, false, false);
    if (mActive) {
        // Experience 5 halves the hit; r = 0.5 then adds 90 × 0.5 = 45, or 14.85 when reduced.
        float f = 1.0f - 0.1f * static_cast<float>(GetEffectiveExperience(kLeadMorale));
        if (reduced) f *= 0.33f;
        const double r = RandomFraction();
        SetSuppression(mSuppression + static_cast<float>(100.0 * r + 40.0) * f, false);
    }
    if (!mTransport) {
        MaybePanic(false, false, 0.0f, 0.0f, true);
        if (HasMovementOrders() && InGoodOrder() && CanDoOrder(30)) {
            // The next 20 m of the path are taken at a run.
            float left = 20.0f;
            float fx = mX, fy = mY;
            // Sewer, order 16 and turn waypoints end the dash.
            for (int32_t i = 0; i < mNrWaypoints; ++i) {
                Waypoint& w = mWaypoints[i];
                if (w.mOrder == kPaceSewer || w.mOrder == 16 || w.mOrder == kPaceTurn) break;
                const float dx = w.mX - fx, dy = w.mY - fy;
                const float leg = std::sqrt(dx * dx + dy * dy);
                // Whole legs shorter than the distance left are run. With legs of 12 m and 30 m,
                // the first is run and 8 m is left for the second.
                if (leg < left) {
                    w.mOrder = kPaceFast;
                    left -= leg;
                    fx = w.mX;
                    fy = w.mY;
                    continue;
                }
                // Shifting copies waypoint i to i + 1, so the split point keeps every field of the
                // original except its position. The original point follows with its old pace. With
                // the list full, or with an exact fit, the whole leg is run instead.
                if (leg > left && mNrWaypoints < kMaxWaypoints) {
                    for (int32_t j = mNrWaypoints; j > i; --j)
                        mWaypoints[j] = mWaypoints[j - 1];
                    ++mNrWaypoints;
                    Waypoint& split = mWaypoints[i];
                    split.mX = fx + dx * (left / leg);
                    split.mY = fy + dy * (left / leg);
                    split.mZ = GroundAt(split.mX, split.mY);
                }
                mWaypoints[i].mOrder = kPaceFast;
                break;
            }
        }
    }
    mPacketDirty = true;
}

void Infantry::OrdnanceDamage(float power, PendingAttack* attack) {
    const WeaponClass cls = attack ? attack->mWeaponClass : kWClassIndirect;
    // Small arms and snipers reach the gun only through a heavy MG, so the 0.5 branch below
    // applies only to heavy-MG fire.
    if ((cls == kWClassSmallArms || cls == kWClassSniper) && !(attack && attack->mHeavyMG)) return;
    if (!HasOrdnance(true, false)) return;
    const bool ordnance = HasOrdnance(false, false);
    float p = power;
    if (cls == kWClassLightAT && ordnance)
        p *= 4.0f;
    else if (cls == kWClassTwinGun && ordnance)
        p *= 2.0f;
    else if (cls == kWClassSmallArms)
        p *= 0.5f;
    const double r = RandomFraction();
    // The chance is p × 0.005: power 100 gives 0.5, and power 200 or more always knocks the gun
    // out.
    if (!(p * 0.005 > r)) return;
    if (gCreditKiller) {
        auto count = [ordnance](KillRecord& k) {
            if (ordnance)
                ++k.mGuns;
            else
                ++k.mMortars;
        };
        // Kill record 1 is always credited; record 0 only at contact level 3 or more.
        count(gCreditKiller->mKillRecords[1]);
        if (mContactLevel >= 3) count(gCreditKiller->mKillRecords[0]);
    }
    mGunKnockedOut = true;
    BailOut(false, false);
}

bool Infantry::CanBeDamaged() {
    // Carrying ordnance that is not yet knocked out keeps the unit damageable.
    return Unit::CanBeDamaged() || (HasOrdnance(true, false) && !mGunKnockedOut);
}

void Infantry::BeAlertedByFire() {
    // Suppression above 5 and below 20 is raised to 20; other values are left alone.
    if (mSuppression > 5.0f && mSuppression < 20.0f) {
        SetSuppression(20.0f, false);
        mPacketDirty = true;
    }
}

float Infantry::GetTEMFromLocation(float x, float y, float z, bool moving, bool fromAbove, bool halfFoxhole,
                                   WeaponClass wclass, bool rawExposure, float* exposure) {
    // The flag is cleared before use, so it covers this call only, even on an early return.
    const bool reuse = sReuseExposure;
    sReuseExposure = false; // holds for this one call
    const float height = GetZ();

    float v = 0.0f;
    if (reuse && exposure) {
        v = *exposure;
    } else {
        // The target's own cover counts on this line; a wall within reach of
        // either end does not stop it and is weighed by the wall question
        // below.
        Map* map = BattleMapOrNull();
        float seen = 1.0f;
        bool answered = map && map->CheckLOS(false, true, true, x, y, z + (fromAbove ? 10.0f : 0.0f), mX, mY,
                                             height, &seen, nullptr, nullptr, nullptr, nullptr);
        // With a map, a line that CheckLOS does not answer counts as unseen.
        v = answered ? seen : 0.0f;
        if (!map) v = 1.0f; // without a map nothing stands between
        if (exposure) *exposure = v;
        // A visible fraction of zero, or NaN, gives full protection.
        if (!(v > 0.0f)) return 0.0f;
    }
    // Riders ignore terrain: 1.5 from above, otherwise 1.
    if (mTransport) return fromAbove ? 1.5f : 1.0f;

    // Asked only here: most spotting lines end at the hill above, where the
    // unit's own ground does not matter.
    const Terrain t = GetOccupiedTerrain();
    // Codes outside the table count as 1.0.
    float base = t >= 0 && t < kTerrainCount ? kTerrainEffect[t] : 1.0f;
    if (fromAbove) {
        // From above, rubble keeps a third of its protection gap and open ground half. A base of
        // 0.5 in the open becomes 0.75, and the result is 1.7 × 0.75 + 0.005 ≈ 1.28.
        if (t == kTerrainRubble)
            base = (2.0f * base + 1.0f) * 0.33333f;
        else if (!InBuildingTerrain(t))
            base = (base + 1.0f) * 0.5f;
        return 1.7f * base + 0.005f;
    }
    // With the floor, a barely visible unit still gets 0.72 and a fully seen one (0.7 × 0.4) +
    // 0.72 = 1.0.
    if (v < 0.3f) v = 0.3f;
    float xf = rawExposure ? v : (v - 0.3f) * 0.4f + 0.72f;

    if (wclass != kWClassSmallArms && wclass != kWClassSniper && t >= kTerrainFoxholeFirst &&
        t <= kTerrainTrench) {
        Map* map = BattleMapOrNull();
        const float dx = x - mX, dy = y - mY;
        Crater* hole = nullptr;
        // The crater search runs only for blows landing within 3 m (9 is 3 squared).
        if (dx * dx + dy * dy <= 9.0f && map && map->mFoxholes) hole = map->mFoxholes->FindCrater(x, y);
        if (hole && hole->mKind != 0)
            base = 1.0f; // the blow lands in the hole
        else if (halfFoxhole)
            base = (base + 1.0f) * 0.5f;
    }

    Map* map = BattleMapOrNull();
    const Terrain wall = map ? map->GetBlockingWallType(x, y, z, mX, mY, height) : 0;
    const bool low = gMovementSpeedChart[mMoveSpeed].mLowProfile != 0;
    if (wall == kTerrainWall || wall == 42) {
        // A low-profile pace behind a wall it does not stand in is fully covered; otherwise the
        // wall caps the base at 0.3.
        if (low && t != wall)
            base = 0.0f;
        else if (base > 0.3f)
            base = 0.3f;
    } else if (wall == kTerrainHighHedge) {
        base *= 0.9f;
        if (base > 0.3f) base = 0.3f;
    } else if (wall == 43 || wall == kTerrainHedge) {
        base *= 0.95f;
        if (base > 0.6f) base = 0.6f;
    }
    if (moving) {
        // Hold with a negative load time reads the stand row; the class is clamped to the six
        // factors.
        MovementSpeedType row = mMoveSpeed == kPaceHold && mLoadTime < 0.0f ? kPaceStand : mMoveSpeed;
        int32_t c = gMovementSpeedChart[row].mExposureClass;
        xf *= kMovementClassFactor[c < 0 ? 0 : (c > 5 ? 5 : c)];
    }
    // The 0.005 keeps a unit with a line to it above zero, even with a base of 0.
    return xf * base + 0.005f;
}
