// SPDX-License-Identifier: GPL-3.0-or-later
#include "DelimitedText.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace cli {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;
constexpr char32_t kReplacement = 0xFFFD;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

} // namespace

char SniffDelimiter(std::string_view headerRow)
{
    constexpr std::array<char, 3> kCandidates = {'\t', ';', ','};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const char c : headerRow) {
        if (c == '"') quoted = !quoted;
        if (!quoted && IsLineBreak(c)) break;
        for (std::size_t i = 0; i < kCandidates.size(); ++i) counts[i] += !quoted && c == kCandidates[i];
    }
    std::size_t best = 2;  // a comma by default
    for (std::size_t i = 0; i < kCandidates.size(); ++i)
        if (counts[i] > counts[best] || (counts[i] == counts[best] && counts[i] > 0 && i < best)) best = i;
    return kCandidates[best];
}

TRecordReader::TRecordReader(TReadFunction read) : FRead(std::move(read)) { FRecord.Line = 1; }

bool TRecordReader::Fill()
{
    if (FEnd) return false;
    char buffer[kReadSize];
    const std::size_t size = FRead(buffer, sizeof buffer);
    if (size > 0) {
        Decode({buffer, size});
        return true;
    }
    FEnd = true;
    // A code unit cut short, or a high surrogate with nothing after it.
    if (!FOddByte.empty() || FHighSurrogate) {
        utf8::append(kReplacement, std::back_inserter(FText));
        FOddByte.clear();
        FHighSurrogate.reset();
        return true;
    }
    return false;
}

void TRecordReader::Decode(std::string_view bytes)
{
    if (FEncoding == TEncoding::enUtf8) {
        FText.append(bytes);
        return;
    }
    std::string units = FOddByte;
    units.append(bytes);
    const std::size_t whole = units.size() / 2 * 2;
    FOddByte = units.substr(whole);
    const auto out = std::back_inserter(FText);
    for (std::size_t i = 0; i < whole; i += 2) {
        const auto first = static_cast<unsigned char>(units[i]);
        const auto second = static_cast<unsigned char>(units[i + 1]);
        const auto unit = static_cast<char16_t>(FEncoding == TEncoding::enUtf16Le ? first | second << 8 : first << 8 | second);
        if (FHighSurrogate) {
            const char16_t high = *FHighSurrogate;
            FHighSurrogate.reset();
            if (utf8::internal::is_trail_surrogate(unit)) {
                utf8::append(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), out);
                continue;
            }
            utf8::append(kReplacement, out);
        }
        if (utf8::internal::is_lead_surrogate(unit))
            FHighSurrogate = unit;
        else
            utf8::append(utf8::internal::is_trail_surrogate(unit) ? kReplacement : char32_t{unit}, out);
    }
}

void TRecordReader::Start()
{
    FStarted = true;
    // The byte-order mark, if any.
    std::string head;
    char buffer[kReadSize];
    while (head.size() < 3) {
        const std::size_t size = FRead(buffer, sizeof buffer);
        if (size == 0) {
            FEnd = true;
            break;
        }
        head.append(buffer, size);
    }
    std::string_view bytes = head;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    } else if (bytes.substr(0, 2) == "\xFF\xFE") {
        FEncoding = TEncoding::enUtf16Le;
        bytes.remove_prefix(2);
    } else if (bytes.substr(0, 2) == "\xFE\xFF") {
        FEncoding = TEncoding::enUtf16Be;
        bytes.remove_prefix(2);
    }
    Decode(bytes);

    // A first line "sep=X", as Excel writes it, names the delimiter.
    while (FText.size() < 6 && Fill()) {
    }
    if (FText.size() >= 5 && FText.compare(0, 4, "sep=") == 0 && (FText.size() == 5 || IsLineBreak(FText[5]))) {
        FDelimiter = FText[4];
        FPos = 5;  // its line break is a blank line to the parser
        return;
    }

    // Otherwise the header row's: the first line with anything on it, read whole.
    std::size_t start = 0;
    std::size_t scanned = 0;
    bool quoted = false;
    for (;;) {
        for (; scanned < FText.size(); ++scanned) {
            const char c = FText[scanned];
            if (c == '"') quoted = !quoted;
            if (quoted || !IsLineBreak(c)) continue;
            if (scanned == start) {
                start = scanned + 1;  // a blank line before the header
                continue;
            }
            FDelimiter = SniffDelimiter(std::string_view(FText).substr(start, scanned - start));
            return;
        }
        if (scanned - start > kMaxRecordBytes) throw ERecordTooLong(1, 0);
        if (!Fill()) break;
    }
    FDelimiter = SniffDelimiter(std::string_view(FText).substr(std::min(start, FText.size())));
}

