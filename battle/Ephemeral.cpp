/*
 * Builds the short-lived battle effects: shells, the bullet strikes and explosions or flames they
 * leave, sparks and bullet impacts. AdvanceShellGraphic is run on a shell each step and adds its
 * strikes and its impact effect to the caller's list, and EphemeralExpired reports from the
 * playback slice when an effect is over. Each effect's Create method fills its particle arrays
 * once from EffectU and EffectR, so the order of the draws decides every later value. Drawing goes
 * through the gDrawEphemeral hook, and a null hook draws nothing.
 */
#include "battle/Ephemeral.h"

#include <cmath>

#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "battle/BulletImpact.h"
#include "battle/ExplosionGraphic.h"
#include "battle/FlameImpactGraphic.h"
#include "battle/ShellGraphic.h"
#include "engine/GGroup.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "units/Unit.h"

// Hook that every Draw here forwards to; it stays null until something sets it.
void (*gDrawEphemeral)(Ephemeral* effect, int32_t slice) = nullptr;

namespace {

constexpr float kEphemeralPi = 3.14159265358979f;
constexpr float kEphemeralDegrees = kEphemeralPi / 180.0f;

// Without a battle every time check uses slice 0.
int32_t PlaySlice() {
    return gBattle ? gBattle->PlaybackTimeSlice() : 0;
}

float EphemeralGroundAt(float x, float y) {
    return gBattle && gBattle->mMap ? gBattle->mMap->GetZCoord(x, y) : 0.0f;
}

Terrain EphemeralTerrainAt(float x, float y) {
    return gBattle && gBattle->mMap ? gBattle->mMap->GetTerrain(x, y, false) : 0;
}

// Velocity from a speed, an azimuth and an elevation (radians).
void Spherical(float speed, float azimuth, float elevation, float* v) {
    v[0] = speed * std::cos(elevation) * std::cos(azimuth);
    v[1] = speed * std::cos(elevation) * std::sin(azimuth);
    v[2] = speed * std::sin(elevation);
}

void StrikesOf(ShellGraphic* shell, GList* out) {
    // Set before anything else, so a shell without a firer is also marked and never tried again.
    shell->mBitsMade = true;
    // The target's height above the ground there; CreateBits uses it to choose a raised or a
    // ground-level strike.
    const float h = shell->mTargetZ - EphemeralGroundAt(shell->mTargetX, shell->mTargetY);
    // A burst without a firer has no origin: it makes no strikes.
    if (!shell->mFirer) return;
    const float ox = shell->mFirer->mX, oy = shell->mFirer->mY;
    const float dx = shell->mTargetX - ox, dy = shell->mTargetY - oy;
    // Delay before the strikes, in slices: 40 per 370 units of ground range, so 740 units gives
    // 80.
    const int32_t travel = static_cast<int32_t>(40.0f * std::sqrt(dx * dx + dy * dy) / 370.0f);
    // Look 20 gives 0 strikes and look 24 gives 3 (3.51 truncated).
    const int32_t n = static_cast<int32_t>((shell->mLook - 20) * 0.75f + 0.51f);
    for (int32_t i = n - 1; i >= 0; --i) {
        auto* bit = new BulletImpact;
        float a = EffectU() * 360.0f;
        float r1 = EffectU() * 15.0f;
        float r2 = EffectU() * 15.0f;
        // The nearer of two draws puts more strikes near the aim point than at the 15-unit rim.
        float r = std::fmin(r1, r2);
        bit->mX = shell->mTargetX + r * std::cos(a * kEphemeralDegrees);
        bit->mY = shell->mTargetY + r * std::sin(a * kEphemeralDegrees);
        bit->mZ = h;
        // The window's factor is rounded to single precision and only then
        // taken times 40: windows of 12, 27, 44 and 55 slices.
        const float x = i <= 2 ? static_cast<float>(0.4 * static_cast<double>(i) + 0.3) : 1.4f;
        const uint32_t w = static_cast<uint32_t>(40.0 * static_cast<double>(x));
        bit->mStart = shell->mStart + travel + static_cast<int32_t>(EffectR() % w);
        // Durations run from 24 slices up to 40 * (0.6 + 0.1 * k), and k stops at 8, which caps
        // them at 56.
        const int32_t k = i + 1 < 8 ? i + 1 : 8;
        bit->mDuration = static_cast<int32_t>(40.0f * (0.6f + 0.1f * static_cast<float>(k) * EffectU()));
        bit->CreateBits(ox, oy);
        out->Add(bit);
    }
}

Ephemeral* ImpactOf(ShellGraphic* shell) {
    if (shell->mImpactKind == 1) {
        // Looks from 20 up make bullet strikes through StrikesOf and get no explosion.
        if (shell->mLook >= 20) return nullptr;
        auto* e = new ExplosionGraphic;
        e->mX = shell->mTargetX;
        e->mY = shell->mTargetY;
        e->mZ = shell->mTargetZ;
        e->mBlast = shell->mBlast;
        e->mRubble = false;
        const int16_t look = shell->mLook;
        const bool raisedLook = look == 1 || look == 2 || look == 4 || look == 5 || look == 8;
        e->mRaisedBurst = raisedLook && shell->mRaisedBurst;
        e->mBurstKind = shell->mDownwardBurst ? 2 : (shell->mRaisedBurst ? 1 : 0);
        // The burst starts when the flight ends, and looks 11 to 14 wait 80 more slices.
        e->mStart = shell->mStart + shell->mDuration + (look >= 11 && look <= 14 ? 80 : 0);
        // Blast 10 gives (0.15 + 0.225) * 212 = 79 slices; CreateShards reads this and the burst
        // kind, so both are set first.
        e->mDuration = static_cast<int32_t>((e->mBlast * 0.015f + 0.225f) * 212.0f);
        e->CreateShards();
        return e;
    }
    if (shell->mImpactKind == 2 || shell->mImpactKind == 3) {
        auto* f = new FlameImpactGraphic;
        f->mX = shell->mTargetX;
        f->mY = shell->mTargetY;
        f->mZ = shell->mTargetZ;
        f->mStart = shell->mStart + shell->mDuration;
        f->mLarge = shell->mImpactKind == 3;
        f->mDuration = f->mLarge ? 1000 : 400;
        return f;
    }
    return nullptr;
}

} // namespace

