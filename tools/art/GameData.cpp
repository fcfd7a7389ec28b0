/*
 * Reads the game's text data: key = value lines in the tables files, per-row sections of such
 * lines, and the overlay index table. Values and Rows reopen their file on each call and give an
 * empty result when it is missing. Load sets the folder they read from.
 */
#include "GameData.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::vector<long> GameData::Values(const std::string& table, const std::string& key) const {
    std::vector<long> out;
    std::ifstream f(dir + "/tables/" + table + ".txt");
    std::string line;
    while (std::getline(f, line)) {
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::string k, eq, t;
        // After the cut at '#', only lines whose '=' is a separate token count, so "armor=3" is
        // skipped. A token counts only if strtol takes all of it: "12 7a 3" yields 12 and 3.
        if (!(in >> k >> eq) || k != key || eq != "=") continue;
        while (in >> t) {
            char* end = nullptr;
            long v = std::strtol(t.c_str(), &end, 10);
            if (end != t.c_str() && !*end) out.push_back(v);
        }
    }
    return out;
}

std::map<long, GameData::Row> GameData::Rows(const std::string& table) const {
    std::map<long, Row> rows;
    std::ifstream f(dir + "/tables/" + table + ".txt");
    std::string line;
    Row defaults;
    Row* current = nullptr;
    std::vector<long> targets;
    while (std::getline(f, line)) {
        line = line.substr(0, line.find('#'));
        const size_t open = line.find('[');
        if (open != std::string::npos) {
            std::string body = line.substr(open + 1, line.find(']') - open - 1);
            targets.clear();
            current = nullptr;
            if (body == "default") {
                current = &defaults;
                continue;
            }
            // Every header copies defaults as they stand at that point, so default keys given
            // later do not reach earlier rows.
            Row base = defaults;
            if (const size_t colon = body.find(':'); colon != std::string::npos) {
                // [n : m] copies row m as read so far; operator[] adds an empty row m if m has not
                // appeared yet.
                base = rows[std::strtol(body.c_str() + colon + 1, nullptr, 10)];
                body = body.substr(0, colon);
            }
            char* end = nullptr;
            const long first = std::strtol(body.c_str(), &end, 10);
            // [10-12] gives rows 10, 11 and 12 each a copy of the base; a row that is named again
            // is replaced whole.
            const long last = *end == '-' ? std::strtol(end + 1, nullptr, 10) : first;
            for (long r = first; r <= last; ++r) {
                rows[r] = base;
                targets.push_back(r);
            }
            continue;
        }
        std::istringstream in(line);
        std::string k, eq, t;
        if (!(in >> k >> eq) || eq != "=") continue;
        std::vector<long> values;
        while (in >> t) {
            char* end = nullptr;
            const long v = std::strtol(t.c_str(), &end, 10);
            if (end != t.c_str() && !*end) values.push_back(v);
        }
        if (current) (*current)[k] = values;
        for (long r : targets)
            rows[r][k] = values;
    }
    return rows;
}

bool GameData::Load(const std::string& dataDir) {
    dir = dataDir;
    std::ifstream f(dir + "/overlay_index.txt");
    if (!f) {
        std::fprintf(stderr, "art: cannot read %s/overlay_index.txt\n", dir.c_str());
        return false;
    }
    std::string line;
    for (int n = 1; std::getline(f, line); ++n) {
        std::string name;
        if (auto hash = line.find('#'); hash != std::string::npos) {
            name = line.substr(hash + 1);
            line = line.substr(0, hash);
        }
        std::istringstream in(line);
        int code, index, layers, bands;
        if (!(in >> code)) continue;
        // The first bad row ends Load with false; rows read before it stay in overlays, and ok
        // stays false.
        if (!(in >> index >> layers >> bands) || code < 0 || code > 63 || index < -1 || index > 139 ||
            layers < 0 || layers > 3 || index + layers > 139 || bands < -1 || bands > 140) {
            std::fprintf(stderr, "art: overlay_index.txt:%d: malformed row\n", n);
            return false;
        }
        while (!name.empty() && name[0] == ' ')
            name.erase(0, 1);
        // An index of -1 marks a valid row without an overlay, and such a row is not stored.
        if (index >= 0) overlays[code] = {index, layers, bands, name};
    }
    ok = true;
    return true;
}
