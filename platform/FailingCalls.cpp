/*
 * Keeps one process-wide counter that fails a chosen file or socket call, guarded by a mutex. Arm
 * resets the count, the fail index and the records, then raises the atomic flag that ShouldFail
 * checks first. detail::Count numbers each call under the lock, records its kind and path, and
 * reports whether its number equals failAt. The readers return copies taken under the same lock.
 */
#include "platform/FailingCalls.h"

#include <mutex>

namespace FailingCalls {
namespace {

struct State {
    std::mutex lock;
    int64_t failAt = 0;
    int64_t count = 0;
    bool fired = false;
    std::vector<Kind> kinds;
    std::vector<std::string> paths;
};

// A function-local static is built on first use, and its construction is thread-safe.
State& TheState() {
    static State state;
    return state;
}

} // namespace

const char* NameOf(Kind kind) {
    switch (kind) {
    case Kind::Open:
        return "open";
    case Kind::Make:
        return "make";
    case Kind::Write:
        return "write";
    case Kind::Flush:
        return "flush";
    case Kind::Rename:
        return "rename";
    case Kind::Read:
        return "read";
    case Kind::Close:
        return "close";
    case Kind::Send:
        return "send";
    case Kind::Receive:
        return "receive";
    }
    return "?";
}

void Arm(int64_t failAt) {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    s.failAt = failAt;
    s.count = 0;
    s.fired = false;
    s.kinds.clear();
    s.paths.clear();
    // The flag is raised after the reset and inside the lock, so the first counted call sees a
    // fresh state.
    detail::gArmed.store(true, std::memory_order_relaxed);
}

void Disarm() {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Only the flag is lowered; the count and records stay readable.
    detail::gArmed.store(false, std::memory_order_relaxed);
}

int64_t Count() {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.count;
}

bool Fired() {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.fired;
}

std::vector<Kind> Kinds() {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    // The vector is returned by copy, so callers can read it while other threads keep counting.
    return s.kinds;
}

std::vector<std::string> Paths() {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.paths;
}

namespace detail {

bool Count(Kind kind, const char* path) {
    State& s = TheState();
    std::lock_guard<std::mutex> guard(s.lock);
    // Disarmed between the caller's look and here: not counted.
    if (!gArmed.load(std::memory_order_relaxed)) return false;
    ++s.count;
    s.kinds.push_back(kind);
    s.paths.emplace_back(path ? path : "");
    // The count is raised before the comparison, so numbering starts at 1 and failAt 0 never
    // matches. With failAt 3, only the third call returns true; later calls are counted but do not
    // fail.
    if (s.count != s.failAt) return false;
    s.fired = true;
    return true;
}

} // namespace detail
} // namespace FailingCalls
