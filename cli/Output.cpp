// SPDX-License-Identifier: GPL-3.0-or-later
#include "Output.h"

#include "DelimitedText.h"
#include "Printable.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace cli {
namespace {

// Characters, not bytes: a column of German messages lines up.
std::size_t DisplayWidth(const std::string& text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A JSON string; a pasted text need not be valid UTF-8: such bytes are written as U+FFFD.
std::string JsonString(const std::string& text)
{
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

TRowWriter::TRowWriter(TSink& sink, TFormat format, std::vector<std::string> columns)
    : FSink(sink), FFormat(format), FColumns(std::move(columns))
{
    switch (FFormat) {
    case TFormat::fmCsv: WriteDelimited(',', FColumns); break;
    case TFormat::fmTsv: WriteDelimited('\t', FColumns); break;
    case TFormat::fmJson:
        for (const std::string& name : FColumns) FJsonKeys.push_back("    " + JsonString(name) + ": ");
        FSink.Write("[");
        break;
    case TFormat::fmTable: break;
    }
}

void TRowWriter::WriteDelimited(char delimiter, const std::vector<std::string>& cells)
{
    FLine.clear();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) FLine += delimiter;
        FLine += QuotedField(cells[i], delimiter);
    }
    FLine += "\r\n";  // RFC 4180
    FSink.Write(FLine);
}

void TRowWriter::Write(const TRow& row)
{
    switch (FFormat) {
    case TFormat::fmCsv:
    case TFormat::fmTsv: {
        std::vector<std::string> cells;
        cells.reserve(row.size());
        for (const auto& cell : row) cells.push_back(cell.value_or(""));
        WriteDelimited(FFormat == TFormat::fmCsv ? ',' : '\t', cells);
        break;
    }
    case TFormat::fmJson:
        FLine = FFirstRow ? "\n  {\n" : ",\n  {\n";
        for (std::size_t i = 0; i < row.size(); ++i) {
            FLine += FJsonKeys[i];
            FLine += row[i] ? JsonString(*row[i]) : "null";
            FLine += i + 1 < row.size() ? ",\n" : "\n";
        }
        FLine += "  }";
        FSink.Write(FLine);
        break;
    case TFormat::fmTable: FTableRows.push_back(row); break;
    }
    FFirstRow = false;
}

void TRowWriter::WriteTable()
{
    // For people: control characters a cell holds are shown, not obeyed.
    const auto printable = [](const std::vector<std::string>& cells) {
        std::vector<std::string> shown;
        for (const std::string& cell : cells) shown.push_back(Printable(cell));
        return shown;
    };
    std::vector<std::vector<std::string>> lines{printable(FColumns)};
    for (const TRow& row : FTableRows) {
        std::vector<std::string> cells;
        for (const auto& cell : row) cells.push_back(cell.value_or(""));
        lines.push_back(printable(cells));
    }
    FTableRows.clear();
    std::vector<std::size_t> widths(FColumns.size());
    for (const auto& line : lines)
        for (std::size_t i = 0; i < line.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(line[i]));
    for (const auto& line : lines) {
        std::string printed;
        for (std::size_t i = 0; i < line.size(); ++i) {
            printed += line[i];
            if (i + 1 < line.size()) printed.append(widths[i] - DisplayWidth(line[i]) + 2, ' ');
        }
        printed.erase(printed.find_last_not_of(' ') + 1);
        FSink.Write(printed + '\n');
    }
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
