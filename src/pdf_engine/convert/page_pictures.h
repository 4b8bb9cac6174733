#pragma once
// The pictures drawn on a PDF's pages, taken out by poppler's pdfimages, for
// the flowing Word document that carries the pages' text; and whether a page
// without text shows anything at all.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rz::engine {

struct PagePicture {
  std::string image;     // the picture's file: PNG, or JPEG as the PDF held it
  double width_in = 0;   // its size as drawn on the page, in inches
  double height_in = 0;
};

// One line of `pdfimages -list`: what the picture with number `number` on
// page `page` is.
struct ListedPicture {
  std::size_t page = 0;  // 1-based
  std::size_t number = 0;
  std::string type;      // "image", "smask", "mask", "stencil"
  std::size_t width_px = 0, height_px = 0;
  double ppi = 0;        // pixels per inch as drawn, rounded (0 when pdfimages gave none)
};

// The picture lines of `pdfimages -list` output (the header and the ruler
// line skipped); empty when the header is missing (output that was cut).
std::vector<ListedPicture> parse_picture_list(std::string_view listing);

// Pictures of each of the `pages` pages, in the order pdfimages finds them:
// only whole pictures (no masks) of at least 32 x 32 pixels, at most 200 and
// 96 MiB of files in all (the pictures past either are left out). `pdf` lies
// in `folder` (pdfimages may read nothing else), where its files are written
// and removed again. No pictures (never an error) where pdfimages is
// missing, fails or runs past its deadline.
std::vector<std::vector<PagePicture>> page_pictures(const std::string& pdf, const std::string& folder,
                                                    std::size_t pages);

// Whether page `page` (1-based) of `pdf` (in `folder`, as above) shows
// nothing: drawn by pdftoppm at 10 pixels per inch in grey, every pixel is
// white or next to it. False when it cannot be drawn.
bool page_is_blank(const std::string& pdf, const std::string& folder, std::size_t page);

// The same test on a binary PGM image (P5, 8-bit): false when it is not one.
bool pgm_is_blank(std::string_view pgm);

}  // namespace rz::engine
