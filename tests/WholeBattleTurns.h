// How many turns of each battle the checks that play whole battles play:
// every battle saved after every turn, the scripted operation over its
// seeds. The plain build plays each to its end (0: no limit): they look for
// a departure that shows late in a battle. Under AddressSanitizer a turn
// costs many times as much, and a fault of memory in a save and a load shows
// in the first turns as well as the last, so there the same checks play the
// first two turns of each battle; the plain build's whole games and the
// fuzzers cover the later turns. The limit comes from how the program is
// built, not from a setting, so no run of the plain build can be shortened
// by it.
#pragma once

#include <cstdint>

// Defined when the program is built with AddressSanitizer, by gcc
// (__SANITIZE_ADDRESS__) or by clang (which names it only as a feature).
#if defined(__SANITIZE_ADDRESS__)
#define DM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DM_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(DM_ADDRESS_SANITIZER) || defined(DM_COVERAGE)
inline constexpr int32_t kWholeBattleTurns = 2;
#else
inline constexpr int32_t kWholeBattleTurns = 0;
#endif
