// Close-range throws (hand grenades, thrown anti-tank weapons, explosive
// charges at up to 40 m), engineers clearing spotted enemy mines within
// 25 m, and the forward observer's fire mission: a count-down to the fire
// for effect, spotting rounds at the half-minute marks and an aiming error
// that shrinks with experience.
//
// Thrown weapons become delayed attacks: flight trunc(d x 2.857143) slices,
// landing 60 slices later for an anti-tank weapon, 140 for the rest.

#include <cmath>
#include <cstdlib>

#include "battle/ActionPacket.h"
#include "engine/GOLTA.h"
#include "units/FireShared.h"
#include "units/Inanimate.h"
#include "units/InfantryConduct.h"
#include "units/TargetSwap.h"
#include "units/Vehicle.h"

using namespace infantry;

namespace {

// Each throw has a plain blast and a placed form: the placed form is laid on
// the roof or deck of a vehicle armoured all over and hits that vehicle only.
constexpr WeaponType kGrenade = 256;
constexpr WeaponType kGrenadePlaced = 257;
constexpr WeaponType kDemoCharge = 258;
constexpr WeaponType kDemoChargePlaced = 259;
constexpr WeaponType kCharge = 260;
constexpr WeaponType kChargePlaced = 261;
constexpr WeaponType kThrownAT264 = 264;
constexpr int32_t kSoundThrownAT = 17;
constexpr VoiceType kVoiceGrenade = 16;
// At 14 m the flight is trunc(14 × 2.857143) = 40 slices, so a grenade lands 40 + 140 = 180 slices
// after the throw.
constexpr float kSlicesPerMetre = 2.857143f;
// Subtypes 4 to 6 are the mines IsClearableMine accepts; subtype 6 is removed in ClearMines
// without spending a charge.
constexpr InanimateType kMineAP = 4;
constexpr InanimateType kMineDaisyChain = 6;

// kNone means no throw this call; the other kinds are tried in the order charge, anti-tank,
// grenade.
enum class Throw { kNone, kCharge, kAntitank, kGrenade };

// A firing animation time of 1.5 blocks Grenades and ClearMines until it counts back to zero. The
// pose changes only below fast pace: 9 when moving or between floors (0 < z < 1), otherwise 10.
void StartThrowAnimation(Infantry* u) {
    u->mFiringAnimTime = 1.5f;
    if (u->mMoveSpeed != kPaceFast) {
        const bool moving = u->mPlaybackSpeed != 0.0f || (u->mZ > 0.0f && u->mZ < 1.0f);
        u->mAnimation[0] = moving ? 9 : 10;
    }
    u->mHiding = false;
}

Map* SideMap() {
    return BattleMapOrNull();
}

// Null observers and observers that are not infantry are ignored.
void FireMissionHook(Unit* observer) {
    if (observer && observer->mUnitType == kUnitInfantry)
        static_cast<Infantry*>(observer)->FireOffboardArtillery();
}

// The static object installs the hook during static initialisation of this translation unit.
struct GrenadeHookInstaller {
    GrenadeHookInstaller() { gInfantryHooks.fireOffboardArtillery = FireMissionHook; }
} sGrenadeHookInstaller;

} // namespace

