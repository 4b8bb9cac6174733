#include "pdf_engine/core/page_content.h"

#include <optional>
#include <vector>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"

namespace rz::engine {

using rz::pdf::PdfDocument;
using rz::pdf::PdfObject;

namespace {

bool is_white(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool is_delimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
         c == '/' || c == '%';
}

// Past the data of an inline image that starts at `i` (just after ID): the
// first EI standing between white space and white space, a delimiter or the end.
std::size_t skip_inline_image(std::string_view s, std::size_t i) {
  if (i < s.size() && is_white(s[i])) ++i;
  for (std::size_t j = i; j + 1 < s.size(); ++j) {
    if (s[j] != 'E' || s[j + 1] != 'I') continue;
    if (j == 0 || !is_white(s[j - 1])) continue;
    if (j + 2 == s.size() || is_white(s[j + 2]) || is_delimiter(s[j + 2])) return j + 2;
  }
  return s.size();
}

void count_operator(std::string_view op, ContentNesting& n) {
  if (op == "q") {
    ++n.open_saves;
  } else if (op == "Q") {
    if (n.open_saves > 0) {
      --n.open_saves;
    } else {
      ++n.unmatched_restores;
    }
  } else if (op == "BT") {
    n.open_text = true;
  } else if (op == "ET") {
    n.open_text = false;
  } else if (op == "BMC" || op == "BDC") {
    ++n.open_marked;
  } else if (op == "EMC") {
    if (n.open_marked > 0) --n.open_marked;
  }
}

// Reads one stream's tokens into `n`; a stream boundary ends every token, as
// it does for readers.
void scan_into(std::string_view s, ContentNesting& n) {
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (is_white(c)) {
      ++i;
    } else if (c == '%') {
      while (i < s.size() && s[i] != '\n' && s[i] != '\r') ++i;
    } else if (c == '(') {
      int depth = 0;
      for (; i < s.size(); ++i) {
        if (s[i] == '\\') {
          ++i;
        } else if (s[i] == '(') {
          ++depth;
        } else if (s[i] == ')' && --depth == 0) {
          ++i;
          break;
        }
      }
    } else if (c == '<') {
      if (i + 1 < s.size() && s[i + 1] == '<') {
        i += 2;
      } else {
        while (i < s.size() && s[i] != '>') ++i;
        ++i;
      }
    } else if (is_delimiter(c)) {
      // ">>", brackets, braces and the slash of a name; the name's letters
      // follow as a word that is skipped below.
      if (c == '/') {
        ++i;
        while (i < s.size() && !is_white(s[i]) && !is_delimiter(s[i])) ++i;
      } else {
        ++i;
      }
    } else {
      const std::size_t start = i;
      while (i < s.size() && !is_white(s[i]) && !is_delimiter(s[i])) ++i;
      const std::string_view word = s.substr(start, i - start);
      if (word == "ID") {
        i = skip_inline_image(s, i);
      } else {
        count_operator(word, n);
      }
    }
  }
}

// The nesting of the page's old content, or nothing when a stream of it
// cannot be read (its nesting is then unknown and the plain wrapping stays).
std::optional<ContentNesting> old_content_nesting(const std::vector<PdfObject>& streams) {
  ContentNesting n;
  for (const auto& stream : streams) {
    if (!stream.is_stream()) continue;
    try {
      scan_into(stream.stream_data(), n);
    } catch (const EngineError&) {
      return std::nullopt;
    }
  }
  return n;
}

}  // namespace

ContentNesting scan_content_nesting(std::string_view content) {
  ContentNesting n;
  scan_into(content, n);
  return n;
}

void append_page_content(PdfDocument& document, PdfObject& page, std::string content) {
  PdfObject added = document.new_stream(std::move(content));
  const PdfObject old = page.get("Contents");
  if (!old.is_array() && !old.is_stream()) {
    page.set("Contents", added);
    return;
  }
  const std::vector<PdfObject> old_streams = old.is_array() ? old.items() : std::vector<PdfObject>{old};
  const ContentNesting n = old_content_nesting(old_streams).value_or(ContentNesting{});
  // Readers ignore a restore with nothing saved, so each one the old content
  // has too many would otherwise pop our save and leave its state (a clip, a
  // matrix) in force for the new content.
  std::string open;
  for (int k = 0; k < n.unmatched_restores; ++k) open += "q ";
  open += "q\n";
  std::string close = "\n";
  if (n.open_text) close += "ET ";
  for (int k = 0; k < n.open_marked; ++k) close += "EMC ";
  for (int k = 0; k < n.open_saves; ++k) close += "Q ";
  close += "Q\n";

  PdfObject wrapped = PdfObject::array();
  wrapped.push_back(document.new_stream(std::move(open)));
  for (const auto& element : old_streams) wrapped.push_back(element);
  wrapped.push_back(document.new_stream(std::move(close)));
  wrapped.push_back(added);
  page.set("Contents", wrapped);
}

PdfObject own_page_resources(PdfObject& page) {
  PdfObject own = page.get("Resources");
  if (own.is_dictionary() && !own.is_indirect()) return own;
  PdfObject resources = page_resources(page);
  page.set("Resources", resources);
  return page.get("Resources");
}

PdfObject own_resource_category(PdfObject& page, const char* category) {
  PdfObject resources = own_page_resources(page);
  PdfObject current = resources.get(category);
  if (current.is_dictionary() && !current.is_indirect()) return current;
  PdfObject copy = current.is_dictionary() ? current.copy() : PdfObject::dictionary();
  resources.set(category, copy);
  return resources.get(category);
}

void add_helvetica_font_resource(PdfDocument& document, PdfObject& page) {
  const PdfObject effective = page_resources(page);
  if (effective.get("Font").has("QuorvaF1")) {
    // Found in inherited resources: make them the page's own so the page keeps
    // the font if it is moved under another parent.
    if (!page.has("Resources")) page.set("Resources", effective);
    return;
  }
  PdfObject fonts = own_resource_category(page, "Font");
  PdfObject font = PdfObject::dictionary();
  font.set("Type", PdfObject::name("Font"));
  font.set("Subtype", PdfObject::name("Type1"));
  font.set("BaseFont", PdfObject::name("Helvetica"));
  font.set("Encoding", PdfObject::name("WinAnsiEncoding"));
  fonts.set("QuorvaF1", document.add_object(font));
}

}  // namespace rz::engine
