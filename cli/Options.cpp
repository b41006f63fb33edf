// SPDX-License-Identifier: GPL-3.0-or-later
#include "Options.h"

#include "KalvoraVersion.h"
#include "MeasureErrors.h"
#include "TextToNumber.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <variant>

namespace cli {
namespace {

using Runs = unsigned char;
// One bit per kind of run, so that an option can name several at once and a test is a single mask.
// The bits in kOptions drive the parser, the help and the checks in CheckCommandLine alike, which
// keeps the three in step. A new run needs a bit here and a name in kRunNames.
constexpr Runs kSingle = 1, kBatch = 2, kSweep = 4;
constexpr std::array<std::pair<Runs, std::string_view>, 3> kRunNames = {
    {{kSingle, "one measurement"}, {kBatch, "a batch FILE"}, {kSweep, "--sweep"}}};

// Choice is enforced by the parser itself; the number, count and sweep-file rules are enforced by
// CheckCommandLine after parsing, with messages of their own.
enum class Range : unsigned char {
    Any,
    Choice,             // one of Choices
    NonNegativeNumber,  // a number of at least 0, with the point or the comma
    Count,              // a whole number of at least 0
    OneSweepFile,       // given with exactly one --sweep file
};

using Target = std::variant<std::string CommandLine::*, bool CommandLine::*, std::vector<std::string> CommandLine::*>;

// One row of kOptions. Adding an option means adding a row: MakeParser registers it through Into,
// RunsText lists it, and CheckCommandLine applies In, NeededIn, Group and Check. The type of the
// member that Into points to decides whether it is a flag, takes one text or takes several.
struct OptionSpec {
    std::string_view Name;   // "--frequency"; "FILE" for the batch
    std::string_view Value;  // what it takes, for the help; "" for a flag
    std::string_view Help;
    Runs In;                 // the runs it goes with
    Runs NeededIn;           // the runs that need it (or, with a group, one of the group)
    std::string_view Group;  // options of one group exclude each other
    Target Into;
    Range Check = Range::Any;
    std::array<std::string_view, 4> Choices{};
};

// clang-format off
const std::array kOptions{
    OptionSpec{"FILE", "FILE", "A batch of measurements; - reads standard input", kBatch, 0, "", &CommandLine::File},
    OptionSpec{"--frequency", "kHz", "Resonance frequency in kHz", kSingle, kSingle, "", &CommandLine::Frequency},
    OptionSpec{"--notch", "dB", "Notch depth in dB (the attenuation: above 0)", kSingle, kSingle, "", &CommandLine::Notch},
    OptionSpec{"--impedance", "ohm", "Impedance of source and load in ohm (a sweep: else the file's reference resistance)", kSingle | kSweep, kSingle, "", &CommandLine::Impedance},
    OptionSpec{"--capacitance", "pF", "C in pF (L is computed)", kSingle | kSweep, kSingle | kSweep, "component", &CommandLine::Capacitance},
    OptionSpec{"--inductance", "uH", "L in µH (C is computed)", kSingle | kSweep, kSingle | kSweep, "component", &CommandLine::Inductance},
    OptionSpec{"--capacitor-q", "Q", "Q of the capacitor (for the coil Q)", kSingle | kSweep, 0, "", &CommandLine::CapacitorQ},
    OptionSpec{"--series", "", "Series circuit (default: parallel)", kSingle | kSweep, 0, "", &CommandLine::Series},
    OptionSpec{"--sweep", "FILE...", "Touchstone files of swept notches, one row each", kSweep, 0, "", &CommandLine::Sweeps},
    OptionSpec{"--plot", "FILE.svg", "A picture of the notch of the one --sweep file, as SVG", kSweep, 0, "", &CommandLine::Plot, Range::OneSweepFile},
    OptionSpec{"--reference", "through|fit|ends", "The through level the notch is measured from: through (the default; 0 dB, an analyser calibrated at the fixture's ports), fit (gain, phase and cable delay fitted with the notch) or ends (the mean level of the first and last point; phase and delay fitted)", kSweep, 0, "", &CommandLine::Reference, Range::Choice, {"through", "fit", "ends"}},
    OptionSpec{"--transmission", "", "Take a 1-port file's one parameter as S21 (a transmission trace)", kSweep, 0, "", &CommandLine::Transmission},
    OptionSpec{"--skip-lines", "N", "Lines before the batch's header row (a title), not read", kBatch, 0, "", &CommandLine::SkipLines, Range::Count},
    OptionSpec{"--separator", ".|,", "Decimal separator of the numbers, in and out (default: a batch's own, the comma in ;-delimited text, else the point)", kSingle | kBatch | kSweep, 0, "", &CommandLine::Separator, Range::Choice, {".", ","}},
    OptionSpec{"--notch-error", "dB", "The notch reading is uncertain by this many dB (0 or more): also the circuit and coil Q at its two ends", kSingle | kBatch | kSweep, 0, "", &CommandLine::NotchError, Range::NonNegativeNumber},
    OptionSpec{"--format", "table|csv|tsv|json", "Output: table (the default; aligned, for people), csv, tsv or json", kSingle | kBatch | kSweep, 0, "", &CommandLine::Format, Range::Choice, {"table", "csv", "tsv", "json"}},
};
// clang-format on

std::string RunNames(Runs runs)
{
    std::string names;
    // Follows the order of kRunNames: kSingle | kSweep gives 'one measurement, --sweep'.
    for (const auto& [run, name] : kRunNames)
        if (runs & run) names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

std::string Joined(const std::vector<std::string_view>& names, std::string_view last)
{
    std::string text;
    // The last word stands before the final name only: three names give 'a, b and c', two give 'a
    // and b', and one is returned alone.
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? std::string(" ") + std::string(last) + " " : std::string(", ")) + std::string(names[i]);
    return text;
}

// The options of a group, as "--capacitance or --inductance".
std::string GroupText(std::string_view group)
{
    std::vector<std::string_view> members;
    // Collected from the table, so a new member of the group appears in the messages without a
    // change here.
    for (const OptionSpec& spec : kOptions)
        if (spec.Group == group) members.push_back(spec.Name);
    return Joined(members, "or");
}

// What a run needs: "--frequency, --notch, --impedance and --capacitance or --inductance".
std::vector<std::string> Needs(Runs run, const std::function<bool(const OptionSpec&)>& given)
{
    std::vector<std::string> needs;
    std::vector<std::string_view> groups;
    for (const OptionSpec& spec : kOptions) {
        // An option already given is passed over. For a group this is not enough, as its other
        // members are still marked as needed; they are settled below.
        if (!(spec.NeededIn & run) || given(spec)) continue;
        if (spec.Group.empty()) {
            needs.emplace_back(spec.Name);
        } else if (std::find(groups.begin(), groups.end(), spec.Group) == groups.end()) {
            // Remembered whether or not it turns out to be missing, so the group's next member
            // does not report it again.
            groups.push_back(spec.Group);
            bool any = false;
            for (const OptionSpec& other : kOptions) any = any || (other.Group == spec.Group && given(other));
            // With --capacitance given, --inductance is still marked as needed, but the group
            // counts as met. With neither, the single entry '--capacitance or --inductance' stands
            // for both.
            if (!any) needs.push_back(GroupText(spec.Group));
        }
    }
    return needs;
}

// The views point into needs, which outlives the call to Joined.
std::string JoinedNeeds(const std::vector<std::string>& needs)
{
    return Joined(std::vector<std::string_view>(needs.begin(), needs.end()), "and");
}

// For --help: what each run needs and takes, from the table.
std::string RunsText()
{
    std::string text = "Runs:\n";
    for (const auto& [run, name] : kRunNames) {
        std::vector<std::string_view> takes;
        // Lists what a run accepts but does not need. An option whose name is part of the run's
        // own name, such as FILE in 'a batch FILE', is left out because it is what selects the
        // run.
        for (const OptionSpec& spec : kOptions)
            if ((spec.In & run) && !(spec.NeededIn & run) && name.find(spec.Name) == std::string_view::npos)
                takes.push_back(spec.Name);  // not the option that makes the run
        // Asking as if nothing were given yields the full list of needs, so the help and the error
        // message come from the same code.
        const std::vector<std::string> needs = Needs(run, [](const OptionSpec&) { return false; });
        text += "  " + std::string(name) + (run == kSweep ? " FILE...: " : ": ")
                + (needs.empty() ? "" : "needs " + JoinedNeeds(needs) + "; ") + "takes " + Joined(takes, "and") + "\n";
    }
    return text;
}

// Requires a parser made by MakeParser, as looking up a name that is not registered throws. The
// count is 0 until the command line has been parsed.
bool IsGiven(const CLI::App& parser, const OptionSpec& spec)
{
    return parser.get_option(std::string(spec.Name))->count() > 0;
}

// Tries the point first and the comma if that fails, so '0.5' and '0,5' both give 0.5 whatever
// --separator says. A number below 0 ends the search at once.
std::optional<measure::Extended> NonNegativeNumber(const std::string& text)
{
    for (const char* separator : {".", ","}) {
        try {
            const measure::Extended value = measure::TextToExtended(text, separator);
            if (value >= 0) return value;
            return std::nullopt;
        } catch (const measure::EMeasureError&) {
        }
    }
    return std::nullopt;
}

std::optional<long> Count(const std::string& text)
{
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: '12x' stops at the x and is refused. So are an empty text, a
    // leading plus sign or blank, and a number too large for long.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return std::nullopt;
    return value;
}

} // namespace

// The options are bound to the members of values by reference and filled in when the parser runs,
// so values must outlive the parser and stay where it is.
std::unique_ptr<CLI::App> MakeParser(CommandLine& values)
{
    auto parser = std::make_unique<CLI::App>(
        "The Q of an LC circuit and of its coil from a notch measurement, as L/C-Kalvora computes it: one "
        "measurement from options, a batch from delimited text, or sweeps from Touchstone files.",
        "kalvora-cli");
    parser->allow_windows_style_options(false);  // a FILE may be a path like /tmp/batch.csv on Windows too
    parser->set_version_flag("--version", std::string("kalvora-cli ") + kKalvoraVersion);
    for (const OptionSpec& spec : kOptions) {
        const std::string name(spec.Name);
        const std::string help = std::string(spec.Help) + " [" + RunNames(spec.In) + "]";
        // The member's type picks the branch at compile time: a bool becomes a flag without a
        // value, while a string or a list of strings becomes an option that takes one. A name
        // without dashes, such as FILE, is a positional argument.
        CLI::Option* option = std::visit(
            [&](auto member) -> CLI::Option* {
                using Member = decltype(member);
                if constexpr (std::is_same_v<Member, bool CommandLine::*>)
                    return parser->add_flag(name, values.*member, help);
                else
                    return parser->add_option(name, values.*member, help);
            },
            spec.Into);
        if (!spec.Value.empty()) option->type_name(std::string(spec.Value));
        if (spec.Check == Range::Choice) {
            std::vector<std::string> choices;
            // Choices has four places and most options fill fewer. The empty ones are skipped, or
            // an empty text would become an allowed value.
            for (const std::string_view choice : spec.Choices)
                if (!choice.empty()) choices.emplace_back(choice);
            option->check(CLI::IsMember(choices).description(""));  // the value name shows them
        }
    }
    // The lines on runs come from the table, but the rest is fixed text: column names, limits and
    // exit codes have to be changed here by hand when the code behind them changes.
    parser->footer(
        RunsText()
        + "A batch is delimited text (tab, semicolon or comma: the one that splits the header row into the most\n"
          "fields, or as a first line sep=X names it) whose header row, the first line (or after --skip-lines N),\n"
          "names the columns circuit (parallel/series, P/S; empty: parallel), C_pF or L_uH (one per row; the other\n"
          "is computed), f_kHz, notch_dB, Z_ohm and, optionally, Q_cap. Other columns, with or without a name, and\n"
          "fields beyond the header are carried through after the results. UTF-8 (with or without a byte-order\n"
          "mark), UTF-16 with one, or else Windows-1252; everything written is UTF-8.\n"
          "Numbers: the decimal separator is --separator, else the comma in ;-delimited text and the point in any\n"
          "other. The other mark may group thousands (14.050,5 / 14,050.5); a cell that could be read both ways\n"
          "while the file writes both decimal marks is refused (ambiguous-number). A notch at or below 0 dB is\n"
          "not-a-notch.\n"
          "A row the tool cannot use gets an error and a message and the batch goes on; only input that cannot be\n"
          "read as a batch (no header, a required column missing, a quote never closed, a row over 16 MiB of\n"
          "text or 2097152 fields) stops it, after the rows before it (csv and tsv rows whole, json closed as an\n"
          "array).\n"
          "csv, tsv and json write each row as it is computed; the table holds its rows until the end (64 MiB\n"
          "in memory, the rest in a temporary file).\n"
          "--sweep reads Touchstone files (.s2p, .s1p with --transmission) of a notch fixture: their notch gives\n"
          "f_kHz and notch_dB, the file's reference resistance Z_ohm (unless --impedance), and its width at half\n"
          "power a second circuit Q, Q_bandwidth.\n"
          "Exit status: 0 all rows computed, 1 a row or an end of its notch range ended in a message,\n"
          "2 usage or input error, or the output could not be written.");
    return parser;
}

// Expects a parser that has already run and the values it filled. The checks go from the general
// to the particular: which run it is, options that do not fit it, options that are missing, then
// the values themselves. The first failure throws, so an Invocation is returned only when all have
// passed.
Invocation CheckCommandLine(const CLI::App& parser, const CommandLine& values)
{
    Invocation call;
    call.Given = values;
    const auto given = [&](std::string_view name) {
        for (const OptionSpec& spec : kOptions)
            if (spec.Name == name) return IsGiven(parser, spec);
        return false;
    };
    // --sweep takes precedence over FILE. If both are given, the run is a sweep and FILE is then
    // refused as not going with it. With neither, the run is a single measurement, so an empty
    // command line ends in the list of what that needs.
    const Runs run = given("--sweep") ? kSweep : given("FILE") ? kBatch : kSingle;
    call.Run = run == kSweep ? RunKind::Sweep : run == kBatch ? RunKind::Batch : RunKind::Single;
    const std::string runName = RunNames(run);

    const auto isGiven = [&](const OptionSpec& spec) { return IsGiven(parser, spec); };
    for (const OptionSpec& spec : kOptions) {
        if (!isGiven(spec)) continue;
        // Checked before the missing options, so that a misplaced option is named first.
        if (!(spec.In & run))
            throw UsageError(std::string(spec.Name) + " does not go with " + runName + " (it goes with " + RunNames(spec.In) + ")");
        // Options without a group never exclude each other. The wording 'not both' fits a group of
        // two; a third member would need another message.
        for (const OptionSpec& other : kOptions)
            if (&other != &spec && !spec.Group.empty() && other.Group == spec.Group && isGiven(other))
                throw UsageError("give " + GroupText(spec.Group) + ", not both");
    }
    // For a single measurement the message also mentions the other two runs, since this is what
    // someone who forgot the FILE will see.
    if (const std::vector<std::string> needs = Needs(run, isGiven); !needs.empty())
        throw UsageError(runName + " needs " + JoinedNeeds(needs) + (run == kSingle ? " (or give a batch FILE, or --sweep)" : ""));
    for (const OptionSpec& spec : kOptions) {
        if (!isGiven(spec)) continue;
        // Null for flags and lists, whose text is then empty. The rows checked as a number or a
        // count all point to string members, so those checks see the real text.
        const auto* member = std::get_if<std::string CommandLine::*>(&spec.Into);
        const std::string text = member ? values.**member : std::string();
        const std::string name(spec.Name);
        switch (spec.Check) {
        case Range::NonNegativeNumber:
            if (!NonNegativeNumber(text)) throw UsageError(name + ": '" + text + "' is not a number of at least 0");
            break;
        case Range::Count:
            if (!Count(text)) throw UsageError(name + ": '" + text + "' is not a whole number of at least 0");
            break;
        case Range::OneSweepFile:
            // The rule belongs to the option that carries it, but what is counted is the list of
            // sweep files: --plot with two files is refused.
            if (values.Sweeps.size() != 1)
                throw UsageError(name + " goes with one --sweep file, not " + std::to_string(values.Sweeps.size()));
            break;
        case Range::Any:
        case Range::Choice: break;  // the parser checks the choices
        }
    }
    // The parser has allowed '.' or ',' alone, so the first character is the whole value. Left
    // unset, it lets a batch choose by its delimiter.
    if (!values.Separator.empty()) call.Separator = values.Separator[0];
    if (!values.NotchError.empty()) call.NotchError = NonNegativeNumber(values.NotchError);
    // The text has passed Count above, so the fallback of 0 is not reached for a value that was
    // given.
    if (!values.SkipLines.empty()) call.SkipLines = Count(values.SkipLines).value_or(0);
    // An empty text, which means --format was not given, falls through to the table.
    call.Format = values.Format == "csv"    ? OutputFormat::Csv
                  : values.Format == "tsv"  ? OutputFormat::Tsv
                  : values.Format == "json" ? OutputFormat::Json
                                            : OutputFormat::Table;
    return call;
}

// Builds the same kind of Measurement that a batch row gives, so that Compute treats both alike.
// The circuit goes straight into its field, and its text cell stays empty.
Measurement MeasurementOf(const CommandLine& values, char decimal)
{
    Measurement m;
    m[Col("f_kHz")] = values.Frequency;
    m[Col("notch_dB")] = values.Notch;
    m[Col("Z_ohm")] = values.Impedance;
    m[Col("C_pF")] = values.Capacitance;
    m[Col("L_uH")] = values.Inductance;
    m[Col("Q_cap")] = values.CapacitorQ;
    m.Circuit = values.Series ? measure::TCircuit::ccSeries : measure::TCircuit::ccParallel;
    // Inductance is chosen when it alone is given. With neither, the mode is capacitance and its
    // cell is empty.
    m.Mode = values.Capacitance.empty() && !values.Inductance.empty() ? measure::TEntryMode::emInductance
                                                                      : measure::TEntryMode::emCapacitance;
    // The reader is new and learns from these options alone: with the point as separator,
    // --frequency 7.100 beside --notch 32,5 is refused as ambiguous, and the error is left in the
    // Measurement for Compute to report.
    NumberReader numbers(decimal);
    ReadNumbers(m, numbers);
    return m;
}

} // namespace cli
