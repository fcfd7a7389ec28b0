#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "FileTestFolder.h"
#include "engine/GFile.h"
#include "platform/FailingCalls.h"
#include "platform/PlatformSocket.h"
#include "FileBytes.h"

namespace {

void WriteLongRun(GFile& file) {
    for (int32_t i = 0; i < 3000; ++i)
        file.WriteLong(i * 7919);
}

bool WriteOver(const std::string& path, FileMode mode) {
    GFile file;
    if (!file.IFile(path.c_str(), mode)) return false;
    WriteLongRun(file);
    return file.Commit();
}

bool ReadBack(const std::string& path, FileMode mode) {
    GFile file;
    if (!file.IFile(path.c_str(), mode)) return false;
    for (int32_t i = 0; i < 3000; ++i)
        if (file.ReadLong() != i * 7919) return false;
    return !file.HasFailed();
}

bool TemporaryRoundTrip(bool compressed) {
    GFile file;
    if (!file.ITempFile(compressed)) return false;
    WriteLongRun(file);
    file.Rewind();
    return !file.HasFailed();
}

struct FileUse {
    const char* name;
    FileMode writeMode; // the form the file on the disk is in
    FileMode readMode;
    bool writes; // writes over the file, or reads it
};

// Every use of a file on the disk, with each of its calls failing in turn:
// the use reports the failure, and the file that was there before is still
// there, byte for byte, and reads.
TEST(FailingCalls, EveryFileCallFailingIsReportedAndKeepsTheFileThatWasThere) {
    const FileUse uses[] = {
        {"plain write", kFileModePlainWrite, kFileModePlainRead, true},
        {"game file write", kFileModeCompressedWrite, kFileModeCompressedRead, true},
        {"mail file write", kFileModeMailWrite, kFileModeMailRead, true},
        {"plain read", kFileModePlainWrite, kFileModePlainRead, false},
        {"game file read", kFileModeCompressedWrite, kFileModeCompressedRead, false},
        {"mail file read", kFileModeMailWrite, kFileModeMailRead, false},
    };
    for (const FileUse& use : uses) {
        SCOPED_TRACE(use.name);
        FileTestFolder folder;
        const std::string path = folder.File("kept.dat");
        ASSERT_TRUE(WriteOver(path, use.writeMode));
        const std::vector<uint8_t> before = ReadBytes(path);
        const auto run = [&] {
            return use.writes ? WriteOver(path, use.writeMode) : ReadBack(path, use.readMode);
        };

        FailingCalls::Arm(0);
        ASSERT_TRUE(run());
        const int64_t calls = FailingCalls::Count();
        FailingCalls::Disarm();
        ASSERT_GE(calls, use.writes ? 5 : 3); // make and close a probe, make, write, flush, close, rename

        for (int64_t n = 1; n <= calls; ++n) {
            const FailingCalls::Scope failing(n);
            const bool ok = run();
            const auto kinds = FailingCalls::Kinds();
            SCOPED_TRACE(std::string("call ") + std::to_string(n) + " (" +
                         FailingCalls::NameOf(kinds[n - 1]) + ")");
            EXPECT_TRUE(FailingCalls::Fired());
            EXPECT_FALSE(ok);
            EXPECT_EQ(ReadBytes(path), before);
            EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                                    std::filesystem::directory_iterator()),
                      1)
                << "a partial file was left beside the kept one";
        }
        EXPECT_TRUE(ReadBack(path, use.readMode));
    }
}

TEST(FailingCalls, EveryTemporaryFileCallFailingIsReported) {
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        FailingCalls::Arm(0);
        ASSERT_TRUE(TemporaryRoundTrip(compressed));
        const int64_t calls = FailingCalls::Count();
        FailingCalls::Disarm();
        ASSERT_GE(calls, 4); // make, close, open, write, close
        for (int64_t n = 1; n <= calls; ++n) {
            const FailingCalls::Scope failing(n);
            EXPECT_FALSE(TemporaryRoundTrip(compressed)) << "call " << n;
        }
    }
}

// A send or a receive that fails reads as a broken connection, and only the
// chosen one: the count moves only with calls that move bytes.
TEST(FailingCalls, TheChosenSocketCallFailsAsABrokenConnection) {
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    for (int fd : pair)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
    char buffer[4];
    {
        const FailingCalls::Scope failing(3);
        EXPECT_EQ(PlatformSocket::Receive(pair[1], buffer, 4), 0); // nothing waiting: not counted
        EXPECT_EQ(PlatformSocket::Send(pair[0], "ab", 2), 2);      // 1
        EXPECT_EQ(PlatformSocket::Receive(pair[1], buffer, 4), 2); // 2
        EXPECT_EQ(PlatformSocket::Send(pair[0], "cd", 2), -1);     // 3 fails
        EXPECT_EQ(PlatformSocket::Send(pair[0], "ef", 2), 2);      // 4
        EXPECT_EQ(FailingCalls::Count(), 4);
    }
    {
        const FailingCalls::Scope failing(1);
        EXPECT_EQ(PlatformSocket::Receive(pair[1], buffer, 4), -1);
        EXPECT_TRUE(FailingCalls::Fired());
    }
    EXPECT_EQ(PlatformSocket::Send(pair[0], "gh", 2), 2) << "disarmed: calls go through";
    EXPECT_EQ(FailingCalls::Count(), 1) << "disarmed: calls are no longer counted";
    close(pair[0]);
    close(pair[1]);
}

} // namespace
