// Every picture and sound number the battle can ask for, enumerated from the drawing and sound rules
// and the game data (read with the game's own table parser), is in the store; and no two families of
// numbers land on one number once their variant offsets are added.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "art/ArtFiles.h"
#include "tools/art/Battlefield.h"
#include "tools/art/Skins.h"
#include "units/DataText.h"

namespace fs = std::filesystem;

namespace {

// The source root comes from DM_SOURCE_DIR; when it is unset the paths below are read relative to
// the working directory the tests run in.
std::string SourceDir() {
    const char* s = std::getenv("DM_SOURCE_DIR");
    return s ? s : ".";
}

// The tables are parsed once, on the first call, through the two function-local statics. A failed
// parse adds a failure to whichever test called first and is not retried, and later callers get
// the set as the parser left it.
const GameDataSet& Data() {
    static GameDataSet set;
    static bool loaded = [] {
        std::string error;
        bool ok = ReadTableFiles(SourceDir() + "/data/tables", &set, &error);
        if (!ok) ADD_FAILURE() << error;
        return ok;
    }();
    (void)loaded;
    return set;
}

// code -> (index, layers) of the overlay index table; the first indices of
// the band pictures in bands
std::map<int, std::pair<int, int>> Overlays(std::set<int>* bands = nullptr) {
    // The text after '#' is dropped, and any line that does not yield four integers (blank or
    // comment-only) is skipped. A negative index keeps a code out of the map while its band still
    // counts. A repeated code keeps its last line. If the file cannot be opened, the first getline
    // fails and the map comes back empty.
    std::map<int, std::pair<int, int>> out;
    std::ifstream f(SourceDir() + "/data/overlay_index.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line.substr(0, line.find('#')));
        int code, index, layers, band;
        if (!(in >> code >> index >> layers >> band)) continue;
        if (index >= 0) out[code] = {index, layers};
        if (bands && band >= 0) bands->insert(band);
    }
    return out;
}

// A family of picture numbers, each with the variant offsets it is loaded with.
struct Family {
    std::string name;
    std::set<int> numbers;
};

// emplace_back may reallocate the vector and invalidate references taken from earlier add calls,
// so each family's set is filled completely before the next add.
std::vector<Family> PictureFamilies() {
    std::vector<Family> f;
    auto add = [&](const std::string& name) -> std::set<int>& {
        return f.emplace_back(Family{name, {}}).numbers;
    };
    // Six ground bases, each with 20 variants; for example, 1470 gives 1470 to 1489.
    auto& ground = add("open ground");
    for (int base : {1470, 1550, 1570, 1830, 1850, 1870})
        for (int k = 0; k < 20; ++k)
            ground.insert(base + k);
    auto& overlays = add("overlays and edges");
    // Each overlay code gives 600 + index + under for under 0 through layers inclusive; index 12
    // with 2 layers yields 612, 613 and 614.
    std::set<int> bands;
    for (const auto& [code, il] : Overlays(&bands))
        for (int under = 0; under <= il.second; ++under)
            overlays.insert(600 + il.first + under);
    // Each band's first index opens a run of 16 pictures, offset by 600 like the overlays.
    for (int first : bands)
        for (int k = 0; k < 16; ++k)
            overlays.insert(600 + first + k);
    for (int n : {612, 625, 671, 842, 971})
        overlays.insert(n);
    auto& sky = add("sky");
    // The picture is base + k + panel, with panels at offsets 0, 20 and 40; base 1400 with k 1
    // gives 1401, 1421 and 1441. The three shared pictures are inserted on every pass, and the set
    // keeps one copy.
    for (int base : {1400, 1406, 1412}) {
        for (int k : {0, 1, 2, 5})
            for (int panel : {0, 20, 40})
                sky.insert(base + k + panel);
        for (int n : {1403, 1423, 1404})
            sky.insert(n);
    }
    auto& markers = add("markers, zones, poles, flags, line");
    for (int n : {10049, 10059, 1222, 1223, 305, 306, 450, 451, 2020})
        markers.insert(n);
    // Nations 0 to 9 give 440 to 449 and 400 to 409; 450 and 451 come from the list above.
    for (int nation = 0; nation < 10; ++nation)
        markers.insert(440 + nation), markers.insert(400 + nation);
    auto& trees = add("trees");
    for (int a = 0; a < 60; ++a)
        trees.insert(500 + a);
    auto& palms = add("palms");
    // k 10 is absent from the palm list.
    for (int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16})
        palms.insert(30500 + k);
    auto& doodads = add("doodads");
    // Each number is base + 10 * r + v, with r from 0 to 8 and v from 0 to 3, so base 2100 spans
    // 2100 to 2183 with gaps at v 4 to 9.
    for (int base : {2100, 2300, 2500})
        for (int r = 0; r <= 8; ++r)
            for (int v = 0; v < 4; ++v)
                doodads.insert(base + 10 * r + v);
    auto& walls = add("walls");
    for (int n : {1208, 1218, 31208, 1217, 1219, 31217, 1216, 1234, 31216, 1235, 1236, 1225, 1229, 31225,
                  1210, 1209, 1228})
        walls.insert(n);
    auto& buildings = add("buildings, craters, foxholes");
    for (int n = kBuildingLightWall; n <= kBuildingRubble; ++n)
        buildings.insert(n);
    for (int n = kCraterTexture; n <= kTrenchTexture; ++n)
        buildings.insert(n);
    auto& misc = add("rubble, shadows, tyre");
    for (int n : {672, 1595, 1596, 1300})
        misc.insert(n);
    auto& effects = add("effects");
    for (int n : {300, 301, 1204, 1205, 1206, 1230, 1231, 1232})
        effects.insert(n);
    for (int k = 0; k < 8; ++k)
        effects.insert(1240 + k);
    for (int k = 0; k < 18; ++k)
        effects.insert(1700 + k);
    for (int k = 0; k < 20; ++k)
        effects.insert(1720 + k);
    for (int k = 0; k < 4; ++k)
        effects.insert(1800 + k);
    auto& faces = add("faces");
    for (int k = 0; k < 14; ++k)
        faces.insert(5100 + k);
    auto& arms = add("small-arms textures");
    for (int k = 0; k < 48; ++k)
        arms.insert(1900 + k);
    auto& uniforms = add("uniforms");
    // mTextureNumbers is read in blocks of kUniformEntry. Only the first six of each block count,
    // and only when positive, and each at two offsets: texture 12 gives 9012 and 59012.
    for (const UniformGraphics& u : Data().mUniforms)
        for (int i = 0; i < kUniformPeriods * kUniformRankSlots * kUniformEntry; ++i)
            if (i % kUniformEntry < 6 && u.mTextureNumbers[i] > 0)
                uniforms.insert(u.mTextureNumbers[i] + 9000), uniforms.insert(u.mTextureNumbers[i] + 59000);
    auto& guns = add("towed guns and anti-tank rifles");
    // Each gun texture counts in four looks; 3488 gives 3488, 53488, 103488 and 153488.
    auto looks = [&](int n) {
        for (int off : {0, 50000, 100000, 150000})
            guns.insert(n + off);
    };
    for (const OrdnanceModelData& o : Data().mOrdnanceModels)
        for (int16_t n : o.mTextures)
            if (n > 0) looks(n);
    for (const ATRModelData& a : Data().mATRModels)
        for (int16_t n : a.mTextures)
            if (n > 0) looks(n);
    looks(3488), looks(3489);
    auto& vehicles = add("vehicle sets");
    // The parts; the hulls the model rows name are counted by the units' census.
    for (const VehicleSetEntry& e : kVehicleSets)
        for (int s = 1; s < 17; ++s)
            for (int off : {0, 50000, 100000, 150000})
                vehicles.insert(kVehicleSetBase + 20 * e.set + s + off);
    auto& shading = add("vehicle shading");
    // There are 8 shading classes with 3 pictures each, covering 4020 to 4043.
    for (int cls = 0; cls < 8; ++cls)
        for (int k = 0; k < 3; ++k)
            shading.insert(4020 + 3 * cls + k);
    auto& panel = add("info panel");
    for (int n :
         {1000, 1001, 1002, 1003, 420,  422,  1020, 1022, 1004, 1005, 1006, 1008, 1047,  1049,  1091,
          1055, 1048, 1089, 1050, 1052, 1051, 1090, 1085, 1086, 1087, 1078, 1062, 1063,  1080,  1081,
          1088, 1019, 1082, 1098, 1093, 1084, 1066, 1067, 1068, 1069, 1083, 1092, 25016, 25028, 25300})
        panel.insert(n);
    for (int n = 2392; n <= 2407; ++n) // role badges
        panel.insert(n);
    for (int n = 2410; n <= 2429; ++n) // page backdrops and buttons
        panel.insert(n);
    for (int n = 2440; n <= 2446; ++n)
        panel.insert(n);
    for (int n = 2450; n <= 2458; ++n)
        panel.insert(n);
    for (int n = 2460; n <= 2465; ++n)
        panel.insert(n);
    for (int k = 0; k < 6; ++k)
        panel.insert(1030 + k);
    for (int k = 0; k < 5; ++k)
        panel.insert(1040 + k);
    for (int k = 0; k < 8; ++k)
        panel.insert(1070 + k);
    for (int k = 0; k < 3; ++k)
        panel.insert(1094 + k);
    for (int k = 0; k < 4; ++k)
        panel.insert(1009 + k);
    for (int k = 0; k < 8; ++k)
        panel.insert(25090 + k);
    for (int k = 0; k < 32; ++k)
        panel.insert(25100 + k), panel.insert(25200 + k);
    // A negative mPictureIndex means the weapon has no panel picture.
    for (const SmallArmsData& s : Data().mSmallArms)
        if (s.mPictureIndex >= 0) panel.insert(25000 + s.mPictureIndex);
    auto& menus = add("order menus, balloon, tiles");
    for (int n = 1600; n <= 1645; ++n)
        menus.insert(n);
    for (int n = 1680; n <= 1687; ++n)
        menus.insert(n);
    for (int n : {2612, 2613, 2614, 11280, 11281})
        menus.insert(n);
    // Asked for but never made: the palm doodads fall back to the ordinary ones (30000 lower), so no other
    // family may hold these numbers either.
    auto& palmDoodads = add("palm doodads (fallback)");
    // These are 30000 above the doodads, 32100 to 32183. The family is skipped by the store check
    // but kept in the overlap check, so no made picture may claim these numbers.
    for (int r = 0; r <= 8; ++r)
        for (int v = 0; v < 4; ++v)
            palmDoodads.insert(32100 + 10 * r + v);
    return f;
}

