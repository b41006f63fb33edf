// SPDX-License-Identifier: GPL-3.0-or-later
#include "OutputFile.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <system_error>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace sweep {
namespace {

namespace fs = std::filesystem;

// How often a new temporary name is drawn when one is taken.
constexpr int kNameTries = 100;

std::string SystemReason(int error) { return std::strerror(error != 0 ? error : EIO); }

fs::path PathOf(const std::string& path) { return fs::path(std::u8string(path.begin(), path.end())); }

std::string BytesOf(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

#ifdef _WIN32
int OpenFd(const std::string& path, int flags, int mode) { return _wopen(PathOf(path).c_str(), flags | _O_BINARY, mode); }
int WriteFd(int fd, const char* data, std::size_t size) { return _write(fd, data, static_cast<unsigned>(size)); }
int SyncFd(int fd) { return _commit(fd); }
int CloseFd(int fd) { return _close(fd); }
constexpr int kExclusive = _O_WRONLY | _O_CREAT | _O_EXCL;
constexpr int kNewFileMode = _S_IREAD | _S_IWRITE;
constexpr int kInPlace = _O_WRONLY;
#else
int OpenFd(const std::string& path, int flags, int mode) { return ::open(path.c_str(), flags | O_CLOEXEC, mode); }
ssize_t WriteFd(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int SyncFd(int fd) { return ::fsync(fd); }
int CloseFd(int fd) { return ::close(fd); }
// Never through a link, never onto a name that exists.
constexpr int kExclusive = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
constexpr int kNewFileMode = 0666;  // less the umask, as every program creates files
// A FIFO without a reader refuses at once (ENXIO) instead of waiting for one.
constexpr int kInPlace = O_WRONLY | O_NOCTTY | O_NONBLOCK;
#endif

// Writes every byte; the system's error number on failure, 0 on success.
int WriteAll(int fd, std::string_view bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const auto put = WriteFd(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (put <= 0) return put < 0 ? errno : ENOSPC;
        written += static_cast<std::size_t>(put);
    }
    return 0;
}

// A device, a FIFO or /dev/stdout: opened as it is and written, as a shell's ">" would.
void WriteInPlace(const std::string& path, std::string_view bytes)
{
    const int fd = OpenFd(path, kInPlace, 0);
    if (fd < 0) throw WriteError(path, "cannot be opened for writing: " + SystemReason(errno));
#ifndef _WIN32
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
#endif
    const int error = WriteAll(fd, bytes);
    const int closed = CloseFd(fd) == 0 ? 0 : errno;
    if (error != 0 || closed != 0) throw WriteError(path, "cannot be written: " + SystemReason(error ? error : closed));
}

std::string RandomSuffix()
{
    static std::mt19937_64 generator{std::random_device{}()
                                     ^ static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(generator()));
    return text;
}

// A new file beside `target`, created exclusively; its name and descriptor.
std::pair<std::string, int> CreateBeside(const fs::path& target, const std::string& shownPath)
{
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string base = BytesOf(target.filename());
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        const std::string name = BytesOf(folder / PathOf("." + base + "." + RandomSuffix() + ".part"));
        const int fd = OpenFd(name, kExclusive, kNewFileMode);
        if (fd >= 0) return {name, fd};
        if (errno != EEXIST) throw WriteError(shownPath, "cannot create a file in its folder: " + SystemReason(errno));
    }
    throw WriteError(shownPath, "cannot create a file in its folder: " + SystemReason(EEXIST));
}

} // namespace

const std::string* SameFileAs(const std::string& output, const std::vector<std::string>& inputs)
{
    for (const std::string& input : inputs) {
        std::error_code error;
        if (fs::equivalent(PathOf(output), PathOf(input), error) && !error) return &input;
    }
    return nullptr;
}

void WriteFileWhole(const std::string& path, std::string_view bytes)
{
    if (path.empty()) throw WriteError(path, "cannot be written: " + SystemReason(ENOENT));
    std::error_code error;
    const fs::path name = PathOf(path);
    const fs::file_status followed = fs::status(name, error);
    const bool exists = fs::exists(followed);
    if (exists && !fs::is_regular_file(followed)) {
        if (fs::is_directory(followed)) throw WriteError(path, "cannot be written: " + SystemReason(EISDIR));
        WriteInPlace(path, bytes);
        return;
    }
    // A link to a regular file stays a link: the file it leads to is replaced.
    fs::path target = name;
    if (exists && fs::is_symlink(fs::symlink_status(name, error))) {
        target = fs::canonical(name, error);
        if (error) throw WriteError(path, "cannot be resolved: " + error.message());
    }

    auto [part, fd] = CreateBeside(target, path);
    int failure = WriteAll(fd, bytes);
#ifndef _WIN32
    struct stat old {};
    if (failure == 0 && exists && ::stat(BytesOf(target).c_str(), &old) == 0) {
        // Only root may give a file away; the others' files are their own already.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {}
        if (::fchmod(fd, old.st_mode & 07777) != 0) failure = errno;
    }
#endif
    if (failure == 0 && SyncFd(fd) != 0) failure = errno;
    if (CloseFd(fd) != 0 && failure == 0) failure = errno;
    if (failure == 0) {
        fs::rename(PathOf(part), target, error);
        if (!error) return;
    }
    std::error_code ignored;
    fs::remove(PathOf(part), ignored);
    if (failure != 0) throw WriteError(path, "cannot be written: " + SystemReason(failure));
    throw WriteError(path, "cannot be put in place: " + error.message());
}

} // namespace sweep
