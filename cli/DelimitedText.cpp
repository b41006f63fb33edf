// SPDX-License-Identifier: GPL-3.0-or-later
#include "DelimitedText.h"

#include <utf8cpp/utf8.h>

#include <algorithm>
#include <iterator>
#include <utility>

namespace cli {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;
constexpr char32_t kReplacement = 0xFFFD;
constexpr std::array<char, 3> kCandidates = {'\t', ';', ','};  // in the order that wins a tie

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// Windows-1252 at 0x80 to 0x9F; the five bytes it leaves out stand for the C1
// controls of the same number, as web browsers read them. From 0xA0 it is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendWindows1252(unsigned char byte, std::string& out)
{
    utf8::append(byte < 0xA0 ? char32_t{kWindows1252[byte - 0x80]} : char32_t{byte}, std::back_inserter(out));
}

// The length of the UTF-8 sequence at the start of bytes (which starts beyond
// ASCII): its length when whole and valid, 0 when it is valid so far but cut
// off, -1 when it is not UTF-8.
int Utf8Sequence(std::string_view bytes)
{
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    int more = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // up to U+10FFFF
    } else {
        return -1;
    }
    for (int k = 1; k <= more; ++k) {
        if (static_cast<std::size_t>(k) >= bytes.size()) return 0;
        const unsigned char c = at(k);
        if (k == 1 ? c < low || c > high : c < 0x80 || c > 0xBF) return -1;
    }
    return more + 1;
}

} // namespace

void Decoder::Decode(std::string_view bytes, std::string& out)
{
    if (!started_) {
        held_.append(bytes);
        if (held_.size() < 3) return;  // too short yet for a byte-order mark
        started_ = true;
        const std::string head = std::exchange(held_, {});
        std::string_view rest = head;
        if (rest.substr(0, 3) == "\xEF\xBB\xBF") {
            encoding_ = TextEncoding::Utf8;
            rest.remove_prefix(3);
        } else if (rest.substr(0, 2) == "\xFF\xFE") {
            encoding_ = TextEncoding::Utf16Le;
            rest.remove_prefix(2);
        } else if (rest.substr(0, 2) == "\xFE\xFF") {
            encoding_ = TextEncoding::Utf16Be;
            rest.remove_prefix(2);
        }
        Decode(rest, out);
        return;
    }
    if (encoding_ == TextEncoding::Utf16Le || encoding_ == TextEncoding::Utf16Be)
        DecodeUtf16(bytes, out);
    else
        DecodeUtf8(bytes, out, false);
}

void Decoder::Finish(std::string& out)
{
    // A text of fewer than three bytes is still held whole: a byte-order mark of UTF-16 alone, or text.
    if (!started_ && (held_ == "\xFF\xFE" || held_ == "\xFE\xFF")) {
        encoding_ = held_[0] == '\xFF' ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
        return;
    }
    if (encoding_ == TextEncoding::Utf16Le || encoding_ == TextEncoding::Utf16Be) {
        // A code unit cut short, or a high surrogate with nothing after it.
        if (!held_.empty() || highSurrogate_) utf8::append(kReplacement, std::back_inserter(out));
        return;
    }
    DecodeUtf8(std::exchange(held_, {}), out, true);
}

void Decoder::DecodeUtf8(std::string_view bytes, std::string& out, bool atEnd)
{
    std::string joined;
    if (!held_.empty()) {
        joined = std::exchange(held_, {});
        joined.append(bytes);
        bytes = joined;
    }
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t ascii = i;
        while (ascii < bytes.size() && static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
        out.append(bytes, i, ascii - i);
        i = ascii;
        if (i == bytes.size()) break;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (encoding_ == TextEncoding::Windows1252) {
            AppendWindows1252(byte, out);
            ++i;
            continue;
        }
        const int length = Utf8Sequence(bytes.substr(i));
        if (length == 0 && !atEnd) {
            held_.assign(bytes.substr(i));
            return;
        }
        if (length > 0) {
            encoding_ = TextEncoding::Utf8;
            out.append(bytes, i, static_cast<std::size_t>(length));
            i += static_cast<std::size_t>(length);
            continue;
        }
        // Not UTF-8: the first such byte before any UTF-8 makes it Windows-1252.
        if (!encoding_) encoding_ = TextEncoding::Windows1252;
        if (encoding_ == TextEncoding::Windows1252)
            AppendWindows1252(byte, out);
        else
            utf8::append(kReplacement, std::back_inserter(out));
        ++i;
    }
}

