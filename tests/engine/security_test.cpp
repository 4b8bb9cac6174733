/*
 * Encrypts and decrypts small documents through the engine and lets outside command line tools
 * judge the result. Most tests start from a fixture that writes a fresh two-page input into its
 * own folder; the engine then writes the output path, and qpdf, pdfinfo and pdftotext report on
 * encryption, permissions, title and text. For decryption, qpdf first makes the encrypted input,
 * so the engine is checked against files it did not write itself. Refusals are compared by their
 * exact message, and several also check that no output file appeared.
 */
#include "pdf_engine/document/security.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pdf_engine/core/engine_error.h"
#include "support/engine_errors.h"
#include "support/raw_pdf.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::payload::EncryptOptions;
using rz::test::info_value;
using rz::test::run_program;
using rz::test::TempDir;

// A two-page document with an XMP metadata stream and an Info title.
rz::test::RawPdf document_with_metadata() {
  // Both pages share font object 3. The two page texts and the title are what later tests look for
  // after a round trip, so changing them here means changing those tests.
  rz::test::RawPdf pdf;
  pdf.object(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>");
  pdf.object(2, "<< /Type /Pages /Kids [4 0 R 7 0 R] /Count 2 >>");
  pdf.object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pdf.object(4,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 3 0 R >> >> "
             "/Contents 5 0 R >>");
  pdf.stream(5, "", "BT /F1 20 Tf 30 150 Td (Quarterly figures) Tj ET");
  // The stream has no filter, so the marker stands in the file as plain bytes. That is what makes
  // its absence from the raw bytes of an encrypted output meaningful.
  pdf.stream(6, "/Type /Metadata /Subtype /XML",
             "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><secretmarker/></x:xmpmeta>");
  pdf.object(7,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /Font << /F1 3 0 R >> >> "
             "/Contents 8 0 R >>");
  pdf.stream(8, "", "BT /F1 20 Tf 30 150 Td (Second page) Tj ET");
  pdf.object(9, "<< /Title (Budget) >>");
  pdf.end_revision("/Root 1 0 R /Info 9 0 R");
  return pdf;
}

// The folder must stay the first member: members are initialised in the order of declaration, and
// both paths are built from it. The input is written on construction, while the output is just a
// path, so tests can check that nothing was created there.
struct Fixture {
  TempDir dir;
  std::string input = dir.file("in.pdf");
  std::string output = dir.file("out.pdf");
  Fixture() { rz::test::write_file(input, document_with_metadata().bytes()); }
};

// Demands exit status 0. qpdf ends with 3 when it has warnings, so a document that opens but draws
// warnings counts as a failure here.
bool qpdf_check_with(const std::string& path, const std::string& password) {
  return run_program({"qpdf", "--check", "--password=" + password, path}).status == 0;
}

// Joins both output streams, so a refusal printed as an error is also there to search or to show
// in a failed test.
std::string show_encryption(const std::string& path, const std::string& password) {
  const auto r = run_program({"qpdf", "--show-encryption", "--password=" + password, path});
  return r.out + r.err;
}

// The list must follow the field order of EncryptOptions. The last three are all bool, so a
// swapped pair would compile and silently change which right is refused.
EncryptOptions options(std::string user, std::string owner, bool print = true, bool copy = true,
                       bool modify = true) {
  return {std::move(user), std::move(owner), print, copy, modify};
}

// The second reader makes the fixtures for every older revision.
void qpdf_encrypt(const std::string& in, const std::string& out, std::vector<std::string> args) {
  // qpdf refuses to write RC4 and other weak encryption without the first option. The caller's
  // arguments go between --encrypt and the closing --, in qpdf's order: user password, owner
  // password, key length, then options.
  std::vector<std::string> argv{"qpdf", "--allow-weak-crypto", "--encrypt"};
  argv.insert(argv.end(), args.begin(), args.end());
  argv.insert(argv.end(), {"--", in, out});
  const auto r = run_program(argv);
  // Status 3 means qpdf wrote the file with warnings, which is good enough for a fixture. A failed
  // ASSERT returns from this helper alone; the calling test goes on.
  ASSERT_TRUE(r.status == 0 || r.status == 3) << r.err;
}

// The input does not exist, so getting the password message instead of a read error shows that the
// passwords are checked first.
TEST(Encrypt, RefusesTwoEmptyPasswordsBeforeReadingTheInput) {
  TempDir dir;
  EXPECT_EQ(rz::test::engine_error_of([&] {
              encrypt_document_file(dir.file("missing.pdf"), dir.file("out.pdf"), options("", ""));
            }),
            "Invalid operation: Please provide at least a User Password or Owner Password");
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.pdf")));
}

TEST(Encrypt, WritesAes256ThatOpensOnlyWithThePassword) {
  Fixture f;
  encrypt_document_file(f.input, f.output, options("user pw", "owner pw", true, false, false));
  EXPECT_TRUE(qpdf_check_with(f.output, "user pw"));

  // With a user password set, opening without one must fail.
  EXPECT_NE(rz::test::pdfinfo(f.output).find("Incorrect password"), std::string::npos);
  const std::string info = rz::test::pdfinfo(f.output, "user pw");
  // Refusing modification takes away both changing the content and adding notes, which pdfinfo
  // lists separately.
  EXPECT_EQ(info_value(info, "Encrypted"), "yes (print:yes copy:no change:no addNotes:no algorithm:AES-256)");
  EXPECT_EQ(info_value(info, "Title"), "Budget");

  const std::string shown = show_encryption(f.output, "owner pw");
  EXPECT_NE(shown.find("R = 6"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Supplied password is owner password"), std::string::npos) << shown;
  EXPECT_NE(shown.find("stream encryption method: AESv3"), std::string::npos) << shown;
  // The metadata stream is encrypted as well.
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(f.output)).find("secretmarker"), std::string::npos);
}

// P is a signed 32-bit number in which a cleared bit refuses a right. All rights give -4, as the
// two lowest bits are 0. Without copying, bit 5 (16) goes too: -4 - 16 = -20. Without printing,
// bits 3 and 12 go: -4 - 4 - 2048 = -2056. Without modifying, bits 4, 6, 9 and 11 go: -4 - 8 - 32
// - 256 - 1024 = -1324.
TEST(Encrypt, PermissionsFollowTheThreeChoices) {
  // Bit 10 (accessibility) is always set, as ISO 32000-2 requires of writers.
  struct Case {
    bool print, copy, modify;
    int p;
  };
  const std::vector<Case> cases = {
      {true, true, true, -4},     {false, false, false, -3392}, {true, true, false, -1324},
      {false, true, true, -2056}, {true, false, true, -20},
  };
  for (const auto& c : cases) {
    Fixture f;
    encrypt_document_file(f.input, f.output, options("u", "o", c.print, c.copy, c.modify));
    const std::string shown = show_encryption(f.output, "o");
    // The line break ends the number; without it, an expected -20 would also be found in -2056.
    EXPECT_NE(shown.find("P = " + std::to_string(c.p) + "\n"), std::string::npos)
        << c.print << c.copy << c.modify << "\n"
        << shown;
  }
}

// The user password must not grant every right: the permission choices
// would then bind nobody.
TEST(Encrypt, EmptyOwnerPasswordLeavesTheUserPasswordWithItsPermissionsOnly) {
  Fixture f;
  encrypt_document_file(f.input, f.output, options("only", "", false, false, false));
  const std::string shown = show_encryption(f.output, "only");
  EXPECT_NE(shown.find("Supplied password is user password"), std::string::npos) << shown;
  // qpdf must not recognise the user password as the owner's too, which would happen if the empty
  // owner password were simply replaced by the user's.
  EXPECT_EQ(shown.find("owner password"), std::string::npos) << shown;
  const std::string info = rz::test::pdfinfo(f.output, "only");
  EXPECT_EQ(info_value(info, "Encrypted"), "yes (print:no copy:no change:no addNotes:no algorithm:AES-256)");
  // An empty password must not unlock anything, and the user password still decrypts.
  EXPECT_NE(rz::test::pdfinfo(f.output).find("Incorrect password"), std::string::npos);
  decrypt_document_file(f.output, f.dir.file("plain.pdf"), "only");
  EXPECT_NE(rz::test::pdftotext(f.dir.file("plain.pdf")).find("Quarterly figures"), std::string::npos);
}

// The empty user password lets readers open the file unasked, yet the restrictions stay in force
// and the owner password is still recognised.
TEST(Encrypt, EmptyUserPasswordOpensWithoutAskingAndOwnerStillRules) {
  Fixture f;
  encrypt_document_file(f.input, f.output, options("", "boss", false, true, false));
  const std::string info = rz::test::pdfinfo(f.output);
  EXPECT_EQ(info_value(info, "Encrypted"), "yes (print:no copy:yes change:no addNotes:no algorithm:AES-256)");
  EXPECT_NE(show_encryption(f.output, "boss").find("Supplied password is owner password"), std::string::npos);
  EXPECT_NE(rz::test::pdftotext(f.output).find("Quarterly figures"), std::string::npos);
}

TEST(Encrypt, RefusesADocumentThatIsAlreadyEncrypted) {
  // A document with an empty user password opens like a plain one, so it would be easy to encrypt
  // it a second time. It must be refused just like one that needs a password.
  for (const std::string user : {"", "secret"}) {
    Fixture f;
    const auto encrypted = f.dir.file("enc.pdf");
    qpdf_encrypt(f.input, encrypted, {user, "owner", "256"});
    EXPECT_EQ(
        rz::test::engine_error_of([&] { encrypt_document_file(encrypted, f.output, options("a", "b")); }),
        "Invalid operation: Document is already encrypted. Unlock it first before re-encrypting.")
        << user;
    EXPECT_FALSE(std::filesystem::exists(f.output));
  }
}

// Each encryption scheme is opened once with each password, and each time from a fresh fixture, so
// no output of an earlier round can make a check pass.
TEST(Decrypt, OpensEveryRevisionWithUserOrOwnerPassword) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"R2 RC4-40", {"40"}},
      {"R3 RC4-128", {"128", "--use-aes=n"}},
      {"R4 AES-128", {"128", "--use-aes=y"}},
      {"R5 AES-256", {"256", "--force-R5"}},
      {"R6 AES-256", {"256"}},
  };
  for (const auto& c : cases) {
    for (const std::string password : {"user", "owner"}) {
      Fixture f;
      const auto encrypted = f.dir.file("enc.pdf");
      // The two passwords come first, followed by the key length and options of the case, because
      // qpdf reads them by position.
      std::vector<std::string> args{"user", "owner"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      qpdf_encrypt(f.input, encrypted, args);
      decrypt_document_file(encrypted, f.output, password);
      EXPECT_TRUE(rz::test::qpdf_check(f.output)) << c.name;
      EXPECT_NE(show_encryption(f.output, "").find("File is not encrypted"), std::string::npos) << c.name;
      const std::string text = rz::test::pdftotext(f.output);
      EXPECT_NE(text.find("Quarterly figures"), std::string::npos) << c.name;
      EXPECT_NE(text.find("Second page"), std::string::npos) << c.name;
      EXPECT_EQ(info_value(rz::test::pdfinfo(f.output), "Title"), "Budget") << c.name;
    }
  }
}

