// An operation's rules on its own values: the strip of the current battle,
// its flags, reinforcements and reserves, its end and its victor.

#include <algorithm>
#include <cmath>
#include <functional>

#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "battle/Reinforcement.h"
#include "battle/UnitList.h"
#include "battle/VictoryFlag.h"
#include "engine/GOLTA.h"
#include "map/Map.h"
#include "units/Unit.h"

namespace {

// The size of one map square, which turns square counts such as mFrontLine and map sizes into the
// metres that positions, flags and mStartLine use.
constexpr float kCampaignOpsSquare = 20.0f;

// Prefers the operation's map and falls back on the current battle's; with neither, every extent
// is 0, so the strip and the map bounds below collapse to zero.
int32_t MapSquares(const Campaign* c, bool alongWidth) {
    const Map* m = c->mMap ? c->mMap : (gBattle ? gBattle->mMap : nullptr);
    if (!m) return 0;
    return alongWidth ? m->mWidth : m->mHeight;
}

// The map's length along the attack in metres: a map 40 squares wide with direction 0 or 2 gives
// 800.
float Extent(const Campaign* c) {
    const bool alongWidth = c->mAttackDirection == 0 || c->mAttackDirection == 2;
    return static_cast<float>(MapSquares(c, alongWidth)) * kCampaignOpsSquare;
}

// The middle of the front-line square in metres: mFrontLine 3 gives 70.
float Front(const Campaign* c) {
    return (static_cast<float>(c->mFrontLine) + 0.5f) * kCampaignOpsSquare;
}

// Vehicles of one arriving group would all stand on the group's point, hull
// in hull, and a move given to them together keeps them so. Each takes the
// nearest place in a line across its facing, every kVehicleGap metres, with
// no other vehicle of the operation within kVehicleClear metres.
constexpr float kVehicleGap = 15.0f;
constexpr float kVehicleClear = 10.0f;

// Tries offsets 0, +15, -15, +30, -30 metres and so on across the facing, skipping any point off
// the map (the upper bounds only count when the map size is known). A spot is taken when a vehicle
// stands within 10 m on both axes, a square box rather than a circle. When all 64 tries fail, x
// and y stay on the group's point.
void FreeVehicleSpot(const Campaign* c, bool acrossX, float* x, float* y) {
    const float width = static_cast<float>(MapSquares(c, true)) * kCampaignOpsSquare;
    const float height = static_cast<float>(MapSquares(c, false)) * kCampaignOpsSquare;
    UnitList* units = c->mUnits;
    for (int32_t n = 0; n < 64; ++n) {
        const float step = static_cast<float>((n + 1) / 2) * kVehicleGap * (n % 2 == 1 ? 1.0f : -1.0f);
        const float cx = acrossX ? *x + step : *x, cy = acrossX ? *y : *y + step;
        if (cx < 0.0f || cy < 0.0f || (width > 0.0f && cx >= width) || (height > 0.0f && cy >= height))
            continue;
        bool taken = false;
        for (int32_t i = 0; units && i < units->GetCount() && !taken; ++i) {
            const Unit* v = units->GetUnit(i);
            taken = v->mUnitType == kUnitVehicle && std::fabs(v->mX - cx) < kVehicleClear &&
                    std::fabs(v->mY - cy) < kVehicleClear;
        }
        if (!taken) {
            *x = cx, *y = cy;
            return;
        }
    }
}

// Sums each fighting unit's value scaled by the share of its men still standing: value 100 with 10
// men and 4 casualties adds 60. Only active, unsurrendered infantry and vehicles of `side` that
// `pick` accepts count; a null list gives 0.
float SideStrength(UnitList* units, Affiliation side, const std::function<bool(Unit*)>& pick) {
    float sum = 0.0f;
    for (int32_t i = 0; units && i < units->GetCount(); ++i) {
        Unit* u = units->GetUnit(i);
        if (u->GetAffiliation() != side || !pick(u)) continue;
        if (u->mUnitType != kUnitInfantry && u->mUnitType != kUnitVehicle) continue;
        if (!u->mActive || u->mSurrendered) continue; // only men and vehicles still fighting
        const int32_t full = u->GetOriginalNrMen();
        if (full <= 0) continue;
        sum += u->GetVPValue(true, kKnowTruth) * static_cast<float>(full - u->mCasualties) /
               static_cast<float>(full);
    }
    return sum;
}

// Whole-number a mod b, 0 when the strip is too narrow to divide.
int32_t SafeMod(uint32_t a, int32_t b) {
    return b > 0 ? static_cast<int32_t>(a % static_cast<uint32_t>(b)) : 0;
}

} // namespace

