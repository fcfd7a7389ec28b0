// The game plays TCP/IP against a peer written here from the rules' packet
// table alone: packets 1 to 19 as the table gives them (a chunk is its type
// and its bytes, an end marker is its type alone), the transfer phases and
// their order, the sending step. The peer's wire and phases are its own
// code; for what lies behind the wire (the battle, its files, the merge of
// a turn file, the operation's steps) it uses the battle's services as any
// program of the rules would. One process is the game, the other the peer;
// each hosts once. They play the set-up and two turns of a battle, then an
// operation's battle and its next battle. After every exchange both
// battles must be the same, and the game may send the peer nothing the
// table does not have but the host's fog-of-war level.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/MVApplication.h"
#include "app_fixture.h"
#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "battle/GameFile.h"
#include "battle/UnitList.h"
#include "battle_records.h"
#include "engine/EZOpenPlay.h"
#include "engine/FileTestFolder.h"
#include "engine/GFile.h"
#include "engine/GOLTA.h"
#include "engine/TestPorts.h"
#include "units/Hack.h"
#include "units/Unit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each plain battle plays turn 0 (the set-up) and then this many turns. PlayAgainstThePeer
// therefore expects kPeerTurns + 1 digests from each side.
constexpr int kPeerTurns = 2;

// Where each side leaves its battle's records at every exchange, so that a
// difference is named by its record and field.
std::string gRecords;

// The folder is numbered by the exchange, and that number is the count of digests already kept.
// Folder i thus belongs to digest i, which is the folder FirstRecordDifference is given when
// digest i differs. gRecords is set before the fork, so both processes write under the same root.
void KeepRecords(int exchange, bool host) {
    const std::string folder = gRecords + "/" + std::to_string(exchange);
    std::filesystem::create_directories(folder);
    WriteBattleRecords(folder, host);
}


// The battle's digest as both machines must hold it. The rules' turn files
// carry no quiet-turn counts (the game's own carry them behind the
// packets), so the machine that only replays a turn the peer computed keeps
// its own counts: they are left out.
uint64_t ComparedDigest() {
    // With no battle loaded the digest is 0.
    if (!gBattle) return 0;
    // The counts are saved, zeroed for the digest and then put back. The battle leaves this call
    // as it came, so the game goes on with its own counts.
    const int16_t quiet[2] = {gBattle->mQuietTurns[0], gBattle->mQuietTurns[1]};
    gBattle->mQuietTurns[0] = gBattle->mQuietTurns[1] = 0;
    const uint64_t digest = SharedBattleDigest();
    gBattle->mQuietTurns[0] = quiet[0];
    gBattle->mQuietTurns[1] = quiet[1];
    return digest;
}

// The battle's services for the peer: its own sending calls are never used
// (every record the peer sends is its own), and it has no screen.
class PeerServices : public MVApplication {
public:
    // Any record the services try to send is counted and dropped. PlayPeer fails when the count is
    // above zero.
    int32_t SendRecord(const uint8_t*, uint32_t) override {
        ++strayRecords;
        return 0;
    }
    int32_t ForceSendRecord(const uint8_t*, uint32_t, int32_t) override {
        ++strayRecords;
        return 0;
    }
    // Left empty because the peer's begin step calls BeginBattle itself once the scenario is
    // loaded.
    void JoinerBeginsBattle() override {}
    GView* BuildBattleScreen(Battle*, bool) override { return nullptr; }
    bool HasScreen() override { return false; }
    // Both GameSide and PeerServices give the same figure, so the two machines run alike.
    int32_t CPUSpeed() override { return 100; }
    // The battle's digest where the game notes its own (the replay's end).
    void ExchangeDigestNoted(int32_t, uint64_t) override {
        // The exchange number is taken before the push, so records and digests stay paired by
        // index.
        KeepRecords(static_cast<int>(digests.size()), mIsHost);
        digests.push_back(ComparedDigest());
    }
    int32_t strayRecords = 0;
    std::vector<uint64_t> digests;
};

// The game itself, headless, on the port the test gives it.
class GameSide : public MVApplication {
public:
    uint32_t PeerPort() override { return port; }
    int32_t CPUSpeed() override { return 100; }
    GView* BuildBattleScreen(Battle*, bool) override { return nullptr; }
    bool HasScreen() override { return false; }
    void ExchangeDigestNoted(int32_t, uint64_t) override {
        KeepRecords(static_cast<int>(digests.size()), mIsHost);
        digests.push_back(ComparedDigest());
    }
    uint32_t port = 0;
    std::vector<uint64_t> digests;
};

