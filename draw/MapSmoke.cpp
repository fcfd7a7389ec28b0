// Smoke: thirteen shared animated columns of camera-facing puffs, borrowed
// by burning squares, burning vehicles and smoke shells.
#include <algorithm>
#include <cmath>

#include "battle/Battle.h"
#include "battle/SmokeShell.h"
#include "battle/UnitList.h"
#include "draw/Draw3D.h"
#include "draw/DrawSettings.h"
#include "draw/DrawTables.h"
#include "draw/EffectDraw.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "units/Unit.h"
#include "units/Vehicle.h"

namespace {
// Returns the absolute playback slice: the turn times kSlicesPerTurn plus the current slice,
// clamped to 0 through kSlicesPerTurn. Without a battle it returns 0.
int32_t BattleSlice() {
    if (!gBattle) return 0;
    const int32_t slice = std::min(gBattle->PlaybackTimeSlice(), kSlicesPerTurn);
    return gBattle->mTurn * kSlicesPerTurn + std::max(slice, 0);
}

// Moves column c's puffs 0 to 10 up one place, dropping puff 11 and leaving puff 12, the
// single-puff slot, untouched. Puff 0 gets a random cross offset of -0.5 to 0.5, a height offset
// of 0 to -1, a spin of 0 to 360, and a rate of 15 to 30 with a random sign.
void ShiftColumn(Map* m, int32_t c) {
    for (int32_t k = 11; k >= 1; --k) {
        m->mPuffX[c][k] = m->mPuffX[c][k - 1];
        m->mPuffZ[c][k] = m->mPuffZ[c][k - 1];
        m->mPuffSpin[c][k] = m->mPuffSpin[c][k - 1];
        m->mPuffSpinRate[c][k] = m->mPuffSpinRate[c][k - 1];
    }
    m->mPuffX[c][0] = RandomFraction01() - 0.5f;
    m->mPuffZ[c][0] = -RandomFraction01();
    m->mPuffSpin[c][0] = 360.0f * RandomFraction01();
    m->mPuffSpinRate[c][0] = 15.0f * RandomFraction01() + 15.0f;
    Random(); // the first of the two sign draws is not used
    if (Random() % 2 == 0) m->mPuffSpinRate[c][0] = -m->mPuffSpinRate[c][0];
    // The overshoot is kept: an age of 1150 becomes 50.
    m->mColumnAge[c] %= 1100;
}
// One cloud of the map's smoke shells at the absolute slice now: its drift
// and look follow from the slices since it formed. It keeps the shared
// column it borrowed; a cloud without one (new, restored by a rewind, or
// out of sight last frame) picks one at its drifted point. Drawn at its
// radius.
void DrawSmokeShell(Map* map, SmokeShell* shell, int32_t now, float px, float py, int32_t detail) {
    const int32_t elapsed = now - shell->mStartTime;
    if (elapsed < 0) return; // not formed yet at this slice
    const float e = static_cast<float>(elapsed);
    int32_t kind;
    float a;
    // Shell kind 1 uses texture kind 3 and reaches full age after 200 slices. Kind 2 becomes the
    // single puff (kind 4); its drift is recomputed from elapsed slices each call, and its age is
    // elapsed over duration. Other kinds use texture 0 and reach full age at 400 slices.
    if (shell->mKind == 1) {
        kind = 3;
        a = elapsed < 200 ? e * 0.005f : 1.0f;
    } else if (shell->mKind == 2) {
        kind = 4;
        shell->mDriftX = e * px;
        shell->mDriftY = e * py;
        a = e / static_cast<float>(std::max(shell->mDuration, 1));
    } else {
        kind = 0;
        a = elapsed < 400 ? e * 0.0025f : 1.0f;
    }
    // Because drift is updated before this return, a kind 2 shell's position stays current even at
    // smoke detail 0; the column it holds is left as it was.
    if (detail == 0) return;
    const float size = shell->mRadius;
    if (!(size >= 0.0f) || !std::isfinite(size) || !std::isfinite(shell->mX) || !std::isfinite(shell->mY) ||
        !std::isfinite(shell->mDensity)) {
        // An invalid radius, position or density drops the shell's column.
        shell->mColumn = -1;
        return;
    }
    const int32_t column = shell->mColumn >= 0 ? shell->mColumn % kSmokeColumns : -1;
    // DrawSmokeColumn returns -1 when the cloud is off the map or its tile is hidden, so the cloud
    // loses its column then.
    shell->mColumn =
        map->DrawSmokeColumn(column, shell->mX + shell->mDriftX, shell->mY + shell->mDriftY, size, true, kind,
                             false, a, shell->mDensity);
}
} // namespace

