// Two players: the hotseat and e-mail hand-over, the TCP/IP packets by
// transfer phase, the chunked sending and receiving of turn files, the turn
// clock, the pause agreement and the radio lines.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "app/GRadioInputView.h"
#include "app/MapView.h"
#include "app_fixture.h"
#include "scenarios/OperationFixture.h"
#include "battle/Campaign.h"
#include "battle/GameFile.h"
#include "engine/GBlitView.h"
#include "engine/GControl.h"
#include "engine/GKernel.h"
#include "engine/GOLTA.h"
#include "engine/GOLTAFont.h"
#include "map/Map.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The application with the network layer and the clock replaced.
class NetApp : public MVApplication {
public:
    uint32_t NetworkClock() override { return now; }
    int32_t SendRecord(const uint8_t* data, uint32_t length) override {
        if (refuse > 0) {
            --refuse;
            offered.emplace_back(data, data + length);
            return 1;
        }
        offered.emplace_back(data, data + length);
        sent.emplace_back(data, data + length);
        return 0;
    }
    int32_t ForceSendRecord(const uint8_t* data, uint32_t length, int32_t) override {
        forced.emplace_back(data, data + length);
        forcedInPhase.push_back(mTCPIPPhase);
        return 0;
    }
    void GoButtonChanged(bool shown) override {
        goShown.push_back(shown);
        MVApplication::GoButtonChanged(shown);
    }
    void Packet(const Bytes& bytes) { ReceivePacket(bytes.data(), static_cast<uint32_t>(bytes.size())); }
    void GiveOutgoing(const Bytes& bytes) {
        auto* file = new GFile;
        ASSERT_TRUE(file->ITempFile(false));
        if (!bytes.empty()) file->WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        file->Rewind();
        mOutgoingTurnFile = file;
        mBytesToSend = static_cast<int32_t>(bytes.size());
        mPendingChunk = 0;
    }
    Bytes Incoming() {
        Bytes bytes;
        if (!mIncomingTurnFile) return bytes;
        mIncomingTurnFile->Rewind();
        bytes.resize(static_cast<size_t>(mIncomingTurnFile->GetFileLength()));
        if (!bytes.empty()) mIncomingTurnFile->ReadBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        return bytes;
    }
    ~NetApp() override {
        delete mOutgoingTurnFile;
        delete mIncomingTurnFile;
        mOutgoingTurnFile = mIncomingTurnFile = nullptr;
    }

    uint32_t now = 1000000;
    int refuse = 0;
    std::vector<Bytes> offered, sent, forced;
    std::vector<int32_t> forcedInPhase; // the phase each forced record left in
    std::vector<bool> goShown;          // the waiting view shown or hidden, in order
};

Bytes Pattern(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return bytes;
}

// A chunk of a turn file as the sender frames it: type, data.
Bytes Chunk(uint8_t type, const Bytes& data) {
    Bytes bytes{type};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

class TwoPlayersTest : public testing::Test {
protected:
    void SetUp() override { mApp.mConnectionType = 2; }
    ProgramFolder mFolder; // outlives the application, which writes its preferences there
    NetApp mApp;
};

} // namespace

// ---- Chunks of a turn file ------------------------------------------------------

TEST_F(TwoPlayersTest, ChunksAreAtMost8191BytesAndEndWithTheMarker) {
    struct Case {
        size_t length;
        std::vector<size_t> chunks;
    };
    for (const Case& c :
         {Case{8191, {8191}}, Case{8192, {8191, 1}}, Case{0, {}}, Case{20000, {8191, 8191, 3618}}}) {
        NetApp app;
        app.mConnectionType = 2;
        app.mTCPIPPhase = 7;
        Bytes file = Pattern(c.length);
        app.GiveOutgoing(file);
        app.SendTCPIPFile();
        ASSERT_EQ(app.sent.size(), c.chunks.size() + 1) << c.length;
        Bytes joined;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            EXPECT_EQ(app.sent[i][0], 6);
            EXPECT_EQ(app.sent[i].size(), c.chunks[i] + 1);
            joined.insert(joined.end(), app.sent[i].begin() + 1, app.sent[i].end());
        }
        EXPECT_EQ(joined, file);
        EXPECT_EQ(app.sent.back(), Bytes{7});
        EXPECT_EQ(app.mOutgoingTurnFile, nullptr);
    }
}

TEST_F(TwoPlayersTest, RefusedChunkAndMarkerAreOfferedAgainUnchanged) {
    mApp.mTCPIPPhase = 16; // results: types 9 and 10
    Bytes file = Pattern(9000);
    mApp.GiveOutgoing(file);
    mApp.refuse = 1;
    mApp.SendTCPIPFile();
    EXPECT_TRUE(mApp.sent.empty());
    mApp.refuse = 0;
    mApp.SendTCPIPFile();
    ASSERT_EQ(mApp.sent.size(), 3u);
    EXPECT_EQ(mApp.offered[0], mApp.sent[0]);
    EXPECT_EQ(mApp.sent[0][0], 9);
    EXPECT_EQ(mApp.sent[2], Bytes{10});

    // A refused end marker keeps the file until it is accepted.
    NetApp app;
    app.mConnectionType = 2;
    app.mTCPIPPhase = 3;
    app.GiveOutgoing(Pattern(10));
    app.refuse = 0;
    app.SendTCPIPFile();
    ASSERT_EQ(app.sent.size(), 2u);
    EXPECT_EQ(app.sent[0][0], 4);
    EXPECT_EQ(app.sent[1], Bytes{5});

    NetApp late;
    late.mConnectionType = 2;
    late.mTCPIPPhase = 7;
    late.GiveOutgoing(Pattern(10));
    late.SendTCPIPFile();
    late.sent.clear();
    EXPECT_EQ(late.mOutgoingTurnFile, nullptr);
}

// The window without the focus gets only the loop's message-less wake-ups:
// its turn file still goes out and its phase still moves on.
TEST_F(TwoPlayersTest, AProgramInTheBackgroundStillSendsItsTurnFile) {
    mApp.mTCPIPPhase = 16;
    const Bytes file = Pattern(9000);
    mApp.GiveOutgoing(file);
    mApp.DoBackgroundWork();
    ASSERT_EQ(mApp.sent.size(), 3u);
    EXPECT_EQ(mApp.sent[2], Bytes{10});
    EXPECT_EQ(mApp.mTCPIPPhase, 17);

    // Not in a TCP/IP game: nothing is sent.
    NetApp alone;
    alone.mConnectionType = 0;
    alone.mTCPIPPhase = 7;
    alone.GiveOutgoing(Pattern(10));
    alone.DoBackgroundWork();
    EXPECT_TRUE(alone.sent.empty());
    EXPECT_EQ(alone.mTCPIPPhase, 7);
}

