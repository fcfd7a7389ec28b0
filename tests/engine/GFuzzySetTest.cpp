/*
 * Tests GFuzzySet, a set of small integer labels with memberships of at most eleven members. The
 * tests cover combining the receiver with an argument set through a rule, given as a function or
 * as a flat table, into an output set. They also check resolving a set to one number by a
 * membership-weighted mean and building memberships from trapezoid terms. Together they pin down
 * member order, summing of repeated labels, the member limit and the exact float results of the
 * slopes.
 */
#include <gtest/gtest.h>

#include "engine/GFuzzySet.h"

namespace {
// Rule whose label is the plain sum of the two labels, kept as int8_t.
int8_t SumRule(int8_t a, int8_t b) {
    return static_cast<int8_t>(a + b);
}
// Puts the receiver's label in the tens and the argument's in the units, so every pair of labels
// 0..3 yields its own result.
int8_t FirstRule(int8_t a, int8_t b) {
    return static_cast<int8_t>(a * 10 + b);
}
} // namespace

TEST(FuzzySet, CombineMultipliesSumsAndOrdersByArgumentFirst) {
    GFuzzySet x, a, out;
    x.AddMember(0, 0.5f);
    x.AddMember(1, 1.0f);
    a.AddMember(1, 0.4f);
    a.AddMember(2, 0.0f); // skipped: not above 0
    a.AddMember(0, 0.8f);
    // The output starts with a stale label 9, which must be gone afterwards, so combining clears
    // the output before filling it.
    out.AddMember(9, 1.0f); // replaced completely

    x.CombineThroughFAM(SumRule, &a, &out);
    // a's member 1 first: labels 1+0=1 (0.2), 1+1=2 (0.4); then a's 0: 0 (0.4), 1 (+0.8).
    ASSERT_EQ(out.GetCount(), 3);
    EXPECT_EQ(out.GetLabel(0), 1);
    EXPECT_FLOAT_EQ(out.GetMembership(0), 0.5f * 0.4f + 1.0f * 0.8f);
    EXPECT_EQ(out.GetLabel(1), 2);
    EXPECT_FLOAT_EQ(out.GetMembership(1), 0.4f);
    EXPECT_EQ(out.GetLabel(2), 0);
    EXPECT_FLOAT_EQ(out.GetMembership(2), 0.4f);

    // Memberships are summed without a cap.
    GFuzzySet sum;
    // All four pairs map to label 4, so its products 0.25, 0.5, 0.5 and 1.0 add to 2.25, above 1.
    x.CombineThroughFAM([](int8_t, int8_t) -> int8_t { return 4; }, &x, &sum);
    ASSERT_EQ(sum.GetCount(), 1);
    EXPECT_FLOAT_EQ(sum.GetMembership(0), 0.25f + 0.5f + 0.5f + 1.0f);
}

TEST(FuzzySet, CombineIntoItsOwnArgumentAndThroughATable) {
    // rule(a, b) = T[b * W + a]: rows from the receiver, columns from the argument.
    const int8_t table[] = {0, 1, 2,  //
                            3, 4, 5}; // W = 3
    GFuzzySet x, a;
    x.AddMember(1, 1.0f);
    a.AddMember(2, 0.5f);
    a.AddMember(0, 1.0f);
    // The receiver label 1 with argument label 2 reads T[1 * 3 + 2] = 5, and with argument label 0
    // reads T[3] = 3. Writing into the argument itself still gives both results with their
    // memberships, so all of its members are read before it is overwritten.
    x.CombineThroughFAM(table, 3, &a, &a);
    ASSERT_EQ(a.GetCount(), 2);
    EXPECT_EQ(a.GetLabel(0), 5);
    EXPECT_FLOAT_EQ(a.GetMembership(0), 0.5f);
    EXPECT_EQ(a.GetLabel(1), 3);
    EXPECT_FLOAT_EQ(a.GetMembership(1), 1.0f);
}

TEST(FuzzySet, CombineDropsNewLabelsBeyondEleven) {
    GFuzzySet x, a, out;
    for (int8_t i = 0; i < 4; ++i)
        x.AddMember(i, 1.0f);
    for (int8_t i = 0; i < 4; ++i)
        a.AddMember(i, 1.0f);
    // The outer loop runs over the argument's members, so the first eleven labels are 0, 10, 20,
    // 30, 1, 11, 21, 31, 2, 12, 22. The remaining five are dropped.
    x.CombineThroughFAM(FirstRule, &a, &out); // 16 distinct labels
    ASSERT_EQ(out.GetCount(), GFuzzySet::kMaxMembers);
    EXPECT_EQ(out.GetLabel(10), 22);
}

