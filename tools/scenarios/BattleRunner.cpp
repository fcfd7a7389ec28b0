/*
 * Drives one battle headlessly. Load or Adopt installs the battle as gBattle, and Open ends its
 * set-up with GO. RunTurn then applies the script's orders, reseeds the generator from the
 * scenario seed and the turn, optionally plans the Axis, sends GO and next turn, and records
 * digests and timings. The runner owns mBattle and the Axis objective graph until Release or
 * TakeBattle, and keeps the earlier gBattle to put back when it lets go. Save and Resume carry a
 * battle under way through the game file, together with the runner's seed and the Axis graph.
 */
#include "tools/scenarios/BattleRunner.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "battle/Battle.h"
#include "battle/Campaign.h"
#include "battle/GameFile.h"
#include "engine/GEncoder.h"
#include "engine/GFile.h"
#include "engine/GOLTA.h"
#include "units/Names_VX.h"

namespace {

// Writes the battle through the given writer into an in-memory file, reads the whole file back
// after Rewind, and returns the HAVAL-256 of those bytes in hex; an empty file skips ReadBytes and
// hashes no bytes.
std::string DigestOf(void (*write)(Battle*, GFile*), Battle* battle) {
    GFile file;
    file.IMemoryFile();
    write(battle, &file);
    file.Rewind();
    std::vector<uint8_t> bytes(static_cast<size_t>(file.GetFileLength()));
    if (!bytes.empty()) file.ReadBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
    return HavalHex(HavalHash256(bytes.data(), bytes.size()));
}

// Turns a failed game-file read into the reason shown after the path; any result besides the three
// named, kGameFileDamaged included, reads as damaged.
const char* ResultText(GameFileResult result) {
    switch (result) {
    case kGameFileFormatTooNew:
    case kGameFileVersionTooNew:
        return "written by a newer version";
    case kGameFileWrongBuild:
        return "written by another build";
    default:
        return "damaged";
    }
}

} // namespace

uint32_t RunnerTurnSeed(uint16_t scenarioSeed, int32_t turn) {
    // The turn is multiplied by a fixed constant and XORed with the seed, so turn 0 gives the
    // scenario seed itself (seed 7 at turn 0 gives 7); the product wraps modulo 2^32 as unsigned
    // arithmetic.
    return static_cast<uint32_t>(scenarioSeed) ^ (static_cast<uint32_t>(turn) * 2654435761u);
}

std::string PacketBlockDigest(Battle* battle) {
    return DigestOf([](Battle* b, GFile* f) { b->WriteActionPackets(f); }, battle);
}

std::string BattleDigest(Battle* battle) {
    return DigestOf([](Battle* b, GFile* f) { b->Write(f); }, battle);
}

BattleRunner::BattleRunner() = default;

BattleRunner::~BattleRunner() {
    Release();
}

void BattleRunner::PlanSides(bool axis, bool allies) {
    mPlanAxis = axis;
    mPlanAllies = allies;
    // Only a lone planned side becomes the computer's: both planned or neither gives kSideNone,
    // and axis true with allies false gives kAxis.
    mHost.mComputerSide = axis == allies ? kSideNone : (axis ? kAxis : kAllies);
}

void BattleRunner::OverrideSeed(uint16_t seed) {
    mSeedOverridden = true;
    mSeedOverride = seed;
}

void BattleRunner::PlanAxis() {
    // The battle's graph slot holds the Allies' graph, which GO plans. The Axis graph is swapped
    // in only for AIOperational and swapped back out, so the runner keeps it between calls; on the
    // first call the slot is null while the Axis is planned.
    GList* alliesGraph = mBattle->mObjectiveGraph;
    mBattle->mObjectiveGraph = mAxisGraph;
    mBattle->AIOperational(kAxis);
    mAxisGraph = mBattle->mObjectiveGraph;
    mBattle->mObjectiveGraph = alliesGraph;
}

void BattleRunner::Release() {
    delete mAxisGraph;
    mAxisGraph = nullptr;
    if (mBattle) {
        // gBattle is handed back only if it still points at this battle, so a battle some other
        // caller installed since is left in place.
        if (gBattle == mBattle) gBattle = mOldBattle;
        delete mBattle;
        mBattle = nullptr;
    }
}

