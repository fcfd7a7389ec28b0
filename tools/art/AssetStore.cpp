/*
 * Writes the generated pictures as PNG files and sounds as WAV files under the root's "Demo Data"
 * folders, each named by its number. Open must run first: it sets the root and empties and
 * recreates both folders. Every write raises mWritten when it succeeds. A failed write does not
 * stop anything: it prints a message and sets mFailed, which stays set. When mKeep is set, a copy
 * of each picture that was written is kept in mKept under its number.
 */
#include "AssetStore.h"

#include <cstdio>
#include <filesystem>

#include "PngWriter.h"
#include "WavWriter.h"

bool AssetStore::Open(const std::string& root) {
    mRoot = root;
    // Errors from removing and creating go into ec and are not reported; only the closing
    // is_directory checks decide what Open returns.
    std::error_code ec;
    // The store is made whole each time: a picture or sound the art no longer makes must not linger
    // from an earlier run in a build folder that is used again.
    std::filesystem::remove_all(root + "/Demo Data/Pictures", ec);
    std::filesystem::remove_all(root + "/Demo Data/WAV", ec);
    std::filesystem::create_directories(root + "/Demo Data/Pictures", ec);
    std::filesystem::create_directories(root + "/Demo Data/WAV", ec);
    return std::filesystem::is_directory(root + "/Demo Data/Pictures") &&
           std::filesystem::is_directory(root + "/Demo Data/WAV");
}

std::string AssetStore::PicturePath(int32_t number) const {
    // The number is written in plain decimal with no padding, so 1003 becomes
    // ".../Pictures/1003.png".
    return mRoot + "/Demo Data/Pictures/" + std::to_string(number) + ".png";
}

std::string AssetStore::SoundPath(int32_t number) const {
    char name[32];
    // Sound names are padded with zeros to eight digits, so 42 becomes "00000042.wav".
    std::snprintf(name, sizeof name, "%08d.wav", int(number));
    return mRoot + "/Demo Data/WAV/" + name;
}

bool AssetStore::Picture(int32_t number, const Image& image, bool withAlpha) {
    bool ok = WritePng(PicturePath(number), image, withAlpha);
    if (!ok) {
        std::fprintf(stderr, "art: cannot write picture %d\n", int(number));
        mFailed = true;
    } else {
        ++mWritten;
        // Only images whose PNG write succeeded are kept.
        if (mKeep) mKept[number] = image;
    }
    return ok;
}

bool AssetStore::Texture(int32_t number, const Image& image, bool withAlpha) {
    // An image over kMaxTextureSide on either side is refused before anything is written, and it
    // counts as a failure like a failed write.
    if (image.Width() > kMaxTextureSide || image.Height() > kMaxTextureSide) {
        std::fprintf(stderr, "art: texture %d is %d x %d, above %d pixels a side\n", int(number),
                     image.Width(), image.Height(), kMaxTextureSide);
        mFailed = true;
        return false;
    }
    return Picture(number, image, withAlpha);
}

bool AssetStore::ButtonPictures(int32_t number, const std::vector<Image>& looks) {
    // looks[i] is written under number + offsets[i]. Any looks past the fourth are ignored, and a
    // shorter vector writes fewer looks.
    const int32_t offsets[4] = {0, kPressedOffset, kHighlightOffset, kInactiveOffset};
    bool ok = true;
    for (size_t i = 0; i < looks.size() && i < 4; ++i)
        ok = Picture(number + offsets[i], looks[i]) && ok;
    return ok;
}

bool AssetStore::Sound(int32_t number, const std::vector<int16_t>& samples, int32_t rate) {
    // Sounds add to the same mWritten and mFailed as pictures.
    bool ok = WriteWav(SoundPath(number), samples, rate);
    if (!ok) {
        std::fprintf(stderr, "art: cannot write sound %d\n", int(number));
        mFailed = true;
    } else {
        ++mWritten;
    }
    return ok;
}
