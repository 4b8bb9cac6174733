#pragma once
// Content-stream text built from fixed templates. "{:.3}", "{:.2}" and "{:.1}"
// take a number written with that many decimals (locale-free, never inf or
// nan); "{}" takes a name or an already encoded string as it is.

#include <initializer_list>
#include <string>
#include <string_view>

namespace rz::engine {

class TemplateArg {
 public:
  TemplateArg(float value) : number_(value) {}
  TemplateArg(double value) : number_(value) {}
  TemplateArg(std::string_view text) : text_(text), is_text_(true) {}
  TemplateArg(const std::string& text) : text_(text), is_text_(true) {}
  TemplateArg(const char* text) : text_(text), is_text_(true) {}

  bool is_text() const { return is_text_; }
  double number() const { return number_; }
  std::string_view text() const { return text_; }

 private:
  double number_ = 0;
  std::string_view text_;
  bool is_text_ = false;
};

// Appends `pattern` with its placeholders filled from `args` in order. A
// placeholder without a matching argument is a programming error
// (std::logic_error).
void append_template(std::string& out, std::string_view pattern, std::initializer_list<TemplateArg> args);

}  // namespace rz::engine