// A set gathers the numbers, so sounds repeated across weapons collapse, and the result comes back
// in ascending order.
std::vector<int> SoundNumbers() {
    std::set<int> s;
    auto range = [&](int a, int b) {
        for (int n = a; n <= b; ++n)
            s.insert(n);
    };
    for (const SmallArmsData& a : Data().mSmallArms) {
        // Each sound class maps to its range of variants, and classes that share a case share a
        // range. Any class not listed, 3 for instance, falls to 2000 to 2003.
        switch (a.mSoundClass) {
        case 0:
            range(398, 399);
            break;
        case 1:
            range(2060, 2064);
            break;
        case 2:
            range(2070, 2074);
            break;
        case 4:
        case 20:
        case 21:
        case 22:
            range(2100, 2101);
            break;
        case 6:
        case 9:
            range(488, 492);
            break;
        case 7:
            range(435, 439);
            break;
        case 10:
            range(445, 448);
            break;
        case 11:
            range(2010, 2012);
            break;
        case 12:
            range(472, 475);
            break;
        case 13:
            range(2020, 2021);
            break;
        case 17:
            range(334, 336);
            break;
        case 18:
        case 19:
            range(2030, 2032);
            break;
        default:
            range(2000, 2003);
            break;
        }
    }
    // A fire or engine sound of zero or less means none.
    for (const WeaponData& w : Data().mWeapons)
        if (w.mFireSound > 0) s.insert(w.mFireSound);
    for (const VehicleModelData& v : Data().mVehicleModels)
        if (v.mEngineSound > 0) s.insert(v.mEngineSound);
    for (int n : {133, 1900, 300, 155, 331, 700, 701, 702, 710, 711, 905, 906, 311, 312, 5007})
        s.insert(n);
    range(200, 202), range(209, 213), range(220, 221), range(290, 297), range(320, 323), range(623, 627);
    range(500, 506);
    // L runs from 0 to 3 and bit from 0 to 1, giving 1000, 1001, 1010 and so on up to 1031, and
    // the same pattern from bases 1100, 1300, 1400 and 1600.
    for (int L = 0; L < 4; ++L)
        for (int bit = 0; bit < 2; ++bit) {
            s.insert(1000 + 10 * L + bit);
            for (int base : {1100, 1300, 1400, 1600})
                s.insert(base + 10 * L + bit);
        }
    // counts[v] is the number of takes for voice v. Nation 0 gives 30000 + 100v + k and nation 2
    // gives 50000 + 100v + k; v 2 with 2 takes yields 30200, 30201, 50200 and 50201. The counts
    // sum to 93 per nation.
    const int counts[45] = {2, 1, 2, 2, 1, 2, 1, 2, 2, 1, 2, 2, 2, 2, 4, 2, 2, 2, 6, 0, 5, 4, 4,
                            2, 2, 2, 2, 1, 0, 1, 1, 1, 1, 5, 1, 2, 1, 1, 3, 4, 2, 3, 2, 3, 0};
    for (int nation : {0, 2})
        for (int v = 0; v < 45; ++v)
            for (int k = 0; k < counts[v]; ++k)
                s.insert(30000 + 10000 * nation + 100 * v + k);
    return {s.begin(), s.end()};
}

} // namespace

