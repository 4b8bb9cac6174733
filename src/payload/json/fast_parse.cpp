/*
 * Walks request text once with a single cursor and builds the tree as it goes. parse skips outer
 * whitespace and calls value, which picks a reader by the first character; array and object call
 * value again for what they hold. A reader that succeeds leaves the cursor just past what it
 * consumed, and its caller checks that something legal follows. A false from any reader passes
 * straight up to parse_json_fast, which drops the partial tree.
 */
#include "payload/json/fast_parse.h"

#include <charconv>
#include <cstring>

#include "payload/utf8.h"

namespace rz::payload {
namespace {

// A strict recursive-descent reader for well-formed requests. It gives up
// (std::nullopt) at the first thing it does not handle exactly as the
// event-based parser does, which then parses the text again and words the
// error; so it only ever has to be right about valid JSON.
class FastParser {
 public:
  explicit FastParser(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool parse(JsonValue& root) {
    skip_space();
    if (!value(root, 0)) return false;
    skip_space();
    return p_ == end_;
  }

 private:
  void skip_space() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  // Matches only the letters of the word: truex passes here and is refused by the caller, which
  // finds x where a comma, a closing bracket or the end must be.
  bool literal(const char* word, std::size_t size) {
    if (static_cast<std::size_t>(end_ - p_) < size || std::memcmp(p_, word, size) != 0) return false;
    p_ += size;
    return true;
  }

  // depth is the number of containers already open. The root comes in with 0, so the outermost
  // container gets 1; the 512th level is still accepted and the 513th refused, the same limit
  // TreeBuilder::open applies.
  bool value(JsonValue& out, std::size_t depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{': return object(out, depth + 1);
      case '[': return array(out, depth + 1);
      case '"': {
        std::string text;
        if (!string(text)) return false;
        out = JsonValue::string(std::move(text));
        return true;
      }
      case 't':
        if (!literal("true", 4)) return false;
        out = JsonValue::boolean(true);
        return true;
      case 'f':
        if (!literal("false", 5)) return false;
        out = JsonValue::boolean(false);
        return true;
      case 'n':
        if (!literal("null", 4)) return false;
        out = JsonValue();
        return true;
      default: return number(out);
    }
  }

  // The digits of a small non-negative integer (at most three, no leading
  // zero), the common case of byte arrays. Leaves p_ alone when it fails.
  bool small_unsigned(unsigned& out) {
    const char* q = p_;
    if (q == end_ || *q < '0' || *q > '9') return false;
    unsigned v = static_cast<unsigned>(*q++ - '0');
    if (v != 0) {
      // At most two more digits: 255 is read whole, while 1234 stops after 123 and the check below
      // refuses it because of the 4. After a leading zero no digit is taken, so 01 is refused too.
      for (int i = 0; i < 2 && q != end_ && *q >= '0' && *q <= '9'; ++i)
        v = v * 10 + static_cast<unsigned>(*q++ - '0');
    }
    // Anything else that could continue a number goes the general way.
    if (q != end_ && ((*q >= '0' && *q <= '9') || *q == '.' || *q == 'e' || *q == 'E')) return false;
    out = v;
    p_ = q;
    return true;
  }

  // Checks the JSON grammar by hand before converting, because from_chars alone would take forms
  // JSON forbids, such as 01 or a point with no digit after it.
  bool number(JsonValue& out) {
    const char* start = p_;
    const bool negative = p_ != end_ && *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
    if (*p_ == '0') {
      ++p_;
    } else {
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    bool is_float = false;
    if (p_ != end_ && *p_ == '.') {
      is_float = true;
      ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      is_float = true;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || *p_ < '0' || *p_ > '9') return false;
      while (p_ != end_ && *p_ >= '0' && *p_ <= '9') ++p_;
    }
    if (is_float) {
      double v = 0;
      const auto [stop, error] = std::from_chars(start, p_, v);
      if (error != std::errc() || stop != p_) return false;  // out of range: as the other parser says
      out = JsonValue::floating(v);
      return true;
    }
    // Integers too long to be sure of their kind go the general way.
    const std::size_t digits = static_cast<std::size_t>(p_ - start) - (negative ? 1 : 0);
    // Eighteen digits, at most 999999999999999999, fit both 64-bit types, so the conversions below
    // cannot overflow. The minus sign is not counted, and it alone picks the signed kind: -0
    // becomes a signed 0.
    if (digits > 18) return false;
    if (negative) {
      std::int64_t v = 0;
      const auto [stop, error] = std::from_chars(start, p_, v);
      if (error != std::errc() || stop != p_) return false;
      out = JsonValue::signed_integer(v);
    } else {
      std::uint64_t v = 0;
      const auto [stop, error] = std::from_chars(start, p_, v);
      if (error != std::errc() || stop != p_) return false;
      out = JsonValue::unsigned_integer(v);
    }
    return true;
  }

  static int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  bool code_unit(unsigned& out) {
    if (end_ - p_ < 4) return false;
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
      const int h = hex(p_[i]);
      if (h < 0) return false;
      v = v * 16 + static_cast<unsigned>(h);
    }
    p_ += 4;
    out = v;
    return true;
  }