float EffectU() {
    return static_cast<float>(RandomFraction());
}

uint32_t EffectR() {
    return RandomPair();
}

void AdvanceShellGraphic(GObject* effect, void* newEffects) {
    auto* e = static_cast<Ephemeral*>(effect);
    if (!e->IsShell()) return;
    auto* shell = static_cast<ShellGraphic*>(e);
    auto* out = static_cast<GList*>(newEffects);
    const int32_t now = PlaySlice();
    // Kind 0 leaves nothing behind: no strikes and no impact.
    if (shell->mImpactKind == 0) return;
    // Strikes are made on the first advance, long before the shell expires; their own mStart
    // values set when they show.
    if (shell->mImpactKind == 1 && shell->mLook >= 20 && !shell->mBitsMade) StrikesOf(shell, out);
    if (shell->Expired(now)) {
        if (Ephemeral* impact = ImpactOf(shell)) out->Add(impact);
    }
}

bool EphemeralExpired(GObject* effect, void* bitsDue) {
    auto* e = static_cast<Ephemeral*>(effect);
    // The optional out flag tells the caller whether this shell still owes its strikes, by the
    // same test AdvanceShellGraphic uses.
    if (bitsDue) {
        bool due = false;
        if (e->IsShell()) {
            auto* s = static_cast<ShellGraphic*>(e);
            due = s->mImpactKind == 1 && s->mLook >= 20 && !s->mBitsMade;
        }
        *static_cast<bool*>(bitsDue) = due;
    }
    return e->Expired(PlaySlice());
}

// ------------------------------------------------------------------ shells

bool ShellGraphic::Visible(int32_t viewingSide) {
    if (mLook == 0 || mDuration == 0) return false;
    // Only an enemy's shell without mShowToEnemy is filtered: heavy ones are hidden, and others
    // show only while their firer is visible to the player.
    if (mFirer && !mShowToEnemy && mFirer->GetAffiliation() != viewingSide) {
        if (mHeavyShell) return false;
        return mFirer->VisibleToPlayer(true) >= 1;
    }
    return true;
}

