// SPDX-License-Identifier: GPL-3.0-or-later
// The results as a table for people, CSV, TSV or JSON (an array of objects).
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace cli {

enum class TFormat { fmTable, fmCsv, fmTsv, fmJson };

using TRow = std::vector<std::optional<std::string>>;  // nothing: an empty cell (null in JSON)

void WriteResults(std::ostream& out, TFormat format, const std::vector<std::string>& columns,
                  const std::vector<TRow>& rows);

} // namespace cli
