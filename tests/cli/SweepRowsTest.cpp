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

// P = 1 0.5 0.1 0.3 1 at 1 … 5 kHz: bottom 3.17 kHz, 10.378 dB, BW 2.443 kHz,
// Q 4.3 (worked out by hand beside the notch finder's tests).
const std::string kWorked = "# KHZ S MA R 75\n1 0 0 1 0 0 0 0 0\n2 0 0 0.70710678118654752 0 0 0 0 0\n"
                            "3 0 0 0.31622776601683794 0 0 0 0 0\n4 0 0 0.54772255750516611 0 0 0 0 0\n"
                            "5 0 0 1 0 0 0 0 0\n";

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
    m.Texts = {"", "1000", "", "3,17", "10,378", "75", "2000"};
    const TResult batch = Compute(m, ",", 0.5L);
    const auto batchColumns = ResultColumns(true);
    for (std::size_t i = 0; i < batchColumns.size(); ++i) EXPECT_EQ(cells[batchColumns[i]], batch.Cells[i]) << batchColumns[i];
    EXPECT_EQ(cells["sweep"], file.Path());
    EXPECT_EQ(cells["f_kHz"], "3,17");
    EXPECT_EQ(cells["notch_dB"], "10,378");
    EXPECT_EQ(cells["Z_ohm"], "75");
    EXPECT_EQ(cells["BW_kHz"], "2,443");
    EXPECT_EQ(cells["Q_bandwidth"], "4,3");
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
    using synthetic::TFixture;
    for (const TFixture fixture : {TFixture::fxParallel, TFixture::fxSeries}) {
        const auto circuit = synthetic::TCircuit::Of(fixture, 7.1e6, 180, 26);
        const double perBandwidth = std::max(10.0, 2 / circuit.Bottom());
        const TTempFile file("circuit.s2p", synthetic::NanoVnaSdCard(synthetic::Sweep(circuit, perBandwidth)));
        TSweepOptions options;
        options.Circuit = fixture == TFixture::fxParallel ? measure::TCircuit::ccParallel : measure::TCircuit::ccSeries;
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
    testing::Values(TErrorRowCase{"Missing", "", "bad-sweep", ": cannot be read"},
                    TErrorRowCase{"Malformed", "# HZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 O.5 0 0 0 0 0\n", "bad-sweep",
                                  ":3: 'O.5' is not a number"},
                    TErrorRowCase{"NoNotch", "# HZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 1 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n",
                                  "no-notch", ": no point lies below |S21| = 1 (0 dB)"},
                    TErrorRowCase{"NotchAtTheEnd", "# HZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 0.5 0 0 0 0 0\n3 0 0 0.1 0 0 0 0 0\n",
                                  "notch-outside-sweep", ": the lowest point is the first or the last point of the sweep"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Half power is never reached on the left: the bandwidth is missing, the rest stands.
TEST(SweepRow, KeepsTheNotchWithoutABandwidth)
{
    const TTempFile file("left.s2p", "# KHZ S MA\n1 0 0 0.7 0 0 0 0 0\n2 0 0 0.3 0 0 0 0 0\n3 0 0 0.5 0 0 0 0 0\n"
                                     "4 0 0 1 0 0 0 0 0\n");
    TSweepOptions options;
    options.Component = "500";
    const TSweepResult row = ComputeSweep(file.Path(), options);
    auto cells = Named(row);
    EXPECT_FALSE(row.Failed);
    EXPECT_TRUE(cells["Q_circuit"]);
    EXPECT_EQ(cells["BW_kHz"], std::nullopt);
    EXPECT_EQ(cells["Q_bandwidth"], std::nullopt);
    EXPECT_EQ(cells["bandwidth_error"], "bandwidth-outside-sweep");
}

} // namespace
