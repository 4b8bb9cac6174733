#include "pdf_engine/core/content_nesting.h"

#include <vector>

namespace rz::engine {
namespace {

bool is_white(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool is_delimiter(char c) {
  return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
         c == '/' || c == '%';
}

// The operands an operator takes, for those that take a fixed number; -1 for
// the others (a variable number, or no operator readers know).
int fixed_operands(std::string_view op) {
  struct Arity {
    std::string_view op;
    int operands;
  };
  static constexpr Arity kTable[] = {
      {"b", 0},  {"B", 0},   {"b*", 0}, {"B*", 0}, {"BDC", 2}, {"BI", 0},  {"BMC", 1}, {"BT", 0},  {"BX", 0},
      {"c", 6},  {"cm", 6},  {"CS", 1}, {"cs", 1}, {"d", 2},   {"d0", 2},  {"d1", 6},  {"Do", 1},  {"DP", 2},
      {"EMC", 0}, {"ET", 0}, {"EX", 0}, {"f", 0},  {"F", 0},   {"f*", 0},  {"G", 1},   {"g", 1},   {"gs", 1},
      {"h", 0},  {"i", 1},   {"j", 1},  {"J", 1},  {"K", 4},   {"k", 4},   {"l", 2},   {"m", 2},   {"M", 1},
      {"MP", 1}, {"n", 0},   {"q", 0},  {"Q", 0},  {"re", 4},  {"RG", 3},  {"rg", 3},  {"ri", 1},  {"s", 0},
      {"S", 0},  {"sh", 1},  {"T*", 0}, {"Tc", 1}, {"Td", 2},  {"TD", 2},  {"Tf", 2},  {"Tj", 1},  {"TJ", 1},
      {"TL", 1}, {"Tm", 6},  {"Tr", 1}, {"Ts", 1}, {"Tw", 1},  {"Tz", 1},  {"v", 4},   {"w", 1},   {"W", 0},
      {"W*", 0}, {"y", 4},   {"'", 1},  {"\"", 3},
  };
  for (const auto& entry : kTable) {
    if (entry.op == op) return entry.operands;
  }
  return -1;
}

bool starts_number(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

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

// A reader's walk over the content: operators count only outside arrays and
// dictionaries (inside one they are just more of its items).
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  ContentNesting run() {
    while (i_ < s_.size()) step();
    close_containers();
    return n_;
  }

 private:
  void step() {
    const char c = s_[i_];
    if (is_white(c)) {
      ++i_;
    } else if (c == '%') {
      while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r') ++i_;
    } else if (c == '(') {
      literal_string();
    } else if (c == '<' && i_ + 1 < s_.size() && s_[i_ + 1] == '<') {
      i_ += 2;
      containers_.push_back({'<', 0});
    } else if (c == '<') {
      const auto end = s_.find('>', i_);
      if (end == std::string_view::npos) {
        n_.unterminated = ">";
        i_ = s_.size();
      } else {
        i_ = end + 1;
      }
      operand();
    } else if (c == '>' && i_ + 1 < s_.size() && s_[i_ + 1] == '>') {
      i_ += 2;
      close('<');
    } else if (c == '[') {
      ++i_;
      containers_.push_back({'[', 0});
    } else if (c == ']') {
      ++i_;
      close('[');
    } else if (c == '/') {
      ++i_;
      while (i_ < s_.size() && !is_white(s_[i_]) && !is_delimiter(s_[i_])) ++i_;
      operand();
    } else if (is_delimiter(c)) {
      ++i_;  // a stray ')', '>', brace: readers pass over it
    } else {
      word();
    }
  }

  void literal_string() {
    int depth = 0;
    bool escaped = false;
    for (; i_ < s_.size(); ++i_) {
      if (escaped) {
        escaped = false;
      } else if (s_[i_] == '\\') {
        escaped = true;
      } else if (s_[i_] == '(') {
        ++depth;
      } else if (s_[i_] == ')' && --depth == 0) {
        ++i_;
        operand();
        return;
      }
    }
    // A backslash left waiting takes the line end before the parentheses.
    n_.unterminated = (escaped ? "\n" : "") + std::string(static_cast<std::size_t>(depth), ')');
    operand();
  }

  void word() {
    if (starts_number(s_[i_])) {
      number();
      return;
    }
    const std::size_t start = i_;
    while (i_ < s_.size() && !is_white(s_[i_]) && !is_delimiter(s_[i_])) ++i_;
    const std::string_view w = s_.substr(start, i_ - start);
    if (w == "true" || w == "false" || w == "null" || !containers_.empty()) {
      operand();
      return;
    }
    if (w == "ID") {
      inline_image_data();
    } else {
      count_operator(w, n_);
      const int wanted = fixed_operands(w);
      if (wanted > operands_) n_.stops_readers = true;
    }
    operands_ = 0;
  }

  // A number ends where its digits do, as poppler reads it: "1e2" is the
  // number 1 and then a word "e2".
  void number() {
    while (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    if (i_ < s_.size() && s_[i_] == '.') ++i_;
    while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
    operand();
  }

  // Past the data of an inline image that starts just after ID: the first EI
  // standing between white space and white space, a delimiter or the end.
  void inline_image_data() {
    if (i_ < s_.size() && is_white(s_[i_])) ++i_;
    for (std::size_t j = i_; j + 1 < s_.size(); ++j) {
      if (s_[j] != 'E' || s_[j + 1] != 'I') continue;
      if (j == 0 || !is_white(s_[j - 1])) continue;
      if (j + 2 == s_.size() || is_white(s_[j + 2]) || is_delimiter(s_[j + 2])) {
        i_ = j + 2;
        return;
      }
    }
    n_.unterminated = "\nEI";
    i_ = s_.size();
  }

  void operand() {
    if (containers_.empty()) {
      ++operands_;
    } else {
      ++containers_.back().items;
    }
  }

  void close(char kind) {
    if (containers_.empty() || containers_.back().kind != kind) return;  // stray: readers pass over it
    containers_.pop_back();
    operand();
  }

  // Ends the arrays and dictionaries left open, innermost first; a key left
  // without its value gets null.
  void close_containers() {
    while (!containers_.empty()) {
      const Container inner = containers_.back();
      if (inner.kind == '[') {
        n_.unterminated += " ]";
      } else {
        n_.unterminated += inner.items % 2 == 1 ? " null >>" : " >>";
      }
      containers_.pop_back();
      operand();
    }
  }

  struct Container {
    char kind;  // '[' or '<' for "<<"
    int items;
  };
  std::string_view s_;
  std::size_t i_ = 0;
  int operands_ = 0;
  std::vector<Container> containers_;
  ContentNesting n_;
};

}  // namespace

ContentNesting scan_content_nesting(std::string_view content) { return Scanner(content).run(); }

}  // namespace rz::engine