void Map::DrawSmoke() {
    const DrawSettings& prefs = CurrentDrawSettings();
    const int32_t detail = prefs.mSmokeDetail;
    // dt is the frame time in units of the 1100 ms column period, capped at 1.
    const int32_t frameMs = std::max(DrawFrameMs(), 0);
    if (detail != 0) {
        d3::SetCull(false);
        const float dt = std::min(static_cast<float>(frameMs) * (1.0f / 1100.0f), 1.0f);
        for (int32_t c = 0; c < kSmokeColumns; ++c) {
            for (int32_t k = 0; k < kSmokePuffs; ++k) {
                // Each puff wanders by up to 0.5 * dt in x and in z every frame.
                mPuffX[c][k] += (RandomFraction01() - 0.5f) * dt;
                mPuffZ[c][k] += (RandomFraction01() - 0.5f) * dt;
                // Lower puffs spin faster: puff 0 at the full rate, puff 6 at half, and puff 12 at
                // 0.4.
                const float w = k < 12 ? static_cast<float>(12 - k) / 12.0f : 0.4f;
                mPuffSpin[c][k] += dt * mPuffSpinRate[c][k] * w;
            }
            // The single puff is never let rise above its base height.
            if (mPuffZ[c][12] > 0.0f) mPuffZ[c][12] = 0.0f;
            mColumnAge[c] += frameMs;
            // Once a column is older than 1100 ms, its puffs move up one place and a new one
            // starts at the bottom.
            if (mColumnAge[c] > 1100) ShiftColumn(this, c);
        }
        // Fire smoke; a 2 x 2 block of large fires is one big column.
        if (mFire.size() == static_cast<size_t>(mSquareCount)) {
            const int32_t th = mLevelHeight[2];
            auto state = [&](int32_t a, int32_t b) {
                // Squares past the far edges read as not burning; only non-negative indices reach
                // this.
                return (a < mWidth && b < mHeight) ? mFire[static_cast<size_t>(a) * mHeight + b] : 0;
            };
            for (int32_t i = mWidth - 1; i >= 0; --i) {
                for (int32_t j = mHeight - 1; j >= 0; --j) {
                    const int32_t s = state(i, j);
                    if (s == 0) continue;
                    const size_t t = static_cast<size_t>(i / 4) * th + j / 4;
                    if (t >= mSuperTileVisibility.size() || mSuperTileVisibility[t] == 0) continue;
                    // States 1 to 3 are small fires of size 2, drawn faint; state 5 is size 4;
                    // state 4 and states above 5 are size 8.
                    const bool small = s >= 1 && s <= 3;
                    float size = small ? 2.0f : (s == 5 ? 4.0f : 8.0f);
                    float x = (i + 0.5f) * 20.0f, y = (j + 0.5f) * 20.0f;
                    if (!small && s != 5) {
                        // A large fire at the even corner of a 2 x 2 block whose four states all
                        // exceed 5 draws one size 16 column at the block's centre, and the other
                        // three squares are skipped. Fires at (4, 6), (5, 6), (4, 7) and (5, 7)
                        // draw once, from (4, 6), at x 100, y 140.
                        const int32_t bi = i & ~1, bj = j & ~1;
                        if (state(bi, bj) > 5 && state(bi + 1, bj) > 5 && state(bi, bj + 1) > 5 &&
                            state(bi + 1, bj + 1) > 5) {
                            if (i != bi || j != bj) continue;
                            size = 16.0f;
                            x = (i + 1) * 20.0f;
                            y = (j + 1) * 20.0f;
                        }
                    }
                    // Column -1 lets DrawSmokeColumn pick a column from the position, so a fire
                    // keeps the same column every frame.
                    DrawSmokeColumn(-1, x, y, size, false, 1, s < 4, 1.0f, 1.0f);
                }
            }
        }
        // Burning vehicles.
        if (gBattle && gBattle->mUnits) {
            const int32_t now = BattleSlice();
            for (int32_t n = 0; n < gBattle->mUnits->GetCount(); ++n) {
                Unit* u = gBattle->mUnits->GetUnit(n);
                if (!u || u->mUnitType != kUnitVehicle) continue;
                const auto* v = static_cast<const Vehicle*>(u);
                if (!v->mBurning) continue;
                // The column thickens over the first 800 slices after the fire.
                const float a = std::clamp(static_cast<float>(now - v->mHitStamp) * 0.00125f, 0.0f, 1.0f);
                // The unit's index is its column request; DrawSmokeColumn reduces it modulo
                // kSmokeColumns.
                DrawSmokeColumn(n, v->mX, v->mY, v->mSmokeWidth, false, 2, false, a, 1.0f);
            }
        }
    }
    // Smoke shells, smoke pots and dust drift whatever the detail.
    if (gBattle && mSmokeShells) {
        static constexpr float kDriftSpeed[4] = {0.0f, 1.0f, 2.0f, 4.0f};
        // Drift runs along the wind direction plus 180 degrees, in radians. Per slice it moves
        // 0.015 times 0, 1, 2 or 4 by wind strength, so strength 3 gives 0.06.
        const double w = (gBattle->mWindDirection + 180.0) * 0.017453292519943295;
        const float v = kDriftSpeed[std::clamp(gBattle->mWindStrength, 0, 3)] * 0.015f;
        const float px = v * static_cast<float>(std::cos(w)), py = v * static_cast<float>(std::sin(w));
        const int32_t now = BattleSlice();
        // The callback is a lambda without captures so it can convert to the function pointer
        // DoForEach takes; the values it needs travel in this struct through the context pointer.
        struct ShellPass {
            Map* map;
            float px, py;
            int32_t now, detail;
        } pass{this, px, py, now, detail};
        mSmokeShells->DoForEach(
            [](GObject* member, void* context) {
                const ShellPass& p = *static_cast<ShellPass*>(context);
                DrawSmokeShell(p.map, static_cast<SmokeShell*>(member), p.now, p.px, p.py, p.detail);
            },
            &pass);
    }
    if (detail != 0) {
        // Detail 2 sets opacity per puff, so opacity is put back to 1 here.
        if (detail == 2) d3::SetOpacity(1.0f);
        d3::SetCull(true);
    }
}

