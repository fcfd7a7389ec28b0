// TCP/IP play: the application packets, the transfer phase they drive, the
// chunked sending and receiving of turn files, the turn clock and the pause
// agreement. Everything runs on the program's one thread: the network
// layer's pump calls ReceivePacket from inside the main loop.

#include <algorithm>

#include "app/AppViews.h"
#include "app/MVApplication.h"
#include "app/UpDownloadPanel.h"
#include "battle/Battle.h"
#include "battle/GameFile.h"
#include "engine/EZOpenPlay.h"
#include "engine/GButton3D.h"
#include "engine/GKernel.h"
#include "engine/GTextView.h"
#include "engine/GFile.h"
#include "engine/GOLTA.h"
#include "engine/GSoundManager.h"
#include "map/Map.h"

namespace {

constexpr int32_t kChunkBytes = 8191;
constexpr uint32_t kNetworkReplayAllowance = 75000; // ms
constexpr int32_t kBuildNumberString = 9999;

uint32_t ReadBig32(const uint8_t* bytes) {
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}

void WriteBig32(uint8_t* bytes, uint32_t value) {
    bytes[0] = static_cast<uint8_t>(value >> 24);
    bytes[1] = static_cast<uint8_t>(value >> 16);
    bytes[2] = static_cast<uint8_t>(value >> 8);
    bytes[3] = static_cast<uint8_t>(value);
}

int32_t BuildNumber() {
    GString31 build;
    build.IStringRez(kBuildNumberString);
    return build.ConvertToNumber();
}

// The host's fog-of-war level, sent before each scenario.
constexpr uint8_t kPacketFogLevel = 24;

// Whether a packet of this type may have this length at all: one that
// cannot is ignored, as one of a type no phase knows is.
bool WellFormed(uint8_t type, uint32_t length) {
    switch (type) {
    case 1:
    case 8:
    case 12:
        return length == 5;
    case 16:
    case kPacketFogLevel:
        return length == 2;
    case 4:
    case 6:
    case 9:
        return length >= 2 && length <= kChunkBytes + 1;
    case 19:
        return length >= 2;
    case 2:
    case 3:
    case 5:
    case 7:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
    case 17:
    case 18:
        return length == 1;
    default:
        return false;
    }
}

} // namespace

int32_t MVApplication::SendRecord(const uint8_t* data, uint32_t length) {
    return OPSend(const_cast<uint8_t*>(data), length);
}

int32_t MVApplication::ForceSendRecord(const uint8_t* data, uint32_t length, int32_t timeoutSeconds) {
    return OPForceSend(const_cast<uint8_t*>(data), length, timeoutSeconds);
}

GFile* MVApplication::NewTransferFile(bool) {
    // Held in memory, as the bytes are sent or merged from there anyway: a
    // temporary folder that takes no file (or is full) stops no exchange.
    auto* file = new GFile;
    file->IMemoryFile();
    return file;
}

void MVApplication::CloseTCPIP() {
    if (OPHasConnection()) {
        uint8_t leaving = 18;
        ForceSendRecord(&leaving, 1, 4);
    }
    OPCloseAfterAllSent(5);
}

void MVApplication::PauseTCPIP() {
    mOwnPauseRequest = false;
    mPeerPause = false;
    mClockWasRunning = false;
    mTurnClockStart = 0;
}

void MVApplication::TogglePauseRequest() {
    mOwnPauseRequest = !mOwnPauseRequest;
    if (mOwnPauseRequest) {
        uint8_t request = 15;
        ForceSendRecord(&request, 1, 0);
    } else {
        uint8_t withdrawn[2] = {16, 0};
        ForceSendRecord(withdrawn, 2, 0);
    }
}

bool MVApplication::GoButton() {
    if (mConnectionType != 2) return true;
    switch (mTCPIPPhase) {
    case 6:
        mTCPIPPhase = 7;
        BeginTCPIPFileSend(false);
        return false;
    case 10:
        mTCPIPPhase = 11;
        return false;
    case 12:
        mTCPIPPhase = 13;
        BeginTCPIPFileSend(false);
        return false;
    case 14:
        mOwnPauseRequest = false;
        mPeerPause = false;
        return true;
    default:
        return false;
    }
}

void MVApplication::GoStopsTurnClock() {
    // Every GO stops the turn clock; the pause key still knows it ran.
    mClockWasRunning = mTurnClockStart != 0;
    mTurnClockStart = 0;
}

void MVApplication::SynchRandomForTCPIP() {
    if (mConnectionType == 2) SeedRandomGenerator(mRandomSeed);
}

