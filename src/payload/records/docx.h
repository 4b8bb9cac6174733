#pragma once
// A Word document described page by page, as the page builds it from a PDF's
// text and layout: each page's size in points and its blocks in page order.
// Sizes, levels, alignments and colours are taken as sent; the writer decides
// what none means.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace rz::payload {

struct DocxTextRun {
  std::string text;
  std::optional<std::string> font_family;
  std::optional<float> font_size;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<std::string> color;
};

struct DocxHeading {
  std::uint8_t level = 0;
  std::string text;
  std::optional<float> font_size;
  std::optional<std::string> font_family;
  std::optional<std::string> align;
};

struct DocxParagraph {
  std::vector<DocxTextRun> runs;
  std::optional<std::string> align;
  std::optional<float> space_after_pt;
  std::optional<float> indent_pt;
  std::optional<bool> is_bullet;
};

struct DocxTable {
  std::vector<std::vector<std::string>> rows;  // rows may differ in length
  std::optional<std::vector<float>> col_widths_pct;
  std::optional<bool> has_header;
};

struct DocxImage {
  std::string jpeg_data_url;
  float width_pt = 0;
  float height_pt = 0;
};

// Tagged by the JSON key `kind`: heading, paragraph, table, image.
using DocxBlock = std::variant<DocxHeading, DocxParagraph, DocxTable, DocxImage>;

struct DocxPageInput {
  float width_pt = 0;
  float height_pt = 0;
  std::vector<DocxBlock> blocks;
};

struct StructuredDocxInput {
  std::vector<DocxPageInput> pages;
};

}  // namespace rz::payload
