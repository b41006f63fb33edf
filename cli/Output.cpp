// SPDX-License-Identifier: GPL-3.0-or-later
#include "Output.h"

#include "DelimitedText.h"
#include "Printable.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace cli {
namespace {

// Characters, not bytes: a column of German messages lines up.
constexpr char kTableCellEnd = '\x1f';

std::size_t DisplayWidth(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A JSON string; a pasted text need not be valid UTF-8: such bytes are written as U+FFFD.
void AppendJsonString(std::string& out, const std::string& text)
{
    // Printable ASCII other than the quote and the backslash needs no escape.
    // Every number and token a row holds is such a text: the library is left for the others.
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
    if (plain) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

TRowWriter::TRowWriter(TSink& sink, TFormat format, std::vector<std::string> columns)
    : FSink(sink), FFormat(format), FColumns(std::move(columns))
{
    switch (FFormat) {
    case TFormat::fmCsv: WriteDelimited(',', FColumns); break;
    case TFormat::fmTsv: WriteDelimited('\t', FColumns); break;
    case TFormat::fmJson:
        for (const std::string& name : FColumns) {
            std::string key = "    ";
            AppendJsonString(key, name);
            FJsonKeys.push_back(key + ": ");
        }
        FSink.Write("[");
        break;
    case TFormat::fmTable:
        FWidths.assign(FColumns.size(), 0);
        HoldForTable(std::vector<std::string_view>(FColumns.begin(), FColumns.end()));
        break;
    }
}

void TRowWriter::WriteDelimited(char delimiter, const std::vector<std::string>& cells)
{
    FLine.clear();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) FLine += delimiter;
        AppendQuotedField(FLine, cells[i], delimiter);
    }
    FLine += "\r\n";  // RFC 4180
    FSink.Write(FLine);
}

void TRowWriter::Write(const TRow& row)
{
    switch (FFormat) {
    case TFormat::fmCsv:
    case TFormat::fmTsv: {
        const char delimiter = FFormat == TFormat::fmCsv ? ',' : '\t';
        FLine.clear();
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) FLine += delimiter;
            if (row[i]) AppendQuotedField(FLine, *row[i], delimiter);
        }
        FLine += "\r\n";
        FSink.Write(FLine);
        break;
    }
    case TFormat::fmJson:
        FLine = FFirstRow ? "\n  {\n" : ",\n  {\n";
        for (std::size_t i = 0; i < row.size(); ++i) {
            FLine += FJsonKeys[i];
            if (row[i])
                AppendJsonString(FLine, *row[i]);
            else
                FLine += "null";
            FLine += i + 1 < row.size() ? ",\n" : "\n";
        }
        FLine += "  }";
        FSink.Write(FLine);
        break;
    case TFormat::fmTable: {
        std::vector<std::string_view> cells;
        for (const auto& cell : row) cells.emplace_back(cell ? std::string_view(*cell) : std::string_view());
        HoldForTable(cells);
        break;
    }
    }
    FFirstRow = false;
}

// For people: control characters a cell holds are shown, not obeyed. A row is
// held as one text, its cells apart by a control character that no shown text holds.
void TRowWriter::HoldForTable(const std::vector<std::string_view>& cells)
{
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string shown = Printable(cells[i]);
        FWidths[i] = std::max(FWidths[i], DisplayWidth(shown));
        if (i) line += kTableCellEnd;
        line += shown;
    }
    FTableLines.push_back(std::move(line));
}

void TRowWriter::WriteTable()
{
    for (const std::string& line : FTableLines) {
        std::string printed;
        std::size_t column = 0;
        for (std::size_t start = 0;; ++column) {
            const std::size_t end = std::min(line.find(kTableCellEnd, start), line.size());
            const std::string_view cell(line.data() + start, end - start);
            printed += cell;
            if (end == line.size()) break;
            printed.append(FWidths[column] - DisplayWidth(cell) + 2, ' ');
            start = end + 1;
        }
        printed.erase(printed.find_last_not_of(' ') + 1);
        printed += '\n';
        FSink.Write(printed);
    }
    FTableLines.clear();
}

void TRowWriter::Finish()
{
    if (FFormat == TFormat::fmTable) WriteTable();
    if (FFormat == TFormat::fmJson) FSink.Write(FFirstRow ? "]\n" : "\n]\n");
    FSink.Flush();
}

void WriteResults(std::ostream& out, TFormat format, const std::vector<std::string>& columns,
                  const std::vector<TRow>& rows)
{
    TStringSink sink;
    TRowWriter writer(sink, format, columns);
    for (const TRow& row : rows) writer.Write(row);
    writer.Finish();
    out << sink.Text;
}

} // namespace cli
