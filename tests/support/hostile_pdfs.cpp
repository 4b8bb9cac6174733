/*
 * Writes small PDFs, mostly object by object through RawPdf, whose page tree, trailer, encryption
 * entry or form is shaped to strain a reader. The builders share one Helvetica resource and one
 * content snippet, so a test can look for known text on the pages that show it. Object numbers are
 * fixed by hand and refer to each other, so a change to one has to be carried through its
 * references. The last function makes highly compressible Flate data without holding the inflated
 * form.
 */
#include "support/hostile_pdfs.h"

#include <zlib.h>

#include <stdexcept>

#include "support/raw_pdf.h"

namespace rz::test {

const char* const kHelveticaResources =
    "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>";

// The text is not escaped, so a backslash or an unbalanced parenthesis in it would alter the
// string the page shows.
std::string shows_text(const std::string& text) { return "BT /F1 12 Tf 20 20 Td (" + text + ") Tj ET"; }

// With 3 levels, objects 2, 3 and 4 are Pages nodes, 5 is the page and 6 its content. At least one
// level is needed, since object 2 carries the box and the font.
rz::Bytes deep_page_tree(int levels) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  for (int n = 2; n < 2 + levels; ++n) {
    const std::string kid = std::to_string(n + 1) + " 0 R";
    // Only the top node has these entries, so the page depends on inheritance across the full
    // depth.
    const std::string inherited = n == 2 ? std::string(" /MediaBox [0 0 200 300] ") + kHelveticaResources : "";
    pdf.object(n, "<< /Type /Pages /Kids [" + kid + "] /Count 1" + inherited + " >>");
  }
  const int page = 2 + levels;
  pdf.object(page, "<< /Type /Page /Parent " + std::to_string(page - 1) + " 0 R /Contents " +
                       std::to_string(page + 1) + " 0 R >>");
  pdf.stream(page + 1, "", shows_text("Deep"));
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

rz::Bytes page_tree_with_kids(const std::string& kids) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  // Count stays 2 whatever the Kids say, so a longer or odd list disagrees with it. Page 3 draws
  // from stream 5 and page 4 from stream 6.
  pdf.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count 2 /MediaBox [0 0 200 300] " +
                    std::string(kHelveticaResources) + " >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /Contents 5 0 R >>");
  pdf.object(4, "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>");
  pdf.stream(5, "", shows_text("Three"));
  pdf.stream(6, "", shows_text("Four"));
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

rz::Bytes page_named_repeatedly(int times) {
  std::string kids;
  kids.reserve(static_cast<std::size_t>(times) * 6);
  for (int i = 0; i < times; ++i) kids += "3 0 R ";
  return page_tree_with_kids(kids);
}

namespace {

// Catalog 1, pages 2, page 3 showing `text` (content 4), plus `more` objects.
RawPdf one_page(const std::string& text, const std::string& catalog_entries = "") {
  // Comes back without end_revision, so callers can add objects from 5 on and write their own
  // trailer.
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R " + catalog_entries + ">>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] " + std::string(kHelveticaResources) +
                    " /Contents 4 0 R >>");
  pdf.stream(4, "", shows_text(text));
  return pdf;
}

// The Standard security handler mixes the first ID string into its key, so the encrypted documents
// carry one.
const char* const kFileId = "/ID [<0123456789abcdef0123456789abcdef> <0123456789abcdef0123456789abcdef>]";

}  // namespace

// Written as plain text and not through RawPdf, as end_revision would add a trailer; a reader has
// to find the objects by scanning. Length counts the content alone, without the line break before
// endstream.
rz::Bytes pdf_without_trailer(const std::string& text) {
  const std::string content = shows_text(text);
  std::string file = "%PDF-1.7\n";
  file += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
  file += "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n";
  file += "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] " + std::string(kHelveticaResources) +
          " /Contents 4 0 R >>\nendobj\n";
  file += "4 0 obj\n<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
          "\nendstream\nendobj\n";
  return rz::Bytes(file.begin(), file.end());
}

rz::Bytes pdf_with_encrypt_entry(const std::string& encrypt, const std::string& text) {
  RawPdf pdf = one_page(text);
  // Present even when `encrypt` does not name it, so "5 0 R" leads to an object that exists but is
  // no dictionary.
  pdf.object(5, "42");
  pdf.end_revision("/Root 1 0 R /Encrypt " + encrypt + " " + kFileId);
  return pdf.bytes();
}

rz::Bytes pdf_with_encrypted_attachment_only(const std::string& text) {
  RawPdf pdf = one_page(text, "/Names << /EmbeddedFiles << /Names [(secret.txt) 6 0 R] >> >> ");
  // Identity for StmF and StrF leaves the page readable without a key, while EFF sends embedded
  // files through AES. O and U are 32 bytes of filler each, not derived from a password.
  pdf.object(5,
             "<< /Filter /Standard /V 4 /R 4 /Length 128 /P -4 /CF << /StdCF << /CFM /AESV2 /AuthEvent /EFOpen "
             "/Length 16 >> >> /StmF /Identity /StrF /Identity /EFF /StdCF /O <" +
                 std::string(64, '1') + "> /U <" + std::string(64, '2') + "> >>");
  pdf.object(6, "<< /Type /Filespec /F (secret.txt) /EF << /F 7 0 R >> >>");
  // 32 bytes are the size of an AES initialisation vector plus one block.
  pdf.stream(7, "/Type /EmbeddedFile", std::string(32, 'x'));
  pdf.end_revision("/Root 1 0 R /Encrypt 5 0 R " + std::string(kFileId));
  return pdf.bytes();
}

// The file grows by one object per level while the paths double. With 3 levels, nodes 5, 6 and 7
// lead to leaf 8 over 2 * 2 * 2 = 8 paths; 25 levels give 33,554,432.
rz::Bytes doubling_field_tree(int levels) {
  RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  pdf.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
  pdf.object(4, "<< /Fields [5 0 R] /NeedAppearances true >>");
  const int leaf = 5 + levels;
  for (int node = 5; node < leaf; ++node) {
    const std::string kid = std::to_string(node + 1) + " 0 R";
    pdf.object(node, "<< /Kids [" + kid + " " + kid + "]" +
                         (node > 5 ? " /Parent " + std::to_string(node - 1) + " 0 R" : "") + " >>");
  }
  pdf.object(leaf, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (leaf) /Rect [0 0 1 1] /Parent " +
                       std::to_string(leaf - 1) + " 0 R >>");
  pdf.end_revision("/Root 1 0 R");
  return pdf.bytes();
}

std::string flate_of_spaces(std::size_t inflated) {
  z_stream z{};
  if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK) throw std::runtime_error("deflateInit");
  const std::string piece(1 << 20, ' ');
  std::string out;
  char buffer[1 << 16];
  // The loop tests for its end at the bottom, so a size of 0 still gets its Z_FINISH pass and
  // yields a complete empty stream. 2.5 MiB take three passes, of 1, 1 and 0.5 MiB, and only the
  // last one finishes.
  for (std::size_t left = inflated;;) {
    const std::size_t n = std::min(left, piece.size());
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = static_cast<uInt>(n);
    left -= n;
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    int rc;
    // A full output buffer means deflate may hold more, so it is called again before new input is
    // given. On the last piece the loop goes on until Z_STREAM_END, without which the stream would
    // lack its end and checksum.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      rc = deflate(&z, flush);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    if (left == 0) break;
  }
  deflateEnd(&z);
  return out;
}

}  // namespace rz::test