uint32_t MVApplication::TCPIPTimeRemaining() {
    // The start may lie ahead of now (the first orders phase of a battle
    // starts the clock at now - 75 s + the limit): the time since it, a
    // signed difference on the wrapping millisecond clock, is then below
    // zero, and the turn has that much more.
    const int64_t elapsed = static_cast<int32_t>(NetworkClock() - static_cast<uint32_t>(mTurnClockStart));
    const int64_t allowance = static_cast<int64_t>(mTurnTimeLimit) + kNetworkReplayAllowance;
    if (elapsed >= allowance) return 0;
    return static_cast<uint32_t>((allowance - elapsed + 999) / 1000);
}

bool MVApplication::TakeAutoSaveReloading() {
    const bool reloading = mAutoSaveReloading;
    mAutoSaveReloading = false;
    return reloading;
}

bool MVApplication::ProhibitOrdersDueToTCPIP() {
    if (mConnectionType != 2) return false;
    if (mAutoSaveReloading) return true;
    switch (mTCPIPPhase) {
    case 7:
    case 8:
    case 9:
    case 11:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
        return true;
    default:
        return false;
    }
}

bool MVApplication::BeginTCPIPFileSend(bool fullScenario) {
    // The status line of the new phase shows before the file is built.
    if (gBattle && gBattle->mMap) {
        gBattle->mMap->Refresh();
        if (gKernel) gKernel->UpdateScreen();
    }
    delete mOutgoingTurnFile;
    mOutgoingTurnFile = NewTransferFile(true);
    mBytesToSend = 0;
    mPendingChunk = 0;
    if (!mOutgoingTurnFile) {
        FileNotMade();
        return false;
    }
    if (fullScenario) {
        // The host's fog-of-war level goes ahead of the game: the peer
        // computes and sees the battle at it too.
        if (mIsHost) {
            const uint8_t fog[2] = {kPacketFogLevel, static_cast<uint8_t>(mPrefs[kPrefFogOfWar])};
            ForceSendRecord(fog, 2, 0);
        }
        // The peer receives the game from its own point of view, as a fresh
        // start: neither side's must-give-orders byte travels.
        bool mustGive[2] = {false, false};
        if (gBattle) {
            for (int32_t s = 0; s < 2; ++s) {
                mustGive[s] = gBattle->mMustGiveOrders[s];
                gBattle->mMustGiveOrders[s] = false;
            }
        }
        mSide = 1 - mSide;
        mSidesSwapped = !mSidesSwapped;
        SaveGame(mOutgoingTurnFile);
        mSide = 1 - mSide;
        mSidesSwapped = !mSidesSwapped;
        if (gBattle) {
            for (int32_t s = 0; s < 2; ++s)
                gBattle->mMustGiveOrders[s] = mustGive[s];
        }
    } else if (gBattle) {
        gBattle->WritePartialTCP(mOutgoingTurnFile);
        if (mTCPIPPhase == 16) {
            mOutgoingTurnFile->WriteChar(1);
            gBattle->WriteActionPackets(mOutgoingTurnFile);
            // The quiet-turn counts only the computing machine keeps: without
            // them the two battles could end differently.
            mOutgoingTurnFile->WriteShort(gBattle->mQuietTurns[0]);
            mOutgoingTurnFile->WriteShort(gBattle->mQuietTurns[1]);
        } else {
            mOutgoingTurnFile->WriteChar(0);
        }
        // What units carry between turns beyond their records: the peer's
        // copies of them are read from records, as a saved game's are.
        WriteUnitExtras(mOutgoingTurnFile, gBattle);
    }
    mOutgoingTurnFile->FlushCompressedAndRewindAsPlainRead();
    if (mOutgoingTurnFile->HasFailed()) {
        FileNotMade();
        return false;
    }
    mBytesToSend = mOutgoingTurnFile->GetFileLength();
    return true;
}

void MVApplication::FileNotMade() {
    // Nothing of the file can go out, and the peer would wait for it for
    // ever: the game ends here as a lost connection ends it.
    EndConnection();
}

void MVApplication::EndConnection() {
    DropTransfers();
    mTurnClockStart = 0;
    OPCloseAfterAllSent(5);
    // A connection this side closes is not reported by the network layer:
    // the box is shown here, once.
    mPeerDiedMessageOff = true;
    mNetworkReport = kConfirmConnectionBroken;
    Confirm(kConfirmConnectionBroken);
}

void MVApplication::DropTransfers() {
    delete mIncomingTurnFile;
    mIncomingTurnFile = nullptr;
    mIncomingBroken = false;
    delete mOutgoingTurnFile;
    mOutgoingTurnFile = nullptr;
    mBytesToSend = 0;
    mPendingChunk = 0;
}