  // Length of the well-formed UTF-8 sequence at p_ (RFC 3629: no overlong
  // forms, no surrogates, nothing past U+10FFFF), or 0.
  std::size_t utf8_sequence() const {
    // The caller guarantees at least one byte at p_. cont tests the index against left before
    // reading, so a sequence cut off by the end of the text gives 0. E2 82 AC gives 3, while ED A0
    // 80, a surrogate, gives 0 because A0 lies above 9F.
    const auto* s = reinterpret_cast<const unsigned char*>(p_);
    const std::size_t left = static_cast<std::size_t>(end_ - p_);
    const auto cont = [&](std::size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) {
      return i < left && s[i] >= lo && s[i] <= hi;
    };
    const unsigned b = s[0];
    if (b >= 0xC2 && b <= 0xDF) return cont(1) ? 2 : 0;
    if (b == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (b == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (b == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (b >= 0xF1 && b <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (b == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
  }

  bool string(std::string& out) {
    ++p_;  // the opening quote
    for (;;) {
      // Copy the plain run in one go.
      const char* run = p_;
      while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
             static_cast<unsigned char>(*p_) < 0x80) {
        ++p_;
      }
      out.append(run, p_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const std::size_t n = utf8_sequence();
        if (n == 0) return false;
        out.append(p_, n);
        p_ += n;
        continue;
      }
      // A backslash.
      if (++p_ == end_) return false;
      const char e = *p_++;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned cp = 0;
          if (!code_unit(cp)) return false;
          // A low surrogate is valid only as the second half of a pair, which the branch below
          // consumes together with the first.
          if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF) {
            unsigned low = 0;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!code_unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(out, static_cast<char32_t>(cp));
          break;
        }
        default: return false;
      }
    }
  }

  bool array(JsonValue& out, std::size_t depth) {
    if (depth > kMaxJsonDepth) return false;
    ++p_;
    skip_space();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      // An empty array is held as general items, not as bytes. TreeBuilder::end_array makes the
      // same choice, so both parsers yield the same tree.
      out = JsonValue::array({});
      return true;
    }
    // Bytes while every element is an integer 0..255.
    Bytes bytes;
    for (;;) {
      unsigned b = 0;
      const char* element = p_;
      if (!small_unsigned(b)) break;
      if (b > 0xFF) {
        // A value from 256 to 999 has already been consumed, so step back and let the general loop
        // read it again.
        p_ = element;
        break;
      }
      bytes.push_back(static_cast<std::uint8_t>(b));
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        out = JsonValue::byte_array(std::move(bytes));
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
      skip_space();
    }
    JsonArray items;
    items.reserve(bytes.size() + 1);
    // The bytes read so far become ordinary nodes: for [1, 2, 300] items starts as 1 and 2, and
    // the loop below carries on at 300.
    for (const auto b : bytes) items.push_back(JsonValue::unsigned_integer(b));
    Bytes().swap(bytes);
    for (;;) {
      items.emplace_back();
      // The slot is filled in place; nested calls grow vectors of their own, so the reference to
      // items.back() stays valid. A trailing comma as in [1,] fails here, since ] starts no value.
      if (!value(items.back(), depth)) return false;
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        out = JsonValue::array(std::move(items));
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
      skip_space();
    }
  }

  bool object(JsonValue& out, std::size_t depth) {
    if (depth > kMaxJsonDepth) return false;
    ++p_;
    skip_space();
    JsonObject members;
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      out = JsonValue::object(std::move(members));
      return true;
    }
    for (;;) {
      // Also reached after a comma, so a trailing comma before the closing brace is refused.
      if (p_ == end_ || *p_ != '"') return false;
      JsonMember member;
      if (!string(member.key)) return false;
      skip_space();
      if (p_ == end_ || *p_ != ':') return false;
      ++p_;
      skip_space();
      if (!value(member.value, depth)) return false;
      // Members pile up in text order, repeats included; JsonValue::object sorts them and settles
      // duplicates once the brace closes.
      members.push_back(std::move(member));
      skip_space();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        out = JsonValue::object(std::move(members));
        return true;
      }
      if (*p_ != ',') return false;
      ++p_;
      skip_space();
    }
  }

  // Both point into the caller's text, which has to outlive the parser; the strings in the tree
  // are copies.
  const char* p_;
  const char* end_;
};

}  // namespace

std::optional<JsonValue> parse_json_fast(std::string_view text) {
  JsonValue root;
  if (!FastParser(text).parse(root)) return std::nullopt;
  return root;
}

}  // namespace rz::payload