bool BattleRunner::Load(const std::string& scenarioPath, std::string* error) {
    Release();
    // The seed first, then the load from that seed.
    GameFileState state;
    // Pass 0 reads the file only to learn its seed (or takes the override) and throws the battle
    // away; pass 1 seeds the generator with that seed before reading again, so random draws made
    // during the load follow it.
    for (int pass = 0; pass < 2; ++pass) {
        GameFileResult result = kGameFileDamaged;
        {
            // The header is read through a file of its own, closed at the end of the block; the
            // contents are then read from a freshly opened file.
            GFile file;
            if (!file.IFile(scenarioPath.c_str(), kFileModeCompressedRead)) {
                *error = scenarioPath + ": cannot be read";
                return false;
            }
            GameFileHeader header;
            result = ReadGameFileHeader(&file, &header);
            // A failed header read is not refused here: its result skips ReadGameFile below and
            // becomes the error's reason.
            if (result == kGameFileLoaded && header.fromGame) {
                *error = scenarioPath + ": a saved game, not a scenario";
                return false;
            }
        }
        GFile file;
        if (!file.IFile(scenarioPath.c_str(), kFileModeCompressedRead)) {
            *error = scenarioPath + ": cannot be read";
            return false;
        }
        if (pass == 1) SeedRandomGenerator(mSeed);
        GameFileContents contents;
        if (result == kGameFileLoaded)
            result = ReadGameFile(&file, &state, &contents, {.takeSeed = true, .host = &mHost});
        if (result != kGameFileLoaded || !contents.battle) {
            // Both parts are freed on failure; the runner never keeps a campaign.
            delete contents.battle;
            delete contents.campaign;
            *error =
                scenarioPath + ": " + (result == kGameFileLoaded ? "holds no battle" : ResultText(result));
            return false;
        }
        delete contents.campaign;
        // Set in both passes; the value from pass 0 is the one pass 1 seeds with.
        mSeed = mSeedOverridden ? mSeedOverride : state.randomSeed;
        mFileState = state;
        if (pass == 0) {
            delete contents.battle;
            continue;
        }
        mBattle = contents.battle;
    }
    // The runner stands for one program run per scenario: its handicap
    // draws names against none taken, as a program just started does.
    ForgetTakenNames();
    mBattle->mComputerBonus = mBonus;
    // The handicap is given only during set-up and when mSideShortA[0] is zero, with gBattle
    // pointed at this battle for the call and restored afterwards.
    if (mHandicap != 0 && mBattle->mSetupPhase && mBattle->mSideShortA[0] == 0) {
        // The players screen closes before the battle opens: the extra units
        // stand in the set-up.
        Battle* old = gBattle;
        gBattle = mBattle;
        mBattle->Handicap(mHandicap);
        gBattle = old;
    }
    Open();
    return true;
}

void BattleRunner::Adopt(Battle* battle, uint16_t seed) {
    Release();
    mSeed = seed;
    mBattle = battle;
    // A battle from elsewhere is given the runner's host before Open calls BeginBattle.
    mBattle->mHost = &mHost;
    Open();
}

Battle* BattleRunner::TakeBattle() {
    Battle* battle = mBattle;
    // Ownership passes to the caller. The Axis graph belonged to this battle's planning and is
    // dropped, and gBattle is restored only if it still points here.
    if (battle && gBattle == battle) gBattle = mOldBattle;
    mBattle = nullptr;
    delete mAxisGraph;
    mAxisGraph = nullptr;
    return battle;
}

void BattleRunner::Open() {
    // The earlier gBattle is kept for Release and TakeBattle to put back.
    mOldBattle = gBattle;
    gBattle = mBattle;
    // The battle opens as in the program: its map link, visibility and
    // condition level, leaders' links and morale.
    mBattle->BeginBattle(false, false);
    // GO plans the Allies; with an empty group list they are left alone.
    if (!mPlanAllies && !mBattle->mAIGroups[kAllies]) mBattle->mAIGroups[kAllies] = new GList;
    // Set-up: the units stand where the scenario or the computer placed
    // them; GO ends it.
    if (mBattle->mSetupPhase) {
        // Set-up is seeded as turn 0, so it draws from the scenario seed itself on every run.
        SeedRandomGenerator(RunnerTurnSeed(mSeed, 0));
        if (mPlanAxis) PlanAxis();
        mBattle->HandleCommand(kRunnerCommandGo);
    }
}

bool BattleRunner::Save(const std::string& gamePath, std::string* error) {
    GFile file;
    if (!mBattle || !file.IFile(gamePath.c_str(), kFileModeCompressedWrite)) {
        *error = gamePath + ": cannot be written";
        return false;
    }
    // What the program keeps of the file it loaded (the scenario's name, its
    // time limit), as one player at the Axis's screen; the Axis's objective
    // graph when the runner plans that side too.
    GameFileState state = mFileState;
    // Written as a one-player game seen from the Axis, with the runner's seed, so Resume gets back
    // the seed that RunTurn derives its turn seeds from.
    state.players = 1;
    state.side = kAxis;
    state.randomSeed = mSeed;
    WriteGameFile(&file, &state, mBattle, nullptr, {.secondGraph = mAxisGraph});
    // The file reaches the disk here, whole or not at all.
    if (!file.Commit()) {
        *error = gamePath + ": cannot be written";
        return false;
    }
    return true;
}

