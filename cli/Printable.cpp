// SPDX-License-Identifier: GPL-3.0-or-later
#include "Printable.h"

#include <utf8cpp/utf8.h>

#include <cstdio>
#include <iterator>

namespace cli {

std::string Printable(std::string_view text)
{
    std::string valid;
    valid.reserve(text.size());
    utf8::replace_invalid(text.begin(), text.end(), std::back_inserter(valid));
    std::string printable;
    printable.reserve(valid.size());
    for (auto it = valid.begin(); it != valid.end();) {
        const auto start = it;
        const char32_t c = utf8::unchecked::next(it);
        char escape[8];
        if (c == '\t') {
            printable += "\\t";
        } else if (c == '\n') {
            printable += "\\n";
        } else if (c == '\r') {
            printable += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(c));
            printable += escape;
        } else if (c >= 0x80 && c < 0xA0) {
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            printable += escape;
        } else {
            printable.append(start, it);
        }
    }
    return printable;
}

} // namespace cli
