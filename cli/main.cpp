// SPDX-License-Identifier: GPL-3.0-or-later
// kalvora-cli: the calculator's arithmetic for one measurement given as
// options, or for a batch of measurements from delimited text, with exactly
// the window's texts and messages.
//   exit 0: every row computed; 1: a row ended in a message; 2: usage or input error.
#include "KalvoraVersion.h"
#include "Measurements.h"
#include "Output.h"
#include "SweepPlot.h"
#include "SweepRows.h"
#include "TextToNumber.h"

#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

namespace {

constexpr int kUsageError = 2;

int Refuse(const std::string& error)
{
    std::cerr << "kalvora-cli: " << error << '\n';
    return kUsageError;
}

std::string ReadAll(const std::string& file)
{
    if (file == "-") return {std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    std::ifstream in(file, std::ios::binary);
    if (!in) throw cli::EUsage(file + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw cli::EUsage(file + ": cannot be read");
    return text.str();
}

} // namespace

int main(int argc, char* argv[])
{
    CLI::App app("The Q of an LC circuit and of its coil from a notch measurement, as L/C-Kalvora computes "
                 "it: one measurement from options, or a batch from delimited text.",
                 "kalvora-cli");
    app.set_version_flag("--version", std::string("kalvora-cli ") + kKalvoraVersion);
    app.footer("A batch is delimited text (tab, semicolon or comma) with a header row naming the columns\n"
               "circuit (parallel/series, P/S; empty: parallel), C_pF or L_uH (one per row; the other is\n"
               "computed), f_kHz, notch_dB, Z_ohm and, optionally, Q_cap.\n"
               "--sweep reads Touchstone files (.s2p, .s1p with --transmission) of a notch fixture: their\n"
               "notch gives f_kHz and notch_dB, the file's reference resistance Z_ohm (unless --impedance),\n"
               "and its width at half power a second circuit Q, Q_bandwidth.\n"
               "Exit status: 0 all rows computed, 1 a row ended in a message, 2 usage or input error.");

    std::string file;
    cli::TMeasurement single;
    bool series = false;
    std::string separator = ".";
    std::string notchErrorText;
    app.add_option("FILE", file, "A batch of measurements; - reads standard input");
    auto* frequency = app.add_option("--frequency", single.Texts[cli::coFrequency], "Resonance frequency in kHz");
    auto* notch = app.add_option("--notch", single.Texts[cli::coNotch], "Notch depth in dB");
    auto* impedance = app.add_option("--impedance", single.Texts[cli::coImpedance], "Impedance of source and load in ohm");
    auto* capacitance = app.add_option("--capacitance", single.Texts[cli::coCapacitance], "C in pF (L is computed)");
    auto* inductance = app.add_option("--inductance", single.Texts[cli::coInductance], "L in µH (C is computed)");
    auto* capacitorQ = app.add_option("--capacitor-q", single.Texts[cli::coCapacitorQ], "Q of the capacitor (for the coil Q)");
    auto* seriesFlag = app.add_flag("--series", series, "Series circuit (default: parallel)");
    capacitance->excludes(inductance);
    app.add_option("--separator", separator, "Decimal separator of the numbers, in and out")
        ->check(CLI::IsMember({".", ","}))
        ->capture_default_str();
    app.add_option("--notch-error", notchErrorText, "The notch reading is uncertain by this many dB: also "
                                                    "the circuit and coil Q at its two ends");
    std::vector<std::string> sweepFiles;
    std::string plotFile;
    std::string referenceName = "through";
    bool transmission = false;
    app.add_option("--sweep", sweepFiles, "Touchstone files of swept notches, one row each");
    auto* plotOption = app.add_option("--plot", plotFile, "With one --sweep file: a picture of its notch, as SVG");
    auto* referenceOption = app.add_option("--reference", referenceName,
                                           "The level the notch is measured from: through (0 dB, a through-calibrated "
                                           "analyser) or ends (the mean of the first and last point)")
                                ->check(CLI::IsMember({"through", "ends"}))
                                ->capture_default_str();
    auto* transmissionFlag =
        app.add_flag("--transmission", transmission, "Take a 1-port file's one parameter as S21 (a transmission trace)");
    const std::map<std::string, cli::TFormat> formats{{"table", cli::TFormat::fmTable}, {"csv", cli::TFormat::fmCsv},
                                                      {"tsv", cli::TFormat::fmTsv}, {"json", cli::TFormat::fmJson}};
    std::string formatName = "table";
    app.add_option("--format", formatName, "Output: table (aligned, for people), csv, tsv or json")
        ->check(CLI::IsMember({"table", "csv", "tsv", "json"}))
        ->capture_default_str();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        return Refuse(error.what());
    }

    try {
        std::optional<measure::Extended> notchError;
        if (!notchErrorText.empty()) {
            try {
                notchError = measure::TextToExtended(notchErrorText, separator);
            } catch (const measure::EConvertError&) {
            }
            if (!notchError || *notchError < 0)
                throw cli::EUsage("--notch-error: '" + notchErrorText + "' is not a number of dB of at least 0");
        }

        if (!sweepFiles.empty()) {
            if (!file.empty() || frequency->count() || notch->count())
                throw cli::EUsage("--sweep takes the frequency and the notch from its files: give no batch FILE, "
                                  "--frequency or --notch");
            if (!capacitance->count() && !inductance->count())
                throw cli::EUsage("--sweep needs --capacitance or --inductance");
            if (plotOption->count() && sweepFiles.size() != 1) throw cli::EUsage("--plot draws one --sweep file, not "
                                                                                  + std::to_string(sweepFiles.size()));
            cli::TSweepOptions options;
            options.Circuit = series ? measure::TCircuit::ccSeries : measure::TCircuit::ccParallel;
            options.Mode = capacitance->count() ? measure::TEntryMode::emCapacitance : measure::TEntryMode::emInductance;
            options.Component = single.Texts[capacitance->count() ? cli::coCapacitance : cli::coInductance];
            options.CapacitorQ = single.Texts[cli::coCapacitorQ];
            if (impedance->count()) options.Impedance = single.Texts[cli::coImpedance];
            options.Separator = separator;
            options.NotchError = notchError;
            options.Reference = referenceName == "ends" ? sweep::TReference::rfEnds : sweep::TReference::rfThrough;
            options.Transmission = transmission;
            std::vector<cli::TRow> rows;
            bool anyFailed = false;
            for (const std::string& sweepFile : sweepFiles) {
                cli::TSweepResult result = cli::ComputeSweep(sweepFile, options);
                anyFailed = anyFailed || result.Failed;
                if (plotOption->count()) cli::WritePlot(plotFile, sweepFile, result, notchError.has_value());
                rows.push_back(std::move(result.Cells));
            }
            cli::WriteResults(std::cout, formats.at(formatName), cli::SweepColumns(notchError.has_value()), rows);
            std::cout.flush();
            return anyFailed ? 1 : 0;
        }
        if (plotOption->count() || referenceOption->count() || transmissionFlag->count())
            throw cli::EUsage("--plot, --reference and --transmission go with --sweep");

        std::vector<cli::TMeasurement> measurements;
        const bool anySingle = frequency->count() || notch->count() || impedance->count() || capacitance->count()
                               || inductance->count() || capacitorQ->count() || seriesFlag->count();
        if (!file.empty()) {
            if (anySingle) throw cli::EUsage("give either a batch FILE or one measurement as options, not both");
            measurements = cli::ReadBatch(ReadAll(file), file == "-" ? "<stdin>" : file);
        } else {
            if (!frequency->count() || !notch->count() || !impedance->count())
                throw cli::EUsage("one measurement needs --frequency, --notch and --impedance (or give a batch FILE)");
            if (!capacitance->count() && !inductance->count())
                throw cli::EUsage("one measurement needs --capacitance or --inductance");
            single.Circuit = series ? measure::TCircuit::ccSeries : measure::TCircuit::ccParallel;
            single.Mode = capacitance->count() ? measure::TEntryMode::emCapacitance : measure::TEntryMode::emInductance;
            measurements.push_back(single);
        }

        std::vector<cli::TRow> rows;
        bool anyFailed = false;
        for (const cli::TMeasurement& m : measurements) {
            cli::TResult result = cli::Compute(m, separator, notchError);
            anyFailed = anyFailed || result.Failed;
            rows.push_back(std::move(result.Cells));
        }
        cli::WriteResults(std::cout, formats.at(formatName), cli::ResultColumns(notchError.has_value()), rows);
        std::cout.flush();
        return anyFailed ? 1 : 0;
    } catch (const cli::EUsage& error) {
        return Refuse(error.what());
    }
}