// The empty password is tried as well: it must be refused like a wrong guess when the document has
// a user password.
TEST(Decrypt, WrongPasswordIsRefusedAndNothingIsWritten) {
  for (const std::string password : {"", "guess"}) {
    Fixture f;
    const auto encrypted = f.dir.file("enc.pdf");
    qpdf_encrypt(f.input, encrypted, {"user", "owner", "256"});
    EXPECT_EQ(rz::test::engine_error_of([&] { decrypt_document_file(encrypted, f.output, password); }),
              "PDF engine error: the supplied password is incorrect");
    EXPECT_FALSE(std::filesystem::exists(f.output));
  }
}

TEST(Decrypt, PasswordOfAnOlderRevisionIsTriedInPdfDocEncoding) {
  Fixture f;
  const auto encrypted = f.dir.file("enc.pdf");
  // "café" as its PDFDocEncoding bytes, the way older writers hashed it.
  const auto r = run_program({"qpdf", "--password-mode=bytes", "--encrypt", "caf\xe9", "owner", "128",
                              "--use-aes=y", "--", f.input, encrypted});
  ASSERT_EQ(r.status, 0) << r.err;
  // The argument is UTF-8, where é is the two bytes C3 A9, while the file was locked with the
  // single byte E9. Trying the UTF-8 bytes alone would therefore fail.
  decrypt_document_file(encrypted, f.output, "café");
  EXPECT_NE(rz::test::pdftotext(f.output).find("Quarterly figures"), std::string::npos);
}

