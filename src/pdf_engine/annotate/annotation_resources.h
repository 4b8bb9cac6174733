#pragma once
// Resources the annotation drawers need on a page: a standard font face for
// text and stamps, and a graphics state for translucent fills and pictures.
// Both are registered in the page's own Resources (a copy of what it had or
// inherited), found again by name, and never added to a dictionary shared with
// other pages.

#include <string>
#include <string_view>

#include "pdf_engine/pdf/pdf_document.h"

namespace rz::engine {

// One of the twelve Helvetica, Times and Courier faces, chosen by keywords in
// the family name the interface sends ("Georgia" is a serif, "Consolas" a
// monospace, anything else Helvetica).
std::string standard_face(std::string_view family, bool bold, bool italic);

// The entry `category` (Font, ExtGState, XObject) of the page's effective
// resources as a dictionary (empty when there is none). EngineError::pdf when
// the entry is a reference to something that is not a dictionary.
rz::pdf::PdfObject page_resource_category(const rz::pdf::PdfObject& page, const char* category);

// Adds `name` -> `value` to the category in the page's own Resources (a copy
// of what it had or inherited, set on the page); dictionaries shared with other
// pages stay as they are.
void set_page_resource(rz::pdf::PdfObject& page, const char* category, const std::string& name,
                       const rz::pdf::PdfObject& value);

// "QuorvaFont_" + the face with "-" turned into "_".
std::string font_resource_name(std::string_view face);

// Registers the chosen face (Type1, WinAnsi) on the page when it has no font
// of that name yet; returns the resource name. EngineError::pdf when the page's
// font resources cannot be read.
std::string annotation_font_resource(rz::pdf::PdfDocument& document, rz::pdf::PdfObject& page,
                                     std::string_view family, bool bold, bool italic);

// The opacity actually used: clamped to 0..1 (a value that is not a number
// counts as `fallback`).
float clamp_opacity(float opacity, float fallback);

// "QuorvaGS" + the clamped opacity in whole percent.
std::string opacity_state_name(float opacity);

// Registers a graphics state with fill and stroke opacity (clamped to 0..1)
// on the page unless one of that name exists; returns the resource name.
std::string opacity_state_resource(rz::pdf::PdfDocument& document, rz::pdf::PdfObject& page, float opacity);

}  // namespace rz::engine
