/*
 * Turns an office package, which is a ZIP archive of XML parts, into plain page texts. Control
 * starts in read_office_text, which opens the archive, picks the parts for the given kind and
 * pulls each through one PartReader, so all of them draw on the same byte budget. The markup is
 * then stripped and its entities decoded, and the result is either split into pages or, for
 * slides, kept as one page each. Parts that are missing are passed over, while damaged or
 * oversized ones end the call with an exception.
 */
#include "pdf_engine/convert/office_text.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <memory>
#include <optional>

#include "pdf_engine/compose/text_pages.h"
#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/unicode.h"

namespace rz::engine {
namespace {

constexpr std::string_view kSlidePrefix = "ppt/slides/slide";
constexpr std::string_view kSlideSuffix = ".xml";

// Discarding closes the archive without writing anything back, which suits a package that is only
// read.
struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct MemberCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

// The message belongs to the error object, so it is copied into `text` before zip_error_fini
// releases it.
std::string zip_message(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// The decoder's 0xFFFD marks a malformed sequence, but the text may also hold a genuine U+FFFD.
// The two are told apart by the bytes at the position where decoding began: EF BF BD is the real
// character and passes.
bool valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t at = pos;
    if (next_code_point(bytes, pos) == 0xFFFD && bytes.substr(at, 3) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

// Opening the descriptor here keeps a file that cannot be opened (an io error with errno) apart
// from one that is no archive (a zip error). libzip takes over the descriptor only on success, so
// it is closed by hand on the failure path alone.
Archive open_archive(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw EngineError::io_errno(errno);
  int code = 0;
  zip_t* archive = zip_fdopen(fd, 0, &code);
  if (!archive) {
    ::close(fd);
    throw EngineError::zip(zip_message(code));
  }
  return Archive(archive);
}

// Reads members by exact name, counting every byte against the package's
// limit as it arrives.
class PartReader {
 public:
  // The archive is borrowed and must outlive the reader.
  explicit PartReader(zip_t* archive) : archive_(archive) {}

  // The member's text; nullopt when it is missing or cannot be opened.
  std::optional<std::string> read(const std::string& name) {
    const zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0) return std::nullopt;
    std::unique_ptr<zip_file_t, MemberCloser> file(zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0));
    if (!file) return std::nullopt;
    std::string text;
    char buffer[1 << 16];
    for (;;) {
      const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
      if (n < 0) throw EngineError::io(zip_error_strerror(zip_file_get_error(file.get())));
      if (n == 0) break;
      // `used_` is never reset between parts: after a part of 100 MiB, one of 30 MiB already
      // throws. The test comes before the append, so the chunk that passes the limit is not
      // stored.
      used_ += static_cast<std::uint64_t>(n);
      if (used_ > kOfficeTextPartLimit) throw EngineError::zip(name + " is larger than 128 MiB");
      text.append(buffer, static_cast<std::size_t>(n));
    }
    // Checked on the whole part, since a multi-byte character may straddle two buffer fills.
    if (!valid_utf8(text)) throw EngineError::io("stream did not contain valid UTF-8");
    return text;
  }

 private:
  zip_t* archive_;
  std::uint64_t used_ = 0;
};

// "ppt/slides/slide3.xml" passes; "ppt/slides/_rels/slide3.xml.rels" fails on both the prefix and
// the suffix.
bool is_slide_part(std::string_view name) {
  return name.size() >= kSlidePrefix.size() + kSlideSuffix.size() && name.starts_with(kSlidePrefix) &&
         name.ends_with(kSlideSuffix);
}

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return text.starts_with(p); });
}

// Compares prefixes without regard to ASCII case, so "BR", "br/" and "br /" all count as a line
// break. Six bytes are enough because the longest prefix tested has five.
void end_tag(std::string_view tag, std::string& out) {
  std::string lower(tag.substr(0, 6));
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (starts_with_any(lower, {"/w:p", "/p", "/a:p", "br", "/tr", "/div", "/li"})) {
    out += '\n';
  } else if (starts_with_any(lower, {"/w:tc", "/td", "/th"})) {
    out += "  |  ";
  }
}

