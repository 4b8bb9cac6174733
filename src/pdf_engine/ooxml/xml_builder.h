#pragma once
// Appending to an XML text: fixed pieces, escaped texts and locale-free numbers.

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

#include "pdf_engine/ooxml/xml_text.h"

namespace rz::engine::ooxml {

class XmlText {
 public:
  XmlText& operator<<(std::string_view piece) {
    text_.append(piece);
    return *this;
  }
  XmlText& operator<<(char c) {
    text_ += c;
    return *this;
  }
  template <std::integral N>
  requires(!std::same_as<N, char> && !std::same_as<N, bool>) XmlText& operator<<(N number) {
    char buffer[24];
    text_.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, number).ptr);
    return *this;
  }
  // `text` with the XML escape applied.
  XmlText& escaped(std::string_view text) {
    append_xml_escaped(text_, text);
    return *this;
  }
  void reserve(std::size_t size) { text_.reserve(size); }
  std::size_t size() const { return text_.size(); }
  std::string take() { return std::move(text_); }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};

}  // namespace rz::engine::ooxml
