// Writing an edit as an update appended to the file it was read from: the
// file's bytes unchanged, then the changed and added objects, a
// cross-reference section for them that points back to the file's own, and a
// trailer. Readers take the newest definition of each object, so the cost is
// that of the change, not of the document.

#include <qpdf/Buffer.hh>

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>

#include "pdf_engine/pdf/document_update.h"
#include "pdf_engine/pdf/flate.h"
#include "pdf_engine/pdf/qpdf_access.h"

namespace rz::pdf {
namespace {

using rz::engine::EngineError;

void put(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// Where the file's newest cross-reference section starts, as its last
// "startxref" says; and whether that section is a classic table.
struct PreviousSection {
  std::size_t offset = 0;
  bool table = false;
};

// Searches backwards, because a file updated before holds one startxref per update and the last
// one counts. "startxref\n1234\n" gives offset 1234. No digits, a number too large for size_t, or
// an offset at or past the end of the file throws.
PreviousSection previous_section(const Bytes& source) {
  const std::string_view text(reinterpret_cast<const char*>(source.data()), source.size());
  const auto at = text.rfind("startxref");
  if (at == std::string_view::npos) throw EngineError::pdf("the file has no startxref to update");
  std::size_t digits = at + 9;
  while (digits < text.size() && (text[digits] == ' ' || text[digits] == '\r' || text[digits] == '\n' ||
                                  text[digits] == '\t' || text[digits] == '\f')) {
    ++digits;
  }
  PreviousSection previous;
  const auto [end, error] = std::from_chars(text.data() + digits, text.data() + text.size(), previous.offset);
  if (error != std::errc() || end == text.data() + digits || previous.offset >= text.size()) {
    throw EngineError::pdf("the file's startxref cannot be read");
  }
  // White space before the section is skipped just for this test. The offset itself stays as the
  // file states it, and that value becomes /Prev.
  std::size_t start = previous.offset;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\r' || text[start] == '\n')) ++start;
  // Anything but the word "xref" here is taken for a cross-reference stream.
  previous.table = text.substr(start, 4) == "xref";
  return previous;
}

// A missing or null /Filter and an empty filter array both mean the stored bytes are the plain
// data.
bool unfiltered(QPDFObjectHandle dict) {
  auto filter = dict.getKey("/Filter");
  return filter.isNull() || (filter.isArray() && filter.getArrayNItems() == 0);
}

// Appends the object as "n g obj ... endobj". A stream that already has a filter keeps its stored
// bytes and filter; one without is Flate-compressed on the way out, unless it is empty.
void put_object(Bytes& out, QPDFObjectHandle object) {
  const QPDFObjGen id = object.getObjGen();
  put(out, std::to_string(id.getObj()) + " " + std::to_string(id.getGen()) + " obj\n");
  if (!object.isStream()) {
    put(out, object.unparseResolved());
    put(out, "\nendobj\n");
    return;
  }
  // Works on a copy, so that the new /Filter and /Length stay out of the document in memory.
  auto dict = object.getDict().shallowCopy();
  const std::shared_ptr<Buffer> raw = object.getRawStreamData();
  std::span<const unsigned char> data(raw->getBuffer(), raw->getSize());
  std::string compressed;
  if (unfiltered(dict) && !data.empty()) {
    compressed = flate_compress(data);
    data = {reinterpret_cast<const unsigned char*>(compressed.data()), compressed.size()};
    dict.replaceKey("/Filter", QPDFObjectHandle::newName("/FlateDecode"));
    dict.removeKey("/DecodeParms");
  }
  // Set from the bytes about to be written, whatever length the dictionary held before, because
  // compression may have changed it.
  dict.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data.size())));
  put(out, dict.unparse());
  put(out, "\nstream\n");
  out.insert(out.end(), data.begin(), data.end());
  put(out, "\nendstream\nendobj\n");
}

struct Entry {
  int number;
  int generation;
  std::size_t offset;
};

// Runs of consecutive object numbers: [first, count] pairs.
std::vector<std::pair<int, int>> runs_of(const std::vector<Entry>& entries) {
  std::vector<std::pair<int, int>> runs;
  for (const auto& entry : entries) {
    // Expects entries sorted by number: 3, 4, 5, 9 become [3, 3] and [9, 1].
    if (!runs.empty() && runs.back().first + runs.back().second == entry.number) {
      ++runs.back().second;
    } else {
      runs.emplace_back(entry.number, 1);
    }
  }
  return runs;
}