// Starts from the whole map, converts the front to map coordinates, then centres a strip of
// mSleeveSize on it and clamps it inside. Width 50, direction 2, mFrontLine 10, mSleeveSize 20:
// front 40, w 20, x = clamp(30, 0, 30) = 30. The other axis keeps the whole map.
void Campaign::GetSleeveDimensions(int32_t* x, int32_t* y, int32_t* w, int32_t* h) const {
    const int32_t width = MapSquares(this, true), height = MapSquares(this, false);
    *x = *y = 0;
    *w = width;
    *h = height;
    int32_t front;
    switch (mAttackDirection) {
    case 0:
        front = mFrontLine;
        break;
    case 2:
        front = width - mFrontLine;
        break;
    case 1:
        front = height - mFrontLine;
        break;
    default:
        front = mFrontLine;
        break;
    }
    if (mAttackDirection == 0 || mAttackDirection == 2) {
        *w = std::min(mSleeveSize, width);
        *x = std::clamp(front - *w / 2, 0, std::max(width - *w, 0));
    } else {
        *h = std::min(mSleeveSize, height);
        *y = std::clamp(front - *h / 2, 0, std::max(height - *h, 0));
    }
}

// Battle flags of kinds 2 and 3 are left out; the rest are shifted by the strip's offset to
// operation coordinates. An operation flag at exactly the same position counts as the same flag,
// and anything else is added as a copy.
void Campaign::RetrieveOpFlags() {
    if (!gBattle) return;
    for (int32_t k = 0; k < gBattle->mFlags.GetCount(); ++k) {
        auto* f = static_cast<VictoryFlag*>(gBattle->mFlags.GetObjectA(k));
        if (f->mKind == 2 || f->mKind == 3) continue;
        const float x = f->mX + static_cast<float>(mSleeveOffsetX) * kCampaignOpsSquare;
        const float y = f->mY + static_cast<float>(mSleeveOffsetY) * kCampaignOpsSquare;
        VictoryFlag* taken = nullptr;
        for (int32_t j = 0; j < mOpFlags.GetCount() && !taken; ++j) {
            auto* o = static_cast<VictoryFlag*>(mOpFlags.GetObjectA(j));
            if (o->mX == x && o->mY == y) taken = o;
        }
        // A flag the operation holds already takes the battle's holder, so
        // that the result screen grades the operation by who holds it now.
        if (taken) {
            taken->mNeutral = f->mNeutral;
            taken->mHolderNation = f->mHolderNation;
            continue;
        }
        auto* copy = new VictoryFlag(*f);
        copy->mX = x;
        copy->mY = y;
        mOpFlags.Add(copy);
    }
}