// The fallback family is never made, so it is not looked for. Only the first five missing numbers
// of a family are reported one by one, and the total follows.
TEST(ArtStoreNumbers, EveryPictureTheBattleAsksForIsInTheStore) {
    for (const Family& f : PictureFamilies()) {
        if (f.name == "palm doodads (fallback)") continue;
        int missing = 0;
        for (int n : f.numbers)
            if (!fs::exists(PicturePath(n)) && ++missing <= 5)
                ADD_FAILURE() << f.name << ": picture " << n << " missing";
        EXPECT_EQ(missing, 0) << f.name;
    }
}

// owner keeps the first family to claim each number; since numbers within a family are a set, a
// failed emplace means a second family has landed on the same number.
TEST(ArtStoreNumbers, NoTwoFamiliesShareANumber) {
    std::map<int, std::string> owner;
    for (const Family& f : PictureFamilies())
        for (int n : f.numbers) {
            auto [it, fresh] = owner.emplace(n, f.name);
            EXPECT_TRUE(fresh || it->second == f.name)
                << n << " is claimed by " << it->second << " and " << f.name;
        }
    // The 2-D buttons' other looks lie above every number a family uses.
    EXPECT_LT(owner.rbegin()->first, 1000000);
}

// The 93 expected per nation is the sum of counts in SoundNumbers. Any other source in 30000 to
// 34999 or 50000 to 54999, such as a weapon's fire sound, would raise the tally.
TEST(ArtStoreNumbers, EverySoundTheBattleAsksForIsInTheStore) {
    std::vector<int> numbers = SoundNumbers();
    int nationVoices[2] = {0, 0};
    for (int n : numbers) {
        EXPECT_TRUE(fs::exists(SoundPath(n))) << "sound " << n << " missing";
        if (n >= 30000 && n < 35000) ++nationVoices[0];
        if (n >= 50000 && n < 55000) ++nationVoices[1];
    }
    EXPECT_EQ(nationVoices[0], 93);
    EXPECT_EQ(nationVoices[1], 93);
}
