// Edits that only turn pages are written as an update appended to the file
// they were read from; a save with nothing to draw writes the bytes it was
// given; everything that takes content away, and every document that is not
// exactly its file, is written whole. Read back with qpdf and poppler.

#include <gtest/gtest.h>

#include <algorithm>

#include "pdf_engine/annotate/burn_annotations.h"
#include "pdf_engine/document/compress.h"
#include "pdf_engine/organize/merge.h"
#include "pdf_engine/organize/page_edits.h"
#include "pdf_engine/organize/split.h"
#include "support/hostile_pdfs.h"
#include "support/marks.h"
#include "support/page_fixtures.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::test::TempDir;
using Texts = std::vector<std::string>;

bool starts_with(const Bytes& bytes, const Bytes& prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

std::size_t count_of(const Bytes& bytes, const std::string& text) {
  const std::string all = rz::test::as_string(bytes);
  std::size_t n = 0;
  for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
  return n;
}

// The file with every stream decoded and no object streams, as qpdf writes it.
std::string decoded(const TempDir& dir, const std::string& path) {
  const std::string out = dir.file("decoded.pdf");
  const auto run = rz::test::run_program({"qpdf", "--qdf", "--object-streams=disable", path, out});
  EXPECT_TRUE(run.status == 0 || run.status == 3) << run.err;
  return rz::test::as_string(rz::test::read_file(out));
}

Texts numbered(int pages) {
  Texts texts;
  for (int i = 1; i <= pages; ++i) texts.push_back("Page " + std::to_string(i));
  return texts;
}

// The same document with object streams and a cross-reference stream.
Bytes with_object_streams(const TempDir& dir, const Bytes& input) {
  const auto in = dir.file("plain.pdf"), out = dir.file("streams.pdf");
  rz::test::write_file(in, input);
  const auto run = rz::test::run_program({"qpdf", "--object-streams=generate", in, out});
  EXPECT_EQ(run.status, 0) << run.err;
  return rz::test::read_file(out);
}

TEST(IncrementalUpdate, TurningPagesAppendsOnlyThePagesToTheFileAndEveryReaderSeesTheTurn) {
  TempDir dir;
  const Bytes plain = rz::test::simple_pdf(3).bytes();
  for (const Bytes& input : {plain, with_object_streams(dir, plain)}) {
    const Bytes turned = rotate_pages_bytes(input, {2}, 90);
    ASSERT_TRUE(starts_with(turned, input));
    EXPECT_LT(turned.size() - input.size(), 1024u);
    const auto path = rz::test::checked_pdf(dir, turned);
    EXPECT_EQ(rz::test::rotations(path), (std::vector<int>{0, 90, 0}));
    EXPECT_EQ(rz::test::page_texts(path), numbered(3));
    EXPECT_EQ(rz::test::info_value(rz::test::pdfinfo(path), "Pages"), "3");
    // The update's section is of the kind of the file's own.
    const bool stream_file = count_of(input, "/XRef") > 0;
    EXPECT_EQ(count_of(Bytes(turned.begin() + input.size(), turned.end()), "/Type /XRef") > 0, stream_file);
  }
}

// A linearized file's first section is the first page's: an update must
// still reach every page, and the tools that read a saved file (merge,
// split, compress) must see the newest turns.
TEST(IncrementalUpdate, UpdatedFilesReadRightInTheFileToolsLinearizedOrNot) {
  TempDir dir;
  const auto plain = dir.file("plain.pdf"), linear = dir.file("linear.pdf");
  rz::test::write_file(plain, rz::test::simple_pdf(3).bytes());
  const auto run = rz::test::run_program({"qpdf", "--linearize", plain, linear});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const auto& input : {plain, linear}) {
    SCOPED_TRACE(input);
    const Bytes original = rz::test::read_file(input);
    const Bytes turned = rotate_pages_bytes(rotate_pages_bytes(original, {1, 3}, 90), {3}, 90);
    ASSERT_TRUE(starts_with(turned, original));
    const auto path = rz::test::checked_pdf(dir, turned, "turned.pdf");
    EXPECT_EQ(rz::test::rotations(path), (std::vector<int>{90, 0, 180}));

    const auto merged = dir.file("merged.pdf");
    EXPECT_EQ(merge_documents({path, plain}, merged), 6u);
    EXPECT_EQ(rz::test::rotations(merged), (std::vector<int>{90, 0, 180, 0, 0, 0}));
    EXPECT_EQ(rz::test::page_texts(merged).at(2), "Page 3");

    const auto parts = split_document(path, dir.path().string(), "every_n", "1");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(rz::test::rotations(parts[2]), (std::vector<int>{180}));
    EXPECT_EQ(rz::test::page_texts(parts[2]), Texts{"Page 3"});

    const auto smaller = dir.file("compressed.pdf");
    compress_document_file(path, smaller);
    EXPECT_TRUE(rz::test::qpdf_check(smaller));
    EXPECT_EQ(rz::test::rotations(smaller), (std::vector<int>{90, 0, 180}));
    EXPECT_EQ(rz::test::page_texts(smaller), numbered(3));
  }
}