TEST_F(TwoPlayersTest, ReceivedChunksRebuildTheFileAndAZeroLengthWriteMakesNone) {
    mApp.WriteIncomingBytesToDisk(nullptr, 0);
    EXPECT_EQ(mApp.mIncomingTurnFile, nullptr);

    NetApp sender;
    sender.mConnectionType = 2;
    sender.mTCPIPPhase = 7;
    Bytes file = Pattern(17000);
    sender.GiveOutgoing(file);
    sender.SendTCPIPFile();

    // The peer is replaying: its orders are kept for the end of the replay.
    mApp.mTCPIPPhase = 19;
    for (const Bytes& record : sender.sent)
        mApp.Packet(record);
    EXPECT_EQ(mApp.mTCPIPPhase, 21);
    EXPECT_EQ(mApp.Incoming(), file);
}

// ---- Packets by phase ------------------------------------------------------------

TEST_F(TwoPlayersTest, FirstOrdersChunkInTheOrdersPhaseMovesOnAndIsKept) {
    mApp.mTCPIPPhase = 6;
    mApp.Packet(Chunk(6, {1, 2, 3}));
    EXPECT_EQ(mApp.mTCPIPPhase, 10);
    EXPECT_EQ(mApp.Incoming(), (Bytes{1, 2, 3}));
}

TEST_F(TwoPlayersTest, MalformedAndUnexpectedPacketsAreIgnored) {
    mApp.mTCPIPPhase = 6;
    for (const Bytes& bad :
         {Bytes{}, Bytes{0}, Bytes{20}, Bytes{255, 1}, Bytes{6}, Bytes{15, 0}, Bytes{16}, Bytes{12, 0, 0, 1},
          Bytes{1, 0, 0, 0, 0, 0}, Bytes{19, 'a', 'b'}, Bytes{4, 1, 2}, Bytes{9, 1}, Bytes{13}, Bytes{11},
          Bytes{5, 0}, Bytes{7}, Bytes{10, 1, 2}}) {
        mApp.Packet(bad);
        EXPECT_EQ(mApp.mTCPIPPhase, 6);
        EXPECT_EQ(mApp.mIncomingTurnFile, nullptr);
        EXPECT_FALSE(mApp.mPeerPause);
    }
    Bytes huge(8193, 6);
    mApp.Packet(huge);
    EXPECT_EQ(mApp.mTCPIPPhase, 6);
    EXPECT_TRUE(mApp.forced.empty());

    // A running total without a transfer panel changes nothing.
    mApp.mBytesCounted = 5;
    mApp.mTurnClockStart = 77;
    mApp.Packet({12, 0, 0, 1, 0});
    EXPECT_EQ(mApp.mBytesCounted, 5);
    EXPECT_EQ(mApp.mTurnClockStart, 77);

    // Chat before the battle's map exists shows nothing.
    mApp.Packet({19, 'h', 'i', 0});
    EXPECT_EQ(mApp.mRadioLine[0].GetLength(), 0);
}

TEST_F(TwoPlayersTest, BothPressingGoTheJoiningSideGivesWay) {
    NetApp joiner;
    joiner.mConnectionType = 2;
    joiner.mIsHost = false;
    joiner.mTCPIPPhase = 7;
    joiner.GiveOutgoing(Pattern(100));
    joiner.Packet(Chunk(6, {9, 9}));
    EXPECT_EQ(joiner.mTCPIPPhase, 11);
    EXPECT_EQ(joiner.mOutgoingTurnFile, nullptr);
    EXPECT_EQ(joiner.mBytesToSend, 0);
    EXPECT_EQ(joiner.Incoming(), (Bytes{9, 9}));

    mApp.mIsHost = true;
    mApp.mTCPIPPhase = 7;
    mApp.GiveOutgoing(Pattern(100));
    mApp.Packet(Chunk(6, {9, 9}));
    EXPECT_EQ(mApp.mTCPIPPhase, 7);
    EXPECT_NE(mApp.mOutgoingTurnFile, nullptr);
    EXPECT_EQ(mApp.mIncomingTurnFile, nullptr);

    // Own orders sent, the peer's second file starts: phase 9 keeps it.
    NetApp waiting;
    waiting.mConnectionType = 2;
    waiting.mTCPIPPhase = 8;
    waiting.Packet(Chunk(4, {5}));
    EXPECT_EQ(waiting.mTCPIPPhase, 9);
    EXPECT_EQ(waiting.Incoming(), Bytes{5});
}

TEST_F(TwoPlayersTest, ResultsAreCountedBackAndTheHandshakeAnswersTheBuild) {
    mApp.mTCPIPPhase = 15;
    mApp.Packet(Chunk(9, {1, 2, 3}));
    mApp.Packet(Chunk(9, {4}));
    EXPECT_EQ(mApp.mTCPIPPhase, 18);
    ASSERT_EQ(mApp.forced.size(), 2u);
    EXPECT_EQ(mApp.forced[0], (Bytes{12, 0, 0, 0, 3}));
    EXPECT_EQ(mApp.forced[1], (Bytes{12, 0, 0, 0, 4}));
    // The results' end marker is answered with packet 13 before anything
    // else; a results file that does not decompress then ends the game as a
    // lost connection does: the replay does not start from it.
    mApp.Packet(Bytes{10});
    ASSERT_EQ(mApp.forced.size(), 3u);
    EXPECT_EQ(mApp.forced[2], Bytes{13});
    EXPECT_EQ(mApp.forcedInPhase[2], 18);
    EXPECT_EQ(mApp.mIncomingTurnFile, nullptr);
    EXPECT_EQ(mApp.mNetworkReport, kConfirmConnectionBroken);

    NetApp joiner;
    joiner.mConnectionType = 2;
    joiner.mTCPIPPhase = 5;
    GString31 build;
    build.IStringRez(9999);
    uint32_t own = static_cast<uint32_t>(build.ConvertToNumber());
    joiner.Packet({1, uint8_t(own >> 24), uint8_t(own >> 16), uint8_t(own >> 8), uint8_t(own)});
    ASSERT_EQ(joiner.forced.size(), 1u);
    EXPECT_EQ(joiner.forced[0], Bytes{2});
    uint32_t other = own + 1;
    joiner.Packet({1, uint8_t(other >> 24), uint8_t(other >> 16), uint8_t(other >> 8), uint8_t(other)});
    EXPECT_EQ(joiner.forced.back(), Bytes{3});
}

