#pragma once
// The text of Word, Excel and PowerPoint packages, for the text-only PDF that
// stands in for a document no office program could convert.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rz::engine {

// All parts read from one package together may not pass this many bytes
// uncompressed; counted while reading, so nothing larger is ever held.
inline constexpr std::uint64_t kOfficeTextPartLimit = std::uint64_t{128} << 20;

// Page texts of a package: `kind` is "docx" (word/document.xml, paginated),
// "xlsx" (xl/sharedStrings.xml, paginated) or "pptx" (each slide part with
// text, in slide-number order, one page each); any other kind reads nothing.
// A package without such text gives the one page "Converted file: <name>".
// Errors: EngineError::io when the file cannot be opened or a part is not
// UTF-8; EngineError::zip for a file that is not a ZIP archive, and
// "<part> is larger than 128 MiB" past the limit above.
std::vector<std::string> read_office_text(const std::string& path, std::string_view kind);

// Plain text of XML or HTML: tags dropped, paragraph, row, division, list
// item and line-break tags ended by a line feed, table cells by "  |  ";
// the five XML entities and &nbsp; decoded in one pass (nothing re-read).
std::string decode_xml_entities(std::string_view markup);

// Less-than on slide part names ("ppt/slides/slide<N>.xml") by their number;
// a name without a number sorts after every numbered one.
bool compare_slide_part_names(std::string_view a, std::string_view b);

// The slide number of a part name, or 4294967295 when it has none.
std::uint32_t slide_part_number(std::string_view name);


}  // namespace rz::engine