TEST(IncrementalUpdate, UpdatesStackAndAnEditThatTakesAPageAwayWritesTheFileWhole) {
  TempDir dir;
  const Bytes input = rz::test::simple_pdf(3).bytes();
  const Bytes once = rotate_pages_bytes(input, {1}, 90);
  const Bytes twice = rotate_pages_bytes(once, {2, 1}, 90);
  const Bytes thrice = rotate_pages_bytes(twice, {}, -90);
  EXPECT_TRUE(starts_with(twice, once));
  EXPECT_TRUE(starts_with(thrice, twice));
  EXPECT_EQ(count_of(thrice, "%%EOF"), 4u);
  auto path = rz::test::checked_pdf(dir, thrice);
  EXPECT_EQ(rz::test::rotations(path), (std::vector<int>{90, 0, 270}));
  EXPECT_EQ(rz::test::page_texts(path), numbered(3));

  // A deleted page must not stay in an earlier revision: written whole.
  const Bytes deleted = delete_pages_bytes(thrice, {2});
  EXPECT_EQ(count_of(deleted, "%%EOF"), 1u);
  path = rz::test::checked_pdf(dir, deleted);
  EXPECT_EQ(rz::test::rotations(path), (std::vector<int>{90, 270}));
  EXPECT_EQ(rz::test::page_texts(path), (Texts{"Page 1", "Page 3"}));
  EXPECT_EQ(decoded(dir, path).find("(Page 2)"), std::string::npos);

  // The whole file takes updates again, and the file form appends as well.
  const auto file = dir.file("edited.pdf");
  rz::test::write_file(file, deleted);
  rotate_pages_file(file, file, {2}, 180);
  const Bytes saved = rz::test::read_file(file);
  EXPECT_TRUE(starts_with(saved, deleted));
  EXPECT_TRUE(rz::test::qpdf_check(file));
  EXPECT_EQ(rz::test::rotations(file), (std::vector<int>{90, 90}));
}

TEST(IncrementalUpdate, DocumentsThatAreNotExactlyTheirFileAreWrittenWhole) {
  TempDir dir;
  const Bytes sound = rz::test::simple_pdf(2).bytes();
  std::string text = rz::test::as_string(sound);

  Bytes junk_before = {'j', 'u', 'n', 'k', '\n'};
  junk_before.insert(junk_before.end(), sound.begin(), sound.end());

  // The cross-reference table points beside the objects: read by repair.
  std::string shifted = text;
  shifted.insert(shifted.find("1 0 obj"), "    ");

  const auto plain = dir.file("plain.pdf"), locked = dir.file("locked.pdf");
  rz::test::write_file(plain, sound);
  const auto encrypt =
      rz::test::run_program({"qpdf", "--encrypt", "", "owner", "256", "--", plain, locked});
  ASSERT_EQ(encrypt.status, 0) << encrypt.err;

  const std::vector<std::pair<std::string, Bytes>> cases = {
      {"junk before the header", junk_before},
      {"damaged offsets", Bytes(shifted.begin(), shifted.end())},
      {"encrypted", rz::test::read_file(locked)},
      {"page tree made flat", rz::test::page_named_repeatedly(2)},
  };
  for (const auto& [name, input] : cases) {
    SCOPED_TRACE(name);
    const Bytes turned = rotate_pages_bytes(input, {1}, 90);
    EXPECT_FALSE(starts_with(turned, input));
    const auto path = rz::test::checked_pdf(dir, turned);
    EXPECT_EQ(rz::test::rotations(path).at(0), 90);
  }
}

TEST(IncrementalUpdate, SavingWithoutMarksWritesTheHeldBytesAndARedactionWritesTheFileWhole) {
  TempDir dir;
  const auto out = dir.file("saved.pdf");
  const Bytes turned = rotate_pages_bytes(rz::test::simple_pdf(3).bytes(), {3}, 90);

  // Nothing to draw: the bytes the page holds are the save.
  EXPECT_EQ(burn_annotations_save(turned, {}, out), turned);
  EXPECT_EQ(rz::test::read_file(out), turned);

  // A document that needed repair is written whole and clean.
  std::string shifted = rz::test::as_string(turned);
  shifted.insert(shifted.find("1 0 obj"), "  ");
  const Bytes repaired = burn_annotations_save(Bytes(shifted.begin(), shifted.end()), {}, out);
  EXPECT_NE(rz::test::as_string(repaired), shifted);
  EXPECT_TRUE(rz::test::qpdf_check(out));
  EXPECT_EQ(rz::test::rotations(out), (std::vector<int>{0, 0, 90}));

  // A word redacted on a file with updates is in no revision of the save.
  const auto redact = rz::test::text_mark("redact", 0.05f, 0.05f, 0.5f, 0.12f, "");
  const Bytes redacted = burn_annotations_save(turned, {redact}, out);
  EXPECT_EQ(count_of(redacted, "%%EOF"), 1u);
  EXPECT_TRUE(rz::test::qpdf_check(out));
  EXPECT_EQ(rz::test::page_texts(out), (Texts{"", "Page 2", "Page 3"}));
  EXPECT_EQ(decoded(dir, out).find("(Page 1)"), std::string::npos);
  EXPECT_EQ(rz::test::rotations(out), (std::vector<int>{0, 0, 90}));
}

}  // namespace
}  // namespace rz::engine