// ---- GO, clock and pause -----------------------------------------------------------

TEST_F(TwoPlayersTest, GoButtonFollowsThePhase) {
    struct Step {
        int32_t before, after;
        bool result;
    };
    for (Step s : {Step{10, 11, false}, Step{14, 14, true}, Step{8, 8, false}, Step{19, 19, false}}) {
        mApp.mTCPIPPhase = s.before;
        EXPECT_EQ(mApp.GoButton(), s.result);
        EXPECT_EQ(mApp.mTCPIPPhase, s.after);
    }
    for (int32_t phase : {6, 12}) {
        NetApp app;
        app.mConnectionType = 2;
        app.mTCPIPPhase = phase;
        EXPECT_FALSE(app.GoButton());
        EXPECT_EQ(app.mTCPIPPhase, phase + 1);
    }
    NetApp hotseat;
    EXPECT_TRUE(hotseat.GoButton());

    for (int32_t phase = 0; phase <= 23; ++phase) {
        mApp.mTCPIPPhase = phase;
        bool held = phase == 7 || phase == 8 || phase == 9 || phase == 11 || (phase >= 13 && phase <= 18);
        EXPECT_EQ(mApp.ProhibitOrdersDueToTCPIP(), held) << phase;
    }
    mApp.mTCPIPPhase = 6;
    mApp.mAutoSaveReloading = true;
    EXPECT_TRUE(mApp.ProhibitOrdersDueToTCPIP());
    hotseat.mAutoSaveReloading = true;
    EXPECT_FALSE(hotseat.ProhibitOrdersDueToTCPIP());
}

TEST_F(TwoPlayersTest, TurnClockCountsWholeSecondsWithTheReplayAllowance) {
    mApp.mTurnTimeLimit = 60000;
    mApp.mTurnClockStart = static_cast<int32_t>(mApp.now);
    EXPECT_EQ(mApp.TCPIPTimeRemaining(), 135u);
    mApp.now += 1;
    EXPECT_EQ(mApp.TCPIPTimeRemaining(), 135u);
    mApp.now += 999;
    EXPECT_EQ(mApp.TCPIPTimeRemaining(), 134u);
    mApp.now = static_cast<uint32_t>(mApp.mTurnClockStart) + 135000 - 1;
    EXPECT_EQ(mApp.TCPIPTimeRemaining(), 1u);
    mApp.now += 1;
    EXPECT_EQ(mApp.TCPIPTimeRemaining(), 0u);
    mApp.now += 50000;
    EXPECT_EQ(mApp.TCPIPTimeRemaining(), 0u);
}

// The end of a replay pulls the clock back to the earlier of its start and
// now less the replay allowance, on the wrapping clock: where the clock
// passes half its range the earlier start is the larger as a signed number.
TEST_F(TwoPlayersTest, ReplayEndKeepsTheEarlierStartAcrossTheClocksMiddle) {
    gBattle = MakeTestBattle("Mitte").release();
    gBattle->mSetupPhase = false;
    mApp.mTCPIPPhase = 19;
    mApp.mTurnTimeLimit = 60000;
    mApp.mTurnClockStart = 0x7FFFFF00;
    mApp.now = 0x80000000u + 200000u;
    mApp.TCPIPReplayEnded();
    EXPECT_EQ(mApp.mTurnClockStart, 0x7FFFFF00);
    EXPECT_EQ(mApp.TCPIPTimeRemaining(), 0u) << "the turn's time was up";
    delete gBattle;
    gBattle = nullptr;
}

TEST_F(TwoPlayersTest, PauseNeedsBothPlayers) {
    mApp.mTurnClockStart = 5000;
    mApp.mClockWasRunning = true;
    mApp.Packet({15});
    EXPECT_TRUE(mApp.mPeerPause);
    ASSERT_EQ(mApp.forced.size(), 1u);
    EXPECT_EQ(mApp.forced[0], (Bytes{16, 0}));
    EXPECT_EQ(mApp.mTurnClockStart, 5000);

    mApp.mOwnPauseRequest = true;
    mApp.Packet({16, 0});
    EXPECT_FALSE(mApp.mPeerPause);
    EXPECT_EQ(mApp.mTurnClockStart, 5000);
    mApp.Packet({16, 1});
    EXPECT_EQ(mApp.mTurnClockStart, 0);
    EXPECT_FALSE(mApp.mOwnPauseRequest);
    EXPECT_FALSE(mApp.mPeerPause);
    EXPECT_FALSE(mApp.mClockWasRunning);

    NetApp asked;
    asked.mConnectionType = 2;
    asked.mOwnPauseRequest = true;
    asked.mTurnClockStart = 9;
    asked.Packet({15});
    EXPECT_EQ(asked.forced[0], (Bytes{16, 1}));
    EXPECT_EQ(asked.mTurnClockStart, 0);

    // The key alone never stops the clock: it asks, or takes the request back.
    NetApp key;
    key.mConnectionType = 2;
    key.mTurnClockStart = 77;
    key.PauseTurnClock();
    EXPECT_TRUE(key.mOwnPauseRequest);
    EXPECT_EQ(key.forced.back(), Bytes{15});
    EXPECT_EQ(key.mTurnClockStart, 77);
    key.PauseTurnClock();
    EXPECT_FALSE(key.mOwnPauseRequest);
    EXPECT_EQ(key.forced.back(), (Bytes{16, 0}));
    key.PauseTurnClock();
    key.Packet({16, 1}); // the peer had asked too
    EXPECT_EQ(key.mTurnClockStart, 0);
}

