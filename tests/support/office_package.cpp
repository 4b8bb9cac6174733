/*
 * Reads ZIP packages back and checks them with other programs. read_zip walks the central
 * directory by hand to get raw header fields and lets libzip unpack the bytes; the resulting
 * member list is what the lookup, XML and relationship checks work on. The unzip and soffice
 * helpers take a file path instead and judge by the program's exit status. The checks that return
 * text collect the problems they find, so an empty string means success.
 */
#include "support/office_package.h"

#include <zip.h>

#include <filesystem>
#include <pugixml.hpp>
#include <stdexcept>

#include "support/tools.h"

namespace rz::test {
namespace {

// ZIP numbers are little-endian: the bytes 34 12 give 0x1234. The bounds check turns a cut-off
// file into an exception instead of a read past the end.
std::uint16_t u16(const std::string& bytes, std::size_t at) {
  if (at + 2 > bytes.size()) throw std::runtime_error("truncated ZIP header");
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

std::uint32_t u32(const std::string& bytes, std::size_t at) {
  return u16(bytes, at) | static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}

std::string read_member(zip_t* archive, zip_uint64_t index, std::size_t size) {
  zip_file_t* file = zip_fopen_index(archive, index, 0);
  if (!file) throw std::runtime_error("cannot open ZIP member");
  std::string data(size, '\0');
  // An empty member skips the read, and n = 0 then equals its size. The file is closed before the
  // length check so that the throw leaves nothing open.
  const zip_int64_t n = size ? zip_fread(file, data.data(), size) : 0;
  zip_fclose(file);
  if (n != static_cast<zip_int64_t>(size)) throw std::runtime_error("short ZIP member");
  return data;
}

// The folder of a part name ("word/document.xml" -> "word/") for relative targets.
std::string source_folder(const std::string& rels_name) {
  // "<folder>/_rels/<part>.rels" describes "<folder>/<part>".
  const std::size_t rels = rels_name.rfind("_rels/");
  // "word/_rels/document.xml.rels" gives "word/"; the package's own "_rels/.rels" gives "", so its
  // targets start at the root.
  return rels == std::string::npos ? "" : rels_name.substr(0, rels);
}

// A leading slash means the package root, and member names carry none, so it is cut off. Otherwise
// "word/" with "../media/a.png" becomes "media/a.png", the form in which members are named.
std::string resolve(const std::string& folder, const std::string& target) {
  if (!target.empty() && target.front() == '/') return target.substr(1);
  std::filesystem::path joined = std::filesystem::path(folder) / target;
  return joined.lexically_normal().generic_string();
}

}  // namespace

std::vector<ZipMember> read_zip(const std::string& path) {
  const std::string raw = as_string(read_file(path));
  // Searched from the back because this record closes the archive, after the members' data.
  const std::size_t eocd = raw.rfind(std::string("PK\x05\x06", 4));
  if (eocd == std::string::npos) throw std::runtime_error("no end of central directory");
  const std::uint16_t count = u16(raw, eocd + 10);
  std::size_t at = u32(raw, eocd + 16);

  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!archive) throw std::runtime_error("libzip cannot open the archive");
  std::vector<ZipMember> members;
  try {
    for (std::uint16_t i = 0; i < count; ++i) {
      if (u32(raw, at) != 0x02014b50) throw std::runtime_error("bad central directory entry");
      ZipMember m;
      m.flags = u16(raw, at + 8);
      m.method = u16(raw, at + 10);
      m.dos_time = u16(raw, at + 12);
      m.dos_date = u16(raw, at + 14);
      const std::uint32_t size = u32(raw, at + 24);
      const std::uint16_t name_length = u16(raw, at + 28);
      m.central_extra = u16(raw, at + 30);
      const std::uint16_t comment_length = u16(raw, at + 32);
      const std::uint32_t local = u32(raw, at + 42);
      m.name = raw.substr(at + 46, name_length);
      m.local_extra = u16(raw, local + 28);
      // Index i fits because libzip numbers members in central directory order, the order of this
      // walk.
      m.data = read_member(archive, i, size);
      // An entry is 46 fixed bytes followed by name, extra field and comment. With a name of 17
      // bytes and neither of the others, the next entry starts 63 bytes on.
      at += 46 + name_length + m.central_extra + comment_length;
      members.push_back(std::move(m));
    }
  } catch (...) {
    zip_discard(archive);
    throw;
  }
  zip_discard(archive);
  return members;
}

// The reference points into `members`, so the list must outlive it. With duplicate names the first
// member wins.
const std::string& member_data(const std::vector<ZipMember>& members, const std::string& name) {
  for (const ZipMember& m : members) {
    if (m.name == name) return m.data;
  }
  throw std::runtime_error("no member " + name);
}

std::vector<std::string> member_names(const std::vector<ZipMember>& members) {
  std::vector<std::string> names;
  for (const ZipMember& m : members) names.push_back(m.name);
  return names;
}

bool unzip_test(const std::string& path) {
  return run_program({"unzip", "-tq", path}).status == 0;
}

std::string xmllint_errors(const std::vector<ZipMember>& members) {
  TempDir dir;
  std::string errors;
  int n = 0;
  for (const ZipMember& m : members) {
    const bool xml = m.name.ends_with(".xml") || m.name.ends_with(".rels");
    if (!xml) continue;
    // Files are numbered because member names contain slashes; the message below gives the real
    // name.
    const std::string file = dir.file("part" + std::to_string(n++) + ".xml");
    write_file(file, m.data);
    const RunResult r = run_program({"xmllint", "--noout", file});
    if (r.status != 0) errors += m.name + ": " + r.err + "\n";
  }
  return errors;
}

std::string missing_relationship_targets(const std::vector<ZipMember>& members) {
  std::string missing;
  for (const ZipMember& m : members) {
    if (!m.name.ends_with(".rels")) continue;
    pugi::xml_document doc;
    // A part that does not parse is reported as a problem of its own, and the remaining parts are
    // still checked.
    if (!doc.load_buffer(m.data.data(), m.data.size())) {
      missing += m.name + ": does not parse\n";
      continue;
    }
    for (const pugi::xml_node rel : doc.child("Relationships").children("Relationship")) {
      if (std::string(rel.attribute("TargetMode").value()) == "External") continue;
      const std::string target = resolve(source_folder(m.name), rel.attribute("Target").value());
      bool found = false;
      for (const ZipMember& other : members) found = found || other.name == target;
      if (!found) missing += m.name + " -> " + target + "\n";
    }
  }
  return missing;
}

std::string office_to_pdf(const std::string& path, const std::string& out_dir) {
  TempDir profile;
  // With its own profile, soffice does not hand the job to an instance that is already running or
  // stop at that instance's lock.
  const RunResult r = run_program({"soffice", "-env:UserInstallation=file://" + profile.path().string(),
                                   "--headless", "--convert-to", "pdf", "--outdir", out_dir, path});
  // soffice names the output after the input's stem: "a/report.docx" becomes "report.pdf" in
  // out_dir.
  const std::string pdf =
      (std::filesystem::path(out_dir) / std::filesystem::path(path).stem()).string() + ".pdf";
  if (r.status != 0 || !std::filesystem::exists(pdf)) return "";
  return pdf;
}

}  // namespace rz::test
