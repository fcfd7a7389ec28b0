// The census of the fields that hold battle state (units, map, battle,
// scenario, operation, attacks, packets, craters, buildings, flags,
// reinforcements, smoke, effects): a scan of the game's sources (not
// tests/, bench/ or the data tools in tools/) for every field the headers
// declare, whether one value, a pointer, an array or an object, each by its
// class: a packet's field is not a unit's of the same name. It fails both
// ways:
// - a field a rule reads that the game sets only by a reset, a clear, a
//   value put back, a copy of itself or a file's value;
// - a field the game sets that nothing reads but a file write, a copy of
//   itself or a saved local.
// Either is a half of a fact whose other half lives elsewhere, or a field
// nothing uses, until its list gives the reason. The lists only shrink: an
// entry whose field is now set (or read, or gone) fails until it is dropped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/FileTestFolder.h"
#include "seam_census.h"

namespace {

struct Listed {
    const char* field; // "Class:mName"
    const char* reason;
};

// clang-format off
const Listed kUnset[] = {
    // Read, and set by no rule of this program: they keep their default.
    {"Unit:mAimAdjust", "the aim adjustment; no rule sets it"},
    {"Unit:mAimAdjustX", "the aim adjustment's offset; no rule sets it"},
    {"Unit:mAimAdjustY", "the aim adjustment's offset; no rule sets it"},
    {"Unit:mFloorMarker", "the floor marker; no rule sets it"},
    {"Unit:mArcTurnsWithUnit", "an arc that turns with the unit; only the unit record restores it"},
    {"Unit:mTurretDislodged", "a wreck's turret tilt; no rule sets it"},
    {"Unit:mFaceIndex", "every figure has face 0"},
    // Kept in a record and handed back unchanged: what no rule of this
    // program sets, a file of another writer may hold.
    {"Unit:mQueuedDelay", "only cleared, and kept in the unit record: no order queues whole tens of seconds"},
    {"Vehicle:mMistakenType", "kept in the vehicle record; -1 asks for a mistaken identity to be drawn"},
    {"Vehicle:mNoCasualtyTally", "no rule sets it and no record holds it: every vehicle's casualties are tallied"},
    {"Battle:mCustomForce", "the custom-force block of the battle record; no screen builds one"},
    {"Battle:mFlagValueTotal", "the flags' worth, 900 unless a file says otherwise"},
    {"ScenarioCore:mGameType", "1 sends the data-table bytes with a remote game; the builder writes 0"},
    // Set, but only by a brace initialiser, which the scan does not see: the
    // spotting parameter block is filled from the spotter's values.
    {"SpotParam:mHearingRange", "the spotting parameter block's hearing range, set where the block is made"},
    {"SpotParam:mRangeBonus", "the spotting parameter block's bonus of a unit that fired, set where the block is made"},
    {"SpotParam:mRangeFactor", "the spotting parameter block's sight factor, set where the block is made"},
    // Switches and slots no rule sets: they keep their default.
    {"Battle:mAllFlagsReal", "every flag real; no description or screen asks for it"},
    {"Battle:mCheckOrders", "a refused move becomes order 20; nothing asks for the check"},
    {"Battle:mFloorMenuLock", "the floor question's lock; nothing raises it"},
    {"Battle:mAIExtra", "a slot for the computer's extra state; only deleted"},
    {"Battle:mGraphicsMade", "the peer's textures in a TCP/IP game; no graphics travel"},
    {"Battle:mPendingGraphics", "the peer's textures in a TCP/IP game; only cleared"},
    {"Map:mReferenceTrace", "the tests' switch to the step-by-step sight trace"},
    {"Map:mSmokeTarget", "only cleared: no order of the menus places a smoke target"},
    {"Unit:mAmbush", "only cleared; read by the computer's target choice"},
    {"Unit:mHidden", "only cleared; read by the sight tests"},
    {"Unit:mMoveComponentY", "only cleared; read by the computer's paths"},
    {"Unit:mSkipSetup", "only cleared (by the constructor); read by the kinds' set-up"},
    {"Vehicle:mCrewSmallArms", "never set: read as none by the firing sounds"},
    // Written only as a reset, a chained clear or a value put back.
    {"Unit:mMoveComponentX", "only cleared (with mMoveComponentY); no rule sets the components of the current "
                             "movement, read by the computer's paths"},
    {"Battle:mForceReadinessOption", "taken from the battle file; no rule sets it"},
    {"ScenarioCore:mScenarioLevel", "taken from the scenario file; no rule sets it"},
    {"Campaign:mAttackerScoreFactor", "taken from the operation file, where the builder writes 100; no rule "
                                      "sets it and the description refuses a score factor"},
    // The scenario's settings, taken from its file (which the data tools
    // write); no rule of the game sets them.
    {"ScenarioCore:mDate", "the scenario's date; read by the rules of model dates and the drawing"},
    {"ScenarioCore:mGroundCondition", "the scenario's ground; read by the dust, the hearing, the speeds and the "
                                      "drawing"},
    {"ScenarioCore:mTemperature", "the scenario's temperature; read by the ice, the speeds, the smoke and the "
                                  "drawing"},
    {"ScenarioCore:mTheatre", "the scenario's theatre; read by the trees and the textures"},
    {"Battle:mWeather", "the battle's weather; read by the spotting and the weather drawing"},
    {"Battle:mWindStrength", "the battle's wind; read by the smoke and the trees' sway"},
    {"Battle:mVariableLength", "a battle of variable length; read when the flags are first coloured"},
    {"Battle:mHasExitEdge", "a side that may exit; read by the exit points and the computer's set-up"},
    {"Battle:mExitEdge", "the edge a side exits by; read by the exit zone and the computer's objective"},
    {"Battle:mSideVPFactor", "the side's weight of the enemy's losses; read by the victory points"},
    {"Battle:mVPBonus", "the side's bonus points; read by the victory points and the result screen"},
    {"Battle:mSideShortA", "kept in the battle record unchanged"},
    // The operation's settings, taken from the operation file; the steps
    // between battles keep them.
    {"Campaign:mSideScore", "the sides' scores; read by the operation's victor"},
    {"Campaign:mOperationType", "2 judges the operation by points; read by the victor and the end"},
    {"Campaign:mSleeveSize", "the strip's size; read by the strip"},
    {"Campaign:mAttackDirection", "the attack's direction; read by the strip and the reinforcements"},
    {"Campaign:mStartLine", "the attacker's start line; read by the objective, the end and the victor"},
    {"Campaign:mSupplyLevel", "the sides' supply; read by the resupply between battles"},
    {"Campaign:mNightQuestion", "a side asked before a night battle; read by the battle's commands"},
    {"Campaign:mDayPeriod", "battles in a day; read by the battle's time of day"},
    {"Campaign:mDayOffset", "the day's first battle; read by the battle's time of day"},
    {"Campaign:mEdgeSide", "the side held at the operation's edge; read by the unit placement"},
    {"Campaign:mEdgeValue", "the operation's held edge; read with the side held there"},
    {"Campaign:mFrontMode", "the computer's front flags; read by its set-up"},
    {"Campaign:mFrontDepth", "the spacing of the computer's front flags; read by its set-up"},
    // Read, and set by no rule of this program.
    {"Unit:mIdentification", "the side's two identification bytes; the vehicle's spotting hands them to its riders "
                             "and compares them; no rule sets them"},
    {"PendingAttack:mSoftCover", "cover protects less; read by the blast and the vehicle's area hit, set by no "
                                 "firing rule"},
    {"PendingAttack:mWideSpread", "small-arms fire over a wider circle; read by the blast, set by no firing rule"},
    {"PendingAttack:mSpecialHit", "the special hit of a class 3 or 273 shell; read by the direct hit and the "
                                  "vehicle's area hit, set by no firing rule"},
    // Not a value: an object the game uses rather than sets.
    {"Map:mPathFinder", "the path search and its working storage"},
    // Set where the query is made, by a brace initialiser.
    {"BulletStrikeQuery:mFirer", "the firer of a burst, set where the strike query is made"},
    {"BulletStrikeQuery:mRadius", "the burst's radius, set where the strike query is made"},
    // Taken from a file, or kept at its default.
    {"Campaign:mFoxholeAllowance", "taken from the operation file; handed to each battle's map"},
    {"ScenarioCore:mAttacker", "the attacking side, taken from the scenario file"},
    {"OrderPoint:mFlag", "an order point on a building's floor, taken from the unit record"},
    {"Reinforcement:mRecordDamaged", "whether the reinforcement's record read whole, set by the read"},
    {"Map:mViewingSide", "the side a map draws without a battle; with one, the battle answers"},
    {"Vehicle:mAISlot", "the computer's slot for group moves; no rule sets it, so it stays -1 and the group moves "
                        "take every vehicle"},
};

// Fields given values by the game that nothing reads but files and tests.
const Listed kUnread[] = {
    // Set by their rule and read by none: what they mark has no use yet.
    {"Campaign:mBattleCounter", "counted by an e-mail hand-over after both sides agreed a cease-fire, kept in "
                                "the operation's file; no rule asks"},
    {"Battle:mShowResultToOther", "set when the other player of a two-player game should see the result; the "
                                  "result screen is shown to both anyway"},
    {"Battle:mOpenedFromList", "a battle opened from the scenario list; no screen asks"},
    {"Battle:mResultShown", "set by the result screen and kept in the battle file"},
    {"ScenarioCore:mEditorScenario", "a scenario marked as the editor's, read from the flag byte; the byte is "
                                     "written with the bit clear, as no editor writes scenarios"},
    {"Unit:mPushed", "set on a vehicle another has shoved aside; no rule asks"},
    {"Unit:mPreviousAreaX", "the last playback's area target, kept in the unit record"},
    {"Unit:mPreviousAreaY", "the last playback's area target, kept in the unit record"},
    {"Unit:mLoadNumber", "the order of a unit received in a TCP/IP turn; no rule asks"},
    {"Vehicle:mButtonOrdered", "set when a button change was ordered; no rule asks"},
    {"Vehicle:mRandomFractions", "three fractions drawn at set-up; no rule reads them"},
    {"Vehicle:mShockShown", "the crew shock of the replay; nothing draws it"},
    {"Infantry:mJitterScale", "three scale factors drawn at set-up; the figures are drawn without them"},
    {"Infantry:mRefit", "a crew that left its vehicle or gun; no rule asks"},
    {"PendingAttack:mAreaOrAircraft", "fired at an area or from an aircraft; the blast does not ask"},
    {"PendingAttack:mSecondBurst", "an indirect mission that fires again; the battle does not ask"},
    {"ActionPacket:mShellHit", "the shell shown striking its target; read by the battle statistics tool"},
    {"Map:mActiveFlag", "the flag chosen by the set-up's flag order; nothing reads it"},
    {"Building:mOccupied", "a unit inside, per frame; nothing draws it"},
    {"Unit:mCrewLost", "an abandoned vehicle whose crew surrendered and is gone; no rule asks"},
    {"Vehicle:mMedicFlag", "set on a wreck when the medic comes after a turn, kept in the vehicle record's "
                           "flag byte; no rule asks"},
};

// Fields the game neither reads nor sets: what a file holds is read and
// written back unchanged, or the field is only cleared.
const Listed kIdle[] = {
    // The record's bytes of another writer, kept and written back as read.
    {"Unit:mArcD", "the fourth arc value of the unit record"},
    {"Unit:mUnitFlagH", "a flag byte of the unit record; no rule reads it"},
    {"Unit:mUnitValueG", "two bits of the unit record; the point adjustment weighs experience and nation "
                         "only"},
    {"ActionPacket:mAirplaneByte", "an aircraft packet's byte"},
    {"Battle:mSideScore", "the sides' scores of the battle record (the operation keeps its own)"},
    {"Battle:mCustomA", "the custom-force block of the battle record"},
    {"Battle:mCustomB", "the custom-force block of the battle record"},
    {"Battle:mCustomC", "the custom-force block of the battle record"},
    {"Battle:mCustomD", "the custom-force block of the battle record"},
    {"Battle:mCustomByteA", "the custom-force block of the battle record"},
    {"Battle:mCustomByteB", "the custom-force block of the battle record"},
    {"Battle:mCustomFlag", "the custom-force block of the battle record"},
    {"Battle:mFlag2B2", "a flag byte of the battle record"},
    {"ScenarioCore:mScenarioShort", "a value of the scenario record"},
};
// clang-format on

// The classes that hold battle state.
const char* const kHeaders[] = {
    "units/Unit.h",
    "units/Infantry.h",
    "units/Vehicle.h",
    "units/Airplane.h",
    "units/Inanimate.h",
    "units/KillRecord.h",
    "map/Map.h",
    "map/BuildingWallCrater.h",
    "battle/Battle.h",
    "battle/ScenarioCore.h",
    "battle/Campaign.h",
    "battle/PendingAttack.h",
    "battle/ActionPacket.h",
    "battle/VictoryFlag.h",
    "battle/Reinforcement.h",
    "battle/SmokeShell.h",
    "battle/Ephemeral.h",
};
// The game's own code; the tools that make its data files are not the game.
const char* const kGameFolders[] = {"platform", "engine", "renderer", "map", "units",
                                    "battle",   "ai",     "draw",     "app"};

std::string ReadAll(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IdChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Type names that hold one value: the built-in ones, and the aliases,
// enumerations and one-value wrappers (a class assigned from a scalar) the
// headers declare.
std::set<std::string> ScalarTypes(const std::vector<std::string>& headers) {
    std::set<std::string> types = {"bool",     "char",    "short",    "int",     "long",     "float",
                                   "double",   "int8_t",  "uint8_t",  "int16_t", "uint16_t", "int32_t",
                                   "uint32_t", "int64_t", "uint64_t", "size_t",  "unsigned", "signed"};
    static const std::regex alias(R"(using\s+(\w+)\s*=\s*(?:const\s+)?(\w+)\s*;)");
    static const std::regex enumeration(R"(\benum\s+(?:class\s+)?(\w+))");
    static const std::regex wrapper(R"((\w+)&\s*operator=\(\s*(\w+)\s+\w+\s*\))");
    for (int pass = 0; pass < 3; ++pass)
        for (const std::string& text : headers) {
            for (std::sregex_iterator i(text.begin(), text.end(), alias), e; i != e; ++i)
                if (types.count((*i)[2].str())) types.insert((*i)[1].str());
            for (std::sregex_iterator i(text.begin(), text.end(), wrapper), e; i != e; ++i)
                if (types.count((*i)[2].str())) types.insert((*i)[1].str());
            for (std::sregex_iterator i(text.begin(), text.end(), enumeration), e; i != e; ++i)
                types.insert((*i)[1].str());
        }
    return types;
}

struct Field {
    std::string key;   // "Class:mName"
    std::string owner; // the class that declares it
    std::string type;  // the declared type's own name ("Unit" for "Unit* mTarget")
    bool array = false;
    bool object = false; // a container, record or wrapper rather than one value
    std::string initial; // the declaration's value, as Constant() spells it
};

// The fields of every class the headers declare, by name (one name may be
// a field of several classes), and the class each class derives from.
struct Classes {
    std::map<std::string, std::vector<Field>> fields;
    std::map<std::string, std::string> bases;
    void Add(const Classes& more) {
        for (const auto& [name, list] : more.fields)
            fields[name].insert(fields[name].end(), list.begin(), list.end());
        bases.insert(more.bases.begin(), more.bases.end());
    }
    std::map<std::string, std::string> globals; // a global object -> its class
    // Whether the class, or one it derives from, has fields here.
    bool Known(const std::string& cls) const {
        for (std::string c = cls; !c.empty();) {
            for (const auto& [name, list] : fields)
                for (const Field& f : list)
                    if (f.owner == c) return true;
            const auto b = bases.find(c);
            c = b == bases.end() ? "" : b->second;
        }
        return false;
    }
};

// A literal or a named constant spelt one way ("0.0f", "false" and "nullptr"
// are all "0"), or empty when the text is none.
std::string Constant(std::string text) {
    static const std::regex literal(
        R"(^\s*(?:(-?\d+(?:\.\d*)?(?:[eE][-+]?\d+)?)[fFuUlL]*|(true|false|nullptr)|(k[A-Z]\w*|-1))\s*$)");
    std::smatch m;
    if (!std::regex_match(text, m, literal)) return "";
    if (m[1].matched) {
        const double v = std::stod(m[1].str());
        std::ostringstream out;
        out << v;
        return out.str();
    }
    if (m[2].matched) return m[2].str() == "true" ? "1" : "0";
    return m[3].str();
}

// The fields the classes of a header declare: scalars, pointers and
// objects, each under the class whose body holds it.
Classes DeclaredFields(const std::string& text, const std::set<std::string>& scalars) {
    static const std::regex declaration(
        R"(^    (?:mutable\s+|static\s+|inline\s+)*(?:const\s+)?(?:unsigned\s+)?((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*(?:<[^;]*>)?)\s*(\*?)\s*(m[A-Z]\w*)\s*(\[[^\]]*\])?\s*(?:[:=,;{]))");
    static const std::regex opening(
        R"(^(?:class|struct)\s+(\w+)(?:\s+final)?\s*(?::\s*(?:public\s+|protected\s+|private\s+)?(?:\w+::)*(\w+))?[^;]*$)");
    Classes classes;
    std::string owner;
    std::istringstream in(text);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
        const std::string code = line.substr(0, line.find("//"));
        if (std::regex_search(code, m, opening)) {
            owner = m[1].str();
            if (m[2].matched) classes.bases[owner] = m[2].str();
            continue;
        }
        if (code.find('(') != std::string::npos || !std::regex_search(code, m, declaration)) continue;
        const std::string declarator = code.substr(0, static_cast<size_t>(m.position(3)));
        const bool pointer =
            !m[2].str().empty() ||
            declarator.find('*', declarator.rfind('>') == std::string::npos ? 0 : declarator.rfind('>')) !=
                std::string::npos;
        const bool object = !pointer && !scalars.count(m[1].str());
        std::string type = m[1].str().substr(0, m[1].str().find('<'));
        type = type.substr(type.rfind(':') == std::string::npos ? 0 : type.rfind(':') + 1);
        // Every declarator of the line: "float mA = 0.0f, mB = 0.0f;".
        static const std::regex name(
            R"((?:^|[\s,*])(m[A-Z]\w*)\s*(\[[^\]]*\])?\s*(?:=\s*([^,;{]*)|\{([^}]*)\}|[:,;]))");
        for (std::sregex_iterator i(code.begin(), code.end(), name), e; i != e; ++i) {
            const std::string given = (*i)[3].matched ? (*i)[3].str() : (*i)[4].str();
            classes.fields[(*i)[1].str()].push_back({owner + ":" + (*i)[1].str(), owner, type,
                                                     (*i)[2].matched, object,
                                                     given.empty() ? "0" : Constant(given)});
        }
    }
    return classes;
}

struct Use {
    bool read = false;    // read by a rule, the drawing or the screens
    bool written = false; // given a value of its own
};

// Whether the name at [at, at + n) of the line is written there: assigned,
// stepped, its address taken, swapped, bound to a reference, set in an
// initialiser, or (a whole array or object) handed to a function. An object
// is written through a part of it (an element or member assigned) or a
// call that puts something in it; a call that only empties it gives it no
// value, and an element of an array handed on, cast or listed is read. An
// assignment gives the field no value of its own when it clears it to its
// declared value, takes it from a file (a record's byte taken apart too),
// copies the same field (or element) of another object, or puts back what a
// local saved of it; in a chained assignment ("a = b = 0") the last value
// is the one given. `initial` is
// the field's declared value ("" when it is not one constant); `saved` maps
// the locals the file has loaded from a field to that field.
// The rest of a loop over an array after the array's name when its body
// gives each element a file's value, or the value as the file keeps it.
const std::regex& LoopFilled() {
    static const std::regex filled(R"(^\s*\)\s*\w+\s*=[^;]*\b(?:Read\w*|Take|\w*AsStored)\()");
    return filled;
}

bool WrittenAt(const std::string& line, size_t at, size_t n, bool array, bool object,
               const std::string& initial, const std::map<std::string, std::string>& saved) {
    size_t s = at + n;
    auto skipSpace = [&](size_t k) {
        while (k < line.size() && std::isspace(static_cast<unsigned char>(line[k])))
            ++k;
        return k;
    };
    bool whole = true; // no element or member taken
    auto skipSubscripts = [&] {
        s = skipSpace(s);
        while (s < line.size() && line[s] == '[') {
            whole = false;
            int depth = 0;
            for (; s < line.size(); ++s) {
                if (line[s] == '[') ++depth;
                if (line[s] == ']' && --depth == 0) break;
            }
            s = skipSpace(s + 1);
        }
    };
    skipSubscripts();
    s = std::min(s, line.size());
    // An object's member chain: "mList.Add(", "mWaypoints[i].mX =".
    while (object && s < line.size() && (line[s] == '.' || line.compare(s, 2, "->") == 0)) {
        s = skipSpace(s + (line[s] == '.' ? 1 : 2));
        const size_t m = s;
        while (s < line.size() && IdChar(line[s]))
            ++s;
        const std::string member = line.substr(m, s - m);
        whole = false;
        if (skipSpace(s) < line.size() && line[skipSpace(s)] == '(') {
            static const std::regex fills(
                R"(^(?:Add|Append|Insert|Enqueue|Push|Concat|IString|Set|Store|Keep|Merge|push_back|)"
                R"(emplace|insert|assign|resize|swap)\w*$)");
            return std::regex_match(member, fills);
        }
        skipSubscripts();
        s = std::min(s, line.size());
    }
    const std::string after = line.substr(s, 3);
    const std::string name = line.substr(at, n);
    if (!after.empty() && after[0] == '=' && (after.size() < 2 || after[1] != '=')) {
        std::string rhs = line.substr(s + 1);
        static const std::regex chained(R"(^\s*[\w\]\[]+(?:(?:->|\.)[\w\]\[]+)*\s*=(?!=))");
        for (std::smatch c; std::regex_search(rhs, c, chained);)
            rhs = c.suffix().str();
        static const std::regex constant(R"(^\s*([^;,()?:]+?)\s*[;,)])");
        std::smatch m;
        if (std::regex_search(rhs, m, constant)) {
            const std::string value = Constant(m[1].str());
            if (!value.empty()) return initial.empty() || value != initial;
        }
        static const std::regex file(R"(^[^;]*\b(?:Read\w*|Take)\()");
        if (std::regex_search(rhs, file)) return false;
        static const std::regex copy(R"(^\s*(?:[\w\]\[]+(?:->|\.))?(\w+)(?:\s*\[[^\]]*\])*\s*;)");
        if (std::regex_search(rhs, m, copy)) {
            const auto k = saved.find(m[1].str());
            return m[1].str() != name && !(k != saved.end() && k->second == name);
        }
        return true;
    }
    for (const char* op : {"+=", "-=", "*=", "/=", "%=", "|=", "&=", "^=", "<<=", ">>=", "++", "--"})
        if (after.rfind(op, 0) == 0) return true;
    if (!after.empty() && (after[0] == '(' || after[0] == '{')) return true; // an initialiser
    // An array or object handed to a function may be filled there; a plain
    // copy (either way) only moves values that were set elsewhere, and a
    // loop over it writes only through a reference that is not const.
    static const std::regex copy(R"((?:memcpy|memmove)\s*\((?:[^,]*,)?\s*[\w\]\[]*(?:->|\.)?$)");
    static const std::regex loop(R"(\bfor\s*\(([^;:]*):\s*(?:[\w\]\[]+(?:->|\.))*$)");
    std::smatch m;
    const std::string before = line.substr(0, at);
    if ((array || object) && whole && std::regex_search(before, m, loop)) {
        // A loop that gives each element a file's value, or the value as
        // the file keeps it, sets nothing.
        if (std::regex_search(line.substr(s), LoopFilled())) return false;
        return m[1].str().find('&') != std::string::npos && m[1].str().find("const") == std::string::npos;
    }
    if ((array || object) && whole && !after.empty() && (after[0] == ',' || after[0] == ')'))
        return !std::regex_search(before, copy);
    // Before the name: the object chain ("u->", "a.b.") stripped.
    size_t b = at;
    while (true) {
        size_t k = b;
        while (k > 0 && std::isspace(static_cast<unsigned char>(line[k - 1])))
            --k;
        if (k >= 2 && line.compare(k - 2, 2, "->") == 0)
            k -= 2;
        else if (k >= 1 && line[k - 1] == '.')
            k -= 1;
        else
            break;
        while (k > 0 &&
               (IdChar(line[k - 1]) || line[k - 1] == ']' || line[k - 1] == '[' || line[k - 1] == ')'))
            --k;
        b = k;
    }
    size_t k = b;
    while (k > 0 && std::isspace(static_cast<unsigned char>(line[k - 1])))
        --k;
    if (k >= 2 && (line.compare(k - 2, 2, "++") == 0 || line.compare(k - 2, 2, "--") == 0)) return true;
    if (k >= 1 && line[k - 1] == '&' && !(k >= 2 && line[k - 2] == '&')) {
        size_t j = k - 1;
        while (j > 0 && std::isspace(static_cast<unsigned char>(line[j - 1])))
            --j;
        const bool binary = j > 0 && (IdChar(line[j - 1]) || line[j - 1] == ')' || line[j - 1] == ']');
        if (!binary) return true;
    }
    // "T& r = u->mName" binds a reference that may be written ("a && b ==
    // c" and "const T& r = u->mName" bind none that may).
    static const std::regex reference(R"((?:^|[^&])&\s*\w+\s*=(?!=)[^;]*$)");
    static const std::regex constant(R"(\bconst\s+[\w:<>, ]+&\s*\w+\s*=(?!=)[^;]*$)");
    const std::string head = line.substr(0, b);
    if (std::regex_search(head, reference) && !std::regex_search(head, constant)) return true;
    return line.find("swap(") != std::string::npos;
}

// Where a function of the text stands: the class whose member function it
// is, the classes of its locals and parameters, what its locals saved of a
// field, and the reads into a local that are real unless it is put back.
struct Scope {
    std::string current;
    std::map<std::string, std::string> locals;               // name -> its class
    std::map<std::string, std::string> saved;                // local -> the field name it was loaded from
    std::map<std::string, std::vector<std::string>> pending; // local -> the fields it holds
};

// The start of the object chain before [at] ("u->", "a.b[2].", "this->").
size_t ChainStart(const std::string& line, size_t at) {
    size_t b = at;
    while (true) {
        size_t k = b;
        while (k > 0 && std::isspace(static_cast<unsigned char>(line[k - 1])))
            --k;
        if (k >= 2 && line.compare(k - 2, 2, "->") == 0)
            k -= 2;
        else if (k >= 1 && line[k - 1] == '.')
            k -= 1;
        else
            return b;
        while (k > 0 && (IdChar(line[k - 1]) || line[k - 1] == ']' || line[k - 1] == '[' ||
                         line[k - 1] == ')' || line[k - 1] == '*' || line[k - 1] == '('))
            --k;
        b = k;
    }
}

// The class of the object whose field [at] names: the class a local,
// parameter or field was declared with, a cast's, "this" or (no object)
// the class whose member function the line is in. "" when not known.
std::string ObjectClass(const std::string& line, size_t at, const Classes& classes, const Scope& scope) {
    size_t k = at;
    auto back = [&] {
        while (k > 0 && std::isspace(static_cast<unsigned char>(line[k - 1])))
            --k;
    };
    back();
    if (k >= 2 && line.compare(k - 2, 2, "::") == 0) { // "Class::mName"
        size_t b = k - 2;
        while (b > 0 && IdChar(line[b - 1]))
            --b;
        return line.substr(b, k - 2 - b);
    }
    if (k >= 2 && line.compare(k - 2, 2, "->") == 0)
        k -= 2;
    else if (k >= 1 && line[k - 1] == '.' && !(k >= 2 && line[k - 2] == '.'))
        k -= 1;
    else
        return scope.current;
    back();
    while (k > 0 && line[k - 1] == ']') {
        for (int depth = 0; k > 0;) {
            --k;
            if (line[k] == ']') ++depth;
            if (line[k] == '[' && --depth == 0) break;
        }
        back();
    }
    if (k > 0 && line[k - 1] == ')') {
        size_t j = k;
        for (int depth = 0; j > 0;) {
            --j;
            if (line[j] == ')') ++depth;
            if (line[j] == '(' && --depth == 0) break;
        }
        static const std::regex cast(
            R"((?:static_cast|dynamic_cast|reinterpret_cast)<\s*(?:const\s+)?(\w+)\s*[*&]?\s*>\s*$)");
        std::smatch m;
        const std::string head = line.substr(0, j);
        if (std::regex_search(head, m, cast)) return m[1].str();
        static const std::regex deref(R"(^\(\s*\*\s*(\w+)\s*\)$)"); // "(*u)"
        const std::string inner = line.substr(j, k - j);
        if (std::regex_match(inner, m, deref)) {
            const auto l = scope.locals.find(m[1].str());
            return l == scope.locals.end() ? "" : l->second;
        }
        return "";
    }
    size_t b = k;
    while (b > 0 && IdChar(line[b - 1]))
        --b;
    const std::string token = line.substr(b, k - b);
    if (token == "this") return scope.current;
    if (token.size() > 1 && token[0] == 'm' && std::isupper(static_cast<unsigned char>(token[1]))) {
        const auto f = classes.fields.find(token);
        if (f == classes.fields.end()) return "";
        const std::string type = f->second.front().type;
        for (const Field& x : f->second)
            if (x.type != type) return "";
        return classes.Known(type) ? type : "";
    }
    const auto l = scope.locals.find(token);
    return l == scope.locals.end() ? "" : l->second;
}

// The fields a use names: the one its object's class (or a class that
// class derives from) declares; none when the object is of a class the
// census does not scan; every class's field of that name when the object's
// class is not known.
std::vector<std::string> UsedFields(const std::vector<Field>& list, const std::string& cls,
                                    const Classes& classes) {
    for (std::string c = cls; !c.empty();) {
        for (const Field& f : list)
            if (f.owner == c) return {f.key};
        const auto b = classes.bases.find(c);
        c = b == classes.bases.end() ? "" : b->second;
    }
    std::vector<std::string> all;
    if (!cls.empty() && !classes.Known(cls) && cls != "this") return all;
    for (const Field& f : list)
        all.push_back(f.key);
    return all;
}

// The text's lines without their comments, a statement that spans lines
// joined into one ("file->WriteChar(Bit(mA, 1) |\n    Bit(mB, 2));"): a
// line that ends in none of ";{}:" and is no preprocessor line goes on in
// the next.
std::vector<std::string> Statements(const std::string& text) {
    std::vector<std::string> statements;
    std::string open;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::string code = line.substr(0, line.find("//"));
        while (!code.empty() && std::isspace(static_cast<unsigned char>(code.back())))
            code.pop_back();
        if (code.find_first_not_of(" \t") == std::string::npos) continue;
        if (!open.empty()) {
            code.erase(0, code.find_first_not_of(" \t"));
            code = open + " " + code;
            open.clear();
        }
        const char last = code.back();
        if (code.find_first_not_of(" \t") == code.find('#') || std::strchr(";{}:", last))
            statements.push_back(code);
        else
            open = code;
    }
    if (!open.empty()) statements.push_back(open);
    return statements;
}