TEST(TwoPlayersPause, EachMachineShowsWhoAskedAndTheClockGoesOffWhenBothHave) {
    NetApp host, joiner;
    for (NetApp* app : {&host, &joiner}) {
        app->mConnectionType = 2;
        app->mTCPIPPhase = 6;
        app->mTurnTimeLimit = 120000;
        app->mTurnClockStart = static_cast<int32_t>(app->now) - 1000;
    }
    auto deliver = [](NetApp& from, NetApp& to) {
        for (const Bytes& record : from.forced)
            to.Packet(record);
        from.forced.clear();
    };
    auto line = [](NetApp& app, int32_t text) {
        TurnClockLine lines[4];
        const int32_t n = TurnClockLines(&app, lines);
        for (int32_t i = 0; i < n; ++i)
            if (lines[i].text == text) return lines[i].y;
        return 0;
    };
    host.PauseTurnClock(); // Ctrl+P
    deliver(host, joiner);
    deliver(joiner, host);
    EXPECT_EQ(line(host, 1714), 60);
    EXPECT_EQ(line(host, 1716), 0);
    EXPECT_EQ(line(joiner, 1716), 60);
    EXPECT_EQ(line(joiner, 1714), 0);
    joiner.mAutoSaveReloading = true;
    EXPECT_EQ(line(joiner, 1716), 75) << "below the reload warning";
    joiner.mAutoSaveReloading = false;

    joiner.PauseTurnClock();
    deliver(joiner, host);
    deliver(host, joiner);
    for (NetApp* app : {&host, &joiner}) {
        EXPECT_EQ(app->mTurnClockStart, 0);
        EXPECT_EQ(line(*app, 1714) + line(*app, 1716), 0);
        EXPECT_EQ(line(*app, 1718), 45) << "the clock is off";
    }
}

// ---- Radio lines ---------------------------------------------------------------------

TEST_F(TwoPlayersTest, RadioLogDropsTheOldestAndExpiresFromTheFront) {
    for (int i = 0; i < 15; ++i) {
        GString255 line;
        line.IStringNum(i);
        mApp.now = 1000 + static_cast<uint32_t>(i);
        mApp.AddRadioTextX(&line, i % 2);
    }
    EXPECT_STREQ(mApp.mRadioLine[0].GetCString(), "1");
    EXPECT_EQ(mApp.mRadioSide[0], 1);
    EXPECT_EQ(mApp.mRadioTime[0], 1001);
    EXPECT_STREQ(mApp.mRadioLine[13].GetCString(), "14");
    EXPECT_EQ(mApp.mRadioSide[13], 0);

    NetApp app;
    GString255 a("alt"), b("neu"), c("frisch");
    app.now = 0;
    app.AddRadioTextX(&a, 0);
    app.now = 10000;
    app.AddRadioTextX(&b, 1);
    app.now = 5000; // older than the line before it
    app.AddRadioTextX(&c, 0);
    app.now = 89999;
    app.RadioTextTimeOut();
    EXPECT_STREQ(app.mRadioLine[0].GetCString(), "alt");
    app.now = 95000;
    app.RadioTextTimeOut();
    // The first line went; the second is younger and holds the third back.
    EXPECT_STREQ(app.mRadioLine[0].GetCString(), "neu");
    EXPECT_STREQ(app.mRadioLine[1].GetCString(), "frisch");
    EXPECT_EQ(app.mRadioLine[2].GetLength(), 0);
    app.now = 100000;
    app.RadioTextTimeOut();
    EXPECT_EQ(app.mRadioLine[0].GetLength(), 0);
    EXPECT_EQ(app.mRadioLine[1].GetLength(), 0);

    // The hint is added, never put in place of one still standing: a
    // battle begun within the first one's life shows it twice.
    app.AddRadioInstructions();
    app.AddRadioInstructions();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(app.mRadioSide[i], 2) << i;
        EXPECT_GT(app.mRadioLine[i].GetLength(), 0) << i;
    }
    EXPECT_EQ(app.mRadioLine[2].GetLength(), 0);
}

TEST_F(TwoPlayersTest, RadioLinesWrapToTheWidth) {
    ASSERT_TRUE(GOLTAFonts::Make());
    GOLTAFont font = mApp.GetRadioFont();
    mApp.mRadioWidest = 120;
    std::string word(120, 'W');
    GString255 text(word.c_str());
    mApp.AddRadioText(&text, 1);
    int lines = 0;
    std::string rebuilt;
    for (int i = 0; i < 14 && mApp.mRadioLine[i].GetLength() > 0; ++i, ++lines) {
        GString255& line = mApp.mRadioLine[i];
        EXPECT_LE(StringWidthInPixels(&line, font), 120);
        std::string s = line.GetCString();
        if (i > 0) {
            ASSERT_EQ(s.substr(0, 6), "      ");
            s = s.substr(6);
        }
        // The longest piece that fits: one more character is too wide.
        if (i + 1 < 14 && mApp.mRadioLine[i + 1].GetLength() > 0) {
            GString255 longer;
            longer = line;
            longer.AddChar('W');
            EXPECT_GT(StringWidthInPixels(&longer, font), 120);
        }
        EXPECT_EQ(mApp.mRadioSide[i], 1);
        rebuilt += s;
    }
    EXPECT_GT(lines, 1);
    EXPECT_EQ(rebuilt, word);

    // Words break after the space; a limit narrower than the indent ends.
    NetApp words;
    words.mRadioWidest = 60;
    GString255 sentence("Panzer links am Waldrand, drei Stueck");
    words.AddRadioText(&sentence, 0);
    EXPECT_EQ(words.mRadioLine[0].GetCString()[words.mRadioLine[0].GetLength() - 1], ' ');
    NetApp narrow;
    narrow.mRadioWidest = 8;
    GString255 wide("WWWWWWWW");
    narrow.AddRadioText(&wide, 0);
    EXPECT_LE(narrow.mRadioLine[0].GetLength(), 2);
    // A text whose first cut is blanks only keeps that line; only an
    // indented continuation of nothing but blanks ends the wrapping.
    NetApp blanks;
    blanks.mRadioWidest = 8;
    GString255 spaced("            W");
    blanks.AddRadioText(&spaced, 0);
    EXPECT_GT(blanks.mRadioLine[0].GetLength(), 0);
    EXPECT_EQ(blanks.mRadioLine[1].GetLength(), 0);
    GOLTAFonts::Release();
}

// The radio input takes one line of min(width / 24, 85) characters,
// whatever the lines it is shown in.
TEST_F(TwoPlayersTest, RadioInputTakesAtMostAWidthsCharacters) {
    for (const auto& [width, characters] : {std::pair{800, 33}, std::pair{1280, 53}, std::pair{2400, 85}}) {
        SCOPED_TRACE(width);
        auto* map = new GView;
        map->IView(nullptr, 0, 0, width, 600);
        mApp.MakeRadioInput(map);
        ASSERT_NE(mApp.mRadioInput, nullptr);
        EXPECT_EQ(mApp.mRadioInput->GetCapacity(), characters);
        delete map;
        mApp.mRadioInput = nullptr;
    }
}