// The check mark and umlauts are not ASCII, so both directions must turn the password into the
// same bytes. The extracted text is compared with that of the input, not with a fixed phrase.
TEST(EncryptDecrypt, RoundTripWithAUnicodePassword) {
  Fixture f;
  const auto plain = f.dir.file("plain.pdf");
  encrypt_document_file(f.input, f.output, options("pässwörd ✓", "", true, true, true));
  EXPECT_NE(rz::test::pdfinfo(f.output, "pässwörd ✓").find("AES-256"), std::string::npos);
  decrypt_document_file(f.output, plain, "pässwörd ✓");
  EXPECT_NE(show_encryption(plain, "").find("File is not encrypted"), std::string::npos);
  EXPECT_EQ(rz::test::pdftotext(plain), rz::test::pdftotext(f.input));
}

// A password for a document that needs none is no error; the file is written and its text stays
// the same.
TEST(Decrypt, DocumentWithoutEncryptionIsWrittenAsItIs) {
  Fixture f;
  decrypt_document_file(f.input, f.output, "anything");
  EXPECT_TRUE(rz::test::qpdf_check(f.output));
  EXPECT_EQ(rz::test::pdftotext(f.output), rz::test::pdftotext(f.input));
}

}  // namespace
}  // namespace rz::engine
