// One machine of a TCP/IP game cannot make the working file of a file it is
// to send (the scenario, orders or results): both players are told, neither
// phase moves on, neither machine begins a battle or a turn the other lacks,
// and once files can be made again the game saved at the report goes on.
// Two game processes over 127.0.0.1, each with its own program folder.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <utility>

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
#include "platform/FailingCalls.h"
#include "units/Hack.h"

namespace {

class Peer : public MVApplication {
public:
    uint32_t PeerPort() override { return port; }
    GView* BuildBattleScreen(Battle*, bool) override { return nullptr; }
    bool HasScreen() override { return false; }
    // The chosen one of this machine's outgoing files, or every file it
    // receives, finds no working file.
    GFile* NewTransferFile(bool outgoing) override {
        if (outgoing ? made++ == failing : failAllIncoming) return nullptr;
        return MVApplication::NewTransferFile(outgoing);
    }
    uint32_t port = 0;
    int32_t failing = -1;
    int32_t made = 0;
    bool failAllIncoming = false;
};

// One machine's game: the host presses GO first, the joining side once the
// host's orders are in, each replay ends at once. Until done() or a report;
// false after 120 s (only a hang takes that long).
bool Drive(Peer& app, bool host, const std::function<bool()>& done) {
    bool begun = host;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < end) {
        OPIdle();
        app.TCPIPIdleStep();
        if (done()) return true;
        if (app.mNetworkReport >= 0) return false;
        const int32_t phase = app.mTCPIPPhase;
        if (gBattle && !begun && phase == 6) {
            begun = true;
            gBattle->BeginBattle(true, true);
        } else if (gBattle && phase == (host ? 6 : 12)) {
            app.DoCommand(9);
        } else if (gBattle && phase >= 19 && phase <= 21) {
            app.DoCommand(10);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A few more passes: whatever the report left to happen happens.
void Settle(Peer& app) {
    for (int i = 0; i < 300; ++i) {
        OPIdle();
        app.TCPIPIdleStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

struct Case {
    const char* file;
    bool hostFails;
    int32_t sending;    // the failing machine's outgoing files before it; -1: it receives none
    int32_t hostReport; // the box each machine shows
    int32_t joinReport;
    int32_t hostPhase;  // where each machine stands then
    int32_t joinPhase;
    bool resume;        // the game the host saved then goes on
};

// The host computes (the speeds tie). Host: the scenario, its first orders
// of the set-up, of turn 1, the results of turn 1; joining side: its second
// orders of the set-up. A scenario that cannot be received is asked for
// again; after the third sending both give it up (the host, having sent
// it, waits in its battle for the joining side to load it).
const Case kCases[] = {
    {"the scenario", true, 0, kConfirmFileNotMade, kConfirmPeerFileNotMade, 3, 5, true},
    {"the set-up's first orders", true, 1, kConfirmFileNotMade, kConfirmPeerFileNotMade, 7, 6, true},
    {"the set-up's second orders", false, 0, kConfirmPeerFileNotMade, kConfirmFileNotMade, 8, 13, true},
    {"turn 1's results", true, 3, kConfirmFileNotMade, kConfirmPeerFileNotMade, 16, 15, false},
    {"the scenario received", false, -1, kConfirmFileNotHad, kConfirmFileNotHad, 4, 5, true},
};

// What became of one machine, told through a pipe.
struct TransferOutcome {
    int32_t report = -2;
    int32_t phase = -1;
    int32_t hasBattle = 0;
    int32_t resumedReport = -2;
    int32_t resumed = 0; // the set-up of the saved game went through, both battles alike
};

// The scenario as the loopback tests load it; a saved game as the program
// loads it.
bool LoadAsHost(Peer& app, const std::string& path, bool saved) {
    GFile file;
    if (!file.IFile(path.c_str(), kFileModeCompressedRead)) return false;
    if (saved) {
        if (!app.LoadGame(&file, nullptr)) return false;
    } else {
        GameFileState state;
        GameFileContents contents;
        if (ReadGameFile(&file, &state, &contents, {.takeSeed = true, .host = &app}) != kGameFileLoaded)
            return false;
        delete contents.campaign;
        gBattle = contents.battle;
        app.mRandomSeed = state.randomSeed;
    }
    app.mSide = 0;
    app.mIsHost = true;
    app.mPlayers = 2;
    app.mConnectionType = 2;
    app.mTCPIPPhase = 0;
    return gBattle != nullptr;
}

void EndGame(Peer& app) {
    app.CloseTCPIP();
    Settle(app);
    delete gBattle;
    gBattle = nullptr;
}

// The box of a machine through its set-up, -1 when none: the host leaves
// once it is through, which the joining side may be told of in the pass in
// which its own set-up is found over.
int32_t Unreported(const Peer& app) {
    return app.mNetworkReport == kConfirmPeerLeft ? -1 : app.mNetworkReport;
}

// The set-up of the resumed game is over on this machine, and both
// machines found their battles alike after it.
bool SetUpOver(Peer& app) {
    return gBattle && !gBattle->mSetupPhase && app.mDigestsAgreed >= 1;
}

TransferOutcome PlaySide(bool host, const Case& c, const PortBoard& first, const PortBoard& second,
                 const std::string& scenario, const std::string& saved) {
    TransferOutcome out;
    ProgramFolder folder;
    Peer app;
    app.mPlayers = 2;
    app.mConnectionType = 2;
    if (c.hostFails == host) {
        app.failing = c.sending;
        app.failAllIncoming = c.sending < 0;
    }
    if (host) {
        if (!LoadAsHost(app, scenario, false)) return out;
        app.ServerOpen();
        if (app.mPort == 0 || !first.Post(static_cast<uint16_t>(app.mPort))) return out;
    } else if (!ConnectToLoopbackHost(app, first)) {
        return out;
    }
    Drive(app, host, [] { return false; });
    Settle(app);
    out.report = app.mNetworkReport;
    out.phase = app.mTCPIPPhase;
    out.hasBattle = gBattle ? 1 : 0;
    // The player saves the game as it stands.
    if (host && c.resume && gBattle) {
        GFile file;
        if (file.IFile(saved.c_str(), kFileModeCompressedWrite)) {
            app.SaveGame(&file);
            file.Commit();
        }
    }
    EndGame(app);
    if (!c.resume) return out;
    // Back at the menu, files can be made again: the host offers the saved
    // game anew and the joining side joins it.
    app.failing = -1;
    app.failAllIncoming = false;
    app.mPeerQuit = false;
    if (host) {
        if (!LoadAsHost(app, saved, true)) return out;
        app.ServerOpen();
        if (app.mPort == 0 || !second.Post(static_cast<uint16_t>(app.mPort))) return out;
    } else if (!ConnectToLoopbackHost(app, second)) {
        return out;
    }
    out.resumed = Drive(app, host, [&] { return SetUpOver(app); }) ? 1 : 0;
    out.resumedReport = Unreported(app);
    // The host leaves first: the joining side's digest came before.
    if (!host) Drive(app, host, [&] { return app.mPeerQuit; });
    EndGame(app);
    return out;
}

class TransferNotMade : public ::testing::TestWithParam<Case> {};

TEST_P(TransferNotMade, BothAreToldNeitherGoesOnAloneAndTheSavedGameGoesOn) {
    const Case& c = GetParam();
    ASSERT_TRUE(DecryptData());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string scenario = std::string(cwd) + "/Szenarien/hecken.mvg";
    FileTestFolder boards("dm-port-");
    const PortBoard first(boards.Path().string() + "/first");
    const PortBoard second(boards.Path().string() + "/second");
    const std::string saved = boards.Path().string() + "/saved.mvg";
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    FileTestFolder peerTemp("dm-peer-");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("TMPDIR", peerTemp.Path().c_str(), 1);
        close(channel[0]);
        const TransferOutcome joined = PlaySide(false, c, first, second, scenario, saved);
        ssize_t ok = write(channel[1], &joined, sizeof joined);
        (void)ok;
        close(channel[1]);
        _exit(0);
    }
    close(channel[1]);
    const TransferOutcome hosted = PlaySide(true, c, first, second, scenario, saved);
    TransferOutcome joined;
    EXPECT_EQ(read(channel[0], &joined, sizeof joined), static_cast<ssize_t>(sizeof joined));
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);

    EXPECT_EQ(hosted.report, c.hostReport) << c.file << ": the host's box";
    EXPECT_EQ(joined.report, c.joinReport) << c.file << ": the joining side's box";
    EXPECT_EQ(hosted.phase, c.hostPhase) << c.file << ": the host's phase";
    EXPECT_EQ(joined.phase, c.joinPhase) << c.file << ": the joining side's phase";
    if (c.joinPhase == 5) {
        EXPECT_EQ(joined.hasBattle, 0) << c.file << ": the joining side kept a game";
    }
    if (!c.resume) return;
    EXPECT_EQ(hosted.resumedReport, -1) << c.file;
    EXPECT_EQ(joined.resumedReport, -1) << c.file;
    EXPECT_EQ(hosted.resumed, 1) << c.file << ": the saved game's set-up on the host";
    EXPECT_EQ(joined.resumed, 1) << c.file << ": the saved game's set-up on the joining side";
}

INSTANTIATE_TEST_SUITE_P(EachFile, TransferNotMade, ::testing::ValuesIn(kCases));

// The joining side of a game through its set-up, with its file and socket
// calls counted from the connection on and the one numbered failAt failing
// (0: none fails).
struct CallRun {
    int64_t calls = 0;
    int64_t transferFileCalls = 0; // file calls other than the exchange's auto-save
    bool failedSocketCall = false; // the call that failed was a send or a receive
    int32_t report = -2;
    bool setUpOver = false;
};

CallRun JoinWithFailingCall(const PortBoard& board, int64_t failAt) {
    CallRun run;
    ProgramFolder folder;
    Peer app;
    app.mPlayers = 2;
    app.mConnectionType = 2;
    if (!ConnectToLoopbackHost(app, board)) return run;
    FailingCalls::Arm(failAt);
    run.setUpOver = Drive(app, false, [&] { return SetUpOver(app); });
    run.calls = FailingCalls::Count();
    const auto kinds = FailingCalls::Kinds();
    const auto paths = FailingCalls::Paths();
    for (size_t i = 0; i < kinds.size(); ++i) {
        const bool socket = kinds[i] == FailingCalls::Kind::Send || kinds[i] == FailingCalls::Kind::Receive;
        if (static_cast<int64_t>(i) + 1 == failAt) run.failedSocketCall = socket;
        if (!socket && paths[i].find("Auto Speicherung") == std::string::npos) ++run.transferFileCalls;
    }
    FailingCalls::Disarm();
    if (failAt == 0) {
        run.report = Unreported(app);
        // The host leaves first: this side's digest came before.
        Drive(app, false, [&] { return app.mPeerQuit; });
    } else {
        Settle(app);
        run.report = run.setUpOver ? Unreported(app) : app.mNetworkReport;
    }
    EndGame(app);
    return run;
}

// What became of the host: whether its set-up went through, and its box
// (-1: none) once the joining side has gone.
struct HostRun {
    bool setUpOver = false;
    int32_t report = -2;
};

// The host's run and the joining side's. The host is one program for all runs, as the data it
// reads games with goes with the last program object.
std::pair<HostRun, CallRun> PairWithFailingCall(Peer& app, const std::string& scenario, int64_t failAt) {
    FileTestFolder boards("dm-port-");
    const PortBoard board(boards.Path().string() + "/port");
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child < 0) return {};
    if (child == 0) {
        close(channel[0]);
        const CallRun run = JoinWithFailingCall(board, failAt);
        ssize_t ok = write(channel[1], &run, sizeof run);
        (void)ok;
        close(channel[1]);
        _exit(0);
    }
    close(channel[1]);
    HostRun hosted;
    app.mPeerQuit = false;
    if (LoadAsHost(app, scenario, false)) {
        app.ServerOpen();
        if (app.mPort != 0 && board.Post(static_cast<uint16_t>(app.mPort))) {
            hosted.setUpOver = Drive(app, true, [&] { return SetUpOver(app); });
            // With a call failing, until the joining side's end is known.
            if (failAt != 0) Drive(app, true, [] { return false; });
            Settle(app);
            hosted.report = app.mNetworkReport;
        }
    }
    EndGame(app);
    CallRun run;
    if (read(channel[0], &run, sizeof run) != static_cast<ssize_t>(sizeof run)) run = {};
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {hosted, run};
}

// The transfer is held in memory: the scenario and the set-up's orders pass
// without a file call of their own (the only ones are the exchange's
// auto-save). Each socket call of the joining side failing in turn ends the
// game with a box on both machines; neither takes it for a set-up that went
// through. An auto-save call failing (its box, headless, is not drawn)
// keeps the game going on both.
TEST(TransferEveryCall, MakesNoFileCallAndEachFailingSocketCallIsReportedOnBothMachines) {
    ASSERT_TRUE(DecryptData());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string scenario = std::string(cwd) + "/Szenarien/hecken.mvg";
    ProgramFolder folder;
    Peer host;
    const auto [hostCounted, counted] = PairWithFailingCall(host, scenario, 0);
    ASSERT_TRUE(counted.setUpOver && hostCounted.setUpOver) << "the set-up does not go through with no call failing";
    ASSERT_EQ(counted.report, -1);
    EXPECT_EQ(hostCounted.report, -1);
    EXPECT_EQ(counted.transferFileCalls, 0) << "the transfer went through files on the disk";
    ASSERT_GT(counted.calls, 0);
    for (int64_t n = 1; n <= counted.calls; ++n) {
        SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(counted.calls));
        const auto [hosted, join] = PairWithFailingCall(host, scenario, n);
        if (join.failedSocketCall) {
            EXPECT_GE(join.report, 0) << "the joining side was not told";
            EXPECT_GE(hosted.report, 0) << "the host was not told";
        } else {
            EXPECT_TRUE(join.setUpOver && join.report == -1 && hosted.setUpOver) << "the game stopped";
        }
    }
    RecordProperty("Calls", static_cast<int>(counted.calls));
}

} // namespace
