// SPDX-License-Identifier: GPL-3.0-or-later
#include "Touchstone.h"

#include "SweepErrors.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>

namespace sweep {
namespace {

constexpr int kMaxPorts = 99;  // keeps a point's numbers to a sane count
constexpr char kEndOfFile = '\x1A';  // Ctrl-Z, which DOS editors and old exports put after the last line

// The text without a Ctrl-Z at its very end: one or more, with nothing but
// blanks and line breaks after them. One anywhere else is left to be refused.
std::string_view WithoutEndOfFileMark(std::string_view text)
{
    constexpr std::string_view kPadding = "\x1A \t\r\n";
    const std::size_t tail = text.find_last_not_of(kPadding) + 1;  // npos + 1: padding all through
    const std::size_t mark = text.find(kEndOfFile, tail);
    return mark == std::string_view::npos ? text : text.substr(0, mark);
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// The tokens of a line into a buffer kept from line to line.
void TokensInto(std::string_view text, std::vector<std::string_view>& tokens)
{
    tokens.clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !IsBlank(text[pos])) ++pos;
        if (pos > start) tokens.push_back(text.substr(start, pos - start));
    }
}

std::vector<std::string_view> Tokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    TokensInto(text, tokens);
    return tokens;
}

// A token as it may stand in a message: short and printable.
std::string Quoted(std::string_view token)
{
    constexpr std::size_t kLongest = 24;
    std::string text = "'";
    for (std::size_t i = 0; i < token.size() && i < kLongest; ++i) {
        const unsigned char c = token[i];
        text += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    return text + (token.size() > kLongest ? "...'" : "'");
}

// The port count an .sNp extension (any case) gives, if it is one.
std::optional<int> PortsOfExtension(std::string_view fileName)
{
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string ext = Lower(fileName.substr(dot + 1));
    if (ext.size() < 3 || ext.front() != 's' || ext.back() != 'p') return std::nullopt;
    int ports = 0;
    for (std::size_t i = 1; i + 1 < ext.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(ext[i])) || ports > kMaxPorts) return std::nullopt;
        ports = ports * 10 + (ext[i] - '0');
    }
    if (ports < 1 || ports > kMaxPorts) return std::nullopt;
    return ports;
}

enum class Format { RealImaginary, MagnitudeAngle, DecibelAngle };
enum class Matrix { Full, Lower, Upper };
enum class Order { None, S12First, S21First };

// What the option line says.
struct OptionLine {
    bool Seen = false;  // only the first one counts
    double Scale = 1e9;
    Format Numbers = Format::MagnitudeAngle;
    double ReferenceOhm = 50;
};

// What the keywords of version 2 say, and where the reader stands among them.
struct Keywords {
    bool Version2 = false;
    int Ports = 0;  // 0: not known yet
    long Frequencies = 0;
    Order TwoPortOrder = Order::None;
    Matrix Layout = Matrix::Full;
    int ReferencesLeft = 0;  // [Reference] values still to come
    bool FirstReference = false;
    bool InNetworkData = false;
    bool InNoiseData = false;
    bool InInformation = false;
    bool Ended = false;
};

// The point being read: its numbers may run over several lines.
struct PointInProgress {
    std::vector<double> Numbers;  // the frequency, then a pair for each parameter
    std::size_t Filled = 0;
    std::size_t S21 = 0;  // which pair is S21
    long Line = 0;        // where the point began
    double FrequencyHz = 0;
    bool OverLines = false;  // a point so far ran over more than one line
};

// A version 1 2-port file's noise block, recognised by its first frequency
// falling below the last point's.
struct NoiseBlock {
    bool In = false;
    long StartLine = 0;
    std::string StartToken;
    int Lines = 0;
};

class Reader {
public:
    Reader(std::string_view fileName, ReadOptions options) : file_(fileName), options_(options)
    {
        if (const auto ports = PortsOfExtension(fileName)) keywords_.Ports = *ports;
    }

