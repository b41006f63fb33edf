// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepFile.h"

#include "SweepErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

namespace sweep {
namespace {

[[noreturn]] void Fail(const std::string& displayName, const std::string& reason)
{
    throw SweepError(SweepErrorKind::BadSweep, displayName, 0, std::string(kCannotBeRead) + reason);
}

std::string SystemReason(int error) { return error != 0 ? std::strerror(error) : "the system gives no reason"; }

std::FILE* Open(const std::string& path)
{
#ifdef _WIN32
    const std::filesystem::path name(std::u8string(path.begin(), path.end()));
    return _wfopen(name.c_str(), L"rb");
#else
    return std::fopen(path.c_str(), "rb");
#endif
}

} // namespace

std::string ReadSweepFile(const std::string& path, const std::string& displayName)
{
    std::error_code ec;
    const std::filesystem::path name(std::u8string(path.begin(), path.end()));
    if (std::filesystem::is_directory(name, ec)) Fail(displayName, SystemReason(EISDIR));
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(Open(path), &std::fclose);
    if (!file) Fail(displayName, SystemReason(errno));
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file.get());
        if (got > 0) {
            if (text.size() + got > kLargestSweepFile)
                Fail(displayName, "larger than " + std::to_string(kLargestSweepFile >> 20) + " MiB, too large for a sweep");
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
