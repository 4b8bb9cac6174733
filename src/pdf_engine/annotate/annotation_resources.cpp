/*
 * Picks standard fonts and opacity states for annotations and enters them in a page's resources.
 * The two public registering functions build a definition, derive a name from its content and pass
 * both to register_resource, which adds an object only if the page lacks that name. Every change
 * follows one path: copy the category, alter the copy, put it into the resources and set those on
 * the page. The name alone decides whether an entry is reused, so it must reflect what the
 * definition holds.
 */
#include "pdf_engine/annotate/annotation_resources.h"

#include <cmath>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"

namespace rz::engine {
namespace {

using rz::pdf::PdfObject;

// A keyword matches anywhere in the lower-cased family name, so keywords must be written in lower
// case. The position in faces is the column computed by standard_face.
struct FaceGroup {
  std::initializer_list<std::string_view> keywords;
  // regular, italic, bold, bold and italic
  const char* faces[4];
};

const FaceGroup kSerif{{"times", "cambria", "georgia", "garamond", "palatino", "serif"},
                       {"Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic"}};
const FaceGroup kMonospace{{"courier", "consolas", "mono"},
                           {"Courier", "Courier-Oblique", "Courier-Bold", "Courier-BoldOblique"}};
// Has no keywords because it is never searched: standard_face starts from it and keeps it when the
// other groups don't match.
const FaceGroup kSans{{}, {"Helvetica", "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique"}};

// The keywords are ASCII, and no character outside ASCII lower-cases into one
// of their letters next to the others, so ASCII lower-casing finds exactly
// what full case mapping would.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The sub-dictionary `category` of a resources dictionary, as an owned copy.
// A reference that leads nowhere usable is an error, not an empty dictionary:
// the page content may need what it pointed to.
PdfObject category_copy(const PdfObject& resources, const char* category) {
  // A missing category is normal and gives an empty dictionary to add to. A direct value of
  // another type, such as a number, ends the same way at the last return.
  if (!resources.has(category)) return PdfObject::dictionary();
  const PdfObject entry = resources.get(category);
  if (entry.is_dictionary()) return entry.copy();
  if (entry.is_indirect() || entry.is_null()) {
    throw EngineError::pdf(std::string("the page's ") + category + " resources are not a dictionary");
  }
  return PdfObject::dictionary();
}

std::string register_resource(rz::pdf::PdfDocument& document, PdfObject& page, const char* category,
                              const std::string& name, const PdfObject& definition) {
  // Checked before add_object, so a bad page fails without leaving an unused object in the
  // document.
  if (!page.is_dictionary()) throw EngineError::pdf("the page is not a dictionary");
  PdfObject resources = page_resources(page);
  PdfObject sub = category_copy(resources, category);
  // The existing entry is kept without comparing it with the definition. If it was found in
  // inherited resources, the page still gets its own Resources before the name is returned.
  if (sub.has(name)) {
    if (!page.has("Resources")) page.set("Resources", resources);
    return name;
  }
  sub.set(name, document.add_object(definition));
  // Both sets are needed: sub is a copy, so the new entry reaches the page only once sub is in
  // resources and resources is on the page.
  resources.set(category, sub);
  page.set("Resources", resources);
  return name;
}

}  // namespace

PdfObject page_resource_category(const PdfObject& page, const char* category) {
  return category_copy(page_resources(page), category);
}

void set_page_resource(PdfObject& page, const char* category, const std::string& name,
                       const PdfObject& value) {
  if (!page.is_dictionary()) throw EngineError::pdf("the page is not a dictionary");
  PdfObject resources = page_resources(page);
  PdfObject sub = category_copy(resources, category);
  // Replaces an entry that already has this name, unlike register_resource, which keeps it.
  sub.set(name, value);
  resources.set(category, sub);
  page.set("Resources", resources);
}

std::string standard_face(std::string_view family, bool bold, bool italic) {
  const std::string lower = ascii_lower(family);
  const FaceGroup* group = &kSans;
  // Serif is tried first, so a name with keywords of both groups, such as "Serif Mono", gets a
  // Times face.
  for (const FaceGroup* candidate : {&kSerif, &kMonospace}) {
    for (const auto keyword : candidate->keywords) {
      if (lower.find(keyword) != std::string::npos) {
        group = candidate;
        break;
      }
    }
    // The inner break leaves only the keyword loop; without this one a monospace keyword could
    // still override a serif match.
    if (group != &kSans) break;
  }
  // Georgia in bold gives column 2 of kSerif, Times-Bold; with italic as well, column 3,
  // Times-BoldItalic.
  const int column = bold ? (italic ? 3 : 2) : (italic ? 1 : 0);
  return group->faces[column];
}

std::string font_resource_name(std::string_view face) {
  std::string name = "QuorvaFont_";
  // Times-BoldItalic becomes QuorvaFont_Times_BoldItalic, so each face has its own name and is
  // registered once per page.
  for (const char c : face) name += c == '-' ? '_' : c;
  return name;
}

std::string annotation_font_resource(rz::pdf::PdfDocument& document, PdfObject& page, std::string_view family,
                                     bool bold, bool italic) {
  const std::string face = standard_face(family, bold, italic);
  PdfObject font = PdfObject::dictionary();
  font.set("Type", PdfObject::name("Font"));
  font.set("Subtype", PdfObject::name("Type1"));
  font.set("BaseFont", PdfObject::name(face));
  font.set("Encoding", PdfObject::name("WinAnsiEncoding"));
  return register_resource(document, page, "Font", font_resource_name(face), font);
}

float clamp_opacity(float opacity, float fallback) {
  // Must come first: comparisons with NaN are false, so the clamp below would return it unchanged.
  // Infinities need no such care and end at 0 or 1.
  if (std::isnan(opacity)) return fallback;
  return opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity);
}

std::string opacity_state_name(float opacity) {
  // 0.356 gives 35.6 and the name QuorvaGS36. 0.349 and 0.351 both give QuorvaGS35, so on one page
  // they share the state registered first.
  const float percent = clamp_opacity(opacity, 0.0f) * 100.0f;
  return "QuorvaGS" + std::to_string(static_cast<int>(std::round(percent)));
}

std::string opacity_state_resource(rz::pdf::PdfDocument& document, PdfObject& page, float opacity) {
  // NaN counts as opaque here. The name is made from this clamped value, so the zero fallback in
  // opacity_state_name doesn't come into play.
  const float value = clamp_opacity(opacity, 1.0f);
  PdfObject state = PdfObject::dictionary();
  state.set("Type", PdfObject::name("ExtGState"));
  state.set("ca", PdfObject::real(value));
  state.set("CA", PdfObject::real(value));
  return register_resource(document, page, "ExtGState", opacity_state_name(value), state);
}

}  // namespace rz::engine
