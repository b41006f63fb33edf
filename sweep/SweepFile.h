// SPDX-License-Identifier: GPL-3.0-or-later
// A sweep file's bytes, for the command line and the window alike.
#pragma once

#include "Cancellation.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace sweep {

// A sweep of a million points is 70 MB; a bigger file is no sweep to read whole.
constexpr std::uint64_t kLargestSweepFile = 256ull * 1024 * 1024;

// What the reason of an error of ReadSweepFile begins with; the system's reason follows.
inline constexpr std::string_view kCannotBeRead = "cannot be read: ";
// ... and what the reader's own reasons begin with, for a front end to say in its words.
inline constexpr std::string_view kNotRegularFile = "not a regular file: ";  // then "a FIFO" and the like
inline constexpr std::string_view kTooLarge = "larger than ";

// What ReadSweepFile accepts besides a regular file, and when it stops.
struct FileLimits {
    // Refuse at once anything that is not a regular file (a FIFO, a device
    // such as /dev/zero, a socket): the window's reader would wait on a FIFO
    // with no writer, or read a device without end. Off for the command
    // line, where a pipe or process substitution `<(...)` is a sweep file.
    bool RegularOnly = false;
    // Looked at before each 64 KiB read; once requested, ReadSweepFile throws Cancelled.
    StopRequest Stop = {};
};

// The whole file at path (UTF-8). Throws SweepError (bad-sweep) named by
// displayName with the system's reason when the file cannot be opened or
// read (a folder, no permission, no such file), when it is larger than
// kLargestSweepFile, or (with limits.RegularOnly) when it is no regular
// file ("not a regular file: a FIFO"). Throws Cancelled once limits.Stop is
// requested.
std::string ReadSweepFile(const std::string& path, const std::string& displayName, const FileLimits& limits = {});

// The same with a stop request alone; any kind of file is read.
inline std::string ReadSweepFile(const std::string& path, const std::string& displayName, StopRequest stop)
{
    return ReadSweepFile(path, displayName, FileLimits{false, stop});
}

} // namespace sweep
