// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepPlot.h"

#include "SweepTexts.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

namespace cli {
namespace {

constexpr double kWidth = 860, kHeight = 520;
constexpr double kLeft = 80, kRight = 30, kTop = 60, kBottom = 70;
// A white edge around a label keeps it readable across the lines it crosses.
constexpr const char* kHalo = "stroke=\"white\" stroke-width=\"4\" paint-order=\"stroke\"";
constexpr std::size_t kMostMarkers = 2000;  // beyond this the points are drawn as the line alone

std::string Escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters are not allowed in XML 1.0.
            out += static_cast<unsigned char>(c) < 0x20 && c != '\t' ? '?' : c;
        }
    }
    return out;
}

std::string Num(double value) { return sweep::FixedText(value, 2, "."); }

struct TUnit {
    double Scale;
    const char* Name;
};

TUnit FrequencyUnit(double largestHz)
{
    if (largestHz >= 1e9) return {1e9, "GHz"};
    if (largestHz >= 1e6) return {1e6, "MHz"};
    if (largestHz >= 1e3) return {1e3, "kHz"};
    return {1, "Hz"};
}

// About six round steps (1, 2 or 5 times a power of ten) over the range.
double TickStep(double span)
{
    const double rough = span / 6;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= rough) return m * power;
    return 10 * power;
}

int DecimalsOf(double step) { return std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 9); }

// The multiples of step within [from, to], counted rather than summed (a
// step far below the values' spacing would never move a sum); a dozen at most.
std::vector<double> Ticks(double from, double to, double step)
{
    std::vector<double> ticks;
    const double first = std::ceil(from / step - 1e-9);
    for (int k = 0; k < 12; ++k) {
        const double v = (first + k) * step;
        if (!(v <= to + step * 1e-9)) break;
        ticks.push_back(v);
    }
    return ticks;
}

class TPlot {
public:
    TPlot(double x0, double x1, double y0, double y1) : FX0(x0), FX1(x1), FY0(y0), FY1(y1) {}
    double X(double v) const { return kLeft + (v - FX0) / (FX1 - FX0) * (kWidth - kLeft - kRight); }
    double Y(double v) const { return kTop + (FY1 - v) / (FY1 - FY0) * (kHeight - kTop - kBottom); }
    double FX0, FX1, FY0, FY1;
};

double Db(double power, double floorDb) { return power > 0 ? std::max(10 * std::log10(power), floorDb) : floorDb; }

} // namespace

