// A scenario the host sends at connection that arrives but does not
// decompress: the joining side has no game to play, so it ends the
// connection with the lost connection's box, and the host, waiting for the
// joining side to load it, learns it as a lost connection. Neither waits
// for the other, and the joining side keeps no game. Two game processes
// over 127.0.0.1, each with its own program folder.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/AppTypes.h"
#include "app/MVApplication.h"
#include "app_fixture.h"
#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "battle/GameFile.h"
#include "engine/EZOpenPlay.h"
#include "engine/FileTestFolder.h"
#include "engine/GFile.h"
#include "engine/TestPorts.h"
#include "units/Hack.h"

namespace {

// The host's scenario goes out with every byte changed.
class UnreadablePeer : public MVApplication {
public:
    uint32_t PeerPort() override { return port; }
    GView* BuildBattleScreen(Battle*, bool) override { return nullptr; }
    bool HasScreen() override { return false; }
    int32_t SendRecord(const uint8_t* data, uint32_t length) override {
        if (!damage || length < 2 || data[0] != 4) return MVApplication::SendRecord(data, length);
        std::vector<uint8_t> record(data, data + length);
        for (uint32_t i = 1; i < length; ++i)
            record[i] ^= 0x5A;
        return MVApplication::SendRecord(record.data(), length);
    }
    uint32_t port = 0;
    bool damage = false;
};

// Runs the network until done() or 120 s have passed.
bool PumpPeerUntil(UnreadablePeer& app, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end) {
        OPIdle();
        app.TCPIPIdleStep();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(ScenarioAtConnection, ThatDoesNotDecompressEndsTheConnectionOnBothMachines) {
    ASSERT_TRUE(DecryptData());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string scenario = std::string(cwd) + "/Szenarien/hecken.mvg";
    // The host listens on a port the system chooses and tells it here.
    FileTestFolder portFolder("dm-port-");
    const PortBoard board(portFolder.Path().string() + "/port");
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    FileTestFolder peerTemp("dm-peer-");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("TMPDIR", peerTemp.Path().c_str(), 1);
        close(channel[0]);
        ProgramFolder folder;
        UnreadablePeer joining;
        ConnectToLoopbackHost(joining, board);
        PumpPeerUntil(joining, [&] { return joining.mNetworkReport >= 0; });
        // The report and whether a game stayed.
        const int32_t answer[2] = {joining.mNetworkReport, gBattle ? 1 : 0};
        ssize_t ok = write(channel[1], answer, sizeof answer);
        (void)ok;
        close(channel[1]);
        _exit(0);
    }
    close(channel[1]);
    ProgramFolder folder;
    UnreadablePeer host;
    host.damage = true;
    host.mPlayers = 2;
    host.mConnectionType = 2;
    GFile file;
    ASSERT_TRUE(file.IFile(scenario.c_str(), kFileModeCompressedRead));
    GameFileState state;
    GameFileContents contents;
    ASSERT_EQ(ReadGameFile(&file, &state, &contents, {.takeSeed = true, .host = &host}), kGameFileLoaded);
    delete contents.campaign;
    gBattle = contents.battle;
    host.mSide = 0;
    host.mIsHost = true;
    host.mTCPIPPhase = 0;
    host.ServerOpen();
    ASSERT_NE(host.mPort, 0);
    ASSERT_TRUE(board.Post(static_cast<uint16_t>(host.mPort)));
    EXPECT_TRUE(PumpPeerUntil(host, [&] { return host.mNetworkReport >= 0; }))
        << "the host waited in phase " << host.mTCPIPPhase;
    int32_t answer[2] = {-1, -1};
    EXPECT_EQ(read(channel[0], answer, sizeof answer), static_cast<ssize_t>(sizeof answer));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(host.mNetworkReport, kConfirmConnectionBroken);
    EXPECT_EQ(answer[0], kConfirmConnectionBroken) << "the joining side's report";
    EXPECT_EQ(answer[1], 0) << "the joining side kept a game";
    host.CloseTCPIP();
    delete gBattle;
    gBattle = nullptr;
}

} // namespace
