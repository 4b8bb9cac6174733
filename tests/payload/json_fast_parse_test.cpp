// The quick parse must build exactly the tree of the event-based parse, and
// must never accept a text that parse rejects (whose error texts callers see).
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "payload/json/parse.h"

namespace rz::payload {
namespace {

::testing::AssertionResult same_tree(const JsonValue& a, const JsonValue& b, const std::string& at = "$") {
  // Kinds are compared first, so the accessor used in each case below fits both values.
  if (a.kind() != b.kind()) return ::testing::AssertionFailure() << at << ": kinds differ";
  switch (a.kind()) {
    case JsonKind::Null: return ::testing::AssertionSuccess();
    case JsonKind::Boolean:
      if (a.as_boolean() != b.as_boolean()) return ::testing::AssertionFailure() << at << ": booleans differ";
      return ::testing::AssertionSuccess();
    case JsonKind::Unsigned:
      if (a.as_unsigned() != b.as_unsigned())
        return ::testing::AssertionFailure() << at << ": numbers differ";
      return ::testing::AssertionSuccess();
    case JsonKind::Signed:
      if (a.as_signed() != b.as_signed()) return ::testing::AssertionFailure() << at << ": numbers differ";
      return ::testing::AssertionSuccess();
    case JsonKind::Float:
      // This is numeric comparison, under which -0.0 equals 0.0.
      if (a.as_float() != b.as_float()) return ::testing::AssertionFailure() << at << ": floats differ";
      return ::testing::AssertionSuccess();
    case JsonKind::String:
      if (a.as_string() != b.as_string()) return ::testing::AssertionFailure() << at << ": strings differ";
      return ::testing::AssertionSuccess();
    case JsonKind::Array:
      // An array of small integers can be held as bytes or as separate values. The two parses must
      // choose the same form, so equal numbers in different forms count as a difference.
      if (a.is_byte_array() != b.is_byte_array())
        return ::testing::AssertionFailure() << at << ": array forms differ";
      if (a.is_byte_array()) {
        if (a.byte_items() != b.byte_items()) return ::testing::AssertionFailure() << at << ": bytes differ";
        return ::testing::AssertionSuccess();
      }
      // Equal lengths are settled before the loop, which uses one index for both arrays.
      if (a.items().size() != b.items().size())
        return ::testing::AssertionFailure() << at << ": lengths differ";
      for (std::size_t i = 0; i < a.items().size(); ++i) {
        // The path grows on the way down, so a mismatch deep in a request is reported as, for
        // example, $.annotations[0].x.
        auto r = same_tree(a.items()[i], b.items()[i], at + "[" + std::to_string(i) + "]");
        if (!r) return r;
      }
      return ::testing::AssertionSuccess();
    case JsonKind::Object:
      if (a.members().size() != b.members().size())
        return ::testing::AssertionFailure() << at << ": sizes differ";
      // Members are compared by position, so the order of keys has to match as well as their
      // values.
      for (std::size_t i = 0; i < a.members().size(); ++i) {
        if (a.members()[i].key != b.members()[i].key)
          return ::testing::AssertionFailure() << at << ": keys differ";
        auto r = same_tree(a.members()[i].value, b.members()[i].value, at + "." + a.members()[i].key);
        if (!r) return r;
      }
      return ::testing::AssertionSuccess();
  }
  // Reached when kind() holds none of the values listed above; it fails rather than letting an
  // unknown kind pass as equal.
  return ::testing::AssertionFailure() << at << ": unknown kind";
}

// These texts are used twice: compared as they stand, and as the starting point for random damage.
// Each must be accepted by the event parse, because the first test lets its exception escape. Many
// arrays sit on the edge of the byte form: [0,1,255] fits it, while [1,2,256], [256,1], [1,2.0]
// and [1,-1] each hold one element that does not, placed early or late.
const char* const kValid[] = {
    "0",
    "-0",
    "[]",
    "{}",
    " \t\r\n[ ] ",
    "true",
    "false",
    "null",
    R"("")",
    "[0,1,255]",
    "[ 0 , 1 ,\n255 ]",
    "[1,2,256]",
    "[256,1]",
    "[1,2.0]",
    "[1,-1]",
    "[1,[2]]",
    "[1,\"a\"]",
    "[0,1e2]",
    "[10,100,99]",
    "[-0.0, 1.5e-3, 2E+10, 123456789.125, 5e-324, 1.7976931348623157e308]",
    "[999999999999999999, -999999999999999999, 18446744073709551615, -9223372036854775808]",
    R"({"b":1,"a":2,"a":3,"":null})",
    R"("plain \" \\ \/ \b \f \n \r \t \u0041 \u00e9 \u20ac \ud83d\ude00 é € 😀")",
    R"({"pdfBytes":[37,80,68,70],"annotations":[{"x":0.25,"y":0.5,"kind":"rect","text":"Zoë"}]})",
};

TEST(JsonFastParse, BuildsTheSameTreeAsTheEventParse) {
  for (const char* text : kValid) {
    SCOPED_TRACE(text);
    // The event parse is the reference that both other results are measured against.
    const JsonValue events = parse_json_events(text);
    const JsonValue quick_or_events = parse_json(text);
    EXPECT_TRUE(same_tree(quick_or_events, events));
    // An empty result is allowed here, since the quick parse may decline a valid text and leave it
    // to the event parse.
    if (const auto quick = parse_json_fast(text)) {
      EXPECT_TRUE(same_tree(*quick, events));
    }
  }
  // The plain cases must not need the slow road.
  for (const char* text : {"[0,1,255]", "[1,2,256]", R"({"b":1,"a":[0.5,-2]})", R"("\ud83d\ude00 é")"}) {
    // Without this check a quick parse that declined everything would pass the loop above.
    EXPECT_TRUE(parse_json_fast(text).has_value()) << text;
  }
}

TEST(JsonFastParse, GivesUpOnWhatTheEventParseRefuses) {
  // Besides broken structure, literals and numbers, the table covers strings: unknown or short
  // escapes, surrogates without their partner, a raw tab, and bytes that are not UTF-8 (an
  // overlong form, an encoded surrogate, a code point above U+10FFFF and a cut-off sequence). In
  // "[256 1]" the missing comma follows a number too large for a byte.
  const char* const invalid[] = {
      "",
      " ",
      "[",
      "]",
      "[1,]",
      "[,1]",
      "[01]",
      "[1 2]",
      "{\"a\"}",
      "{\"a\":}",
      "{a:1}",
      "{\"a\":1,}",
      "tru",
      "truex",
      "nul",
      "[1]x",
      "-",
      "1.",
      "1e",
      "1e+",
      ".5",
      "+1",
      "\"\\x\"",
      "\"\\u12\"",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "\"\\ud800\\u0041\"",
      "\"a\tb\"",
      "\"open",
      "\xff",
      "\"\xc0\x80\"",
      "\"\xed\xa0\x80\"",
      "\"\xf4\x90\x80\x80\"",
      "\"\xe2\x82\"",
      "[1,2,3",
      "{\"a\":1",
      "[256 1]",
  };
  for (const char* text : invalid) {
    SCOPED_TRACE(text);
    // The two parses refuse in different ways: the quick one returns an empty optional and the
    // event one throws, which is where the error text comes from.
    EXPECT_FALSE(parse_json_fast(text).has_value());
    EXPECT_THROW(parse_json_events(text), JsonSyntaxError);
  }
  // Numbers past the range of a double are the event parse's to judge.
  EXPECT_FALSE(parse_json_fast("[1e400]").has_value());
  // One level past the limit. The quick parse gives up, and parse_json as a whole must still
  // refuse the text.
  const std::string deep = std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']');
  EXPECT_FALSE(parse_json_fast(deep).has_value());
  EXPECT_THROW(parse_json(deep), JsonSyntaxError);
  const std::string deepest = std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']');
  // At exactly the limit the quick parse has to succeed by itself, as its result is dereferenced
  // without a check.
  EXPECT_TRUE(same_tree(*parse_json_fast(deepest), parse_json_events(deepest)));
}

