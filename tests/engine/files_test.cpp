// Reading and replacing files: what may be read, the modes new files get,
// paths the system would misread.
#include "pdf_engine/core/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "pdf_engine/core/engine_error.h"
#include "pdf_engine/core/save_target.h"
#include "support/tools.h"

namespace rz::engine {
namespace {

using rz::test::TempDir;

// The umask as the kernel reports it, read without changing it.
mode_t current_umask() {
  // Calling ::umask() is the other way to learn the mask, but it sets a new one as it answers. The
  // mask belongs to the whole process, so even a brief change would reach files other threads are
  // creating.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The value is octal text after the six characters of "Umask:". For "Umask:\t0027", stoul
    // skips the tab and reads 0027 in base 8, which equals 027.
    if (line.starts_with("Umask:")) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  ADD_FAILURE() << "no Umask line in /proc/self/status";
  return 0;
}

// Holds the process-wide mask for one scope and puts the old one back on every way out, including
// the early return of a failed ASSERT. Threads that create files under it must be joined before it
// goes out of scope.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

// Follows links, so it answers for the file a link names. If stat fails, the zeroed struct makes
// the result 0 and the failure is already recorded.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // Drops the file type and keeps the permission, setuid, setgid and sticky bits: 0100640 becomes
  // 0640.
  return st.st_mode & 07777;
}

// Passes only if f throws an EngineError of kind Io with exactly this message. Any other exception
// type leaves the helper and is reported by the test framework. The checks are non-fatal, so the
// calling test goes on.
void expect_io_error(const std::function<void()>& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no error, expected " << message;
  } catch (const EngineError& e) {
    EXPECT_EQ(e.kind(), EngineError::Kind::Io);
    EXPECT_EQ(e.message(), message);
  }
}

// A save that changed the mask for a moment to learn it would give some other thread's file the
// wrong mode, or leave the wrong mask behind. Many saves at once give such a clash the chance to
// show.
TEST(ReplaceFile, NewFilesTakeTheUmaskWhileOtherThreadsSave) {
  ScopedUmask mask(027);
  TempDir dir;
  constexpr int kThreads = 8;
  constexpr int kFilesEach = 40;
  const std::string data = "%PDF-1.7\n";
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is copied because the loop changes it while threads start. The rest is
    // taken by reference, which holds because all threads are joined before those variables end.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kFilesEach; ++i) {
        // Thread 3's sixth file is "3-5", so no two saves share a target and each one creates a
        // new file.
        replace_file_atomically(dir.file(std::to_string(t) + "-" + std::to_string(i)),
                                {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(current_umask(), 027u);
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    // Mode 0666 without the bits of 027 is 0640: group may read, others get nothing.
    EXPECT_EQ(mode_of(entry.path().string()), 0640u) << entry.path();
    ++checked;
  }
  // 8 x 40 = 320 entries. A higher count would mean temporary files left in the folder, a lower
  // one lost saves.
  EXPECT_EQ(checked, kThreads * kFilesEach);
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFileBeforeReading) {
  TempDir dir;
  const auto fifo = dir.file("pipe");
  // Opening a pipe for reading normally waits until a writer turns up, and none ever does here. If
  // the type were not checked without blocking, this test would hang instead of failing.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Neither a pipe without a writer nor an endless device may hold the caller.
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    expect_io_error([&] { read_whole_file(path); }, kNotARegularFileMessage);
  }
  // A folder is not a regular file either, but it gets the system's own text for EISDIR, so it
  // can't share the loop above.
  try {
    read_whole_file(dir.path().string());
    FAIL();
  } catch (const EngineError& e) {
    EXPECT_EQ(e.message(), os_error_text(EISDIR));
  }
}

