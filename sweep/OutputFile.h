// SPDX-License-Identifier: GPL-3.0-or-later
// The files both front ends write (a sweep's picture, its row of values):
// written whole or not at all, never over one of the program's own inputs,
// and never by following a name someone else planted.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sweep {

// Why a file was not written; what() is "PATH: what failed: the system's reason".
class WriteError : public std::runtime_error {
public:
    WriteError(const std::string& path, const std::string& reason) : std::runtime_error(path + ": " + reason), reason_(reason) {}
    const std::string& Reason() const noexcept { return reason_; }

private:
    std::string reason_;
};

// The input among `inputs` that is the same file as `output` (same device and
// inode, whatever names lead there), or nothing; names that do not exist are
// no file at all. Paths are the system's bytes (UTF-8 on Windows).
const std::string* SameFileAs(const std::string& output, const std::vector<std::string>& inputs);

// Gives the file at `path` the content `bytes`.
//  - A new name, or one of a regular file (also through symbolic links, which
//    stay): the bytes go to a new file beside it, created exclusively under a
//    random name (never through a link), with the permissions the file has (a
//    new one: those the umask leaves), flushed to the disk and then renamed
//    onto the name. The old content stays whole until then.
//  - A name that is something else (a device, a FIFO, /dev/stdout, a link to
//    one): written in place, as a shell's redirection writes it, never replaced.
// Throws WriteError naming the path and the system's reason; nothing is left
// behind then.
void WriteFileWhole(const std::string& path, std::string_view bytes);

} // namespace sweep