TEST(FuzzySet, ResolveAndTotals) {
    GFuzzySet s;
    EXPECT_FLOAT_EQ(s.GetTotalMembership(), 0.0f);
    // With no members both forms of resolving return 0 rather than dividing by a zero total.
    EXPECT_FLOAT_EQ(s.Resolve(), 0.0f); // empty set: 0 instead of a division by zero
    const float weights[] = {10.0f, 20.0f, 30.0f};
    EXPECT_FLOAT_EQ(s.ResolveWeighted(weights), 0.0f);

    s.AddMember(0, 0.5f);
    s.AddMember(2, 1.5f);
    EXPECT_FLOAT_EQ(s.GetTotalMembership(), 2.0f);
    EXPECT_FLOAT_EQ(s.Resolve(), (0 * 0.5f + 2 * 1.5f) / 2.0f);
    // Each label indexes the weight table, so labels 0 and 2 take 10 and 30: (5 + 45) / 2 = 25.
    EXPECT_FLOAT_EQ(s.ResolveWeighted(weights), (10.0f * 0.5f + 30.0f * 1.5f) / 2.0f);
}

TEST(FuzzySet, AddAndSetFullRespectTheElevenMemberLimit) {
    GFuzzySet s;
    s.AddMember(3, 0.25f);
    // SetFull on a label already present raises it to 1 in place rather than adding a second
    // member.
    s.SetFull(3);
    EXPECT_EQ(s.GetCount(), 1);
    EXPECT_FLOAT_EQ(s.GetMembership(0), 1.0f);
    for (int8_t i = 4; i < 14; ++i)
        EXPECT_TRUE(s.AddMember(i, 0.5f));
    // Labels 3 to 13 already fill all eleven places, so a twelfth add reports false.
    EXPECT_FALSE(s.AddMember(20, 0.5f));
    // SetFull on a new label in a full set is ignored, and an absent label reads as membership 0.
    s.SetFull(21);
    EXPECT_EQ(s.GetCount(), GFuzzySet::kMaxMembers);
    EXPECT_FLOAT_EQ(s.GetMembershipOf(21), 0.0f);
}

// A membership on a slope is the distance into it divided by the slope's
// width, rounded once: 0.75 into a rise of 15 is 0.75 / 15, not 0.75 times
// a factor 1/15 rounded first, which differs in its last bit.
TEST(FuzzySet, TrapezoidSlopesDivideByTheirWidth) {
    struct Case {
        float x, a, b, c, d, expected;
    };
    // The second case rises from 3 to 50, so 5.25 lies 2.25 into a width of 47. The third falls
    // from 50 to 200, so 83.75 gives 1 - 33.75 / 150.
    for (const Case& k : {Case{0.75f, 0.0f, 15.0f, 15.0f, 35.0f, 0.75f / 15.0f},
                          Case{5.25f, 3.0f, 50.0f, 50.0f, 200.0f, 2.25f / 47.0f},
                          Case{83.75f, 3.0f, 50.0f, 50.0f, 200.0f, 1.0f - 33.75f / 150.0f}}) {
        GFuzzySet s;
        ASSERT_TRUE(s.AddTrapezoid(0, k.x, k.a, k.b, k.c, k.d));
        // Exact equality rather than EXPECT_FLOAT_EQ, because the two ways of computing differ
        // only in the last bit.
        EXPECT_EQ(s.GetMembership(0), k.expected) << k.x;
    }
    EXPECT_NE(0.75f * (1.0f / 15.0f), 0.75f / 15.0f); // the case tells the two apart
}

TEST(FuzzySet, TrapezoidTermsAreStrictAtTheOuterCorners) {
    GFuzzySet s;
    // A value on an outer corner has membership 0, so the term is rejected and no member is added.
    EXPECT_FALSE(s.AddTrapezoid(0, 0.0f, 0.0f, 2.0f, 4.0f, 6.0f)); // x == a
    EXPECT_FALSE(s.AddTrapezoid(0, 6.0f, 0.0f, 2.0f, 4.0f, 6.0f)); // x == d
    EXPECT_TRUE(s.AddTrapezoid(0, 1.0f, 0.0f, 2.0f, 4.0f, 6.0f));
    EXPECT_TRUE(s.AddTrapezoid(1, 3.0f, 0.0f, 2.0f, 4.0f, 6.0f));
    // On the falling side from 4 to 6, 5.5 gives 1 - 1.5 / 2 = 0.25.
    EXPECT_TRUE(s.AddTrapezoid(2, 5.5f, 0.0f, 2.0f, 4.0f, 6.0f));
    EXPECT_FLOAT_EQ(s.GetMembership(0), 0.5f);
    EXPECT_FLOAT_EQ(s.GetMembership(1), 1.0f);
    EXPECT_FLOAT_EQ(s.GetMembership(2), 0.25f);

    GFuzzySet shoulders;
    // The far and near constants push the outer corners out of reach, so -50 lies on the flat top
    // of a left shoulder and 50 on a right one.
    EXPECT_TRUE(shoulders.AddTrapezoid(0, -50.0f, GFuzzySet::kFarLow, GFuzzySet::kNearLow, 0.0f, 10.0f));
    EXPECT_TRUE(shoulders.AddTrapezoid(1, 50.0f, 0.0f, 10.0f, GFuzzySet::kNearHigh, GFuzzySet::kFarHigh));
    EXPECT_FLOAT_EQ(shoulders.GetMembership(0), 1.0f);
    EXPECT_FLOAT_EQ(shoulders.GetMembership(1), 1.0f);
}
