#pragma once
// File-system helpers shared by the engine and the command layer.
// Every failure is reported as EngineError::Io with the "<text> (os error N)"
// form the interface recognises failures by.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "payload/bytes.h"

namespace rz::engine {

extern const char* const kNotARegularFileMessage;
extern const char* const kPathWithNulMessage;

// "<system message> (os error N)".
std::string os_error_text(int error_number);

// Only regular files are read: anything else (a folder, a device such as
// /dev/zero, a pipe) is refused before a byte is read. A path holding a NUL
// byte is refused by every function here.
Bytes read_whole_file(const std::string& path);
std::uint64_t file_size(const std::string& path);

// Reserves `capacity` bytes in `bytes` for a whole document about to be
// written into it, asking the kernel for huge pages where it is big: its
// first touch then costs a few hundred page faults, not tens of thousands
// (for 100 MB about 30 ms instead of 110).
void reserve_document(Bytes& bytes, std::size_t capacity);

// Replaces `target` with what `write` puts into the file descriptor it is given.
// The data goes to a temporary sibling created exclusively (never following a
// planted link; a unique name ending in ".quorva.tmp", cut to fit the folder's
// name limit), is fsynced and renamed over the target, so a failure never
// leaves a half-written target. A target that is a symbolic link keeps its
// link: the file it names is replaced, in that file's folder, unless another
// user planted the link in a shared sticky folder such as /tmp, which is
// refused ("... (os error 13)"). The old target's
// permission bits are kept; a new file gets 0666 less the umask. The temporary
// file never outlives a failure, nor the program (remove_pending_temporary_files);
// its name holds the process id, so a later save to the same target removes
// what a process killed during a save left behind.
void replace_file_atomically(const std::string& target, const std::function<void(int fd)>& write);
void replace_file_atomically(const std::string& target, std::span<const std::uint8_t> data);

// Replaces many files as replace_file_atomically does, with one flush to disk
// for them all instead of one per file (a split writes thousands). add()
// writes a file's temporary sibling (a failure leaves the others pending);
// commit() flushes every pending one and renames them into place, in the
// order added. Temporary files not committed are removed with the batch.
struct Leftovers;  // files.cpp

class FileBatch {
 public:
  FileBatch();
  ~FileBatch();
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;

  void add(const std::string& target, const std::function<void(int fd)>& write);
  void commit();

 private:
  std::vector<std::pair<std::string, std::string>> pending_;  // temporary file, target
  std::unique_ptr<Leftovers> leftovers_;
};

// Removes the temporary files of saves still in progress and refuses new ones;
// for the program's end (window closed, a signal), while jobs may still write.
void remove_pending_temporary_files();

// Writes all of `data` to `fd`, retrying short writes; throws EngineError::Io.
void write_all(int fd, std::span<const std::uint8_t> data);

// write_all() for a file flushed to disk right after: the disk writes start
// as the data goes, a few megabytes at a time, so the flush waits for less
// (for 100 MB about 140 ms from the first byte to the end of the flush
// instead of 160 to 350).
void write_all_to_disk(int fd, std::span<const std::uint8_t> data);

// The system's temporary directory ($TMPDIR, else /tmp), without a trailing slash.
std::string temp_directory();

}  // namespace rz::engine
