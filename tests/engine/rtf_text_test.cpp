// The text of RTF documents for the text-only fallback: markup never reaches
// the page.

#include "pdf_engine/convert/rtf_text.h"

#include <gtest/gtest.h>

namespace rz::engine {
namespace {

TEST(RtfText, BodyTextWithoutMarkup) {
  struct Case {
    std::string rtf;
    std::string text;
  };
  const Case cases[] = {
      // What a word processor writes ahead of the body is left out.
      {"{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}{\\colortbl;\\red255\\green0\\blue0;}"
       "{\\stylesheet{\\s0 Normal;}}{\\info{\\title Secret title}{\\author A}}"
       "{\\*\\generator Writer;}\\pard\\plain\\f0\\fs24 Hello {\\b bold} world.\\par Second line\\par}",
       "Hello bold world.\nSecond line\n"},
      // Code-page bytes, escaped symbols, tabs and cells.
      {"{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 \\'80 5\\tab x\\\\y\\{z\\} \\'93q\\'94\\line a\\cell b\\cell\\row}",
       "caf\xC3\xA9 \xE2\x82\xAC 5\tx\\y{z} \xE2\x80\x9Cq\xE2\x80\x9D\na  |  b  |  \n"},
      // \uN with its stand-ins skipped (\ucN of the group), negative numbers
      // and surrogate pairs.
      {"{\\rtf1 \\u1055?\\u1088?\\uc2\\u1080??\\uc0\\u-3913 {\\uc1\\u55357?\\u56832?}}",
       "\xD0\x9F\xD1\x80\xD0\xB8\xEF\x82\xB7\xF0\x9F\x98\x80"},
      // Pictures, fields' instructions and ignorable destinations hold no text;
      // a field's result is the text.
      {"{\\rtf1 A{\\pict\\pngblip 89504e47}B{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}"
       "{\\*\\bkmkstart mark}C\\bin3 {}}D}",
       "ABlinkCD"},
      {"{\\rtf1 unterminated {\\b group \\'zz", "unterminated group zz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rtf_plain_text(c.rtf), c.text) << c.rtf;
  }
  // A file of braces costs no memory in proportion and keeps its text.
  const std::string deep = "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " end}";
  EXPECT_EQ(rtf_plain_text(deep), "deep end");
}

}  // namespace
}  // namespace rz::engine
