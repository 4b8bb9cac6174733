#pragma once
// What every presentation we write shares: the presentation part with its
// slide list, and one theme, one slide master and one blank slide layout. A
// slide that relates to no layout is not a conforming PresentationML part and
// PowerPoint offers to repair the file; with this frame the slides still
// carry all their own shapes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf_engine/ooxml/zip_package.h"

namespace rz::engine::ooxml {

struct PresentationShape {
  std::size_t slides = 0;
  std::int64_t width_emu = 9144000;
  std::int64_t height_emu = 6858000;
  bool screen_4x3 = true;   // the sldSz type attribute
  bool jpeg_media = false;  // a jpg default in the content types
};

// Adds "[Content_Types].xml", "_rels/.rels", "ppt/presentation.xml" (slide
// ids 256 + N - 1 related as rIdN), its relationships, the master, the
// layout and the theme.
void add_presentation_parts(ZipPackage& package, const PresentationShape& shape);

// "ppt/slides/slide<N>.xml" and its relationships part's name.
std::string slide_part_name(std::size_t n);
std::string slide_relationships_name(std::size_t n);

// A slide's relationships part: the layout (as rIdLayout), then `extra_lines`
// (relationship lines of the slide's own, each ending with a line feed).
std::string slide_relationships(std::string_view extra_lines = {});

// The start of a slide part up to and including the group properties of its
// shape tree (each line ends with a line feed), and its end after the shapes.
std::string_view slide_head();
std::string_view slide_tail();

}  // namespace rz::engine::ooxml