char TRecordReader::Delimiter()
{
    if (!FStarted) Start();
    return FDelimiter;
}

void TRecordReader::Parse()
{
    const auto endField = [&] {
        FRecordBytes += FField.size() + sizeof(std::string);
        FRecord.Fields.push_back(std::move(FField));
        FField.clear();
        FState = TState::stFieldStart;
    };
    const auto endRecord = [&] {
        endField();
        const std::size_t width = FRecord.Fields.size();
        if (FAnything) FReady.push_back(std::move(FRecord));
        FRecord = TRecord{};
        FRecord.Fields.reserve(width);  // the next record is most likely as wide
        FRecord.Line = FLine;
        FRecordBytes = 0;
        FAnything = false;
    };
    const std::size_t size = FText.size();
    for (std::size_t i = FPos; i < size; ++i) {
        const char c = FText[i];
        if (c == '\r' || (c == '\n' && !FAfterCr)) ++FLine;
        FAfterCr = c == '\r';
        switch (FState) {
        case TState::stFieldStart:
            if (c == '"') {
                FState = TState::stQuoted;
                FQuoteLine = FLine;
                FQuoteField = FRecord.Fields.size();
                FAnything = true;
            } else if (c == FDelimiter) {
                endField();
                FAnything = true;
            } else if (IsLineBreak(c)) {
                endRecord();
            } else {
                FField += c;
                FState = TState::stUnquoted;
                FAnything = true;
            }
            break;
        case TState::stUnquoted:
            if (c == FDelimiter) {
                endField();
            } else if (IsLineBreak(c)) {
                endRecord();
            } else {
                // The rest of a plain field at once.
                std::size_t end = i + 1;
                while (end < size && FText[end] != FDelimiter && !IsLineBreak(FText[end])) ++end;
                FField.append(FText, i, end - i);
                i = end - 1;
            }
            break;
        case TState::stQuoted:
            if (c == '"')
                FState = TState::stQuoteInQuoted;
            else
                FField += c;
            break;
        case TState::stQuoteInQuoted:
            if (c == '"') {
                FField += '"';
                FState = TState::stQuoted;
            } else if (c == FDelimiter) {
                endField();
            } else if (IsLineBreak(c)) {
                endRecord();
            } else {
                FField += c;  // text after the closing quote is kept, as spreadsheets do
                FState = TState::stUnquoted;
            }
            break;
        }
    }
    FText.clear();
    FPos = 0;
    if (FRecordBytes + FField.size() > kMaxRecordBytes) throw ERecordTooLong(FRecord.Line, 0);
}

std::optional<TRecord> TRecordReader::Next()
{
    if (!FStarted) Start();
    while (FReadyPos >= FReady.size()) {
        FReady.clear();
        FReadyPos = 0;
        if (FPos < FText.size()) {
            Parse();
            continue;
        }
        if (Fill()) continue;
        if (FState == TState::stQuoted) throw EUnclosedQuote(FQuoteLine, FQuoteField);
        if (FRecord.Fields.empty() && FField.empty() && !FAnything) return std::nullopt;
        // The last record, without a line break after it.
        FRecord.Fields.push_back(std::move(FField));
        FField.clear();
        FAnything = false;
        TRecord last = std::move(FRecord);
        FRecord = TRecord{};
        return last;
    }
    return std::move(FReady[FReadyPos++]);
}

std::vector<TRecord> ReadRecords(std::string_view text)
{
    TRecordReader reader([text](char* buffer, std::size_t size) mutable {
        const std::size_t n = std::min(size, text.size());
        std::memcpy(buffer, text.data(), n);
        text.remove_prefix(n);
        return n;
    });
    std::vector<TRecord> records;
    while (auto record = reader.Next()) records.push_back(std::move(*record));
    return records;
}

void AppendQuotedField(std::string& out, std::string_view field, char delimiter)
{
    const bool quote = std::any_of(field.begin(), field.end(),
                                   [delimiter](char c) { return c == delimiter || c == '"' || IsLineBreak(c); });
    if (!quote) {
        out.append(field);
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

std::string QuotedField(std::string_view field, char delimiter)
{
    std::string quoted;
    AppendQuotedField(quoted, field, delimiter);
    return quoted;
}

} // namespace cli
