#include "pdf_engine/convert/page_pictures.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <cstdio>
#include <sstream>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/files.h"
#include "platform/process/child_process.h"

namespace rz::engine {
namespace {

constexpr std::size_t kMinSidePx = 32;
constexpr std::size_t kMaxPictures = 200;
constexpr std::uint64_t kMaxTotalBytes = std::uint64_t{96} << 20;
constexpr std::size_t kPagesPerRun = 20;
constexpr auto kDeadline = std::chrono::seconds(60);
// A picture without a usable resolution is drawn at this many pixels per inch.
constexpr double kFallbackPpi = 96;

template <typename T>
bool parse_number(std::string_view text, T& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

bool run_poppler_tool(const char* program, const std::vector<std::string>& arguments, const std::string& folder,
                      std::string* output) {
  platform::ChildCall call;
  call.program = program;
  call.arguments = arguments;
  call.working_folder = folder;
  call.deadline = platform::child_deadline(kDeadline);
  call.confinement = platform::Confinement{};  // the PDF is in its working folder
  const platform::ChildOutcome outcome = platform::run_child(call);
  if (output) *output = outcome.output_tail;
  return outcome.exited_zero();
}

bool run_pdfimages(const std::vector<std::string>& arguments, const std::string& folder, std::string* output) {
  return run_poppler_tool("pdfimages", arguments, folder, output);
}

// One header field of a PGM: a whole number after white space and comments.
bool pgm_field(std::string_view pgm, std::size_t& pos, std::size_t& value) {
  while (pos < pgm.size()) {
    if (pgm[pos] == '#') {
      while (pos < pgm.size() && pgm[pos] != '\n') ++pos;
    } else if (pgm[pos] == ' ' || pgm[pos] == '\n' || pgm[pos] == '\r' || pgm[pos] == '\t') {
      ++pos;
    } else {
      break;
    }
  }
  const std::size_t start = pos;
  while (pos < pgm.size() && pgm[pos] >= '0' && pgm[pos] <= '9') ++pos;
  return parse_number(pgm.substr(start, pos - start), value);
}

// pdfimages names its files "<root>-<page>-<number>.<png|jpg>", at least three
// digits each; "" when it wrote neither.
std::string picture_file(const std::string& folder, std::size_t page, std::size_t number) {
  char name[64];
  for (const char* extension : {"png", "jpg"}) {
    std::snprintf(name, sizeof name, "/pic-%03zu-%03zu.%s", page, number, extension);
    if (::access((folder + name).c_str(), F_OK) == 0) return folder + name;
  }
  return "";
}

// The files of one run, read by now; the next run numbers its own from 0.
void remove_pictures(const std::string& folder) {
  std::error_code error;
  std::vector<std::filesystem::path> done;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with("pic-")) done.push_back(it->path());
  }
  for (const auto& path : done) std::filesystem::remove(path, error);
}

}  // namespace

bool pgm_is_blank(std::string_view pgm) {
  // Grey levels at or above this read as paper.
  constexpr unsigned char kWhite = 245;
  std::size_t pos = 2, width = 0, height = 0, maximum = 0;
  if (!pgm.starts_with("P5") || !pgm_field(pgm, pos, width) || !pgm_field(pgm, pos, height) ||
      !pgm_field(pgm, pos, maximum) || maximum != 255 || pos >= pgm.size()) {
    return false;
  }
  ++pos;  // the one white-space byte before the pixels
  if (width == 0 || height == 0 || (pgm.size() - pos) / width < height) return false;
  const std::string_view pixels = pgm.substr(pos, width * height);
  return std::all_of(pixels.begin(), pixels.end(), [](char c) { return static_cast<unsigned char>(c) >= kWhite; });
}