void MVApplication::StartOwnReplay() {
    mTCPIPPhase = 19;
    PlayAppSound(128, 28);
    ShowReplayControls(&mBattleScreen, true);
    DeleteTransferPanel();
    if (gBattle) gBattle->HandleCommand(15);
}

void MVApplication::SetBytesCounted(int32_t count) {
    // The panel shows the count: drawn again when it changes, as the screen
    // around it may stand still.
    if (count != mBytesCounted)
        if (GView* panel = Alive(mTransferPanel)) panel->Refresh();
    mBytesCounted = count;
}

void MVApplication::NoteExchangeDigest() {
    if (!gBattle || mConnectionType != 2) return;
    // The digest of the battle this machine holds at every exchange, kept
    // for the tests and the soak that compare two machines; nothing of it
    // is shown, written or sent.
    const uint64_t digest = Battle::DigestOf(gBattle->SimulationRecords());
    ++mExchangesNoted;
    mLastExchangeDigest = digest;
    ExchangeDigestNoted(gBattle->mTurn, digest);
}

void MVApplication::ExchangeDigestNoted(int32_t, uint64_t) {}

bool MVApplication::WriteIncomingBytesToDisk(const uint8_t* data, uint32_t length) {
    if (length == 0) return true;
    if (!mIncomingTurnFile) mIncomingTurnFile = NewTransferFile(false);
    // A peer that sends chunks and never their end marker would fill the
    // memory: a file grown far beyond any game's ends the game as a lost
    // connection does.
    if (mIncomingTurnFile && int64_t{mIncomingTurnFile->GetFileLength()} + length > kIncomingFileLimit) {
        EndConnection();
        return false;
    }
    if (mIncomingTurnFile) mIncomingTurnFile->WriteBytes(data, static_cast<int32_t>(length));
    // A file that did not take the bytes is not merged at its end marker:
    // the game ends there as on a lost connection.
    if (!mIncomingTurnFile || mIncomingTurnFile->HasFailed()) mIncomingBroken = true;
    return true;
}

GFile* MVApplication::TakeIncomingFile() {
    GFile* file = mIncomingTurnFile;
    mIncomingTurnFile = nullptr;
    const bool broken = mIncomingBroken;
    mIncomingBroken = false;
    if (broken) {
        delete file;
        return nullptr;
    }
    // A file of no bytes at all: the merge finds it empty.
    if (!file) file = NewTransferFile(false);
    return file;
}

bool MVApplication::MergeIncomingFile(bool bothSides, bool second) {
    mIncomingTurnFile = TakeIncomingFile();
    if (MergeTCPIPFile(bothSides, second)) return true;
    // A file that does not read as the turn it stands for: neither battle
    // can go on from it, so the game ends as on a lost connection.
    EndConnection();
    return false;
}

void MVApplication::SendTCPIPFile() {
    if (!mOutgoingTurnFile) return;
    const bool results = mTCPIPPhase == 16;
    const bool second = mTCPIPPhase == 3 || mTCPIPPhase == 13;
    while (mBytesToSend > 0) {
        if (mPendingChunk == 0) {
            mPendingChunk = std::min(mBytesToSend, kChunkBytes);
            mChunk[0] = results ? 9 : (second ? 4 : 6);
            mOutgoingTurnFile->ReadBytes(mChunk + 1, mPendingChunk);
        }
        if (SendRecord(mChunk, static_cast<uint32_t>(mPendingChunk) + 1) != 0) return;
        mBytesToSend -= mPendingChunk;
        mPendingChunk = 0;
    }
    const uint8_t marker = results ? 10 : (second ? 5 : 7);
    if (SendRecord(&marker, 1) != 0) return;
    if (mTCPIPPhase == 13) {
        // Both machines apply both orders files through the same merge.
        delete mIncomingTurnFile;
        mIncomingTurnFile = mOutgoingTurnFile;
        mIncomingBroken = false;
        mOutgoingTurnFile = nullptr;
        if (!MergeTCPIPFile(true, true)) {
            EndConnection();
            return;
        }
        CommunicateAction();
        return;
    }
    delete mOutgoingTurnFile;
    mOutgoingTurnFile = nullptr;
}

