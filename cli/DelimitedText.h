// SPDX-License-Identifier: GPL-3.0-or-later
// Delimited text as spreadsheets export it (RFC 4180): records of fields,
// separated by a tab, a semicolon or a comma, which the header row tells;
// fields in double quotes may hold the delimiter, line breaks and doubled quotes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct TRecord {
    std::vector<std::string> Fields;
    long Line = 0;  // where the record starts, counted from 1
};

// The delimiter the header row uses most, outside quotes: tab, semicolon or
// comma (in that order when tied); a comma when it has none of them.
char SniffDelimiter(std::string_view text);

// All records of the text. Blank lines are skipped. A quote left open runs to
// the end of the text.
std::vector<TRecord> ReadRecords(std::string_view text, char delimiter);

// A field as RFC 4180 writes it: quoted (quotes doubled) when it holds the
// delimiter, a quote or a line break.
std::string QuotedField(std::string_view field, char delimiter);

} // namespace cli
