/*
 * Rewrites selected property values inside an XMP packet by searching its text, without building
 * an XML tree. replace_xmp_texts first finds which prefixes the packet binds to the three
 * namespaces, then edits a private copy: language alternatives and the author list through nested
 * element searches, the simple properties as elements and as attributes. Two shared flags gather
 * the outcome, and the copy is returned only if something was replaced and no searched property
 * was left unclosed.
 */
#include "pdf_engine/document/xmp_texts.h"

#include <cstring>

namespace rz::engine {
namespace {

// A packet may bind any prefix to a namespace, so properties are found through these URIs,
// compared as exact text.
constexpr std::string_view kDc = "http://purl.org/dc/elements/1.1/";
constexpr std::string_view kPdf = "http://ns.adobe.com/pdf/1.3/";
constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// Covers both quote characters, since the result goes into element content and into attributes
// quoted either way. Bytes of multi-byte UTF-8 characters pass unchanged.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

// The prefix the packet binds to `uri` ("dc" for xmlns:dc="..."), or nothing.
std::optional<std::string> prefix_of(std::string_view xml, std::string_view uri) {
  for (const char quote : {'"', '\''}) {
    const std::string value = std::string("=") + quote + std::string(uri) + quote;
    for (auto at = xml.find(value); at != std::string_view::npos; at = xml.find(value, at + 1)) {
      auto start = at;
      // Walks back from the equals sign to the preceding white space to get the whole attribute
      // name. xmlns:dc yields dc; a default namespace, plain xmlns, has no prefix and is passed
      // over.
      while (start > 0 && xml[start - 1] != ' ' && xml[start - 1] != '\t' && xml[start - 1] != '\n' &&
             xml[start - 1] != '\r')
        --start;
      const std::string_view name = xml.substr(start, at - start);
      if (name.substr(0, 6) == "xmlns:" && name.size() > 6) return std::string(name.substr(6));
    }
  }
  return std::nullopt;
}

bool ends_name(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '>' || c == '/'; }

// Calls `edit(start tag end, content begin, content end)` for every element
// `name` (prefix:local) with content; self-closing ones are first opened.
// Answers false when an element is not closed, so nothing is changed.
template <class Edit>
bool for_each_element(std::string& xml, const std::string& name, Edit&& edit) {
  const std::string open = "<" + name, close = "</" + name + ">";
  // Edits change only text after `at`, so the position stays valid when the string grows or
  // shrinks. The search then runs on through the new content, where escaped text holds no bracket
  // that could match.
  for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const std::size_t after = at + open.size();
    // Keeps a search for dc:title from accepting a longer name such as dc:titles.
    if (after >= xml.size() || !ends_name(xml[after])) continue;
    std::size_t tag_end = xml.find('>', after);
    if (tag_end == std::string::npos) return false;
    if (xml[tag_end - 1] == '/') {
      // The slash gives way to the closing bracket, so tag_end steps back onto it and the content
      // range is empty, ready for the edit to fill.
      xml.replace(tag_end - 1, 2, ">" + close);
      tag_end -= 1;
    }
    const std::size_t end = xml.find(close, tag_end);
    if (end == std::string::npos) return false;
    edit(tag_end + 1, end);
  }
  return true;
}

}  // namespace

std::optional<std::string> replace_xmp_texts(std::string_view packet, const XmpTexts& texts) {
  std::string xml(packet);
  const auto rdf = prefix_of(xml, kRdf);
  const auto dc = prefix_of(xml, kDc);
  const auto pdf = prefix_of(xml, kPdf);
  if (!rdf) return std::nullopt;
  bool changed = false, sound = true;
  const std::string li = *rdf + ":li";

  // dc:title and dc:description: every language's entry becomes the text.
  const auto set_alternatives = [&](const std::string& property, std::string_view text) {
    sound = sound && for_each_element(xml, property, [&](std::size_t begin, std::size_t end) {
      std::string inner = xml.substr(begin, end - begin);
      const bool ok = for_each_element(inner, li, [&](std::size_t b, std::size_t e) {
        inner.replace(b, e - b, escaped(text));
      });
      if (!ok) return;
      xml.replace(begin, end - begin, inner);
      changed = true;
    });
  };
  // dc:creator: one author in place of the list.
  const auto set_sequence = [&](const std::string& property, std::string_view text) {
    const std::string seq = *rdf + ":Seq";
    sound = sound && for_each_element(xml, property, [&](std::size_t begin, std::size_t end) {
      std::string inner = xml.substr(begin, end - begin);
      const bool ok = for_each_element(inner, seq, [&](std::size_t b, std::size_t e) {
        // An empty author leaves an empty list rather than one blank entry.
        inner.replace(b, e - b, text.empty() ? std::string() : "<" + li + ">" + escaped(text) + "</" + li + ">");
      });
      if (!ok) return;
      xml.replace(begin, end - begin, inner);
      changed = true;
    });
  };
  // pdf:Keywords and pdf:Producer: an element, or an attribute of the description.
  const auto set_simple = [&](const std::string& property, std::string_view text) {
    sound = sound && for_each_element(xml, property, [&](std::size_t begin, std::size_t end) {
      xml.replace(begin, end - begin, escaped(text));
      changed = true;
    });
    for (const char quote : {'"', '\''}) {
      const std::string attribute = property + "=" + quote;
      for (auto at = xml.find(attribute); at != std::string::npos; at = xml.find(attribute, at + 1)) {
        // Without white space in front, the match is the tail of a longer name, such as
        // xpdf:Producer for pdf:Producer.
        if (at == 0 || !(xml[at - 1] == ' ' || xml[at - 1] == '\t' || xml[at - 1] == '\n' || xml[at - 1] == '\r'))
          continue;
        const std::size_t value = at + attribute.size();
        const std::size_t end = xml.find(quote, value);
        if (end == std::string::npos) return;
        xml.replace(value, end - value, escaped(text));
        changed = true;
      }
    }
  };
  if (dc) {
    set_alternatives(*dc + ":title", texts.title);
    set_alternatives(*dc + ":description", texts.subject);
    set_sequence(*dc + ":creator", texts.author);
  }
  if (pdf) {
    set_simple(*pdf + ":Keywords", texts.keywords);
    set_simple(*pdf + ":Producer", texts.producer);
  }
  // The edits went into the copy, so dropping it also drops partial changes.
  if (!sound || !changed) return std::nullopt;
  return xml;
}

}  // namespace rz::engine
