#pragma once
// Result records written back to the page.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace rz::payload {

// What the page shows about a document.
struct PdfInfoResult {
  std::string path;
  std::string file_name;
  std::uint64_t file_size = 0;
  std::uint32_t page_count = 0;
  std::string pdf_version;  // such as 1.7
  bool is_encrypted = false;
  // The Info dictionary's texts, "" when absent.
  std::string title;
  std::string author;
  std::string subject;
  std::string keywords;
  std::string creator;
  std::string producer;
  std::vector<std::array<float, 2>> page_dimensions;  // width, height in points, page order
};

struct CompressResult {
  std::uint64_t original_size = 0;
  std::uint64_t compressed_size = 0;
  float saved_percent = 0;
  std::string output_path;
};

}  // namespace rz::payload
