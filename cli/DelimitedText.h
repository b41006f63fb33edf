// SPDX-License-Identifier: GPL-3.0-or-later
// Delimited text as spreadsheets export it (RFC 4180), read as it arrives:
// records of fields separated by a tab, a semicolon or a comma, which the
// header row (or a first line "sep=X") tells; fields in double quotes may hold
// the delimiter, line breaks and doubled quotes. UTF-8 with or without a
// byte-order mark, or UTF-16 (either byte order) with one.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct TRecord {
    std::vector<std::string> Fields;  // UTF-8 as given; a non-UTF-8 file's bytes unchanged
    long Line = 0;                    // where the record starts, counted from 1
};

// Reads up to size bytes into buffer; 0 at the end of the input. May throw.
using TReadFunction = std::function<std::size_t(char* buffer, std::size_t size)>;

// A record that cannot be read, at (line, field).
class ERecordError : public std::runtime_error {
public:
    ERecordError(long line, std::size_t field, const char* what) : std::runtime_error(what), Line(line), Field(field) {}
    long Line;
    std::size_t Field;  // counted from 0
};

// A quote opened at (line, field) and never closed.
class EUnclosedQuote : public ERecordError {
public:
    EUnclosedQuote(long line, std::size_t field) : ERecordError(line, field, "a quote opened here is never closed") {}
};

// A record, as it is held in memory, beyond kMaxRecordBytes: no batch has such
// rows, but an endless stream without a line break (or a quote left open) would
// otherwise take all memory.
inline constexpr std::size_t kMaxRecordBytes = std::size_t{16} << 20;
class ERecordTooLong : public ERecordError {
public:
    ERecordTooLong(long line, std::size_t field)
        : ERecordError(line, field, "a row starting here is longer than 16 MiB (a quote never closed?)") {}
};

// The delimiter the header row uses most, outside quotes: tab, semicolon or
// comma (in that order when tied); a comma when it has none of them.
char SniffDelimiter(std::string_view headerRow);

class TRecordReader {
public:
    explicit TRecordReader(TReadFunction read);
    // The next record; nothing at the end. Blank lines are skipped; a line
    // break is LF, CR LF or a lone CR. Throws EUnclosedQuote, ERecordTooLong.
    std::optional<TRecord> Next();
    char Delimiter();  // reads as far as the header row to tell

private:
    void Start();
    bool Fill();  // more decoded text into FText; false at the end
    void Decode(std::string_view bytes);
    void Parse();  // FText from FPos, into FReady

    TReadFunction FRead;
    bool FStarted = false;
    bool FEnd = false;
    enum class TEncoding { enUtf8, enUtf16Le, enUtf16Be } FEncoding = TEncoding::enUtf8;
    std::string FOddByte;          // a UTF-16 code unit split between two reads
    std::optional<char16_t> FHighSurrogate;  // ... or a surrogate pair
    std::string FText;             // decoded, not yet parsed
    std::size_t FPos = 0;
    char FDelimiter = ',';

    // The record being read.
    std::vector<TRecord> FReady;
    std::size_t FReadyPos = 0;
    TRecord FRecord;
    std::string FField;
    enum class TState { stFieldStart, stUnquoted, stQuoted, stQuoteInQuoted } FState = TState::stFieldStart;
    bool FAfterCr = false;    // a CR ended the last line: an LF right after it belongs to it
    bool FAnything = false;   // the record has more than an empty line
    long FLine = 1;
    long FQuoteLine = 0;      // where the open quote is
    std::size_t FQuoteField = 0;
    std::size_t FRecordBytes = 0;  // the fields ended so far in the record, as held
};

// All records of a text; for tests and small inputs.
std::vector<TRecord> ReadRecords(std::string_view text);

// A field as RFC 4180 writes it: quoted (quotes doubled) when it holds the
// delimiter, a quote or a line break.
std::string QuotedField(std::string_view field, char delimiter);
void AppendQuotedField(std::string& out, std::string_view field, char delimiter);

} // namespace cli
