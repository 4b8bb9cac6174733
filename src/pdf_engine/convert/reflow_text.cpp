/*
 * Rebuilds paragraphs from the lines of a page text, writes the pages as one flat OpenDocument
 * string, and measures how well the words of a converted document agree with the expected ones.
 * Text goes through readable_page_text, which filters and counts characters, then page_paragraphs,
 * whose result flat_text_document takes with optional pictures and page sizes. For the way back,
 * wordprocessing_page_texts pulls page texts out of WordprocessingML, and words_of with
 * word_order_match compares word sequences. The functions share no state; each works on its
 * arguments alone. The text is handled as UTF-8 bytes, and letter case is looked at for ASCII
 * only.
 */
#include "pdf_engine/convert/reflow_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "pdf_engine/core/unicode.h"
#include "pdf_engine/ooxml/xml_text.h"

namespace rz::engine {
namespace {

// A line under this share of the block's longest ends its paragraph. Justified
// and ragged-right lines of running text stay well above it.
constexpr double kShortLine = 0.7;
// How far ahead a word is looked for before it counts as lost.
constexpr std::size_t kLookAhead = 64;

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" counts once
// and lines in different scripts compare by characters, not by bytes.
std::size_t code_points(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool ascii_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view line) {
  while (!line.empty() && ascii_space(line.front())) line.remove_prefix(1);
  while (!line.empty() && ascii_space(line.back())) line.remove_suffix(1);
  return line;
}

bool lower_letter(char c) { return c >= 'a' && c <= 'z'; }
bool letter_or_digit(char c) { return lower_letter(c) || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// A line that ends in a hyphen right after a letter or digit broke inside a
// word: no space goes between the halves.
bool broken_at_hyphen(std::string_view paragraph) {
  // The byte before the hyphen must be an ASCII letter or digit. A dash after a space, or after a
  // letter whose last byte is not ASCII, gets the usual joining space.
  return paragraph.size() >= 2 && paragraph.back() == '-' && letter_or_digit(paragraph[paragraph.size() - 2]);
}

// "accep-" followed by "tance": the hyphen only split the word for the line.
bool hyphenated_word(std::string_view paragraph, std::string_view next_line) {
  return broken_at_hyphen(paragraph) && lower_letter(paragraph[paragraph.size() - 2]) && lower_letter(next_line.front());
}

bool ends_sentence(std::string_view line) {
  // Needs a line that is not empty, as do the other checks that use front() or back().
  // page_paragraphs guarantees it by putting only non-empty trimmed lines into a block.
  const char last = line.back();
  return last == '.' || last == '!' || last == '?' || last == ':';
}

// What may open a paragraph: anything but a lower-case ASCII letter (the case
// of other scripts is not looked at).
bool may_open_paragraph(std::string_view line) { return !lower_letter(line.front()); }

// Joins the lines of one block into paragraphs and empties the block for reuse. Line lengths are
// measured against the block's own longest line: with lines of 80, 80 and 50 characters the limit
// is 0.7 * 80 = 56, so the third one is short and the first two are not.
void close_block(std::vector<std::string_view>& lines, std::vector<std::string>& paragraphs) {
  std::size_t longest = 0;
  for (const auto line : lines) longest = std::max(longest, code_points(line));
  std::string paragraph;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (paragraph.empty()) {
      paragraph = line;
    } else if (hyphenated_word(paragraph, line)) {
      // Drops the hyphen before the next half is added: "accep-" and "tance" become "acceptance".
      // Both neighbours are lower case here; "Anglo-" and "Saxon" keep theirs in the next branch.
      paragraph.pop_back();
      paragraph += line;
    } else if (broken_at_hyphen(paragraph)) {
      paragraph += line;  // "Anglo-" and "Saxon", "10-" and "20"
    } else {
      paragraph += ' ';
      paragraph += line;
    }
    // A short line ends its paragraph when it ends a sentence or the next
    // line may start one. The text library also gives a few words of a
    // widely justified line as short lines of their own; the running text
    // then goes on in lower case.
    const bool short_line = static_cast<double>(code_points(line)) < kShortLine * static_cast<double>(longest);
    // The test for the last line has to come before lines[i + 1] is read, or the last line would
    // index past the block.
    if (short_line && (ends_sentence(line) || i + 1 == lines.size() || may_open_paragraph(lines[i + 1]))) {
      paragraphs.push_back(std::move(paragraph));
      // A moved-from string has an unspecified value. The loop takes an empty paragraph as the
      // sign to start a new one, so it is cleared explicitly.
      paragraph.clear();
    }
  }
  // Takes what no short line closed, such as a block whose last line is full width. A one-line
  // block also leaves here, since it is its own longest line and so not short.
  if (!paragraph.empty()) paragraphs.push_back(std::move(paragraph));
  lines.clear();
}

// Takes the part between "&" and ";". The five predefined XML names and numeric references are
// decoded; anything else adds nothing to `out`. For "#x41" the digits are "41" in base 16, which
// is 65, the letter A.
void append_decoded_entity(std::string_view entity, std::string& out) {
  if (entity == "amp") {
    out += '&';
  } else if (entity == "lt") {
    out += '<';
  } else if (entity == "gt") {
    out += '>';
  } else if (entity == "quot") {
    out += '"';
  } else if (entity == "apos") {
    out += '\'';
  } else if (entity.size() > 1 && entity[0] == '#') {
    const bool hex = entity[1] == 'x' || entity[1] == 'X';
    const std::string_view digits = entity.substr(hex ? 2 : 1);
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // The end check refuses digits followed by something else, as in "#12z", and the upper limit
    // is the last Unicode code point. A number too large for 32 bits is already refused through
    // `ec`.
    if (ec == std::errc() && end == digits.data() + digits.size() && value <= 0x10FFFF) {
      append_utf8(out, static_cast<char32_t>(value));
    }
  }
}

// The tag's name: what follows "<" up to white space, "/>" or ">".
std::string_view tag_name(std::string_view tag) {
  // A slash ends the name except in first place, so "w:t/" gives "w:t" while the closing tag
  // "/w:p" keeps its slash and can be told from the opening one.
  std::size_t end = 0;
  while (end < tag.size() && !ascii_space(tag[end]) && tag[end] != '>' && !(tag[end] == '/' && end > 0)) ++end;
  return tag.substr(0, end);
}

bool switched_off(std::string_view tag) {
  return tag.find("w:val=\"false\"") != std::string_view::npos || tag.find("w:val=\"0\"") != std::string_view::npos;
}

// Room inside the margins of the document's pages (A4 and Letter alike).
constexpr double kMaxPictureWidthIn = 7.0;
constexpr double kMaxPictureHeightIn = 9.5;
// The margin on every side, and what a picture leaves free besides.
constexpr double kMarginIn = 0.6;
constexpr double kPictureSlackIn = 0.3;
// Word opens no page larger than this on a side.
constexpr double kMaxPageSideIn = 22.0;
// Smaller pages keep narrower margins, so that some room for text remains.
constexpr double kMarginShare = 0.1;

// Packs three bytes into 24 bits and writes them as four 6-bit letters, so "Man" becomes "TWFu".
// The bytes go through uint8_t first because a negative char would spread its sign bits over the
// neighbours.
void append_base64(std::string& out, std::string_view data) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    const std::uint32_t n = (static_cast<std::uint8_t>(data[i]) << 16) | (static_cast<std::uint8_t>(data[i + 1]) << 8) |
                            static_cast<std::uint8_t>(data[i + 2]);
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One or two bytes left over are filled up with zero bits and padded to four characters: "M"
  // gives "TQ==" and "Ma" gives "TWE=".
  if (const std::size_t rest = data.size() - i; rest > 0) {
    std::uint32_t n = static_cast<std::uint8_t>(data[i]) << 16;
    if (rest == 2) n |= static_cast<std::uint8_t>(data[i + 1]) << 8;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
}

void append_inches(std::string& out, double value) {
  char buffer[32];
  // to_chars ignores the locale, so the decimal sign stays a point as XML lengths need it; 0.6 is
  // written as "0.600in".
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  out.append(buffer, ec == std::errc() ? end : buffer);
  out += "in";
}

struct Room {
  double width = kMaxPictureWidthIn;
  double height = kMaxPictureHeightIn;
};

void append_picture(std::string& doc, const PagePicture& picture, std::size_t index, Room room) {
  double width = picture.width_in, height = picture.height_in;
  // Written as negated comparisons so that NaN is refused along with zero and negative sizes; this
  // also keeps the divisions below from dividing by zero.
  if (!(width > 0) || !(height > 0)) return;
  // One factor for both sides keeps the proportions, and the 1.0 keeps small pictures from being
  // enlarged. A 14 by 5 inch picture in a 7 by 9.5 room gets min(1, 0.5, 1.9) = 0.5 and is drawn 7
  // by 2.5.
  const double scale = std::min({1.0, room.width / width, room.height / height});
  width *= scale;
  height *= scale;
  doc += "<text:p text:style-name=\"Body\"><draw:frame draw:name=\"Picture " + std::to_string(index) +
         "\" text:anchor-type=\"as-char\" svg:width=\"";
  append_inches(doc, width);
  doc += "\" svg:height=\"";
  append_inches(doc, height);
  doc += "\"><draw:image><office:binary-data>";
  append_base64(doc, picture.image);
  doc += "</office:binary-data></draw:image></draw:frame></text:p>\n";
}

// One page size of the document, as written into its page layout.
struct LayoutSize {
  double width = 0;
  double height = 0;
  double margin = kMarginIn;
  // Exact comparison of doubles works here because layout_size rounds the fields to thousandths,
  // so pages that differ by less than the written precision can share one layout.
  bool operator==(const LayoutSize&) const = default;
};

bool usable(const PageSizeIn& size) {
  return std::isfinite(size.width) && std::isfinite(size.height) && size.width > 0 && size.height > 0;
}

double thousandths(double inches) { return std::round(inches * 1000.0) / 1000.0; }

LayoutSize layout_size(const PageSizeIn& size) {
  const double shrink = std::min(1.0, kMaxPageSideIn / std::max(size.width, size.height));
  LayoutSize out;
  // The lower bound keeps a very thin side from being rounded to 0.000 inches.
  out.width = thousandths(std::max(0.01, size.width * shrink));
  out.height = thousandths(std::max(0.01, size.height * shrink));
  out.margin = thousandths(std::min(kMarginIn, kMarginShare * std::min(out.width, out.height)));
  return out;
}

// What is left for a picture between the margins, less the slack. Letter, 8.5 by 11, gives 8.5 -
// 1.2 - 0.3 = 7.0 by 9.5, the same as the defaults in Room. The lower bound keeps the result
// positive on tiny pages.
Room room_on(const LayoutSize& size) {
  const double slack = std::min(kPictureSlackIn, size.margin);
  return {std::max(0.01, size.width - 2 * size.margin - slack), std::max(0.01, size.height - 2 * size.margin - slack)};
}

// Carriage return and form feed count as control characters here; tab and line feed do not,
// because page_paragraphs needs the line feeds to find its lines.
bool control(char32_t c) { return (c < 0x20 && c != '\t' && c != '\n') || (c >= 0x7F && c <= 0x9F); }

bool unreadable_mark(char32_t c) { return c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF) || c >= 0xF0000; }

}  // namespace