// Marks each field of `classes` that the text reads or writes. A read that
// only writes the field to a file, copies it into the same field of
// another object, or saves it in a local that puts it back, is no read.
void ScanText(const std::string& text, const Classes& classes, bool declares,
              std::map<std::string, Use>* uses) {
    const char* trace = std::getenv("DM_CENSUS_TRACE"); // "Class:mName": print each use of it
    Scope scope;
    auto endFunction = [&] {
        for (const auto& [local, keys] : scope.pending)
            for (const std::string& key : keys)
                (*uses)[key].read = true;
        scope = Scope{scope.current, classes.globals, {}, {}};
    };
    scope.locals = classes.globals;
    static const std::regex save(
        R"(\b((?!m[A-Z])[a-z]\w*)\s*=\s*(?:[\w\]\[]+(?:->|\.))?(m[A-Z]\w*)\s*[;,)])");
    static const std::regex opening(R"(^(?:class|struct)\s+(\w+)[^;]*$)");
    static const std::regex definition(R"(^[A-Za-z][^;=]*?\b(\w+)::~?\w+\s*\()");
    static const std::regex pointer(
        R"(\b([A-Z]\w*)\s*(?:const\s*)?[*&]+\s*(?:const\s+)?([a-z]\w*)\s*(?=[=;,)\[:{(]))");
    static const std::regex value(R"((?:^|[(,;{])\s*(?:const\s+)?([A-Z]\w*)\s+([a-z]\w*)\s*(?=[=;,){(]))");
    static const std::regex made(
        R"(\bauto\s*[*&]*\s*(\w+)\s*=\s*(?:(?:static_cast|dynamic_cast|reinterpret_cast)<\s*(?:const\s+)?|new\s+)(\w+))");
    static const std::regex fileWrite(R"(\bWrite\w*\s*\()");
    static const std::regex assignedHere(R"(^\s*(?:\[[^\]]*\]\s*)*=(?!=))");
    // The functions and lambdas of the text whose first parameter is a
    // reference they may write: a field handed to them is set there.
    std::set<std::string> setters;
    static const std::regex setter(
        R"(\b(\w+)\s*(?:=\s*\[[^\]]*\]\s*)?\(\s*(?!const\b)[\w:<>]+&\s*\w+\s*[,)])");
    for (std::sregex_iterator i(text.begin(), text.end(), setter), e; i != e; ++i)
        setters.insert((*i)[1].str());
    for (const char* keyword : {"if", "while", "for", "switch", "return", "sizeof"})
        setters.erase(keyword);
    for (const std::string& code : Statements(text)) {
        std::smatch m;
        if (!code.empty() && code[0] == '}') endFunction(); // a function's locals end with it
        if (std::regex_search(code, m, opening))
            scope.current = m[1].str();
        else if (!code.empty() && std::isalpha(static_cast<unsigned char>(code[0])) &&
                 code.find('(') != std::string::npos && code.rfind("namespace", 0) != 0)
            scope.current = std::regex_search(code, m, definition) ? m[1].str() : "";
        for (const std::regex* r : {&pointer, &value})
            for (std::sregex_iterator i(code.begin(), code.end(), *r), e; i != e; ++i)
                scope.locals[(*i)[2].str()] = (*i)[1].str();
        for (std::sregex_iterator i(code.begin(), code.end(), made), e; i != e; ++i)
            scope.locals[(*i)[1].str()] = (*i)[2].str();
        static const std::regex assigned(R"(\b((?!m[A-Z])[a-z]\w*)\s*=(?!=))");
        for (std::sregex_iterator i(code.begin(), code.end(), assigned), e; i != e; ++i)
            scope.saved.erase((*i)[1].str()); // given another value, it holds no saved field
        for (std::sregex_iterator i(code.begin(), code.end(), save), e; i != e; ++i)
            scope.saved[(*i)[1].str()] = (*i)[2].str();
        for (size_t i = 0; i + 1 < code.size(); ++i) {
            if (code[i] != 'm' || !std::isupper(static_cast<unsigned char>(code[i + 1])) ||
                (i > 0 && IdChar(code[i - 1])))
                continue;
            size_t n = 2;
            while (i + n < code.size() && IdChar(code[i + n]))
                ++n;
            const std::string name = code.substr(i, n);
            const auto f = classes.fields.find(name);
            if (f != classes.fields.end()) {
                // The declaration itself sets no value.
                static const std::regex declared(R"(^\s+[\w:<>]+[\s*]+m[A-Z])");
                const bool declaration = declares && code.find('(') == std::string::npos &&
                                         code.find("return") == std::string::npos &&
                                         std::regex_search(code, declared);
                const std::vector<std::string> keys =
                    UsedFields(f->second, ObjectClass(code, i, classes, scope), classes);
                if (trace && std::find(keys.begin(), keys.end(), std::string(trace)) != keys.end())
                    std::fprintf(stderr, "use [%s] %s\n", scope.current.c_str(), code.c_str());
                if (!declaration && !keys.empty()) {
                    bool array = false, object = false;
                    // A constant is a reset only when every owner of the
                    // name declares it with that value.
                    std::string initial;
                    bool first = true;
                    for (const Field& field : f->second)
                        for (const std::string& key : keys)
                            if (field.key == key) {
                                array = array || field.array;
                                object = object || field.object;
                                if (first) initial = field.initial;
                                if (field.initial != initial) initial.clear();
                                first = false;
                            }
                    // A copy of the same-named field of an object of another
                    // class gives a value of its own (a packet's to a unit's).
                    auto sameField = [&](size_t at) {
                        const std::string cls = ObjectClass(code, at, classes, scope);
                        if (cls.empty()) return false; // not known: a read, to be safe
                        for (const std::string& key : UsedFields(f->second, cls, classes))
                            if (std::find(keys.begin(), keys.end(), key) != keys.end()) return true;
                        return false;
                    };
                    static const std::regex copied(
                        R"(^(?:\s*\[[^\]]*\])*\s*=\s*((?:[\w\]\[]+(?:->|\.))?)(m[A-Z]\w*)(?:\s*\[[^\]]*\])*\s*;)");
                    std::smatch c;
                    const std::string rest = code.substr(i + n);
                    const bool crossCopy = std::regex_search(rest, c, copied) && c[2].str() == name &&
                                           !sameField(i + n + static_cast<size_t>(c.position(2)));
                    static const std::regex handed(R"((\w+)\s*\(\s*$)");
                    std::smatch h;
                    const std::string head = code.substr(0, ChainStart(code, i));
                    if (std::regex_search(head, h, handed) && setters.count(h[1].str())) {
                        for (const std::string& key : keys)
                            (*uses)[key].written = (*uses)[key].read = true;
                    } else if (crossCopy || WrittenAt(code, i, n, array, object, initial, scope.saved)) {
                        // An array or object handed on whole, bound to a
                        // reference or its address taken is read there too.
                        // So is a scalar whose address is taken, or one
                        // stepped inside an expression ("if (--mClock > 0)").
                        static const std::regex whole(R"(^\s*[,);])");
                        static const std::regex address(R"(&\s*$)");
                        static const std::regex stepped(R"(^(?:\s*(?:\+\+|--))?\s*;)");
                        std::string head = code.substr(0, ChainStart(code, i));
                        static const std::regex stepAfter(R"(^\s*(?:\+\+|--))");
                        static const std::regex stepBefore(R"((?:\+\+|--)\s*$)");
                        const bool step = std::regex_search(code.substr(i + n), stepAfter) ||
                                          std::regex_search(head, stepBefore);
                        while (!head.empty() && (std::isspace(static_cast<unsigned char>(head.back())) ||
                                                 head.back() == '+' || head.back() == '-'))
                            head.pop_back();
                        const bool statement = head.empty() || head.back() == '{' || head.back() == ';' ||
                                               head.back() == ')' || head.back() == ':';
                        const bool handedOn =
                            ((array || object) && std::regex_search(code.substr(i + n), whole)) ||
                            std::regex_search(code.substr(0, ChainStart(code, i)), address) ||
                            (step && !(statement && std::regex_search(code.substr(i + n), stepped)));
                        for (const std::string& key : keys)
                            (*uses)[key].written = true;
                        if (handedOn)
                            for (const std::string& key : keys)
                                (*uses)[key].read = true;
                    } else if (std::regex_search(code.substr(i + n), assignedHere)) {
                        // a reset, a file's value or a local put back: no read
                    } else {
                        // What the read does with the value.
                        std::string before = code.substr(0, ChainStart(code, i));
                        while (!before.empty() && std::isspace(static_cast<unsigned char>(before.back())))
                            before.pop_back();
                        const bool assignment =
                            !before.empty() && before.back() == '=' &&
                            (before.size() < 2 || !std::strchr("=!<>+-*/|&^%", before[before.size() - 2]));
                        std::string target;
                        if (assignment) {
                            size_t e = before.size() - 1;
                            while (e > 0 && std::isspace(static_cast<unsigned char>(before[e - 1])))
                                --e;
                            while (e > 0 && before[e - 1] == ']') // "v->mX[i] = u->mX[i]"
                                for (int depth = 0; e > 0;) {
                                    --e;
                                    if (before[e] == ']') ++depth;
                                    if (before[e] == '[' && --depth == 0) break;
                                }
                            size_t b = e;
                            while (b > 0 && IdChar(before[b - 1]))
                                --b;
                            target = before.substr(b, e - b);
                        }
                        size_t s = i + n;
                        while (s < code.size() && std::isspace(static_cast<unsigned char>(code[s])))
                            ++s;
                        const bool whole = s < code.size() && (code[s] == ';' || code[s] == '[');
                        const bool selfCopy = target == name && sameField(before.rfind(target));
                        // A loop whose body writes each element to a file,
                        // or gives it a file's value.
                        static const std::regex loopHead(R"(\bfor\s*\([^;:]*:\s*$)");
                        static const std::regex loopWrite(R"(^\s*\)\s*(?:[\w\]\[]+(?:->|\.))*Write\w*\()");
                        const bool loopToFile = std::regex_search(before, loopHead) &&
                                                (std::regex_search(code.substr(i + n), loopWrite) ||
                                                 std::regex_search(code.substr(i + n), LoopFilled()));
                        if (std::regex_search(before, fileWrite) || selfCopy || loopToFile) {
                            // written to a file, or copied into the same field
                        } else if (assignment && whole && !target.empty() &&
                                   !(target[0] == 'm' && target.size() > 1 &&
                                     std::isupper(static_cast<unsigned char>(target[1])))) {
                            auto& held = scope.pending[target];
                            held.insert(held.end(), keys.begin(), keys.end());
                        } else {
                            for (const std::string& key : keys)
                                (*uses)[key].read = true;
                        }
                    }
                    // A local put back into the field it saved holds no read.
                    static const std::regex restore(R"(^\s*(?:\[[^\]]*\]\s*)*=\s*(\w+)\s*;)");
                    std::smatch r;
                    const std::string after = code.substr(i + n);
                    if (std::regex_search(after, r, restore)) scope.pending.erase(r[1].str());
                }
            }
            i += n - 1;
        }
    }
    endFunction();
}