// ---- Hotseat and e-mail hand-over ------------------------------------------------------

TEST(TwoPlayersHandOver, HotseatSwapsSidesAndPreferencesButNotTheFog) {
    ProgramFolder folder;
    {
        MVApplication app; // owns the battle from here on
        gBattle = MakeTestBattle("Heiss").release();
        app.mConnectionType = 0;
        app.mPlayers = 2;
        app.mSide = 0;
        app.mPrefs[kPrefFogOfWar] = 2;
        app.mOtherPrefs[kPrefFogOfWar] = 0;
        app.mPrefs[kPrefZoom] = 1;
        app.mOtherPrefs[kPrefZoom] = 3;
        app.SendGameData();
        EXPECT_TRUE(app.mSidesSwapped);
        EXPECT_EQ(app.mSide, 1);
        EXPECT_EQ(app.mPrefs[kPrefZoom], 3);
        EXPECT_EQ(app.mOtherPrefs[kPrefZoom], 1);
        EXPECT_EQ(app.mPrefs[kPrefFogOfWar], 2);
        EXPECT_FALSE(app.mIdleRequestB);
        if (gBattle->mMap) {
            EXPECT_EQ(gBattle->mMap->mDrawMode, 2);
        }
        EXPECT_TRUE(app.SecondHalf());

        // Back to the first player during the set-up: the next pass opens it.
        app.SendGameData();
        EXPECT_FALSE(app.mSidesSwapped);
        EXPECT_EQ(app.mSide, 0);
        EXPECT_TRUE(app.mIdleRequestB);
        if (gBattle->mMap) {
            EXPECT_EQ(gBattle->mMap->mDrawMode, 1);
        }

        gBattle->mSetupPhase = false;
        app.mIdleRequestB = false;
        app.SendGameData();
        app.SendGameData();
        EXPECT_FALSE(app.mIdleRequestB);
    }
    EXPECT_EQ(gBattle, nullptr);
}

TEST(TwoPlayersHandOver, MailTurnLeavesForTheMenuAndTcpDoesNothing) {
    ProgramFolder folder;
    {
        MVApplication app;
        gBattle = MakeTestBattle("Post").release();
        app.mConnectionType = 1;
        app.mPlayers = 2;
        app.mSide = 0;
        app.SendGameData();
        EXPECT_EQ(app.mState, kStateNone);
        EXPECT_EQ(app.mSide, 0);
        EXPECT_FALSE(app.mSidesSwapped);
    }
    {
        MVApplication net;
        net.mConnectionType = 2;
        net.mSide = 1;
        net.SendGameData();
        EXPECT_EQ(net.mSide, 1);
        EXPECT_FALSE(net.mShowPBEMBox);
        net.mRandomSeed = 4321;
        EXPECT_EQ(net.TCPTurnCounter(), 4321);
        net.SetTCPTurnCounter(99);
        EXPECT_EQ(net.mRandomSeed, 99);
    }
    EXPECT_EQ(gBattle, nullptr);
}

// ---- Connection screens and loss -------------------------------------------------------

TEST_F(TwoPlayersTest, LostConnectionDropsTheTransfersAndAddressesPrintDotted) {
    mApp.mTCPIPPhase = 9;
    mApp.WriteIncomingBytesToDisk(Pattern(10).data(), 10);
    mApp.GiveOutgoing(Pattern(50));
    mApp.mPeerDiedMessageOff = true;
    mApp.ConnectionDied(true);
    // The peer had ended its battle: nothing is reported or dropped.
    EXPECT_NE(mApp.mIncomingTurnFile, nullptr);
    mApp.mPeerDiedMessageOff = false;
    mApp.ConnectionDied(true);
    EXPECT_EQ(mApp.mIncomingTurnFile, nullptr);
    EXPECT_EQ(mApp.mOutgoingTurnFile, nullptr);
    EXPECT_EQ(mApp.mBytesToSend, 0);

    mApp.mOwnAddress[0] = static_cast<int32_t>(0xC0A8010Au);
    mApp.mOwnAddress[1] = 0x7F000001;
    mApp.mOwnAddressCount = 2;
    GString63 text;
    mApp.ConcatServerIPAddress(&text, 0);
    EXPECT_STREQ(text.GetCString(), "192.168.1.10");
    text.IStringText("");
    mApp.ConcatServerIPAddress(&text, 1);
    EXPECT_STREQ(text.GetCString(), "127.0.0.1");
    mApp.ConcatServerIPAddress(&text, 2);
    EXPECT_STREQ(text.GetCString(), "127.0.0.1");
}

TEST_F(TwoPlayersTest, JoiningSideReportsTheLoadedScenarioAndStartsTheClock) {
    mApp.mTurnTimeLimit = 60000;
    mApp.JoinerBeginsBattle();
    ASSERT_EQ(mApp.forced.size(), 1u);
    EXPECT_EQ(mApp.forced[0], Bytes{11});
    // The first orders phase has twice the limit: the plain one and the
    // replay allowance less the limit.
    EXPECT_EQ(mApp.TCPIPTimeRemaining(), 120u);

    NetApp host;
    host.mConnectionType = 2;
    host.mTCPIPPhase = 4;
    host.mTurnTimeLimit = 60000;
    host.Packet({11});
    EXPECT_EQ(host.mTCPIPPhase, 6);
    EXPECT_EQ(host.TCPIPTimeRemaining(), 120u);
}

// ---- Radio lines on the map and the chat packet -------------------------------------

TEST_F(TwoPlayersTest, RadioLinesShownAreTheNewestUsedOnesOldestOnTop) {
    int32_t shown[14] = {};
    EXPECT_EQ(ChooseRadioLines(mApp.mRadioLine, 3, shown), 0);
    for (int i = 0; i < 5; ++i)
        mApp.mRadioLine[i].IStringText("x");
    ASSERT_EQ(ChooseRadioLines(mApp.mRadioLine, 3, shown), 3);
    EXPECT_EQ(shown[0], 2);
    EXPECT_EQ(shown[2], 4);
    ASSERT_EQ(ChooseRadioLines(mApp.mRadioLine, 10, shown), 5);
    EXPECT_EQ(shown[0], 0);
}

