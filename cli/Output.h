// SPDX-License-Identifier: GPL-3.0-or-later
// The results as a table for people, CSV, TSV or JSON (an array of objects),
// written row by row as they are computed. Only the table, which aligns its
// columns, holds its rows until the end: in memory up to kTableHeldBytes, the
// rest in a temporary file, so that a batch of any length is written in
// bounded memory. Everything written is UTF-8: a byte that is not becomes U+FFFD.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class OutputFormat : unsigned char { Table, Csv, Tsv, Json };

using Cells = std::vector<std::optional<std::string>>;  // nothing: an empty cell (null in JSON)

// Where the output goes. Write may buffer; Flush hands everything on. Both
// throw OutputError when the output is lost.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(std::string_view text) = 0;
    virtual void Flush() = 0;
};

// A lost output; what() is the reason ("No space left on device").
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StringSink : public Sink {
public:
    void Write(std::string_view text) override { Text.append(text); }
    void Flush() override {}
    std::string Text;
};

// The table's rows as shown, held in memory before they go to a temporary
// file: 64 MiB holds about a million rows of a batch's usual width.
inline constexpr std::size_t kTableHeldBytes = std::size_t{64} << 20;

class RowWriter {
public:
    // The column names ("" for a column without a name). The header goes out
    // at once, except for the table, which holds up to tableHeldBytes of its
    // rows in memory (a row longer than that alone) and spills the rest.
    RowWriter(Sink& sink, OutputFormat format, std::vector<std::string> columns,
              std::size_t tableHeldBytes = kTableHeldBytes);
    // A row has a cell per column, and may have more: cells without a column
    // name, which csv and tsv write after the others, the table under an empty
    // header, and JSON, with the cells of the columns without a name, as the
    // array "" at the end of the object.
    void Write(const Cells& row);
    // The table, or the end of the JSON array; then flushes. Also when the input
    // fails part-way: the rows written so far stay whole and JSON stays valid.
    void Finish();

private:
    void WriteDelimited(char delimiter, const Cells& cells);
    void HoldForTable(const Cells& cells);
    void SpillTable();
    void WriteTableRows(std::string_view rows);
    void WriteTable();

    Sink& sink_;
    OutputFormat format_;
    std::vector<std::string> columns_;
    std::vector<std::string> jsonKeys_;  // the named columns' keys, encoded once ("" for the others)
    // Header and rows as shown, each row's cells apart by kCellSeparator and
    // the row ended by a line break (neither is in a shown cell).
    std::string tableRows_;
    std::size_t tableHeldBytes_;
    struct CloseFile {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    std::unique_ptr<std::FILE, CloseFile> spilled_;  // the rows before tableRows_, when there were too many
    std::vector<std::size_t> widths_;
    bool firstRow_ = true;
    bool finished_ = false;
    std::string line_;
};

// All rows at once into a stream.
void WriteResults(std::ostream& out, OutputFormat format, const std::vector<std::string>& columns,
                  const std::vector<Cells>& rows);

} // namespace cli
