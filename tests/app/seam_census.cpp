/*
 * Checks that every seam the program's headers declare is listed here, and that each listed seam
 * is in its expected state. ScanSeams reads BattleHost.h, the headers of six folders and GKernel.h
 * line by line with regular expressions. It turns each virtual method, function pointer,
 * alias-typed extern and hook setter into a name such as "DrawHooks::makeTexture". CheckSeamCensus
 * compares that set with kHostQuestions, kHooks and kPending in both directions. The host
 * questions are also checked at compile time by a static_assert. The caller must build the
 * application, gBattle and its screen first, because the hook checks read the globals as they are
 * at call time.
 */
#include "seam_census.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <type_traits>

#include "app/MVApplication.h"
#include "battle/Battle.h"
#include "battle/Ephemeral.h"
#include "battle/GameFile.h"
#include "battle/VehicleHitRules.h"
#include "draw/DrawSettings.h"
#include "draw/InfantryDraw.h"
#include "draw/UnitDraw.h"
#include "engine/GKernel.h"
#include "map/Map.h"
#include "units/LeaderLines.h"
#include "units/OrderMarkHook.h"
#include "units/RuleContext.h"
#include "units/Unit.h"
#include "units/Vehicle.h"

namespace {

// ---- Pending: seams that other work of this round fills or removes. Each
// entry fails once its seam is filled or gone; drop it then.
struct Pending {
    // The seam's name exactly as ScanSeams writes it, so it can be looked up in the scanned set;
    // the entry with an empty name is skipped by the check.
    const char* seam;
    const char* closedBy;
    bool (*filled)(); // null: the census cannot read it, only see it go
};
// clang-format off
const Pending kPending[] = {
    {"", "", nullptr}, // every seam of this round is filled or gone
};
// clang-format on

// ---- The host's questions: answered by the application, or kept at the
// headless default with the reason.
template <class C, class R, class... A> constexpr bool Answered(R (C::*)(A...)) {
    // C is deduced from the member pointer's own type, so it is true only when MVApplication
    // itself declares f. For an inherited, unoverridden f, &MVApplication::f has the base's class
    // type and this yields false.
    return std::is_same_v<C, MVApplication>;
}

struct HostQuestion {
    const char* name;
    bool answered;
    // Must be non-null exactly when answered is false; EveryQuestionAsListed enforces that at
    // compile time.
    const char* keptBecause; // null: the application must answer it
};

// clang-format off
#define ANSWERED(f) HostQuestion{#f, Answered(&MVApplication::f), nullptr}
// Calls Answered as ANSWERED does, so a kept default that MVApplication starts to override breaks
// the build instead of passing silently.
#define KEPT(f, why) HostQuestion{#f, Answered(&MVApplication::f), why}

// Each name must resolve as a member of MVApplication or one of its bases, so a removed or renamed
// question fails to compile. The scan instead catches questions that are not listed here.
constexpr HostQuestion kHostQuestions[] = {
    ANSWERED(ViewingSide),
    ANSWERED(SetViewingSide),
    ANSWERED(HumanPlayers),
    ANSWERED(ConnectionKind),
    ANSWERED(IsHost),
    ANSWERED(FogOfWarLevel),
    ANSWERED(ComputerSetupOption),
    ANSWERED(GameMode),
    ANSWERED(SetGameMode),
    ANSWERED(ComputerSide),
    KEPT(PlayerSideValue, "2 only in an editor preview, which this program lacks: the viewing side"),
    ANSWERED(LastTurnFileCRC),
    ANSWERED(RememberScenarioName),
    ANSWERED(LoadingFileVersion),
    ANSWERED(TCPTurnCounter),
    ANSWERED(SetTCPTurnCounter),
    ANSWERED(GetPasswordHash),
    ANSWERED(SetOtherPasswordHash),
    ANSWERED(CPUSpeed),
    ANSWERED(ComputesTurn),
    ANSWERED(SetComputesTurn),
    ANSWERED(BuildBattleScreen),
    ANSWERED(HasScreen),
    ANSWERED(ReleaseBattleScreen),
    ANSWERED(ShowBattleScreen),
    ANSWERED(RestartVehicleSounds),
    ANSWERED(JoinerBeginsBattle),
    ANSWERED(AddRadioInstructions),
    ANSWERED(RefreshInfoPanel),
    ANSWERED(ReportVP),
    ANSWERED(ToggleKillsPage),
    ANSWERED(SelectionChanged),
    ANSWERED(CreateFloorChoiceMenu),
    ANSWERED(CreateGunChoiceMenu),
    ANSWERED(UnitSizePreference),
    KEPT(SpottingPreference, "the preferences hold no spotting byte: boats are identified as first seen"),
    ANSWERED(SetState),
    ANSWERED(SynchRandomForTCPIP),
    ANSWERED(TransferPhase),
    ANSWERED(ShowProgress),
    ANSWERED(PingDuringBusyCPU),
    ANSWERED(ShiftHeld),
    ANSWERED(ActionPhaseStarts),
    ANSWERED(PlaybackPanelChanged),
    KEPT(ClockTime, "the program's own millisecond clock is the host's clock"),
    ANSWERED(PreloadSounds),
    ANSWERED(PlayPacketSound),
    ANSWERED(PlaySound),
    ANSWERED(GoButtonChanged),
    ANSWERED(AutoSave),
    ANSWERED(ExchangeAutoSave),
    ANSWERED(SendGameData),
    ANSWERED(SecondHalf),
    ANSWERED(SetSecondHalf),
    ANSWERED(GoButton),
    ANSWERED(InteractionState),
    ANSWERED(ShowResult),
    ANSWERED(AskAboutNightBattle),
    ANSWERED(CameraCommand),
    ANSWERED(OrdersMenuCommand),
    ANSWERED(ApplicationCommand),
    ANSWERED(MoveCamera),
    ANSWERED(TurnCamera),
    ANSWERED(TurnCameraTo),
    ANSWERED(JumpCameraToLevel),
    ANSWERED(CameraKeyPad),
    ANSWERED(ToggleCameraLock),
    ANSWERED(EnsurePointIsVisible),
    ANSWERED(ToggleUnitInfo),
    ANSWERED(OrdersMenuOpen),
    ANSWERED(OpenOrdersMenu),
    ANSWERED(CloseOrdersMenu),
    ANSWERED(OrdersMenuKey),
    ANSWERED(RespondToOrder),
    ANSWERED(TurnClockPausable),
    ANSWERED(PauseTurnClock),
    ANSWERED(ViewOtherSide),
    ANSWERED(UnitGoes),
    ANSWERED(MakeAIBox),
    ANSWERED(UpdateScreen),
    ANSWERED(RefreshWindow),
    ANSWERED(ManageSounds),
    ANSWERED(GetDrawSettings),
    ANSWERED(BattleGoes),
    ANSWERED(BreakMouse),
    ANSWERED(CloseUnitInfo),
    ANSWERED(FlushSoundCache),
    ANSWERED(HogCPU),
    ANSWERED(OrdersProhibited),
    ANSWERED(ShowCursor),
    ANSWERED(SlowRedraw),
    ANSWERED(StopTurnClock),
    ANSWERED(GoStopsTurnClock),
    ANSWERED(TakeAutoSaveReloading),
    ANSWERED(UpdateProgressWindow),
    ANSWERED(LastScreenUpdateTime),
};

#undef ANSWERED
#undef KEPT
// clang-format on

constexpr bool EveryQuestionAsListed() {
    // Example: PlayerSideValue has a reason, so its answered must be false; ViewingSide has none,
    // so its answered must be true.
    for (const HostQuestion& q : kHostQuestions)
        if (q.answered != (q.keptBecause == nullptr)) return false;
    return true;
}
static_assert(EveryQuestionAsListed(),
              "a host question is answered by the application's base, or a kept default "
              "is now answered: see kHostQuestions");

// ---- Hooks: installed by the program, or a default kept with the reason,
// or no seam at all.
enum class HookState { kInstalled, kKept, kNoSeam };
// kInstalled expects installed() to return true and kKept expects false. kNoSeam entries are never
// called and exist only so the scanned name counts as listed.
struct Hook {
    const char* seam;
    HookState state;
    bool (*installed)(); // null for kNoSeam
    const char* reason;  // for kKept and kNoSeam
};

// clang-format off
#define DRAW(m) [] { return gDrawHooks.m != nullptr; }
#define INSTALLED(name, check) Hook{name, HookState::kInstalled, check, nullptr}
#define KEPT(name, check, why) Hook{name, HookState::kKept, check, why}

// Each check is a lambda that reads its global when CheckSeamCensus calls it, not when this table
// is built, so it sees what the application installed by then.
const Hook kHooks[] = {
    KEPT("DrawHooks::makeTexture", DRAW(makeTexture), "the kernel makes the pictures"),
    KEPT("DrawHooks::makeTextureCanFail", DRAW(makeTextureCanFail), "the kernel makes the pictures"),
    KEPT("DrawHooks::deleteTexture", DRAW(deleteTexture), "the kernel deletes the pictures"),
    INSTALLED("DrawHooks::viewDraw2D", DRAW(viewDraw2D)),
    INSTALLED("DrawHooks::showWarningLabel", DRAW(showWarningLabel)),
    INSTALLED("DrawHooks::writeString", DRAW(writeString)),
    INSTALLED("DrawHooks::stringWidth", DRAW(stringWidth)),
    INSTALLED("DrawHooks::viewSize", DRAW(viewSize)),
    INSTALLED("DrawHooks::activate3D", DRAW(activate3D)),
    INSTALLED("DrawHooks::viewRefresh", DRAW(viewRefresh)),
    INSTALLED("DrawHooks::resetCameraPrefs", DRAW(resetCameraPrefs)),
    INSTALLED("DrawHooks::setSoundDistanceOffset", DRAW(setSoundDistanceOffset)),
    INSTALLED("DrawHooks::soundComplete", DRAW(soundComplete)),
    INSTALLED("DrawHooks::soundUpdate", DRAW(soundUpdate)),
    INSTALLED("DrawHooks::loopUpdate", DRAW(loopUpdate)),
    KEPT("DrawHooks::drawEffect", DRAW(drawEffect), "each effect draws itself"),
    KEPT("DrawSettings::mClock", [] { return CurrentDrawSettings().mClock != nullptr; },
         "the drawing's clock is the program's clock"),
    INSTALLED("InfantryHooks::fireOffboardArtillery", [] { return gInfantryHooks.fireOffboardArtillery != nullptr; }),
    INSTALLED("InfantryHooks::sewerTime", [] { return gInfantryHooks.sewerTime != nullptr; }),
    INSTALLED("InfantryHooks::disembark", [] { return gInfantryHooks.disembark != nullptr; }),
    INSTALLED("InfantryHooks::updateRider", [] { return gInfantryHooks.updateRider != nullptr; }),
    INSTALLED("RuleContext::scenarioDate", [] { return CurrentRuleContext().scenarioDate != nullptr; }),
    INSTALLED("RuleContext::season", [] { return CurrentRuleContext().season != nullptr; }),
    INSTALLED("RuleContext::timeOfDay", [] { return CurrentRuleContext().timeOfDay != nullptr; }),
    INSTALLED("RuleContext::terrainAt", [] { return CurrentRuleContext().terrainAt != nullptr; }),
    INSTALLED("VehicleHitRules::hitStageOne", [] { return gVehicleHitRules.hitStageOne != nullptr; }),
    INSTALLED("VehicleHitRules::hitStageTwo", [] { return gVehicleHitRules.hitStageTwo != nullptr; }),
    INSTALLED("VehicleHitRules::resolveExternalDamage", [] { return gVehicleHitRules.resolveExternalDamage != nullptr; }),
    INSTALLED("VehicleHitRules::tagArmorHitRecord", [] { return gVehicleHitRules.tagArmorHitRecord != nullptr; }),
    INSTALLED("gSmokeShellMaker", [] { return gSmokeShellMaker != nullptr; }),
    INSTALLED("gSmokeShellValid", [] { return gSmokeShellValid != nullptr; }),
    INSTALLED("gDrawEphemeral", [] { return gDrawEphemeral != nullptr; }),
    INSTALLED("gHandWeaponHook", [] { return gHandWeaponHook != nullptr; }),
    INSTALLED("gFlameTankHook", [] { return gFlameTankHook != nullptr; }),
    INSTALLED("gCrewPoseHook", [] { return gCrewPoseHook != nullptr; }),
    INSTALLED("gAIGroupWriter", [] { return gAIGroupWriter != nullptr; }),
    INSTALLED("gAIGroupReader", [] { return gAIGroupReader != nullptr; }),
    INSTALLED("Vehicle::sDropEngineSound", [] { return Vehicle::sDropEngineSound != nullptr; }),
    INSTALLED("Vehicle::sMakeRicochetPacket", [] { return Vehicle::sMakeRicochetPacket != nullptr; }),
    INSTALLED("GKernel::SetManageSoundsHook", [] { return gKernel && gKernel->ManageSoundsHook(); }),
    INSTALLED("GKernel::SetNetworkPumpHook", [] { return gKernel && gKernel->NetworkPumpHook(); }),
    INSTALLED("GKernel::SetBeepHook", [] { return gKernel && gKernel->BeepHook(); }),
    INSTALLED("GKernel::SetPlaySoundHook", [] { return gKernel && gKernel->ClickSoundHook(); }),
    INSTALLED("SetLeaderLinesHidden", [] { return LeaderLinesRuleSet(); }),
    INSTALLED("gRefusedDestinationMark", [] { return gRefusedDestinationMark != nullptr; }),
    INSTALLED("Map::SetBattleLink", [] { return gBattle && gBattle->mMap && gBattle->mMap->GetBattleLink(); }),
    KEPT("Vehicle::sDetailedSpotting", [] { return Vehicle::sDetailedSpotting; },
         "the preferences hold no detailed-spotting choice"),
    Hook{"ShellView::u", HookState::kNoSeam, nullptr, "a drawn shell's values, filled for each shell it draws"},
    Hook{"ShellView::r", HookState::kNoSeam, nullptr, "a drawn shell's values, filled for each shell it draws"},
};

#undef DRAW
#undef INSTALLED
#undef KEPT
// clang-format on

std::string ReadText(const std::filesystem::path& path) {
    // A file that cannot be opened yields an empty string, so its seams simply go unscanned.
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::string CensusSourceDir() {
    // The environment variable wins; otherwise the source root is taken as two levels above the
    // working directory, e.g. /src/build/tests gives /src.
    if (const char* dir = std::getenv("DM_SOURCE_DIR")) return dir;
    return (std::filesystem::current_path().parent_path().parent_path()).string();
}

std::vector<std::string> ScanSeams(const std::string& sourceDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> seams;
    const fs::path root(sourceDir);
    // The host's questions.
    {
        // Captures the word just before the first '(' of a line that starts with "virtual". For
        // "virtual int32_t ViewingSide() = 0;" it gives ViewingSide; '~' is excluded from the
        // return type, so a virtual destructor is not counted.
        static const std::regex question(R"(^\s*virtual\s+[^(;~]*?\b(\w+)\s*\()");
        std::istringstream in(ReadText(root / "battle" / "BattleHost.h"));
        std::smatch m;
        for (std::string line; std::getline(in, line);)
            if (std::regex_search(line, m, question)) seams.push_back("BattleHost::" + m[1].str());
    }
    // Function pointers, hook tables and hook setters of the game's headers
    // and the kernel.
    std::vector<fs::path> headers;
    // directory_iterator throws if one of these folders is missing, which fails the test with an
    // exception rather than an empty scan.
    for (const char* folder : {"ai", "battle", "draw", "map", "units", "app"})
        for (const auto& entry : fs::directory_iterator(root / folder))
            if (entry.path().extension() == ".h") headers.push_back(entry.path());
    headers.push_back(root / "engine" / "GKernel.h");
    // Directory order is unspecified; sorting keeps the scanned list, and so the order of reported
    // failures, the same from run to run.
    std::sort(headers.begin(), headers.end());
    // Only a class or struct line without ';' opens a scope, so forward declarations do not change
    // it. A nested type overwrites the name, and the outer one is not restored.
    static const std::regex opens(R"(^\s*(class|struct)\s+(\w+)\b[^;]*$)");
    // Only "};" at column 0 closes the scope, so the indented closers of nested types leave it
    // set.
    static const std::regex closes(R"(^\};)");
    // Captures the name inside "(*name)(". For example, "void (*makeTexture)(" inside struct
    // DrawHooks becomes DrawHooks::makeTexture.
    static const std::regex pointer(R"(^\s*(extern\s+|static\s+)?[A-Za-z_][\w:<>\s\*&]*\(\*\s*(\w+)\)\s*\()");
    // Records the names of function-pointer aliases. The set is fresh for each header, so an alias
    // counts only in the file that declares it and only below its declaration.
    static const std::regex alias(R"(^\s*using\s+(\w+)\s*=[^;]*\(\*\))");
    static const std::regex externOfAlias(R"(^\s*extern\s+(\w+)\s+(\w+)\s*;)");
    // Matches a void Set... function whose parameter list ends on the same line with a ';' or '{';
    // whether it counts as a hook is decided below.
    static const std::regex setter(R"(^\s*(static\s+)?void\s+(Set\w+)\s*\(([^;]*)\)\s*[;{])");
    for (const fs::path& header : headers) {
        std::istringstream in(ReadText(header));
        std::string type;
        // Reset per header, so aliases never leak from one file into the next.
        std::set<std::string> aliases;
        std::smatch m;
        for (std::string line; std::getline(in, line);) {
            if (std::regex_search(line, m, opens)) type = m[2].str();
            if (std::regex_search(line, m, closes)) type.clear();
            if (std::regex_search(line, m, alias)) aliases.insert(m[1].str());
            const std::string scope = type.empty() ? "" : type + "::";
            if (std::regex_search(line, m, pointer)) {
                // Only extern drops the scope; a static member such as "static void
                // (*sDropEngineSound)(" inside Vehicle stays Vehicle::sDropEngineSound.
                const bool global = m[1].matched && m[1].str().find("extern") != std::string::npos;
                seams.push_back(global ? m[2].str() : scope + m[2].str());
            } else if (std::regex_search(line, m, externOfAlias) && aliases.count(m[1].str())) {
                seams.push_back(m[2].str());
            } else if (std::regex_search(line, m, setter)) {
                const std::string params = m[3].str();
                // A setter is a hook if its parameters hold a raw function pointer, or an alias of
                // this file whose name ends in "Hook" (and is longer than "Hook") followed by a
                // space. For example, alias BeepHook with the parameter "BeepHook hook" gives
                // GKernel::SetBeepHook.
                bool hook = params.find("(*") != std::string::npos;
                for (const std::string& a : aliases)
                    hook = hook || (a.size() > 4 && a.compare(a.size() - 4, 4, "Hook") == 0 &&
                                    params.find(a + " ") != std::string::npos);
                if (hook) seams.push_back(scope + m[2].str());
            }
        }
    }
    return seams;
}

void CheckSeamCensus(MVApplication* app) {
    // ASSERT_* returns from this function on failure, so none of the hook checks below run against
    // a missing battle.
    ASSERT_NE(app, nullptr);
    ASSERT_NE(gBattle, nullptr) << "the census needs the battle";
    ASSERT_NE(gBattle->mScreen, nullptr) << "the census needs the battle screen";

    // Collects every name the three tables mention, in the scanner's form, for the two-way
    // comparison at the end.
    std::set<std::string> listed;
    for (const HostQuestion& q : kHostQuestions) {
        listed.insert(std::string("BattleHost::") + q.name);
        // Repeats the static_assert's rule at run time so each wrong entry is named in its own
        // message.
        if (q.keptBecause)
            EXPECT_FALSE(q.answered) << q.name << " is answered now: take it off the kept defaults";
        else
            EXPECT_TRUE(q.answered) << q.name << " keeps the headless default";
    }
    for (const Hook& h : kHooks) {
        listed.insert(h.seam);
        // kNoSeam entries are skipped here because their installed pointer is null.
        if (h.state == HookState::kInstalled) {
            EXPECT_TRUE(h.installed()) << h.seam << " is not installed";
        } else if (h.state == HookState::kKept) {
            EXPECT_FALSE(h.installed()) << h.seam << " is installed now: take it off the kept defaults";
        }
    }

    const std::vector<std::string> scanned = ScanSeams(CensusSourceDir());
    // An empty scan means the wrong source directory; stopping here avoids reporting every listed
    // seam as undeclared.
    ASSERT_FALSE(scanned.empty()) << "no header read under " << CensusSourceDir();
    const std::set<std::string> present(scanned.begin(), scanned.end());
    for (const Pending& p : kPending) {
        // Skips the empty placeholder row, so it neither joins listed nor is looked up.
        if (!*p.seam) continue;
        listed.insert(p.seam);
        EXPECT_TRUE(present.count(p.seam))
            << p.seam << " is gone (" << p.closedBy << "): drop it from kPending";
        // Entries without a filled check can only fail by disappearing from the headers.
        if (p.filled) {
            EXPECT_FALSE(p.filled()) << p.seam << " is filled (" << p.closedBy << "): drop it from kPending";
        }
    }
    // Each scanned name must appear in one of the tables; a name scanned twice is reported twice.
    for (const std::string& seam : scanned)
        EXPECT_TRUE(listed.count(seam)) << seam << " is a seam the census does not list";
    // A listed seam the headers no longer declare is stale, except the
    // census's own entries that are no pointer (the map's link, a flag).
    for (const std::string& seam : listed)
        if (seam != "Map::SetBattleLink" && seam != "Vehicle::sDetailedSpotting") {
            EXPECT_TRUE(present.count(seam)) << seam << " is listed but no header declares it";
        }
}