// Starts from the trailer in memory, so /Root and the other document-wide keys carry over. The
// removed keys describe the old section itself or its stream encoding and would be wrong for the
// new one.
QPDFObjectHandle update_trailer(QPDF& qpdf, long long size, std::size_t previous) {
  auto trailer = qpdf.getTrailer().shallowCopy();
  for (const char* key : {"/Prev", "/XRefStm", "/Type", "/W", "/Index", "/Filter", "/DecodeParms", "/Length"}) {
    trailer.removeKey(key);
  }
  trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(size));
  trailer.replaceKey("/Prev", QPDFObjectHandle::newInteger(static_cast<long long>(previous)));
  return trailer;
}

// Entries must be sorted by number: `at` runs on through all the runs, so the nth line written has
// to belong to the nth entry.
void put_table(Bytes& out, std::size_t base, QPDF& qpdf, const std::vector<Entry>& entries, long long size,
               std::size_t previous) {
  // Taken before "xref" is written, since startxref has to point at that word.
  const std::size_t start = base + out.size();
  put(out, "xref\n");
  std::size_t at = 0;
  for (const auto& [first, count] : runs_of(entries)) {
    put(out, std::to_string(first) + " " + std::to_string(count) + "\n");
    for (int i = 0; i < count; ++i, ++at) {
      char line[32];
      // The format fixes each entry at 20 bytes, line end included, because readers find entries
      // by multiplying. Offset 1234 of generation 0 becomes "0000001234 00000 n" and the two-byte
      // line end.
      std::snprintf(line, sizeof line, "%010zu %05d n\r\n", entries[at].offset, entries[at].generation);
      put(out, line);
    }
  }
  put(out, "trailer\n");
  put(out, update_trailer(qpdf, size, previous).unparse());
  put(out, "\nstartxref\n" + std::to_string(start) + "\n%%EOF\n");
}

// A file whose newest section is a stream gets a stream too: its readers
// may expect one.
void put_stream(Bytes& out, std::size_t base, QPDF& qpdf, std::vector<Entry> entries, long long size,
                std::size_t previous) {
  // The stream is an object too and needs a number of its own. `size` is above every number in
  // `entries`, so appending its entry last keeps the list sorted.
  const int self = static_cast<int>(size);
  const std::size_t start = base + out.size();
  entries.push_back({self, 0, start});
  // This section comes after all the objects it lists, so `start` is the largest offset and
  // settles the width for every entry.
  const int width = start > 0xFFFFFFFFu ? 8 : 4;
  std::string data;
  for (const auto& entry : entries) {
    // Type 1 marks an object that is in use and not packed in an object stream.
    data.push_back('\x01');
    // Highest byte first: with width 4, offset 0x1234 is stored as 00 00 12 34.
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
      data.push_back(static_cast<char>((entry.offset >> shift) & 0xFF));
    }
    data.push_back(static_cast<char>((entry.generation >> 8) & 0xFF));
    data.push_back(static_cast<char>(entry.generation & 0xFF));
  }
  // One more than `size`, to cover the stream's own number.
  auto dict = update_trailer(qpdf, size + 1, previous);
  dict.replaceKey("/Type", QPDFObjectHandle::newName("/XRef"));
  auto w = QPDFObjectHandle::newArray();
  // The field widths in bytes, matching the loop above: [1 4 2] makes 7 bytes per entry.
  for (const int n : {1, width, 2}) w.appendItem(QPDFObjectHandle::newInteger(n));
  dict.replaceKey("/W", w);
  auto index = QPDFObjectHandle::newArray();
  for (const auto& [first, count] : runs_of(entries)) {
    index.appendItem(QPDFObjectHandle::newInteger(first));
    index.appendItem(QPDFObjectHandle::newInteger(count));
  }
  dict.replaceKey("/Index", index);
  dict.replaceKey("/Length", QPDFObjectHandle::newInteger(static_cast<long long>(data.size())));
  put(out, std::to_string(self) + " 0 obj\n");
  put(out, dict.unparse());
  put(out, "\nstream\n");
  put(out, data);
  put(out, "\nendstream\nendobj\nstartxref\n" + std::to_string(start) + "\n%%EOF\n");
}