void ShellGraphic::PrepareFirstDrawing() {
    // Look 18 keeps its flight time in mFlightSlices and doubles its life, with a floor of 120: a
    // 50-slice flight lasts 120 slices, an 80-slice flight 160.
    if (mLook == 18 && !mStretched) {
        mStretched = true;
        mFlightSlices = mDuration;
        mDuration = 2 * mFlightSlices > 120 ? 2 * mFlightSlices : 120;
    }
    if (mLook == 3 && !mPellets) {
        // Pellet offsets are made once and kept; each is three floats, spread up to 16% of the
        // ground range and flattened to 0.7 in height.
        mPellets = new float[kPellets * 3];
        const float dx = mTargetX - mX, dy = mTargetY - mY;
        const float ground = std::sqrt(dx * dx + dy * dy);
        for (int32_t i = 0; i < kPellets; ++i) {
            float a = EffectU() * 2.0f * kEphemeralPi;
            float b = EffectU() * 2.0f * kEphemeralPi;
            float d = EffectU() * 0.16f * ground;
            mPellets[3 * i] = d * std::cos(a) * std::cos(b);
            mPellets[3 * i + 1] = d * std::sin(a) * std::cos(b);
            mPellets[3 * i + 2] = 0.7f * d * std::sin(b);
        }
    }
}

void ShellGraphic::Draw(int32_t slice) {
    if (!gBattle) return;
    // Uses the map's viewing side and falls back to the host's when there is no map.
    const int32_t side = gBattle->mMap ? gBattle->mMap->ViewingSide() : gBattle->Host()->ViewingSide();
    if (!Visible(side)) return;
    PrepareFirstDrawing();
    if (gDrawEphemeral) gDrawEphemeral(this, slice);
}

// -------------------------------------------------------------- explosions