std::map<std::string, Use> ScanUses(const std::filesystem::path& root, const Classes& classes,
                                    const std::set<std::string>& declarationFiles) {
    namespace fs = std::filesystem;
    std::map<std::string, Use> uses;
    for (const char* folder : kGameFolders) {
        if (!fs::exists(root / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h" && ext != ".cc") continue;
            const bool declares =
                declarationFiles.count(fs::relative(entry.path(), root).generic_string()) > 0;
            ScanText(ReadAll(entry.path()), classes, declares, &uses);
        }
    }
    return uses;
}

// The fields read and never given a value of their own.
std::set<std::string> UnsetFields(const std::map<std::string, Use>& uses) {
    std::set<std::string> unset;
    for (const auto& [key, use] : uses)
        if (use.read && !use.written) unset.insert(key);
    return unset;
}

// The fields given values that nothing reads but files.
std::set<std::string> UnreadFields(const std::map<std::string, Use>& uses) {
    std::set<std::string> unread;
    for (const auto& [key, use] : uses)
        if (use.written && !use.read) unread.insert(key);
    return unread;
}

// The declared fields that nothing reads and nothing sets: used by no code,
// kept only in a file (read from it and written back), or only cleared.
std::set<std::string> IdleFields(const Classes& classes, const std::map<std::string, Use>& uses) {
    std::set<std::string> idle;
    for (const auto& [name, list] : classes.fields)
        for (const Field& f : list) {
            const auto u = uses.find(f.key);
            if (u == uses.end() || (!u->second.read && !u->second.written)) idle.insert(f.key);
        }
    return idle;
}

// The fields of the headers that hold battle state, by class.
Classes HeaderFields(const std::filesystem::path& root, std::set<std::string>* declarationFiles) {
    namespace fs = std::filesystem;
    std::vector<std::string> all;
    for (const char* folder : kGameFolders)
        for (const auto& entry : fs::recursive_directory_iterator(root / folder))
            if (entry.path().extension() == ".h") all.push_back(ReadAll(entry.path()));
    // Every header's aliases and enumerations tell scalar types apart.
    const std::set<std::string> scalars = ScalarTypes(all);
    Classes classes;
    // What derives from what, and the global objects, from every header.
    static const std::regex global(R"(^extern\s+(?:const\s+)?(\w+)\s*\*?\s*(\w+)\s*;)");
    for (const std::string& text : all) {
        const Classes more = DeclaredFields(text, scalars);
        classes.bases.insert(more.bases.begin(), more.bases.end());
        std::istringstream in(text);
        std::smatch m;
        for (std::string line; std::getline(in, line);)
            if (std::regex_search(line, m, global)) classes.globals[m[2].str()] = m[1].str();
    }
    for (const char* header : kHeaders) {
        classes.Add(DeclaredFields(ReadAll(root / header), scalars));
        declarationFiles->insert(header);
    }
    return classes;
}

// Checks a census list against what the scan found: every field found is
// listed, and every listed field is still found.
void CheckList(const std::set<std::string>& found, const Listed* list, size_t count, const char* what,
               const char* listName) {
    std::set<std::string> listed;
    for (size_t k = 0; k < count; ++k) {
        listed.insert(list[k].field);
        EXPECT_TRUE(found.count(list[k].field))
            << list[k].field << " is no longer " << what << ": drop it from " << listName << " ("
            << list[k].reason << ")";
    }
    for (const std::string& key : found)
        EXPECT_TRUE(listed.count(key))
            << key << " is " << what << ": mend it where its rule says, or list it in " << listName
            << " with the reason";
}

} // namespace

