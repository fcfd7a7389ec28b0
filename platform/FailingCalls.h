#pragma once
// A switch for tests that makes one call of the file layer (engine/GFile,
// the screenshot and picture files) or of the socket layer
// (platform/PlatformSocket) fail, so that a test can show what each caller
// does with the failure.
//
// While armed, every such call is counted, 1 upwards, from the moment of
// Arm: each open, making of a new file, write, flush to the disk, rename,
// read and close of a file, and each send and each receive on a socket that
// moves bytes or finds the connection ended (a receive that finds nothing
// waiting is not counted, so that the count does not depend on how often an
// idle loop looks). The call numbered `failAt` fails as the system call
// would: no file, a short write, a refused rename, a broken connection.
//
// Off in the game: a call then costs one relaxed atomic load. Counting and
// the record of kinds are guarded, so calls from several threads count each
// once; which call gets which number is then the order they came in.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace FailingCalls {

enum class Kind : uint8_t { Open, Make, Write, Flush, Rename, Read, Close, Send, Receive };

// A short name of the kind ("open", "make", ...), for test messages.
const char* NameOf(Kind kind);

// Starts counting from zero. The call numbered failAt fails; with failAt 0
// none does and the calls are only counted.
void Arm(int64_t failAt);
// Stops counting; no call fails afterwards. The count and kinds stay
// readable until the next Arm.
void Disarm();
// Calls counted since the last Arm.
int64_t Count();
// Whether the call chosen to fail has come (and failed).
bool Fired();
// The kinds of the calls counted since the last Arm, in order.
std::vector<Kind> Kinds();
// The file each counted call was about ("" for a socket), in order.
std::vector<std::string> Paths();

namespace detail {
inline std::atomic<bool> gArmed{false};
bool Count(Kind kind, const char* path);
} // namespace detail

// Counts a call of the given kind about the file at path (null for a
// socket); true when this call is to fail. The callers ask just before the
// system call they stand for.
inline bool ShouldFail(Kind kind, const char* path = nullptr) {
    return detail::gArmed.load(std::memory_order_relaxed) && detail::Count(kind, path);
}

// Arms on construction and disarms on destruction: a test's scope.
class Scope {
public:
    explicit Scope(int64_t failAt) { Arm(failAt); }
    ~Scope() { Disarm(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace FailingCalls
