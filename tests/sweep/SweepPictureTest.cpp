// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of a sweep and its fit, by its coordinates and its texts, for a
// notch set here by hand: 1 to 5 kHz across the plot's 750 units (x 80 to
// 830), 0 to -14 dB down its 386 (y 84 to 470; steps of 2 dB below a 12 dB
// floor and its margin).
#include "SweepPicture.h"

#include "SyntheticSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

// The notch of the picture: floor 12 dB at 3 kHz (N = 10^(12/20) - 1), Q 2,
// edges set at 2 and 4.5 kHz; five points at 0, -3.0103, -10, -5.2288 and 0 dB.
struct Drawn {
    sweep::Sweep Points;
    sweep::NotchFit Fit;

    explicit Drawn(double f0Hz = 3000)
    {
        Points.FrequencyHz = {1000, 2000, 3000, 4000, 5000};
        Points.S21 = {1.0, std::sqrt(0.5), std::sqrt(0.1), std::sqrt(0.3), 1.0};
        Fit.F0Hz = f0Hz;
        Fit.Q = 2;
        Fit.N = std::pow(10.0, 12.0 / 20) - 1;
        Fit.DepthDb = 12;
        Fit.LowHz = 2000;
        Fit.HighHz = 4500;
    }

    std::string Svg(const std::string& name = "notch.s2p") const
    {
        return sweep::NotchPictureSvg(Points, Fit, name, "Q_bandwidth 2.0 ± 0.1");
    }
};

std::vector<std::string> All(const std::string& svg, const std::string& pattern)
{
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator(); ++it)
        found.push_back((*it)[1]);
    return found;
}

// The values of an attribute in each element that begins so, found without a
// regular expression: std::regex recurses once per character of a match, and
// a curve's points would overflow the stack on Windows.
std::vector<std::string> Attribute(const std::string& svg, const std::string& start, const std::string& name)
{
    std::vector<std::string> found;
    for (auto at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        const auto from = svg.find(" " + name + "=\"", at) + name.size() + 3;
        found.push_back(svg.substr(from, svg.find('"', from) - from));
    }
    return found;
}

// Whether the text is well-formed UTF-8 (no stray continuation, no truncated sequence).
bool IsUtf8(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (int k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) >> 6) != 2) return false;
        i += length;
    }
    return true;
}

TEST(SweepPicture, DrawsEachPartWhereItsValuesAre)
{
    const std::string svg = Drawn().Svg();
    // x = 80 + (f - 1 kHz) / 4 kHz * 750; y = 84 - dB / 14 * 386.
    EXPECT_EQ(All(svg, R"re(<line class="edge" x1="([0-9.]+)")re"), (std::vector<std::string>{"267.50", "736.25"}));
    EXPECT_EQ(All(svg, R"re(<circle class="f0" cx="([0-9.]+" cy="[0-9.]+)")re"),
              (std::vector<std::string>{"455.00\" cy=\"414.86"}));
    // -3.0103 dB: 167.00; -10 dB: 359.71; -5.2288 dB: 228.17.
    EXPECT_EQ(All(svg, R"re(<circle cx="([0-9.]+" cy="[0-9.]+)")re"),
              (std::vector<std::string>{"80.00\" cy=\"84.00", "267.50\" cy=\"167.00", "455.00\" cy=\"359.71",
                                        "642.50\" cy=\"228.17", "830.00\" cy=\"84.00"}));
    // The half-power level: (1 + 10^(-12/10)) / 2 is -2.7446 dB: y 159.67.
    EXPECT_EQ(All(svg, R"re(<g class="half-power"[^>]*>\n<line x1="80.00" y1="([0-9.]+)")re"),
              (std::vector<std::string>{"159.67"}));
    // The fitted curve reaches the floor at f0, and starts and ends at the sweep's ends.
    const std::vector<std::string> curve = Attribute(svg, "<polyline class=\"fit\"", "points");
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_NE(curve[0].find("455.00,414.86"), std::string::npos);
    EXPECT_EQ(curve[0].substr(0, 3), "80.");
    EXPECT_NE(curve[0].rfind(" 830.00,"), std::string::npos);
    // f0 in the axis' unit, to a ten-thousandth of the span.
    EXPECT_NE(svg.find(">f0 3.0000 kHz, depth 12.00 dB</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Frequency (kHz)</text>"), std::string::npos);
    EXPECT_NE(svg.find("<title>notch.s2p: Q_bandwidth 2.0 ± 0.1</title>"), std::string::npos);
}

// The f0 label stands on the side of f0 with room, so that it stays in the picture.
TEST(SweepPicture, PutsTheF0LabelOnTheSideWithRoom)
{
    EXPECT_EQ(All(Drawn(1200).Svg(), R"re(<g class="f0-label">\n<text x="([0-9.]+" y="[0-9.]+" text-anchor="[a-z]+)")re")[0],
              "127.50\" y=\"414.86\" text-anchor=\"start");
    EXPECT_EQ(All(Drawn(4800).Svg(), R"re(<g class="f0-label">\n<text x="([0-9.]+" y="[0-9.]+" text-anchor="[a-z]+)")re")[0],
              "782.50\" y=\"414.86\" text-anchor=\"end");
}

