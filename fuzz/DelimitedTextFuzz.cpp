// SPDX-License-Identifier: GPL-3.0-or-later
// The delimited-text reader on any bytes: records written by the writer read
// back identical, any text reads the same whether it arrives whole or a few
// bytes at a time, and every field it gives is UTF-8.
#include "DelimitedText.h"
#include "Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Records = std::vector<std::vector<std::string>>;

// The records, or where reading them stopped, as one comparable value.
struct Reading {
    Records Records;
    std::vector<long> Lines;
    long QuoteLine = 0;
    std::size_t QuoteField = 0;
    bool operator==(const Reading&) const = default;
};

Reading Read(std::string_view text, std::size_t readSize, long skipLines = 0)
{
    cli::RecordReader reader([&](char* buffer, std::size_t size) {
        const std::size_t n = std::min({size, readSize, text.size()});
        std::memcpy(buffer, text.data(), n);
        text.remove_prefix(n);
        return n;
    }, skipLines);
    Reading reading;
    try {
        while (auto record = reader.Next()) {
            for (const std::string& field : record->Fields)
                if (!cli::IsValidUtf8(field)) std::abort();
            reading.Records.push_back(std::move(record->Fields));
            reading.Lines.push_back(record->Line);
        }
    } catch (const cli::RecordError& error) {
        reading.QuoteLine = error.Line;
        reading.QuoteField = error.Field;
    }
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    constexpr char kDelimiters[] = {',', ';', '\t'};
    const char delimiter = kDelimiters[data[0] % 3];
    const std::size_t readSize = data[1] % 7 + 1;
    const long skipLines = data[1] / 7 % 3;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);

    // Any text: whole or in pieces, the same records, lines and errors.
    if (!(Read(rest, readSize, skipLines) == Read(rest, 1 << 16, skipLines))) std::abort();

    // Records from the bytes (0x1E ends a record, 0x1F a field; what is not
    // UTF-8 made U+FFFD) under a header that names the delimiter, written and
    // read back.
    Records records{{"a", "b", "c"}};
    records.emplace_back(1);
    for (const char c : cli::ValidUtf8(rest)) {
        if (c == '\x1e')
            records.emplace_back(1);
        else if (c == '\x1f')
            records.back().emplace_back();
        else
            records.back().back() += c;
    }
    std::string text;
    for (const auto& record : records) {
        for (std::size_t i = 0; i < record.size(); ++i)
            text += (i ? std::string(1, delimiter) : "") + cli::QuotedField(record[i], delimiter);
        text += "\r\n";
    }
    // A record of one empty field is a blank line, which reading skips.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [](const auto& r) { return r.size() == 1 && r[0].empty(); }),
                  records.end());
    if (Read(text, readSize).Records != records) std::abort();
    return 0;
}
