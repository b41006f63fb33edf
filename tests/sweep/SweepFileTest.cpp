// SPDX-License-Identifier: GPL-3.0-or-later
// The sweep file reader on files that are no regular file: refused at once
// when only a regular file will do (a FIFO with no writer must not make it
// wait), read as before otherwise (the command line's pipes).
#include "SweepErrors.h"
#include "SweepFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using namespace sweep;
namespace fs = std::filesystem;

namespace {

// Far longer than any open and fstat takes, even under a sanitizer; only a
// reader that waits on the FIFO reaches it.
constexpr auto kDeadline = std::chrono::seconds(20);

const std::string kText = "# HZ S RI\n1 0 0 1 0 0 0 0 0\n2 0 0 0.5 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n";

class SweepFileKinds : public testing::Test {
protected:
    void SetUp() override
    {
        // Unique to this run: another build folder may run the same test at the same time.
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        folder_ = fs::temp_directory_path()
                  / ("kalvora-file-kinds-" + std::to_string(now) + "-"
                     + testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Path(const char* name) const { return (folder_ / name).string(); }

    // The reason ReadSweepFile gives, or "" when it reads the file.
    static std::string Reason(const std::string& path, const FileLimits& limits)
    {
        try {
            ReadSweepFile(path, "shown.s2p", limits);
            return "";
        } catch (const SweepError& error) {
            EXPECT_EQ(error.Kind(), SweepErrorKind::BadSweep);
            return error.what();
        }
    }

    fs::path folder_;
};

TEST_F(SweepFileKinds, ReadsARegularFileWhenOnlyThatWillDo)
{
    std::ofstream(Path("a.s2p"), std::ios::binary) << kText;
    EXPECT_EQ(ReadSweepFile(Path("a.s2p"), "a.s2p", {.RegularOnly = true}), kText);
#ifndef _WIN32
    // A link to a regular file is the file it names.
    fs::create_symlink(Path("a.s2p"), Path("link.s2p"));
    EXPECT_EQ(ReadSweepFile(Path("link.s2p"), "link.s2p", {.RegularOnly = true}), kText);
#endif
    // A folder keeps the system's reason, whatever the limits.
    EXPECT_EQ(Reason(folder_.string(), {.RegularOnly = true}),
              std::string("shown.s2p: cannot be read: ") + std::strerror(EISDIR));
}

// A regular file larger than the limit is refused from its size, before
// reading (a sparse file: nothing of it is written to the disk).
TEST_F(SweepFileKinds, RefusesAFileTooLargeFromItsSize)
{
    std::ofstream(Path("big.s2p"), std::ios::binary) << kText;
    fs::resize_file(Path("big.s2p"), kLargestSweepFile + 1);
    for (const bool regularOnly : {false, true})
        EXPECT_EQ(Reason(Path("big.s2p"), {.RegularOnly = regularOnly}),
                  "shown.s2p: cannot be read: larger than 256 MiB, too large for a sweep");
}

#ifndef _WIN32

// With no writer, opening the FIFO to read would wait for ever: the read
// runs aside, and a writer is let in only if it is still waiting at the deadline.
TEST_F(SweepFileKinds, RefusesAFifoWithNoWriterAtOnce)
{
    ASSERT_EQ(::mkfifo(Path("pipe.s2p").c_str(), 0600), 0) << std::strerror(errno);
    auto reason = std::async(std::launch::async, [&] { return Reason(Path("pipe.s2p"), {.RegularOnly = true}); });
    if (reason.wait_for(kDeadline) != std::future_status::ready) {
        const int writer = ::open(Path("pipe.s2p").c_str(), O_WRONLY);
        if (writer >= 0) ::close(writer);
        ADD_FAILURE() << "the reader waited on a FIFO with no writer";
    }
    EXPECT_EQ(reason.get(), "shown.s2p: cannot be read: not a regular file: a FIFO");
}

TEST_F(SweepFileKinds, RefusesDevicesAndSockets)
{
    EXPECT_EQ(Reason("/dev/zero", {.RegularOnly = true}), "shown.s2p: cannot be read: not a regular file: a character device");
    EXPECT_EQ(Reason("/dev/urandom", {.RegularOnly = true}), "shown.s2p: cannot be read: not a regular file: a character device");
    EXPECT_EQ(Reason("/dev/null", {.RegularOnly = true}), "shown.s2p: cannot be read: not a regular file: a character device");
    // A socket cannot be opened at all; it is still named for what it is.
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = Path("socket.s2p");
    ASSERT_LT(path.size(), sizeof address.sun_path);
    std::copy(path.begin(), path.end(), address.sun_path);
    ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
    EXPECT_EQ(Reason(path, {.RegularOnly = true}), "shown.s2p: cannot be read: not a regular file: a socket");
    ::close(s);
}

// Without the limit a FIFO is read to its end, as the command line reads `<(...)`.
TEST_F(SweepFileKinds, ReadsAFifoByDefault)
{
    ASSERT_EQ(::mkfifo(Path("pipe.s2p").c_str(), 0600), 0) << std::strerror(errno);
    auto writer = std::async(std::launch::async, [&] { std::ofstream(Path("pipe.s2p"), std::ios::binary) << kText; });
    EXPECT_EQ(ReadSweepFile(Path("pipe.s2p"), "pipe.s2p"), kText);
    writer.get();
}

#endif

} // namespace
