// SPDX-License-Identifier: GPL-3.0-or-later
#include "Output.h"

#include "DelimitedText.h"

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

void WriteDelimited(std::ostream& out, char delimiter, const std::vector<std::string>& columns,
                    const std::vector<TRow>& rows)
{
    const auto line = [&](const auto& cells, auto text) {
        for (std::size_t i = 0; i < cells.size(); ++i) out << (i ? std::string(1, delimiter) : "") << QuotedField(text(cells[i]), delimiter);
        out << "\r\n";  // RFC 4180
    };
    line(columns, [](const std::string& name) { return name; });
    for (const TRow& row : rows) line(row, [](const std::optional<std::string>& cell) { return cell.value_or(""); });
}

void WriteTable(std::ostream& out, const std::vector<std::string>& columns, const std::vector<TRow>& rows)
{
    std::vector<std::size_t> widths;
    for (const std::string& name : columns) widths.push_back(DisplayWidth(name));
    for (const TRow& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], DisplayWidth(row[i].value_or("")));
    const auto line = [&](const auto& cells, auto text) {
        std::string printed;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::string cell = text(cells[i]);
            printed += cell;
            if (i + 1 < cells.size()) printed.append(widths[i] - DisplayWidth(cell) + 2, ' ');
        }
        printed.erase(printed.find_last_not_of(' ') + 1);
        out << printed << '\n';
    };
    line(columns, [](const std::string& name) { return name; });
    for (const TRow& row : rows) line(row, [](const std::optional<std::string>& cell) { return cell.value_or(""); });
}

void WriteJson(std::ostream& out, const std::vector<std::string>& columns, const std::vector<TRow>& rows)
{
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const TRow& row : rows) {
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (std::size_t i = 0; i < columns.size(); ++i) object[columns[i]] = row[i] ? nlohmann::ordered_json(*row[i]) : nullptr;
        array.push_back(std::move(object));
    }
    // A pasted text need not be valid UTF-8: such bytes are written as U+FFFD.
    out << array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

} // namespace

void WriteResults(std::ostream& out, TFormat format, const std::vector<std::string>& columns,
                  const std::vector<TRow>& rows)
{
    switch (format) {
    case TFormat::fmTable: WriteTable(out, columns, rows); break;
    case TFormat::fmCsv: WriteDelimited(out, ',', columns, rows); break;
    case TFormat::fmTsv: WriteDelimited(out, '\t', columns, rows); break;
    case TFormat::fmJson: WriteJson(out, columns, rows); break;
    }
}

} // namespace cli
