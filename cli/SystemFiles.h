// SPDX-License-Identifier: GPL-3.0-or-later
// The program's input and output through the system's file descriptors, so
// that every failed read or write is seen, with the system's reason.
#pragma once

#include "Text.h"
#include "Output.h"

#include <string>

namespace cli {

// Standard input, output and error in binary mode (Windows), and a closed one
// held by a descriptor that fails every write (POSIX): a file opened later
// must not become the output.
void PrepareStandardStreams();

// Reads the file ("-": standard input) as it arrives. Throws UsageError naming the
// file and the system's reason when it cannot be opened or read, or is a folder.
ReadFunction OpenInput(const std::string& file);

// Whether path is the regular file standard output goes to (a shell's
// "> rows.csv" seen as /dev/stdout, say): a picture written there would
// replace or overwrite the rows.
bool IsStandardOutputFile(const std::string& path);

// Standard output, buffered; a failed write throws OutputError with the system's reason.
class StandardOutput : public Sink {
public:
    ~StandardOutput() override = default;
    void Write(std::string_view text) override;
    void Flush() override;

private:
    std::string buffer_;
};

} // namespace cli