TEST(SweepPicture, WritesAnyFileNameAsWellFormedText)
{
    // A Latin-1 name, bytes that are no UTF-8, and markup.
    const std::string svg = Drawn().Svg("caf\xe9 <&\"\x01>.s2p");
    EXPECT_TRUE(IsUtf8(svg));
    EXPECT_NE(svg.find(">caf\xef\xbf\xbd &lt;&amp;&quot;\uFFFD&gt;.s2p</text>"), std::string::npos) << svg.substr(0, 600);

    // A long name keeps its start and its end, an ellipsis between, 84 characters in all.
    const std::string name = std::string(100, 'a') + "-Mitte-" + std::string(100, 'z') + ".s2p";
    const std::vector<std::string> shown = All(Drawn().Svg(name), R"re(<text class="file"[^>]*>([^<]*)</text>)re");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::string(41, 'a') + "…" + std::string(38, 'z') + ".s2p");
}

// The first code point of the text (UTF-8) that XML 1.0 does not allow, or none.
std::optional<char32_t> ForbiddenInXml(const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) c = c << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += static_cast<std::size_t>(length);
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
                             || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (!allowed) return c;
    }
    return std::nullopt;
}

struct NameCase {
    const char* Name;
    std::string FileName;
    std::string Shown;  // in the picture's file line
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.Name; }

class PictureNameTest : public testing::TestWithParam<NameCase> {};

