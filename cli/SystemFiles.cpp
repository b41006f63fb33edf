// SPDX-License-Identifier: GPL-3.0-or-later
#include "SystemFiles.h"

#include "Measurements.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace cli {
namespace {

// Carries bytes between file descriptors and the program, turning failures into UsageError for
// input and OutputError for output. PrepareStandardStreams must run before any file is opened, so
// that descriptors 0 to 2 are taken. OpenInput then hands out a reader that owns its descriptor,
// while StandardOutput gathers text and sends it to descriptor 1.
constexpr std::size_t kOutputBuffer = 64 * 1024;

#ifdef _WIN32
constexpr int kBinary = O_BINARY;
int ReadFd(int fd, char* buffer, std::size_t size) { return _read(fd, buffer, static_cast<unsigned>(size)); }
int WriteFd(int fd, const char* data, std::size_t size) { return _write(fd, data, static_cast<unsigned>(size)); }
#else
constexpr int kBinary = 0;
ssize_t ReadFd(int fd, char* buffer, std::size_t size) { return ::read(fd, buffer, size); }
ssize_t WriteFd(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
#endif

struct Descriptor {
    int Fd = -1;
    ~Descriptor()
    {
        // Descriptor 0 is standard input, which is borrowed and stays open; -1 means nothing was
        // opened.
        if (Fd > 0) ::close(Fd);
    }
};

} // namespace

void PrepareStandardStreams()
{
#ifdef _WIN32
    for (const int fd : {0, 1, 2}) _setmode(fd, O_BINARY);  // CSV's CR LF as written, not CR CR LF
#else
    for (const int fd : {0, 1, 2}) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // Read-only /dev/null: reading gives nothing, writing fails as on the closed descriptor.
            const int held = ::open("/dev/null", O_RDONLY);
            // open gives the lowest free number, so going upwards it fills fd itself; any other
            // number is a spare to close.
            if (held != fd && held >= 0) ::close(held);
        }
    }
#endif
}

ReadFunction OpenInput(const std::string& file)
{
    const auto refuse = [&file](int error) { return UsageError(file + ": cannot be read: " + std::strerror(error)); };
    auto descriptor = std::make_shared<Descriptor>();
    if (file == "-") {
        descriptor->Fd = 0;
    } else {
        descriptor->Fd = ::open(file.c_str(), O_RDONLY | kBinary);
        if (descriptor->Fd < 0) throw refuse(errno);
        struct stat status {};
        // On POSIX a folder opens for reading without error, so it is refused here rather than at
        // the first read.
        if (::fstat(descriptor->Fd, &status) == 0 && S_ISDIR(status.st_mode)) throw refuse(EISDIR);
    }
    const std::string name = file == "-" ? "<stdin>" : file;
    // The copies of the returned function share one descriptor, closed when the last copy goes.
    return [descriptor, name](char* buffer, std::size_t size) -> std::size_t {
        for (;;) {
            const auto got = ReadFd(descriptor->Fd, buffer, size);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) throw UsageError(name + ": cannot be read: " + std::strerror(errno));
        }
    };
}

bool IsStandardOutputFile(const std::string& path)
{
#ifdef _WIN32
    (void)path;
    return false;  // Windows has no name for a program's standard output
#else
    struct stat output {}, named {};
    // Device and inode together identify a file whatever name or link leads to it; a pipe or
    // terminal gives false.
    return ::fstat(1, &output) == 0 && S_ISREG(output.st_mode) && ::stat(path.c_str(), &named) == 0
           && named.st_dev == output.st_dev && named.st_ino == output.st_ino;
#endif
}

void StandardOutput::Write(std::string_view text)
{
    buffer_.append(text);
    if (buffer_.size() >= kOutputBuffer) Flush();
}

// Destruction does not flush, so the last Write needs a Flush after it.
void StandardOutput::Flush()
{
    std::size_t written = 0;
    while (written < buffer_.size()) {
        // A write may take only part: of 70000 bytes with 65536 taken, the next turn sends the
        // remaining 4464.
        const auto put = WriteFd(1, buffer_.data() + written, buffer_.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            const int error = put < 0 ? errno : ENOSPC;
            // Emptied before throwing, so a later Flush cannot send the part already written
            // again.
            buffer_.clear();
            throw OutputError(std::strerror(error));
        }
        written += static_cast<std::size_t>(put);
    }
    buffer_.clear();
}

} // namespace cli