// Control characters are counted as unreadable and dropped. Private use characters and U+FFFD are
// counted the same way but stay in the text. For "a", U+0001, a space and U+FFFD the result is
// "a", the space and U+FFFD, with readable 1 and unreadable 2.
std::string readable_page_text(std::string_view text, std::size_t& readable, std::size_t& unreadable) {
  std::string kept;
  kept.reserve(text.size());
  readable = 0;
  unreadable = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const char32_t c = next_code_point(text, pos);
    if (control(c)) {
      ++unreadable;
      continue;
    }
    if (unreadable_mark(c)) {
      ++unreadable;
    } else if (!is_unicode_white_space(c)) {
      ++readable;
    }
    kept.append(text.substr(at, pos - at));
  }
  return kept;
}

std::vector<std::string> page_paragraphs(std::string_view page_text) {
  std::vector<std::string> paragraphs;
  // Views into `page_text`, not copies; close_block copies the bytes when it builds the
  // paragraphs, so the result does not depend on the caller's buffer.
  std::vector<std::string_view> block;
  while (!page_text.empty()) {
    const std::size_t end = page_text.find('\n');
    const std::string_view line = trimmed(page_text.substr(0, end));
    page_text.remove_prefix(end == std::string_view::npos ? page_text.size() : end + 1);
    if (line.empty()) {
      close_block(block, paragraphs);
    } else {
      block.push_back(line);
    }
  }
  // The last block need not be followed by a blank line. Closing an empty block adds nothing, so
  // the call needs no condition.
  close_block(block, paragraphs);
  return paragraphs;
}