void MVApplication::ReceivePacket(const uint8_t* data, uint32_t length) {
    if (!data || length == 0) return;
    const uint8_t type = data[0];
    if (!WellFormed(type, length)) return;
    // First by type, in any phase.
    switch (type) {
    case 19: {
        // A line without its closing zero byte is cut off: not shown.
        if (data[length - 1] != 0) return;
        // Shown only where the map has its radio field; one whose lines
        // may be no pixel wide takes none (no cut of a line would fit).
        if (!gBattle || !gBattle->mMap || !mRadioInput || mRadioWidest <= 0) return;
        GString255 text;
        uint32_t n = 0;
        while (n + 1 < length && data[n + 1] != 0 && n < text.GetCapacity())
            text.AddChar(static_cast<char>(data[1 + n++]));
        AddRadioText(&text, 1 - mSide);
        if (Alive(gBattle->mScreen) && gBattle->mScreen->IsVisible()) PlayAppSound(190, 5);
        return;
    }
    case 17:
        // Late for a machine that has gone on to an operation's next
        // battle (the host waiting for the joining side, the joining side
        // waiting for the battle): the operation goes on.
        if (mTCPIPPhase != 2 && mTCPIPPhase != 5) mPeerDiedMessageOff = true;
        return;
    case 18:
        mPeerQuit = true;
        return;
    case 15: {
        mPeerPause = true;
        uint8_t answer[2] = {16, static_cast<uint8_t>(mOwnPauseRequest ? 1 : 0)};
        ForceSendRecord(answer, 2, 0);
        if (mOwnPauseRequest) PauseTCPIP();
        return;
    }
    case 14:
        mClientReady = true;
        return;
    case 16:
        mPeerPause = data[1] != 0;
        if (mPeerPause && mOwnPauseRequest) PauseTCPIP();
        return;
    case 12:
        if (mTransferPanel) {
            SetBytesCounted(static_cast<int32_t>(ReadBig32(data + 1)));
            mTurnClockStart = static_cast<int32_t>(NetworkClock());
        }
        return;
    case kPacketFogLevel:
        if (!mIsHost && data[1] <= 3) mHostFogLevel = static_cast<int8_t>(data[1]);
        return;
    default:
        break;
    }
    ReceivePhasePacket(data, length);
}

void MVApplication::ReceivePhasePacket(const uint8_t* data, uint32_t length) {
    const uint8_t type = data[0];
    const uint8_t* body = data + 1;
    const uint32_t bodyLength = length - 1;
    switch (mTCPIPPhase) {
    case 1:
        if (type == 2) {
            mTCPIPPhase = 3;
            BeginTCPIPFileSend(true);
        } else if (type == 3) {
            Confirm(kConfirmOtherBuild);
        }
        return;
    case 4:
        if (type == 11) {
            mTCPIPPhase = 6;
            // The button and the panel it sits on: the host's screen was built
            // with the panel hidden.
            if (Alive(mBattleScreen.mGoButton)) mBattleScreen.mGoButton->Show(true);
            GoButtonChanged(true);
            AddRadioInstructions();
            mTurnClockStart = static_cast<int32_t>(NetworkClock() - kNetworkReplayAllowance +
                                                   static_cast<uint32_t>(mTurnTimeLimit));
        }
        return;
    case 5:
        if (type == 1) {
            bool same = static_cast<int32_t>(ReadBig32(body)) == BuildNumber();
            uint8_t answer = same ? 2 : 3;
            ForceSendRecord(&answer, 1, 0);
            if (!same) Confirm(kConfirmOtherBuild);
        } else if (type == 4) {
            WriteIncomingBytesToDisk(body, bodyLength);
        } else if (type == 5) {
            GFile* file = TakeIncomingFile();
            // A scenario that does not read as a game (or an operation's
            // battle that cannot be made from it): the joining side has no
            // game, and the host would wait for it for ever.
            if (!file || !file->RewindAndReadAsCompressed() || !ReadsAsGame(file)) {
                delete file;
                EndConnection();
                return;
            }
            HighLevelLoadGame(file);
            if (!gBattle) {
                EndConnection();
                return;
            }
            mLastSaveName = mScenarioFileName;
            mTCPIPPhase = 6;
        }
        return;
    case 6:
        if (type == 6) {
            mTCPIPPhase = 10;
            ReceivePacket(data, length);
        }
        return;
    case 7:
        if (type == 6 && !mIsHost) {
            // Both pressed GO at once: the joining side gives way.
            delete mOutgoingTurnFile;
            mOutgoingTurnFile = nullptr;
            mBytesToSend = 0;
            mPendingChunk = 0;
            mTCPIPPhase = 11;
            ReceivePacket(data, length);
        }
        return;
    case 8:
        if (type == 6 && !mIsHost) {
            mTCPIPPhase = 11;
            ReceivePacket(data, length);
        } else if (type == 4) {
            mTCPIPPhase = 9;
            ReceivePacket(data, length);
        }
        return;
    case 9:
        if (type == 4) {
            WriteIncomingBytesToDisk(body, bodyLength);
        } else if (type == 5) {
            if (!MergeIncomingFile(true, false)) return;
            if (mNewTCPIPTextures) LoadNewTCPIPTextures();
            CommunicateAction();
        }
        return;
    case 10:
    case 11:
        if (type == 6) {
            WriteIncomingBytesToDisk(body, bodyLength);
        } else if (type == 7) {
            PlayAppSound(128, 28);
            const bool goPressed = mTCPIPPhase == 11;
            mTCPIPPhase = goPressed ? 13 : 12;
            if (!MergeIncomingFile(false, false)) return;
            if (mNewTCPIPTextures) LoadNewTCPIPTextures();
            if (goPressed) {
                BeginTCPIPFileSend(false);
            } else if (gBattle && mSide >= 0 && mSide <= 1 && gBattle->mSurrenderState[1 - mSide] == 2) {
                DoCommand(9);
            }
        }
        return;
    case 15:
        if (type == 8) {
            MakeTransferPanel(static_cast<int32_t>(ReadBig32(body)));
        } else if (type == 9) {
            mTCPIPPhase = 18;
            ReceivePacket(data, length);
        }
        return;
    case 17:
        if (type == 13) StartOwnReplay();
        return;
    case 18:
        if (type == 9) {
            if (!WriteIncomingBytesToDisk(body, bodyLength)) return;
            SetBytesCounted(mBytesCounted + static_cast<int32_t>(bodyLength));
            uint8_t report[5] = {12};
            WriteBig32(report + 1, static_cast<uint32_t>(mBytesCounted));
            ForceSendRecord(report, 5, 0);
        } else if (type == 10) {
            uint8_t received = 13;
            ForceSendRecord(&received, 1, 0);
            if (Alive(mTransferBox)) mTransferBox->Refresh();
            if (gKernel) gKernel->UpdateScreen();
            DeleteTransferPanel();
            mTCPIPPhase = 19;
            if (!MergeIncomingFile(true, false)) return;
            if (gBattle) gBattle->ActionPhase(false, false);
            mTurnClockStart = static_cast<int32_t>(NetworkClock());
            if (gBattle) gBattle->HandleCommand(15);
        }
        return;
    case 19:
        if (type == 6) {
            mTCPIPPhase = 20;
            ReceivePacket(data, length);
        }
        return;
    case 20:
        if (type == 6) {
            WriteIncomingBytesToDisk(body, bodyLength);
        } else if (type == 7) {
            mTCPIPPhase = 21;
        }
        return;
    default:
        return;
    }
}

