/*
 * Checks how a command's JSON arguments are decoded and how each refusal is worded. Args is built
 * from the command's name, the JSON text and, for some callers, a list of byte buffers; its
 * getters then read one key each. A getter refuses a value of the wrong kind with a message naming
 * key and command, whereas the constructor refuses buffers and placeholders that do not match,
 * with a message about the whole call.
 */
#include "commands/args.h"

#include <gtest/gtest.h>

#include "payload/records/options_json.h"

namespace rz::commands {
namespace {

// The reason part of an argument failure ("" when the value decodes).
template <class Decode>
std::string failure(const std::string& json, Decode&& decode) {
  // Built outside the try block, so only refusals by the getter are turned into a reason. The
  // value under test has to stand under the key v, since the head stripped below names it.
  Args args("cmd", json);
  try {
    decode(args);
  } catch (const ArgumentError& e) {
    const std::string text = e.what();
    const std::string head = "Invalid argument `v` for command `cmd`: ";
    EXPECT_EQ(text.rfind(head, 0), 0u) << text;
    return text.substr(head.size());
  }
  return "";
}

TEST(Args, ByteBuffersTakeIntegersFrom0To255Only) {
  Args args("cmd", R"({"v":[0,37,255],"e":[]})");
  EXPECT_EQ(args.bytes("v"), (Bytes{0, 37, 255}));
  EXPECT_TRUE(args.bytes("e").empty());
  const auto bytes = [](Args& a) { a.bytes("v"); };
  EXPECT_EQ(failure(R"({"v":[1,256]})", bytes), "invalid value: integer `256`, expected u8");
  EXPECT_EQ(failure(R"({"v":[1,-1]})", bytes), "invalid value: integer `-1`, expected u8");
  // A whole number written with a decimal point is still refused: the JSON spelling decides, not
  // the value.
  EXPECT_EQ(failure(R"({"v":[1,2.0]})", bytes), "invalid type: floating point `2.0`, expected u8");
  EXPECT_EQ(failure(R"({"v":["1"]})", bytes), R"(invalid type: string "1", expected u8)");
  EXPECT_EQ(failure(R"({"v":"AAAA"})", bytes), R"(invalid type: string "AAAA", expected a sequence)");
  EXPECT_EQ(failure(R"({"v":null})", bytes), "invalid type: null, expected a sequence");
}

TEST(Args, NumbersAndBooleans) {
  Args args("cmd", R"({"f":10,"g":-0.5,"u":4294967295,"i":-90,"b":false,"l":[3,1,3]})");
  // The conversion goes one way: an integer serves as a float, while 2.0 below is refused as a
  // u32.
  EXPECT_EQ(args.f32("f"), 10.0f);
  EXPECT_EQ(args.f32("g"), -0.5f);
  EXPECT_EQ(args.u32("u"), 4294967295u);
  EXPECT_EQ(args.i64("i"), -90);
  EXPECT_FALSE(args.boolean("b"));
  EXPECT_EQ(args.u32_list("l"), (std::vector<std::uint32_t>{3, 1, 3}));
  EXPECT_EQ(failure(R"({"v":"10"})", [](Args& a) { a.f32("v"); }),
            R"(invalid type: string "10", expected f32)");
  EXPECT_EQ(failure(R"({"v":2.0})", [](Args& a) { a.u32("v"); }),
            "invalid type: floating point `2.0`, expected u32");
  // This is the largest unsigned 64-bit value, 2^64 - 1. It must be reported as written and not
  // wrap round to -1.
  EXPECT_EQ(failure(R"({"v":18446744073709551615})", [](Args& a) { a.i64("v"); }),
            "invalid value: integer `18446744073709551615`, expected i64");
  EXPECT_EQ(failure(R"({"v":"true"})", [](Args& a) { a.boolean("v"); }),
            R"(invalid type: string "true", expected a boolean)");
}

TEST(Args, OptionalsAreNoneWhenMissingOrNull) {
  Args args("cmd", R"({"n":null,"t":"x","u":7})");
  EXPECT_FALSE(args.optional_text("n"));
  // A missing key and an explicit null both mean none, but a present value of the wrong type is
  // still refused, as the last check shows.
  EXPECT_FALSE(args.optional_text("missing"));
  EXPECT_EQ(args.optional_text("t"), "x");
  EXPECT_FALSE(args.optional_u32("n"));
  EXPECT_EQ(args.optional_u32("u"), 7u);
  EXPECT_FALSE(args.optional_f32("missing"));
  EXPECT_EQ(failure(R"({"v":5})", [](Args& a) { a.optional_text("v"); }),
            "invalid type: integer `5`, expected a string");
}

TEST(Args, RecordsCarryTheReaderMessage) {
  Args args("cmd", R"({"v":{"title":"t","author":"a","subject":"s","keywords":"k"}})");
  EXPECT_EQ(args.read("v", payload::read_update_metadata_input).keywords, "k");
  // The author, subject and keywords are all missing here; the message names just the first of
  // them.
  EXPECT_EQ(
      failure(R"({"v":{"title":"t"}})", [](Args& a) { a.read("v", payload::read_update_metadata_input); }),
      "missing field `author`");
  EXPECT_EQ(failure(R"({"v":null})", [](Args& a) { a.read("v", payload::read_update_metadata_input); }),
            "invalid type: null, expected struct UpdateMetadataInput");
  EXPECT_EQ(failure("{}", [](Args& a) { a.read("v", payload::read_update_metadata_input); }),
            "command `cmd` is missing required key `v`");
}

TEST(Args, TextsAndLists) {
  Args args("cmd", R"({"t":"a\u0000b","l":["x","y"],"e":[]})");
  // The length is given because a string built from the bare literal would end at its zero
  // character and hold only "a".
  EXPECT_EQ(args.text("t"), std::string("a\0b", 3));
  EXPECT_EQ(args.texts("l"), (std::vector<std::string>{"x", "y"}));
  EXPECT_TRUE(args.texts("e").empty());
  EXPECT_EQ(failure(R"({"v":["x",1]})", [](Args& a) { a.texts("v"); }),
            "invalid type: integer `1`, expected a string");
  EXPECT_EQ(failure(R"({"v":"x"})", [](Args& a) { a.texts("v"); }),
            R"(invalid type: string "x", expected a sequence)");
}

// The window sends documents beside the JSON; each stands there as a placeholder.
TEST(Args, BuffersBesideTheJsonTakeTheirPlaceholdersWithoutACopy) {
  std::vector<Bytes> buffers{Bytes{1, 2, 3}, Bytes(1 << 20, 7), Bytes{}};
  // The address is noted before the call; finding the same one in the decoded value proves that
  // the megabyte was moved and not copied.
  const std::uint8_t* large = buffers[1].data();
  Args args("cmd",
            R"({"a":{"$rovozirovBytes":1},"n":5,"e":{"$rovozirovBytes":2},)"
            R"("deep":[{"x":{"$rovozirovBytes":0}}],"plain":[9,8]})",
            &buffers);
  // The index picks the buffer, not the order of the keys: the first placeholder names buffer 1
  // and gets the large one.
  const Bytes a = args.bytes("a");
  EXPECT_EQ(a.size(), std::size_t{1} << 20);
  EXPECT_EQ(a.data(), large);
  EXPECT_TRUE(args.bytes("e").empty());
  EXPECT_EQ(args.bytes("plain"), (Bytes{9, 8}));
  EXPECT_EQ(args.u32("n"), 5u);
  // A record holding a buffer sees an ordinary byte array.
  const auto deep = args.read("deep", [](payload::JsonView v) {
    return v.element(0).node().find("x")->byte_items();
  });
  EXPECT_EQ(deep, (Bytes{1, 2, 3}));

  // Without buffers beside it (every plain JSON caller) a placeholder is an object.
  EXPECT_EQ(failure(R"({"v":{"$rovozirovBytes":0}})", [](Args& a) { a.bytes("v"); }),
            "invalid type: map, expected a sequence");
}

TEST(Args, MalformedBufferMessagesAreRefusedNamingTheCommand) {
  // The rule behind these cases is that each buffer is named exactly once, by an object holding
  // nothing but a valid index. The largest index, 2^64 - 1, must be printed in full and not
  // wrapped into range.
  const struct {
    std::string json;
    std::size_t buffers;
    std::string reason;
  } cases[] = {
      {R"({"v":{"$rovozirovBytes":1}})", 1, "the arguments name byte buffer 1, but only 1 came with the call"},
      {R"({"v":{"$rovozirovBytes":0}})", 0, "the arguments name byte buffer 0, but none came with the call"},
      {R"({"v":{"$rovozirovBytes":0},"w":[{"$rovozirovBytes":0}]})", 1, "byte buffer 0 is named twice"},
      {R"({"v":{"$rovozirovBytes":0}})", 2, "byte buffer 1 is not named in the arguments"},
      {R"({"v":[1,2]})", 1, "byte buffer 0 is not named in the arguments"},
      {R"({"v":{"$rovozirovBytes":"0"}})", 1,
       R"(a byte buffer placeholder must be {"$rovozirovBytes":<index>} alone)"},
      {R"({"v":{"$rovozirovBytes":-1}})", 1,
       R"(a byte buffer placeholder must be {"$rovozirovBytes":<index>} alone)"},
      {R"({"v":{"$rovozirovBytes":0,"length":3}})", 1,
       R"(a byte buffer placeholder must be {"$rovozirovBytes":<index>} alone)"},
      {R"({"v":{"$rovozirovBytes":18446744073709551615}})", 1,
       "the arguments name byte buffer 18446744073709551615, but only 1 came with the call"},
  };
  for (const auto& c : cases) {
    // A count of 0 still passes the address of an empty list, so a placeholder is refused. That
    // differs from passing no list, where the same object is ordinary JSON.
    std::vector<Bytes> buffers(c.buffers, Bytes{1});
    try {
      // No getter is called: the constructor alone has to throw, so a mismatch is found before a
      // command reads its first argument.
      Args args("rotate_pages_mem", c.json, &buffers);
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const ArgumentError& e) {
      EXPECT_EQ(std::string(e.what()), "Invalid arguments for command `rotate_pages_mem`: " + c.reason) << c.json;
    }
  }
}

}  // namespace
}  // namespace rz::commands
