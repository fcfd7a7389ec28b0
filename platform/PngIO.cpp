/*
 * Reads a PNG file into 8-bit RGBA pixels and writes a 16-bit 5-6-5 surface out as an 8-bit RGB
 * PNG. libpng errors are routed through QuietError, which longjmps back to the setjmp in ReadPng
 * or WritePng, and these then return false. A save encodes the whole image into memory first, then
 * ReplaceWithBytes writes it to a unique temporary file and renames it over the target. Each open,
 * read, make, write, close and rename first asks FailingCalls, so tests can force any of these
 * steps to fail.
 */
#include "platform/PngIO.h"
#include "platform/FailingCalls.h"
#include "platform/Surface16.h"
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <png.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
// Width and height above this limit make libpng raise an error while reading the header, which
// ends in QuietError.
constexpr uint32_t kMaxPngSide = 8192;

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

void QuietWarning(png_structp, png_const_charp) {}
// Damaged files are an ordinary answer (false), not worth a message.
[[noreturn]] void QuietError(png_structp png, png_const_charp) {
    // An error handler must not return; png_longjmp goes back to the setjmp with 1.
    png_longjmp(png, 1);
}

// Kept apart from the caller so that nothing with a destructor lives in the
// frame that longjmp leaves.
bool ReadPng(FILE* f, PictureRGBA* out) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // The row list is a raw heap pointer so the longjmp leaves no destructor behind. It is deleted
    // on both the error path and the success path.
    std::vector<png_bytep>* rows = new std::vector<png_bytep>();
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        delete rows;
        // On failure the output is emptied, so a half-read image is never returned.
        out->rgba.clear();
        out->width = out->height = 0;
        return false;
    }
    png_init_io(png, f);
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    const png_byte colourType = png_get_color_type(png, info);
    const png_byte depth = png_get_bit_depth(png, info);
    // These transforms bring every input to 8-bit RGBA: 16-bit samples are stripped to 8, palettes
    // and low-depth gray are expanded, tRNS becomes alpha, and gray is turned into RGB.
    if (depth == 16) png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // The opaque filler is added only when no alpha exists yet, because tRNS already supplies one.
    if (!(colourType & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Interlaced images are decoded through all their passes, so png_read_image fills complete
    // rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
    // After the transforms each row must be exactly 4 bytes per pixel; for example, width 100
    // needs 400 bytes. Anything else goes through png_error and ends in false.
    if (w == 0 || h == 0 || png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4)
        png_error(png, "unexpected layout");
    out->width = static_cast<int32_t>(w);
    out->height = static_cast<int32_t>(h);
    out->rgba.assign(static_cast<size_t>(w) * h * 4, 0);
    rows->resize(h);
    for (uint32_t y = 0; y < h; ++y)
        (*rows)[y] = out->rgba.data() + static_cast<size_t>(y) * w * 4;
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    delete rows;
    return true;
}

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    // Each block libpng produces is appended to the vector given to png_set_write_fn.
    bytes->insert(bytes->end(), data, data + length);
}

// Nothing to flush, since the output is held in memory.
void NoFlush(png_structp) {}

// Encodes the picture into `bytes`.
bool WritePng(std::vector<uint8_t>* bytes, const PixelTarget16& src, std::vector<uint8_t>& line) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, QuietError, QuietWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // After an error, `bytes` may hold part of a PNG; the caller writes nothing because the result
    // is false.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, bytes, AppendToVector, NoFlush);
    png_set_IHDR(png, info, static_cast<uint32_t>(src.width), static_cast<uint32_t>(src.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int32_t y = 0; y < src.height; ++y) {
        const uint16_t* row = src.Row(y);
        for (int32_t x = 0; x < src.width; ++x) {
            const uint16_t p = row[x];
            // Channels are scaled from 5 or 6 bits up to 8: red and blue multiply by 255/31 and
            // green by 255/63. For example, a red value of 16 gives 16*255/31 = 131, and 31 gives
            // 255.
            line[x * 3 + 0] = static_cast<uint8_t>(((p >> 11) & 31) * 255 / 31);
            line[x * 3 + 1] = static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63);
            line[x * 3 + 2] = static_cast<uint8_t>((p & 31) * 255 / 31);
        }
        // `line` holds width*3 bytes and is reused for every row.
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
// Puts `bytes` at `path` whole or not at all: written beside it under a
// unique name, then renamed over it. On any failure a file that was at
// `path` stays as it was and nothing is left beside it.
bool ReplaceWithBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    using FailingCalls::Kind;
    using FailingCalls::ShouldFail;
    std::string part = path + ".part-XXXXXX";
    // mkstemp replaces the XXXXXX with unique characters and creates the file, so nothing existing
    // is overwritten.
    const int fd = ShouldFail(Kind::Make, part.c_str()) ? -1 : mkstemp(part.data());
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        if (ShouldFail(Kind::Write, part.c_str())) {
            ok = false;
            break;
        }
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried. A write of 0 bytes counts as a failure, so the loop
        // cannot spin forever.
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // close always runs, even after a failed write, so the descriptor is not leaked. The forced
    // failure is checked before it.
    const bool closeFails = ShouldFail(Kind::Close, part.c_str());
    ok = (close(fd) == 0) && !closeFails && ok;
    // The rename happens only when every earlier step worked; on POSIX it replaces the target in
    // one step.
    ok = ok && !ShouldFail(Kind::Rename, path.c_str()) && std::rename(part.c_str(), path.c_str()) == 0;
    // On any failure the temporary file is removed.
    if (!ok) std::remove(part.c_str());
    return ok;
}
} // namespace

bool LoadPngRGBA(const std::string& path, PictureRGBA* out) {
    // The output is cleared first, so every false result leaves an empty picture.
    out->width = out->height = 0;
    out->rgba.clear();
    if (FailingCalls::ShouldFail(FailingCalls::Kind::Open, path.c_str())) return false;
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    unsigned char sig[8];
    // Only the 8-byte signature is checked here. The rewind lets libpng read from the start, and
    // FilePtr closes the file when the function returns.
    if (FailingCalls::ShouldFail(FailingCalls::Kind::Read, path.c_str()) || std::fread(sig, 1, 8, f.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0) return false;
    std::rewind(f.get());
    return ReadPng(f.get(), out);
}

bool SavePng16(const char* path, const PixelTarget16& src) {
    // Surfaces with no pixels or no size are refused before anything is encoded.
    if (!src.pixels || src.width < 1 || src.height < 1) return false;
    std::vector<uint8_t> line(static_cast<size_t>(src.width) * 3);
    std::vector<uint8_t> bytes;
    // The path is checked before encoding, and encoding finishes in memory before the disk is
    // touched, so an encoding failure leaves the existing file as it was.
    return path && WritePng(&bytes, src, line) && ReplaceWithBytes(path, bytes);
}
