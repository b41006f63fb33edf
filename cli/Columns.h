// SPDX-License-Identifier: GPL-3.0-or-later
// Every column the command line writes, named once. Rows, the writer, the
// plot and the tests find a cell by its name: Col("Q_circuit") is checked
// while compiling, so a name that is not here does not build. Adding or
// removing a column is one line of kColumns.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

enum class ColumnGroup : unsigned char {
    SweepFile,   // a sweep row's file
    Input,       // a measurement's texts, as read (and the computed component)
    Result,      // the window's results and its message
    NotchRange,  // with --notch-error
    Fit,         // a sweep's notch as fitted over every point
    NextSweep,   // the sweep to make next, for Q within 1 %
};

struct ColumnSpec {
    std::string_view Name;
    ColumnGroup Group;
};

// In the order they are written.
inline constexpr std::array kColumns{
    ColumnSpec{"sweep", ColumnGroup::SweepFile},
    ColumnSpec{"circuit", ColumnGroup::Input},
    ColumnSpec{"C_pF", ColumnGroup::Input},
    ColumnSpec{"L_uH", ColumnGroup::Input},
    ColumnSpec{"f_kHz", ColumnGroup::Input},
    ColumnSpec{"notch_dB", ColumnGroup::Input},
    ColumnSpec{"Z_ohm", ColumnGroup::Input},
    ColumnSpec{"Q_cap", ColumnGroup::Input},
    ColumnSpec{"Q_circuit", ColumnGroup::Result},
    ColumnSpec{"Q_coil", ColumnGroup::Result},
    ColumnSpec{"error", ColumnGroup::Result},
    ColumnSpec{"message", ColumnGroup::Result},
    ColumnSpec{"Q_circuit_min", ColumnGroup::NotchRange},
    ColumnSpec{"Q_circuit_max", ColumnGroup::NotchRange},
    ColumnSpec{"Q_coil_min", ColumnGroup::NotchRange},
    ColumnSpec{"Q_coil_max", ColumnGroup::NotchRange},
    ColumnSpec{"range_error", ColumnGroup::NotchRange},
    ColumnSpec{"BW_kHz", ColumnGroup::Fit},
    ColumnSpec{"Q_bandwidth", ColumnGroup::Fit},
    ColumnSpec{"Q_bandwidth_uncertainty", ColumnGroup::Fit},
    ColumnSpec{"fit_rms", ColumnGroup::Fit},
    ColumnSpec{"C_fit_pF", ColumnGroup::Fit},
    ColumnSpec{"L_fit_uH", ColumnGroup::Fit},
    ColumnSpec{"next_start_kHz", ColumnGroup::NextSweep},
    ColumnSpec{"next_stop_kHz", ColumnGroup::NextSweep},
    ColumnSpec{"next_points", ColumnGroup::NextSweep},
};

using Column = std::size_t;  // a place in kColumns

consteval Column Col(std::string_view name)
{
    for (Column i = 0; i < kColumns.size(); ++i)
        if (kColumns[i].Name == name) return i;
    throw "no such column";  // not a constant expression: the name does not compile
}

// The column of that name, ignoring ASCII case; nothing when there is none.
std::optional<Column> FindColumn(std::string_view name);

// One output row: a cell per column (nothing: empty, null in JSON), then the
// batch's carried cells, in the order of its carried columns and beyond them
// the fields a row has past its header.
struct Row {
    std::array<std::optional<std::string>, kColumns.size()> Cells;
    std::vector<std::string> Carried;
    bool Failed = false;  // the row, or an end of its notch range, ended in a message

    std::optional<std::string>& operator[](Column column) { return Cells[column]; }
    const std::optional<std::string>& operator[](Column column) const { return Cells[column]; }
};

// The columns of one output: which of kColumns, in their order, then the
// names of the carried ones ("" for a column without a name).
class Schema {
public:
    static Schema Batch(bool withNotchRange, std::vector<std::string> carried = {});
    static Schema Sweep(bool withNotchRange);

    const std::vector<Column>& Known() const { return known_; }
    const std::vector<std::string>& Carried() const { return carried_; }
    std::vector<std::string> Names() const;
    // The row's cells in the order of Names(), and its carried cells beyond the schema's after them.
    std::vector<std::optional<std::string>> CellsOf(Row&& row) const;

private:
    std::vector<Column> known_;
    std::vector<std::string> carried_;
};

} // namespace cli
