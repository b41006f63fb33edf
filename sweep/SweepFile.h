// SPDX-License-Identifier: GPL-3.0-or-later
// A sweep file's bytes, for the command line and the window alike.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sweep {

// A sweep of a million points is 70 MB; a bigger file is no sweep to read whole.
constexpr std::uint64_t kLargestSweepFile = 256ull * 1024 * 1024;

// What the reason of an error of ReadSweepFile begins with; the system's reason follows.
inline constexpr std::string_view kCannotBeRead = "cannot be read: ";

// The whole file at path (UTF-8). Throws SweepError (bad-sweep) named by
// displayName with the system's reason when the file cannot be opened or
// read (a folder, no permission, no such file), or when it is larger than
// kLargestSweepFile.
std::string ReadSweepFile(const std::string& path, const std::string& displayName);

} // namespace sweep
