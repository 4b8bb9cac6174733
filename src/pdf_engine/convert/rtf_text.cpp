#include "pdf_engine/convert/rtf_text.h"

#include <array>
#include <cstdint>
#include <vector>

#include "pdf_engine/core/unicode.h"

namespace rz::engine {
namespace {

// Windows-1252 bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

char32_t windows_1252(unsigned char byte) {
  // The table covers just the 32 codes where Windows-1252 departs from Latin-1; for the other
  // bytes the value is the code point itself.
  if (byte >= 0x80 && byte <= 0x9F) return kWindows1252High[byte - 0x80];
  return byte;
}

// Destinations whose text is not part of the body.
bool skipped_destination(std::string_view word) {
  static constexpr std::string_view kSkipped[] = {
      "fonttbl",  "colortbl", "stylesheet", "info",      "pict",          "object",      "fldinst",
      "header",   "headerl",  "headerr",    "headerf",   "footer",        "footerl",     "footerr",
      "footerf",  "listtable", "listoverridetable", "revtbl", "rsidtbl", "generator", "themedata",
      "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "filetbl", "pgdsctbl", "nonshppict"};
  for (std::string_view s : kSkipped) {
    if (word == s) return true;
  }
  return false;
}

// What a control word stands for in the text, if anything.
std::string_view word_text(std::string_view word) {
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"par", "\n"},          {"line", "\n"},          {"sect", "\n"},     {"page", "\n"},
      {"row", "\n"},          {"cell", "  |  "},       {"tab", "\t"},      {"emdash", "\u2014"},
      {"endash", "\u2013"},   {"bullet", "\u2022"},    {"lquote", "\u2018"}, {"rquote", "\u2019"},
      {"ldblquote", "\u201C"}, {"rdblquote", "\u201D"}, {"emspace", " "},  {"enspace", " "},
      {"qmspace", " "}};
  for (const auto& [name, text] : kWords) {
    if (word == name) return text;
  }
  // An empty result covers formatting words and unknown ones alike; emit_text ignores it, so they
  // leave no trace in the text.
  return {};
}

// Copied when a group opens and discarded when it closes, so a change made inside a group ends
// with it, and groups nested in a skipped one are skipped too.
struct GroupState {
  bool skip = false;
  int unicode_skip = 1;  // \ucN: characters standing in for each \uN
};

class RtfReader {
 public:
  // Keeps a view, not a copy; the RTF bytes must outlive the reader.
  explicit RtfReader(std::string_view rtf) : rtf_(rtf) {}

  std::string read() {
    // The base state lies under all groups and is not popped, so state() has an entry to return
    // even after surplus closing braces.
    stack_.push_back({});
    while (pos_ < rtf_.size()) {
      const char c = rtf_[pos_];
      if (c == '{') {
        ++pos_;
        // Past this depth groups are only counted: a file of braces may not
        // cost memory in proportion.
        if (stack_.size() < kMaxDepth) {
          stack_.push_back(stack_.back());
        } else {
          ++overflow_;
        }
        group_start_ = true;
        continue;
      }
      if (c == '}') {
        ++pos_;
        // Groups that were merely counted are the innermost ones, so they must be closed before
        // anything is taken off the stack.
        if (overflow_ > 0) {
          --overflow_;
        } else if (stack_.size() > 1) {
          stack_.pop_back();
        }
        group_start_ = false;
        continue;
      }
      if (c == '\\') {
        control();
        group_start_ = false;
        continue;
      }
      ++pos_;
      group_start_ = false;
      // Raw line breaks in RTF source are layout of the file, not text; paragraphs come from
      // control words such as \par.
      if (c == '\r' || c == '\n') continue;
      character(static_cast<unsigned char>(c));
    }
    // A high surrogate still waiting at the end has no partner left and becomes U+FFFD.
    flush_surrogate();
    return out_;
  }

 private:
  GroupState& state() { return stack_.back(); }

  void emit(char32_t cp) {
    if (state().skip) return;
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      flush_surrogate();
      high_surrogate_ = cp;
      return;
    }
    if (cp >= 0xDC00 && cp <= 0xDFFF) {
      if (high_surrogate_) {
        cp = 0x10000 + ((high_surrogate_ - 0xD800) << 10) + (cp - 0xDC00);
        high_surrogate_ = 0;
      } else {
        cp = 0xFFFD;
      }
    } else {
      flush_surrogate();
    }
    append_utf8(out_, cp);
  }