TEST(Files, PathsWithANulByteAreRefusedAndNothingIsWritten) {
  TempDir dir;
  rz::test::write_file(dir.file("a"), std::string("kept"));
  // The NUL is added as a counted string, since a literal would end at it. A C call given this
  // path sees just the part up to "a", which is an existing file.
  const std::string path = dir.file("a") + std::string(1, '\0') + "b";
  expect_io_error([&] { read_whole_file(path); }, kPathWithNulMessage);
  expect_io_error([&] { file_size(path); }, kPathWithNulMessage);
  const std::uint8_t byte = 'x';
  // Without the refusal this save would land on "a" and replace "kept", which the next check would
  // show.
  expect_io_error([&] { replace_file_atomically(path, {&byte, 1}); }, kPathWithNulMessage);
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(dir.file("a"))), "kept");
  // Counts the folder's entries. One means only "a" is there, so the refused save left no
  // temporary file either.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(ReplaceFile, NeverReplacesADeviceOrAPipe) {
  TempDir dir;
  const auto fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::uint8_t byte = 'x';
  // Renaming a finished file over the pipe would succeed as far as the system is concerned, so the
  // refusal has to come from the save itself.
  expect_io_error([&] { replace_file_atomically(fifo, {&byte, 1}); }, kNotARegularFileMessage);
  struct stat st {};
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}


// The span only points into text and owns nothing. Passing a temporary, as in bytes_of("whole"),
// works within one call because the string lives to the end of that full expression; storing the
// span would leave it dangling.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(ReplaceFile, ALinkedTargetKeepsItsLinkAndTheFileItNamesGetsTheBytes) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "real");
  const auto real = dir.file("real/doc.pdf");
  rz::test::write_file(real, std::string("old"));
  // An absolute link, a relative one, a chain of two, and a dangling link
  // whose target the save creates.
  std::filesystem::create_symlink(real, dir.file("absolute.pdf"));
  // Relative link text counts from the folder that holds the link, not from the working directory
  // of the process.
  std::filesystem::create_symlink("real/doc.pdf", dir.file("relative.pdf"));
  std::filesystem::create_symlink("relative.pdf", dir.file("chain.pdf"));
  std::filesystem::create_symlink("real/new.pdf", dir.file("dangling.pdf"));
  // Each round writes different bytes, so a save that did nothing can't pass on the previous
  // round's content. The is_symlink check catches a save that renames its new file over the link
  // itself.
  for (const std::string link : {"absolute.pdf", "relative.pdf", "chain.pdf"}) {
    replace_file_atomically(dir.file(link), bytes_of("via " + link));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file(link))) << link;
    EXPECT_EQ(rz::test::as_string(rz::test::read_file(real)), "via " + link);
  }
  replace_file_atomically(dir.file("dangling.pdf"), bytes_of("created"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("dangling.pdf")));
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(dir.file("real/new.pdf"))), "created");

  // The two links name each other, so following them has no end and the save must give up with the
  // system's ELOOP text.
  std::filesystem::create_symlink("loop-b", dir.file("loop-a"));
  std::filesystem::create_symlink("loop-a", dir.file("loop-b"));
  expect_io_error([&] { replace_file_atomically(dir.file("loop-a"), bytes_of("x")); }, os_error_text(ELOOP));
}

TEST(ReplaceFile, NamesUpToTheFolderLimitSave) {
  TempDir dir;
  std::string cjk;
  for (int i = 0; i < 84; ++i) cjk += "\xe6\x96\x87";  // 84 x 3 bytes + ".pdf" = 256: one too many
  // The names are 250, 255 and 83 x 3 + 4 = 253 bytes long. All fit the limit of 255, but adding
  // ".quorva.tmp" (11 bytes) to any of them would not, so the temporary name has to be shortened.
  for (const std::string& name : {std::string(246, 'n') + ".pdf", std::string(251, 'n') + ".pdf",
                                  cjk.substr(3) + ".pdf"}) {
    ASSERT_LE(name.size(), 255u);
    replace_file_atomically(dir.file(name), bytes_of("long"));
    EXPECT_EQ(rz::test::as_string(rz::test::read_file(dir.file(name))), "long") << name.size();
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().string().ends_with(".quorva.tmp")) << entry.path();
  }
}