// Waiting groups (arrival turn 0) whose point lies inside the strip, edges included, are set to
// arrive on turn 1 before the base class handles arrivals.
void Campaign::ReinforcementsArrive() {
    int32_t x, y, w, h;
    GetSleeveDimensions(&x, &y, &w, &h);
    for (auto& list : mReinforcements) {
        for (int32_t k = 0; k < list.GetCount(); ++k) {
            auto* r = static_cast<Reinforcement*>(list.GetObjectA(k));
            if (r->mArrivalTurn == 0 && r->mX >= x * kCampaignOpsSquare &&
                r->mX <= (x + w) * kCampaignOpsSquare && r->mY >= y * kCampaignOpsSquare &&
                r->mY <= (y + h) * kCampaignOpsSquare)
                r->mArrivalTurn = 1;
        }
    }
    ScenarioCore::ReinforcementsArrive();
    const Affiliation attacker = mAttacker == 1 ? 1 : 0;
    auto all = [](Unit*) { return true; };
    const float own[2] = {SideStrength(mUnits, 0, all), SideStrength(mUnits, 1, all)};
    const float other = own[1 - attacker];
    // The attacker's strength over the defender's. With no defender strength it is huge, so the
    // attacker never commits by ratio and the defender always does.
    const float ratio = other > 0.0f ? own[attacker] / other : 1e9f;
    static const float kCommit[3][3] = {{1.8f, 2.0f, 1.0f}, {1.4f, 3.0f, 0.75f}, {1.0f, 4.0f, 0.5f}};
    for (Affiliation side = 0; side < 2; ++side) {
        GList& list = mReinforcements[side];
        for (int32_t k = 0; k < list.GetCount(); ++k) {
            auto* r = static_cast<Reinforcement*>(list.GetObjectA(k));
            if (r->mArrivalTurn >= 0) continue;
            // A reserve's arrival turn -1 picks row 0, -2 row 1, and -3 or below row 2.
            const int32_t row = std::min(-1 - r->mArrivalTurn, 2);
            // The attacker commits while the ratio is under the row's first value, the defender
            // while it is above the second. Row 0 with ratio 1.5: the attacker commits, the
            // defender does not.
            bool commits = side == attacker ? ratio < kCommit[row][0] : ratio > kCommit[row][1];
            if (!commits) {
                // A reserve at least three quarters as strong as its side's fighting units may
                // still commit, with the row's third value as the chance. Only this case takes a
                // random draw.
                const float reserve = SideStrength(r->mUnits, side, all);
                if (reserve >= 0.75f * own[side])
                    commits = static_cast<float>(RandomFraction()) < kCommit[row][2];
            }
            if (commits) {
                r->mArrivalTurn = 1;
                r->mChance = 1.0f;
                if (r->Arrive(this)) list.DeleteIndex(k, true);
            }
            break; // the first reserve of the side only
        }
    }
}

// The group's point is drawn within the rear end of its strip. The first unit's side picks the
// end, and both draws are always taken, r1 then r2.
void Campaign::OneReinforcementArrives(Reinforcement* reinforcement) {
    if (!reinforcement || reinforcement->mUnits->GetCount() == 0) return;
    int32_t x, y, w, h;
    GetSleeveDimensions(&x, &y, &w, &h);
    // Each side's groups come in at its own rear end of the strip.
    const int32_t d = ArrivalRow(reinforcement->mUnits->GetUnit(0)->GetAffiliation());
    const uint32_t r1 = RandomPair();
    const uint32_t r2 = RandomPair();
    int32_t column, row;
    float facing;
    // A strip narrower than two squares leaves no room to spread the point.
    switch (d) {
    case 0:
        // Across the strip the point lies in its middle half: x 10 and w 20 with r1 % 10 = 3 give
        // column 18. Along the attack it lies 5 to 14 squares in from that end.
        column = x + w / 4 + SafeMod(r1, w / 2), row = y + h - 5 - SafeMod(r2, 10), facing = 270.0f;
        break;
    case 1:
        column = x + w / 4 + SafeMod(r1, w / 2), row = y + 5 + SafeMod(r2, 10), facing = 90.0f;
        break;
    case 2:
        column = x + w - 5 - SafeMod(r2, 10), row = y + h / 4 + SafeMod(r1, h / 2), facing = 180.0f;
        break;
    default:
        column = x + 5 + SafeMod(r2, 10), row = y + h / 4 + SafeMod(r1, h / 2), facing = 0.0f;
        break;
    }
    const float px = static_cast<float>(column) * kCampaignOpsSquare,
                py = static_cast<float>(row) * kCampaignOpsSquare;
    const bool acrossX = d == 0 || d == 1; // the group faces north or south
    // Units join mUnits one at a time, so each vehicle's spot search sees the vehicles of its
    // group already placed.
    for (int32_t i = 0; i < reinforcement->mUnits->GetCount(); ++i) {
        Unit* u = reinforcement->mUnits->GetUnit(i);
        u->mOperationStatus = u->IsAxis() ? 4 : 1;
        u->mHeading = facing;
        float ux = px, uy = py;
        if (u->mUnitType == kUnitVehicle) FreeVehicleSpot(this, acrossX, &ux, &uy);
        u->PlopDown(ux, uy, true, false, false);
        mUnits->Add(u);
        mReinforcementsArrived[u->GetAffiliation()] = true;
    }
}

// Reached once the front is no short of the map's extent less 0.7 of mStartLine. With 800 m and a
// start line of 200, the mark is 660: mFrontLine 32 (650 m) falls short, 33 (670 m) reaches it.
bool Campaign::AttackerReachedObjective() const {
    return !(Front(this) < Extent(this) - static_cast<float>(mStartLine) * 0.7f);
}

