// What LibreOffice and Chromium may reach while they convert a file from
// outside, and what is left of them when the program converting is killed.
// Suites named Office* run the real programs (ctest label "office"); the
// others use stand-ins.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>

#include "pdf_engine/convert/combine.h"
#include "pdf_engine/convert/helper_lockdown.h"
#include "pdf_engine/image/encode.h"
#include "platform/process/sandbox.h"
#include "support/loopback_server.h"
#include "support/processes.h"
#include "support/scoped_env.h"
#include "support/tools.h"
#include "support/zip_fixture.h"

namespace rz::engine {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using rz::test::ScopedEnv;
using rz::test::TempDir;

std::string png_of(std::uint32_t size, std::uint8_t shade) {
  const Bytes png = encode_png(
      {size, size, PixelLayout::Rgb, std::vector<std::uint8_t>(std::size_t{size} * size * 3, shade)});
  return std::string(png.begin(), png.end());
}

// A Word document with visible words and two pictures it only links to: one
// on a web server, one by absolute path.
rz::test::ZipMembers linking_docx(const std::string& words, const std::string& web_picture,
                                  const std::string& local_picture) {
  auto picture = [](const std::string& rid, int n) {
    const std::string id = std::to_string(n);
    return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"914400\"/><wp:docPr id=\"" + id +
           "\" name=\"P" + id +
           "\"/><a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
           "<pic:pic><pic:nvPicPr><pic:cNvPr id=\"" +
           id + "\" name=\"p" + id + "\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:link=\"" +
           rid +
           "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/>"
           "<a:ext cx=\"914400\" cy=\"914400\"/></a:xfrm><a:prstGeom prst=\"rect\"/></pic:spPr></pic:pic>"
           "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
  };
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
      "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
      "xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\"><w:body><w:p><w:r><w:t>" +
      words + "</w:t></w:r></w:p>" + picture("rIdWeb", 1) + picture("rIdLocal", 2) +
      "<w:sectPr/></w:body></w:document>";
  const std::string image = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
  const std::string rels =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rIdWeb\" Type=\"" +
      image + "\" Target=\"" + web_picture +
      "\" TargetMode=\"External\"/>"
      "<Relationship Id=\"rIdLocal\" Type=\"" +
      image + "\" Target=\"" + local_picture +
      "\" TargetMode=\"External\"/>"
      "</Relationships>";
  return {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/word/document.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></"
       "Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "officeDocument\" Target=\"word/document.xml\"/></Relationships>"},
      {"word/document.xml", doc},
      {"word/_rels/document.xml.rels", rels},
  };
}

// Pictures of `size` x `size` pixels in the PDF (a browser's own icons for
// what it did not load are smaller).
int pictures_of_size(const std::string& pdf, int size) {
  const auto r = rz::test::run_program({"pdfimages", "-list", pdf});
  int count = 0;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string page, num, type;
    int width = 0, height = 0;
    if (fields >> page >> num >> type >> width >> height && type == "image" && width == size &&
        height == size)
      ++count;
  }
  return count;
}