// Whether `folder` holds a temporary sibling, and their names.
std::vector<std::string> temporaries_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".quorva.tmp")) names.push_back(name);
  }
  // A folder is listed in no fixed order; sorting lets callers compare the result with a sorted
  // list.
  std::sort(names.begin(), names.end());
  return names;
}

// A save killed with SIGKILL half-way, in a child process: it leaves its
// temporary sibling. Answers the child's process id, now gone.
pid_t killed_save(const std::string& target, bool in_batch) {
  const pid_t child = ::fork();
  if (child == 0) {
    const auto write = [](int fd) {
      // The bytes go out before the signal, and SIGKILL can't be caught, so no destructor or
      // handler in the child gets to clean up.
      write_all(fd, bytes_of("half of it"));
      ::raise(SIGKILL);
    };
    // There is no commit here: the child must die inside add, which therefore has to run the
    // writer. If it did not, the child would exit with 0 and the signal check below would fail.
    if (in_batch) {
      FileBatch batch;
      batch.add(target, write);
    } else {
      replace_file_atomically(target, write);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  // waitpid has collected the child, so the number names no running process unless the system
  // hands it out again.
  return child;
}

TEST(ReplaceFile, TheNextSaveRemovesWhatAKilledSaveLeftOfTheSameFile) {
  TempDir dir;
  const std::string long_name = std::string(251, 'n') + ".pdf";  // its temporary name is cut to fit
  // Four rounds in one folder: single and batch, each with a short and a full-length name. The
  // saved targets stay, so the batch rounds replace existing files.
  for (const bool in_batch : {false, true}) {
    SCOPED_TRACE(in_batch ? "batch" : "single");
    for (const std::string& name : {std::string("doc.pdf"), long_name}) {
      const pid_t dead = killed_save(dir.file(name), in_batch);
      // Proves the leftover exists before the next save; otherwise its absence later would say
      // nothing.
      ASSERT_EQ(temporaries_in(dir.path()).size(), 1u);
      // Left alone: another process's save still running, the leftover of
      // another file, names of another shape, and what is not a regular file.
      const std::string alive = std::to_string(::getppid());
      // With a dead process 4242, the last three are "doc.pdf.x-1", "doc.pdf.4242" and
      // "doc.pdf.4242-01" before the ending: no number, no counter, and a counter with a leading
      // zero. The parent's id stands for a process that is still running.
      const std::vector<std::string> others = {
          "doc.pdf." + alive + "-3.quorva.tmp",       "other.pdf." + std::to_string(dead) + "-0.quorva.tmp",
          "doc.pdf.x-1.quorva.tmp",                    "doc.pdf." + std::to_string(dead) + ".quorva.tmp",
          "doc.pdf." + std::to_string(dead) + "-01.quorva.tmp"};
      for (const auto& other : others) rz::test::write_file(dir.file(other), std::string("other"));
      // The name has the right shape and a dead process id, so only its being a link keeps it from
      // removal.
      std::filesystem::create_symlink("doc.pdf", dir.file("doc.pdf." + std::to_string(dead) + "-9.quorva.tmp"));

      if (in_batch) {
        FileBatch batch;
        batch.add(dir.file(name), [](int fd) { write_all(fd, bytes_of("whole")); });
        batch.commit();
      } else {
        replace_file_atomically(dir.file(name), bytes_of("whole"));
      }
      EXPECT_EQ(rz::test::as_string(rz::test::read_file(dir.file(name))), "whole");
      std::vector<std::string> expected = others;
      expected.push_back("doc.pdf." + std::to_string(dead) + "-9.quorva.tmp");
      std::sort(expected.begin(), expected.end());
      // Six names must remain, the five files and the link. The killed save's own leftover is not
      // among them, so the lists match only if it is gone.
      EXPECT_EQ(temporaries_in(dir.path()), expected) << name.size();
      // Clears the planted names, or the next round would find more than one temporary file at its
      // start.
      for (const auto& other : expected) std::filesystem::remove(dir.file(other));
    }
  }
}

// The kernel's protected_symlinks rule, kept by the save itself: it resolves
// links on its own, so the kernel never sees them followed.
TEST(ReplaceFile, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as a second user";
  constexpr uid_t kOther = 65534;  // nobody
  TempDir dir;
  // The second user has to pass through this folder to reach the shared one inside it.
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  const std::string shared = dir.file("shared");
  std::filesystem::create_directory(shared);
  // World-writable with the sticky bit, like /tmp. chmod sets the exact mode, which creating the
  // folder would have cut by the umask.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const std::string victim = dir.file("victim.pdf");
  rz::test::write_file(victim, std::string("root's own file"));

  // The other user plants the link.
  const pid_t child = ::fork();
  if (child == 0) {
    // The group must change first: once the user id is no longer root, setgid would be refused.
    const bool planted = ::setgid(kOther) == 0 && ::setuid(kOther) == 0 &&
                         ::symlink(victim.c_str(), (shared + "/export.pdf").c_str()) == 0;
    ::_exit(planted ? 0 : 1);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second user could not plant the link";

  const std::string planted = shared + "/export.pdf";
  expect_io_error([&] { replace_file_atomically(planted, bytes_of("overwritten")); }, kForeignLinkMessage);
  // The batch refuses already in add, so no commit is needed to see the error.
  expect_io_error(
      [&] {
        FileBatch batch;
        batch.add(planted, [](int fd) { write_all(fd, bytes_of("overwritten")); });
      },
      kForeignLinkMessage);
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(victim)), "root's own file");
  EXPECT_TRUE(std::filesystem::is_symlink(planted));
  EXPECT_TRUE(temporaries_in(shared).empty());

  // A link of the user's own, or of the folder's owner, is followed there.
  ASSERT_EQ(::lchown(planted.c_str(), 0, 0), 0);
  // The link now belongs to root, the user who is saving, so it is followed and the victim
  // changes.
  replace_file_atomically(planted, bytes_of("mine"));
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(victim)), "mine");
  ASSERT_EQ(::lchown(planted.c_str(), kOther, kOther), 0);
  // The link is the other user's again, but the folder is too, and a matching owner is enough for
  // it to be followed.
  ASSERT_EQ(::chown(shared.c_str(), kOther, kOther), 0);
  replace_file_atomically(planted, bytes_of("the folder's owner"));
  EXPECT_EQ(rz::test::as_string(rz::test::read_file(victim)), "the folder's owner");
}

