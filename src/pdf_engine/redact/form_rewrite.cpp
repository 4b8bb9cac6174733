/*
 * Takes XObjects and inline images out of content where they reach into the box, and puts changed
 * copies in their place. The walk hands each Do to draw_xobject, which drops it, has its image
 * painted or sends a form to rewrite_form; that in turn calls the walk again on the form's own
 * content. Changes are only noted in the Rewritten result on the way, and register_replacements
 * puts them into a resource dictionary once the content has been walked. The name counter, the
 * count of walked forms and the structure parents live as long as the rewriter, across all nested
 * forms.
 */
#include "pdf_engine/redact/form_rewrite.h"

#include <algorithm>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/page_attributes.h"
#include "pdf_engine/redact/image_redaction.h"
#include "pdf_engine/redact/inline_image.h"
#include "pdf_engine/redact/marked_content.h"

namespace rz::engine::erase {
namespace {

using rz::pdf::ContentOperation;
using rz::pdf::PdfObject;

// Forms drawing forms deeper than this are refused (a form that draws itself
// would never end).
constexpr int kMaxFormDepth = 12;
// Forms drawing each other many times over would multiply the walk.
constexpr std::uint32_t kMaxFormsWalked = 10000;

// The form's own Matrix applies first and `ctm` after it. A Matrix that is missing, has the wrong
// length or holds something other than numbers counts as the identity, so the form is placed by
// `ctm` alone.
Matrix form_matrix(const PdfObject& dict, const Matrix& ctm) {
  const PdfObject matrix = dict.get("Matrix");
  if (matrix.size() != 6) return ctm;
  double v[6];
  for (std::size_t i = 0; i < 6; ++i) {
    if (!matrix.at(i).is_number()) return ctm;
    v[i] = matrix.at(i).number_value();
  }
  return multiply({v[0], v[1], v[2], v[3], v[4], v[5]}, ctm);
}

// The corners of a BBox may come in either order, so they are sorted: (100, 50) and (0, 0) give
// the box 0 0 100 50. Without a readable BBox there is no result, and the callers then neither
// drop the form unread nor skip it, but look into it.
std::optional<Rect> form_box(const PdfObject& dict) {
  PageBox b;
  if (!read_box(dict.get("BBox"), b)) return std::nullopt;
  return Rect{std::min(b.x0, b.x1), std::min(b.y0, b.y1), std::max(b.x0, b.x1), std::max(b.y0, b.y1)};
}

}  // namespace

std::set<std::string> drawn_names(const std::vector<ContentOperation>& ops) {
  std::set<std::string> names;
  for (const auto& op : ops) {
    if (op.op == "Do" && !op.operands.empty() && op.operands.back().is_name()) {
      names.insert(op.operands.back().name_value());
    }
  }
  return names;
}

// `xobjects` is passed by value but still refers to the caller's dictionary, so the changes here
// are seen there. An empty new name marks something dropped, an empty old name an inline image
// that had no entry.
void register_replacements(PdfObject xobjects, const std::vector<Replacement>& replaced,
                           const std::set<std::string>& still_drawn) {
  for (const auto& r : replaced) {
    if (!r.new_name.empty()) xobjects.set(r.new_name, r.object);
  }
  // An original goes only when no Do names it any more. If Im1 is drawn twice and only one use
  // reaches into the box, that use gets a fresh name, and Im1 has to stay for the other.
  for (const auto& r : replaced) {
    if (!r.old_name.empty() && !still_drawn.count(r.old_name)) xobjects.remove(r.old_name);
  }
}

// rewrite_form calls the parser directly instead, because a form that cannot be read is an error
// there only for a redaction.
std::vector<ContentOperation> parse_content(std::string_view data) {
  try {
    return rz::pdf::parse_content_stream(data);
  } catch (const EngineError& e) {
    throw Unreadable{"the page content cannot be read (" + e.message() + ")"};
  }
}

std::string encode_content(const std::vector<ContentOperation>& ops) {
  try {
    return rz::pdf::encode_content_stream(ops);
  } catch (const EngineError& e) {
    throw Unreadable{"the content cannot be written again (" + e.message() + ")"};
  }
}

ContentOperation FormRewriter::redact_inline_image(const ContentOperation& op, const PdfObject& resources,
                                                   const Matrix& ctm, Rewritten& out,
                                                   std::set<std::string>& taken) {
  PdfObject image;
  try {
    image = inline_image_to_xobject(document_, op.inline_image, resources);
  } catch (const EngineError& e) {
    throw Unreadable{"an inline image under the box cannot be read (" + e.message() + ")"};
  }
  // Nothing comes back when no pixel is covered, and the inline image then stays as it was
  // written. Unlike draw_xobject, this method does not ask whether the walk is a redaction.
  const auto painted = redact_image(document_, image, ctm, reach_.box(), paint_);
  if (!painted) return op;
  const std::string name = fresh_name(resources, taken);
  // The old name is empty because an inline image has no entry in the resources that could be
  // removed.
  out.replaced.push_back({"", name, *painted});
  out.changed = true;
  return operation("Do", {PdfObject::name(name)});
}

std::string FormRewriter::fresh_name(const PdfObject& resources, std::set<std::string>& taken) {
  const PdfObject xobjects = resources.get("XObject");
  while (true) {
    std::string name = "QuorvaRedact" + std::to_string(++name_counter_);
    // Both checks are needed: copies are registered only after the walk, so names already handed
    // out for this content are in `taken` but not yet in the resources.
    if (!xobjects.has(name) && !taken.count(name)) {
      taken.insert(name);
      return name;
    }
  }
}

// The last operand must be a name; the caller has to have checked that. The order matters: first
// the test for lying wholly inside, which needs no data, then the painting or rewriting, which
// does.
std::optional<ContentOperation> FormRewriter::draw_xobject(const ContentOperation& op,
                                                           const PdfObject& resources, const GraphicsState& g,
                                                           int depth, Rewritten& out,
                                                           std::set<std::string>& taken) {
  const Matrix& ctm = g.ctm;
  const std::string name = op.operands.back().name_value();
  const PdfObject xobject = resources.get("XObject").get(name);
  if (!xobject.is_stream()) return op;
  const PdfObject dict = xobject.stream_dict();
  const bool image = dict.get("Subtype").is_name("Image");
  if (reach_.redact() && (image || dict.get("Subtype").is_name("Form"))) {
    // Whatever lies wholly under a redaction goes without being read, so
    // a picture in a format that cannot be decoded can still be redacted.
    const auto area = image ? std::optional<Rect>(Rect{0, 0, 1, 1}) : form_box(dict);
    // An image always fills the unit square under the CTM, while a form fills its BBox under
    // Matrix and CTM.
    if (area && reach_.wholly_inside(transform_rect(image ? ctm : form_matrix(dict, ctm), *area))) {
      note_struct_parent(dict);
      out.replaced.push_back({name, "", PdfObject()});
      out.changed = true;
      return std::nullopt;
    }
  }
  std::optional<PdfObject> copy;
  if (image) {
    // Editing text leaves images alone; only a redaction paints them.
    if (!reach_.redact()) return op;
    copy = redact_image(document_, xobject, ctm, reach_.box(), paint_);
  } else if (dict.get("Subtype").is_name("Form")) {
    copy = rewrite_form(xobject, resources, g, depth);
  }
  if (!copy) return op;
  note_struct_parent(dict);
  const std::string new_name = fresh_name(resources, taken);
  out.replaced.push_back({name, new_name, *copy});
  out.changed = true;
  ContentOperation renamed = op;
  renamed.operands.back() = PdfObject::name(new_name);
  return renamed;
}

void FormRewriter::note_struct_parent(const PdfObject& dict) {
  if (reach_.redact() && dict.get("StructParent").is_integer()) {
    struct_parents_.insert(dict.get("StructParent").integer_value());
  }
}

std::optional<PdfObject> FormRewriter::rewrite_form(const PdfObject& form, const PdfObject& parent_resources,
                                                    const GraphicsState& g, int depth) {
  const PdfObject dict = form.stream_dict();
  const Matrix m = form_matrix(dict, g.ctm);
  if (const auto box = form_box(dict)) {
    if (!quad_meets_rect(transform_rect(m, *box), reach_.box())) return std::nullopt;
  }
  // Editing text passes over a form it cannot look into (the old line is
  // then covered); a redaction may not.
  if (depth >= kMaxFormDepth || ++forms_walked_ > kMaxFormsWalked) {
    if (!reach_.redact()) return std::nullopt;
    throw Unreadable{"its forms are nested too deeply or drawn too often"};
  }
  std::vector<ContentOperation> ops;
  try {
    ops = rz::pdf::parse_content_stream(form.stream_data());
  } catch (const EngineError& e) {
    if (!reach_.redact()) return std::nullopt;
    throw Unreadable{"a form's content cannot be read (" + e.message() + ")"};
  }
  // A form without its own Resources draws with those of the content that calls it.
  const PdfObject own = dict.get("Resources");
  const PdfObject resources = own.is_dictionary() ? own : parent_resources;
  Rewritten inner = walk_(ops, resources, m, depth + 1, g.text);
  if (!inner.changed) return std::nullopt;

  PdfObject copy_dict = dict.copy();
  // These keys describe the old encoded bytes and would be wrong for the newly written content.
  for (const char* key : {"Length", "Filter", "DecodeParms"}) copy_dict.remove(key);
  if (!inner.replaced.empty() || !inner.inlined_properties.empty()) {
    // The dictionaries are copied before they change, since other forms or pages may share them.
    // When the form used its parent's resources, the copy gets a full set of its own.
    PdfObject res = resources.is_dictionary() ? resources.copy() : PdfObject::dictionary();
    const PdfObject old_xobjects = res.get("XObject");
    PdfObject xobjects = old_xobjects.is_dictionary() ? old_xobjects.copy() : PdfObject::dictionary();
    // The names are taken from the rewritten operations, where the replaced uses already carry
    // their new names.
    register_replacements(xobjects, inner.replaced, drawn_names(inner.ops));
    res.set("XObject", xobjects);
    if (!inner.inlined_properties.empty() && res.get("Properties").is_dictionary()) {
      PdfObject properties = res.get("Properties").copy();
      drop_unused_properties(properties, inner.inlined_properties, property_names(inner.ops));
      res.set("Properties", properties);
    }
    copy_dict.set("Resources", res);
  }
  return document_.new_stream(encode_content(inner.ops), copy_dict);
}

}  // namespace rz::engine::erase
