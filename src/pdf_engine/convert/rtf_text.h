#pragma once
// The text of a Rich Text Format document, for the text-only PDF that stands
// in for an .rtf file when LibreOffice cannot convert it: paragraphs and line
// breaks as line feeds, tabs kept, table cells ended by "  |  ", characters
// given as \'hh (Windows-1252) or \uN decoded, and everything that is not body
// text (font and colour tables, style sheets, document information, pictures,
// field instructions, ignorable destinations) left out.

#include <string>
#include <string_view>

namespace rz::engine {

// UTF-8 text of `rtf`; markup never reaches the result.
std::string rtf_plain_text(std::string_view rtf);

}  // namespace rz::engine