// The update to write after `source` (offsets count from the start of
// `source`): empty when there is nothing to write.
void make_update(QPDF& qpdf, const Bytes& source, const std::vector<QPDFObjectHandle>& objects, Bytes& out) {
  // Read before the check for an empty list, so a file with an unreadable startxref throws even
  // when nothing changed.
  const PreviousSection previous = previous_section(source);
  // Nothing changed: the file itself is the document (an empty section
  // would be no valid cross-reference data).
  if (objects.empty()) return;
  const std::size_t base = source.size();
  out.reserve(4096 + objects.size() * 256);
  // Keeps the first object header off the file's last line. The byte lands in `out`, so the
  // offsets below include it: after a 1000-byte source without a final line end, the first object
  // starts at 1001.
  if (source.empty() || (source.back() != '\n' && source.back() != '\r')) put(out, "\n");

  std::vector<Entry> entries;
  entries.reserve(objects.size());
  for (const auto& object : objects) {
    const QPDFObjGen id = object.getObjGen();
    // The offset is noted before the object is written, so it points at the object's header.
    entries.push_back({id.getObj(), id.getGen(), base + out.size()});
    put_object(out, object);
  }
  // The objects come in the order they were collected, but runs_of() and both section writers need
  // ascending numbers.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.number < b.number; });

  // /Size must exceed every object number in use, so it is the largest of three candidates and
  // never falls below the file's own. With /Size 12 and a changed object 14 it becomes at least
  // 15.
  long long size = qpdf.getTrailer().getKey("/Size").isInteger() ? qpdf.getTrailer().getKey("/Size").getIntValue() : 0;
  for (const auto& entry : entries) size = std::max(size, static_cast<long long>(entry.number) + 1);
  size = std::max(size, static_cast<long long>(qpdf.getObjectCount()) + 1);
  if (previous.table) {
    put_table(out, base, qpdf, entries, size, previous.offset);
  } else {
    put_stream(out, base, qpdf, std::move(entries), size, previous.offset);
  }
}

}  // namespace

// An update leaves the old bytes in place and relies on their offsets, so the document must have
// been read exactly from a source that is still held.
bool can_append_update(const PdfDocument& document) {
  const Bytes* source = DocumentAccess::source(document);
  if (!source || !DocumentAccess::exact_reading(document) || document.attachments_only() ||
      document.structure_only()) {
    return false;
  }
  // The header has to be at byte 0, because the offsets written count from the start of the
  // source.
  static constexpr std::string_view kHeader = "%PDF-";
  if (source->size() < kHeader.size() ||
      std::string_view(reinterpret_cast<const char*>(source->data()), kHeader.size()) != kHeader) {
    return false;
  }
  // put_object() writes strings and streams unencrypted, which would not fit an encrypted file,
  // and an update cannot alter the version in the file's header.
  return document.problem_count() == 0 && !document.encryption().encrypted && !DocumentAccess::version_raised(document);
}

void no_longer_its_source(PdfDocument& document) { DocumentAccess::no_longer_exact(document); }

// A view into the bytes the document holds, not a copy; empty when it holds no source.
std::span<const std::uint8_t> source_of(const PdfDocument& document) {
  const Bytes* source = DocumentAccess::source(document);
  if (!source) return {};
  return {source->data(), source->size()};
}

// Returns just the bytes to append, without the source. The result is empty when there is no
// object to write.
Bytes write_update(const PdfDocument& document, const std::vector<PdfObjectId>& changed) {
  if (!can_append_update(document)) throw EngineError::pdf("the document cannot be written as an update of its file");
  return guarded([&] {
    QPDF& qpdf = DocumentAccess::qpdf(document);
    std::vector<QPDFObjectHandle> objects;
    // An object can be both listed in `changed` and new, or be listed twice; it is written once.
    std::set<QPDFObjGen> seen;
    const auto take = [&](QPDFObjectHandle object) {
      if (!object.isInitialized() || object.isNull() || !object.isIndirect()) return;
      if (seen.insert(object.getObjGen()).second) objects.push_back(object);
    };
    for (const auto& id : changed) {
      if (id.number == 0) throw EngineError::pdf("a direct object cannot be written as an update");
      take(qpdf.getObject(static_cast<int>(id.number), id.generation));
    }
    const int last = qpdf.getObjectCount();
    // Objects added since reading have numbers above the file's highest and generation 0, so they
    // are picked up here without the caller listing them.
    for (int number = DocumentAccess::read_max_object(document) + 1; number <= last; ++number) {
      take(qpdf.getObject(number, 0));
    }
    Bytes out;
    make_update(qpdf, *DocumentAccess::source(document), objects, out);
    // Reading the objects may have met damage the edit did not see.
    if (document.problem_count() != 0) {
      throw EngineError::pdf("the document cannot be written as an update of its file");
    }
    return out;
  });
}

}  // namespace rz::pdf