void Infantry::Grenades() {
    // Grenades and anti-tank shots need a unit target; explosives alone are enough with an area
    // target.
    if (!((mTarget && (mGrenades > 0 || mAntitankShots > 0)) || mExplosives > 0)) return;
    if (mFiringAnimTime != 0.0f) return;
    Unit* t = mTarget;
    float px = 0.0f, py = 0.0f, pz = 0.0f;
    if (t) {
        if (!t->mActive || t->mSurrendered) return;
        px = t->mX;
        py = t->mY;
        pz = t->GetZ();
    } else if (mAreaTarget) {
        px = mAreaTargetX;
        py = mAreaTargetY;
        pz = GetTargetXYZ_helper();
    } else {
        return;
    }
    const float dx = px - mX, dy = py - mY;
    // The axis box rejects far targets before the square root is taken.
    if (std::fabs(dx) > 40.0f || std::fabs(dy) > 40.0f) return;
    const float up = pz - GetZ();
    // Height counts only when the target is above the thrower. For dx = 30 and a rise of 20 m, d =
    // √1300 ≈ 36 m and the throw is allowed; for a drop of 20 m, d stays 30.
    const float d = std::sqrt(dx * dx + dy * dy + (up > 0.0f ? up * up : 0.0f));
    if (d > 40.0f) return;
    if (t ? !CanSee(t, nullptr) : !CanSeeLocation(px, py)) return;

    const bool armoured = t && t->IsArmoredVehicle(kKnowTruth, false);
    Vehicle* v = fire::AsVehicle(t);
    const bool fixed = armoured && v && v->IsFixed();
    const bool demo = UsesDemoCharge();
    const WeaponType at = mAntitankWeapon;

    Throw kind = Throw::kNone;
    float p = 0.0f;
    const bool infantryTarget = t && t->mUnitType == kUnitInfantry;
    // A charge needs a stationary thrower within 30 m. It is not used when an armoured target
    // could take anti-tank weapon 262 or 265 without a demolition charge. Against infantry it
    // needs a target in good order and fewer than 10 grenades. At 15 m with a demolition charge, p
    // = (1.4 − 0.2) × 0.0015 = 0.0018.
    if (mExplosives > 0 && d <= 30.0f && mPlaybackSpeed == 0.0f &&
        !(armoured && !demo && mAntitankShots > 0 && (at == 262 || at == 265)) &&
        (!t || !infantryTarget || (t->InGoodOrder() && mGrenades < 10))) {
        kind = Throw::kCharge;
        p = (1.4f - d * 0.0133333f) * (demo ? 0.0015f : 0.001f);
    } else if (mAntitankShots > 0 && armoured &&
               (at == 262 || at == 263 || ((at == 265 || at == 264) && !fixed))) {
        kind = Throw::kAntitank;
        // At 20 m, p is about 0.00107 for weapon 264 and (2.0 − 1.2) × 0.001 = 0.0008 for 265. For
        // 265, p reaches zero near 33 m.
        if (at == 264)
            p = (1.2f - d * 0.0066667f) * 0.001f;
        else if (at == 265)
            p = (2.0f - d * 0.06f) * 0.001f;
        else
            p = (1.4f - d * 0.0133333f) * 0.0015f;
    } else if (mGrenades > 0 && t) {
        kind = Throw::kGrenade;
        // q is capped at 1 up to 20 m, is 0.75 at 30 m and 0.5 at 40 m. Against soft targets each
        // grenade carried raises p: 4 grenades at 30 m give 12 × 0.75 × 0.000075 = 0.000675.
        const float q = std::fmin(1.5f - d * 0.025f, 1.0f);
        p = armoured ? q * 0.000075f * 7.0f : static_cast<float>(mGrenades + 8) * q * 0.000075f;
    }
    if (kind == Throw::kNone) return;

    if (t) {
        // The speed term reaches zero at a playback speed of 4.5/40. Suppression is capped at 110,
        // so its factor is never below 0.23; 50 suppression gives 0.65.
        const float speed = std::fabs(40.0f * t->mPlaybackSpeed);
        p *= (1.0f - 0.007f * std::fmin(mSuppression, 110.0f)) * (1.0f - speed * 0.2222222f);
        if (demo)
            p *= fixed ? 3.0f : 1.5f;
        else if (IsTankHunter())
            p *= fixed ? 1.0f : 3.0f;
    }
    // An armoured vehicle closed above (open-top status 0) takes the placed
    // forms; one open above takes the plain blast through its open top.
    const bool roofed = armoured && v && v->OpenTopStatus() == 0;
    if (kind == Throw::kGrenade && roofed) {
        // At effective experience 3 the factor is 0.72; a fixed vehicle halves it again.
        p *= static_cast<float>(GetEffectiveExperience(kLeadCombat)) * 0.12f + 0.36f;
        if (fixed) p *= 0.5f;
    }
    // The draw is taken before the friendly-proximity test, so it is spent even when that test
    // then withholds the throw.
    const double u = RandomFraction();
    auto* list = gBattle ? gBattle->mUnits : nullptr;
    if (!(u < p)) return;
    // Armoured targets skip this check. Otherwise the throw is withheld when the list reports a
    // living unit of this affiliation within 7 m of the aim point.
    if (!armoured && list && list->LivingUnitIsNearby(px, py, GetAffiliation(), 7.0f, nullptr)) return;

    WeaponType weapon = kGrenade;
    WeaponClass cls = kWClassSpecial;
    if (kind == Throw::kCharge) {
        --mExplosives;
        weapon = demo ? (roofed ? kDemoChargePlaced : kDemoCharge) : (roofed ? kChargePlaced : kCharge);
    } else if (kind == Throw::kAntitank) {
        --mAntitankShots;
        weapon = at;
        if (at == kThrownAT264) cls = kWClassAT;
    } else {
        --mGrenades;
        weapon = roofed ? kGrenadePlaced : kGrenade;
    }
    // At d = 10 a charge flies trunc(28 × 1.4) = 39 slices and lands at 179. An anti-tank throw
    // flies 28 slices and lands at 88.
    int32_t flight = static_cast<int32_t>(d * kSlicesPerMetre);
    if (kind == Throw::kCharge) flight = static_cast<int32_t>(static_cast<float>(flight) * 1.4f);
    const int32_t delay = flight + (kind == Throw::kAntitank ? 60 : 140);
    ActionPacket* packet = PrepareAnimatedShell(cls, weapon, flight, 60, d);
    OtherAttack(packet, cls, weapon, 0, 0, flight, delay, px, py, pz);
    StartThrowAnimation(this);
    // The sound is pushed back by the full delay, so it plays when the weapon lands.
    if (weapon == kThrownAT264) {
        if (ActionPacket* s = AddSoundEffect(kSoundThrownAT))
            s->mTimeSlice = static_cast<int16_t>(s->mTimeSlice + delay);
    } else if (kind == Throw::kGrenade && infantryTarget) {
        // Volume is 5 per man left; a delay of 180 gives 180 × 0.025 + 1.5 = 6.0 for the last
        // argument.
        AddSoundEffectVoice(kVoiceGrenade, MenLeft(this) * 5, 2.5f,
                            static_cast<float>(delay) * 0.025f + 1.5f);
    }
    gPacket = true;
}

