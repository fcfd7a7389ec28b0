#pragma once
// A target taken for a moment: a burst of a vehicle's machine guns, a
// hand-held rocket, a demolition charge, the hit chance the sight line
// shows. For as long as the swap lives the unit holds the other target with
// what any new target starts with: no shots at it, no dead mark, and the
// ranging level kept for it when it is the last replay's target, else none.
// When the swap ends the held target comes back with its area flag, dead
// mark, shot count and ranging level. A swap to the target the unit already
// holds changes nothing, and what the shot did to that target stands.
// docs/unit-rules.md, "What belongs to a target", lists the fields.

#include <cstdint>

#include "units/Unit.h"

class TargetSwap {
public:
    TargetSwap(Unit& unit, Unit* target)
        : mUnit(unit), mHeld(unit.mTarget), mArea(unit.mAreaTarget), mDead(unit.mTargetDead),
          mShots(unit.mShotsAtTarget), mLevel(unit.mAcquisition), mSwapped(target != unit.mTarget) {
        if (!mSwapped) return;
        unit.mTarget = target;
        unit.mTargetDead = false;
        unit.mShotsAtTarget = 0;
        unit.mAcquisition = target && target == unit.mPreviousTarget ? unit.mLastAcquisition : 0;
    }
    // The area flag is the caller's to set for the moment; it is put back
    // whether or not the target changed.
    ~TargetSwap() {
        mUnit.mAreaTarget = mArea;
        if (!mSwapped) return;
        mUnit.mTarget = mHeld;
        mUnit.mTargetDead = mDead;
        mUnit.mShotsAtTarget = mShots;
        mUnit.mAcquisition = mLevel;
    }
    TargetSwap(const TargetSwap&) = delete;
    TargetSwap& operator=(const TargetSwap&) = delete;

private:
    Unit& mUnit;
    Unit* mHeld;
    bool mArea;
    bool mDead;
    int16_t mShots;
    int16_t mLevel;
    bool mSwapped;
};