TEST(FieldCensus, EveryFieldTheGameReadsIsSetByTheGameAndEveryFieldItSetsIsRead) {
    namespace fs = std::filesystem;
    const fs::path root(CensusSourceDir());
    std::set<std::string> declarationFiles;
    const Classes classes = HeaderFields(root, &declarationFiles);
    ASSERT_GT(classes.fields.size(), 300u) << "the headers' fields were not found under " << root;
    const std::map<std::string, Use> uses = ScanUses(root, classes, declarationFiles);
    CheckList(UnsetFields(uses), kUnset, std::size(kUnset),
              "read by the game and set only by a reset, a file or "
              "tests",
              "kUnset");
    CheckList(UnreadFields(uses), kUnread, std::size(kUnread),
              "set by the game and read only by files or tests", "kUnread");
    CheckList(IdleFields(classes, uses), kIdle, std::size(kIdle),
              "neither read nor set by the game (unused, kept only in a file, or only cleared)", "kIdle");
}

// Writes that give a field no value of its own: a clear to its declared
// value, a chained clear, a local put back, a copy of itself, a file's
// byte. A field written only so is unset; one real value sets it.
TEST(FieldCensus, AFieldWrittenOnlyAsAResetCountsAsUnset) {
    const std::string header = "struct U {\n"
                               "    float mSpeed = 0.0f;\n"
                               "    float mX = 0.0f, mY = 0.0f;\n"
                               "    int32_t mCounter = -1;\n"
                               "    bool mFlag = false;\n"
                               "    float mGiven = 0.0f;\n"
                               "};\n";
    const Classes classes = DeclaredFields(header, ScalarTypes({header}));
    ASSERT_EQ(classes.fields.size(), 6u);
    const std::string resets = "void F(U* u, U* v, GFile* f) {\n"
                               "    const float saved = u->mSpeed;\n"
                               "    u->mSpeed = 0.0f;\n"
                               "    u->mSpeed = saved;\n"
                               "    u->mX = u->mY = 0;\n"
                               "    u->mCounter = -1;\n"
                               "    u->mFlag = v->mFlag;\n"
                               "    u->mGiven = f->ReadFloat();\n"
                               "    Use(u->mSpeed, u->mX, u->mY, u->mCounter, u->mFlag, u->mGiven);\n"
                               "}\n";
    std::map<std::string, Use> uses;
    ScanText(resets, classes, false, &uses);
    EXPECT_EQ(UnsetFields(uses),
              (std::set<std::string>{"U:mSpeed", "U:mX", "U:mY", "U:mCounter", "U:mFlag", "U:mGiven"}));
    ScanText(
        "void G(U* u, float s) { u->mSpeed = s; u->mX = u->mY = 2.0f; u->mCounter = 3; u->mFlag = true; }",
        classes, false, &uses);
    EXPECT_EQ(UnsetFields(uses), (std::set<std::string>{"U:mGiven"}));
}

