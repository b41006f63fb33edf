// SPDX-License-Identifier: GPL-3.0-or-later
#include "SweepPicture.h"

#include "SweepTexts.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace sweep {
namespace {

constexpr double kWidth = 860, kHeight = 540;
constexpr double kLeft = 80, kRight = 30, kTop = 84, kBottom = 70;
constexpr double kLowestDb = -200;  // a point at |S21| = 0 is drawn here
// A white edge around a label keeps it readable across the lines it crosses:
// the text drawn first in a wide white stroke, then itself on top (renderers
// such as Qt's do not know paint-order).
std::string WithHalo(const std::string& attributes, const std::string& text)
{
    return "<text " + attributes + " fill=\"white\" stroke=\"white\" stroke-width=\"4\">" + text + "</text>\n<text "
           + attributes + " fill=\"#d62728\">" + text + "</text>\n";
}
constexpr std::size_t kMostMarkers = 2000;  // beyond this the points are drawn as the line alone
constexpr std::size_t kCurveSteps = 800;    // the fitted curve, evenly over the sweep...
constexpr int kSamplesAcrossNotch = 80;     // ... and densely across its half-power width
// Characters of a title line at its font size that fit the picture's width,
// for the widest sans-serif glyphs of the usual fonts (about 0.6 em).
constexpr std::size_t kTitleCharacters = 84;

// Text for XML 1.0: valid UTF-8 (a byte that is not becomes U+FFFD), U+FFFD
// too for the characters XML forbids (the C0 controls but tab, LF and CR, and
// U+FFFE and U+FFFF), and the markup characters escaped.
std::string Escaped(const std::string& text)
{
    const std::string valid = utf8::replace_invalid(text);
    std::string out;
    out.reserve(valid.size());
    for (auto it = valid.begin(); it != valid.end();) {
        const auto start = it;
        const char32_t c = utf8::unchecked::next(it);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
                utf8::append(char32_t{0xFFFD}, std::back_inserter(out));
            else
                out.append(start, it);
        }
    }
    return out;
}

// The text (valid UTF-8) cut to `keep` characters, its start and end kept, an ellipsis between.
std::string ShortenedInTheMiddle(const std::string& text, std::size_t keep)
{
    const std::string valid = utf8::replace_invalid(text);
    const auto length = static_cast<std::size_t>(utf8::distance(valid.begin(), valid.end()));
    if (length <= keep) return valid;
    const std::size_t head = (keep - 1) / 2, tail = keep - 1 - head;
    auto headEnd = valid.begin();
    utf8::advance(headEnd, head, valid.end());
    auto tailStart = valid.begin();
    utf8::advance(tailStart, length - tail, valid.end());
    return std::string(valid.begin(), headEnd) + "…" + std::string(tailStart, valid.end());
}

std::string Num(double value) { return FixedText(value, 2, "."); }

struct Unit {
    double Scale;
    const char* Name;
};

Unit FrequencyUnit(double largestHz)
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

class Plot {
public:
    Plot(double x0, double x1, double y0, double y1) : FX0(x0), FX1(x1), FY0(y0), FY1(y1) {}
    double X(double v) const { return kLeft + (v - FX0) / (FX1 - FX0) * (kWidth - kLeft - kRight); }
    double Y(double v) const
    {
        return kTop + (FY1 - std::clamp(v, FY0, FY1)) / (FY1 - FY0) * (kHeight - kTop - kBottom);
    }

private:
    double FX0, FX1, FY0, FY1;
};

double Drawable(double db) { return std::isfinite(db) ? std::max(db, kLowestDb) : (db > 0 ? -kLowestDb : kLowestDb); }