// From turn 2 the operation ends when the front falls back to 0.7 of mStartLine or nearer. Outside
// points operations it also ends when the attacker reaches the objective.
bool Campaign::Over() {
    if (mTurn >= 2) {
        if (static_cast<float>(mStartLine) * 0.7f >= Front(this)) return true;
        if (mOperationType != 2 && AttackerReachedObjective()) return true;
    }
    return ScenarioCore::Over();
}

int32_t Campaign::ComputeVictor() const {
    // Surrender results are returned already in the Allied-positive sign, skipping the flip at the
    // end.
    if (gBattle && gBattle->mSurrenderState[0] == 2) return 4;
    if (gBattle && gBattle->mSurrenderState[1] == 2) return -4;
    const Affiliation attacker = mAttacker == 1 ? 1 : 0;
    const float F = Front(this);
    int32_t grade;
    // `grade` is first reckoned for the attacker. A front pushed back to 0.7 of mStartLine is the
    // attacker's worst grade.
    if (!(static_cast<float>(mStartLine) * 0.7f < F)) {
        grade = -4;
    } else if (mOperationType == 2) {
        float score[2];
        for (Affiliation s = 0; s < 2; ++s) {
            // Losses weigh 2 and 4 per count, and the attacker's own score is scaled by
            // mAttackerScoreFactor percent.
            const float weight = s == attacker ? static_cast<float>(mAttackerScoreFactor) * 0.01f : 1.0f;
            score[s] = 2.0f * mSideLosses[s][0] + 4.0f * mSideLosses[s][1] +
                       static_cast<float>(mSideScore[s]) * weight;
        }
        int32_t balance = 0;
        for (int32_t k = 0; k < mOpFlags.GetCount(); ++k) {
            auto* f = static_cast<VictoryFlag*>(mOpFlags.GetObjectA(k));
            // Each held flag adds 1 for a holder nation below 2 and takes 1 otherwise. The sum is
            // negated when side 1 attacks, so it is read for the attacker, and each flag then
            // moves 300 points between the scores.
            if (!f->mNeutral) balance += f->mHolderNation < 2 ? 1 : -1;
        }
        if (attacker == 1) balance = -balance;
        score[attacker] += 300.0f * static_cast<float>(balance);
        score[1 - attacker] -= 300.0f * static_cast<float>(balance);
        const float low = std::min(score[0], score[1]);
        // Raises both scores so the lower is 1, keeping the ratio finite and positive: -50 and 100
        // become 1 and 151.
        if (low < 1.0f) {
            score[0] += 1.0f - low;
            score[1] += 1.0f - low;
        }
        // The attacker's share against the bands: ratio 1.0 grades 0, 2.0 grades 2, 0.4 grades -3.
        const float ratio = score[attacker] / score[1 - attacker];
        if (ratio <= 0.333f)
            grade = -4;
        else if (ratio <= 0.444f)
            grade = -3;
        else if (ratio <= 0.625f)
            grade = -2;
        else if (ratio <= 0.87f)
            grade = -1;
        else if (ratio < 1.15f)
            grade = 0;
        else if (ratio < 1.6f)
            grade = 1;
        else if (ratio < 2.25f)
            grade = 2;
        else if (ratio < 3.0f)
            grade = 3;
        else
            grade = 4;
    } else if (AttackerReachedObjective()) {
        // The sooner the objective fell, the better: turn 6 of 12 (0.5) grades 4, turn 10 of 12
        // (0.83) grades 2.
        const float r = mLastTurn > 0 ? static_cast<float>(mTurn) / static_cast<float>(mLastTurn) : 1.0f;
        grade = r <= 0.51f ? 4 : (r <= 0.67f ? 3 : (r <= 0.85f ? 2 : 1));
    } else {
        const float span = Extent(this) - 2.0f * static_cast<float>(mStartLine);
        const float p = span != 0.0f ? (F - static_cast<float>(mStartLine)) / span * 100.0f : 0.0f;
        grade = p <= 45.0f ? -4 : (p <= 60.0f ? -3 : (p <= 75.0f ? -2 : (p <= 90.0f ? -1 : 0)));
    }
    // Turns the attacker's grade into the Allied-positive sign.
    return mAttacker == 1 ? grade : -grade;
}