// Output is never scanned again, so "&amp;lt;" gives the text "&lt;" and not "<".
std::string decode_entities(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}};
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, amp - pos));
    pos = amp;
    bool replaced = false;
    for (const auto& [entity, character] : kEntities) {
      if (text.substr(pos).starts_with(entity)) {
        out += character;
        pos += entity.size();
        replaced = true;
        break;
      }
    }
    // An unknown entity such as "&#233;" stays as written; stepping over its "&" keeps the loop
    // moving.
    if (!replaced) {
      out += '&';
      ++pos;
    }
  }
  return out;
}

// A path ending in "/" has no file name, so the whole path is shown instead. File names need not
// be UTF-8, hence the lossy conversion.
std::string file_name_text(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return utf8_lossy(name.empty() ? path : name);
}

}  // namespace

// Entities are decoded only after the tags are gone; the other way round, an escaped "&lt;b&gt;"
// in the text would turn into a tag and vanish. "<w:t>A &amp; B</w:t></w:p>" becomes "A & B" and a
// line feed.
std::string decode_xml_entities(std::string_view markup) {
  std::string plain;
  plain.reserve(markup.size() / 2);
  std::string tag;
  bool in_tag = false;
  for (const char c : markup) {
    if (c == '<') {
      tag.clear();
      in_tag = true;
    } else if (c == '>') {
      // The buffer keeps the last tag until the next "<": a stray ">" in
      // running text judges that tag again.
      end_tag(tag, plain);
      in_tag = false;
    } else if (in_tag) {
      if (tag.size() < 8) tag += c;  // only a short prefix is ever examined
    } else {
      plain += c;
    }
  }
  return decode_entities(plain);
}

// "ppt/slides/slide12.xml" is cut to "12" and gives 12. Trailing characters ("12a") and values too
// large for 32 bits count as no number.
std::uint32_t slide_part_number(std::string_view name) {
  while (name.starts_with(kSlidePrefix)) name.remove_prefix(kSlidePrefix.size());
  while (name.ends_with(kSlideSuffix)) name.remove_suffix(kSlideSuffix.size());
  constexpr std::uint32_t kNone = 4294967295u;
  // from_chars accepts no plus sign, so a single one is removed first.
  if (name.starts_with('+')) name.remove_prefix(1);
  if (name.empty()) return kNone;
  std::uint32_t number = 0;
  const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), number);
  if (ec != std::errc() || end != name.data() + name.size()) return kNone;
  return number;
}

// Comparing numbers puts slide2 before slide10, which comparing the names as text would not.
bool compare_slide_part_names(std::string_view a, std::string_view b) {
  return slide_part_number(a) < slide_part_number(b);
}

std::vector<std::string> read_office_text(const std::string& path, std::string_view kind) {
  Archive archive = open_archive(path);
  PartReader reader(archive.get());
  std::vector<std::string> pages;
  const auto paginated_part = [&](const std::string& name) {
    if (auto text = reader.read(name)) {
      for (auto& page : paginate_text(decode_xml_entities(*text))) pages.push_back(std::move(page));
    }
  };
  if (kind == "docx") {
    paginated_part("word/document.xml");
  } else if (kind == "xlsx") {
    paginated_part("xl/sharedStrings.xml");
  } else if (kind == "pptx") {
    std::vector<std::string> slides;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
      // The name may be null, and the pointer belongs to libzip, so slide names are copied into
      // strings.
      const char* name = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
      if (name && is_slide_part(name)) slides.emplace_back(name);
    }
    // Stable, so names with equal numbers, or with none, keep their archive order.
    std::stable_sort(slides.begin(), slides.end(),
                     [](const std::string& a, const std::string& b) { return compare_slide_part_names(a, b); });
    for (const std::string& slide : slides) {
      if (auto text = reader.read(slide)) {
        const std::string plain = decode_xml_entities(*text);
        const std::string_view trimmed = trim_unicode_white_space(plain);
        // Slides without text add no page, so a page's position can differ from its slide number.
        if (!trimmed.empty()) pages.emplace_back(trimmed);
      }
    }
  }
  // Guarantees callers at least one page, also for an unknown kind or a missing part.
  if (pages.empty()) pages.push_back("Converted file: " + file_name_text(path));
  return pages;
}

}  // namespace rz::engine
