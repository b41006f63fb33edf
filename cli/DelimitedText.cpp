// SPDX-License-Identifier: GPL-3.0-or-later
#include "DelimitedText.h"

#include <array>

namespace cli {

char SniffDelimiter(std::string_view text)
{
    constexpr std::array<char, 3> kCandidates = {'\t', ';', ','};
    std::array<int, 3> counts{};
    bool quoted = false;
    for (const char c : text) {
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) break;  // the header row only
        for (std::size_t i = 0; i < kCandidates.size(); ++i) counts[i] += !quoted && c == kCandidates[i];
    }
    std::size_t best = 2;  // a comma by default
    for (std::size_t i = 0; i < kCandidates.size(); ++i)
        if (counts[i] > counts[best] || (counts[i] == counts[best] && counts[i] > 0 && i < best)) best = i;
    return kCandidates[best];
}

std::vector<TRecord> ReadRecords(std::string_view text, char delimiter)
{
    std::vector<TRecord> records;
    TRecord record;
    std::string field;
    bool quoted = false;
    bool fieldWasQuoted = false;
    bool anything = false;  // the current record has content beyond an empty line
    long line = 1;
    record.Line = 1;
    const auto endField = [&] {
        record.Fields.push_back(std::move(field));
        field.clear();
        fieldWasQuoted = false;
    };
    const auto endRecord = [&] {
        endField();
        if (anything) records.push_back(std::move(record));
        record = TRecord{};
        anything = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == '"' && field.empty() && !fieldWasQuoted) {
            quoted = fieldWasQuoted = anything = true;
        } else if (c == delimiter) {
            endField();
            anything = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRecord();
            record.Line = ++line;
        } else {
            field += c;
            anything = true;
        }
    }
    endRecord();
    return records;
}

std::string QuotedField(std::string_view field, char delimiter)
{
    if (field.find_first_of(std::string{delimiter, '"', '\n', '\r'}) == std::string_view::npos) return std::string(field);
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

} // namespace cli
