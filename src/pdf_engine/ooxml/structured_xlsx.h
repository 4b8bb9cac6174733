#pragma once
// A workbook of the tables the page found: one sheet per table, the first row
// styled as a header, numbers stored as numbers and everything else as inline
// text, columns as wide as their longest text (12 to 52 characters).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "payload/records/export.h"

namespace rz::engine {

// Writes the workbook and returns the number of sheets (1 for an empty list,
// which gives a sheet "Page 1" saying "(No tabular text found)").
std::uint32_t write_structured_xlsx(const std::vector<payload::XlsxSheetInput>& sheets,
                                    const std::string& output_path);

// `name` without the characters Excel refuses in sheet names (* / : ? [ \ ]),
// cut to `limit` characters.
std::string sanitize_sheet_name(std::string_view name, std::size_t limit);

// The text an XML reader gets back from `name` written as an attribute:
// characters XML cannot hold left out (invalid UTF-8 read as U+FFFD), tabs
// and line ends read as one space each.
std::string sheet_name_as_read(std::string_view name);

// The names the sheets get: as read back, sanitized, without apostrophes at either end,
// "Page N" when nothing is left, and made unique ignoring case by " (2)",
// " (3)" ... within 31 characters.
std::vector<std::string> workbook_sheet_names(const std::vector<payload::XlsxSheetInput>& sheets);

// The number a cell of a later row holds, as it is written into the sheet,
// or none when the cell is text.
std::optional<std::string> spreadsheet_number(std::string_view cell);

// Column letters of a 1-based column: A ... Z, AA ...
std::string column_letters(std::size_t column);

std::vector<std::size_t> default_column_widths(std::size_t count);

}  // namespace rz::engine