bool page_is_blank(const std::string& pdf, const std::string& folder, std::size_t page) {
  const std::string root = folder + "/blank";
  const std::string number = std::to_string(page);
  if (!run_poppler_tool("pdftoppm", {"-r", "10", "-gray", "-singlefile", "-f", number, "-l", number, pdf, root},
                        folder, nullptr)) {
    return false;
  }
  try {
    const Bytes pgm = read_whole_file(root + ".pgm");
    std::error_code error;
    std::filesystem::remove(root + ".pgm", error);
    return pgm_is_blank(std::string_view(reinterpret_cast<const char*>(pgm.data()), pgm.size()));
  } catch (const EngineError&) {
    return false;
  }
}

std::vector<ListedPicture> parse_picture_list(std::string_view listing) {
  std::vector<ListedPicture> pictures;
  std::istringstream in{std::string(listing)};
  bool header = false;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> tokens;
    for (std::string token; fields >> token;) tokens.push_back(token);
    if (!header) {
      header = tokens.size() > 2 && tokens[0] == "page" && tokens[1] == "num";
      continue;
    }
    // page num type width height ... x-ppi y-ppi size ratio; the object
    // column is "[inline]" or a number and a generation.
    if (tokens.size() < 9) continue;
    ListedPicture picture;
    picture.type = tokens[2];
    if (!parse_number(tokens[0], picture.page) || !parse_number(tokens[1], picture.number) ||
        !parse_number(tokens[3], picture.width_px) || !parse_number(tokens[4], picture.height_px)) {
      continue;
    }
    double ppi = 0;
    if (parse_number(tokens[tokens.size() - 4], ppi) && ppi > 0) picture.ppi = ppi;
    pictures.push_back(std::move(picture));
  }
  return pictures;
}

std::vector<std::vector<PagePicture>> page_pictures(const std::string& pdf, const std::string& folder,
                                                    std::size_t pages) {
  std::vector<std::vector<PagePicture>> result(pages);
  std::size_t count = 0;
  std::uint64_t total = 0;
  // A few pages per run: the list of a whole document could be longer than
  // the output kept of a child, and only these pages' files are written.
  for (std::size_t first = 1; first <= pages && count < kMaxPictures; first += kPagesPerRun) {
    const std::size_t last = std::min(pages, first + kPagesPerRun - 1);
    const std::vector<std::string> range = {"-f", std::to_string(first), "-l", std::to_string(last)};
    std::string listing;
    std::vector<std::string> arguments = range;
    arguments.insert(arguments.begin(), "-list");
    arguments.push_back(pdf);
    if (!run_pdfimages(arguments, folder, &listing)) continue;
    std::vector<ListedPicture> wanted;
    for (const ListedPicture& picture : parse_picture_list(listing)) {
      if (picture.type == "image" && picture.width_px >= kMinSidePx && picture.height_px >= kMinSidePx &&
          picture.page >= first && picture.page <= last && count + wanted.size() < kMaxPictures) {
        wanted.push_back(picture);
      }
    }
    if (wanted.empty()) continue;
    // JPEG pictures stay JPEG (a photograph as PNG is many times larger).
    arguments = range;
    arguments.insert(arguments.begin(), {"-j", "-png", "-p"});
    arguments.insert(arguments.end(), {pdf, folder + "/pic"});
    if (!run_pdfimages(arguments, folder, nullptr)) continue;
    for (const ListedPicture& picture : wanted) {
      PagePicture out;
      try {
        const std::string path = picture_file(folder, picture.page, picture.number);
        if (path.empty()) continue;
        const std::uint64_t size = file_size(path);
        if (size > kMaxTotalBytes - total) return result;
        total += size;
        const Bytes data = read_whole_file(path);
        out.image.assign(data.begin(), data.end());
      } catch (const EngineError&) {
        continue;  // gone or unreadable: the others still come along
      }
      const double ppi = picture.ppi > 0 ? picture.ppi : kFallbackPpi;
      out.width_in = static_cast<double>(picture.width_px) / ppi;
      out.height_in = static_cast<double>(picture.height_px) / ppi;
      result[picture.page - 1].push_back(std::move(out));
      ++count;
    }
    remove_pictures(folder);
  }
  return result;
}

}  // namespace rz::engine
