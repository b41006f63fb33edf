// SPDX-License-Identifier: GPL-3.0-or-later
// The results as a table for people, CSV, TSV or JSON (an array of objects),
// written row by row as they are computed. Only the table, which aligns its
// columns, holds its rows until the end.
#pragma once

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class TFormat { fmTable, fmCsv, fmTsv, fmJson };

using TRow = std::vector<std::optional<std::string>>;  // nothing: an empty cell (null in JSON)

// Where the output goes. Write may buffer; Flush hands everything on. Both
// throw EOutput when the output is lost.
class TSink {
public:
    virtual ~TSink() = default;
    virtual void Write(std::string_view text) = 0;
    virtual void Flush() = 0;
};

// A lost output; what() is the reason ("No space left on device").
class EOutput : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TStringSink : public TSink {
public:
    void Write(std::string_view text) override { Text.append(text); }
    void Flush() override {}
    std::string Text;
};

class TRowWriter {
public:
    // Any columns; every row has as many cells. The header goes out at once.
    TRowWriter(TSink& sink, TFormat format, std::vector<std::string> columns);
    void Write(const TRow& row);
    void Finish();  // the table, or the end of the JSON array; then flushes

private:
    void WriteDelimited(char delimiter, const std::vector<std::string>& cells);
    void HoldForTable(const std::vector<std::string_view>& cells);
    void WriteTable();

    TSink& FSink;
    TFormat FFormat;
    std::vector<std::string> FColumns;
    std::vector<std::string> FJsonKeys;  // the column names, encoded once
    std::vector<std::string> FTableLines;  // header and rows as shown
    std::vector<std::size_t> FWidths;
    bool FFirstRow = true;
    std::string FLine;
};

// All rows at once into a stream.
void WriteResults(std::ostream& out, TFormat format, const std::vector<std::string>& columns,
                  const std::vector<TRow>& rows);

} // namespace cli