int32_t Map::DrawSmokeColumn(int32_t column, float x, float y, float size, bool shell, int32_t kind,
                             bool faint, float age, float opacity) {
    // Returns the column used, or -1 when nothing is drawn: non-finite input, a point off the map,
    // or a hidden super tile.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(size) || !std::isfinite(age)) return -1;
    if (x < 0.0f || y < 0.0f || x >= mWidthMetres || y >= mHeightMetres) return -1;
    const int32_t th = mLevelHeight[2];
    const size_t t = static_cast<size_t>(x * 0.0125f) * th + static_cast<size_t>(y * 0.0125f);
    if (t >= mSuperTileVisibility.size() || mSuperTileVisibility[t] == 0) return -1;
    const DrawSettings& prefs = CurrentDrawSettings();
    // Kind 4 is one puff drawn with texture 3 and sized by its own age curve; other kinds scale
    // the column's size by age.
    const bool single = kind == 4;
    if (single)
        kind = 3;
    else
        size *= age;
    kind = std::clamp(kind, 0, 3);
    // Without a column, a position hash picks one: x of 30 and y of 50 give 1500 + 60 + 50 = 1610,
    // which is then reduced modulo kSmokeColumns.
    int32_t c = column >= 0 ? column : static_cast<int32_t>(x * y + 2.0f * x + y);
    c %= kSmokeColumns;
    d3::Texture(mSmokeTextures[kind]);
    const int32_t side = ViewingSide();
    const int32_t L = ClampLevel(mCameraLevel[side]);
    const float b = L < 5 ? BearingDegrees(mEyeX - x, mEyeY - y) : 0.0f;
    d3::Push();
    d3::Translate(x, y, GetZCoord(x, y));
    // Column height grows with the square root of size: size 4 gives 2 * 16.6 = 33.2. Kind 0
    // halves the height and uses 6 puffs, kind 3 divides it by 8, and both double the spread P.
    float H = std::sqrt(std::max(size, 0.0f)) * 16.6f;
    float P = 1.0f;
    int32_t n = 12;
    if (kind == 0) {
        P = 2.0f;
        H *= 0.5f;
        n = 6;
    } else if (kind == 3) {
        P = 2.0f;
        H *= 0.125f;
    }
    // Below detail 2 only half the puffs are drawn: 12 become 6, and 6 become 3.
    if (prefs.mSmokeDetail != 2) n /= 2;
    const int32_t ws = gBattle ? std::clamp(gBattle->mWindStrength, 0, 3) : 0;
    const float wd = gBattle ? gBattle->mWindDirection : 0.0f;
    const double wr = (wd + 180.0) * 0.017453292519943295;
    // The wind offset is 0.4 per strength step, scaled later by a puff's height and the square of
    // t.
    const float wx = ws * 0.4f * static_cast<float>(std::cos(wr)),
                wy = ws * 0.4f * static_cast<float>(std::sin(wr));
    float lean;
    bool backwards;
    // From camera level 5 the lean is fixed at -5, and in calm air it is fixed at 5; otherwise it
    // comes from the angle between the view and the wind.
    if (L >= 5) {
        lean = -5.0f;
        backwards = true;
    } else if (ws == 0) {
        lean = 5.0f;
        backwards = true;
    } else {
        // d is the angle between the view bearing and the wind direction, folded into 0 to 180. At
        // 90 the lean is 1.5 + 0.5 = 2. At 150 it is backwards: -(0.5 * 1.5 + 0.5) = -1.25.
        float d = std::fabs(b - wd);
        if (d > 180.0f) d = 360.0f - d;
        const float sd = std::sin(d * 0.017453292519943295f);
        backwards = d > 90.0f;
        lean = backwards ? -sd : sd;
        lean *= 1.5f;
        lean += lean > 0.0f ? 0.5f : -0.5f;
    }
    // A is the single puff's height, B twice the size as the base width, C the growth of width
    // with t, and D and E the scales of each puff's random height and cross offsets.
    const float A = age * H, B = 2.0f * size, C = 0.85f * P, D = 0.25f * size, E = 0.3f * size;
    // A column puff's opacity at t before the column's own factors.
    auto fade = [&](float t) {
        const float o = kind == 0 ? 0.6f - 1.2f * t : (kind == 3 ? 0.3f - 0.3f * t : 0.9f - 0.9f * t);
        return faint ? o * 0.5f : o;
    };
    auto puff = [&](int32_t k, bool first) {
        float t, h, leanOff, W;
        if (!single) {
            // t places puff k along the column and creeps up as the column ages: puff 3 at age 550
            // ms has t = 3.5 / 12, about 0.29. At detail 1 the first puff drawn stays at k / 12.
            t = (static_cast<float>(k) + static_cast<float>(mColumnAge[c]) / 1100.0f) / 12.0f;
            if (prefs.mSmokeDetail == 1 && first) t = static_cast<float>(k) / 12.0f;
            // Shell columns start 1 m below the ground point; others start 2 m above it.
            h = t * H + (shell ? -1.0f : 2.0f);
            leanOff = lean * t;
            // The half-width grows with t; at t of 0 it is 0.15 * 2 * size.
            W = (C * t + 0.15f) * B;
            if (prefs.mSmokeDetail == 2) d3::SetOpacity(fade(t) * opacity * age);
        } else {
            t = age;
            h = A;
            leanOff = 0.0f;
            // The single puff widens as age to the 0.45 power, from 0.2 of the base width at age 0
            // to the full width at age 1. Its opacity falls from 0.4 to 0.07 times opacity.
            W = (std::pow(std::max(age, 0.0f), 0.45f) * 0.8f + 0.2f) * B;
            if (prefs.mSmokeDetail == 2) d3::SetOpacity(((1.0f - age) * 0.33f + 0.07f) * opacity);
        }
        d3::Push();
        // Wind drift grows with height and the square of t; from camera level 5 the puffs are
        // raised 8 m.
        d3::Translate(wx * h * t * t, wy * h * t * t, L >= 5 ? 8.0f : 0.0f);
        d3::Translate(mPuffX[c][k] * E, 0.0f, mPuffZ[c][k] * D + h);
        if (L < 5) {
            // Below level 5 the quad, which lies in the x-z plane, is turned to face the eye and
            // then shifted by the lean.
            d3::RotateZ(b + 90.0f);
            d3::Translate(0.0f, leanOff, 0.0f);
        }
        if (kind == 0 || kind == 1) d3::Scale(1.0f, 1.0f, 1.4f);
        if (kind == 2) d3::Scale(1.0f, 1.0f, 1.6f);
        // From level 5 the quad is tipped to lie flat, and the lean is applied after the tip.
        if (L >= 5) d3::RotateX(-90.0f);
        // Kinds 0 and 3 turn by only 0.3 of the stored spin.
        d3::RotateY(mPuffSpin[c][k] * ((kind == 0 || kind == 3) ? 0.3f : 1.0f));
        if (L >= 5) d3::Translate(0.0f, leanOff, 0.0f);
        const float q[20] = {-W, 0, -W, 0, 0, -W, 0, W, 0, 1, W, 0, W, 1, 1, W, 0, -W, 1, 0};
        d3::TexturedQuad(q);
        d3::Pop();
    };
    // The single puff uses slot 12. With backwards set the puffs are drawn from the top down,
    // otherwise from the bottom up; first marks the first puff drawn.
    if (single) {
        puff(12, true);
    } else if (backwards) {
        for (int32_t k = n - 1; k >= 0; --k)
            puff(k, k == n - 1);
    } else {
        for (int32_t k = 0; k < n; ++k)
            puff(k, k == 0);
    }
    d3::Pop();
    return c;
}