// One name in two classes is two fields: a packet's value set and a
// unit's read is a field read and never set, and a field given values
// that only a file write, a copy of itself or a saved local reads is
// never read. A real read of it is.
TEST(FieldCensus, ASameNamedFieldOfAnotherClassAndAFieldNothingReadsAreReported) {
    const std::string header = "struct Unit {\n"
                               "    float mDelay = 0.0f;\n"
                               "    float mAim = 0.0f;\n"
                               "    bool mDirty = false;\n"
                               "};\n"
                               "struct Vehicle : public Unit {\n"
                               "    int16_t mCount = 0;\n"
                               "};\n"
                               "class Packet {\n"
                               "    float mDelay = 0.0f;\n"
                               "    void Save(GFile* file);\n"
                               "};\n";
    const Classes classes = DeclaredFields(header, ScalarTypes({header}));
    ASSERT_EQ(classes.fields.size(), 4u);
    const std::string rules = "void Unit::Fill(Packet* p) {\n"
                              "    p->mDelay = mAim;\n"
                              "}\n"
                              "void Packet::Save(GFile* file) {\n"
                              "    file->WriteFloat(mDelay);\n"
                              "}\n"
                              "void Vehicle::Hit(Unit* other, Vehicle* v) {\n"
                              "    mDirty = true;\n"
                              "    v->mCount += 2;\n"
                              "    other->mCount = v->mCount;\n"
                              "    const int16_t saved = mCount;\n"
                              "    mCount = saved;\n"
                              "    if (other->mDelay > 0.0f) mAim = 2.0f;\n"
                              "}\n";
    std::map<std::string, Use> uses;
    ScanText(rules, classes, false, &uses);
    EXPECT_EQ(UnsetFields(uses), std::set<std::string>{"Unit:mDelay"});
    EXPECT_EQ(UnreadFields(uses), (std::set<std::string>{"Packet:mDelay", "Unit:mDirty", "Vehicle:mCount"}));
    ScanText("void Unit::Show(Vehicle* v, Packet* p) {\n"
             "    auto* w = static_cast<Vehicle*>(this);\n"
             "    if (mDirty && w->mCount > 1) Draw(p->mDelay);\n"
             "}\n",
             classes, false, &uses);
    EXPECT_EQ(UnreadFields(uses), std::set<std::string>{});
}