void ExplosionGraphic::CreateShards() {
    const int32_t d = mDuration;
    const float D = static_cast<float>(d);
    // n = D / 5.3 truncated, then 0.12 * n squared: D = 79 gives 14, then 23 shards (13 for
    // rubble).
    int32_t n = static_cast<int32_t>(D * 0.18867924528301888f);
    n = static_cast<int32_t>(static_cast<float>(n * n) * 0.12f);
    if (mRubble) n = static_cast<int32_t>(static_cast<float>(n) * 0.6f);
    if (n > kMaxShards) n = kMaxShards;
    if (n < 0) n = 0;
    mShardCount = n;
    for (int32_t i = n - 1; i >= 0; --i) {
        Shard& s = mShards[i];
        // Variants 0 to 3, moved up to 4 to 7 for raised or downward bursts.
        s.mVariant = static_cast<uint8_t>((EffectR() & 3) + (mBurstKind != 0 ? 4 : 0));
        const float q =
            mRubble ? EffectU() * 0.35f + 0.65f : (static_cast<float>(n) * 0.6f * 0.004f + 0.4f) * EffectU();
        s.mHalfSize = (D * 0.012f * q + 0.1f) * 0.25f;
        const float azimuth = EffectU() * 2.0f * kEphemeralPi;
        const float elevation = (EffectU() * 70.0f + 20.0f) * kEphemeralDegrees;
        // Larger shards (higher q) fly slower, down to 40% of the speed of the smallest.
        const float speed = (EffectU() * 0.65f + 0.35f) * D * 0.1225f * (1.0f - 0.6f * q);
        Spherical(speed, azimuth, elevation, s.mVelocity);
        // For a burst, a coin flip sends about half the shards downward, and kind 2 also pushes
        // every shard down by 10.
        if (mBurstKind != 0 && (EffectR() & 1) == 0) s.mVelocity[2] = -s.mVelocity[2];
        if (mBurstKind == 2) s.mVelocity[2] -= 10.0f;
        s.mAngle[0] = EffectU() * 360.0f;
        s.mAngle[1] = EffectU() * 360.0f;
        s.mSpin[0] = 70.0f - EffectU() * 140.0f;
        s.mSpin[1] = 70.0f - EffectU() * 140.0f;
    }
    // One puff per 25 shards, at least one, so 23 shards give a single puff.
    int32_t puffs = n / 25;
    if (puffs < 1) puffs = 1;
    if (puffs > kMaxPuffs) puffs = kMaxPuffs;
    mPuffCount = puffs;
    for (int32_t j = puffs - 1; j >= 0; --j) {
        Puff& p = mPuffs[j];
        p.mRate = EffectU() + 1.0f;
        float speed, size;
        // Puff 0 is the still central cloud at size 1.5, fiery unless rubble.
        if (j == 0) {
            speed = 0.0f;
            size = 1.5f;
            p.mDelay = 0.05f;
            p.mFiery = !mRubble;
        } else {
            speed = EffectU() * mBlast * 0.08f;
            size = EffectU() + 0.5f;
            p.mDelay = EffectU() * 0.11f + 0.05f;
            // The draw for a fiery puff is made only when the burst kind leaves it open.
            p.mFiery = !mRubble && (mBurstKind != 0 || EffectU() < 0.25f);
        }
        p.mSize = size * mBlast * 0.075f;
        const float a = EffectU() * 360.0f * kEphemeralDegrees;
        const float e = EffectU() * 360.0f * kEphemeralDegrees;
        p.mVelocity[0] = speed * std::cos(e) * std::cos(a);
        p.mVelocity[1] = speed * std::cos(e) * std::sin(a);
        p.mVelocity[2] = 0.6f * speed * std::sin(e);
    }
    const float here = EphemeralGroundAt(mX, mY);
    float lowest = here;
    bool first = true;
    // Samples the ground 25 units away in the eight directions around the burst.
    for (int32_t ix = -1; ix <= 1; ++ix) {
        for (int32_t iy = -1; iy <= 1; ++iy) {
            if (ix == 0 && iy == 0) continue;
            float z =
                EphemeralGroundAt(mX + 25.0f * static_cast<float>(ix), mY + 25.0f * static_cast<float>(iy));
            if (first || z < lowest) lowest = z;
            first = false;
        }
    }
    // The shards' floor is 4 below the lowest neighbour, relative to here, and never above -4:
    // ground 10 here and 7 lowest gives -7.
    float floor = lowest - here;
    if (floor > 0.0f) floor = 0.0f;
    mShardFloor = floor - 4.0f;
}

void ExplosionGraphic::Draw(int32_t slice) {
    if (gDrawEphemeral) gDrawEphemeral(this, slice);
}

void FlameImpactGraphic::Draw(int32_t slice) {
    if (gDrawEphemeral) gDrawEphemeral(this, slice);
}

// ------------------------------------------------------------------ sparks

namespace {
void FillSpin(float* angle, float* spin) {
    angle[0] = EffectU() * 360.0f;
    angle[1] = EffectU() * 360.0f;
    spin[0] = 70.0f - EffectU() * 140.0f;
    spin[1] = 70.0f - EffectU() * 140.0f;
}
} // namespace

void SparkGraphic::CreateSparks(float energy, float heading) {
    const float D = static_cast<float>(mDuration);
    // Lifts the sparks 1.5 above the hit point.
    mZ += 1.5f;
    mUsesSparkTextures = true;
    // Energy scales the effect from f = 0.25 at zero energy to 1 at 1e8 or more, so 62 to 250
    // sparks before the cap.
    const float f = std::fmin(energy * 1e-8f, 1.0f) * 0.75f + 0.25f;
    int32_t count = static_cast<int32_t>(250.0f * f);
    if (count > kMaxParticles) count = kMaxParticles;
    if (count < 0) count = 0;
    mParticleCount = count;
    for (int32_t i = count - 1; i >= 0; --i) {
        Particle& p = mParticles[i];
        p.mVariant = static_cast<uint8_t>(EffectR() % 3);
        p.mHalfSize = (EffectU() * 0.5f + 0.5f) * (f * 0.75f + 0.25f) * 0.05f;
        // The least of five draws keeps most sparks close to the heading (degrees), with a random
        // side.
        float s = EffectU() * kEphemeralPi;
        for (int32_t k = 1; k < 5; ++k)
            s = std::fmin(s, EffectU() * kEphemeralPi);
        if ((EffectR() & 1) == 0) s = -s;
        float v = std::fmin(EffectU() * kEphemeralPi / 3.0f, EffectU() * kEphemeralPi / 3.0f);
        if ((EffectR() & 1) == 0) v = -v;
        const float speed = (EffectU() * 0.8f + 0.2f) * (f + 1.0f) * (f + 1.0f) * 0.6f * 4.9f * 0.025f * D;
        // Sparks leave about 30 degrees up, within 60 degrees either way.
        Spherical(speed, heading * kEphemeralDegrees + s, kEphemeralPi / 6.0f + v, p.mVelocity);
        FillSpin(p.mAngle, p.mSpin);
    }
}

