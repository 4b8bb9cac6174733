/*
 * Pins down the tree that parse_json builds, since the record readers depend on its details.
 * Numbers keep a kind that follows from how they were written, arrays of small integers are stored
 * compactly as bytes, and object keys are sorted and unique. JsonView hides the byte storage from
 * code that walks the tree. Bad or too deeply nested text ends in JsonSyntaxError.
 */
#include <gtest/gtest.h>

#include "payload/json/parse.h"

namespace rz::payload {
namespace {

TEST(JsonParse, NumbersKeepTheKindTheyWereWrittenIn) {
  const JsonValue v = parse_json(R"([300, -1, -0, 3.0, 1e3, 18446744073709551615, 2.5])");
  ASSERT_EQ(v.kind(), JsonKind::Array);
  // 300 does not fit in a byte, so the array holds separate values and items() can be used.
  ASSERT_FALSE(v.is_byte_array());
  const auto& items = v.items();
  EXPECT_EQ(items[0].kind(), JsonKind::Unsigned);
  EXPECT_EQ(items[0].as_unsigned(), 300u);
  EXPECT_EQ(items[1].kind(), JsonKind::Signed);
  EXPECT_EQ(items[1].as_signed(), -1);
  // The minus sign makes -0 Signed even though its value is zero.
  EXPECT_EQ(items[2].kind(), JsonKind::Signed);
  // A point or an exponent makes a number Float even when it is whole, so readers can refuse 3.0
  // where an integer is expected.
  EXPECT_EQ(items[3].kind(), JsonKind::Float);
  EXPECT_EQ(items[4].kind(), JsonKind::Float);
  EXPECT_EQ(items[4].as_float(), 1000.0);
  EXPECT_EQ(items[5].as_unsigned(), 18446744073709551615u);
  EXPECT_EQ(items[6].as_float(), 2.5);
}

TEST(JsonParse, ArraysOfSmallIntegersAreHeldAsBytes) {
  const JsonValue v = parse_json(R"({"data":[0,1,255],"empty":[],"mixed":[1,2,256],"floaty":[1,2.0]})");
  const JsonValue* data = v.find("data");
  ASSERT_NE(data, nullptr);
  ASSERT_TRUE(data->is_byte_array());
  EXPECT_EQ(data->byte_items(), (Bytes{0, 1, 255}));

  const JsonValue* mixed = v.find("mixed");
  // One element outside 0 to 255 puts the whole array in the ordinary form, and the elements
  // before it must keep their values and order.
  ASSERT_FALSE(mixed->is_byte_array());
  ASSERT_EQ(mixed->items().size(), 3u);
  EXPECT_EQ(mixed->items()[0].as_unsigned(), 1u);
  EXPECT_EQ(mixed->items()[1].as_unsigned(), 2u);
  EXPECT_EQ(mixed->items()[2].as_unsigned(), 256u);

  const JsonValue* floaty = v.find("floaty");
  ASSERT_FALSE(floaty->is_byte_array());
  EXPECT_EQ(floaty->items()[1].kind(), JsonKind::Float);

  // Only the size is checked, which leaves open the form in which an empty array is held.
  EXPECT_EQ(v.find("empty")->array_size(), 0u);
}

TEST(JsonParse, ByteArrayElementsLookLikeIntegersThroughAView) {
  const JsonValue v = parse_json("[7,8]");
  const JsonView view(v);
  EXPECT_EQ(view.kind(), JsonKind::Array);
  // The view presents a stored byte as an Unsigned number, so a reader need not know how the array
  // is held.
  EXPECT_EQ(view.element(1).kind(), JsonKind::Unsigned);
  EXPECT_EQ(view.element(1).as_unsigned(), 8u);
}

TEST(JsonParse, ObjectKeysAreSortedByBytesAndHeldOnce) {
  const JsonValue v = parse_json(R"({"b":1,"a":2,"B":3,"\u00e9":4,"a":5})");
  const auto& members = v.members();
  // Five entries give four members because "a" occurs twice.
  ASSERT_EQ(members.size(), 4u);
  // Byte order puts "B" (0x42) before "a" (0x61).
  EXPECT_EQ(members[0].key, "B");
  EXPECT_EQ(members[1].key, "a");
  EXPECT_EQ(members[2].key, "b");
  EXPECT_EQ(members[3].key, "\xC3\xA9");      // bytes above 0x7F sort last
  EXPECT_EQ(v.find("a")->as_unsigned(), 5u);  // the later value of a repeated key
  EXPECT_EQ(v.find("c"), nullptr);
}

TEST(JsonParse, MalformedTextFailsWithTheParserMessage) {
  // Besides broken syntax, the list has a number too large for a double and a byte that is not
  // valid UTF-8; both fail with the same exception type.
  for (const char* text : {"", "{", "[1,]", "{\"a\" 1}", "nul", "[1e400]", "\"\xFF\""}) {
    SCOPED_TRACE(text);
    try {
      parse_json(text);
      FAIL() << "parsed";
    } catch (const JsonSyntaxError& e) {
      const std::string message = e.what();
      EXPECT_FALSE(message.empty());
      // The prefix that the JSON library puts before its messages must not reach callers.
      EXPECT_EQ(message.find("[json.exception"), std::string::npos) << message;
    }
  }
}

TEST(JsonParse, DeepNestingIsRefusedInsteadOfOverflowingTheStack) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  EXPECT_THROW(parse_json(deep), JsonSyntaxError);
  // A limit that is too strict would break real input, so moderate nesting has to pass.
  const std::string fine = std::string(100, '[') + std::string(100, ']');
  EXPECT_NO_THROW(parse_json(fine));
}

}  // namespace
}  // namespace rz::payload