void Decoder::DecodeUtf16(std::string_view bytes, std::string& out)
{
    std::string units = std::exchange(held_, {});
    units.append(bytes);
    const std::size_t whole = units.size() / 2 * 2;
    held_ = units.substr(whole);
    const auto append = std::back_inserter(out);
    for (std::size_t i = 0; i < whole; i += 2) {
        const auto first = static_cast<unsigned char>(units[i]);
        const auto second = static_cast<unsigned char>(units[i + 1]);
        const auto unit = static_cast<char16_t>(encoding_ == TextEncoding::Utf16Le ? first | second << 8 : first << 8 | second);
        if (highSurrogate_) {
            const char16_t high = *highSurrogate_;
            highSurrogate_.reset();
            if (utf8::internal::is_trail_surrogate(unit)) {
                utf8::append(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00), append);
                continue;
            }
            utf8::append(kReplacement, append);
        }
        if (utf8::internal::is_lead_surrogate(unit))
            highSurrogate_ = unit;
        else
            utf8::append(utf8::internal::is_trail_surrogate(unit) ? kReplacement : char32_t{unit}, append);
    }
}

RecordParser::RecordParser(char delimiter, long firstLine, bool afterCr)
    : delimiter_(delimiter), afterCr_(afterCr), line_(firstLine)
{
    record_.Line = firstLine;
}

void RecordParser::EndField()
{
    if (record_.Fields.size() == kMaxRecordFields) throw RecordTooWide(record_.Line, 0);
    record_.Fields.push_back(std::exchange(field_, {}));
    state_ = State::FieldStart;
}

void RecordParser::EndRecord(std::vector<Record>& ended)
{
    EndField();
    const std::size_t width = record_.Fields.size();
    if (anything_) ended.push_back(std::move(record_));
    record_ = Record{};
    record_.Fields.reserve(width);  // the next record is most likely as wide
    record_.Line = line_;
    recordBytes_ = 0;
    anything_ = false;
}

void RecordParser::Feed(std::string_view text, std::vector<Record>& ended)
{
    const std::size_t size = text.size();
    std::size_t recordStart = 0;  // where in this piece the current record's text starts
    const auto endRecord = [&](std::size_t lineBreak) {
        if (recordBytes_ + (lineBreak - recordStart) > kMaxRecordBytes) throw RecordTooLong(record_.Line, 0);
        EndRecord(ended);
        recordStart = lineBreak + 1;
    };
    for (std::size_t i = 0; i < size; ++i) {
        const char c = text[i];
        if (c == '\r' || (c == '\n' && !afterCr_)) ++line_;
        afterCr_ = c == '\r';
        switch (state_) {
        case State::FieldStart:
            if (c == '"') {
                state_ = State::Quoted;
                quoteLine_ = line_;
                quoteField_ = record_.Fields.size();
                anything_ = true;
            } else if (c == delimiter_) {
                EndField();
                anything_ = true;
            } else if (IsLineBreak(c)) {
                endRecord(i);
            } else {
                field_ += c;
                state_ = State::Unquoted;
                anything_ = true;
            }
            break;
        case State::Unquoted:
            if (c == delimiter_) {
                EndField();
            } else if (IsLineBreak(c)) {
                endRecord(i);
            } else {
                // The rest of a plain field at once.
                std::size_t end = i + 1;
                while (end < size && text[end] != delimiter_ && !IsLineBreak(text[end])) ++end;
                field_.append(text, i, end - i);
                i = end - 1;
            }
            break;
        case State::Quoted:
            if (c == '"')
                state_ = State::QuoteInQuoted;
            else
                field_ += c;
            break;
        case State::QuoteInQuoted:
            if (c == '"') {
                field_ += '"';
                state_ = State::Quoted;
            } else if (c == delimiter_) {
                EndField();
            } else if (IsLineBreak(c)) {
                endRecord(i);
            } else {
                field_ += c;  // text after the closing quote is kept, as spreadsheets do
                state_ = State::Unquoted;
            }
            break;
        }
    }
    // A row still open is checked once a piece, so that an endless one stops a
    // piece (64 KiB read) beyond the limit at most; a row that ends is checked exactly.
    recordBytes_ += size - recordStart;
    if (recordBytes_ > kMaxRecordBytes) throw RecordTooLong(record_.Line, 0);
}

std::optional<Record> RecordParser::Finish()
{
    if (state_ == State::Quoted) throw UnclosedQuote(quoteLine_, quoteField_);
    if (!anything_) return std::nullopt;
    if (record_.Fields.size() == kMaxRecordFields) throw RecordTooWide(record_.Line, 0);
    record_.Fields.push_back(std::move(field_));
    return std::move(record_);
}

RecordReader::RecordReader(ReadFunction read, long skipLines) : read_(std::move(read)), skipLeft_(skipLines) {}

bool RecordReader::Advance()
{
    if (ended_) return false;
    char buffer[kReadSize];
    const std::size_t size = read_(buffer, sizeof buffer);
    text_.clear();
    if (size > 0) {
        decoder_.Decode({buffer, size}, text_);
        Handle(text_);
        return true;
    }
    ended_ = true;
    decoder_.Finish(text_);
    Handle(text_);
    FinishInput();
    return true;
}

