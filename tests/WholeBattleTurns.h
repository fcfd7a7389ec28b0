// How many turns of each battle the checks that play whole battles play:
// every battle saved after every turn, the scripted operation over its
// seeds. The plain build plays each to its end (0: no limit): they look for
// a departure that shows late in a battle. Under AddressSanitizer a turn
// costs many times as much, and a fault of memory in a save and a load shows
// in the first turns as well as the last, so there the same checks play the
// first turns of each battle; the plain build's whole games and the fuzzers
// cover the later turns. The limit comes from how the program is built, not
// from a setting, so no run of the plain build can be shortened by it.
#pragma once

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__) || defined(DM_COVERAGE)
#define DM_WHOLE_BATTLES_SHORT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DM_WHOLE_BATTLES_SHORT 1
#endif
#endif

#if defined(DM_WHOLE_BATTLES_SHORT)
inline constexpr int32_t kWholeBattleTurns = 2;
#else
inline constexpr int32_t kWholeBattleTurns = 0;
#endif
