// SPDX-License-Identifier: GPL-3.0-or-later
// kalvora-cli's sweep rows: the fitted notch's texts go through the batch's
// (the window's) arithmetic, the fitted Q, its uncertainty and the circuit it
// implies follow, and a file without a usable notch gives an error row holding
// only what was given. Expected values come from the synthetic circuits.
#include "SweepRows.h"

#include "SyntheticSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

using namespace cli;

namespace {

// A file of the test's own in the temporary folder, removed afterwards.
class TempFile {
public:
    TempFile(const std::string& name, const std::string& text)
        : path_((std::filesystem::temp_directory_path() / ("kalvora-sweep-" + name)).string())
    {
        std::ofstream(path_, std::ios::binary) << text;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

std::map<std::string, std::optional<std::string>> Named(const SweepResult& result, bool withNotchError = false)
{
    const Schema schema = Schema::Sweep(withNotchError);
    const std::vector<std::string> names = schema.Names();
    Row row = result.Cells;
    const auto cells = schema.CellsOf(std::move(row));
    EXPECT_EQ(names.size(), cells.size());
    std::map<std::string, std::optional<std::string>> named;
    for (std::size_t i = 0; i < names.size() && i < cells.size(); ++i) named[names[i]] = cells[i];
    return named;
}

SweepOptions WithComponent(const char* column, const char* text)
{
    SweepOptions options;
    options.Given[*FindColumn(column)] = text;
    options.Given.Mode = std::string_view(column) == "C_pF" ? measure::TEntryMode::emCapacitance : measure::TEntryMode::emInductance;
    return options;
}

// Whether a cell is the value within a relative tolerance and the rounding of
// its last written decimal (either separator).
bool Near(const std::optional<std::string>& cell, double truth, double relative)
{
    if (!cell) return false;
    std::string text = *cell;
    const auto separator = text.find_first_of(".,");
    const int decimals = separator == std::string::npos ? 0 : int(text.size() - separator - 1);
    if (separator != std::string::npos) text[separator] = '.';
    return std::abs(std::stod(text) - truth) <= relative * truth + 0.5 * std::pow(10.0, -decimals);
}

// A parallel circuit of Q 200 and 20 dB at 7.1 MHz in a 50 ohm fixture, 101
// points over f0 ± 5·W, in a file that says R 75: its half-power width is
// f0·(1 + N)/Q = 7100 kHz · 10/200 = 355 kHz.
const synthetic::Circuit kCircuit = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 200, 20);
const std::string kWorked = [] {
    std::string text = synthetic::NanoVnaSaver(synthetic::Span(kCircuit, 5, 0.1, 101));
    return text.replace(text.find("R 50"), 4, "R 75");
}();

TEST(SweepRow, PutsTheNotchTextsThroughTheBatchArithmetic)
{
    const TempFile file("worked.s2p", kWorked);
    SweepOptions options = WithComponent("C_pF", "1000");
    options.Decimal = ',';
    options.Given[Col("Q_cap")] = "2000";
    options.NotchError = 0.5L;
    const SweepResult row = ComputeSweep(file.Path(), options);
    auto cells = Named(row, true);

    Measurement m;
    m[Col("C_pF")] = "1000";
    m[Col("f_kHz")] = "7100,00";
    m[Col("notch_dB")] = "20,000";
    m[Col("Z_ohm")] = "75";
    m[Col("Q_cap")] = "2000";
    const Row batch = Compute(m, ',', 0.5L);
    for (Column column = 0; column < kColumns.size(); ++column) {
        const ColumnGroup group = kColumns[column].Group;
        if (group != ColumnGroup::SweepFile && group != ColumnGroup::Fit && group != ColumnGroup::NextSweep) {
            EXPECT_EQ(cells[std::string(kColumns[column].Name)], batch[column]) << kColumns[column].Name;
        }
    }
    EXPECT_EQ(cells["sweep"], file.Path());
    EXPECT_EQ(cells["Z_ohm"], "75");
    EXPECT_TRUE(Near(cells["BW_kHz"], 355, 0.005)) << cells["BW_kHz"].value_or("");
    // A clean sweep: Q to seven significant digits, its tiny uncertainty to the same place.
    EXPECT_EQ(cells["Q_bandwidth"], "200,0000");
    ASSERT_TRUE(cells["Q_bandwidth_uncertainty"]);
    EXPECT_EQ(cells["Q_bandwidth_uncertainty"]->size(), 6u) << *cells["Q_bandwidth_uncertainty"];
    EXPECT_LT(std::stod(cells["Q_bandwidth_uncertainty"]->replace(1, 1, ".")), 0.005) << *cells["Q_bandwidth_uncertainty"];
    ASSERT_TRUE(cells["fit_rms"]);
    EXPECT_EQ(cells["fit_rms"]->size(), 8u) << *cells["fit_rms"];  // 0,000000: six decimals
    EXPECT_LT(std::stod(cells["fit_rms"]->replace(1, 1, ".")), 1e-5);  // the file's nine decimals
    // The fit's circuit with the file's 75 ohm: R = 2·Z·N is 1.5 times the
    // 50 ohm circuit's, so L is too, and C is two thirds of it.
    EXPECT_TRUE(Near(cells["L_fit_uH"], 1.5 * kCircuit.InductanceH * 1e6, 0.005)) << cells["L_fit_uH"].value_or("");
    EXPECT_TRUE(Near(cells["C_fit_pF"], kCircuit.CapacitanceF() * 1e12 / 1.5, 0.005)) << cells["C_fit_pF"].value_or("");
    EXPECT_EQ(row.Cells.Failed, batch.Failed);

    options.Given[Col("Z_ohm")] = "50";
    cells = Named(ComputeSweep(file.Path(), options), true);
    EXPECT_EQ(cells["Z_ohm"], "50");
    EXPECT_TRUE(Near(cells["L_fit_uH"], kCircuit.InductanceH * 1e6, 0.005)) << cells["L_fit_uH"].value_or("");

    // C = 1/(ω0²L) with L = 2·Z·N/(ω0·Q): a hundredth of 50 ohm, a hundred times the C; no Z, no circuit.
    options.Given[Col("Z_ohm")] = "0,5";
    cells = Named(ComputeSweep(file.Path(), options), true);
    EXPECT_TRUE(Near(cells["C_fit_pF"], 100 * kCircuit.CapacitanceF() * 1e12, 0.005)) << cells["C_fit_pF"].value_or("");
    options.Given[Col("Z_ohm")] = "0";
    cells = Named(ComputeSweep(file.Path(), options), true);
    EXPECT_EQ(cells["C_fit_pF"], std::nullopt);
    EXPECT_EQ(cells["L_fit_uH"], std::nullopt);
}

// The window's Q from the depth, Z and the true L, and the fitted Q, both
// land on the circuit's Q, and the fitted C and L on its components, for a
// stock sweep of 101 points over ±8 notch widths (0.5 %, as a clean fit is
// right to; the Q from the depth also carries the depth text's rounding).
TEST(SweepRow, EveryEstimateGivesTheCircuit)
{
    using synthetic::Fixture;
    for (const Fixture fixture : {Fixture::Parallel, Fixture::Series}) {
        const auto circuit = synthetic::Circuit::Of(fixture, 7.1e6, 180, 26);
        const TempFile file("circuit.s2p", synthetic::NanoVnaSdCard(synthetic::Span(circuit, 8, -0.2, 101)));
        const std::string inductance = synthetic::Format("%.6f", circuit.InductanceH * 1e6);
        SweepOptions options = WithComponent("L_uH", inductance.c_str());
        options.Given.Circuit = fixture == Fixture::Parallel ? measure::TCircuit::ccParallel : measure::TCircuit::ccSeries;
        auto cells = Named(ComputeSweep(file.Path(), options));
        ASSERT_TRUE(cells["Q_circuit"] && cells["Q_bandwidth"]) << cells["message"].value_or("");
        EXPECT_TRUE(Near(cells["Q_circuit"], circuit.Q, 0.005)) << *cells["Q_circuit"];
        EXPECT_TRUE(Near(cells["Q_bandwidth"], circuit.Q, 0.005)) << *cells["Q_bandwidth"];
        EXPECT_TRUE(Near(cells["notch_dB"], 26, 0.05 / 26)) << *cells["notch_dB"];
        EXPECT_TRUE(Near(cells["C_fit_pF"], circuit.CapacitanceF() * 1e12, 0.005)) << *cells["C_fit_pF"];
        EXPECT_TRUE(Near(cells["L_fit_uH"], circuit.InductanceH * 1e6, 0.005)) << *cells["L_fit_uH"];
    }
}

// A chip inductor of 3.8 nH at 1.5 GHz (series fixture: R_s = ω0·L/Q = 0.90 Ω,
// N = Z/(2R_s) = 28, a 29 dB notch): C and L keep four significant digits,
// so that a part of a few nH or pF is told from another.
TEST(SweepRow, FittedComponentsKeepFourSignificantDigits)
{
    const synthetic::Circuit circuit{synthetic::Fixture::Series, 1.5e9, 3.8e-9, 40, 50};
    const TempFile file("chip.s2p", synthetic::NanoVnaSaver(synthetic::Span(circuit, 8, 0.1, 201)));
    SweepOptions options = WithComponent("L_uH", "0.0038");
    options.Given.Circuit = measure::TCircuit::ccSeries;
    auto cells = Named(ComputeSweep(file.Path(), options));
    ASSERT_TRUE(cells["L_fit_uH"] && cells["C_fit_pF"]) << cells["message"].value_or("");
    EXPECT_EQ(cells["L_fit_uH"]->size(), std::string("0.003800").size()) << *cells["L_fit_uH"];
    EXPECT_TRUE(Near(cells["L_fit_uH"], 3.8e-3, 0.005)) << *cells["L_fit_uH"];
    const double picofarad = circuit.CapacitanceF() * 1e12;  // 2.962 pF
    EXPECT_EQ(cells["C_fit_pF"]->size(), std::string("2.962").size()) << *cells["C_fit_pF"];
    EXPECT_TRUE(Near(cells["C_fit_pF"], picofarad, 0.005)) << *cells["C_fit_pF"];
}

double Number(const std::optional<std::string>& cell) { return cell ? std::stod(*cell) : NAN; }

// The sweep to make next is centred on the true f0 and spans at least ±2 of
// the true W = √(1 + N)·f0/Q; a sweep that shows only one side of its notch
// is refused and told where to sweep (within 2 % of W of the true f0, as far
// as one side fixes it).
TEST(SweepRow, TellsTheSweepToMakeNext)
{
    const auto circuit = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 220, 40);
    const double w = circuit.PlotWidthHz();
    const auto check = [&](const std::vector<synthetic::Point>& points, const char* error, double f0Tolerance) {
        const TempFile file("next.s2p", synthetic::NanoVnaSaver(points));
        auto cells = Named(ComputeSweep(file.Path(), WithComponent("C_pF", "500")));
        EXPECT_EQ(cells["error"].value_or(""), error) << cells["message"].value_or("");
        const double start = Number(cells["next_start_kHz"]) * 1e3, stop = Number(cells["next_stop_kHz"]) * 1e3;
        EXPECT_NEAR((start + stop) / 2, circuit.F0Hz, f0Tolerance * w) << start << " " << stop;
        EXPECT_GE((stop - start) / 2, 2 * w * 0.98);
        EXPECT_GE(Number(cells["next_points"]), 101);
    };
    check(synthetic::Span(circuit, 8, 0.1, 101), "", 0.01);
    check(synthetic::SweepRange(circuit, circuit.F0Hz + 0.3 * w, circuit.F0Hz + 8 * w, w / 10), "notch-outside-sweep", 0.02);
}

struct ErrorRowCase {
    const char* Name;
    std::string Text;  // nothing written: a file that is not there
    const char* Error;
    const char* Reason;  // after "FILE" in the message
    bool ReasonGoesOn = false;  // the message only starts with it (a measured residual follows)
};

void PrintTo(const ErrorRowCase& c, std::ostream* os) { *os << c.Name; }

class ErrorRowTest : public testing::TestWithParam<ErrorRowCase> {};

TEST_P(ErrorRowTest, HoldsOnlyWhatWasGivenAndWhy)
{
    const ErrorRowCase& c = GetParam();
    const TempFile file(std::string(c.Name) + ".s2p", c.Text);
    const std::string path = c.Text.empty() ? file.Path() + ".missing" : file.Path();
    SweepOptions options = WithComponent("C_pF", "500");
    options.Given.Circuit = measure::TCircuit::ccSeries;
    options.Given[Col("Q_cap")] = "2000";
    options.Given[Col("Z_ohm")] = "50";
    const SweepResult row = ComputeSweep(path, options);
    EXPECT_TRUE(row.Cells.Failed);
    EXPECT_FALSE(row.Notch);
    std::map<std::string, std::optional<std::string>> expected;
    for (const auto& column : Schema::Sweep(false).Names()) expected[column] = std::nullopt;
    expected["sweep"] = path;
    expected["circuit"] = "series";
    expected["C_pF"] = "500";
    expected["Q_cap"] = "2000";
    expected["error"] = c.Error;
    expected["message"] = path + c.Reason;
    auto cells = Named(row);
    if (c.ReasonGoesOn && cells["message"] && cells["message"]->starts_with(*expected["message"]))
        cells["message"] = expected["message"];
    EXPECT_EQ(cells, expected);
}

// A band-stop filter of two sections: circuits of Q 200 and 30 dB at 7.0
// and 7.6 MHz in series, swept from 6 to 8.6 MHz.
std::string TwoSections()
{
    const auto a = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.0e6, 200, 30);
    const auto b = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.6e6, 200, 30);
    std::string text = "# HZ S RI R 50\n";
    for (int i = 0; i <= 260; ++i) {
        const double f = 6.0e6 + i * 10e3;
        const auto s21 = a.S21(f) * b.S21(f);
        text += synthetic::Format("%.0f 0 0 %.9f %.9f 0 0 0 0\n", f, s21.real(), s21.imag());
    }
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ErrorRowTest,
    testing::Values(ErrorRowCase{"Missing", "", "bad-sweep", ": cannot be read: No such file or directory"},
                    ErrorRowCase{"Malformed", "# HZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 O.5 0 0 0 0 0\n", "bad-sweep",
                                  ":3: 'O.5' is not a number"},
                    ErrorRowCase{"Flat", "# HZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 1 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n",
                                  "no-notch", ": no point lies below |S21| = 1 (0 dB)"},
                    ErrorRowCase{"Gain", "# HZ S MA\n1 0 0 2 0 0 0 0 0\n2 0 0 1.5 0 0 0 0 0\n3 0 0 2 0 0 0 0 0\n",
                                  "no-notch",
                                  ": no point lies below |S21| = 1 (0 dB): the sweep lies above 0 dB; --reference fit "
                                  "fits the through level (a gain or loss outside the calibration)"},
                    ErrorRowCase{"Attenuator", "# HZ S MA\n1 0 0 0.316 0 0 0 0 0\n2 0 0 0.316 0 0 0 0 0\n"
                                               "3 0 0 0.316 0 0 0 0 0\n4 0 0 0.316 0 0 0 0 0\n",
                                  "no-notch", ": the sweep shows no notch: the fitted curve does not rise from a floor "
                                              "on either side within the sweep"},
                    ErrorRowCase{"Peak", "# HZ S DB\n1 0 0 -20 0 0 0 0 0\n2 0 0 -10 0 0 0 0 0\n3 0 0 -20 0 0 0 0 0\n",
                                  "no-notch", ": a point lies 3 dB above both ends of the sweep: it shows a peak, not a notch"},
                    ErrorRowCase{"TwoSections", TwoSections(), "not-one-notch", ": the residual of the fit is ", true}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
