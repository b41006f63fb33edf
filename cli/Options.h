// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's options in one table: what each takes, which runs it
// goes with (one measurement, a batch, sweeps), which of them need it, which
// exclude each other, and the range of its value. The parser, the checks and
// --help are all made from it.
#pragma once

#include "CheckedFloat.h"
#include "Measurements.h"
#include "Output.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class RunKind : unsigned char { Single, Batch, Sweep };

// The values as given.
struct CommandLine {
    std::string File;
    std::string Frequency, Notch, Impedance, Capacitance, Inductance, CapacitorQ;
    bool Series = false;
    std::string Separator;
    std::string NotchError;
    std::string SkipLines;
    std::vector<std::string> Sweeps;
    std::string Plot;
    std::string Reference = "through";
    bool Transmission = false;
    std::string Format = "table";
};

// The command line checked and read: what the run needs.
struct Invocation {
    RunKind Run = RunKind::Single;
    CommandLine Given;
    std::optional<char> Separator;  // given, or nothing
    std::optional<measure::Extended> NotchError;
    long SkipLines = 0;
    OutputFormat Format = OutputFormat::Table;
};

// The parser over the table, filling values (which must outlive it).
std::unique_ptr<CLI::App> MakeParser(CommandLine& values);

// After parsing: the run the options ask for, checked against the table.
// Throws UsageError naming the option and the rule.
Invocation CheckCommandLine(const CLI::App& parser, const CommandLine& values);

// The one measurement the options give, its numbers read with the decimal separator.
Measurement MeasurementOf(const CommandLine& values, char decimal);

} // namespace cli