bool BattleRunner::Resume(const std::string& gamePath, std::string* error) {
    Release();
    GFile file;
    if (!file.IFile(gamePath.c_str(), kFileModeCompressedRead)) {
        *error = gamePath + ": cannot be read";
        return false;
    }
    GameFileState state;
    GameFileContents contents;
    GList* axisGraph = nullptr;
    const GameFileResult result = ReadGameFile(&file, &state, &contents,
                                               {.takeSeed = true, .host = &mHost, .secondGraph = &axisGraph});
    delete contents.campaign;
    // A battle still in set-up is refused: Resume skips Open and its GO, so only a battle under
    // way can go on.
    if (result != kGameFileLoaded || !contents.battle || contents.battle->mSetupPhase) {
        delete contents.battle;
        delete axisGraph;
        *error =
            gamePath + ": " + (result == kGameFileLoaded ? "holds no battle under way" : ResultText(result));
        return false;
    }
    mSeed = state.randomSeed;
    mFileState = state;
    mBattle = contents.battle;
    mAxisGraph = axisGraph;
    // Does what Open does, but without the set-up step.
    mOldBattle = gBattle;
    gBattle = mBattle;
    mBattle->BeginBattle(false, false);
    if (!mPlanAllies && !mBattle->mAIGroups[kAllies]) mBattle->mAIGroups[kAllies] = new GList;
    return true;
}

bool ReadOrderScript(const std::string& scriptPath, OrderScript* script, std::string* error) {
    std::ifstream in(scriptPath, std::ios::binary);
    if (!in) {
        *error = scriptPath + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    ScenarioFault fault;
    // On a parse fault the script is reset to empty, so the caller never keeps a half-read script.
    if (!ParseOrderScript(text.str(), scriptPath, script, &fault)) {
        *error = fault.Text();
        *script = OrderScript{};
        return false;
    }
    return true;
}

bool BattleRunner::LoadScript(const std::string& scriptPath, std::string* error) {
    if (!ReadOrderScript(scriptPath, &mScript, error)) return false;
    ScenarioFault fault;
    // A positive lastBattle means battle sections, which only an operation's runner takes.
    if (mScript.lastBattle > 0) {
        *error = scriptPath + ": an operation's script (it has battle sections), not a scenario's";
        mScript = OrderScript{};
        return false;
    }
    // With no battle loaded the units are not checked, and the script is kept as read.
    if (mBattle && !CheckOrderScript(mScript, mBattle, &fault)) {
        *error = fault.Text();
        mScript = OrderScript{};
        return false;
    }
    return true;
}

bool BattleRunner::Over() const {
    // A runner with no battle counts as over.
    return !mBattle || mBattle->Over();
}

double ThreadCpuMilliseconds() {
    timespec t{};
    // CPU time of this thread only, unlike the steady clock used for milliseconds; 1 s plus 500000
    // ns gives 1000.5 ms.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

bool BattleRunner::RunTurn(RunnerTurn* result, std::string* error) {
    if (!mBattle) {
        *error = "no scenario loaded";
        return false;
    }
    if (mBattle->Over()) {
        *error = "the battle is over";
        return false;
    }
    const int32_t turn = mBattle->mTurn;
    const auto start = std::chrono::steady_clock::now();
    // The planned flags reach ApplyOrders only when script orders are limited to unplanned sides;
    // null lets every order through.
    const bool planned[2] = {mPlanAxis, mPlanAllies};
    // Orders are applied before the turn seed is set, so any draws they make do not shift the
    // turn's random sequence.
    ApplyOrders(mScript, turn, mBattle, mScriptOnlyUnplanned ? planned : nullptr);
    SeedRandomGenerator(RunnerTurnSeed(mSeed, turn));
    if (mPlanAxis) {
        const double planStart = ThreadCpuMilliseconds();
        PlanAxis();
        result->planMilliseconds = ThreadCpuMilliseconds() - planStart;
    }
    // Comparing mResultShown before and after GO tells whether this GO is the one that showed the
    // result.
    const bool shownBefore = mBattle->mResultShown;
    mBattle->HandleCommand(kRunnerCommandGo);
    result->turn = turn;
    // Taken between GO and next turn, while the action packets GO computed are still in place.
    result->packetDigest = PacketBlockDigest(mBattle);
    if (mOnComputed) mOnComputed(*mBattle);
    // A GO that ended the battle (a night of an operation that passes) has
    // shown its result already: no turn follows it.
    const bool endedByGo = !shownBefore && mBattle->mResultShown;
    if (!endedByGo) mBattle->HandleCommand(kRunnerCommandNextTurn);
    const auto end = std::chrono::steady_clock::now();
    result->milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    // If neither GO nor next turn moved the turn, and the battle is neither over nor ended by GO,
    // no turn was computed and no battle digest is taken.
    if (mBattle->mTurn == turn && !mBattle->Over() && !endedByGo) {
        *error =
            "this build computes no turn: GO and next turn left the battle at turn " + std::to_string(turn);
        return false;
    }
    result->battleDigest = BattleDigest(mBattle);
    return true;
}
