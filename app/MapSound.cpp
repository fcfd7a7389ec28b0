// The map's sounds: playing a recorded sound packet, the engine loops of
// vehicles and the camera shake of nearby blasts.
#include "app/MapSound.h"

#include <cmath>

#include "battle/ActionPacket.h"
#include "battle/Battle.h"
#include "battle/BattleHost.h"
#include "draw/DrawSettings.h"
#include "engine/GGroup.h"
#include "map/Map.h"
#include "units/Unit.h"

namespace {

// Bit in the packet's sound flags that makes PlaySoundEffect build a repeating MapSoundLoop
// instead of a one-shot MapSound.
constexpr uint8_t kLoopFlag = 0x04;
// ShakeAtDistance returns zero below this, so a 0.04 result at any distance shakes nothing.
constexpr float kShakeThreshold = 0.05f;
// Up to this distance a blast shakes at full strength; beyond it the strength falls as (30 /
// distance) ^ 1.2, so at 60 the factor is 0.5 ^ 1.2, about 0.435.
constexpr float kFullShakeDistance = 30.0f;

// Reads exactly three floats, so the pointer must reach at least three; true only when all three
// are finite.
bool Finite3(const float* p) {
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Where a unit sounds from: its place as the player sees it, contact or
// none; false only for a place that is no number.
bool UnitPoint(Unit* unit, float* x, float* y, float* z) {
    // A null unit gives false and leaves the three outputs as the caller set them.
    if (!unit) return false;
    unit->GetApparentLocation(x, y, z);
    return std::isfinite(*x) && std::isfinite(*y) && std::isfinite(*z);
}

// The draw side calls these three adapters through gDrawHooks with plain GObject pointers, so each
// must only be handed objects of the type it casts to.
bool SoundComplete(GObject* sound) {
    return static_cast<GVirtualSound*>(sound)->IsComplete();
}

void SoundUpdate(GObject* sound) {
    static_cast<MapSound*>(sound)->Update();
}

void LoopUpdate(GObject* loop) {
    static_cast<MapSoundLoop*>(loop)->Update();
}

// Falls back to side 0 without a battle; a viewing side of 2 is read as side 0, any other value
// passes through unchanged.
Affiliation PerceivingSide() {
    const Affiliation side = gBattle ? gBattle->Host()->ViewingSide() : 0;
    return side == 2 ? 0 : side;
}

} // namespace

// Hearing distance for ISound3D, keyed on the unconverted sound class: class 14 gives 600, and any
// class not listed, for example 5, gives 200.
float SoundClassDistance(int32_t soundClass) {
    switch (soundClass) {
    case 0:
        return 150.0f;
    case 1:
        return 80.0f;
    case 2:
        return 100.0f;
    case 3:
        return 70.0f;
    case 4:
        return 65.0f;
    case 9:
        return 110.0f;
    case 14:
        return 600.0f;
    case 22:
        return 1000.0f;
    default:
        return 200.0f;
    }
}

// Only loops with these two active priorities count as a unit's engine sound in
// RemoveUnitEngineSound.
bool IsEnginePriority(int32_t activePriority) {
    return activePriority == 3 || activePriority == 14;
}

// Non-finite input shakes nothing; strength 1 gives 1 at 20 and about 0.435 at 60.
float ShakeAtDistance(float strength, float distance) {
    if (!std::isfinite(strength) || !std::isfinite(distance)) return 0.0f;
    const float factor =
        distance <= kFullShakeDistance ? 1.0f : std::pow(kFullShakeDistance / distance, 1.2f);
    const float value = factor * strength;
    return value >= kShakeThreshold ? value : 0.0f;
}

// Runs on each played packet, so the hooks are in place before the first sound joins a group;
// repeated calls rewrite the same three pointers.
void InstallMapSoundHooks() {
    gDrawHooks.soundComplete = SoundComplete;
    gDrawHooks.soundUpdate = SoundUpdate;
    gDrawHooks.loopUpdate = LoopUpdate;
}

// ---------------------------------------------------------------- MapSound

void MapSound::IMapSound(int32_t id, int32_t soundClass, Unit* unit) {
    // The converted priority sets both the priority and the instance limit, while the distance
    // comes from the raw class.
    const int32_t active = ConvertToActivePriority(soundClass);
    ISound3D(id, active, SoundClassDistance(soundClass), MyInstanceLimit(active));
    mUnit = unit;
    // Placing the sound before Play makes it start at its true position rather than at the stored
    // point.
    Update();
    Play();
}

void MapSound::IMapSound(int32_t id, int32_t soundClass, float x, float y, float z) {
    const int32_t active = ConvertToActivePriority(soundClass);
    ISound3D(id, active, SoundClassDistance(soundClass), MyInstanceLimit(active));
    mUnit = nullptr;
    mX = x;
    mY = y;
    mZ = z;
    Update();
    Play();
}

void MapSound::Update() {
    float x = mX, y = mY, z = mZ;
    if (mUnit) {
        // A unit whose apparent place is not finite leaves the sound where it last was, because
        // Set is skipped.
        if (!UnitPoint(mUnit, &x, &y, &z)) return;
        // Aircraft are heard from far above, not from their drawn height.
        if (mUnit->mUnitType == kUnitAirplane) z = -500.0f;
    }
    Set(x, y, z);
}

// ------------------------------------------------------------ MapSoundLoop

void MapSoundLoop::IMapSoundLoop(int32_t id, int32_t soundClass, Unit* unit) {
    const int32_t active = ConvertToActivePriority(soundClass);
    ISound3DLoop(id, active, SoundClassDistance(soundClass), MyInstanceLimit(active));
    mUnit = unit;
    Update();
    Play();
}

void MapSoundLoop::IMapSoundLoop(int32_t id, int32_t soundClass, float x, float y, float z) {
    const int32_t active = ConvertToActivePriority(soundClass);
    ISound3DLoop(id, active, SoundClassDistance(soundClass), MyInstanceLimit(active));
    mUnit = nullptr;
    mX = x;
    mY = y;
    mZ = z;
    Update();
    Play();
}

// Same as MapSound::Update without the aircraft height override.
void MapSoundLoop::Update() {
    float x = mX, y = mY, z = mZ;
    if (mUnit && !UnitPoint(mUnit, &x, &y, &z)) return;
    Set(x, y, z);
}

// --------------------------------------------------------------------- Map

void Map::PlaySoundEffect(ActionPacket* packet) {
    // Both groups are needed because a packet may end up in either one.
    if (!packet || !mSounds || !mSoundLoops) return;
    InstallMapSoundHooks();
    // The viewing side picks which of the packet's recorded points and which camera focus are
    // used.
    const Affiliation side = PerceivingSide();
    const float* point = packet->mPoint[side];
    Unit* unit = packet->mSource;
    // A unit that is gone plays nothing of its own.
    if (unit && !unit->mActive) unit = nullptr;
    // Without a live unit the recorded point is the only place to sound from, so a non-finite
    // point plays nothing.
    if (!unit && !Finite3(point)) return;
    const int32_t soundClass = packet->mPriority;
    if (packet->mSoundFlags & kLoopFlag) {
        // A new loop for a unit first drops that unit's engine loops, so each vehicle keeps at
        // most one loop of engine priority from this path.
        if (unit) RemoveUnitEngineSound(unit);
        auto* loop = new MapSoundLoop;
        if (unit)
            loop->IMapSoundLoop(packet->mSoundNumber, soundClass, unit);
        else
            loop->IMapSoundLoop(packet->mSoundNumber, soundClass, point[0], point[1], point[2]);
        mSoundLoops->Add(loop);
        return;
    }
    auto* sound = new MapSound;
    if (unit)
        sound->IMapSound(packet->mSoundNumber, soundClass, unit);
    else
        sound->IMapSound(packet->mSoundNumber, soundClass, point[0], point[1], point[2]);
    mSounds->Add(sound);

    // Shake is measured from the recorded point even when the sound follows a unit, and only for
    // one-shot sounds.
    if (CurrentDrawSettings().mCameraShake == 0 || !Finite3(point)) return;
    // From the camera point: the focus in the plane, at the eye's height of
    // the last frame; a non-finite height shakes nothing.
    const float cx = mCameraX[side], cy = mCameraY[side], cz = mCameraZ;
    const float dx = point[0] - cx, dy = point[1] - cy, dz = point[2] - cz;
    const float value = ShakeAtDistance(packet->mSoundParam, std::sqrt(dx * dx + dy * dy + dz * dz));
    // Several blasts in one frame keep only the strongest shake; a weaker one never lowers it.
    if (value > 0.0f && value > mShake) mShake = value;
}

void Map::RemoveUnitEngineSound(Unit* unit) {
    if (!unit || unit->mUnitType != kUnitVehicle || !mSoundLoops) return;
    // Walks from the last entry down, so an entry taken out of the group leaves the indices still
    // to visit in place.
    for (int32_t i = mSoundLoops->GetCount() - 1; i >= 0; --i) {
        auto* loop = static_cast<MapSoundLoop*>(mSoundLoops->GetObjectA(i));
        if (loop && loop->mUnit == unit && IsEnginePriority(loop->GetPriority())) {
            mSoundLoops->Delete(loop, true);
        }
    }
}