TEST(HelperLockdown, ThePolicyGoesWhereTheParserPutsItInTheHead) {
  const std::string policy = with_closed_policy("");
  ASSERT_TRUE(
      policy.starts_with("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none';"));
  const struct {
    std::string page, expected;
  } cases[] = {
      {"<p>x</p>", policy + "<p>x</p>"},
      {"\xEF\xBB\xBF<html>", "\xEF\xBB\xBF" + policy + "<html>"},
      {"\n <!DOCTYPE html>\n<html>", "\n <!DOCTYPE html>" + policy + "\n<html>"},
      {"<!doctype html><p>", "<!doctype html>" + policy + "<p>"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_closed_policy(c.page), c.expected) << c.page;
  // UTF-16 pages get it in their own encoding, after the byte-order mark.
  const std::string little = with_closed_policy(std::string("\xFF\xFE<\0p\0", 6));
  EXPECT_EQ(little.substr(0, 6), std::string("\xFF\xFE<\0m\0", 6));
  EXPECT_TRUE(little.ends_with(std::string(">\0<\0p\0", 6)));
  EXPECT_EQ(little.size(), 6 + 2 * policy.size());
}

class OfficeConfinement : public ::testing::Test {
 protected:
  rz::test::WatchedTmpdir watched_;
  const TempDir& dir_ = watched_.dir();
};

// A page and a document that name files outside their folder and addresses
// on a server (the test's own, on the loopback address), a folder below and a
// link beside them: the PDF holds their own words only, nothing reaches the
// server, and inside the sandbox a file beside the page still shows. Both ways of holding the programs are tried
// where the sandbox is available; the locked-down settings everywhere.
TEST_F(OfficeConfinement, HostilePagesAndDocumentsGetNothingButTheirOwnFolder) {
  std::vector<bool> sandboxed{false};
  if (platform::sandbox_available()) sandboxed.push_back(true);
  for (const bool in_sandbox : sandboxed) {
    SCOPED_TRACE(in_sandbox ? "sandbox" : "locked-down settings");
    ScopedEnv mode("ROVOZIROV_SANDBOX", in_sandbox ? nullptr : "off");
    rz::test::LoopbackServer server([](const std::string&) {
      return rz::test::LoopbackServer::Reply{rz::test::http_response(200, "p { color: red }", "text/css")};
    });
    const std::string web = "http://127.0.0.1:" + std::to_string(server.port());
    const std::string in = dir_.file(in_sandbox ? "in-a" : "in-b"), outside = dir_.file("outside");
    fs::create_directories(in);
    fs::create_directories(outside);
    rz::test::write_file(outside + "/secret.txt", std::string("OUTSIDE SECRET WORDS"));
    rz::test::write_file(outside + "/secret.png", png_of(120, 200));
    rz::test::write_file(in + "/beside.txt", std::string("BESIDE THE PAGE"));
    // Neither a folder below (in a home folder, ".ssh" is one) nor a link out.
    fs::create_directories(in + "/.private");
    rz::test::write_file(in + "/.private/key.txt", std::string("PRIVATE KEY WORDS"));
    fs::create_symlink(outside + "/secret.txt", in + "/link.txt");

    const std::string html = in + "/hostile.html";
    rz::test::write_file(html, "<html><head><link rel=\"stylesheet\" href=\"" + web +
                                   "/style.css\"></head><body>"
                                   "<p>Visible page words</p>"
                                   "<iframe src=\"file:///etc/passwd\"></iframe>"
                                   "<object data=\"file://" +
                                   outside +
                                   "/secret.txt\" type=\"text/plain\"></object>"
                                   "<embed src=\"file://" +
                                   outside +
                                   "/secret.txt\" type=\"text/plain\">"
                                   "<iframe src=\"../outside/secret.txt\"></iframe>"
                                   "<img src=\"" +
                                   outside + "/secret.png\"><img src=\"" + web +
                                   "/pixel.png\">"
                                   "<iframe src=\"beside.txt\"></iframe><iframe src=\".private/key.txt\"></iframe>"
                  "<iframe src=\"link.txt\"></iframe>"
                                   "<script src=\"" +
                                   web +
                                   "/beacon.js\"></script>"
                                   "<script>fetch('" +
                                   web +
                                   "/fetch'); document.write('SCRIPT WROTE THIS');</script>"
                                   "</body></html>");
    // Leaves for another file as soon as it is loaded (no script needed).
    const std::string refresh = in + "/refresh.html";
    rz::test::write_file(refresh, std::string("<html><head><meta http-equiv=\"refresh\" content=\"0;url=file:///etc/"
                                              "passwd\"></head><body><p>Refreshing page</p></body></html>"));
    const std::string docx = in + "/linking.docx";
    rz::test::write_zip(docx, linking_docx("Visible document words", web + "/linked.png",
                                           "file://" + outside + "/secret.png"));

    const std::string out = dir_.file(in_sandbox ? "sandbox.pdf" : "lockdown.pdf");
    EXPECT_EQ(combine_files_to_pdf({html, refresh, docx}, out), 3u);
    const std::string text = rz::test::pdftotext(out);
    EXPECT_NE(text.find("Visible page words"), std::string::npos) << text;
    EXPECT_NE(text.find("Visible document words"), std::string::npos) << text;
    EXPECT_EQ(text.find("OUTSIDE SECRET"), std::string::npos) << text;
    EXPECT_EQ(text.find("root:"), std::string::npos) << text;
    EXPECT_EQ(text.find("PRIVATE KEY"), std::string::npos) << text;
    EXPECT_EQ(pictures_of_size(out, 120), 0) << "the picture from outside the folder was drawn";
    if (in_sandbox) {
      // The page's folder is its own, and its script may run (with nowhere to send anything).
      EXPECT_NE(text.find("BESIDE THE PAGE"), std::string::npos) << text;
      EXPECT_NE(text.find("WROTE"), std::string::npos) << text;
    } else {
      EXPECT_EQ(text.find("WROTE"), std::string::npos) << text;
    }
    server.stop();
    EXPECT_EQ(server.connections(), 0) << (server.requests().empty() ? "" : server.requests().front());
  }
  EXPECT_TRUE(watched_.tmp_empty());
}

// rovozirov-invoke started with `tmp` as its temporary folder and `path` as
// its PATH (the real one when empty).
pid_t start_invoke(const std::string& args, const std::string& tmp, const std::string& path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setenv("TMPDIR", tmp.c_str(), 1);
    if (!path.empty()) ::setenv("PATH", path.c_str(), 1);
    const int null_fd = ::open("/dev/null", O_RDWR);
    ::dup2(null_fd, 1);
    ::dup2(null_fd, 2);
    ::execl(RZ_INVOKE_PATH, RZ_INVOKE_PATH, "combine_any_files_to_pdf", args.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// Kills rovozirov-invoke once a process below it has `program` in its
// command line; then nothing of the conversion may be left after 5 seconds:
// none of the processes below it (the helper's and the exit keeper), no
// process naming the temporary folder (or `program`, when that names only
// the helper's), and no working folder.
void kill_mid_conversion(const TempDir& dir, const std::string& input, const std::string& program,
                         const std::string& path = "", bool program_is_unique = false) {
  const std::string tmp = dir.file("invoke-tmp");
  fs::create_directories(tmp);
  const std::string args = "{\"inputPaths\":" + rz::test::json_quoted_list({input}) +
                           ",\"outputPath\":" + rz::test::json_quoted(dir.file("never.pdf")) + "}";
  const pid_t invoke = start_invoke(args, tmp, path);
  ASSERT_GT(invoke, 0);
  std::vector<pid_t> below;
  const bool running = rz::test::wait_until(
      [&] {
        below = rz::test::descendants_of(invoke);
        for (const pid_t pid : below) {
          if (rz::test::command_of(pid).find(program) != std::string::npos) return true;
        }
        return false;
      },
      60s);
  ::kill(invoke, SIGKILL);
  int status = 0;
  ::waitpid(invoke, &status, 0);
  ASSERT_TRUE(running) << program << " never started";
  const bool clean = rz::test::wait_until(
      [&] {
        for (const pid_t pid : below) {
          if (rz::test::process_running(pid)) return false;
        }
        if (program_is_unique && !rz::test::processes_with_command(program).empty()) return false;
        return rz::test::processes_with_command(tmp).empty() && fs::is_empty(tmp);
      },
      5s);
  std::string left;
  for (const pid_t pid : below) {
    if (rz::test::process_running(pid)) left += rz::test::command_of(pid).substr(0, 80) + "\n";
  }
  EXPECT_TRUE(clean) << "still running:\n"
                     << left << (fs::is_empty(tmp) ? "" : "and the working folder is left");
}

TEST(HelperLifetime, KillingTheConverterEndsAStandInLibreOfficeAndItsFolder) {
  TempDir dir;
  const std::string bin = dir.file("standin-bin");
  fs::create_directories(bin);
  // Never finishes, ignores SIGTERM, leaves a child and an orphan.
  const std::string marker = "sleep 1000." + std::to_string(::getpid());
  rz::test::write_file(bin + "/soffice",
                       "#!/bin/sh\ntrap '' TERM\n" + marker + " & (" + marker + " &)\nwait\n");
  ::chmod((bin + "/soffice").c_str(), 0755);
  const std::string docx = dir.file("report.docx");
  rz::test::write_zip(docx, rz::test::docx_members({"Words"}));
  for (const char* sandbox : {"off", "on"}) {
    SCOPED_TRACE(sandbox);
    if (std::string(sandbox) == "on" && !platform::sandbox_available()) continue;
    ScopedEnv mode("ROVOZIROV_SANDBOX", sandbox);
    kill_mid_conversion(dir, docx, marker, bin + ":/usr/bin:/bin", true);
  }
}

TEST(OfficeHelperLifetime, KillingTheConverterEndsLibreOfficeAndChromium) {
  TempDir dir;
  const std::string docx = dir.file("report.docx");
  rz::test::write_zip(docx, rz::test::docx_members({"Words"}));
  const std::string html = dir.file("page.html");
  rz::test::write_file(html, std::string("<html><body><p>Words</p></body></html>"));
  {
    SCOPED_TRACE("LibreOffice");
    kill_mid_conversion(dir, docx, "soffice.bin");
  }
  {
    SCOPED_TRACE("Chromium");
    kill_mid_conversion(dir, html, "--type=renderer");
  }
}

}  // namespace
}  // namespace rz::engine