std::string flat_text_document(const std::vector<std::vector<std::string>>& pages,
                               const std::vector<std::vector<PagePicture>>& pictures,
                               const std::vector<PageSizeIn>& sizes) {
  // Each page's index into the distinct sizes; none when the sizes are not one per page.
  std::vector<LayoutSize> distinct;
  std::vector<std::size_t> size_of;
  // All or nothing: a single unusable size, or a wrong number of them, leaves `size_of` empty, and
  // then every page uses the "Page" layout and the default Room.
  if (sizes.size() == pages.size() && std::all_of(sizes.begin(), sizes.end(), usable)) {
    for (const PageSizeIn& size : sizes) {
      const LayoutSize layout = layout_size(size);
      const auto found = std::find(distinct.begin(), distinct.end(), layout);
      // For a size not seen before, `found` is the end, and its distance is the very index that
      // push_back gives the new entry. The index and the comparison below must come before
      // push_back, which may invalidate `found`.
      size_of.push_back(static_cast<std::size_t>(found - distinct.begin()));
      if (found == distinct.end()) distinct.push_back(layout);
    }
  }
  std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
      " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
      " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
      " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
      "<office:styles><style:default-style style:family=\"paragraph\">"
      "<style:paragraph-properties fo:margin-top=\"0in\" fo:margin-bottom=\"0.08in\"/>"
      "<style:text-properties fo:font-size=\"10pt\"/></style:default-style></office:styles>\n"
      "<office:automatic-styles>"
      "<style:page-layout style:name=\"Page\"><style:page-layout-properties fo:margin=\"0.6in\"/></style:page-layout>";
  // A paragraph whose style names a master page starts a page of that master's size.
  for (std::size_t k = 0; k < distinct.size(); ++k) {
    const LayoutSize& size = distinct[k];
    const std::string n = std::to_string(k + 1);
    doc += "<style:page-layout style:name=\"Page" + n + "\"><style:page-layout-properties fo:page-width=\"";
    append_inches(doc, size.width);
    doc += "\" fo:page-height=\"";
    append_inches(doc, size.height);
    doc += size.width > size.height ? "\" style:print-orientation=\"landscape\"" : "\" style:print-orientation=\"portrait\"";
    doc += " fo:margin=\"";
    append_inches(doc, size.margin);
    doc += "\"/></style:page-layout>";
    doc += "<style:style style:name=\"First" + n + "\" style:family=\"paragraph\" style:master-page-name=\"Size" + n + "\"/>";
    doc += "<style:style style:name=\"PageStart" + n + "\" style:family=\"paragraph\" style:master-page-name=\"Size" + n +
           "\"><style:paragraph-properties fo:break-before=\"page\"/></style:style>";
  }
  doc +=
      "<style:style style:name=\"Body\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"PageStart\" style:family=\"paragraph\">"
      "<style:paragraph-properties fo:break-before=\"page\"/></style:style>"
      "</office:automatic-styles>\n"
      "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"Page\"/>";
  for (std::size_t k = 0; k < distinct.size(); ++k) {
    // The same one-based number ties a size's names together: the paragraph styles First1 and
    // PageStart1 name the master page Size1, which uses the layout Page1.
    const std::string n = std::to_string(k + 1);
    doc += "<style:master-page style:name=\"Size" + n + "\" style:page-layout-name=\"Page" + n + "\"/>";
  }
  doc += "</office:master-styles>\n<office:body><office:text>\n";
  std::size_t picture_count = 0;
  for (std::size_t page = 0; page < pages.size(); ++page) {
    const auto& paragraphs = pages[page];
    // A page without paragraphs still writes one empty paragraph, because the page break and the
    // page size hang on the style of a page's first paragraph.
    const std::size_t count = std::max<std::size_t>(paragraphs.size(), 1);
    std::string first_style = page > 0 ? "PageStart" : "Body";
    Room room;
    if (!size_of.empty()) {
      // Pages sized Letter, A4, Letter have the indexes 0, 1, 0 and open with First1, PageStart2
      // and PageStart1. The First styles carry no break, since nothing precedes the first page.
      first_style = (page > 0 ? "PageStart" : "First") + std::to_string(size_of[page] + 1);
      room = room_on(distinct[size_of[page]]);
    }
    for (std::size_t i = 0; i < count; ++i) {
      doc += "<text:p text:style-name=\"" + (i == 0 ? first_style : std::string("Body")) + "\">";
      if (i < paragraphs.size()) append_xml_escaped(doc, paragraphs[i]);
      doc += "</text:p>\n";
    }
    // `pictures` may be shorter than `pages`, or empty; the pages past its end simply get none.
    if (page < pictures.size()) {
      for (const PagePicture& picture : pictures[page]) append_picture(doc, picture, ++picture_count, room);
    }
  }
  doc += "</office:text></office:body></office:document>\n";
  return doc;
}