std::string SweepPlotSvg(const sweep::Sweep& sweep, const sweep::NotchFit& notch, const std::string& title)
{
    const auto& f = sweep.FrequencyHz;
    const TUnit unit = FrequencyUnit(f.back());
    // The level axis: from below the bottom to above the highest point and the reference.
    double lowest = Db(notch.FloorPower(), -400);
    double highest = std::max(Db(notch.ThroughPower(), -400), lowest + 1);
    for (std::size_t i = 0; i < f.size(); ++i) highest = std::max(highest, Db(sweep.Power(i), -400));
    const double yStep = TickStep(highest - lowest);
    // Room below the bottom for its marker.
    const double y0 = std::floor((lowest - 0.05 * (highest - lowest)) / yStep) * yStep;
    const double y1 = std::ceil(highest / yStep) * yStep;
    const double x0 = f.front() / unit.Scale;
    const double x1 = f.back() / unit.Scale;
    const TPlot plot(x0, x1, y0, y1);
    const double xStep = TickStep(x1 - x0);

    std::string svg;
    svg.reserve(200 * f.size() / 10 + 4096);
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kWidth) + "\" height=\"" + Num(kHeight)
           + "\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(kHeight)
           + "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    svg += "<title>" + Escaped(title) + "</title>\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    svg += "<text x=\"" + Num(kWidth / 2) + "\" y=\"24\" text-anchor=\"middle\" font-size=\"16\">" + Escaped(title)
           + "</text>\n";

    // Grid, ticks and axis labels.
    svg += "<g class=\"grid\" stroke=\"#d0d0d0\" stroke-width=\"1\">\n";
    std::string labels;
    for (const double v : Ticks(x0, x1, xStep)) {
        svg += "<line x1=\"" + Num(plot.X(v)) + "\" y1=\"" + Num(kTop) + "\" x2=\"" + Num(plot.X(v)) + "\" y2=\""
               + Num(kHeight - kBottom) + "\"/>\n";
        labels += "<text x=\"" + Num(plot.X(v)) + "\" y=\"" + Num(kHeight - kBottom + 18)
                  + "\" text-anchor=\"middle\">" + sweep::FixedText(v, DecimalsOf(xStep), ".") + "</text>\n";
    }
    for (const double v : Ticks(y0, y1, yStep)) {
        svg += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + Num(plot.Y(v)) + "\" x2=\"" + Num(kWidth - kRight) + "\" y2=\""
               + Num(plot.Y(v)) + "\"/>\n";
        labels += "<text x=\"" + Num(kLeft - 8) + "\" y=\"" + Num(plot.Y(v) + 4) + "\" text-anchor=\"end\">"
                  + sweep::FixedText(v, DecimalsOf(yStep), ".") + "</text>\n";
    }
    svg += "</g>\n<g class=\"axes\" fill=\"black\">\n" + labels;
    svg += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" + Num(kWidth - kLeft - kRight)
           + "\" height=\"" + Num(kHeight - kTop - kBottom) + "\" fill=\"none\" stroke=\"black\"/>\n";
    svg += "<text x=\"" + Num((kLeft + kWidth - kRight) / 2) + "\" y=\"" + Num(kHeight - 22)
           + "\" text-anchor=\"middle\">Frequency (" + unit.Name + ")</text>\n";
    svg += "<text transform=\"translate(22 " + Num((kTop + kHeight - kBottom) / 2)
           + ") rotate(-90)\" text-anchor=\"middle\">|S21| (dB)</text>\n</g>\n";

    // The half-power level and the bandwidth edges.
    const double halfDb = Db(notch.HalfPower(), y0);
    svg += "<g class=\"half-power\" stroke=\"#1f77b4\" stroke-dasharray=\"6 4\" stroke-width=\"1.5\">\n<line x1=\""
           + Num(kLeft) + "\" y1=\"" + Num(plot.Y(halfDb)) + "\" x2=\"" + Num(kWidth - kRight) + "\" y2=\""
           + Num(plot.Y(halfDb)) + "\"/>\n";
    {
        for (const double edge : {notch.LowHz, notch.HighHz})
            svg += "<line class=\"edge\" x1=\"" + Num(plot.X(edge / unit.Scale)) + "\" y1=\"" + Num(kTop) + "\" x2=\""
                   + Num(plot.X(edge / unit.Scale)) + "\" y2=\"" + Num(kHeight - kBottom) + "\"/>\n";
    }
    svg += "</g>\n<text x=\"" + Num(kWidth / 2) + "\" y=\"" + Num(kTop - 10)
           + "\" text-anchor=\"middle\" fill=\"#1f77b4\">dashed: the half-power level, "
           + sweep::FixedText(halfDb, 2, ".") + " dB"
           + ", and the bandwidth " + sweep::BandwidthKhzText(notch, ".") + " kHz between its edges"
           + "</text>\n";

    // The sweep: a line through all points, a marker on each while they can be told apart.
    svg += "<polyline class=\"sweep\" fill=\"none\" stroke=\"#333333\" stroke-width=\"1.2\" points=\"";
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (i) svg += ' ';
        svg += Num(plot.X(f[i] / unit.Scale)) + "," + Num(plot.Y(Db(sweep.Power(i), y0)));
    }
    svg += "\"/>\n";
    if (f.size() <= kMostMarkers) {
        const std::string radius = f.size() <= 100 ? "3" : "1.8";
        svg += "<g class=\"points\" fill=\"#333333\">\n";
        for (std::size_t i = 0; i < f.size(); ++i)
            svg += "<circle cx=\"" + Num(plot.X(f[i] / unit.Scale)) + "\" cy=\"" + Num(plot.Y(Db(sweep.Power(i), y0)))
                   + "\" r=\"" + radius + "\"/>\n";
        svg += "</g>\n";
    }

    // The interpolated bottom.
    const double bx = plot.X(notch.F0Hz / unit.Scale);
    const double by = plot.Y(Db(notch.FloorPower(), y0));
    svg += "<circle class=\"bottom\" cx=\"" + Num(bx) + "\" cy=\"" + Num(by)
           + "\" r=\"6\" fill=\"none\" stroke=\"#d62728\" stroke-width=\"2\"/>\n";
    svg += "<text x=\"" + Num(bx + 10) + "\" y=\"" + Num(std::min(by, kHeight - kBottom - 8.0)) + "\" fill=\"#d62728\" "
           + kHalo + ">f0 "
           + sweep::FrequencyKhzText(notch, ".") + " kHz, depth " + sweep::DepthDbText(notch, ".") + " dB</text>\n";
    svg += "</svg>\n";
    return svg;
}

void WritePlot(const std::string& plotFile, const std::string& sweepFile, const SweepResult& row)
{
    const auto cell = [&](Column column) { return row.Cells[column].value_or("none"); };
    if (!row.Sweep || !row.Notch) throw UsageError("--plot: no notch to draw: " + cell(Col("message")));
    const std::string title = sweepFile + ": Q_circuit " + cell(Col("Q_circuit")) + " (from the depth), Q_bandwidth "
                              + cell(Col("Q_bandwidth")) + " (from the width)";
    const std::string svg = SweepPlotSvg(*row.Sweep, *row.Notch, ValidUtf8(title));  // a file name need not be UTF-8
    std::ofstream out(plotFile, std::ios::binary);
    out << svg;
    out.close();
    if (!out) throw UsageError("--plot: " + plotFile + ": cannot be written");
}

} // namespace cli
