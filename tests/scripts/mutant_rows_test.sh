#!/bin/sh
# The rows scripts/mutant-rows writes for a sample change of tools code: one
# for each condition on each added line, none for comments, strings, template
# arguments, tests or lines the change did not add.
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
git add . && git commit -qm base && base=$(git rev-parse HEAD)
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
# 16 rows
ROWS
sed -e "s/$base\.\.HEAD/BASE..HEAD/" -e "s/^@ $(echo "$base" | cut -c1-7) /@ BASE /" got | diff -u want -