std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  const auto flush = [&] {
    // Skipping empty words lets runs of white space, and white space at either end, pass without
    // producing entries.
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (ascii_space(text[i])) {
      flush();
    } else if (text.substr(i, 2) == "\xC2\xA0") {  // no-break space
      flush();
      // The no-break space takes two bytes in UTF-8; this steps over the second one, which would
      // otherwise begin the next word.
      ++i;
    } else {
      word += text[i];
    }
  }
  flush();
  return words;
}

// Walks through `expected` and looks for each word in the next 64 entries of `found`. With a b c d
// expected and a x c d found, b is missing and the position stays put, so c and d still match: 3
// of 4, or 0.75.
double word_order_match(const std::vector<std::string>& expected, const std::vector<std::string>& found) {
  if (expected.empty()) return 1.0;
  std::size_t matched = 0;
  std::size_t at = 0;
  for (const std::string& word : expected) {
    const std::size_t window_end = std::min(found.size(), at + kLookAhead);
    const auto hit = std::find(found.begin() + static_cast<std::ptrdiff_t>(at),
                               found.begin() + static_cast<std::ptrdiff_t>(window_end), word);
    if (hit != found.begin() + static_cast<std::ptrdiff_t>(window_end)) {
      ++matched;
      // Moves past the hit, so an entry of `found` is used once at most. A hit at the far end of
      // the window passes over 63 entries, which later words can no longer match.
      at = static_cast<std::size_t>(hit - found.begin()) + 1;
    }
  }
  return static_cast<double>(matched) / static_cast<double>(expected.size());
}

