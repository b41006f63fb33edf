// SPDX-License-Identifier: GPL-3.0-or-later
// Delimited text as spreadsheets export it (RFC 4180), read as it arrives:
// records of fields separated by a tab, a semicolon or a comma, which the
// header row (or a first line "sep=X") tells; fields in double quotes may hold
// the delimiter, line breaks and doubled quotes. The header row is read by the
// same state machine as every row, so quotes mean the same in both.
//
// The text is UTF-8 with or without a byte-order mark, UTF-16 (either byte
// order) with one, or else Windows-1252: a text without a byte-order mark is
// UTF-8 when its first byte beyond ASCII starts a UTF-8 sequence, Windows-1252
// when it does not. Every field comes out as valid UTF-8 (U+FFFD for what is
// not UTF-8 in a UTF-8 text, or not UTF-16 in a UTF-16 one).
#pragma once

#include "Text.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Record {
    std::vector<std::string> Fields;  // UTF-8
    long Line = 0;                    // where the record starts, counted from 1
};

// A record that cannot be read, at (line, field).
class RecordError : public std::runtime_error {
public:
    RecordError(long line, std::size_t field, const char* what) : std::runtime_error(what), Line(line), Field(field) {}
    long Line;
    std::size_t Field;  // counted from 0
};

// A quote opened at (line, field) and never closed.
class UnclosedQuote : public RecordError {
public:
    UnclosedQuote(long line, std::size_t field) : RecordError(line, field, "a quote opened here is never closed") {}
};

// A record whose text, as read (fields, delimiters and quotes, in UTF-8; not
// the line break that ends it), is longer than kMaxRecordBytes, or that has
// more than kMaxRecordFields fields: no batch has such rows, but an endless
// stream without a line break (or a quote left open) would otherwise take all
// memory. The field limit bounds what a row of delimiters alone holds: each
// field costs a std::string (32 bytes) however short its text.
inline constexpr std::size_t kMaxRecordBytes = std::size_t{16} << 20;
inline constexpr std::size_t kMaxRecordFields = std::size_t{1} << 21;  // 2,097,152: a header of a million columns is read
class RecordTooLong : public RecordError {
public:
    RecordTooLong(long line, std::size_t field)
        : RecordError(line, field, "a row starting here is longer than 16 MiB (a quote never closed?)") {}
};
class RecordTooWide : public RecordError {
public:
    RecordTooWide(long line, std::size_t field)
        : RecordError(line, field, "a row starting here has more than 2097152 fields") {}
};

enum class TextEncoding : unsigned char { Utf8, Windows1252, Utf16Le, Utf16Be };

// Bytes to UTF-8 text, in pieces as they are read.
class Decoder {
public:
    void Decode(std::string_view bytes, std::string& out);
    void Finish(std::string& out);  // the end of the input: what is held back
    // Utf8 until the text shows otherwise.
    TextEncoding Encoding() const { return encoding_.value_or(TextEncoding::Utf8); }

private:
    void DecodeUtf8(std::string_view bytes, std::string& out, bool atEnd);
    void DecodeUtf16(std::string_view bytes, std::string& out);

    bool started_ = false;
    std::string held_;  // bytes not yet decoded: the byte-order mark being read, a sequence cut by a read
    std::optional<TextEncoding> encoding_;  // nothing: no byte beyond ASCII yet
    std::optional<char16_t> highSurrogate_;
};

// One record after another from text: the state machine of RFC 4180 with one delimiter.
class RecordParser {
public:
    RecordParser(char delimiter, long firstLine, bool afterCr);
    // Appends the records the text ends. Throws RecordTooLong, RecordTooWide.
    void Feed(std::string_view text, std::vector<Record>& ended);
    // The record the input ends without a line break; the parser is done then.
    // Throws UnclosedQuote.
    std::optional<Record> Finish();
    char Delimiter() const { return delimiter_; }
    bool InQuotes() const { return state_ == State::Quoted; }

private:
    void EndField();
    void EndRecord(std::vector<Record>& ended);

    char delimiter_;
    Record record_;
    std::string field_;
    enum class State : unsigned char { FieldStart, Unquoted, Quoted, QuoteInQuoted } state_ = State::FieldStart;
    bool afterCr_;            // a CR ended the last line: an LF right after it belongs to it
    bool anything_ = false;   // the record has more than an empty line
    long line_;
    long quoteLine_ = 0;      // where the open quote is
    std::size_t quoteField_ = 0;
    std::size_t recordBytes_ = 0;  // the record's text read before the current piece
};

class RecordReader {
public:
    // skipLines: lines (whatever they hold) before the header row, not read as records.
    explicit RecordReader(ReadFunction read, long skipLines = 0);
    // The next record; nothing at the end. Blank lines are skipped; a line
    // break is LF, CR LF or a lone CR. Throws UnclosedQuote, RecordTooLong, RecordTooWide.
    std::optional<Record> Next();
    // Reads as far as the header row to tell. Without a "sep=X" line: of tab,
    // semicolon and comma, the one that splits the header row into the most
    // fields (tab, then semicolon, then comma when tied; a comma when none
    // splits it). A quote that keeps a line break in a header name keeps
    // that delimiter in the running only until another splits the header row.
    char Delimiter();
    TextEncoding Encoding() const { return decoder_.Encoding(); }

private:
    bool Advance();  // reads and handles one piece of input; false at the end
    bool SepLineTold() const;
    void Handle(std::string_view text);
    void FeedCandidates(std::string_view text);
    void Decide(bool atEnd);
    void FinishInput();

    ReadFunction read_;
    Decoder decoder_;
    bool ended_ = false;
    long skipLeft_;
    long line_ = 1;
    bool afterCr_ = false;
    bool sepChecked_ = false;
    std::string head_;  // the text before the "sep=X" check can tell
    // Until the header row tells the delimiter: one parser for each candidate.
    std::vector<RecordParser> candidates_;
    std::vector<std::vector<Record>> candidateRecords_;
    std::optional<RecordParser> parser_;
    std::vector<Record> ready_;
    std::size_t readyPos_ = 0;
    std::string text_;
};

// All records of a text; for tests and small inputs.
std::vector<Record> ReadRecords(std::string_view text);

// A field as RFC 4180 writes it: quoted (quotes doubled) when it holds the
// delimiter, a quote or a line break.
std::string QuotedField(std::string_view field, char delimiter);
void AppendQuotedField(std::string& out, std::string_view field, char delimiter);

} // namespace cli