namespace {

// A sample source tree in a folder of the test's own.
class SampleTree {
public:
    const std::filesystem::path& Root() const { return mFolder.Path(); }
    void Put(const char* file, const std::string& text) const {
        std::filesystem::create_directories((Root() / file).parent_path());
        std::ofstream(Root() / file) << text;
    }

private:
    const FileTestFolder mFolder{"dm-census-"};
};

} // namespace

// What gives a field no value of its own beside resets: an element of an
// array handed on, cast or read in a list; a use, a loop, a const
// reference or an emptying of an object; and any write by the tools that
// make the data files. A real write through each of them sets the field.
TEST(FieldCensus, ElementReadsObjectUsesAndToolWritesCountAsUnset) {
    namespace fs = std::filesystem;
    const std::string header = "struct U {\n"
                               "    int32_t mScore[2] = {0, 0};\n"
                               "    float mFactor[2] = {1.0f, 1.0f};\n"
                               "    uint8_t mId[2] = {};\n"
                               "    std::vector<float> mHeights;\n"
                               "    GList mList;\n"
                               "    bool mMade = false;\n"
                               "};\n";
    const Classes classes = DeclaredFields(header, ScalarTypes({header}));
    ASSERT_EQ(classes.fields.size(), 6u);
    const SampleTree tree;
    const fs::path& root = tree.Root();
    ASSERT_FALSE(root.empty());
    auto put = [&](const char* file, const std::string& text) { tree.Put(file, text); };
    put("units/Reads.cpp", "void F(U* u, U* v) {\n"
                           "    Use(u->mScore[0], u->mHeights.size(), u->mList.GetCount(), u->mMade);\n"
                           "    const float w = static_cast<float>(u->mFactor[1]);\n"
                           "    const uint8_t a = u->mId[0], b = u->mId[1];\n"
                           "    v->mId[0] = u->mId[0];\n"
                           "    for (const float h : u->mHeights) Use(h);\n"
                           "    const GList& list = u->mList;\n"
                           "    u->mList.EmptyOut();\n"
                           "}\n");
    put("tools/Maker.cpp",
        "void G(U* u) { u->mMade = true; u->mScore[1] = 4; u->mHeights.push_back(1.0f); }\n");
    EXPECT_EQ(UnsetFields(ScanUses(root, classes, {})),
              (std::set<std::string>{"U:mScore", "U:mFactor", "U:mId", "U:mHeights", "U:mList", "U:mMade"}));
    put("battle/Writes.cpp", "void H(U* u, float f) {\n"
                             "    u->mScore[1] = 4;\n"
                             "    u->mFactor[0] = f;\n"
                             "    Fill(u->mId);\n"
                             "    u->mHeights.assign(4, f);\n"
                             "    u->mList.Add(u);\n"
                             "    u->mMade = true;\n"
                             "}\n");
    EXPECT_EQ(UnsetFields(ScanUses(root, classes, {})), std::set<std::string>{});
}