// Filled by PeerReceives, which OPOpen is given as its receive callback. Pass drains it in arrival
// order.
std::deque<Bytes> gInbox;
// Set by PeerLoses. PumpUntil stops on it, and PlayPeer clears it before opening the connection.
bool gPeerLost = false;

// The deque keeps its own copy of the received bytes.
void PeerReceives(unsigned char* data, uint32_t length) {
    gInbox.emplace_back(data, data + length);
}

void PeerLoses(bool) {
    gPeerLost = true;
}

// Reads four bytes as a big-endian number; for example, bytes 00 00 01 02 give 258.
uint32_t Big32(const uint8_t* b) {
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// The peer: the packet table, the phases, the sending step.
class RulesPeer {
public:
    // The services get the same player count and connection type that GameSide is given.
    explicit RulesPeer(bool host) : mHost(host) {
        mSvc.mIsHost = host;
        mSvc.mPlayers = 2;
        mSvc.mConnectionType = 2;
    }

    PeerServices mSvc;
    // The peer's own transfer phase. PlayPeer sets it to 0 for a host and 5 for a joiner, and
    // NextBattle sets it to 2 or 5.
    int32_t phase = 0;
    bool mHost;
    std::string fault; // a record the table does not have, or another fault
    // Only a type-24 record of two bytes is counted here without a fault. PlayPeer tolerates up to
    // one such record per battle on the joining side and none on the host.
    int32_t foreign = 0; // records of types the table lacks (ignored)

    // ---- the wire ------------------------------------------------------------
    void Force(const Bytes& b, int32_t timeout = 0) {
        // OPForceSend takes a non-const pointer, hence the cast. The default timeout is 0.
        OPForceSend(const_cast<uint8_t*>(b.data()), static_cast<uint32_t>(b.size()), timeout);
    }

    // The sending step (each idle pass).
    void SendStep() {
        // Sends mOut in chunks of at most 8191 bytes plus a type byte, which is 8192 at most: the
        // upper bound of the variable-length rule in Receive. The chunk type is 9 in phase 16, 4
        // in phases 3 and 13, and 6 otherwise; the end marker is one higher. For example, 20000
        // bytes go out as 8191, 8191 and 3618, then the marker.
        if (!mSending) return;
        while (mSentUpTo < mOut.size()) {
            const size_t n = std::min<size_t>(8191, mOut.size() - mSentUpTo);
            Bytes chunk{static_cast<uint8_t>(phase == 16 ? 9 : (phase == 3 || phase == 13) ? 4 : 6)};
            chunk.insert(chunk.end(), mOut.begin() + static_cast<long>(mSentUpTo),
                         mOut.begin() + static_cast<long>(mSentUpTo + n));
            // A refused send leaves mSentUpTo where it was, so the next pass rebuilds this chunk
            // and tries again.
            if (OPSend(chunk.data(), static_cast<uint32_t>(chunk.size())) != 0) return;
            mSentUpTo += n;
        }
        // Reached only once every chunk is out. If the marker itself is refused, mSending stays
        // true, and the next pass skips the loop and sends only the marker.
        uint8_t marker = phase == 16 ? 10 : (phase == 3 || phase == 13) ? 5 : 7;
        if (OPSend(&marker, 1) != 0) return;
        mSending = false;
        // In phase 13 the other side's orders were already merged alone. The peer's own orders
        // file now goes through the merge again with both sides, before the turn is computed or
        // awaited.
        if (phase == 13) {
            // Both orders files through the same merge.
            if (!Merge(mOut, true, true)) return;
            CommunicateAction();
        }
    }

    // The file to send: the scenario as a saved game from the peer's side,
    // or the changed battle with its action packets (results) or without.
    void BeginSend(bool scenario) {
        // For the scenario, the side and the swap flag are flipped around SaveGame so the saved
        // game is seen from the receiver's side. They are flipped back before anything else reads
        // them.
        GFile file;
        file.IMemoryFile();
        if (scenario) {
            mSvc.mSide = 1 - mSvc.mSide;
            mSvc.mSidesSwapped = !mSvc.mSidesSwapped;
            mSvc.SaveGame(&file);
            mSvc.mSide = 1 - mSvc.mSide;
            mSvc.mSidesSwapped = !mSvc.mSidesSwapped;
        } else {
            // A turn file is the battle's partial TCP record and a flag byte. The action packets
            // follow only when the flag is 1, in phase 16 (results).
            gBattle->WritePartialTCP(&file);
            file.WriteChar(phase == 16 ? 1 : 0);
            if (phase == 16) gBattle->WriteActionPackets(&file);
        }
        // The compressed bytes are what goes on the wire. The joiner in phase 5 rebuilds a file
        // from them and calls RewindAndReadAsCompressed.
        file.FlushCompressedAndRewindAsPlainRead();
        mOut.assign(static_cast<size_t>(file.GetFileLength()), 0);
        if (!mOut.empty()) file.ReadBytes(mOut.data(), static_cast<int32_t>(mOut.size()));
        mSentUpTo = 0;
        mSending = true;
    }

    // Returns a new memory file that the caller owns. Empty bytes give an empty file.
    GFile* AsFile(const Bytes& bytes) {
        auto* file = new GFile;
        file->IMemoryFile();
        if (!bytes.empty()) file->WriteBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
        return file;
    }

    bool Merge(const Bytes& bytes, bool bothSides, bool second) {
        // The previous incoming file is deleted before being replaced, so the services hold at
        // most one. On failure the fault names the phase, and PumpUntil stops at the next check.
        delete mSvc.mIncomingTurnFile;
        mSvc.mIncomingTurnFile = AsFile(bytes);
        if (mSvc.MergeTCPIPFile(bothSides, second)) return true;
        fault = "a turn file did not merge (phase " + std::to_string(phase) + ")";
        return false;
    }

    void CommunicateAction() {
        // Runs after both sides' orders are merged. Truce or surrender leaves the peer in phase
        // 23, which no step handles, so it goes quiet. After the set-up, the set-up is computed
        // and exchange 0 is noted. If the other side computes the turn, the peer waits in phase
        // 15. Otherwise the peer computes the turn and sends the results in phase 16.
        if (gBattle->TCPIPTruceOrSurrenderCheck()) {
            phase = 23;
            return;
        }
        if (gBattle->mSetupPhase) {
            mSvc.mTCPIPPhase = 14;
            mSvc.DoCommand(9);
            mSvc.mTCPIPPhase = 6; // the services take orders again
            phase = 6;
            mSvc.ExchangeDigestNoted(0, 0);
            return;
        }
        if (!mSvc.mComputesTurn) {
            phase = 15;
            return;
        }
        mSvc.mTCPIPPhase = 14;
        mSvc.DoCommand(9);
        mSvc.mTCPIPPhase = 6;
        phase = 16;
        BeginSend(false);
        const auto n = static_cast<uint32_t>(mOut.size());
        // Announces the result file's size as type 8 and a big-endian length; for example, 20000
        // bytes give 8, 0, 0, 0x4E, 0x20.
        Force({8, uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        mPanel = true;
    }

    // The player's GO.
    void Go() {
        // GO from phase 6 sends the orders first. From phase 10, the other side's orders are still
        // arriving, and the peer's own are sent after they merge. From phase 12 they have merged,
        // so the peer's orders go now. In any other phase, GO does nothing.
        if (phase == 6) {
            phase = 7;
            BeginSend(false);
        } else if (phase == 10) {
            phase = 11;
        } else if (phase == 12) {
            phase = 13;
            BeginSend(false);
        }
    }

    // The end of a replay: the battle's next-turn step, then the phases.
    void ReplayEnds() {
        // The battle's next-turn step runs first; an ended battle leaves the phase as it was.
        // Phase 21 means the other side's next orders arrived in full during the replay, so they
        // merge now and the player's GO is awaited in 12. Phase 20 means they are still arriving
        // (10), and otherwise the peer is back in 6.
        mSvc.mTCPIPPhase = 23; // the services' own phases are not the peer's
        mSvc.DoCommand(10);
        if (gBattle->Over()) return;
        if (phase == 21) {
            phase = 12;
            Merge(mIn, false, false);
        } else {
            phase = phase == 20 ? 10 : 6;
        }
    }

    // ---- the packet table ----------------------------------------------------------
    void Receive(const Bytes& p) {
        // Pass never hands over an empty record. Several cases below change the phase and call
        // Receive again with the same record, so that the new phase handles it.
        const uint8_t type = p[0];
        const size_t n = p.size();
        // Entry 0 is never read, because type 0 is rejected first.
        static const int8_t kLength[20] = {0, 5, 1, 1, -1, 1, -1, 1, 5, -1, 1, 1, 5, 1, 1, 1, 2, 1, 1, -2};
        if (type < 1 || type > 19) {
            ++foreign;
            if (type != 24 || n != 2) fault = "a record of type " + std::to_string(type) + " the table lacks";
            return;
        }
        const int8_t want = kLength[type];
        // A positive entry is an exact size. An entry of -1 is a chunk of 2 to 8192 bytes. Any
        // other entry needs at least 2 bytes ending in a zero byte.
        const bool fits = want > 0 ? n == static_cast<size_t>(want)
                                   : want == -1 ? (n >= 2 && n <= 8192) : (n >= 2 && p.back() == 0);
        if (!fits) {
            fault = "type " + std::to_string(type) + " with " + std::to_string(n) + " bytes";
            return;
        }
        // These types are handled the same way in every phase: 15 is answered with 16 and a zero,
        // 14 marks the joiner ready for the host's phase 2, and the rest are ignored.
        switch (type) {
        case 19:
        case 17:
        case 18:
            return;
        case 15:
            Force({16, 0});
            return;
        case 14:
            mClientReady = true;
            return;
        case 16:
        case 12:
            return;
        default:
            break;
        }
        // The body leaves out the type byte, and only the body is collected into mIn.
        const Bytes body(p.begin() + 1, p.end());
        auto append = [&] { mIn.insert(mIn.end(), body.begin(), body.end()); };
        switch (phase) {
        // The host is waiting for the answer to its build number. Type 2 starts the scenario's
        // transfer, and type 3 is a fault.
        case 1:
            if (type == 2) {
                phase = 3;
                BeginSend(true);
            } else if (type == 3) {
                fault = "the game's build differs";
            }
            return;
        // The host has sent the scenario and begun its battle. The joiner's 11, sent from
        // PlayPeer's begin step, opens the orders phase.
        case 4:
            if (type == 11) phase = 6;
            return;
        // The joiner answers the build packet with 2 when the number matches its own resource and
        // 3 when it does not. It then collects the scenario's chunks up to the type-5 marker and
        // loads them as the joining side.
        case 5:
            if (type == 1) {
                GString31 build;
                build.IStringRez(9999);
                Force({static_cast<uint8_t>(static_cast<int32_t>(Big32(&p[1])) == build.ConvertToNumber() ? 2 : 3)});
            } else if (type == 4) {
                append();
            } else if (type == 5) {
                GFile* file = AsFile(mIn);
                mIn.clear();
                if (!file->RewindAndReadAsCompressed()) {
                    fault = "the scenario does not decompress";
                    delete file;
                    return;
                }
                mSvc.mIsHost = false;
                mSvc.HighLevelLoadGame(file);
                if (!gBattle) {
                    fault = "the scenario did not load";
                    return;
                }
                phase = 6;
            }
            return;
        // The other side sent its orders first. In phase 10 the same record is appended, and the
        // peer's GO later moves on from there.
        case 6:
            if (type == 6) {
                phase = 10;
                Receive(p);
            }
            return;
        // While the joiner's own orders are still going out, the host's orders take precedence:
        // the joiner stops sending and takes them in phase 11. BeginSend restarts its file from
        // the start after the merge. A host ignores them here.
        case 7:
            if (type == 6 && !mHost) {
                mSending = false;
                phase = 11;
                Receive(p);
            }
            return;
        // The peer's orders are out. Type 4 starts the other side's file of both orders (phase 9).
        case 8:
            if (type == 6 && !mHost) {
                phase = 11;
                Receive(p);
            } else if (type == 4) {
                phase = 9;
                Receive(p);
            }
            return;
        // The file holds both sides' orders, so it merges with both sides and the turn goes on at
        // once.
        case 9:
            if (type == 4) {
                append();
            } else if (type == 5) {
                const Bytes file = std::move(mIn);
                mIn.clear();
                if (Merge(file, true, false)) CommunicateAction();
            }
            return;
        // Collects the other side's orders up to the type-7 marker.
        case 10:
        case 11:
            if (type == 6) {
                append();
            } else if (type == 7) {
                const bool go = phase == 11;
                // Phase 11 means the player has already pressed GO, so the peer's own orders go
                // out once the other side's merge (phase 13). Phase 10 waits in 12 for Go.
                phase = go ? 13 : 12;
                const Bytes file = std::move(mIn);
                mIn.clear();
                if (Merge(file, false, false) && go) BeginSend(false);
            }
            return;
        // Waiting for the side that computes the turn. Its first result chunk (9) starts the
        // transfer in phase 18.
        case 15:
            if (type == 8) {
                mPanel = true;
            } else if (type == 9) {
                phase = 18;
                Receive(p);
            }
            return;
        // The results the peer sent are confirmed by 13, and the replay begins.
        case 17:
            if (type == 13) {
                phase = 19;
                mPanel = false;
                gBattle->HandleCommand(15);
            }
            return;
        // Every chunk is answered with the running total of bytes received, as type 12 and a
        // big-endian count. The marker is answered with 13, then the results merge with both sides
        // and the action phase and replay run.
        case 18:
            if (type == 9) {
                append();
                mCounted += static_cast<uint32_t>(body.size());
                Force({12, uint8_t(mCounted >> 24), uint8_t(mCounted >> 16), uint8_t(mCounted >> 8),
                       uint8_t(mCounted)});
            } else if (type == 10) {
                Force({13});
                mPanel = false;
                mCounted = 0;
                phase = 19;
                const Bytes file = std::move(mIn);
                mIn.clear();
                if (!Merge(file, true, false)) return;
                gBattle->ActionPhase(false, false);
                gBattle->HandleCommand(15);
            }
            return;
        // A type-6 chunk during the replay is the other side's next orders (phase 20). ReplayEnds
        // merges them once all have come (phase 21).
        case 19:
            if (type == 6) {
                phase = 20;
                Receive(p);
            }
            return;
        case 20:
            if (type == 6) {
                append();
            } else if (type == 7) {
                phase = 21;
            }
            return;
        default:
            return;
        }
    }

    // One pass: the network, the packets, the sending step, the phase steps.
    void Pass() {
        // The order of work is network, inbox, sending and then at most one phase step. A phase
        // step that waits on !mSending thus sees the result of this pass's sending.
        OPIdle();
        while (!gInbox.empty()) {
            const Bytes p = std::move(gInbox.front());
            gInbox.pop_front();
            if (!p.empty()) Receive(p);
        }
        SendStep();
        // The host's first step, once connected with a battle loaded, is its build number as type
        // 1 and four big-endian bytes.
        if (phase == 0 && OPHasConnection() && gBattle) {
            phase = 1;
            GString31 build;
            build.IStringRez(9999);
            const auto b = static_cast<uint32_t>(build.ConvertToNumber());
            Force({1, uint8_t(b >> 24), uint8_t(b >> 16), uint8_t(b >> 8), uint8_t(b)});
        } else if (phase == 2 && mClientReady) {
            mClientReady = false;
            phase = 3;
            BeginSend(true);
        } else if (phase == 3 && !mSending) {
            phase = 4;
            gBattle->BeginBattle(true, true);
            gBattle->TruceOrSurrenderCheck(true);
        } else if (phase == 7 && !mSending) {
            phase = 8;
        } else if (phase == 16 && !mSending) {
            phase = 17;
        }
    }

    // Checks done after every pass and gives up after 120 seconds, or at once on a fault or a lost
    // connection.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < end) {
            Pass();
            if (done()) return true;
            if (!fault.empty() || gPeerLost) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The next battle of an operation (the result screen's command 120).
    void NextBattle() {
        // gBattle is null while the campaign steps. The finished battle is deleted only after
        // StepToNextBattle has used it.
        if (mHost) {
            Battle* finished = gBattle;
            gBattle = nullptr;
            Battle* next = gCampaign->StepToNextBattle(finished, mSvc.mRandomSeed, &mSvc);
            delete finished;
            gBattle = next;
            phase = 2;
        } else {
            // The joiner drops its battle and campaign and waits in phase 5 for the host's fresh
            // scenario. mIn is cleared so no earlier bytes join it.
            Force({14});
            delete gBattle;
            gBattle = nullptr;
            delete gCampaign;
            gCampaign = nullptr;
            phase = 5;
            mIn.clear();
        }
    }

private:
    // mOut is the file being sent. mIn holds the other side's bytes gathered so far.
    Bytes mOut, mIn;
    size_t mSentUpTo = 0;
    // Set by BeginSend. It is cleared once the end marker is out, or in phase 7 when the joiner
    // gives way.
    bool mSending = false;
    bool mPanel = false;
    bool mClientReady = false;
    // The running total acknowledged in phase 18. It is reset at the end marker for the next
    // result file.
    uint32_t mCounted = 0;
};

// Moves the first own unit that takes orders a little towards the enemy.
void GiveOrders(int32_t side, int turn) {
    // Both processes call this with the same side and turn, so the orders are the same on each
    // machine. Side 0 moves right by 12 per turn and any other side moves left. For example, turn
    // 2 on side 0 gives x + 24, and turn 0 orders the unit to where it stands.
    for (int32_t i = 0; gBattle && i < gBattle->mUnits->GetCount(); ++i) {
        Unit* u = gBattle->mUnits->GetUnit(i);
        if (u->GetAffiliation() != side || !u->CanReceiveOrders()) continue;
        const float step = side == 0 ? 12.0f : -12.0f;
        u->ReceiveMoveOrders(u->mX + step * static_cast<float>(turn), u->mY, 20, nullptr, true, true, true, true);
        return;
    }
}

// Loads the host's game: a battle, or an operation with its first battle cut.
bool LoadHostGame(MVApplication* app, const std::string& path, bool operation) {
    GFile file;
    if (!file.IFile(path.c_str(), kFileModeCompressedRead)) return false;
    GameFileState state;
    GameFileContents contents;
    // The seed kept in the file is taken over, and the host always plays side 0.
    if (ReadGameFile(&file, &state, &contents, {.takeSeed = true, .host = app}) != kGameFileLoaded) return false;
    if (operation) {
        gCampaign = contents.campaign;
        if (!gCampaign) return false;
        // An operation's first battle comes from stepping the campaign with no finished battle.
        gBattle = gCampaign->StepToNextBattle(nullptr, state.randomSeed, app);
    } else {
        // A plain battle file keeps only its battle, and any campaign read with it is deleted.
        delete contents.campaign;
        gBattle = contents.battle;
    }
    app->mRandomSeed = state.randomSeed;
    app->mSide = 0;
    return gBattle != nullptr;
}

// One side's whole game; the digests of the battle after each exchange, or
// an empty list with the reason. The host presses GO first in every turn.
struct Sides {
    // True when this process's game hosts and the child's peer joins.
    bool gameHosts;
    // An operation plays two battles of one turn each. Otherwise one battle of kPeerTurns turns is
    // played.
    bool operation;
};

// The game's half of the match: load or connect, play each turn through the services' own TCP
// phases, and return the digests noted at each exchange.
std::vector<uint64_t> PlayGame(const Sides& sides, const PortBoard& board, const std::string& path,
                               std::string* why) {
    ProgramFolder folder;
    GameSide app;
    app.mPlayers = 2;
    app.mConnectionType = 2;
    const bool host = sides.gameHosts;
    // The failure text carries the services' phase and network report, so a stall shows where it
    // stopped.
    auto fail = [&](const std::string& what) {
        *why = "the game (" + std::string(host ? "host" : "joining side") + "): " + what + ", phase " +
               std::to_string(app.mTCPIPPhase) + ", report " + std::to_string(app.mNetworkReport);
        return std::vector<uint64_t>{};
    };
    // Any network report counts as a failure while playing. Only the wait at the end tolerates the
    // peer leaving.
    auto pump = [&](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < end) {
            OPIdle();
            app.TCPIPIdleStep();
            if (done()) return true;
            if (app.mNetworkReport >= 0) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    // The joiner begins its battle only once the scenario has loaded and phase 6 is reached. A
    // host may find the joiner's orders already arriving (phase 10).
    auto begin = [&]() {
        if (host) return pump([&] { return app.mTCPIPPhase == 6 || app.mTCPIPPhase == 10; });
        if (!pump([&] { return app.mTCPIPPhase == 6 && gBattle; })) return false;
        app.mConnectionType = 2;
        app.mPlayers = 2;
        gBattle->BeginBattle(true, true);
        return true;
    };
    if (host) {
        if (!LoadHostGame(&app, path, sides.operation)) return fail("no game");
        app.mIsHost = true;
        app.mTCPIPPhase = 0;
        app.ServerOpen();
        // The port goes on the board, where the child's peer waits for it.
        if (app.mPort == 0 || !board.Post(static_cast<uint16_t>(app.mPort))) return fail("not listening");
    } else if (!ConnectToLoopbackHost(app, board)) {
        return fail("no host");
    }
    if (!begin()) return fail("the battle did not begin");
    const int battles = sides.operation ? 2 : 1;
    for (int battle = 0; battle < battles; ++battle) {
        const int turns = sides.operation ? 1 : kPeerTurns;
        for (int turn = 0; turn <= turns; ++turn) {
            GiveOrders(app.mSide, turn);
            // An operation's night battle asks at the set-up's GO: its
            // player fights on (command 17: fight, then GO).
            const int32_t go = turn == 0 && gCampaign ? 17 : 9;
            // The host waits only until its orders have left phase 7. The joiner presses GO only
            // once the host's orders have arrived (phase 12).
            if (host) {
                app.DoCommand(go);
                if (!pump([&] { return app.mTCPIPPhase != 7; })) return fail("orders not sent");
            } else {
                if (!pump([&] { return app.mTCPIPPhase == 12; })) return fail("no orders from the peer");
                app.DoCommand(go);
            }
            // The set-up has no replay. It ends when the services are back in phase 6 with the
            // set-up flag cleared.
            if (turn == 0) {
                if (!pump([&] { return app.mTCPIPPhase == 6 && !gBattle->mSetupPhase; }))
                    return fail("the set-up did not end");
                continue;
            }
            // Phases 19 to 21 are the replay; command 10 ends it, as ReplayEnds does for the peer.
            if (!pump([&] { return app.mTCPIPPhase >= 19 && app.mTCPIPPhase <= 21; })) return fail("no replay");
            app.DoCommand(10);
            if (app.mNetworkReport >= 0) return fail("reported");
        }
        if (battle + 1 < battles) {
            // The battle ends as its result screen ends it, and the player
            // goes on to the next.
            SeedRandomGenerator(app.mRandomSeed);
            // Both sides reseed from the same stored seed and end the battle the same way. This
            // keeps their next battles alike.
            gBattle->mSetupPhase = false;
            gBattle->mTurn = gBattle->mLastTurn + 1;
            gBattle->BattleVictoryScreen(false, false);
            app.DoCommand(120);
            if (!begin()) return fail("the next battle did not begin");
        }
    }
    // About 300 ms of idle passes let the last records arrive before the end is judged.
    for (int i = 0; i < 300; ++i) {
        OPIdle();
        app.TCPIPIdleStep();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The peer sends 18 and closes, so a report that the peer left or that the connection broke is
    // expected here.
    if (app.mNetworkReport >= 0 && app.mNetworkReport != kConfirmPeerLeft &&
        app.mNetworkReport != kConfirmConnectionBroken)
        return fail("a report at the end");
    // The connection is closed before the battle and campaign are deleted.
    app.CloseTCPIP();
    delete gBattle;
    gBattle = nullptr;
    delete gCampaign;
    gCampaign = nullptr;
    return app.digests;
}

// The peer's half of the match, run in the child: the same turns as PlayGame, carried by
// RulesPeer's phases.
std::vector<uint64_t> PlayPeer(const Sides& sides, const PortBoard& board, const std::string& path,
                               std::string* why) {
    ProgramFolder folder;
    const bool host = !sides.gameHosts;
    RulesPeer peer(host);
    gInbox.clear();
    gPeerLost = false;
    auto fail = [&](const std::string& what) {
        *why = "the peer (" + std::string(host ? "host" : "joining side") + "): " + what + ", phase " +
               std::to_string(peer.phase) + (peer.fault.empty() ? "" : ", " + peer.fault) +
               (gPeerLost ? ", connection lost" : "");
        return std::vector<uint64_t>{};
    };
    if (host) {
        if (!LoadHostGame(&peer.mSvc, path, sides.operation)) return fail("no game");
        // The peer listens on any free port, then resets the port setting. The port it got is
        // posted for the game to connect to.
        OPSetPort(kOPAnyFreePort);
        const bool open = OPOpen(true, 0, 7023, PeerReceives, PeerLoses);
        OPSetPort(0);
        if (!open || !board.Post(static_cast<uint16_t>(OPListenPort()))) return fail("not listening");
        peer.phase = 0;
    } else {
        // The joiner waits for the game's port and retries the connection every 20 ms for up to
        // 120 seconds.
        const uint16_t port = board.Wait();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!OPOpen(false, OPConvertNumsToIP(127, 0, 0, 1), port, PeerReceives, PeerLoses)) {
            if (std::chrono::steady_clock::now() >= end) return fail("no host");
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The joiner starts by waiting for the host's build number.
        peer.phase = 5;
    }
    // After the joiner begins its battle, its 11 lets the host leave phase 4.
    auto begin = [&]() {
        if (host) return peer.PumpUntil([&] { return peer.phase == 6; });
        if (!peer.PumpUntil([&] { return peer.phase == 6; })) return false;
        peer.mSvc.mConnectionType = 2;
        peer.mSvc.mPlayers = 2;
        gBattle->BeginBattle(true, true);
        peer.Force({11});
        return true;
    };
    if (!begin()) return fail("the battle did not begin");
    const int battles = sides.operation ? 2 : 1;
    for (int battle = 0; battle < battles; ++battle) {
        const int turns = sides.operation ? 1 : kPeerTurns;
        for (int turn = 0; turn <= turns; ++turn) {
            GiveOrders(peer.mSvc.mSide, turn);
            // The player fights on through the night, as command 17 has it.
            if (turn == 0 && gCampaign) gCampaign->mSideValue[peer.mSvc.ViewingSide()] = 2;
            if (host) {
                peer.Go();
                if (!peer.PumpUntil([&] { return peer.phase != 7; })) return fail("orders not sent");
            } else {
                if (!peer.PumpUntil([&] { return peer.phase == 12; })) return fail("no orders from the game");
                peer.Go();
            }
            if (turn == 0) {
                if (!peer.PumpUntil([&] { return peer.phase == 6 && !gBattle->mSetupPhase; }))
                    return fail("the set-up did not end");
                continue;
            }
            if (!peer.PumpUntil([&] { return peer.phase >= 19 && peer.phase <= 21; })) return fail("no replay");
            // Ends the replay, as the game does with command 10, and moves the peer's phase on.
            peer.ReplayEnds();
            if (!peer.fault.empty()) return fail("fault");
        }
        if (battle + 1 < battles) {
            SeedRandomGenerator(peer.mSvc.mRandomSeed);
            gBattle->mSetupPhase = false;
            gBattle->mTurn = gBattle->mLastTurn + 1;
            gBattle->BattleVictoryScreen(false, false);
            peer.NextBattle();
            if (!begin()) return fail("the next battle did not begin");
        }
    }
    for (int i = 0; i < 300; ++i) {
        peer.Pass();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!peer.fault.empty()) return fail("fault");
    if (peer.mSvc.strayRecords > 0) return fail("the battle's services sent records of their own");
    // A joiner may see one tolerated foreign record per battle, and a host none.
    if (peer.foreign > (host ? 0 : battles)) return fail("records the table lacks");
    // The leaving record is forced out before the connection closes once everything is sent.
    uint8_t leaving = 18;
    OPForceSend(&leaving, 1, 4);
    OPCloseAfterAllSent(5);
    delete gBattle;
    gBattle = nullptr;
    delete gCampaign;
    gCampaign = nullptr;
    return peer.mSvc.digests;
}

// The game in this process, the peer in a child; both battles the same
// after every exchange.
void PlayAgainstThePeer(const Sides& sides, const char* file) {
    ASSERT_TRUE(DecryptData());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    const std::string path = std::string(cwd) + "/Szenarien/" + file;
    FileTestFolder portFolder("dm-port-");
    const PortBoard board(portFolder.Path().string() + "/port");
    FileTestFolder peerTemp("dm-peer-");
    FileTestFolder records("dm-records-");
    gRecords = records.Path().string();
    // The child writes a digest count, the digests and a 300-byte reason, and the parent reads
    // them back in that order.
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child uses its own temporary folder and leaves by _exit, which runs no static
    // destructors or exit handlers inherited from the test program.
    if (child == 0) {
        setenv("TMPDIR", peerTemp.Path().c_str(), 1);
        close(channel[0]);
        std::string why;
        const std::vector<uint64_t> digests = PlayPeer(sides, board, path, &why);
        const uint64_t count = digests.size();
        ssize_t ok = write(channel[1], &count, sizeof count);
        if (count > 0) ok = write(channel[1], digests.data(), sizeof(uint64_t) * count);
        // The resize pads with zero bytes, so an empty reason arrives as an empty string.
        why.resize(300);
        ok = write(channel[1], why.data(), why.size());
        (void)ok;
        close(channel[1]);
        _exit(0);
    }
    close(channel[1]);
    std::string why;
    // The game plays in the parent while the child plays the peer. They meet through the port
    // board.
    const std::vector<uint64_t> ours = PlayGame(sides, board, path, &why);
    uint64_t count = 0;
    std::vector<uint64_t> theirs;
    // A count of 0, or of 100 and more, is not read further, so theirs stays empty and the size
    // check below fails.
    if (read(channel[0], &count, sizeof count) == sizeof count && count > 0 && count < 100) {
        theirs.resize(count);
        EXPECT_EQ(read(channel[0], theirs.data(), sizeof(uint64_t) * count),
                  static_cast<ssize_t>(sizeof(uint64_t) * count));
    }
    // One more byte than is read, so the reason is always terminated.
    char reason[301] = {};
    EXPECT_GE(read(channel[0], reason, 300), 0);
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(why.empty()) << why;
    EXPECT_STREQ(reason, "");
    // An operation gives 4 exchanges, two battles of a set-up and one turn each. A plain battle
    // gives kPeerTurns + 1, which is 3.
    const size_t exchanges = sides.operation ? 4 : kPeerTurns + 1;
    EXPECT_EQ(ours.size(), exchanges) << "exchanges the game noted";
    ASSERT_EQ(theirs.size(), exchanges) << "exchanges the peer went through";
    // Digests are compared pairwise. A difference names the first record that differs in that
    // exchange's folder.
    for (size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        EXPECT_EQ(ours[i], theirs[i]) << "the battles differ after exchange " << i << ", first in "
                                      << FirstRecordDifference(gRecords + "/" + std::to_string(i));
}

} // namespace

// The four tests cover each side hosting, once with a plain battle and once with an operation's
// two battles.
TEST(RulesPeer, PlaysABattleWithTheGameHosting) {
    PlayAgainstThePeer({true, false}, "hecken.mvg");
}

TEST(RulesPeer, PlaysABattleWithThePeerHosting) {
    PlayAgainstThePeer({false, false}, "hecken.mvg");
}

TEST(RulesPeer, PlaysAnOperationsNextBattleWithTheGameHosting) {
    PlayAgainstThePeer({true, true}, "mortain.mvh");
}

TEST(RulesPeer, PlaysAnOperationsNextBattleWithThePeerHosting) {
    PlayAgainstThePeer({false, true}, "mortain.mvh");
}
