// SPDX-License-Identifier: GPL-3.0-or-later
// kalvora-cli's sweep rows: the notch's texts go through the batch's (the
// window's) arithmetic, the bandwidth Q follows, and a file without a usable
// notch gives an error row holding only what was given.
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
class TTempFile {
public:
    TTempFile(const std::string& name, const std::string& text)
        : FPath((std::filesystem::temp_directory_path() / ("kalvora-sweep-" + name)).string())
    {
        std::ofstream(FPath, std::ios::binary) << text;
    }
    ~TTempFile() { std::filesystem::remove(FPath); }
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

std::map<std::string, std::optional<std::string>> Named(const TSweepResult& result, bool withNotchError = false)
{
    const auto columns = SweepColumns(withNotchError);
    EXPECT_EQ(columns.size(), result.Cells.size());
    std::map<std::string, std::optional<std::string>> cells;
    for (std::size_t i = 0; i < columns.size() && i < result.Cells.size(); ++i) cells[columns[i]] = result.Cells[i];
    return cells;
}

// A parallel circuit of Q 200 and 20 dB at 7.1 MHz, 101 points over f0 ± 5·W
// in a file of R 75: its half-power width is f0·10/200 = 355 kHz.
const std::string kWorked = [] {
    std::string text = synthetic::NanoVnaSaver(
        synthetic::Span(synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 200, 20), 5, 0.1, 101));
    return text.replace(text.find("R 50"), 4, "R 75");
}();

TEST(SweepRow, PutsTheNotchTextsThroughTheBatchArithmetic)
{
    const TTempFile file("worked.s2p", kWorked);
    TSweepOptions options;
    options.Separator = ",";
    options.Component = "1000";
    options.CapacitorQ = "2000";
    options.NotchError = 0.5L;
    const TSweepResult row = ComputeSweep(file.Path(), options);
    auto cells = Named(row, true);

    TMeasurement m;
    m.Texts = {"", "1000", "", "7100,00", "20,000", "75", "2000"};
    const TResult batch = Compute(m, ",", 0.5L);
    const auto batchColumns = ResultColumns(true);
    for (std::size_t i = 0; i < batchColumns.size(); ++i) EXPECT_EQ(cells[batchColumns[i]], batch.Cells[i]) << batchColumns[i];
    EXPECT_EQ(cells["sweep"], file.Path());
    EXPECT_EQ(cells["f_kHz"], "7100,00");
    EXPECT_EQ(cells["notch_dB"], "20,000");
    EXPECT_EQ(cells["Z_ohm"], "75");
    ASSERT_TRUE(cells["BW_kHz"]);
    std::string width = *cells["BW_kHz"];
    EXPECT_NEAR(std::stod(width.replace(width.find(','), 1, ".")), 355, 0.001);
    EXPECT_EQ(cells["Q_bandwidth"], "200");
    EXPECT_EQ(cells["bandwidth_error"], std::nullopt);
    EXPECT_EQ(row.Failed, batch.Failed);

    options.Impedance = "50,5";
    EXPECT_EQ(Named(ComputeSweep(file.Path(), options), true)["Z_ohm"], "50,5");
}

// The window's Q from the depth, Z and L, and the Q from the bandwidth, both
// land on the circuit's Q (the sweep set as the accuracy tests derive it:
// h ≤ BW/10 and h ≤ f0/(2Q); 1.5 %).
TEST(SweepRow, BothEstimatesGiveTheCircuitQ)
{
    using synthetic::Fixture;
    for (const Fixture fixture : {Fixture::Parallel, Fixture::Series}) {
        const auto circuit = synthetic::Circuit::Of(fixture, 7.1e6, 180, 26);
        const double perBandwidth = std::max(10.0, 2 / circuit.Bottom());
        const TTempFile file("circuit.s2p", synthetic::NanoVnaSdCard(synthetic::Sweep(circuit, perBandwidth)));
        TSweepOptions options;
        options.Circuit = fixture == Fixture::Parallel ? measure::TCircuit::ccParallel : measure::TCircuit::ccSeries;
        options.Mode = measure::TEntryMode::emInductance;
        options.Component = synthetic::Format("%.6f", circuit.InductanceH * 1e6);
        auto cells = Named(ComputeSweep(file.Path(), options));
        ASSERT_TRUE(cells["Q_circuit"] && cells["Q_bandwidth"]) << cells["message"].value_or("");
        EXPECT_NEAR(std::stod(*cells["Q_circuit"]), circuit.Q, 0.015 * circuit.Q);
        EXPECT_NEAR(std::stod(*cells["Q_bandwidth"]), circuit.Q, 0.015 * circuit.Q);
    }
}

struct TErrorRowCase {
    const char* Name;
    std::string Text;  // nothing written: a file that is not there
    const char* Error;
    const char* Reason;  // after "FILE" in the message
};

void PrintTo(const TErrorRowCase& c, std::ostream* os) { *os << c.Name; }

class ErrorRowTest : public testing::TestWithParam<TErrorRowCase> {};

TEST_P(ErrorRowTest, HoldsOnlyWhatWasGivenAndWhy)
{
    const TErrorRowCase& c = GetParam();
    const TTempFile file(std::string(c.Name) + ".s2p", c.Text);
    const std::string path = c.Text.empty() ? file.Path() + ".missing" : file.Path();
    TSweepOptions options;
    options.Circuit = measure::TCircuit::ccSeries;
    options.Component = "500";
    options.CapacitorQ = "2000";
    options.Impedance = "50";
    const TSweepResult row = ComputeSweep(path, options);
    EXPECT_TRUE(row.Failed);
    EXPECT_FALSE(row.Notch);
    std::map<std::string, std::optional<std::string>> expected;
    for (const auto& column : SweepColumns(false)) expected[column] = std::nullopt;
    expected["sweep"] = path;
    expected["circuit"] = "series";
    expected["C_pF"] = "500";
    expected["Q_cap"] = "2000";
    expected["error"] = c.Error;
    expected["message"] = path + c.Reason;
    EXPECT_EQ(Named(row), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ErrorRowTest,
    testing::Values(TErrorRowCase{"Missing", "", "bad-sweep", ": cannot be read: No such file or directory"},
                    TErrorRowCase{"Malformed", "# HZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 O.5 0 0 0 0 0\n", "bad-sweep",
                                  ":3: 'O.5' is not a number"},
                    TErrorRowCase{"NoNotch", "# HZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 1 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n",
                                  "no-notch", ": no point lies below |S21| = 1 (0 dB): the sweep lies above 0 dB; "
                                  "--reference fit fits the through level (a gain or loss outside the calibration)"},
                    TErrorRowCase{"NotchBelowTheSweep",
                                  synthetic::NanoVnaSaver(synthetic::SweepRange(
                                      synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 220, 30), 7.3e6, 8e6, 0.01e6)),
                                  "notch-outside-sweep", ": the fitted notch lies outside the sweep"}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