// What a field nothing really uses looks like in a tree: a value set by a
// rule and written to a file over two lines (read by nothing), a byte and
// an array taken from a file and written back, a field only cleared and a
// field no code names. Each is reported; a real read or write moves it.
TEST(FieldCensus, AFieldWrittenOverLinesKeptOnlyInAFileOrOnlyClearedIsReported) {
    namespace fs = std::filesystem;
    const std::string header = "struct V {\n"
                               "    bool mMarked = false;\n"
                               "    int8_t mShown = 0;\n"
                               "    float mValues[3] = {0.0f, 0.0f, 0.0f};\n"
                               "    int32_t mMode = 0;\n"
                               "    float mPoint = 0.0f;\n"
                               "};\n";
    const Classes classes = DeclaredFields(header, ScalarTypes({header}));
    ASSERT_EQ(classes.fields.size(), 5u);
    const SampleTree tree;
    const fs::path& root = tree.Root();
    ASSERT_FALSE(root.empty());
    auto put = [&](const char* file, const std::string& text) { tree.Put(file, text); };
    put("units/Record.cpp", "void V::Write(GFile* file) {\n"
                            "    file->WriteChar(static_cast<int8_t>(Bit(mShown, 0x02) |\n"
                            "                                        Bit(mMarked, 0x01)));\n"
                            "    for (float a : mValues)\n"
                            "        file->WriteFixed(a, 50.0f);\n"
                            "}\n"
                            "void V::Read(GFile* file) {\n"
                            "    mShown = file->ReadChar();\n"
                            "    for (float& v : mValues)\n"
                            "        v = file->ReadFixed(50.0f);\n"
                            "    for (float& a : mValues)\n"
                            "        a = GFile::FixedAsStored(a, 50.0f);\n"
                            "}\n"
                            "void V::Medic() {\n"
                            "    mMarked = true;\n"
                            "    mMode = 0;\n"
                            "}\n");
    std::set<std::string> declared;
    const std::map<std::string, Use> uses = ScanUses(root, classes, declared);
    EXPECT_EQ(UnreadFields(uses), std::set<std::string>{"V:mMarked"});
    EXPECT_EQ(IdleFields(classes, uses),
              (std::set<std::string>{"V:mShown", "V:mValues", "V:mMode", "V:mPoint"}));
    put("draw/Draw.cpp", "void Draw(V* v) {\n"
                         "    if (v->mMarked && v->mShown > 0) Show(v->mValues[1], v->mPoint);\n"
                         "    v->mMode = 2;\n"
                         "}\n");
    const std::map<std::string, Use> used = ScanUses(root, classes, declared);
    EXPECT_EQ(UnreadFields(used), std::set<std::string>{"V:mMode"});
    EXPECT_EQ(IdleFields(classes, used), std::set<std::string>{});
}