TEST_F(TwoPlayersTest, TypedRadioLineShowsHereAndGoesOutWithItsZeroByte) {
    mApp.mSide = 1;
    mApp.mRadioWidest = 2000;
    GString255 text;
    mApp.SendRadioText(&text); // empty: nothing at all
    EXPECT_TRUE(mApp.forced.empty());
    text.IStringText("Feuer!");
    mApp.SendRadioText(&text);
    ASSERT_EQ(mApp.forced.size(), 1u);
    EXPECT_EQ(mApp.forced[0], (Bytes{19, 'F', 'e', 'u', 'e', 'r', '!', 0}));
    EXPECT_STREQ(mApp.mRadioLine[0].GetCString(), "Feuer!");
    EXPECT_EQ(mApp.mRadioSide[0], 1);
    // The peer shows it in the other side's colour, once its map has the
    // radio field: a width left from the last battle's (an operation's next
    // battle before its map view is made) shows nothing.
    NetApp peer;
    peer.mConnectionType = 2;
    peer.mSide = 0;
    peer.mRadioWidest = 2000;
    gBattle = MakeTestBattle("Funk").release();
    peer.Packet(mApp.forced[0]);
    EXPECT_EQ(peer.mRadioLine[0].GetLength(), 0);
    // Without the radio input there is no key to open it.
    EXPECT_FALSE(peer.OpenRadioInput('0', false));
    auto showIn = [&](int32_t width) {
        auto* map = new GView;
        map->IView(nullptr, 0, 0, width, 600);
        peer.MakeRadioInput(map);
        peer.Packet(mApp.forced[0]);
        delete map;
        peer.mRadioInput = nullptr;
    };
    showIn(800);
    EXPECT_STREQ(peer.mRadioLine[0].GetCString(), "Feuer!");
    EXPECT_EQ(peer.mRadioSide[0], 1);
    // A field whose lines may be no pixel wide takes no line at all.
    showIn(3);
    EXPECT_EQ(peer.mRadioLine[1].GetLength(), 0);
    delete gBattle;
    gBattle = nullptr;
}

TEST_F(TwoPlayersTest, GoStopsTheClockAndRemembersItRan) {
    mApp.mTurnClockStart = 12345;
    mApp.GoStopsTurnClock();
    EXPECT_TRUE(mApp.mClockWasRunning);
    EXPECT_EQ(mApp.mTurnClockStart, 0);
    mApp.GoStopsTurnClock();
    EXPECT_FALSE(mApp.mClockWasRunning);
    mApp.mTCPIPPhase = 14;
    mApp.mOwnPauseRequest = mApp.mPeerPause = true;
    EXPECT_TRUE(mApp.GoButton());
    EXPECT_FALSE(mApp.mOwnPauseRequest || mApp.mPeerPause);
}

// GO stops the turn clock before anything else, the night question of an
// operation included; over TCP/IP it hides the waiting view before it asks
// whether to go on, so that GO cannot be given twice while orders go out.
TEST_F(TwoPlayersTest, GoStopsTheClockFirstAndHidesTheWaitingView) {
    gBattle = MakeTestBattle("Nacht").release();
    gBattle->mHost = &mApp;
    gCampaign = new Campaign;
    gBattle->mSetupPhase = true;
    gBattle->mTimeOfDay = kNight;
    const Affiliation viewer = mApp.ViewingSide();
    gCampaign->mSideValue[viewer] = 0;
    gCampaign->mNightQuestion[viewer] = true;
    mApp.mTurnClockStart = 12345;
    gBattle->HandleCommand(9);
    EXPECT_TRUE(gBattle->mSetupPhase) << "the night question waits";
    EXPECT_EQ(mApp.mTurnClockStart, 0);
    EXPECT_TRUE(mApp.mClockWasRunning);
    delete gCampaign;
    gCampaign = nullptr;

    // A turn's GO while the own orders go out: hidden, and nothing more.
    gBattle->mSetupPhase = false;
    mApp.mPlayers = 2;
    mApp.mTCPIPPhase = 8;
    mApp.goShown.clear();
    gBattle->HandleCommand(9);
    EXPECT_EQ(mApp.goShown, std::vector<bool>{false});
    EXPECT_EQ(mApp.mTCPIPPhase, 8);
    delete gBattle;
    gBattle = nullptr;
}

// ---- The e-mail operation's battle counter --------------------------------------------

TEST(TwoPlayersHandOver, MailOperationCountsABattleBothSidesEndedOnce) {
    ProgramFolder folder;
    {
        MVApplication app;
        gBattle = MakeTestBattle("Post").release();
        gCampaign = new Campaign;
        app.mConnectionType = 1;
        app.mPlayers = 2;
        gBattle->mSurrenderState[0] = 1;
        gBattle->mSurrenderState[1] = 1;
        app.mTruceWhenLoaded = true; // counted before this file was sent
        app.SendGameData();
        EXPECT_EQ(gCampaign->mBattleCounter, 0);
        app.mTruceWhenLoaded = false;
        app.SendGameData();
        EXPECT_EQ(gCampaign->mBattleCounter, 1);
        gBattle->mSurrenderState[1] = 0;
        app.SendGameData();
        EXPECT_EQ(gCampaign->mBattleCounter, 1);
    }
    EXPECT_EQ(gCampaign, nullptr);
}

TEST(TwoPlayersHandOver, OperationBattleCounterTravelsInTheGameFile) {
    auto battle = MakeTestBattle("Feldzug");
    Campaign campaign;
    campaign.mBattleCounter = 3;
    campaign.mTitle = battle->mTitle;
    auto write = [&](Campaign* c) {
        GFile file;
        EXPECT_TRUE(file.ITempFile(false));
        GameFileState state;
        state.scenarioName = battle->mTitle;
        Battle* previous = gBattle;
        gBattle = battle.get();
        WriteGameFile(&file, &state, battle.get(), c);
        gBattle = previous;
        file.Rewind();
        Bytes bytes(static_cast<size_t>(file.GetFileLength()));
        file.ReadBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        return bytes;
    };
    Bytes first = write(&campaign);
    GFile in;
    ASSERT_TRUE(in.ITempFile(false));
    in.WriteBytes(first.data(), static_cast<int32_t>(first.size()));
    in.Rewind();
    GameFileState state;
    GameFileContents contents;
    ASSERT_EQ(ReadGameFile(&in, &state, &contents), kGameFileLoaded);
    ASSERT_NE(contents.campaign, nullptr);
    EXPECT_EQ(contents.campaign->mBattleCounter, 3);
    EXPECT_EQ(write(contents.campaign), first);
    delete contents.battle;
    delete contents.campaign;
    // A file without an operation keeps the bytes it always had there: zeros.
    campaign.mBattleCounter = 0;
    EXPECT_EQ(write(&campaign).size(), first.size());
}

