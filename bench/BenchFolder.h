#pragma once
// A program folder of the benchmark's own, with the game's folders and a link
// to the built game data, so that nothing an application writes (its
// preferences, saved games, turn files) lands beside the program; removed at
// the end.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/GFileServices.h"

struct BenchFolder {
    explicit BenchFolder(const char* prefix) {
        namespace fs = std::filesystem;
        path = (fs::temp_directory_path() / (prefix + std::to_string(getpid()))).string();
        std::error_code ec;
        fs::remove_all(path, ec);
        for (const char* f : {"Szenarien", "Savegames", "PBEM"}) fs::create_directories(path + "/" + f);
        // The benchmarks run in the program folder of the build.
        fs::create_directory_symlink(fs::current_path() / "Demo Data", fs::path(path) / "Demo Data", ec);
        SetProgramFolder(path.c_str());
    }
    ~BenchFolder() {
        SetProgramFolder(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    std::string path;
};
