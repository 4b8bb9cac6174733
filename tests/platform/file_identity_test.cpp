// One file however its path is written, and a new version whenever it is
// written or replaced: what keeps one tab per file and guards a save.

#include "platform/file_identity.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "support/tools.h"

namespace rz::platform {
namespace {

using rz::test::TempDir;
namespace fs = std::filesystem;

// Truncating rewrites an existing file in place, so the path keeps naming the same file, unlike
// the rename further down. The stream closes on return, so the text is in the file before the
// caller asks for its identity.
void write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// EXPECT records a missing identity without stopping the test; the empty FileIdentity then stands
// in, so an empty optional is never dereferenced.
FileIdentity identity_of(const std::string& path) {
  const auto identity = file_identity(path);
  EXPECT_TRUE(identity.has_value()) << path;
  return identity.value_or(FileIdentity{});
}

TEST(FileIdentity, EveryWayOfNamingAFileGivesItsOneResolvedPath) {
  TempDir dir;
  fs::create_directories(dir.path() / "sub");
  // The temp folder may itself be reached through a link, so the expected path starts from its
  // canonical form.
  const std::string real = fs::canonical(dir.path()).string() + "/same.pdf";
  write(dir.file("same.pdf"), "%PDF-1.7");
  fs::create_symlink(dir.file("same.pdf"), dir.file("link.pdf"));
  // The link leads to sub, so folder-link/.. is the parent of sub, which is the temp folder again.
  fs::create_directory_symlink(dir.path() / "sub", dir.path() / "folder-link");

  for (const std::string& path : {dir.file("same.pdf"), dir.file("sub/../same.pdf"), dir.file("./link.pdf"),
                                  dir.file("folder-link/../same.pdf")}) {
    const auto identity = identity_of(path);
    EXPECT_EQ(identity.resolved_path, real) << path;
    EXPECT_EQ(identity.version, identity_of(real).version) << path;
  }
}

TEST(FileIdentity, AWriteOrAReplacementGivesANewVersion) {
  TempDir dir;
  const std::string path = dir.file("doc.pdf");
  write(path, "first");
  const auto first = identity_of(path).version;
  // Without a write in between the version must hold still, or the inequalities below would prove
  // nothing.
  EXPECT_EQ(identity_of(path).version, first);

  // A file renamed over the path is another file, even with the same content.
  write(path, "third, longer");
  // The rewrite grows the file from 5 to 13 bytes, so the two states differ in size even when both
  // writes share a timestamp.
  const auto second = identity_of(path).version;
  EXPECT_NE(second, first);
  write(dir.file("other.pdf"), "third, longer");
  fs::rename(dir.file("other.pdf"), path);
  EXPECT_NE(identity_of(path).version, second);
}

TEST(FileIdentity, APathThatNamesNoFileHasNone) {
  TempDir dir;
  write(dir.file("plain.pdf"), "x");
  EXPECT_FALSE(file_identity(dir.file("missing.pdf")).has_value());
  // A plain file used as a folder is a different system error from a missing name, yet it too must
  // give an empty result and not an exception.
  EXPECT_FALSE(file_identity(dir.file("plain.pdf/inside.pdf")).has_value());
  EXPECT_FALSE(file_identity("").has_value());
  // The link itself exists; only its target is missing, and the target decides.
  fs::create_symlink(dir.file("gone.pdf"), dir.file("dangling.pdf"));
  EXPECT_FALSE(file_identity(dir.file("dangling.pdf")).has_value());
}

TEST(FileIdentity, AFolderThatCannotBeSearchedIsAnError) {
  if (geteuid() == 0) GTEST_SKIP() << "root passes every permission check";
  TempDir dir;
  fs::create_directories(dir.path() / "closed");
  write(dir.file("closed/doc.pdf"), "x");
  // Without search permission nobody can tell whether the file exists, so the answer must be an
  // exception and not "no file".
  fs::permissions(dir.path() / "closed", fs::perms::none);
  EXPECT_THROW(file_identity(dir.file("closed/doc.pdf")), std::system_error);
  // EXPECT_THROW lets the test go on after a failure, so the folder is opened again either way and
  // its contents can be removed.
  fs::permissions(dir.path() / "closed", fs::perms::owner_all);
}

}  // namespace
}  // namespace rz::platform
