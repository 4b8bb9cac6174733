// Tolerant lookups of the object handle: chains of get() over missing keys and
// over values that are not dictionaries end in null, never in a handle that
// claims to be something else.
#include "pdf_engine/pdf/pdf_object.h"

#include <gtest/gtest.h>

namespace rz::pdf {
namespace {

TEST(PdfObject, LookupsThatFindNothingAreNull) {
  const PdfObject dict = PdfObject::parse("<< /A << /B 5 >> /N 3 /L [1 2] >>");
  const struct {
    const char* what;
    PdfObject found;
  } cases[] = {
      {"missing key", dict.get("Z")},
      {"key of a number", dict.get("N").get("B")},
      {"key of an array", dict.get("L").get("B")},
      {"chain through a missing key", dict.get("Z").get("B").get("C")},
      {"index past the end", dict.get("L").at(7)},
      {"default handle", PdfObject()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(c.found.is_null());
    EXPECT_EQ(c.found.type(), PdfObject::Type::Null);
    EXPECT_FALSE(c.found.is_dictionary());
  }
  EXPECT_EQ(dict.get("A").get("B").integer_value(), 5);
}

}  // namespace
}  // namespace rz::pdf
