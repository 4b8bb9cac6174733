#pragma once
// The names a content stream draws with: the XObjects it draws (Do) and the
// fonts it selects (Tf). Trimming a page's resources to what it draws needs
// them for every page kept, so most content is read by a quick scan of the
// plain syntax pages are written in, and the rest by the content parser.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rz::engine {

// Not `readable` when the content does not parse completely.
struct ContentNames {
  bool readable = false;
  std::vector<std::string> xobjects;  // each once, in the order first drawn
  std::set<std::string> fonts;

  bool operator==(const ContentNames&) const = default;
};

// Through the content parser.
ContentNames parse_drawn_names(std::string_view content);

// The same as parse_drawn_names for content that holds only numbers, plain
// names, strings, arrays, dictionaries and operators; nullopt for anything
// else (inline images, comments, escaped names, stray delimiters ...), which
// is left to the parser.
std::optional<ContentNames> scan_drawn_names(std::string_view content);

// The scan, else the parser.
ContentNames read_drawn_names(std::string_view content);

}  // namespace rz::engine