void Infantry::ClearMines() {
    if (mFiringAnimTime != 0.0f) return;
    // Ten men with no suppression give 10 × 0.1 × 0.8 / 2400 ≈ 0.00033 per call. At suppression
    // 125 or more, p is zero or below.
    const double p = MenLeft(this) * 0.1 * (1.0 - 0.008 * mSuppression) * 0.8 / 2400.0;
    if (!(RandomFraction() < p)) return;
    GList* units = AllUnits();
    // The first mine that IsClearableMine accepts for this unit is taken.
    auto* m = units ? static_cast<Unit*>(units->Find(IsClearableMine, this)) : nullptr;
    if (!m) return;
    int32_t delay = 0;
    // Mines of other subtypes need a demolition charge and then pass only 2 draws in 5. Daisy
    // chains fall through with delay 0.
    if (m->mSubtype != kMineDaisyChain) {
        if (mExplosives <= 0 || !UsesDemoCharge()) return;
        if (RandomPair() % 5u > 1u) return;
        // The swap lasts until the end of this block, around the charge attack.
        TargetSwap swap(*this, m);
        --mExplosives;
        const float d = fire::Distance3(mX, mY, GetZ(), m->mX, m->mY, m->GetZ());
        const int32_t flight = static_cast<int32_t>(d * 1.4f * kSlicesPerMetre);
        delay = flight + 140;
        ActionPacket* packet = PrepareAnimatedShell(kWClassSpecial, kDemoCharge, flight, 60, d);
        OtherAttack(packet, kWClassSpecial, kDemoCharge, 0, 0, flight, delay, m->mX, m->mY, m->GetZ());
        StartThrowAnimation(this);
        gPacket = true;
    }
    // The mine stops counting at once. Its removal packet is shown 40 slices after the charge
    // lands, or 40 slices from now for a daisy chain.
    m->mActive = false;
    if (ActionPacket* gone = m->FillPacket())
        gone->mTimeSlice = static_cast<int16_t>(gone->mTimeSlice + delay + 40);
}

bool Infantry::IsClearableMine(GObject* member, void* context) {
    auto* m = static_cast<Unit*>(member);
    auto* e = static_cast<Infantry*>(context);
    // Only active, spotted inanimates of the other side qualify.
    if (m->mUnitType != kUnitInanimate || !m->mActive || m->mContactLevel <= 0 || m->mSide == e->mSide)
        return false;
    if (m->mSubtype < kMineAP || m->mSubtype > kMineDaisyChain) return false;
    const float dx = m->mX - e->mX, dy = m->mY - e->mY;
    // The box test skips the multiply for far mines; 625 is 25 m squared.
    return std::fabs(dx) <= 25.0f && std::fabs(dy) <= 25.0f && dx * dx + dy * dy <= 625.0f;
}

