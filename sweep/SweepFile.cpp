// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepFile.h"

#include "SweepErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace sweep {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const std::string& displayName, const std::string& reason)
{
    throw SweepError(SweepErrorKind::BadSweep, displayName, 0, std::string(kCannotBeRead) + reason);
}

std::string SystemReason(int error) { return error != 0 ? std::strerror(error) : "the system gives no reason"; }

[[noreturn]] void FailTooLarge(const std::string& displayName)
{
    Fail(displayName, std::string(kTooLarge) + std::to_string(kLargestSweepFile >> 20) + " MiB, too large for a sweep");
}

// What a file that is not a regular file is, for the reason of its refusal.
std::string KindOf(fs::file_type type)
{
    switch (type) {
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::directory: return "a folder";
    default: return "a special file";
    }
}

[[noreturn]] void FailNotRegular(const std::string& displayName, fs::file_type type)
{
    Fail(displayName, std::string(kNotRegularFile) + KindOf(type));
}

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

#ifdef _WIN32
// No FIFO waits for a writer here: the kind is asked before opening.
File Open(const std::string& path, const std::string& displayName, bool regularOnly, std::uint64_t& size)
{
    const fs::path name(std::u8string(path.begin(), path.end()));
    if (regularOnly) {
        std::error_code ec;
        const fs::file_status status = fs::status(name, ec);
        if (!ec && fs::exists(status) && !fs::is_regular_file(status)) FailNotRegular(displayName, status.type());
    }
    errno = 0;
    File file(_wfopen(name.c_str(), L"rb"), &std::fclose);
    if (!file) Fail(displayName, SystemReason(errno));
    std::error_code ec;
    size = fs::is_regular_file(name, ec) ? fs::file_size(name, ec) : 0;
    if (ec) size = 0;
    return file;
}
#else
fs::file_type TypeOf(mode_t mode)
{
    if (S_ISREG(mode)) return fs::file_type::regular;
    if (S_ISDIR(mode)) return fs::file_type::directory;
    if (S_ISFIFO(mode)) return fs::file_type::fifo;
    if (S_ISCHR(mode)) return fs::file_type::character;
    if (S_ISBLK(mode)) return fs::file_type::block;
    if (S_ISSOCK(mode)) return fs::file_type::socket;
    return fs::file_type::unknown;
}

// Opened without waiting when only a regular file will do: a FIFO with no
// writer opens at once (and is refused), where a plain open would wait for
// one. The flag is cleared again before a regular file is read.
File Open(const std::string& path, const std::string& displayName, bool regularOnly, std::uint64_t& size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0));
    if (fd < 0) {
        const int error = errno;
        // A socket cannot be opened at all (ENXIO): name what it is.
        struct stat st {};
        if (regularOnly && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            FailNotRegular(displayName, TypeOf(st.st_mode));
        Fail(displayName, SystemReason(error));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        Fail(displayName, SystemReason(error));
    }
    if (regularOnly) {
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            FailNotRegular(displayName, TypeOf(st.st_mode));
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            const int error = errno;
            ::close(fd);
            Fail(displayName, SystemReason(error));
        }
    }
    size = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    errno = 0;
    File file(::fdopen(fd, "rb"), &std::fclose);
    if (!file) {
        const int error = errno;
        ::close(fd);
        Fail(displayName, SystemReason(error));
    }
    return file;
}
#endif

} // namespace

std::string ReadSweepFile(const std::string& path, const std::string& displayName, const FileLimits& limits)
{
    limits.Stop.ThrowIfRequested();
    std::error_code ec;
    const fs::path name(std::u8string(path.begin(), path.end()));
    if (fs::is_directory(name, ec)) Fail(displayName, SystemReason(EISDIR));
    std::uint64_t size = 0;  // a regular file's, known before reading; 0 for any other
    const File file = Open(path, displayName, limits.RegularOnly, size);
    // A regular file too large is refused before reading it, and one within
    // the limit read into one allocation (no copy of 250 MB as the text grows).
    if (size > kLargestSweepFile) FailTooLarge(displayName);
    std::string text;
    text.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    for (;;) {
        limits.Stop.ThrowIfRequested();
        errno = 0;
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        if (got > 0) {
            if (text.size() + got > kLargestSweepFile) FailTooLarge(displayName);
            text.append(buffer, got);
        }
        if (got < sizeof buffer) {
            if (std::ferror(file.get())) Fail(displayName, SystemReason(errno));
            break;
        }
    }
    return text;
}

} // namespace sweep
