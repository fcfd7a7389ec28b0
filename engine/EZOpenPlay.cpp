/*
 * Free functions that route every network call to one OPEndpoint, created on first use and kept
 * for the whole run. OPOpen applies the port set by OPSetPort before opening. OPGetOwnIP walks
 * this machine's addresses one call at a time. The two conversion functions pack and unpack the
 * four octets with the first octet in the top byte.
 */
#include "engine/EZOpenPlay.h"

#include <vector>

#include "platform/PlatformSocket.h"

namespace {
// 0 means open on the port the caller asks for.
uint32_t sPortOverride = 0;

OPEndpoint& Endpoint() {
    static OPEndpoint endpoint;
    return endpoint;
}
} // namespace

bool OPOpen(bool host, uint32_t address, uint32_t port, OPReceiveCallback receive, OPLostCallback lost) {
    // kOPAnyFreePort is passed on as port 0; any other non-zero value replaces the caller's port.
    if (sPortOverride == kOPAnyFreePort)
        port = 0;
    else if (sPortOverride != 0)
        port = sPortOverride;
    // A host always opens with address 0, whatever address was passed.
    return Endpoint().Open(host, host ? 0 : address, port, receive, lost);
}

uint32_t OPListenPort() {
    return Endpoint().ListenPort();
}

void OPSetPort(uint32_t port) {
    sPortOverride = port;
}

int32_t OPSend(void* data, uint32_t length) {
    return Endpoint().Send(data, length);
}

int32_t OPForceSend(void* data, uint32_t length, int32_t timeoutSeconds) {
    return Endpoint().ForceSend(data, length, timeoutSeconds);
}

bool OPHasConnection() {
    return Endpoint().HasConnection();
}

void OPCloseAfterAllSent(int32_t seconds) {
    Endpoint().CloseAfterAllSent(seconds);
}

// The list is fetched again whenever next is 0, at the first call and after each wrap. With two
// addresses the calls give A, B, 0, then A again from a fresh list.
uint32_t OPGetOwnIP() {
    static std::vector<uint32_t> addresses;
    static size_t next = 0;
    if (next == 0) addresses = PlatformSocket::OwnAddresses();
    if (next < addresses.size()) return addresses[next++];
    next = 0;
    return 0;
}

// For example, octets 1, 2, 3, 4 give 0x01020304.
uint32_t OPConvertNumsToIP(unsigned char o1, unsigned char o2, unsigned char o3, unsigned char o4) {
    return (uint32_t{o1} << 24) | (uint32_t{o2} << 16) | (uint32_t{o3} << 8) | uint32_t{o4};
}

void OPConvertIPToNums(uint32_t address, unsigned char* o1, unsigned char* o2, unsigned char* o3,
                       unsigned char* o4) {
    if (o1) *o1 = static_cast<unsigned char>(address >> 24);
    if (o2) *o2 = static_cast<unsigned char>(address >> 16);
    if (o3) *o3 = static_cast<unsigned char>(address >> 8);
    if (o4) *o4 = static_cast<unsigned char>(address);
}

void OPIdle() {
    Endpoint().Idle();
}

void OPSetClock(OPEndpoint::Clock clock) {
    Endpoint().SetClock(clock);
}

void OPPingDuringBusyCPU() {
    Endpoint().Ping();
}

void OPShutdown() {
    Endpoint().Close();
}
