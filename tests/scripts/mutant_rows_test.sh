#!/bin/sh
# The rows scripts/mutant-rows writes for a sample change of tools and game
# code: one for each condition on each added line and for each slip of a
# member (another member of its class and type read, an accumulation made an
# assignment, a sign, another object of the class, a member's write
# dropped; a table's number changed, a guard made a temporary, an index not
# stepped back after an erase, a chained assignment's target left out, a
# named constant for its neighbour), none for comments, strings, template arguments, tests or lines
# the change did not add.
set -eu
rows=$(cd "$(dirname "$0")/../../scripts" && pwd)/mutant-rows
repo=$(mktemp -d "${TMPDIR:-/tmp}/dm-mutant-rows-XXXXXX")
trap 'rm -rf "$repo"' EXIT
cd "$repo"
git init -q .
git config user.email t@example.org
git config user.name test
mkdir -p tools/scenarios tests/scenarios
cat > tools/scenarios/Pick.cpp <<'CPP'
int Pick(int a, int b) {
    if (a > b) return a;
    return b;
}
CPP
echo 'int x = 1;' > tests/scenarios/pick_test.cpp
mkdir -p units
cat > units/Gun.h <<'CPP'
class Gun {
public:
    void Fire(Gun* other);
    float mAimClock = 0.0f;
    float mLoadClock = 0.0f;
    int32_t mShots = 0;
    bool mFired = false;
};
class Hold {
public:
    Hold(Gun& g, Gun* other);
    ~Hold();
    Hold(const Hold&) = delete;
};
using Kind = int;
constexpr Kind kKindA = 0;
constexpr Kind kKindB = 1;
constexpr Kind kKindC = 2;
CPP
echo '#include "Gun.h"' > units/Gun.cpp
git add . && git commit -qm base && base=$(git rev-parse HEAD)
cat >> units/Gun.cpp <<'CPP'
void Gun::Fire(Gun* other) {
    mShots += 2;
    other->mFired = true;
    const float wait = mAimClock + mLoadClock;
    Show(-wait);
    mLoadClock = wait;
}
constexpr float kShares[] = {0.25f, 2.5f};
void Gun::Clear(List* list) {
    Hold hold(*this, nullptr);
    for (int i = 0; i < list->Count(); ++i)
        if (list->At(i) == kKindB) list->DeleteIndex(i--);
    mAimClock = mLoadClock = 0.0f;
}
CPP
cat > tools/scenarios/Pick.cpp <<'CPP'
int Pick(int a, int b, bool far) {
    if (a > b) return a;
    if (a < 3 && !far) return b; // a < 3 || far
    for (int i = 0; i < 2; ++i) {
        if (i == b) continue;
        if (i == b) continue;
    }
    const char* s = "x < y && z";
    if (static_cast<int>(far) >= a) {
        b = Distance(a, b) * (a - b) + a - b;
    }
    return b;
}
CPP
echo 'int y = 2 < 3;' >> tests/scenarios/pick_test.cpp
git commit -qam change
python3 "$rows" --root . "$base" > got
cat > want <<'ROWS'
# Rows made from BASE..HEAD
@ BASE Pick.cpp:3 flip 1 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- if (a < 3 && !far) return b; // a < 3 || far
+ if (a >= 3 && !far) return b; // a < 3 || far
@ BASE Pick.cpp:3 bound 1 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- if (a < 3 && !far) return b; // a < 3 || far
+ if (a <= 3 && !far) return b; // a < 3 || far
@ BASE Pick.cpp:3 flip 2 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- if (a < 3 && !far) return b; // a < 3 || far
+ if (a < 3 && far) return b; // a < 3 || far
@ BASE Pick.cpp:3 andor 1 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- if (a < 3 && !far) return b; // a < 3 || far
+ if (a < 3 || !far) return b; // a < 3 || far
@ BASE Pick.cpp:3 guard 1 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- if (a < 3 && !far) return b; // a < 3 || far
+ if (false) return b; // a < 3 || far
@ BASE Pick.cpp:4 flip 1 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- for (int i = 0; i < 2; ++i) {
+ for (int i = 0; i >= 2; ++i) {
@ BASE Pick.cpp:4 bound 1 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- for (int i = 0; i < 2; ++i) {
+ for (int i = 0; i <= 2; ++i) {
@ BASE Pick.cpp:5 flip 1 | tools/scenarios/Pick.cpp#1 | ^scenarios_[0-7]$
- if (i == b) continue;
+ if (i != b) continue;
@ BASE Pick.cpp:5 guard 1 | tools/scenarios/Pick.cpp#1 | ^scenarios_[0-7]$
- if (i == b) continue;
+ if (false) continue;
@ BASE Pick.cpp:6 flip 1 | tools/scenarios/Pick.cpp#2 | ^scenarios_[0-7]$
- if (i == b) continue;
+ if (i != b) continue;
@ BASE Pick.cpp:6 guard 1 | tools/scenarios/Pick.cpp#2 | ^scenarios_[0-7]$
- if (i == b) continue;
+ if (false) continue;
@ BASE Pick.cpp:9 flip 1 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- if (static_cast<int>(far) >= a) {
+ if (static_cast<int>(far) < a) {
@ BASE Pick.cpp:9 bound 1 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- if (static_cast<int>(far) >= a) {
+ if (static_cast<int>(far) > a) {
@ BASE Pick.cpp:9 guard 1 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- if (static_cast<int>(far) >= a) {
+ if (true) {
@ BASE Pick.cpp:10 swap 1 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- b = Distance(a, b) * (a - b) + a - b;
+ b = Distance(b, a) * (a - b) + a - b;
@ BASE Pick.cpp:10 swap 2 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- b = Distance(a, b) * (a - b) + a - b;
+ b = Distance(a, b) * (b - a) + a - b;
@ BASE Pick.cpp:10 accum 1 | tools/scenarios/Pick.cpp | ^scenarios_[0-7]$
- b = Distance(a, b) * (a - b) + a - b;
+ b = a - b;
@ BASE Gun.cpp:3 accum 1 | units/Gun.cpp | ^units$
- mShots += 2;
+ mShots = 2;
@ BASE Gun.cpp:3 object 1 | units/Gun.cpp | ^units$
- mShots += 2;
+ other->mShots += 2;
@ BASE Gun.cpp:3 drop 1 | units/Gun.cpp | ^units$
- mShots += 2;
+ ;
@ BASE Gun.cpp:4 object 1 | units/Gun.cpp | ^units$
- other->mFired = true;
+ this->mFired = true;
@ BASE Gun.cpp:4 drop 1 | units/Gun.cpp | ^units$
- other->mFired = true;
+ ;
@ BASE Gun.cpp:5 field 1 | units/Gun.cpp | ^units$
- const float wait = mAimClock + mLoadClock;
+ const float wait = mLoadClock + mLoadClock;
@ BASE Gun.cpp:5 field 2 | units/Gun.cpp | ^units$
- const float wait = mAimClock + mLoadClock;
+ const float wait = mAimClock + mAimClock;
@ BASE Gun.cpp:5 accum 1 | units/Gun.cpp | ^units$
- const float wait = mAimClock + mLoadClock;
+ const float wait = mLoadClock;
@ BASE Gun.cpp:5 object 1 | units/Gun.cpp | ^units$
- const float wait = mAimClock + mLoadClock;
+ const float wait = other->mAimClock + mLoadClock;
@ BASE Gun.cpp:5 object 2 | units/Gun.cpp | ^units$
- const float wait = mAimClock + mLoadClock;
+ const float wait = mAimClock + other->mLoadClock;
@ BASE Gun.cpp:6 sign 1 | units/Gun.cpp | ^units$
- Show(-wait);
+ Show(wait);
@ BASE Gun.cpp:7 sign 1 | units/Gun.cpp | ^units$
- mLoadClock = wait;
+ mLoadClock = -wait;
@ BASE Gun.cpp:7 object 1 | units/Gun.cpp | ^units$
- mLoadClock = wait;
+ other->mLoadClock = wait;
@ BASE Gun.cpp:7 drop 1 | units/Gun.cpp | ^units$
- mLoadClock = wait;
+ ;
@ BASE Gun.cpp:9 const 1 | units/Gun.cpp | ^units$
- constexpr float kShares[] = {0.25f, 2.5f};
+ constexpr float kShares[] = {0.26f, 2.5f};
@ BASE Gun.cpp:9 const 2 | units/Gun.cpp | ^units$
- constexpr float kShares[] = {0.25f, 2.5f};
+ constexpr float kShares[] = {0.25f, 2.6f};
@ BASE Gun.cpp:11 temp 1 | units/Gun.cpp | ^units$
- Hold hold(*this, nullptr);
+ Hold(*this, nullptr);
@ BASE Gun.cpp:12 flip 1 | units/Gun.cpp | ^units$
- for (int i = 0; i < list->Count(); ++i)
+ for (int i = 0; i >= list->Count(); ++i)
@ BASE Gun.cpp:12 bound 1 | units/Gun.cpp | ^units$
- for (int i = 0; i < list->Count(); ++i)
+ for (int i = 0; i <= list->Count(); ++i)
@ BASE Gun.cpp:13 flip 1 | units/Gun.cpp | ^units$
- if (list->At(i) == kKindB) list->DeleteIndex(i--);
+ if (list->At(i) != kKindB) list->DeleteIndex(i--);
@ BASE Gun.cpp:13 guard 1 | units/Gun.cpp | ^units$
- if (list->At(i) == kKindB) list->DeleteIndex(i--);
+ if (true) list->DeleteIndex(i--);
@ BASE Gun.cpp:13 erase 1 | units/Gun.cpp | ^units$
- if (list->At(i) == kKindB) list->DeleteIndex(i--);
+ if (list->At(i) == kKindB) list->DeleteIndex(i);
@ BASE Gun.cpp:13 enum 1 | units/Gun.cpp | ^units$
- if (list->At(i) == kKindB) list->DeleteIndex(i--);
+ if (list->At(i) == kKindA) list->DeleteIndex(i--);
@ BASE Gun.cpp:13 enum 2 | units/Gun.cpp | ^units$
- if (list->At(i) == kKindB) list->DeleteIndex(i--);
+ if (list->At(i) == kKindC) list->DeleteIndex(i--);
@ BASE Gun.cpp:14 drop 1 | units/Gun.cpp | ^units$
- mAimClock = mLoadClock = 0.0f;
+ ;
@ BASE Gun.cpp:14 chain 1 | units/Gun.cpp | ^units$
- mAimClock = mLoadClock = 0.0f;
+ mLoadClock = 0.0f;
@ BASE Gun.cpp:14 chain 2 | units/Gun.cpp | ^units$
- mAimClock = mLoadClock = 0.0f;
+ mAimClock = 0.0f;
# 44 rows
ROWS
sed -e "s/$base\.\.HEAD/BASE..HEAD/" -e "s/^@ $(echo "$base" | cut -c1-7) /@ BASE /" got | diff -u want -