// Frequencies at which to draw the fitted curve: evenly over the sweep, and
// densely across the notch, whose floor may lie between two steps of the sweep.
std::vector<double> CurveFrequencies(const std::vector<double>& sweepHz, const NotchFit& fit)
{
    const double from = sweepHz.front(), to = sweepHz.back();
    std::vector<double> f;
    f.reserve(kCurveSteps + 2 * kSamplesAcrossNotch + 2);
    for (std::size_t i = 0; i <= kCurveSteps; ++i) f.push_back(from + (to - from) * double(i) / kCurveSteps);
    for (int k = -kSamplesAcrossNotch; k <= kSamplesAcrossNotch; ++k) {
        const double v = fit.F0Hz + fit.WidthHz() * k / (kSamplesAcrossNotch / 2.0);
        if (v > from && v < to) f.push_back(v);
    }
    std::sort(f.begin(), f.end());
    f.erase(std::unique(f.begin(), f.end()), f.end());
    return f;
}

struct Spot {
    double X, Y;  // in the picture's units, its pixels at its own size
};

// The plot's pixel columns, from its left edge.
constexpr std::size_t kPlotColumns = static_cast<std::size_t>(kWidth - kLeft - kRight);
// A line through more points than this is thinned; fewer are drawn as they are.
constexpr std::size_t kMostLinePoints = 4 * kPlotColumns;

// A line's points as the picture can show them: of each run of points in one
// pixel column, the first, the lowest, the highest and the last, in their
// order, so that every peak and every dip stays drawn while a sweep of a
// million points stays a file renderers take (a few thousand points).
std::vector<Spot> Thinned(const std::vector<Spot>& spots)
{
    if (spots.size() <= kMostLinePoints) return spots;
    const auto column = [](double x) {
        const double c = std::floor(x - kLeft);
        return c <= 0 ? std::size_t{0} : std::min(static_cast<std::size_t>(c), kPlotColumns - 1);
    };
    std::vector<Spot> kept;
    kept.reserve(kMostLinePoints);
    for (std::size_t first = 0; first < spots.size();) {
        const std::size_t here = column(spots[first].X);
        std::size_t end = first, top = first, bottom = first;
        for (; end < spots.size() && column(spots[end].X) == here; ++end) {
            if (spots[end].Y < spots[top].Y) top = end;
            if (spots[end].Y > spots[bottom].Y) bottom = end;
        }
        std::array<std::size_t, 4> run = {first, top, bottom, end - 1};
        std::sort(run.begin(), run.end());
        for (std::size_t k = 0; k < run.size(); ++k)
            if (k == 0 || run[k] != run[k - 1]) kept.push_back(spots[run[k]]);
        first = end;
    }
    return kept;
}

// A polyline's points attribute.
std::string PointsText(const std::vector<Spot>& spots)
{
    std::string text;
    text.reserve(14 * spots.size());
    for (std::size_t i = 0; i < spots.size(); ++i) {
        if (i) text += ' ';
        text += Num(spots[i].X) + "," + Num(spots[i].Y);
    }
    return text;
}

// A level relative to the through level, in dB.
double LevelDb(std::complex<double> s21, std::complex<double> through) { return 20 * std::log10(std::abs(s21 / through)); }

} // namespace