// ---- The next battle of an operation over TCP/IP ---------------------------------------

TEST_F(TwoPlayersTest, NextOperationBattleHostWaitsAndJoiningSideReportsReady) {
    NetApp joiner;
    joiner.mConnectionType = 2;
    joiner.mIsHost = false;
    joiner.mTurnClockStart = 5;
    joiner.mOwnPauseRequest = true;
    gBattle = MakeTestBattle("Feldzug").release();
    gCampaign = new Campaign;
    joiner.ContinueTCPIPOperation();
    EXPECT_EQ(joiner.forced, std::vector<Bytes>{Bytes{14}});
    EXPECT_EQ(gBattle, nullptr);
    EXPECT_EQ(gCampaign, nullptr);
    EXPECT_EQ(joiner.mTCPIPPhase, 5);
    EXPECT_EQ(joiner.mTurnClockStart, 0);
    EXPECT_FALSE(joiner.mOwnPauseRequest);

    // The host takes the steps: the next battle is cut and waits, in phase
    // 2, for the joining side.
    gCampaign = MakeTestOperation();
    ASSERT_NE(gCampaign, nullptr);
    gBattle = gCampaign->StepToNextBattle(nullptr, 1, &mApp);
    ASSERT_NE(gBattle, nullptr);
    Battle* first = gBattle;
    ++gCampaign->mTurn; // counted by its result screen
    mApp.mIsHost = true;
    mApp.ContinueTCPIPOperation();
    ASSERT_NE(gBattle, nullptr);
    EXPECT_NE(gBattle, first);
    EXPECT_TRUE(gBattle->mSetupPhase);
    EXPECT_NE(gCampaign, nullptr);
    EXPECT_EQ(mApp.mTCPIPPhase, 2);
    EXPECT_TRUE(mApp.forced.empty());
    // The joining side's packet 14 lets the host send the next battle.
    mApp.Packet({14});
    EXPECT_TRUE(mApp.mClientReady);
    delete gBattle;
    gBattle = nullptr;
    delete gCampaign;
    gCampaign = nullptr;
}

// A peer that leaves while the result shows is not reported then, and takes
// back the packet 14 it sent; the continue button reports it rather than
// wait for it with the operation's next battle.
TEST_F(TwoPlayersTest, APeerGoneWhileTheResultShowedIsToldAtContinue) {
    gCampaign = MakeTestOperation();
    ASSERT_NE(gCampaign, nullptr);
    gBattle = gCampaign->StepToNextBattle(nullptr, 1, &mApp);
    ASSERT_NE(gBattle, nullptr);
    ++gCampaign->mTurn; // counted by its result screen
    mApp.mTCPIPPhase = 23;
    auto* result = new GView;
    result->IView(nullptr, 0, 0, 100, 100);
    gBattle->mResultView = result;
    mApp.Packet({14});
    mApp.ConnectionDied(true);
    EXPECT_EQ(mApp.mNetworkReport, -1) << "reported over the result";
    EXPECT_FALSE(mApp.mClientReady);
    mApp.DoCommand(120);
    EXPECT_EQ(mApp.mNetworkReport, kConfirmConnectionBroken);
    EXPECT_NE(mApp.mTCPIPPhase, 2) << "waits for a peer that is gone";
    delete gBattle;
    gBattle = nullptr;
    delete gCampaign;
    gCampaign = nullptr;
}

// The result screen tells the peer that the battle is over (packet 17),
// unless an operation goes on over the connection to its next battle.
TEST_F(TwoPlayersTest, ResultScreenTellsThePeerTheBattleIsOverUnlessTheOperationGoesOn) {
    struct Case {
        const char* what;
        bool operation;
        std::vector<Bytes> sent;
    };
    for (const Case& c : {Case{"a battle", false, {Bytes{17}}}, Case{"an operation going on", true, {}}}) {
        SCOPED_TRACE(c.what);
        NetApp app;
        app.mConnectionType = 2;
        app.mTCPIPPhase = 6;
        if (c.operation) {
            gCampaign = MakeTestOperation();
            ASSERT_NE(gCampaign, nullptr);
            gBattle = gCampaign->StepToNextBattle(nullptr, 1, &app);
        } else {
            gBattle = MakeTestBattle("Ende").release();
        }
        ASSERT_NE(gBattle, nullptr);
        app.ShowResult(true, false);
        EXPECT_EQ(app.mTCPIPPhase, 23);
        EXPECT_EQ(app.forced, c.sent);
        delete gBattle;
        gBattle = nullptr;
        delete gCampaign;
        gCampaign = nullptr;
    }
    // The peer's packet 17 silences a later connection loss.
    mApp.mTCPIPPhase = 23;
    mApp.Packet({17});
    EXPECT_TRUE(mApp.mPeerDiedMessageOff);
}

// A scenario end marker with nothing before it is an empty file: the joining
// side has no game to play and ends the connection, as for one that does
// not read.
TEST_F(TwoPlayersTest, AnEmptyScenarioEndsTheConnection) {
    mApp.mIsHost = false;
    mApp.mTCPIPPhase = 5;
    mApp.Packet(Bytes{5});
    EXPECT_TRUE(mApp.forced.empty());
    EXPECT_EQ(mApp.mNetworkReport, kConfirmConnectionBroken);
    EXPECT_EQ(gBattle, nullptr);
}

