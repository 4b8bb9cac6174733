/*
 * Checks that page content can be split into operators with their operands and written back
 * without a change in meaning. Most cases parse a short text, and several encode the result and
 * parse it again to compare the two lists. Inline images, operands without an operator and
 * malformed input have tests of their own.
 */
#include "pdf_engine/pdf/content_stream.h"

#include <gtest/gtest.h>

#include "pdf_engine/core/engine_error.h"

namespace rz::pdf {
namespace {

// Sums up a list as operator names with operand counts, each followed by a space: "0 0 m" gives
// "m(2) ".
std::string ops_text(const std::vector<ContentOperation>& ops) {
  std::string text;
  for (const auto& op : ops) text += op.op + "(" + std::to_string(op.operands.size()) + ") ";
  return text;
}

TEST(ContentStream, OperatorsCarryTheirOperands) {
  const auto ops = parse_content_stream(
      "q 1 0 0 1 5.5 -3 cm BT /F1 12 Tf (Hello) Tj [(a) -20 (b)] TJ ET Q /P << /MCID 3 >> BDC EMC");
  EXPECT_EQ(ops_text(ops), "q(0) cm(6) BT(0) Tf(2) Tj(1) TJ(1) ET(0) Q(0) BDC(2) EMC(0) ");
  EXPECT_EQ(ops[1].operands[4].number_value(), 5.5);
  EXPECT_EQ(ops[4].operands[0].string_bytes(), "Hello");
  // The whole array is one operand of TJ; its three elements are two strings and the number
  // between them.
  EXPECT_EQ(ops[5].operands[0].size(), 3u);
}

TEST(ContentStream, EncodingReadsBackToTheSameOperations) {
  const std::string source =
      "BT /F1 9 Tf 0 -14 TD (a\\(b\\)c) ' 1 2 (x\\\\y) \" <00ff10> Tj [(A) 120 (B)] TJ ET\n"
      "q 0.5 g 0 0 10 10 re f Q";
  const auto ops = parse_content_stream(source);
  const auto again = parse_content_stream(encode_content_stream(ops));
  ASSERT_EQ(ops.size(), again.size());
  for (std::size_t i = 0; i < ops.size(); ++i) {
    EXPECT_EQ(ops[i].op, again[i].op);
    ASSERT_EQ(ops[i].operands.size(), again[i].operands.size());
    for (std::size_t k = 0; k < ops[i].operands.size(); ++k) {
      // Compares the written form of the parsed values, so a string may be spelled differently in
      // the encoded stream as long as it reads back the same.
      EXPECT_EQ(ops[i].operands[k].unparse(), again[i].operands[k].unparse()) << ops[i].op;
    }
  }
  // Operation 5 is the Tj with the hex string. The length is given because the bytes begin with a
  // zero, at which a plain C string would end.
  EXPECT_EQ(again[5].operands[0].string_bytes(), std::string("\x00\xff\x10", 3));
}

TEST(ContentStream, InlineImagesSurviveByteForByte) {
  // The image data holds bytes that look like operators and delimiters.
  const std::string image =
      std::string("BI /W 4 /H 1 /BPC 8 /CS /G ID ") + std::string("(\x00) Tj", 7) + " EI";
  const std::string source = "q 4 0 0 1 0 0 cm " + image + " Q 0 0 m";
  const auto ops = parse_content_stream(source);
  EXPECT_EQ(ops_text(ops), "q(0) cm(6) BI(0) Q(0) m(2) ");
  // Everything from BI to EI is kept as one operation without operands, so Q and m after it are
  // still recognised.
  EXPECT_EQ(ops[2].inline_image, image);
  const std::string encoded = encode_content_stream(ops);
  EXPECT_NE(encoded.find(image), std::string::npos);
  EXPECT_EQ(ops_text(parse_content_stream(encoded)), ops_text(ops));
}

TEST(ContentStream, TrailingOperandsAreKept) {
  const auto ops = parse_content_stream("0 0 m 1 2");
  ASSERT_EQ(ops.size(), 2u);
  // The operands left at the end go into an extra operation with an empty name, which must also
  // survive encoding.
  EXPECT_EQ(ops[1].op, "");
  EXPECT_EQ(parse_content_stream(encode_content_stream(ops)).size(), 2u);
}

TEST(ContentStream, ContentThatCannotBeReadFails) {
  // In order: a string that is not closed, a closing bracket without an opening one, braces, and
  // an inline image without its EI.
  for (const char* bad : {"BT (unterminated Tj ET", "BT ) Tj ET", "q { } Q", "BI /W 1 /H 1 ID abc"}) {
    EXPECT_THROW(parse_content_stream(bad), rz::engine::EngineError) << bad;
  }
  EXPECT_TRUE(parse_content_stream("").empty());
  // null counts as an operand like any other value.
  EXPECT_EQ(parse_content_stream("null 0 d").at(0).operands.size(), 2u);
}

}  // namespace
}  // namespace rz::pdf