void SparkGraphic::Draw(int32_t slice) {
    if (gDrawEphemeral) gDrawEphemeral(this, slice);
}

void BulletImpact::CreateBits(float fromX, float fromY) {
    const Terrain t = EphemeralTerrainAt(mX, mY);
    // On terrain 18 or 37 to 40 the impact uses spark textures and four times the particles at
    // half size.
    const bool splash = t == 18 || (t >= 37 && t <= 40);
    if (splash) mUsesSparkTextures = true;
    const float ground = EphemeralGroundAt(mX, mY);
    bool debris = false;
    // On terrain 52 or 53 a strike with mZ of at least 5.9 sits 6 or 7 above the ground and makes
    // no debris; the rest of 50 to 54 makes debris.
    if ((t == 52 || t == 53) && mZ >= 5.9f) {
        mZ = ground + 6.0f + static_cast<float>(EffectR() & 1);
    } else if (t >= 50 && t <= 54) {
        debris = true;
        mZ = ground + static_cast<float>(EffectR() & 1);
    } else {
        mZ = ground;
    }
    float push[2] = {0.0f, 0.0f};
    const float dx = mX - fromX, dy = mY - fromY;
    const float len = std::sqrt(dx * dx + dy * dy);
    // Every particle is pushed 4 units along the line from the firer; a firer on the impact point
    // gives no push.
    if (len > 0.0f) {
        push[0] = 4.0f * dx / len;
        push[1] = 4.0f * dy / len;
    }
    // Counts of 10 to 29 are drawn, 40 to 116 on the spark-textured terrains, and then capped at
    // kMaxParticles.
    int32_t count = static_cast<int32_t>(EffectR() % 20) + 10;
    if (splash) count *= 4;
    if (count > kMaxParticles) count = kMaxParticles;
    mParticleCount = count;
    const float D = static_cast<float>(mDuration);
    for (int32_t i = count - 1; i >= 0; --i) {
        Particle& p = mParticles[i];
        if (splash) {
            p.mVariant = static_cast<uint8_t>(EffectR() % 3);
        } else {
            const uint32_t r = EffectR();
            // Debris always takes the upper variants 4 to 7; other ground takes them one time in
            // eight.
            const bool plus = debris || (r & 7) == 0;
            p.mVariant = static_cast<uint8_t>((r & 3) + (plus ? 4 : 0));
        }
        p.mHalfSize = (EffectU() * 0.7f + 0.3f) * 0.06f * (splash ? 0.5f : 1.0f);
        const float azimuth = EffectU() * 2.0f * kEphemeralPi;
        float elevation;
        if (debris) {
            // The least of two draws keeps debris low, and half of it is thrown downward.
            elevation = std::fmin(EffectU() * 90.0f, EffectU() * 90.0f);
            if ((EffectR() & 1) == 0) elevation = -elevation;
        } else {
            elevation = EffectU() * 90.0f;
        }
        // The least of two draws makes slow particles more common than fast ones.
        const float speed = (std::fmin(EffectU() * 0.7f, EffectU() * 0.7f) + 0.3f) * D * 0.1225f;
        Spherical(speed, azimuth, elevation * kEphemeralDegrees, p.mVelocity);
        p.mVelocity[0] += push[0];
        p.mVelocity[1] += push[1];
        FillSpin(p.mAngle, p.mSpin);
    }
}