// A peer that sends chunks and never their end marker: the file is taken up
// to its bound, and the chunk that would pass it ends the game as a lost
// connection does, unmerged and uncounted.
TEST_F(TwoPlayersTest, AnEndlessFileEndsTheGameAtItsBound) {
    mApp.mTCPIPPhase = 18;
    const Bytes chunk = Chunk(9, Pattern(8191));
    int64_t taken = 0;
    while (taken + 8191 <= MVApplication::kIncomingFileLimit) {
        mApp.Packet(chunk);
        taken += 8191;
    }
    const auto rest = static_cast<size_t>(MVApplication::kIncomingFileLimit - taken);
    mApp.Packet(Chunk(9, Pattern(rest)));
    ASSERT_NE(mApp.mIncomingTurnFile, nullptr);
    EXPECT_EQ(mApp.mIncomingTurnFile->GetFileLength(), MVApplication::kIncomingFileLimit);
    EXPECT_EQ(mApp.mNetworkReport, -1);
    const size_t reports = mApp.forced.size();
    mApp.Packet(Bytes{9, 1});
    EXPECT_EQ(mApp.mNetworkReport, kConfirmConnectionBroken);
    EXPECT_EQ(mApp.mIncomingTurnFile, nullptr);
    EXPECT_EQ(mApp.forced.size(), reports) << "the chunk was counted back";
}

// ---- The connection screens ----------------------------------------------------------

namespace {

uint32_t sScreenClock = 0;
uint32_t ScreenClock() {
    return sScreenClock;
}

class NetworkScreensTest : public AppTest {
protected:
    void TearDown() override {
        SetClockSource(nullptr);
        AppTest::TearDown();
    }
    void ToMainMenu() {
        Key('x');
        Pass(2);
        ASSERT_NE(mApp->mMenuPicture, nullptr);
        Click(400, 300); // the overlay
    }
    // The sound a button plays when pressed; the release off it sends no
    // command.
    std::vector<int32_t> PressSounds(GView* button) {
        std::vector<int32_t> played;
        const GKernel::PlaySoundHook before = gKernel->ClickSoundHook();
        gKernel->SetPlaySoundHook([](int32_t id, void* c) { static_cast<std::vector<int32_t>*>(c)->push_back(id); },
                                  &played);
        int32_t x = 0, y = 0;
        CentreOf(button, &x, &y);
        PlatformEvent e;
        e.type = PlatformEvent::kMouseDown;
        e.x = x;
        e.y = y;
        e.button = 1;
        gKernel->InjectEvent(e);
        Pass();
        e.type = PlatformEvent::kMouseUp;
        e.x = e.y = 1;
        gKernel->InjectEvent(e);
        Pass();
        gKernel->SetPlaySoundHook(before, nullptr);
        return played;
    }
};

} // namespace

// Every limit the connection screen offers, on both machines: the first
// orders phase after the scenario is loaded has twice the limit (from two
// minutes on the clock's start lies ahead of now), and the idle step presses
// GO only when that is over.
TEST_F(NetworkScreensTest, EveryLimitGivesTheFirstOrdersTwiceItself) {
    MakePictures();
    WriteScenario(*mFolder, "uhr", MakeTestBattle("Uhr").get());
    Start();
    ToMainMenu();
    sScreenClock = 50000000;
    SetClockSource(ScreenClock);
    for (int32_t choice = 0; choice < 10; ++choice) {
        for (bool host : {true, false}) {
            SCOPED_TRACE(std::string(host ? "host" : "joining side") + ", choice " + std::to_string(choice));
            mApp->DoCommand(67);
            mApp->DoCommand(72);
            mApp->DoCommand(85);
            mApp->DoCommand(110);
            mApp->DoCommand(117);
            ASSERT_NE(mApp->mTimePopup, nullptr);
            static_cast<GControl*>(mApp->mTimePopup)->SetValue(choice);
            mApp->DoCommand(111);
            ASSERT_EQ(mApp->mConnectionType, 2);
            ASSERT_NE(gBattle, nullptr);
            const int32_t limit = mApp->mTurnTimeLimit;
            EXPECT_EQ(limit > 0, choice > 0);
            Pass();
            if (host) {
                mApp->mTCPIPPhase = 4; // waiting for the joining side's scenario
                const uint8_t loaded = 11;
                mApp->ReceivePacket(&loaded, 1);
            } else {
                mApp->mIsHost = false;
                mApp->mTCPIPPhase = 6; // the scenario loaded
                gBattle->BeginBattle(true, true);
            }
            ASSERT_EQ(mApp->mTCPIPPhase, 6);
            ASSERT_TRUE(gBattle->mSetupPhase);
            const uint32_t twice = 2u * static_cast<uint32_t>(limit);
            if (limit > 0) {
                EXPECT_EQ(mApp->TCPIPTimeRemaining(), twice / 1000);
                sScreenClock += twice - 1;
                Pass();
                EXPECT_EQ(mApp->mTCPIPPhase, 6) << "GO pressed with time left";
                EXPECT_EQ(mApp->TCPIPTimeRemaining(), 1u);
                sScreenClock += 1;
                Pass();
                EXPECT_EQ(mApp->mTCPIPPhase, 7) << "no GO when the time was up";
            } else {
                sScreenClock += 7200000;
                Pass();
                EXPECT_EQ(mApp->mTCPIPPhase, 6) << "GO pressed without a limit";
            }
            sScreenClock += 1000;
            mApp->DoCommand(99); // back to the main menu
            ASSERT_EQ(gBattle, nullptr);
        }
    }
}

// The buttons of the address screen, of the host's waiting screen and of the
// joining side's wait for an operation's next battle play no sound; the
// multiplayer screen's play sound 152.
TEST_F(NetworkScreensTest, OnlyTheMultiplayerScreensButtonsClick) {
    MakePictures();
    MakePicture(11170, 640, 480);
    for (int32_t id : {11207, 11208})
        MakePicture(id, 100, 40);
    Start();
    ToMainMenu();
    mApp->DoCommand(68);
    for (int32_t command : {74, 75, 73}) {
        GView* button = FindButton(mApp->mMenuPicture, command);
        ASSERT_NE(button, nullptr) << command;
        EXPECT_EQ(PressSounds(button), std::vector<int32_t>{152}) << command;
    }
    mApp->DoCommand(75);
    for (int32_t command : {76, 77}) {
        GView* button = FindButton(mApp->mJoinView, command);
        ASSERT_NE(button, nullptr) << command;
        EXPECT_TRUE(PressSounds(button).empty()) << command;
    }
    mApp->ServerWaitingWindow();
    GView* leave = FindButton(mApp->mServerWaitWindow, 99);
    ASSERT_NE(leave, nullptr);
    EXPECT_TRUE(PressSounds(leave).empty());
    mApp->SetUpTCPIPClientCampaign();
    GView* back = FindButton(mApp->mJoinView, 77);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(PressSounds(back).empty());
}