// Random damage to valid requests: whatever the quick parse accepts, the event
// parse accepts too, with the same tree.
TEST(JsonFastParse, NeverAcceptsWhatTheEventParseWouldNot) {
  // A fixed seed makes every run repeat the same texts. The sequence of mt19937 is set by the
  // standard, and taking remainders avoids the library distributions, whose results may differ
  // between platforms.
  std::mt19937 random(20261217);
  // The characters are those most likely to turn one JSON text into another: brackets, separators,
  // number parts, the backslash and u of an escape, and letters of the literals. The two bytes of
  // é are separate entries, so a single edit can leave half a character.
  const std::string alphabet = "[]{}\",:.-+eE0123456789 \\u\xc3\xa9tfnlrsa";
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = kValid[random() % std::size(kValid)];
    const int edits = 1 + static_cast<int>(random() % 3);
    // Erasing may empty the text, and the remainder by its size would then divide by zero, so the
    // edits stop there.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      const std::size_t at = random() % text.size();
      switch (random() % 3) {
        case 0: text[at] = alphabet[random() % alphabet.size()]; break;
        case 1: text.erase(at, 1); break;
        // The position is below the current size, so an insertion lands before an existing
        // character and not after the last one.
        default: text.insert(at, 1, alphabet[random() % alphabet.size()]); break;
      }
    }
    const auto quick = parse_json_fast(text);
    // Declining is not a fault in this test; what matters is the texts that were accepted.
    if (!quick) continue;
    ++accepted;
    try {
      const JsonValue events = parse_json_events(text);
      // A failed assertion leaves the test at once, so the first offending text is the one shown.
      ASSERT_TRUE(same_tree(*quick, events)) << text;
    } catch (const JsonSyntaxError& error) {
      FAIL() << "accepted what the event parse refuses (" << error.what() << "): " << text;
    }
  }
  EXPECT_GT(accepted, 1000);  // the damage must leave enough valid texts to compare
}

}  // namespace
}  // namespace rz::payload
