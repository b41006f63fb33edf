// SPDX-License-Identifier: GPL-3.0-or-later
// kalvora-cli's sweep rows: the notch's texts go through the batch's (the
// window's) arithmetic, the bandwidth Q follows, and a file without a usable
// notch gives an error row holding only what was given.
#include "SweepPlot.h"
#include "SweepRows.h"

#include "SyntheticSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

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

// P = 1 0.5 0.1 0.3 1 at 1 … 5 kHz: bottom 3.17 kHz, 10.378 dB, BW 2.443 kHz,
// Q 4.3 (worked out by hand beside the notch finder's tests).
const std::string kWorked = "# KHZ S MA R 75\n1 0 0 1 0 0 0 0 0\n2 0 0 0.70710678118654752 0 0 0 0 0\n"
                            "3 0 0 0.31622776601683794 0 0 0 0 0\n4 0 0 0.54772255750516611 0 0 0 0 0\n"
                            "5 0 0 1 0 0 0 0 0\n";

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
    m[Col("f_kHz")] = "3,17";
    m[Col("notch_dB")] = "10,378";
    m[Col("Z_ohm")] = "75";
    m[Col("Q_cap")] = "2000";
    const Row batch = Compute(m, ',', 0.5L);
    for (Column column = 0; column < kColumns.size(); ++column)
        if (kColumns[column].Group != ColumnGroup::SweepFile && kColumns[column].Group != ColumnGroup::Bandwidth)
            EXPECT_EQ(cells[std::string(kColumns[column].Name)], batch[column]) << kColumns[column].Name;
    EXPECT_EQ(cells["sweep"], file.Path());
    EXPECT_EQ(cells["f_kHz"], "3,17");
    EXPECT_EQ(cells["notch_dB"], "10,378");
    EXPECT_EQ(cells["Z_ohm"], "75");
    EXPECT_EQ(cells["BW_kHz"], "2,443");
    EXPECT_EQ(cells["Q_bandwidth"], "4,3");
    EXPECT_EQ(cells["bandwidth_error"], std::nullopt);
    EXPECT_EQ(row.Cells.Failed, batch.Failed);

    options.Given[Col("Z_ohm")] = "50,5";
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
        const TempFile file("circuit.s2p", synthetic::NanoVnaSdCard(synthetic::Sweep(circuit, perBandwidth)));
        const std::string inductance = synthetic::Format("%.6f", circuit.InductanceH * 1e6);
        SweepOptions options = WithComponent("L_uH", inductance.c_str());
        options.Given.Circuit = fixture == TFixture::fxParallel ? measure::TCircuit::ccParallel : measure::TCircuit::ccSeries;
        auto cells = Named(ComputeSweep(file.Path(), options));
        ASSERT_TRUE(cells["Q_circuit"] && cells["Q_bandwidth"]) << cells["message"].value_or("");
        EXPECT_NEAR(std::stod(*cells["Q_circuit"]), circuit.Q, 0.015 * circuit.Q);
        EXPECT_NEAR(std::stod(*cells["Q_bandwidth"]), circuit.Q, 0.015 * circuit.Q);
    }
}

struct ErrorRowCase {
    const char* Name;
    std::string Text;  // nothing written: a file that is not there
    const char* Error;
    const char* Reason;  // after "FILE" in the message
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
    EXPECT_EQ(Named(row), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ErrorRowTest,
    testing::Values(ErrorRowCase{"Missing", "", "bad-sweep", ": cannot be read"},
                    ErrorRowCase{"Malformed", "# HZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 O.5 0 0 0 0 0\n", "bad-sweep",
                                  ":3: 'O.5' is not a number"},
                    ErrorRowCase{"NoNotch", "# HZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 1 0 0 0 0 0\n3 0 0 1 0 0 0 0 0\n",
                                  "no-notch", ": no point lies below |S21| = 1 (0 dB)"},
                    ErrorRowCase{"NotchAtTheEnd", "# HZ S MA\n1 0 0 1 0 0 0 0 0\n2 0 0 0.5 0 0 0 0 0\n3 0 0 0.1 0 0 0 0 0\n",
                                  "notch-outside-sweep", ": the lowest point is the first or the last point of the sweep"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Half power is never reached on the left: the bandwidth is missing, the rest stands.
TEST(SweepRow, KeepsTheNotchWithoutABandwidth)
{
    const TempFile file("left.s2p", "# KHZ S MA\n1 0 0 0.7 0 0 0 0 0\n2 0 0 0.3 0 0 0 0 0\n3 0 0 0.5 0 0 0 0 0\n"
                                     "4 0 0 1 0 0 0 0 0\n");
    const SweepResult row = ComputeSweep(file.Path(), WithComponent("C_pF", "500"));
    auto cells = Named(row);
    EXPECT_FALSE(row.Cells.Failed);
    EXPECT_TRUE(cells["Q_circuit"]);
    EXPECT_EQ(cells["BW_kHz"], std::nullopt);
    EXPECT_EQ(cells["Q_bandwidth"], std::nullopt);
    EXPECT_EQ(cells["bandwidth_error"], "bandwidth-outside-sweep");
}

// The picture by its coordinates, for a notch set here: the plot area is x 80
// to 830 and y 60 to 450; 1 to 5 kHz across, 0 to -12 dB down (steps of 2 dB).
TEST(SweepPlot, DrawsEachPartWhereItsValuesAre)
{
    sweep::TSweep sweep;
    sweep.FrequencyHz = {1000, 2000, 3000, 4000, 5000};
    sweep.Power = {1, 0.5, 0.1, 0.3, 1};
    sweep::TNotch notch;
    notch.BottomHz = 3200;
    notch.BottomPower = 0.1;
    notch.DepthDb = 10;
    notch.HalfPower = 0.55;
    notch.Bandwidth = sweep::TBandwidth{2000, 4500, 1};
    const std::string svg = SweepPlotSvg(sweep, notch, "t");
    const auto all = [&](const std::string& pattern) {
        std::vector<std::string> found;
        const std::regex re(pattern);
        for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator(); ++it) found.push_back((*it)[1]);
        return found;
    };
    // x = 80 + (f - 1 kHz) / 4 kHz * 750; y = 60 + -dB / 12 * 390.
    EXPECT_EQ(all(R"re(<line class="edge" x1="([0-9.]+)")re"), (std::vector<std::string>{"267.50", "736.25"}));
    EXPECT_EQ(all(R"re(<circle class="bottom" cx="([0-9.]+" cy="[0-9.]+)")re"), (std::vector<std::string>{"492.50\" cy=\"385.00"}));
    EXPECT_EQ(all(R"re(<g class="half-power"[^>]*>\n<line x1="80.00" y1="([0-9.]+)")re"), (std::vector<std::string>{"144.38"}));  // 10 log 0.55 = -2.596 dB
    // 10 log of 0.5, 0.1, 0.3: -3.010, -10, -5.229 dB.
    EXPECT_EQ(all(R"re(points="([^"]+)")re"),
              (std::vector<std::string>{"80.00,60.00 267.50,157.83 455.00,385.00 642.50,229.94 830.00,60.00"}));
}

} // namespace
