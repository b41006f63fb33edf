// SPDX-License-Identifier: GPL-3.0-or-later
#include "Touchstone.h"

#include "SweepErrors.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace sweep {
namespace {

constexpr int kMaxPorts = 99;  // keeps a point's numbers to a sane count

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

std::vector<std::string_view> Tokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && IsBlank(text[pos])) ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !IsBlank(text[pos])) ++pos;
        if (pos > start) tokens.push_back(text.substr(start, pos - start));
    }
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

enum class TFormat { fmRealImaginary, fmMagnitudeAngle, fmDecibelAngle };
enum class TMatrix { mxFull, mxLower, mxUpper };
enum class TOrder { orNone, or12_21, or21_12 };

class TReader {
public:
    TReader(std::string_view fileName, TReadOptions options) : FFile(fileName), FOptions(options)
    {
        if (const auto ports = PortsOfExtension(fileName)) FPorts = *ports;
    }

    TSweep Read(std::string_view text)
    {
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte order mark
        while (!text.empty() && !FEnded) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            ++FLine;
            if (const std::size_t bang = line.find('!'); bang != std::string_view::npos) line = line.substr(0, bang);
            line = Trimmed(line);
            if (!line.empty()) ReadLine(line);
        }
        return Finish();
    }

private:
    [[noreturn]] void Fail(const std::string& reason, bool atLine = true) const
    {
        throw ESweepError(TSweepErrorKind::skBadSweep, FFile, atLine ? FLine : 0, reason);
    }

    double Number(std::string_view token) const
    {
        std::string_view digits = token;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        double value = 0;
        const auto [end, ec] = fast_float::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
            Fail(Quoted(token) + " is not a number");
        if (!std::isfinite(value)) Fail(Quoted(token) + " is out of range");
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
        if (FInformation) {
            if (Lower(line).rfind("[end information]", 0) == 0) FInformation = false;
            return;
        }
        if (line.front() == '#') return ReadOptions(line.substr(1));
        if (line.front() == '[') return ReadKeyword(line);
        if (FReferencesLeft > 0) return ReadReferences(Tokens(line));
        if (FVersion2 && FNoise) return;
        if (FVersion2 && !FNetworkData) Fail("numbers outside [Network Data]");
        ReadData(line);
    }

    void ReadOptions(std::string_view options)
    {
        if (FOptionLine) return;  // only the first one counts
        FOptionLine = true;
        const auto tokens = Tokens(options);
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const std::string word = Lower(tokens[i]);
            if (word == "hz") FScale = 1;
            else if (word == "khz") FScale = 1e3;
            else if (word == "mhz") FScale = 1e6;
            else if (word == "ghz") FScale = 1e9;
            else if (word == "s") continue;
            else if (word == "y" || word == "z" || word == "h" || word == "g")
                Fail("a file of " + std::string(1, std::toupper(word[0])) + "-parameters; only S-parameters are read");
            else if (word == "ri") FFormat = TFormat::fmRealImaginary;
            else if (word == "ma") FFormat = TFormat::fmMagnitudeAngle;
            else if (word == "db") FFormat = TFormat::fmDecibelAngle;
            else if (word == "r" && i + 1 < tokens.size()) FReference = Number(tokens[++i]);
            else Fail("unknown option " + Quoted(tokens[i]));
        }
        if (!(FReference > 0)) Fail("the reference resistance is not above 0");
    }

    void ReadKeyword(std::string_view line)
    {
        const std::size_t close = line.find(']');
        if (close == std::string_view::npos) Fail("a keyword without its closing ']'");
        const std::string keyword = Lower(line.substr(0, close + 1));
        const std::string_view argument = Trimmed(line.substr(close + 1));
        if (keyword == "[version]") {
            if (FVersion2 || FOptionLine || !FPower.empty()) Fail("[Version] is not the first line");
            const std::string version(argument);
            if (version != "2.0" && version != "2.1") Fail("version " + Quoted(argument) + " is not read (2.0 or 2.1)");
            FVersion2 = true;
            FPorts = 0;  // only [Number of Ports] gives it now
            return;
        }
        if (!FVersion2) Fail("a keyword without [Version] first");
        if (FNetworkData && keyword != "[noise data]" && keyword != "[end]") FinishNetworkData();
        if (keyword == "[number of ports]") FPorts = Count(argument, "[Number of Ports]", kMaxPorts);
        else if (keyword == "[number of frequencies]")
            FFrequencies = Count(argument, "[Number of Frequencies]", 100'000'000);
        else if (keyword == "[two-port data order]") {
            if (argument == "12_21") FOrder = TOrder::or12_21;
            else if (argument == "21_12") FOrder = TOrder::or21_12;
            else Fail("[Two-Port Data Order] is 12_21 or 21_12, not " + Quoted(argument));
        } else if (keyword == "[matrix format]") {
            const std::string format = Lower(argument);
            if (format == "full") FMatrix = TMatrix::mxFull;
            else if (format == "lower") FMatrix = TMatrix::mxLower;
            else if (format == "upper") FMatrix = TMatrix::mxUpper;
            else Fail("[Matrix Format] is Full, Lower or Upper, not " + Quoted(argument));
        } else if (keyword == "[reference]") {
            FReferencesLeft = std::max(FPorts, 1);
            FFirstReference = true;
            ReadReferences(Tokens(argument));
        } else if (keyword == "[network data]") StartNetworkData();
        else if (keyword == "[noise data]") {
            if (FNetworkData) FinishNetworkData();
            FNoise = true;
        } else if (keyword == "[end]") FEnded = true;
        else if (keyword == "[begin information]") FInformation = true;
        // Other keywords ([Number of Noise Frequencies], [Mixed-Mode Order] …) change nothing read here.
    }

    // One reference value a port, on the keyword's line and the lines after it; port 1's counts.
    void ReadReferences(const std::vector<std::string_view>& tokens)
    {
        for (const auto token : tokens) {
            if (FReferencesLeft == 0) Fail("more [Reference] values than ports");
            const double value = Number(token);
            if (FFirstReference) FReference = value;
            FFirstReference = false;
            --FReferencesLeft;
        }
    }

    void StartNetworkData()
    {
        if (FPorts == 0) Fail("[Network Data] without [Number of Ports] before it");
        if (FFrequencies == 0) Fail("[Network Data] without [Number of Frequencies] before it");
        if (FPorts == 2 && FOrder == TOrder::orNone) Fail("[Network Data] without [Two-Port Data Order] before it");
        if (!(FReference > 0)) Fail("the reference resistance is not above 0");
        FNetworkData = true;
        StartPoints();
    }

    void FinishNetworkData()
    {
        FNetworkData = false;
        CheckWholePoints();
        if (static_cast<long>(FPower.size()) != FFrequencies)
            Fail("[Number of Frequencies] is " + std::to_string(FFrequencies) + " but the data holds "
                 + std::to_string(FPower.size()) + " points");
    }

    // Where S21 stands among a point's parameters, and how many there are.
    void StartPoints()
    {
        if (FPorts == 1 && !FOptions.Transmission)
            Fail("a 1-port file holds no S21 (read it as a transmission trace to take its parameter as S21)", false);
        const int n = FPorts;
        const bool full = !FVersion2 || FMatrix == TMatrix::mxFull;
        FParameters = full ? n * n : n * (n + 1) / 2;
        if (n == 1) FS21 = 0;
        else if (!full || n == 2) FS21 = FVersion2 && full && FOrder == TOrder::or12_21 ? 2 : 1;
        else FS21 = n;  // row by row: N11 … N1n, N21 …
        FPoint.assign(1 + 2 * static_cast<std::size_t>(FParameters), 0.0);
        FFilled = 0;
    }

    void ReadData(std::string_view line)
    {
        const auto tokens = Tokens(line);
        if (FNoiseBlock) return CheckNoiseLine(tokens);
        if (FPoint.empty()) {
            if (FPorts == 0) {
                if (tokens.size() == 3) FPorts = 1;
                else if (tokens.size() == 9) FPorts = 2;
                else
                    Fail("the port count is not known: the first data line holds " + std::to_string(tokens.size())
                         + " numbers (3 for 1 port, 9 for 2); name the file .s1p or .s2p");
            }
            if (!(FReference > 0)) Fail("the reference resistance is not above 0");
            StartPoints();
        }
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const double value = Number(tokens[i]);
            if (FFilled == 0) {
                const double hz = value * FScale;
                if (!std::isfinite(hz) || hz < 0) Fail("the frequency " + Quoted(tokens[i]) + " is out of range");
                if (!FFrequency.empty() && hz <= FFrequency.back()) {
                    if (!FVersion2 && FPorts == 2 && i == 0) {  // the noise block begins
                        FNoiseBlock = true;
                        return CheckNoiseLine(tokens);
                    }
                    Fail("the frequency " + Quoted(tokens[i]) + " is not above the one before");
                }
                FPointLine = FLine;
                FPointHz = hz;  // a unit given later, within the point, does not change it
            }
            FPoint[FFilled++] = value;
            if (FFilled == FPoint.size()) AddPoint(FPointHz);
        }
    }

    void AddPoint(double frequencyHz)
    {
        FFilled = 0;
        const double first = FPoint[1 + 2 * FS21];
        const double second = FPoint[2 + 2 * FS21];
        double power = 0;
        switch (FFormat) {
        case TFormat::fmRealImaginary: power = first * first + second * second; break;
        case TFormat::fmMagnitudeAngle: power = first * first; break;
        case TFormat::fmDecibelAngle: power = std::pow(10.0, first / 10); break;
        }
        if (!std::isfinite(power)) Fail("|S21| is out of range");
        if (FVersion2 && static_cast<long>(FPower.size()) == FFrequencies)
            Fail("more points than [Number of Frequencies] says");
        FFrequency.push_back(frequencyHz);
        FPower.push_back(power);
    }

    void CheckNoiseLine(const std::vector<std::string_view>& tokens) const
    {
        if (tokens.size() != 5) Fail("a line of the noise block holds 5 numbers, not " + std::to_string(tokens.size()));
        for (const auto token : tokens) Number(token);
    }

    void CheckWholePoints() const
    {
        if (FFilled != 0) {
            throw ESweepError(TSweepErrorKind::skBadSweep, FFile, FPointLine,
                              "the numbers do not make a whole point (a frequency and "
                                  + std::to_string(FPoint.size() - 1) + " numbers)");
        }
    }

    TSweep Finish()
    {
        if (FInformation) Fail("[Begin Information] without [End Information]", false);
        if (FReferencesLeft > 0) Fail("[Reference] without a value for each port", false);
        if (FVersion2) {
            if (FNetworkData) FinishNetworkData();
            else if (FPoint.empty()) Fail("no [Network Data]", false);
        } else {
            CheckWholePoints();
        }
        if (FPower.size() < 3)
            Fail("a sweep needs at least 3 points, this one has " + std::to_string(FPower.size()), false);
        return {std::move(FFrequency), std::move(FPower), FReference, FPorts};
    }

    std::string_view FFile;
    TReadOptions FOptions;
    long FLine = 0;
    // Options and keywords.
    bool FOptionLine = false;
    double FScale = 1e9;
    double FPointHz = 0;  // the frequency of the point being read
    TFormat FFormat = TFormat::fmMagnitudeAngle;
    double FReference = 50;
    bool FVersion2 = false;
    int FPorts = 0;  // 0: not known yet
    long FFrequencies = 0;
    TOrder FOrder = TOrder::orNone;
    TMatrix FMatrix = TMatrix::mxFull;
    int FReferencesLeft = 0;  // [Reference] values still to come
    bool FFirstReference = false;
    bool FNetworkData = false;
    bool FNoise = false;
    bool FInformation = false;
    bool FEnded = false;
    // The data.
    int FParameters = 0;
    int FS21 = 0;
    std::vector<double> FPoint;  // the numbers of the point being read
    std::size_t FFilled = 0;
    long FPointLine = 0;
    bool FNoiseBlock = false;
    std::vector<double> FFrequency;
    std::vector<double> FPower;
};

} // namespace

TSweep ReadTouchstone(std::string_view text, std::string_view fileName, TReadOptions options)
{
    return TReader(fileName, options).Read(text);
}

} // namespace sweep
