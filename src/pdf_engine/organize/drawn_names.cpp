/*
 * Finds the XObjects and fonts a content stream uses, in two ways that are meant to agree. The
 * Scanner makes one forward pass over the text, and gives up as soon as it meets syntax outside
 * its plain subset. read_drawn_names then hands the whole content to the full parser, so giving up
 * costs time but loses no names. When extending the scan, anything doubtful should be refused, not
 * guessed.
 */
#include "pdf_engine/organize/drawn_names.h"

#include <cstring>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/pdf/content_stream.h"

namespace rz::engine {
namespace {

bool white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Printable, not white space, not a delimiter.
bool regular(char c) {
  const auto u = static_cast<unsigned char>(c);
  // The range test comes first: strchr would also find the terminating NUL. A byte outside the
  // range ends a word and is then refused as the start of an operand.
  return u > 0x20 && u < 0x7f && std::strchr("()<>[]{}/%", c) == nullptr;
}

bool digit(char c) { return c >= '0' && c <= '9'; }
bool hex_digit(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A number as the parser reads one: a sign, digits and at most one point,
// at least one digit, short enough to stay an exact integer.
bool plain_number(std::string_view word) {
  // One sign only: "-.5" passes with one digit, while "--5", "1.2.3" and "." fail.
  if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
  std::size_t digits = 0;
  bool point = false;
  for (const char c : word) {
    if (digit(c)) {
      ++digits;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits > 0 && digits <= 15;
}

// Operators as content uses them (letters, digits after the first, * ' ").
bool plain_operator(std::string_view word) {
  // Inline images carry raw bytes that cannot be read as tokens, and R belongs to references, so
  // these words end the scan. The word must not be empty, as front() is read below; scan calls
  // word() only at a letter or quote.
  if (word == "BI" || word == "ID" || word == "EI" || word == "R") return false;
  for (const char c : word) {
    if (!letter(c) && !digit(c) && c != '*' && c != '\'' && c != '"') return false;
  }
  return letter(word.front()) || word.front() == '\'' || word.front() == '"';
}

// Holds a view of the content and a cursor, i_, that only moves forward. The content must outlive
// the scan; the names returned are copies. One object serves one scan, since the cursor is not
// reset.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : s_(text) {}

  std::optional<ContentNames> scan() {
    ContentNames names;
    std::set<std::string_view> drawn;
    // Only the operand count and the names among the first and last operands are kept, which is
    // what Tf and Do need. For "/F1 12 Tf" the count is 2 and first_name is F1, so font F1 is
    // recorded.
    std::size_t operands = 0;
    std::string_view first_name, last_name;  // empty: that operand is no name
    for (;;) {
      skip_white();
      if (i_ == s_.size()) break;
      const char c = s_[i_];
      if (letter(c) || c == '\'' || c == '"') {
        const std::string_view op = word();
        if (op != "true" && op != "false" && op != "null") {
          if (!plain_operator(op)) return std::nullopt;
          // The insert comes last, so a name is marked as drawn only when Do really uses it; its
          // result keeps repeats out of the ordered list.
          if (op == "Do" && operands > 0 && !last_name.empty() && drawn.insert(last_name).second) {
            names.xobjects.emplace_back(last_name);
          } else if (op == "Tf" && operands >= 2 && !first_name.empty()) {
            names.fonts.emplace(first_name);
          }
          operands = 0;
          first_name = last_name = {};
          continue;
        }
        // true, false and null look like operators but count as operands that are no name.
        last_name = {};
      } else {
        std::string_view name;
        if (!object(0, name)) return std::nullopt;
        last_name = name;
      }
      if (++operands == 1) first_name = last_name;
    }
    names.readable = true;
    return names;
  }

 private:
  void skip_white() {
    while (i_ < s_.size() && white(s_[i_])) ++i_;
  }

  std::string_view word() {
    const std::size_t start = i_;
    while (i_ < s_.size() && regular(s_[i_])) ++i_;
    return s_.substr(start, i_ - start);
  }

  // One operand at s_[i_]; `name` is set when it is a name.
  bool object(int depth, std::string_view& name) {
    name = {};
    // Bounds the recursion through nested arrays and dictionaries; deeper content is left to the
    // parser.
    if (depth > 32) return false;
    const char c = s_[i_];
    if (c == '/') {
      ++i_;
      name = word();
      // A '#' starts an escape that would need decoding, so such a name is refused, as is an empty
      // one.
      return !name.empty() && name.find('#') == std::string_view::npos;
    }
    if (c == '(') return literal_string();
    if (c == '<') {
      if (i_ + 1 < s_.size() && s_[i_ + 1] == '<') return dictionary(depth);
      for (++i_; i_ < s_.size(); ++i_) {
        if (s_[i_] == '>') {
          ++i_;
          return true;
        }
        if (!hex_digit(s_[i_]) && !white(s_[i_])) return false;
      }
      return false;
    }
    if (c == '[') {
      ++i_;
      for (;;) {
        skip_white();
        if (i_ == s_.size()) return false;
        if (s_[i_] == ']') {
          ++i_;
          return true;
        }
        std::string_view ignored;
        if (!element(depth + 1, ignored)) return false;
      }
    }
    if (digit(c) || c == '+' || c == '-' || c == '.') return plain_number(word());
    return false;
  }

  // An operand inside an array or a dictionary: no operators there.
  bool element(int depth, std::string_view& name) {
    // Letters can only be one of three constants here; an operator inside an array or dictionary
    // ends the scan.
    if (letter(s_[i_])) {
      const std::string_view w = word();
      name = {};
      return w == "true" || w == "false" || w == "null";
    }
    return object(depth, name);
  }

  bool literal_string() {
    int open = 0;
    for (; i_ < s_.size(); ++i_) {
      const char c = s_[i_];
      if (c == '\\') {
        ++i_;  // the escaped byte, whatever it is
      } else if (c == '(') {
        // Parentheses nest: in "(a(b)c)" the count goes 1, 2, 1, 0, and the string ends at the
        // last one. Escaped parentheses are stepped over above and do not count.
        ++open;
      } else if (c == ')' && --open == 0) {
        ++i_;
        return true;
      }
    }
    return false;
  }

  bool dictionary(int depth) {
    i_ += 2;
    std::set<std::string_view> keys;
    for (;;) {
      skip_white();
      if (i_ + 1 < s_.size() && s_[i_] == '>' && s_[i_ + 1] == '>') {
        i_ += 2;
        return true;
      }
      if (i_ == s_.size() || s_[i_] != '/') return false;
      std::string_view key;
      // A repeated key is refused, which leaves the choice between its values to the parser.
      if (!object(depth + 1, key) || !keys.insert(key).second) return false;
      skip_white();
      // A key directly followed by '>' has no value.
      if (i_ == s_.size() || s_[i_] == '>') return false;
      std::string_view ignored;
      if (!element(depth + 1, ignored)) return false;
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

ContentNames parse_drawn_names(std::string_view content) {
  ContentNames names;
  std::vector<rz::pdf::ContentOperation> operations;
  try {
    operations = rz::pdf::parse_content_stream(content);
  } catch (const EngineError&) {
    // readable is still false and both name lists are empty, so a failed parse never passes for
    // content that draws nothing.
    return names;
  }
  std::set<std::string> drawn;
  for (const auto& operation : operations) {
    // The same operand rule as in the scan: the last one for Do, the first of at least two for Tf.
    if (operation.op == "Do" && !operation.operands.empty() && operation.operands.back().is_name()) {
      std::string name = operation.operands.back().name_value();
      if (drawn.insert(name).second) names.xobjects.push_back(std::move(name));
    } else if (operation.op == "Tf" && operation.operands.size() >= 2 && operation.operands[0].is_name()) {
      names.fonts.insert(operation.operands[0].name_value());
    }
  }
  names.readable = true;
  return names;
}

std::optional<ContentNames> scan_drawn_names(std::string_view content) { return Scanner(content).scan(); }

ContentNames read_drawn_names(std::string_view content) {
  // An empty result means only that the scan declined; whether the content is readable is then the
  // parser's decision.
  if (auto scanned = scan_drawn_names(content)) return std::move(*scanned);
  return parse_drawn_names(content);
}

}  // namespace rz::engine