void RecordReader::Handle(std::string_view text)
{
    // Lines before the header, whatever they hold.
    std::size_t pos = 0;
    for (; skipLeft_ > 0 && pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '\n' && afterCr_) {
            afterCr_ = false;
            continue;
        }
        afterCr_ = c == '\r';
        if (IsLineBreak(c)) {
            ++line_;
            --skipLeft_;
        }
    }
    text.remove_prefix(pos);
    if (skipLeft_ > 0) return;

    if (!sepChecked_) {
        // A first line "sep=X", as Excel writes it, names the delimiter.
        head_.append(text);
        if (!SepLineTold()) return;
        sepChecked_ = true;
        const std::string head = std::exchange(head_, {});
        if (head.size() >= 5 && head.starts_with("sep=") && (head.size() == 5 || IsLineBreak(head[5]))) {
            parser_.emplace(head[4], line_, false);
            parser_->Feed(std::string_view(head).substr(5), ready_);  // its line break is a blank line
            return;
        }
        for (const char delimiter : kCandidates) candidates_.emplace_back(delimiter, line_, afterCr_);
        candidateRecords_.resize(candidates_.size());
        FeedCandidates(head);
        return;
    }
    if (parser_)
        parser_->Feed(text, ready_);
    else
        FeedCandidates(text);
}

// Whether the text so far tells if it starts with a line "sep=X": it does once
// it holds six bytes, or its start is no start of "sep=", or the input ended.
// Never more is waited for, so that a row typed on a terminal comes out at once.
bool RecordReader::SepLineTold() const
{
    constexpr std::string_view sep = "sep=";
    return ended_ || head_.size() >= 6 || !sep.starts_with(std::string_view(head_).substr(0, sep.size()));
}

// Each candidate reads the same text up to each line break, where the choice
// may be made: so it never depends on where a read ended.
void RecordReader::FeedCandidates(std::string_view text)
{
    while (!text.empty() && !parser_) {
        const std::size_t lineBreak = text.find_first_of("\r\n");
        const std::string_view piece = text.substr(0, lineBreak == std::string_view::npos ? text.size() : lineBreak + 1);
        for (std::size_t i = 0; i < candidates_.size(); ++i) candidates_[i].Feed(piece, candidateRecords_[i]);
        text.remove_prefix(piece.size());
        if (lineBreak != std::string_view::npos) Decide(false);
    }
    if (parser_) parser_->Feed(text, ready_);
}

// A candidate that has read the header row splitting it into two fields or
// more wins over those still inside a quote; otherwise every candidate must
// have read it, or the input ended. The most fields win; tab, semicolon, comma
// when tied; a comma when no delimiter splits the header row.
void RecordReader::Decide(bool atEnd)
{
    std::size_t take = candidates_.size() - 1;  // the comma
    std::size_t mostFields = 1;
    bool allRead = true;
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        if (candidateRecords_[i].empty()) {
            allRead = false;
        } else if (const std::size_t fields = candidateRecords_[i].front().Fields.size(); fields > mostFields) {
            take = i;
            mostFields = fields;
        }
    }
    if (mostFields < 2 && !allRead && !atEnd) return;
    parser_.emplace(std::move(candidates_[take]));
    std::move(candidateRecords_[take].begin(), candidateRecords_[take].end(), std::back_inserter(ready_));
    candidates_.clear();  // their records are no longer needed
    candidateRecords_.clear();
}

void RecordReader::FinishInput()
{
    if (parser_) {
        if (auto last = parser_->Finish()) ready_.push_back(std::move(*last));
        return;
    }
    if (candidates_.empty()) return;  // the input ended among the lines to skip
    std::optional<UnclosedQuote> unclosed;
    for (std::size_t i = 0; i < candidates_.size(); ++i) {
        try {
            if (auto last = candidates_[i].Finish()) candidateRecords_[i].push_back(std::move(*last));
        } catch (const UnclosedQuote& error) {
            if (!unclosed) unclosed = error;
        }
    }
    const bool split = std::any_of(candidateRecords_.begin(), candidateRecords_.end(), [](const std::vector<Record>& records) {
        return !records.empty() && records.front().Fields.size() >= 2;
    });
    if (!split && unclosed) throw *unclosed;  // the quote of the only reading that may split the header
    Decide(true);
}

std::optional<Record> RecordReader::Next()
{
    for (;;) {
        if (readyPos_ < ready_.size()) return std::move(ready_[readyPos_++]);
        ready_.clear();
        readyPos_ = 0;
        if (!Advance()) return std::nullopt;
    }
}

char RecordReader::Delimiter()
{
    while (!parser_ && Advance()) {
    }
    return parser_ ? parser_->Delimiter() : ',';
}

std::vector<Record> ReadRecords(std::string_view text)
{
    RecordReader reader(ReadFromText(text));
    std::vector<Record> records;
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
