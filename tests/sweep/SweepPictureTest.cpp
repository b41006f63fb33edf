// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of a sweep and its fit, by its coordinates and its texts, for a
// notch set here by hand: 1 to 5 kHz across the plot's 750 units (x 80 to
// 830), 0 to -14 dB down its 386 (y 84 to 470; steps of 2 dB below a 12 dB
// floor and its margin).
#include "SweepPicture.h"

#include <gtest/gtest.h>

#include <cmath>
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
    EXPECT_NE(svg.find(">caf\xef\xbf\xbd &lt;&amp;&quot;?&gt;.s2p</text>"), std::string::npos) << svg.substr(0, 600);

    // A long name keeps its start and its end, an ellipsis between, 84 characters in all.
    const std::string name = std::string(100, 'a') + "-Mitte-" + std::string(100, 'z') + ".s2p";
    const std::vector<std::string> shown = All(Drawn().Svg(name), R"re(<text class="file"[^>]*>([^<]*)</text>)re");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], std::string(41, 'a') + "…" + std::string(38, 'z') + ".s2p");
}

} // namespace