void Infantry::FireOffboardArtillery() {
    // Load time runs out first; aiming starts only on a later call.
    if (mLoadTime > 0.0f) {
        CountDown(&mLoadTime);
        return;
    }
    // Aim time is split into half-minute marks: 65 gives mark 2.
    const int32_t m0 = static_cast<int32_t>(mAimTime) / 30;
    CountDown(&mAimTime);
    mIsMoving = false;
    const WeaponType w = Record().mHeavyWeapon;
    if (mAimTime == 0.0f) {
        mExtraArtilleryMinutes = 0; // the mission fires: its added minutes are spent
        AmmoClass a = kAmmoNone;
        if (AIWantsToFire(&a)) {
            // A record with no volleys set fires 4.
            const int32_t volleys = Record().mVolleys == 0 ? 4 : Record().mVolleys;
            // Every shell spends a main (class 0) round, whatever class the
            // mission asks for: the volley ends when those run out.
            for (int32_t i = 0; i < volleys; ++i) {
                FireArty(a);
                if (mAmmo[kAmmoHE] == 0) break;
            }
        }
        return;
    }
    const int32_t size = w != kWeaponNone ? gWeaponData[w].mArtillerySize : 0;
    // Spotting is possible in mark 0 only before the mission is live, in mark 1 always, and in
    // mark 2 only for artillery size 2 or more.
    if (!((m0 == 0 && !mMissionLive) || m0 == 1 || (m0 == 2 && size >= 2))) return;
    const int32_t m1 = static_cast<int32_t>(mAimTime) / 30;
    Map* map = SideMap();
    const bool nearOwnMark =
        map && map->NearBoreSight(mAreaTargetX, mAreaTargetY, GetAffiliation() == kAllies);
    bool spotted = false;
    // m1 < m0 only when this countdown crossed a mark: 60.5 gives mark 2, and after the countdown
    // 59.x gives mark 1.
    if (m1 < m0) {
        AmmoClass a = kAmmoNone;
        if (mTargetChanged && InGoodOrder() && mOffMapState == 0 &&
            (w == kWeaponNone || gWeaponData[w].mArtilleryMode != 3) && AIWantsToFire(&a) &&
            CanSeeLocation(mAreaTargetX, mAreaTargetY) && !nearOwnMark) {
            // The global flag is raised only around this one shot.
            gFiringSpottingRound = true;
            FireArty(a);
            gFiringSpottingRound = false;
            spotted = true;
        }
    } else if (m0 != 0) {
        return;
    }
    // The first aiming error is drawn once, when the mission goes live past mark 0 with no
    // spotting round fired and no error yet set.
    if (!spotted && !mMissionLive && mTargetChanged && m0 > 0 && mFOErrorX == 0.0f && mFOErrorY == 0.0f &&
        !nearOwnMark)
        SetFOError(false);
    mMissionLive = true;
}

void Infantry::FireArty(AmmoClass a) {
    // The error shifts the aim point only for the Fire call and is removed at once, so mAreaTarget
    // keeps the intended point.
    mAreaTargetX += mFOErrorX;
    mAreaTargetY += mFOErrorY;
    Fire(a, 0);
    mAreaTargetX -= mFOErrorX;
    mAreaTargetY -= mFOErrorY;
    // TickAmmo runs with the unit marked active, and the old flag is put back afterwards.
    const bool active = mActive;
    mActive = true;
    TickAmmo(kAmmoHE);
    mActive = active;
}

void Infantry::SetFOError(bool second) {
    const bool computer = PlayedByComputer();
    int32_t e = mExperience;
    const int32_t bonus = gBattle ? gBattle->mComputerBonus : 0;
    // The computer bonus raises experience, but never above 8.
    if (computer && bonus > 0) e = e + bonus > 8 ? 8 : e + bonus;
    // The radius is 450 at experience 0, 300 at 2, 270 at 3 and 120 at 8.
    const int32_t r = e < 3 ? 450 - 75 * e : 360 - 30 * e;
    const uint32_t span = static_cast<uint32_t>(2 * r + 1);
    auto draw = [&]() {
        const int32_t a = static_cast<int32_t>(RandomPair() % span) - r;
        const int32_t b = static_cast<int32_t>(RandomPair() % span) - r;
        // Taking the smaller of two uniform draws in [−r, r] makes negative errors more likely.
        // The halvings truncate toward zero.
        int32_t v = a < b ? a : b;
        if (computer) v /= 2;
        if (second && RandomFraction() < 0.9) v /= 2;
        return static_cast<float>(v);
    };
    mFOErrorX = draw();
    mFOErrorY = draw();
}
