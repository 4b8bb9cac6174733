/*
 * Checks the JSON text that goes out, byte by byte. The first tests call the append functions for
 * strings, floats and byte arrays on their own, then JsonWriter combines such values in nested
 * containers, and the result writers use them for whole records. Field order, spacing and number
 * format are all part of the expected text. Values that JSON cannot hold are replaced instead of
 * failing: bad UTF-8 by U+FFFD, infinities and NaN by null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "payload/bytes.h"
#include "payload/json/writer.h"
#include "payload/records/results_json.h"

namespace rz::payload {
namespace {

std::string json_string(std::string_view text) {
  std::string out;
  append_json_string(out, text);
  return out;
}

TEST(JsonWriter, StringsEscapeOnlyQuoteBackslashAndControls) {
  EXPECT_EQ(json_string("plain"), "\"plain\"");
  EXPECT_EQ(json_string("a\"b\\c"), R"("a\"b\\c")");
  EXPECT_EQ(json_string("C:\\Users\\x.pdf"), R"("C:\\Users\\x.pdf")");
  EXPECT_EQ(json_string("\n\r\t\b\f"), R"("\n\r\t\b\f")");
  // The length is given because the text contains a NUL, at which a plain C string would end.
  EXPECT_EQ(json_string(std::string("\x01\x1f\0", 3)), R"("\u0001\u001f\u0000")");
  // DEL, the slash, U+2028 and characters outside the basic plane go out as they are.
  EXPECT_EQ(json_string("\x7f/\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80"),
            "\"\x7f/\xC3\xA9\xE2\x80\xA8\xF0\x9F\x98\x80\"");
}

TEST(JsonWriter, InvalidUtf8BecomesReplacementCharacters) {
  // The three UTF-8 bytes of U+FFFD.
  const std::string fffd = "\xEF\xBF\xBD";
  // A sequence that starts well but is cut short gives one replacement for all its bytes: E2 82
  // becomes one. A byte that cannot start or continue a sequence is replaced by itself: A0 may not
  // follow ED, so ED A0 80 becomes three. In the first case the literal is split because b is a
  // hex digit and would otherwise join the \xFF escape.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\xFF"
       "b",
       "a" + fffd + "b"},
      {"\xC3", fffd},      // truncated two-byte sequence
      {"\xE2\x82", fffd},  // truncated three-byte sequence: one replacement
      {"\xE2\x82x", fffd + "x"},
      {"\xC0\xAF", fffd + fffd},                        // overlong form: each byte on its own
      {"\xED\xA0\x80", fffd + fffd + fffd},             // a surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\x80\x80", fffd + fffd},                        // stray continuation bytes
      {"ok\xF0\x9F\x98", "ok" + fffd},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_string(c.in), "\"" + c.out + "\"") << c.in;
  }
}

TEST(JsonWriter, FloatsAreShortestWithAPointAndNeverInfOrNan) {
  // The text has the fewest digits that still give the same float back, so 0.1f is "0.1" and not
  // its long double expansion. Whole numbers get ".0", which keeps them floats for a reader that
  // goes by the written form, and negative zero keeps its sign.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {612.0f, "612.0"}, {20.0f, "20.0"}, {0.1f, "0.1"},     {0.008f, "0.008"},           {-0.0f, "-0.0"},
      {1.0f, "1.0"},     {0.25f, "0.25"}, {-45.0f, "-45.0"}, {16777216.0f, "16777216.0"},
      // Ordinary magnitudes in plain decimals, never "1e+05" or "1e-04".
      {100000.0f, "100000.0"}, {0.0001f, "0.0001"}, {1e-7f, "0.0000001"}, {-2500000.0f, "-2500000.0"},
  };
  for (const auto& c : cases) {
    std::string out;
    append_json_f32(out, c.value);
    EXPECT_EQ(out, c.text);
  }
  for (float v : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN()}) {
    std::string out;
    append_json_f32(out, v);
    EXPECT_EQ(out, "null");
  }
  std::string big;
  append_json_f32(big, 1e20f);
  // For a very large value only the round trip is checked, which leaves its notation open.
  EXPECT_EQ(std::stof(big), 1e20f);
}

TEST(JsonWriter, BytesAreDecimalArrays) {
  std::string out;
  append_json_bytes(out, rz::Bytes{});
  EXPECT_EQ(out, "[]");
  // The function appends, so the earlier text has to be cleared first.
  out.clear();
  append_json_bytes(out, rz::Bytes{0, 9, 10, 99, 100, 255, 37});
  EXPECT_EQ(out, "[0,9,10,99,100,255,37]");
  // All 256 values cover one, two and three digits and each change between them.
  rz::Bytes all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<std::uint8_t>(i);
  // The "x" shows that text already in the buffer is kept.
  out = "x";
  append_json_bytes(out, all);
  std::string expected = "x[";
  for (int i = 0; i < 256; ++i) expected += std::to_string(i) + (i == 255 ? "]" : ",");
  EXPECT_EQ(out, expected);
}

TEST(JsonWriter, ContainersPlaceCommasAndKeys) {
  // The caller never writes a comma. An empty array inside another counts as an element, so the
  // value after it needs a comma, while the first value after a key or an opening bracket must not
  // get one.
  JsonWriter w;
  w.begin_object();
  w.key("a");
  w.begin_array();
  w.u64(1);
  w.i64(-2);
  w.null();
  w.boolean(true);
  w.begin_array();
  w.end_array();
  // A byte array is one element of the outer array and appears as [5], not as a bare 5.
  w.bytes(rz::Bytes{5});
  w.end_array();
  w.key("b");
  w.begin_object();
  w.end_object();
  w.key("c");
  w.string("x");
  w.end_object();
  EXPECT_EQ(w.take(), R"({"a":[1,-2,null,true,[],[5]],"b":{},"c":"x"})");
}

TEST(ResultWriters, CompressResultInFieldOrderWithoutSpaces) {
  // The whole percentage keeps its ".0", and the backslashes of the path are escaped.
  const CompressResult r{1048576, 524288, 50.0f, "C:\\out\\small.pdf"};
  EXPECT_EQ(
      write_compress_result(r),
      R"({"originalSize":1048576,"compressedSize":524288,"savedPercent":50.0,"outputPath":"C:\\out\\small.pdf"})");
  // NaN turns into null in its own place; the field is not dropped and the rest of the record is
  // still written.
  const CompressResult odd{0, 0, std::numeric_limits<float>::quiet_NaN(), ""};
  EXPECT_EQ(write_compress_result(odd),
            R"({"originalSize":0,"compressedSize":0,"savedPercent":null,"outputPath":""})");
}

TEST(ResultWriters, PdfInfoResultWritesEveryField) {
  // The text fields not set here appear as "" in the result rather than being left out.
  PdfInfoResult info;
  info.path = "/tmp/a.pdf";
  info.file_name = "a.pdf";
  info.file_size = 1234;
  info.page_count = 2;
  info.pdf_version = "1.7";
  info.is_encrypted = true;
  info.title = "T\xFF";
  info.producer = "P";
  // Each page is a pair of numbers, and an infinite side becomes null without affecting its
  // neighbour.
  info.page_dimensions = {{612.0f, 792.0f}, {595.5f, std::numeric_limits<float>::infinity()}};
  EXPECT_EQ(write_pdf_info_result(info),
            "{\"path\":\"/tmp/a.pdf\",\"fileName\":\"a.pdf\",\"fileSize\":1234,\"pageCount\":2,"
            "\"pdfVersion\":\"1.7\",\"isEncrypted\":true,\"title\":\"T\xEF\xBF\xBD\",\"author\":\"\","
            "\"subject\":\"\",\"keywords\":\"\",\"creator\":\"\",\"producer\":\"P\","
            "\"pageDimensions\":[[612.0,792.0],[595.5,null]]}");
  info.page_dimensions.clear();
  // The closing brace in the search text also shows that the list is the last field.
  EXPECT_NE(write_pdf_info_result(info).find("\"pageDimensions\":[]}"), std::string::npos);
}

}  // namespace
}  // namespace rz::payload
