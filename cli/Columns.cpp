// SPDX-License-Identifier: GPL-3.0-or-later
#include "Columns.h"

#include "Text.h"

namespace cli {
namespace {

// The outer loop walks kColumns, so the result keeps the table's order whatever the order of
// groups. A group listed twice would give its columns twice.
std::vector<Column> ColumnsOf(std::initializer_list<ColumnGroup> groups)
{
    std::vector<Column> columns;
    for (Column i = 0; i < kColumns.size(); ++i)
        for (const ColumnGroup group : groups)
            if (kColumns[i].Group == group) columns.push_back(i);
    return columns;
}

} // namespace

// The index returned is also the cell's place in Row::Cells.
std::optional<Column> FindColumn(std::string_view name)
{
    for (Column i = 0; i < kColumns.size(); ++i)
        if (EqualIgnoringCase(kColumns[i].Name, name)) return i;
    return std::nullopt;
}

// 11 known columns, or 16 with the notch range, before the carried ones.
Schema Schema::Batch(bool withNotchRange, std::vector<std::string> carried)
{
    Schema schema;
    schema.known_ = withNotchRange ? ColumnsOf({ColumnGroup::Input, ColumnGroup::Result, ColumnGroup::NotchRange})
                                   : ColumnsOf({ColumnGroup::Input, ColumnGroup::Result});
    schema.carried_ = std::move(carried);
    return schema;
}

// Leaves carried_ empty, so a sweep's names are the known ones alone: 21, or 26 with the notch
// range.
Schema Schema::Sweep(bool withNotchRange)
{
    Schema schema;
    schema.known_ = withNotchRange ? ColumnsOf({ColumnGroup::SweepFile, ColumnGroup::Input, ColumnGroup::Result,
                                                ColumnGroup::NotchRange, ColumnGroup::Fit, ColumnGroup::NextSweep})
                                   : ColumnsOf({ColumnGroup::SweepFile, ColumnGroup::Input, ColumnGroup::Result,
                                                ColumnGroup::Fit, ColumnGroup::NextSweep});
    return schema;
}

std::vector<std::string> Schema::Names() const
{
    std::vector<std::string> names;
    names.reserve(known_.size() + carried_.size());
    for (const Column column : known_) names.emplace_back(kColumns[column].Name);
    names.insert(names.end(), carried_.begin(), carried_.end());
    return names;
}

// Moves the texts out of row, so its cells must not be read afterwards. Cells of columns outside
// known_ are dropped.
std::vector<std::optional<std::string>> Schema::CellsOf(Row&& row) const
{
    std::vector<std::optional<std::string>> cells;
    cells.reserve(known_.size() + std::max(carried_.size(), row.Carried.size()));
    for (const Column column : known_) cells.push_back(std::move(row.Cells[column]));
    for (std::string& cell : row.Carried) cells.emplace_back(std::move(cell));
    // Pads a short row with empty cells; the max keeps surplus ones from being cut. With 11 known
    // and 3 carried names, 1 carried cell grows 12 to 14, while 5 stay at 16.
    cells.resize(std::max(cells.size(), known_.size() + carried_.size()));
    return cells;
}

} // namespace cli
