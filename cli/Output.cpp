// SPDX-License-Identifier: GPL-3.0-or-later
#include "Output.h"

#include "DelimitedText.h"
#include "Printable.h"
#include "Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace cli {
namespace {

bool IsPlainAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; });
}

// A JSON string; a text that is not UTF-8 gets U+FFFD for such bytes.
void AppendJsonString(std::string& out, const std::string& text)
{
    // Printable ASCII other than the quote and the backslash needs no escape.
    // Every number and token a row holds is such a text: the library is left for the others.
    if (IsPlainAscii(text)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A CSV or TSV field, in UTF-8.
void AppendField(std::string& out, std::string_view field, char delimiter)
{
    const bool ascii = std::all_of(field.begin(), field.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii || IsValidUtf8(field))
        AppendQuotedField(out, field, delimiter);
    else
        AppendQuotedField(out, ValidUtf8(field), delimiter);
}

// Between two cells of a held table row: a control character, which a shown
// cell never holds (Printable writes them as escapes).
constexpr char kCellSeparator = '\x1f';
constexpr std::size_t kSpillReadBytes = std::size_t{1} << 20;  // read back a megabyte at a time

OutputError TableFileError(int error)
{
    return OutputError(std::string("the table's temporary file: ") + std::strerror(error));
}

} // namespace

RowWriter::RowWriter(Sink& sink, OutputFormat format, std::vector<std::string> columns, std::size_t tableHeldBytes)
    : sink_(sink), format_(format), columns_(std::move(columns)), tableHeldBytes_(tableHeldBytes)
{
    Cells header(columns_.begin(), columns_.end());
    switch (format_) {
    case OutputFormat::Csv: WriteDelimited(',', header); break;
    case OutputFormat::Tsv: WriteDelimited('\t', header); break;
    case OutputFormat::Json:
        for (const std::string& name : columns_) {
            std::string key;
            if (!name.empty()) {
                key = "    ";
                AppendJsonString(key, name);
                key += ": ";
            }
            jsonKeys_.push_back(std::move(key));
        }
        sink_.Write("[");
        break;
    case OutputFormat::Table: HoldForTable(header); break;
    }
}

void RowWriter::WriteDelimited(char delimiter, const Cells& cells)
{
    line_.clear();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) line_ += delimiter;
        if (cells[i]) AppendField(line_, *cells[i], delimiter);
    }
    line_ += "\r\n";  // RFC 4180
    sink_.Write(line_);
}

void RowWriter::Write(const Cells& row)
{
    switch (format_) {
    case OutputFormat::Csv: WriteDelimited(',', row); break;
    case OutputFormat::Tsv: WriteDelimited('\t', row); break;
    case OutputFormat::Json: {
        line_ = firstRow_ ? "\n  {\n" : ",\n  {\n";
        std::string unnamed;
        bool first = true;
        for (std::size_t i = 0; i < row.size(); ++i) {
            std::string& out = i < jsonKeys_.size() && !jsonKeys_[i].empty() ? line_ : unnamed;
            if (&out == &unnamed) {
                unnamed += unnamed.empty() ? "[" : ", ";
            } else {
                if (!first) line_ += ",\n";
                line_ += jsonKeys_[i];
                first = false;
            }
            if (row[i])
                AppendJsonString(out, *row[i]);
            else
                out += "null";
        }
        if (!unnamed.empty()) line_ += std::string(first ? "" : ",\n") + "    \"\": " + unnamed + "]";
        line_ += "\n  }";
        sink_.Write(line_);
        break;
    }
    case OutputFormat::Table: HoldForTable(row); break;
    }
    firstRow_ = false;
}

// For people: control characters a cell holds are shown, not obeyed.
void RowWriter::HoldForTable(const Cells& cells)
{
    if (widths_.size() < cells.size()) widths_.resize(cells.size(), 0);
    line_.clear();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const std::string shown = cells[i] ? Printable(*cells[i]) : std::string();
        widths_[i] = std::max(widths_[i], DisplayWidth(shown));
        if (i) line_ += kCellSeparator;
        line_ += shown;
    }
    line_ += '\n';
    // Spilled before the bound is passed, so that the held text never grows
    // (and is never copied to a larger buffer) beyond it.
    if (!tableRows_.empty() && tableRows_.size() + line_.size() > tableHeldBytes_) SpillTable();
    tableRows_ += line_;
}

void RowWriter::SpillTable()
{
    errno = 0;
    if (!spilled_) spilled_.reset(std::tmpfile());
    if (!spilled_) throw TableFileError(errno ? errno : EIO);
    errno = 0;
    if (std::fwrite(tableRows_.data(), 1, tableRows_.size(), spilled_.get()) != tableRows_.size())
        throw TableFileError(errno ? errno : ENOSPC);
    tableRows_.clear();
}

// Whole held rows, each a line of the table.
void RowWriter::WriteTableRows(std::string_view rows)
{
    std::string printed;
    while (!rows.empty()) {
        const std::size_t end = rows.find('\n');
        std::string_view row = rows.substr(0, end);
        rows.remove_prefix(end + 1);
        printed.clear();
        for (std::size_t i = 0;; ++i) {
            const std::size_t cellEnd = row.find(kCellSeparator);
            const std::string_view cell = row.substr(0, cellEnd);
            printed += cell;
            if (cellEnd == std::string_view::npos) break;
            printed.append(widths_[i] - DisplayWidth(cell) + 2, ' ');
            row.remove_prefix(cellEnd + 1);
        }
        printed.erase(printed.find_last_not_of(' ') + 1);
        printed += '\n';
        sink_.Write(printed);
    }
}

void RowWriter::WriteTable()
{
    if (spilled_) {
        std::FILE* file = spilled_.get();
        errno = 0;
        if (std::fflush(file) != 0 || std::fseek(file, 0, SEEK_SET) != 0) throw TableFileError(errno ? errno : EIO);
        std::string buffer(kSpillReadBytes, '\0');
        std::string rest;  // a row cut by the end of a read
        for (;;) {
            const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file);
            if (got == 0) break;
            rest.append(buffer, 0, got);
            const std::size_t whole = rest.rfind('\n') + 1;  // 0 when no row ends in it yet
            WriteTableRows(std::string_view(rest).substr(0, whole));
            rest.erase(0, whole);
        }
        if (std::ferror(file)) throw TableFileError(errno ? errno : EIO);
        spilled_.reset();
    }
    WriteTableRows(tableRows_);
    tableRows_.clear();
}

void RowWriter::Finish()
{
    if (finished_) return;
    finished_ = true;
    if (format_ == OutputFormat::Table) WriteTable();
    if (format_ == OutputFormat::Json) sink_.Write(firstRow_ ? "]\n" : "\n]\n");
    sink_.Flush();
}

void WriteResults(std::ostream& out, OutputFormat format, const std::vector<std::string>& columns,
                  const std::vector<Cells>& rows)
{
    StringSink sink;
    RowWriter writer(sink, format, columns);
    for (const Cells& row : rows) writer.Write(row);
    writer.Finish();
    out << sink.Text;
}

} // namespace cli