    Sweep Read(std::string_view text)
    {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte order mark
        text = WithoutEndOfFileMark(text);
        while (!text.empty() && !keywords_.Ended) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            ++line_;
            options_.Stop.ThrowIfRequestedAt(static_cast<std::size_t>(line_ - 1));
            if (const std::size_t bang = line.find('!'); bang != std::string_view::npos) line = line.substr(0, bang);
            line = Trimmed(line);
            if (!line.empty()) ReadLine(line);
        }
        return Finish();
    }

private:
    [[noreturn]] void Fail(const std::string& reason, bool atLine = true) const
    {
        FailAt(atLine ? line_ : 0, reason);
    }

    [[noreturn]] void FailAt(long line, const std::string& reason) const
    {
        throw SweepError(SweepErrorKind::BadSweep, file_, line, reason);
    }

    double Number(std::string_view token) const
    {
        std::string_view digits = token;
        if (!digits.empty() && digits.front() == '+') {
            digits.remove_prefix(1);
            if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits = {};
        }
        double value = 0;
        const auto [end, ec] = fast_float::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || (ec != std::errc() && ec != std::errc::result_out_of_range)
            || end != digits.data() + digits.size())
            Fail(Quoted(token) + " is not a number");
        if (ec == std::errc::result_out_of_range || !std::isfinite(value))
            Fail(Quoted(token) + " is not a finite number");
        return value;
    }

    int Count(std::string_view argument, const char* keyword, int most) const
    {
        const auto tokens = Tokens(argument);
        const double value = tokens.size() == 1 ? Number(tokens[0]) : 0;
        if (value < 1 || value > most || value != std::floor(value))
            Fail(std::string(keyword) + " needs a whole number from 1 to " + std::to_string(most));
        return static_cast<int>(value);
    }

    void ReadLine(std::string_view line)
    {
        if (keywords_.InInformation) {
            if (Lower(line).rfind("[end information]", 0) == 0) keywords_.InInformation = false;
            return;
        }
        if (line.front() == '#') return ReadOptionLine(line.substr(1));
        if (line.front() == '[') return ReadKeyword(line);
        if (keywords_.ReferencesLeft > 0) return ReadReferences(Tokens(line));
        if (keywords_.Version2 && keywords_.InNoiseData) return;
        if (keywords_.Version2 && !keywords_.InNetworkData) Fail("numbers outside [Network Data]");
        ReadData(line);
    }

    void ReadOptionLine(std::string_view text)
    {
        if (options_line_.Seen) return;
        options_line_.Seen = true;
        const auto tokens = Tokens(text);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const std::string word = Lower(tokens[i]);
            if (word == "hz") options_line_.Scale = 1;
            else if (word == "khz") options_line_.Scale = 1e3;
            else if (word == "mhz") options_line_.Scale = 1e6;
            else if (word == "ghz") options_line_.Scale = 1e9;
            else if (word == "s") continue;
            else if (word == "y" || word == "z" || word == "h" || word == "g")
                Fail("a file of " + std::string(1, static_cast<char>(std::toupper(word[0])))
                     + "-parameters; only S-parameters are read");
            else if (word == "ri") options_line_.Numbers = Format::RealImaginary;
            else if (word == "ma") options_line_.Numbers = Format::MagnitudeAngle;
            else if (word == "db") options_line_.Numbers = Format::DecibelAngle;
            else if (word == "r" && i + 1 < tokens.size()) options_line_.ReferenceOhm = Number(tokens[++i]);
            else Fail("unknown option " + Quoted(tokens[i]));
        }
        if (!(options_line_.ReferenceOhm > 0)) Fail("the reference resistance is not above 0");
    }

    void ReadKeyword(std::string_view line)
    {
        Keywords& k = keywords_;
        const std::size_t close = line.find(']');
        if (close == std::string_view::npos) Fail("a keyword without its closing ']'");
        const std::string keyword = Lower(line.substr(0, close + 1));
        const std::string_view argument = Trimmed(line.substr(close + 1));
        if (keyword == "[version]") {
            if (k.Version2 || options_line_.Seen || !s21_.empty()) Fail("[Version] is not the first line");
            const std::string version(argument);
            if (version != "2.0" && version != "2.1") Fail("version " + Quoted(argument) + " is not read (2.0 or 2.1)");
            k.Version2 = true;
            k.Ports = 0;  // only [Number of Ports] gives it now
            return;
        }
        if (!k.Version2) Fail("a keyword without [Version] first");
        if (k.InNetworkData && keyword != "[noise data]" && keyword != "[end]") FinishNetworkData();
        if (keyword == "[number of ports]") k.Ports = Count(argument, "[Number of Ports]", kMaxPorts);
        else if (keyword == "[number of frequencies]")
            k.Frequencies = Count(argument, "[Number of Frequencies]", 100'000'000);
        else if (keyword == "[two-port data order]") {
            if (argument == "12_21") k.TwoPortOrder = Order::S12First;
            else if (argument == "21_12") k.TwoPortOrder = Order::S21First;
            else Fail("[Two-Port Data Order] is 12_21 or 21_12, not " + Quoted(argument));
        } else if (keyword == "[matrix format]") {
            const std::string format = Lower(argument);
            if (format == "full") k.Layout = Matrix::Full;
            else if (format == "lower") k.Layout = Matrix::Lower;
            else if (format == "upper") k.Layout = Matrix::Upper;
            else Fail("[Matrix Format] is Full, Lower or Upper, not " + Quoted(argument));
        } else if (keyword == "[reference]") {
            k.ReferencesLeft = std::max(k.Ports, 1);
            k.FirstReference = true;
            ReadReferences(Tokens(argument));
        } else if (keyword == "[network data]") StartNetworkData();
        else if (keyword == "[noise data]") {
            if (k.InNetworkData) FinishNetworkData();
            k.InNoiseData = true;
        } else if (keyword == "[end]") k.Ended = true;
        else if (keyword == "[begin information]") k.InInformation = true;
        // Other keywords ([Number of Noise Frequencies], [Mixed-Mode Order] …) change nothing read here.
    }

    // One reference value a port, on the keyword's line and the lines after it; port 1's counts.
    void ReadReferences(const std::vector<std::string_view>& tokens)
    {
        for (const auto token : tokens) {
            if (keywords_.ReferencesLeft == 0) Fail("more [Reference] values than ports");
            const double value = Number(token);
            if (keywords_.FirstReference) options_line_.ReferenceOhm = value;
            keywords_.FirstReference = false;
            --keywords_.ReferencesLeft;
        }
    }

    void StartNetworkData()
    {
        const Keywords& k = keywords_;
        if (k.Ports == 0) Fail("[Network Data] without [Number of Ports] before it");
        if (k.Frequencies == 0) Fail("[Network Data] without [Number of Frequencies] before it");
        if (k.Ports == 2 && k.TwoPortOrder == Order::None)
            Fail("[Network Data] without [Two-Port Data Order] before it");
        if (!(options_line_.ReferenceOhm > 0)) Fail("the reference resistance is not above 0");
        keywords_.InNetworkData = true;
        StartPoints();
    }

    void FinishNetworkData()
    {
        keywords_.InNetworkData = false;
        CheckWholePoints();
        if (static_cast<long>(s21_.size()) != keywords_.Frequencies)
            Fail("[Number of Frequencies] is " + std::to_string(keywords_.Frequencies) + " but the data holds "
                 + std::to_string(s21_.size()) + " points");
    }

    // Where S21 stands among a point's parameters, and how many there are.
    void StartPoints()
    {
        const Keywords& k = keywords_;
        if (k.Ports == 1 && !options_.Transmission)
            Fail("a 1-port file holds no S21 (read it as a transmission trace to take its parameter as S21)", false);
        const int n = k.Ports;
        const bool full = !k.Version2 || k.Layout == Matrix::Full;
        const int parameters = full ? n * n : n * (n + 1) / 2;
        if (n == 1) point_.S21 = 0;
        else if (!full || n == 2) point_.S21 = k.Version2 && full && k.TwoPortOrder == Order::S12First ? 2 : 1;
        else point_.S21 = static_cast<std::size_t>(n);  // row by row: N11 … N1n, N21 …
        point_.Numbers.assign(1 + 2 * static_cast<std::size_t>(parameters), 0.0);
        point_.Filled = 0;
    }

    void ReadData(std::string_view line)
    {
        TokensInto(line, tokens_);
        const auto& tokens = tokens_;
        if (noise_.In) return ReadNoiseLine(tokens);
        if (point_.Numbers.empty()) {
            if (keywords_.Ports == 0) {
                if (tokens.size() == 3) keywords_.Ports = 1;
                else if (tokens.size() == 9) keywords_.Ports = 2;
                else
                    Fail("the port count is not known: the first data line holds " + std::to_string(tokens.size())
                         + " numbers (3 for 1 port, 9 for 2); name the file .s1p or .s2p");
            }
            if (!(options_line_.ReferenceOhm > 0)) Fail("the reference resistance is not above 0");
            StartPoints();
        }
        if (point_.Filled != 0) point_.OverLines = true;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const double value = Number(tokens[i]);
            if (point_.Filled == 0) {
                const double hz = value * options_line_.Scale;
                if (!std::isfinite(hz) || hz < 0) Fail("the frequency " + Quoted(tokens[i]) + " is out of range");
                if (!frequency_.empty() && hz == frequency_.back()) {
                    // A frequency printed with too few digits for the step: spread out at the end.
                    repeats_.push_back({line_, tokens[i]});
                } else if (!frequency_.empty() && hz < frequency_.back()) {
                    if (!keywords_.Version2 && keywords_.Ports == 2 && i == 0 && tokens.size() == 5) {
                        noise_ = {true, line_, std::string(tokens[i]), 0};  // the noise block begins
                        return ReadNoiseLine(tokens);
                    }
                    Fail("the frequency " + Quoted(tokens[i]) + " is below the one before");
                }
                point_.Line = line_;
                point_.FrequencyHz = hz;  // a unit given later, within the point, does not change it
            } else if (options_line_.Numbers == Format::MagnitudeAngle && point_.Filled % 2 == 1 && value < 0) {
                Fail("the magnitude " + Quoted(tokens[i]) + " is below 0");
            }
            point_.Numbers[point_.Filled++] = value;
            if (point_.Filled == point_.Numbers.size()) AddPoint();
        }
    }

    void AddPoint()
    {
        point_.Filled = 0;
        const double first = point_.Numbers[1 + 2 * point_.S21];
        const double second = point_.Numbers[2 + 2 * point_.S21];
        std::complex<double> s21;
        switch (options_line_.Numbers) {
        case Format::RealImaginary: s21 = {first, second}; break;
        case Format::MagnitudeAngle: s21 = std::polar(first, second * std::numbers::pi / 180); break;
        case Format::DecibelAngle:
            s21 = std::polar(std::pow(10.0, first / 20), second * std::numbers::pi / 180);
            break;
        }
        if (!std::isfinite(s21.real()) || !std::isfinite(s21.imag()) || !std::isfinite(std::norm(s21)))
            Fail("|S21| is out of range");
        if (keywords_.Version2 && static_cast<long>(s21_.size()) == keywords_.Frequencies)
            Fail("more points than [Number of Frequencies] says");
        frequency_.push_back(point_.FrequencyHz);
        s21_.push_back(s21);
    }

    void ReadNoiseLine(const std::vector<std::string_view>& tokens)
    {
        ++noise_.Lines;
        if (tokens.size() != 5) {
            // A point over two lines whose first line holds 5 numbers, after a
            // frequency below the last: no noise block, a falling frequency.
            if (noise_.Lines == 2 && point_.OverLines)
                FailAt(noise_.StartLine, "the frequency " + Quoted(noise_.StartToken) + " is below the one before");
            Fail("a line of the noise block holds 5 numbers, not " + std::to_string(tokens.size()));
        }
        for (const auto token : tokens) Number(token);
    }

    void CheckWholePoints() const
    {
        if (point_.Filled != 0)
            FailAt(point_.Line, "the numbers do not make a whole point (a frequency and "
                                    + std::to_string(point_.Numbers.size() - 1) + " numbers)");
    }

    Sweep Finish()
    {
        if (keywords_.InInformation) Fail("[Begin Information] without [End Information]", false);
        if (keywords_.ReferencesLeft > 0) Fail("[Reference] without a value for each port", false);
        if (keywords_.Version2) {
            if (keywords_.InNetworkData) FinishNetworkData();
            else if (point_.Numbers.empty()) Fail("no [Network Data]", false);
        } else {
            CheckWholePoints();
        }
        if (s21_.size() < 3)
            Fail("a sweep needs at least 3 points, this one has " + std::to_string(s21_.size()), false);
        SpreadRepeats();
        return {std::move(frequency_), std::move(s21_), options_line_.ReferenceOhm, keywords_.Ports};
    }

    // A point whose frequency equals the one before.
    struct Repeat {
        long Line;
        std::string_view Token;  // in the text, which outlives the reader
    };

    // Each run of equal frequencies (an export's rounding: a step finer than
    // its digits) spread evenly, centred, over the interval that rounds to
    // its value as its neighbours tell it: from halfway to the frequency
    // before to halfway to the one after (at either end of the sweep, as
    // far as the other side reaches). Frequencies printed once stay as they
    // are, so a file without repeats reads exactly as written.
    void SpreadRepeats()
    {
        std::vector<double>& f = frequency_;
        auto repeat = repeats_.begin();  // the first repeat of the present run
        double before = f.front();       // the printed frequency before the present run, from the second on
        for (auto run = f.begin(); run != f.end();) {
            const double printed = *run;
            const auto end = std::find_if(run, f.end(), [printed](double hz) { return hz != printed; });
            if (end - run > 1) {
                SpreadRun(run, end, before, *repeat);
                repeat += end - run - 1;
            }
            before = printed;
            run = end;
        }
    }

    // One run, [run, end), of a frequency printed as `*run`; `before` the one printed before it.
    void SpreadRun(std::vector<double>::iterator run, std::vector<double>::iterator end, double before,
                   const Repeat& repeat) const
    {
        const bool hasBefore = run != frequency_.begin();
        const bool hasAfter = end != frequency_.end();
        if (!hasBefore && !hasAfter)  // one frequency all through: nothing to spread it by
            FailAt(repeat.Line, "the frequency " + Quoted(repeat.Token) + " repeats the one before");
        // Halfway as a difference, which cannot overflow between two finite
        // frequencies; at an end, the other side's half again.
        const double printed = *run;
        const double below = (hasBefore ? printed - before : *end - printed) / 2;
        const double above = hasAfter ? (*end - printed) / 2 : below;
        const double low = std::max(0.0, printed - below);
        const double step = (printed + above - low) / static_cast<double>(end - run);
        // Doubles may not tell so many values apart between the neighbours, or,
        // at the top of their range, not hold them at all.
        double last = hasBefore ? *(run - 1) : -std::numeric_limits<double>::infinity();
        bool increasing = true;
        for (auto hz = run; hz != end; ++hz) {
            *hz = low + (static_cast<double>(hz - run) + 0.5) * step;
            increasing = increasing && *hz > last;
            last = *hz;
        }
        if (!increasing || !std::isfinite(last) || (hasAfter && !(last < *end)))
            FailAt(repeat.Line, "the frequency " + Quoted(repeat.Token)
                                    + " repeats the one before more often than its digits can be spread over");
    }

    std::string_view file_;
    ReadOptions options_;
    long line_ = 0;
    OptionLine options_line_;
    Keywords keywords_;
    PointInProgress point_;
    NoiseBlock noise_;
    std::vector<double> frequency_;
    std::vector<std::string_view> tokens_;  // the present data line's, kept from line to line
    std::vector<std::complex<double>> s21_;
    std::vector<Repeat> repeats_;  // in the order of the points
};

} // namespace

Sweep ReadTouchstone(std::string_view text, std::string_view fileName, ReadOptions options)
{
    return Reader(fileName, options).Read(text);
}

} // namespace sweep