// In a child process: the registry stays closed once the program ends.
TEST(ReplaceFile, TheProgramsEndRemovesTheTemporaryFilesOfUnfinishedSaves) {
  TempDir dir;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Checks recorded in the child would not reach the parent, so it reports through exit bits: 10
  // would mean 2 and 8 together. Leaving by _exit also skips the TempDir destructor, so the folder
  // is still the parent's to remove.
  if (child == 0) {
    int status = 0;
    std::atomic<bool> writing{false}, release{false};
    std::thread save([&] {
      try {
        // The writer raises one flag and then waits for the other, which holds the save half-way
        // with its temporary file in place while the main thread cleans up.
        replace_file_atomically(dir.file("out.pdf"), [&](int fd) {
          write_all(fd, bytes_of("partial"));
          writing = true;
          while (!release) std::this_thread::yield();
        });
        status |= 1;  // the save must not land after the end
      } catch (const EngineError&) {
      }
    });
    while (!writing) std::this_thread::yield();
    remove_pending_temporary_files();
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().string().ends_with(".quorva.tmp")) status |= 2;
    }
    // The save thread touches status only after this, and the main thread not again until join, so
    // the plain int is not shared at any moment.
    release = true;
    save.join();
    try {
      // A save begun after the cleanup must throw too, and leave nothing in the folder.
      replace_file_atomically(dir.file("later.pdf"), bytes_of("x"));
      status |= 4;
    } catch (const EngineError&) {
    }
    if (!std::filesystem::is_empty(dir.path())) status |= 8;
    ::_exit(status);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved after the end, 2: temporary left, 4: new save taken, 8: files left";
}

}  // namespace
}  // namespace rz::engine
