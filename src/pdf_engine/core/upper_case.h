#pragma once
// Upper-casing of UTF-8 text by the Unicode mappings, independent of the
// process locale (GTK sets one).

#include <string>
#include <string_view>

namespace rz::engine {

// Full mappings where one character becomes several ("ß" -> "SS", "ﬁ" -> "FI"),
// simple ones otherwise.
std::u32string upper_case(std::string_view utf8);

}  // namespace rz::engine