void MVApplication::TCPIPIdleStep() {
    SendTCPIPFile();
    switch (mTCPIPPhase) {
    case 0:
        if (OPHasConnection() && gBattle) {
            mTCPIPPhase = 1;
            uint8_t build[5] = {1};
            WriteBig32(build + 1, static_cast<uint32_t>(BuildNumber()));
            ForceSendRecord(build, 5, 0);
            if (auto* text = static_cast<GTextView*>(Alive(mTCPIPWaitBox))) {
                text->SetTextRez(1681);
                text->MoveTo(10, 65);
            }
        }
        break;
    case 2:
        if (mClientReady) {
            mClientReady = false;
            mTCPIPPhase = 3;
            BeginTCPIPFileSend(true);
        }
        break;
    case 3:
        if (!mOutgoingTurnFile && gBattle) {
            mTCPIPPhase = 4;
            gBattle->BeginBattle(true, true);
            gBattle->TruceOrSurrenderCheck(true);
        }
        break;
    case 7:
        if (!mOutgoingTurnFile) mTCPIPPhase = 8;
        break;
    case 16:
        if (!mOutgoingTurnFile) mTCPIPPhase = 17;
        break;
    default:
        break;
    }
    // The turn clock: an expired turn ends the orders or the replay.
    if (gBattle && mTurnClockStart != 0 && mTurnTimeLimit > 0 && !mPendingModal &&
        TCPIPTimeRemaining() == 0) {
        if (mTCPIPPhase == 6 || mTCPIPPhase == 12) {
            gBattle->SetSelectedUnit(nullptr);
            DoCommand(9);
        } else if (mTCPIPPhase == 19 || mTCPIPPhase == 21) {
            DoCommand(10);
        }
    }
}

void MVApplication::JoinerBeginsBattle() {
    uint8_t loaded = 11;
    ForceSendRecord(&loaded, 1, 0);
    mTurnClockStart = static_cast<int32_t>(NetworkClock() - kNetworkReplayAllowance +
                                           static_cast<uint32_t>(mTurnTimeLimit));
}