// Whatever a file name holds, the picture is XML: what XML forbids is U+FFFD,
// the markup characters are escaped.
TEST_P(PictureNameTest, WritesOnlyWhatXmlAllows)
{
    const std::string svg = Drawn().Svg(GetParam().FileName);
    ASSERT_TRUE(IsUtf8(svg));
    const std::optional<char32_t> forbidden = ForbiddenInXml(svg);
    EXPECT_FALSE(forbidden) << std::hex << "U+" << static_cast<unsigned>(forbidden.value_or(0));
    const std::vector<std::string> shown = All(svg, R"re(<text class="file"[^>]*>([^<]*)</text>)re");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], GetParam().Shown);
    EXPECT_NE(svg.find("<title>" + GetParam().Shown + ": "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Names, PictureNameTest, testing::Values(
    NameCase{"NonCharacterFffe", "a\xEF\xBF\xBE" "b.s2p", "a\uFFFDb.s2p"},
    NameCase{"NonCharacterFfff", "a\xEF\xBF\xBF" "b.s2p", "a\uFFFDb.s2p"},
    NameCase{"C0Controls", std::string("\x00\x01\x08\x0B\x0C\x1B\x1F.s2p", 11), "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.s2p"},
    NameCase{"TabLineFeedAndReturnKept", "a\tb\nc\rd.s2p", "a\tb\nc\rd.s2p"},
    NameCase{"BytesNotUtf8", "\xFF\xFE\x80x.s2p", "\uFFFD\uFFFD\uFFFDx.s2p"},
    NameCase{"Markup", "<&>\"'.s2p", "&lt;&amp;&gt;&quot;&apos;.s2p"},
    NameCase{"NeighboursOfTheForbiddenKept", "\x20\uFFFD\U00010000\uE000\uD7FF.s2p", " \uFFFD\U00010000\uE000\uD7FF.s2p"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A sweep of points, as the synthetic circuit gives them, drawn with the
// circuit's own notch as the fit (through level 1: a point's level is 20 log10 |S21|).
struct LongSweep {
    sweep::Sweep Points;
    sweep::NotchFit Fit;

    explicit LongSweep(int count)
    {
        const auto circuit = synthetic::Circuit::Of(synthetic::Fixture::Parallel, 7.1e6, 150, 30);
        const double from = 7.0e6, to = 7.2e6;
        for (const synthetic::Point& p : synthetic::SweepRange(circuit, from, to, (to - from) / (count - 1))) {
            // A ripple of ±0.4 dB every 17 points, as trace noise puts peaks and dips inside each pixel column.
            Points.S21.push_back(p.S21 * (1 + 0.05 * std::sin(0.37 * double(Points.FrequencyHz.size()))));
            Points.FrequencyHz.push_back(p.FHz);
        }
        Fit.F0Hz = circuit.F0Hz;
        Fit.Q = circuit.Q;
        Fit.N = 1 / circuit.Bottom() - 1;
        Fit.DepthDb = circuit.DepthDb();
        Fit.LowHz = circuit.F0Hz - circuit.BandwidthHz() / 2;
        Fit.HighHz = circuit.F0Hz + circuit.BandwidthHz() / 2;
    }
};

std::vector<std::pair<double, double>> PolylinePoints(const std::string& svg, const std::string& start)
{
    const std::vector<std::string> lines = Attribute(svg, start, "points");
    std::vector<std::pair<double, double>> points;
    if (lines.size() != 1) return points;
    const char* at = lines[0].c_str();
    double x = 0, y = 0;
    int used = 0;
    while (std::sscanf(at, "%lf,%lf%n", &x, &y, &used) == 2) {
        points.emplace_back(x, y);
        at += used;
    }
    return points;
}

// A million points are drawn as the picture can show them: a small file whose
// line still reaches, in each of the plot's 750 pixel columns, the lowest and
// the highest point the sweep has there, where the sweep has it.
TEST(SweepPicture, ThinsALongSweepToItsPixelColumns)
{
    const LongSweep drawn(1000000);
    const auto& f = drawn.Points.FrequencyHz;
    ASSERT_EQ(f.size(), 1000000u);
    const std::string svg = sweep::NotchPictureSvg(drawn.Points, drawn.Fit, "long.s2p", "Q");
    EXPECT_LT(svg.size(), 1000000u);
    EXPECT_FALSE(ForbiddenInXml(svg));

    // From the input: each pixel column's points at the least and the most dB.
    // x = 80 + (f - f_first) / (f_last - f_first) * 750; y grows as the level falls.
    struct Extremes {
        std::size_t Low, High;
    };
    std::map<int, Extremes> columns;
    const auto xOf = [&](std::size_t i) { return 80 + (f[i] - f.front()) / (f.back() - f.front()) * 750; };
    const auto dbOf = [&](std::size_t i) { return 20 * std::log10(std::abs(drawn.Points.S21[i])); };
    for (std::size_t i = 0; i < f.size(); ++i) {
        const int column = std::clamp(static_cast<int>(std::floor(xOf(i) - 80)), 0, 749);
        auto [it, added] = columns.try_emplace(column, Extremes{i, i});
        if (dbOf(i) < dbOf(it->second.Low)) it->second.Low = i;
        if (dbOf(i) > dbOf(it->second.High)) it->second.High = i;
    }
    ASSERT_EQ(columns.size(), 750u);

    // y from dB by the level axis' first and last labels (their text stands 4 below the grid line).
    const std::regex label(R"re(<text x="72.00" y="([0-9.]+)" text-anchor="end">(-?[0-9.]+)</text>)re");
    std::vector<std::pair<double, double>> ticks;  // (dB, y)
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), label); it != std::sregex_iterator(); ++it)
        ticks.emplace_back(std::stod((*it)[2]), std::stod((*it)[1]) - 4);
    ASSERT_GE(ticks.size(), 2u);
    const auto yOf = [&](std::size_t i) {
        const auto [v0, y0] = ticks.front();
        const auto [v1, y1] = ticks.back();
        return y0 + (dbOf(i) - v0) * (y1 - y0) / (v1 - v0);
    };

    const auto line = PolylinePoints(svg, "<polyline class=\"sweep\"");
    ASSERT_GE(line.size(), 2 * 750u);
    EXPECT_LE(line.size(), 4 * 750u);
    // Written to 0.01: a point is drawn within 0.005 of where the input puts it (and the labels' rounding).
    constexpr double kPlaces = 0.006;
    const auto drawnAt = [&](std::size_t i) {
        return std::any_of(line.begin(), line.end(), [&](const auto& p) {
            return std::abs(p.first - xOf(i)) <= kPlaces && std::abs(p.second - yOf(i)) <= kPlaces;
        });
    };
    for (const auto& [column, extremes] : columns) {
        EXPECT_TRUE(drawnAt(extremes.Low)) << "column " << column << ": the dip at " << f[extremes.Low] << " Hz";
        EXPECT_TRUE(drawnAt(extremes.High)) << "column " << column << ": the peak at " << f[extremes.High] << " Hz";
    }
    // The line's deepest point is the sweep's floor (others of the ripple's dips, rounded, may tie with it).
    const std::size_t deepest = static_cast<std::size_t>(
        std::min_element(drawn.Points.S21.begin(), drawn.Points.S21.end(),
                         [](auto a, auto b) { return std::abs(a) < std::abs(b); })
        - drawn.Points.S21.begin());
    const auto lowest = std::max_element(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_NEAR(lowest->second, yOf(deepest), kPlaces);
    EXPECT_LE(PolylinePoints(svg, "<polyline class=\"fit\"").size(), 4 * 750u);
}

// A sweep the picture can show point by point is drawn whole: markers up to
// 2000 points, a line of every point beyond.
TEST(SweepPicture, DrawsAShortSweepWhole)
{
    const LongSweep markers(101);
    EXPECT_EQ(All(sweep::NotchPictureSvg(markers.Points, markers.Fit, "a.s2p", "Q"), R"re(<circle (cx)=)re").size(), 101u);
    const LongSweep line(2500);
    EXPECT_EQ(PolylinePoints(sweep::NotchPictureSvg(line.Points, line.Fit, "a.s2p", "Q"), "<polyline class=\"sweep\"").size(),
              2500u);
}

} // namespace
