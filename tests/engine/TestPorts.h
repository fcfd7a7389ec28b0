#pragma once
// Ports for the network tests. Every test but the one about the game's own
// port lets the system choose a free port, so two runs of the tests on one
// machine, or another program holding a port, never make a test fail. A
// test's host listens on the port the system gives it and tells its peer
// through a PortBoard: a port picked before the host listens could be
// taken meanwhile by another run's host, whose peer would then be ours.

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Binds a TCP socket on the loopback address to `port` (0: the system
// chooses); the bound port, or 0 when the bind is refused.
inline uint16_t BindLoopbackPort(uint16_t port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    // As the game's host does: connections of earlier runs waiting out their
    // close do not count as holding the port.
    const int one = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    uint16_t bound = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        socklen_t length = sizeof address;
        if (getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) bound = ntohs(address.sin_port);
    }
    close(s);
    return bound;
}

// A port the system says is free right now (bound once on port 0 and read
// back); 0 when there is no network.
inline uint16_t FreeLoopbackPort() { return BindLoopbackPort(0); }

// Whether nobody on this machine holds `port`.
inline bool PortIsFree(uint16_t port) { return BindLoopbackPort(port) == port; }

// A port told from one process to another through a file (the processes
// may be forked or started anew).
class PortBoard {
public:
    explicit PortBoard(std::string path) : mPath(std::move(path)) {}

    // Tells the port: written whole under another name, then renamed.
    bool Post(uint16_t port) const {
        const std::string draft = mPath + ".draft";
        std::FILE* f = std::fopen(draft.c_str(), "wb");
        if (!f) return false;
        const bool written = std::fwrite(&port, sizeof port, 1, f) == 1;
        return std::fclose(f) == 0 && written && std::rename(draft.c_str(), mPath.c_str()) == 0;
    }

    // The port told; 0 when none is told within two minutes (only a host
    // that never listens takes that long, however busy the machine).
    uint16_t Wait() const {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            if (std::FILE* f = std::fopen(mPath.c_str(), "rb")) {
                uint16_t port = 0;
                const bool read = std::fread(&port, sizeof port, 1, f) == 1;
                std::fclose(f);
                if (read) return port;
            }
            if (std::chrono::steady_clock::now() >= end) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

private:
    std::string mPath;
};

// The joining side of a game: connects once the host listens (the host
// loads its scenario first, which on a busy machine may take long, then
// tells the port the system gave it), trying for at most 120 s. `App` is a
// game application with a `port` field for the port it was told.
template <class App>
bool ConnectToLoopbackHost(App& app, const PortBoard& board)
{
    app.port = board.Wait();
    if (app.port == 0) return false;
    const uint8_t local[4] = {127, 0, 0, 1};
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!app.ConnectToPeer(local)) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