  void emit_text(std::string_view text) {
    if (state().skip || text.empty()) return;
    // Text goes straight to the output here, so a waiting half must be settled first to keep the
    // order.
    flush_surrogate();
    out_ += text;
  }

  void flush_surrogate() {
    if (high_surrogate_) append_utf8(out_, 0xFFFD);
    high_surrogate_ = 0;
  }

  // A character of the text, unless it is one standing in for a \uN.
  void character(unsigned char byte) {
    if (pending_skip_ > 0) {
      --pending_skip_;
      return;
    }
    emit(windows_1252(byte));
  }

  static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void control() {
    ++pos_;  // the backslash
    if (pos_ >= rtf_.size()) return;
    const char c = rtf_[pos_];
    if (!is_letter(c)) {
      ++pos_;
      control_symbol(c);
      return;
    }
    const std::size_t start = pos_;
    while (pos_ < rtf_.size() && is_letter(rtf_[pos_]) && pos_ - start < 32) ++pos_;
    const std::string_view word = rtf_.substr(start, pos_ - start);
    bool has_number = false;
    bool negative = false;
    std::int64_t number = 0;
    if (pos_ < rtf_.size() && rtf_[pos_] == '-') {
      negative = true;
      ++pos_;
    }
    while (pos_ < rtf_.size() && rtf_[pos_] >= '0' && rtf_[pos_] <= '9') {
      // Stops growing once past the limit, so a long run of digits cannot overflow; the remaining
      // digits are still consumed and do not show up as text.
      if (number < 100000000) number = number * 10 + (rtf_[pos_] - '0');
      has_number = true;
      ++pos_;
    }
    if (negative) number = -number;
    if (pos_ < rtf_.size() && rtf_[pos_] == ' ') ++pos_;  // the delimiter belongs to the word
    control_word(word, has_number, number);
  }

  void control_symbol(char c) {
    switch (c) {
      case '\'': {
        const int high = pos_ < rtf_.size() ? hex_value(rtf_[pos_]) : -1;
        const int low = pos_ + 1 < rtf_.size() ? hex_value(rtf_[pos_ + 1]) : -1;
        // Without two hex digits nothing more is consumed, and the characters after the quote are
        // read as ordinary input.
        if (high < 0 || low < 0) return;
        pos_ += 2;
        character(static_cast<unsigned char>(high * 16 + low));
        return;
      }
      case '*':
        if (group_start_) state().skip = true;  // an ignorable destination
        return;
      case '~': emit(0xA0); return;
      case '_': emit(0x2011); return;
      case '-': return;  // an optional hyphen
      case '\r':
      case '\n': emit('\n'); return;  // the same as \par
      default:
        if (pending_skip_ > 0) {
          --pending_skip_;
          return;
        }
        emit(static_cast<unsigned char>(c));  // \\, \{, \} and any other symbol as itself
    }
  }

  void control_word(std::string_view word, bool has_number, std::int64_t number) {
    if (word == "bin") {
      // Binary data of the given length follows, never text.
      const auto skip = static_cast<std::size_t>(number > 0 ? number : 0);
      // Compares with the bytes that remain instead of adding first, so a length beyond the end
      // stops at the end.
      pos_ = skip > rtf_.size() - pos_ ? rtf_.size() : pos_ + skip;
      return;
    }
    if (word == "uc" && has_number) {
      state().unicode_skip = number < 0 ? 0 : static_cast<int>(number > 16 ? 16 : number);
      return;
    }
    if (word == "u" && has_number) {
      // RTF writes the number as a signed 16-bit value, so code units above 32767 arrive negative:
      // -10179 + 65536 = 55357, which is 0xD83D.
      emit(static_cast<char32_t>(number < 0 ? number + 65536 : number));
      pending_skip_ = state().unicode_skip;
      return;
    }
    if (pending_skip_ > 0) {
      // A control word counts as one of the stand-in characters.
      --pending_skip_;
      return;
    }
    // A destination word counts only as the first thing in its group; the same word later in a
    // group does not silence it.
    if (group_start_ && skipped_destination(word)) {
      state().skip = true;
      return;
    }
    emit_text(word_text(word));
  }

  static constexpr std::size_t kMaxDepth = 4096;

  std::string_view rtf_;
  std::size_t pos_ = 0;
  std::size_t overflow_ = 0;
  std::vector<GroupState> stack_;
  std::string out_;
  bool group_start_ = false;
  int pending_skip_ = 0;
  char32_t high_surrogate_ = 0;
};

}  // namespace

std::string rtf_plain_text(std::string_view rtf) { return RtfReader(rtf).read(); }

}  // namespace rz::engine