// Scans tags one after the other without building a tree. Names are compared with their literal
// "w:" prefix, and text counts only between the start and end of w:t.
std::vector<std::string> wordprocessing_page_texts(std::string_view xml) {
  std::vector<std::string> pages(1);
  bool in_text = false;
  // Set at the first paragraph end and kept from then on. Until then a page-break-before property
  // opens no page, which would leave an empty one in front.
  bool paragraph_ended = false;
  const auto new_page = [&] { pages.emplace_back(); };
  std::size_t pos = 0;
  while (pos < xml.size()) {
    if (xml[pos] == '<') {
      const std::size_t close = xml.find('>', pos);
      // A tag cut off by the end of the input stops the scan; the pages gathered so far are still
      // returned.
      if (close == std::string_view::npos) break;
      const std::string_view tag = xml.substr(pos + 1, close - pos - 1);
      const std::string_view name = tag_name(tag);
      const bool self_closing = tag.ends_with('/');
      if (name == "w:t") {
        // A self-closing w:t has no end tag, so switching text on for it would take in whatever
        // follows.
        in_text = !self_closing;
      } else if (name == "/w:t") {
        in_text = false;
      } else if (name == "/w:p" || name == "w:tab") {
        pages.back() += ' ';
        paragraph_ended = paragraph_ended || name == "/w:p";
      } else if (name == "w:br") {
        if (tag.find("w:type=\"page\"") != std::string_view::npos) {
          new_page();
        } else {
          // Line and column breaks become a space, so that the words on both sides do not run
          // together.
          pages.back() += ' ';
        }
      } else if (name == "w:pageBreakBefore" && !switched_off(tag) && paragraph_ended) {
        new_page();  // the first paragraph starts the first page anyway
      }
      pos = close + 1;
    } else if (xml[pos] == '&' && in_text) {
      const std::size_t semi = xml.find(';', pos);
      // The longest reference needed, "&#x10FFFF;", has its semicolon 9 bytes after the ampersand.
      // With none within 10 the ampersand is kept as plain text and the scan goes on behind it.
      if (semi == std::string_view::npos || semi - pos > 10) {
        pages.back() += '&';
        ++pos;
      } else {
        append_decoded_entity(xml.substr(pos + 1, semi - pos - 1), pages.back());
        pos = semi + 1;
      }
    } else {
      const std::size_t next = xml.find_first_of("<&", pos);
      const std::size_t end = next == std::string_view::npos ? xml.size() : next;
      if (in_text) pages.back().append(xml.substr(pos, end - pos));
      pos = end;
    }
  }
  return pages;
}

}  // namespace rz::engine
