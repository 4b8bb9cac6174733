/*
 * Fills a fixed pattern in one pass from left to right, copying literal text and taking one
 * argument per placeholder. Inserted text is not scanned again, so braces inside it are harmless.
 * A mismatch throws, but whatever was appended before it stays in the output.
 */
#include "pdf_engine/annotate/content_template.h"

#include <stdexcept>

#include "pdf_engine/core/numbers.h"

namespace rz::engine {

void append_template(std::string& out, std::string_view pattern, std::initializer_list<TemplateArg> args) {
  auto next = args.begin();
  const auto take = [&]() -> const TemplateArg& {
    if (next == args.end()) throw std::logic_error("content template: too few arguments");
    return *next++;
  };
  std::size_t pos = 0;
  while (pos < pattern.size()) {
    // Every opening brace in the pattern starts a placeholder, as there is no escape for it; a
    // closing brace outside one is copied literally.
    const std::size_t open = pattern.find('{', pos);
    if (open == std::string_view::npos) {
      out.append(pattern.substr(pos));
      break;
    }
    out.append(pattern.substr(pos, open - pos));
    const std::size_t close = pattern.find('}', open);
    if (close == std::string_view::npos) throw std::logic_error("content template: unclosed placeholder");
    const std::string_view spec = pattern.substr(open + 1, close - open - 1);
    const TemplateArg& arg = take();
    if (spec.empty()) {
      if (!arg.is_text()) throw std::logic_error("content template: {} needs text");
      out.append(arg.text());
    } else if (spec.size() == 3 && spec[0] == ':' && spec[1] == '.' && spec[2] >= '0' && spec[2] <= '9') {
      if (arg.is_text()) throw std::logic_error("content template: a number placeholder got text");
      // The digit gives the decimals, so "{:.2}" with 1.5 writes 1.50.
      append_fixed(out, arg.number(), spec[2] - '0');
    } else {
      throw std::logic_error("content template: unknown placeholder");
    }
    pos = close + 1;
  }
  // Leftover arguments mean the pattern and the call disagree.
  if (next != args.end()) throw std::logic_error("content template: too many arguments");
}

}  // namespace rz::engine