std::string NotchPictureSvg(const Sweep& sweep, const NotchFit& fit, const std::string& fileName,
                            const std::string& caption)
{
    const auto& f = sweep.FrequencyHz;
    std::vector<double> levelDb(f.size());
    for (std::size_t i = 0; i < f.size(); ++i) levelDb[i] = LevelDb(sweep.S21[i], fit.Through.At(f[i]));
    const double halfPowerDb = 10 * std::log10(fit.HalfPower() / fit.ThroughPower());
    const Unit unit = FrequencyUnit(f.back());
    // The level axis: from below the notch's floor to above the highest point and 0 dB.
    double lowest = Drawable(-fit.DepthDb);
    double highest = 0;
    for (const double db : levelDb) {
        lowest = std::min(lowest, Drawable(db));
        highest = std::max(highest, Drawable(db));
    }
    highest = std::max(highest, lowest + 1);
    const double yStep = TickStep(highest - lowest);
    // Room below the floor for its marker.
    const double y0 = std::floor((lowest - 0.05 * (highest - lowest)) / yStep) * yStep;
    const double y1 = std::ceil(highest / yStep) * yStep;
    const double x0 = f.front() / unit.Scale;
    const double x1 = f.back() / unit.Scale;
    const Plot plot(x0, x1, y0, y1);
    const double xStep = TickStep(x1 - x0);

    std::string svg;
    svg.reserve(60 * std::min(f.size(), kMostMarkers) + 14 * (kMostLinePoints + kCurveSteps) + 4096);
    svg += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(kWidth) + "\" height=\"" + Num(kHeight)
           + "\" viewBox=\"0 0 " + Num(kWidth) + " " + Num(kHeight)
           + "\" font-family=\"sans-serif\" font-size=\"13\">\n";
    const std::string name = ShortenedInTheMiddle(fileName, kTitleCharacters);
    svg += "<title>" + Escaped(name + ": " + caption) + "</title>\n";
    // In user units: some renderers take no percentages here.
    svg += "<rect width=\"" + Num(kWidth) + "\" height=\"" + Num(kHeight) + "\" fill=\"white\"/>\n";
    svg += "<text class=\"file\" x=\"" + Num(kWidth / 2) + "\" y=\"22\" text-anchor=\"middle\" font-size=\"15\">"
           + Escaped(name) + "</text>\n";
    svg += "<text class=\"caption\" x=\"" + Num(kWidth / 2) + "\" y=\"42\" text-anchor=\"middle\">"
           + Escaped(ShortenedInTheMiddle(caption, kTitleCharacters + 10)) + "</text>\n";

    // Grid, ticks and axis labels.
    svg += "<g class=\"grid\" stroke=\"#d0d0d0\" stroke-width=\"1\">\n";
    std::string labels;
    for (const double v : Ticks(x0, x1, xStep)) {
        svg += "<line x1=\"" + Num(plot.X(v)) + "\" y1=\"" + Num(kTop) + "\" x2=\"" + Num(plot.X(v)) + "\" y2=\""
               + Num(kHeight - kBottom) + "\"/>\n";
        labels += "<text x=\"" + Num(plot.X(v)) + "\" y=\"" + Num(kHeight - kBottom + 18)
                  + "\" text-anchor=\"middle\">" + FixedText(v, DecimalsOf(xStep), ".") + "</text>\n";
    }
    for (const double v : Ticks(y0, y1, yStep)) {
        svg += "<line x1=\"" + Num(kLeft) + "\" y1=\"" + Num(plot.Y(v)) + "\" x2=\"" + Num(kWidth - kRight) + "\" y2=\""
               + Num(plot.Y(v)) + "\"/>\n";
        labels += "<text x=\"" + Num(kLeft - 8) + "\" y=\"" + Num(plot.Y(v) + 4) + "\" text-anchor=\"end\">"
                  + FixedText(v, DecimalsOf(yStep), ".") + "</text>\n";
    }
    svg += "</g>\n<g class=\"axes\" fill=\"black\">\n" + labels;
    svg += "<rect x=\"" + Num(kLeft) + "\" y=\"" + Num(kTop) + "\" width=\"" + Num(kWidth - kLeft - kRight)
           + "\" height=\"" + Num(kHeight - kTop - kBottom) + "\" fill=\"none\" stroke=\"black\"/>\n";
    svg += "<text x=\"" + Num((kLeft + kWidth - kRight) / 2) + "\" y=\"" + Num(kHeight - 22)
           + "\" text-anchor=\"middle\">Frequency (" + unit.Name + ")</text>\n";
    svg += "<text transform=\"translate(22 " + Num((kTop + kHeight - kBottom) / 2)
           + ") rotate(-90)\" text-anchor=\"middle\">|S21| re the through level (dB)</text>\n</g>\n";

    // The fitted notch's half-power level and its two edges.
    const double halfY = plot.Y(Drawable(halfPowerDb));
    const std::string top = Num(kTop), bottom = Num(kHeight - kBottom);
    svg += "<g class=\"half-power\" stroke=\"#1f77b4\" stroke-dasharray=\"6 4\" stroke-width=\"1.5\">\n<line x1=\""
           + Num(kLeft) + "\" y1=\"" + Num(halfY) + "\" x2=\"" + Num(kWidth - kRight) + "\" y2=\"" + Num(halfY)
           + "\"/>\n";
    for (const double edge : {fit.LowHz, fit.HighHz}) {
        const std::string x = Num(plot.X(edge / unit.Scale));
        svg += "<line class=\"edge\" x1=\"" + x + "\" y1=\"" + top + "\" x2=\"" + x + "\" y2=\"" + bottom + "\"/>\n";
    }
    svg += "</g>\n<text x=\"" + Num(kWidth / 2) + "\" y=\"" + Num(kTop - 12)
           + "\" text-anchor=\"middle\" fill=\"#1f77b4\">dashed: the fitted notch's half-power level, "
           + FixedText(halfPowerDb, 2, ".") + " dB, and its width "
           + FixedText((fit.HighHz - fit.LowHz) / 1000, 3, ".") + " kHz between the edges</text>\n";

    // The sweep: a marker on each point while they can be told apart, else a line through them.
    if (f.size() <= kMostMarkers) {
        const std::string radius = f.size() <= 100 ? "3" : "1.8";
        svg += "<g class=\"points\" fill=\"#333333\">\n";
        for (std::size_t i = 0; i < f.size(); ++i)
            svg += "<circle cx=\"" + Num(plot.X(f[i] / unit.Scale)) + "\" cy=\"" + Num(plot.Y(Drawable(levelDb[i])))
                   + "\" r=\"" + radius + "\"/>\n";
        svg += "</g>\n";
    } else {
        std::vector<Spot> spots(f.size());
        for (std::size_t i = 0; i < f.size(); ++i) spots[i] = {plot.X(f[i] / unit.Scale), plot.Y(Drawable(levelDb[i]))};
        svg += "<polyline class=\"sweep\" fill=\"none\" stroke=\"#333333\" stroke-width=\"1\" points=\""
               + PointsText(Thinned(spots)) + "\"/>\n";
    }

    // The fitted curve.
    std::vector<Spot> curve;
    for (const double v : CurveFrequencies(f, fit))
        curve.push_back({plot.X(v / unit.Scale), plot.Y(Drawable(LevelDb(fit.S21At(v), fit.Through.At(v))))});
    svg += "<polyline class=\"fit\" fill=\"none\" stroke=\"#d62728\" stroke-width=\"1.6\" points=\""
           + PointsText(Thinned(curve)) + "\"/>\n";

    // f0 at the fitted floor, its label on the side with room, in the axis' unit.
    const double bx = plot.X(fit.F0Hz / unit.Scale);
    const double by = plot.Y(Drawable(-fit.DepthDb));
    const bool labelLeft = bx > (kLeft + kWidth - kRight) / 2;
    svg += "<circle class=\"f0\" cx=\"" + Num(bx) + "\" cy=\"" + Num(by)
           + "\" r=\"6\" fill=\"none\" stroke=\"#d62728\" stroke-width=\"2\"/>\n";
    const double span = x1 - x0;
    const int decimals = std::clamp(DecimalsOf(span / 1e4), 0, 9);  // f0 to a ten-thousandth of the span
    const std::string at = "x=\"" + Num(labelLeft ? bx - 10 : bx + 10) + "\" y=\""
                           + Num(std::clamp(by, kTop + 16, kHeight - kBottom - 8)) + "\" text-anchor=\""
                           + (labelLeft ? "end" : "start") + "\"";
    svg += "<g class=\"f0-label\">\n"
           + WithHalo(at, "f0 " + FixedText(fit.F0Hz / unit.Scale, decimals, ".") + " " + unit.Name + ", depth "
                              + FixedText(fit.DepthDb, 2, ".") + " dB")
           + "</g>\n";
    svg += "</svg>\n";
    return svg;
}

} // namespace sweep
