// TFileDescriptor: the one owner of an open file descriptor, and the file
// writes built on it. Every file the program writes whole goes through
// SaveFileAtomically, so a crash, a full disk or a planted link never leaves
// half a file or writes anywhere but the named file.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd = -1) noexcept : fd_(fd) {}
  ~TFileDescriptor();
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  TFileDescriptor(TFileDescriptor&& other) noexcept : fd_(other.Release()) {}
  TFileDescriptor& operator=(TFileDescriptor&& other) noexcept;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Gives up ownership; the caller closes.
  int Release();
  // Closes the descriptor held (if any) and takes fd.
  void Reset(int fd = -1);
  // Closes now; false with errno set when close reports an error (a write
  // the file system had deferred may fail only here).
  bool Close();

 private:
  int fd_;
};

// Writes every byte, resuming after short writes and EINTR. False with errno
// set on the first failing write.
bool WriteAll(int fd, std::string_view data);

// The process's file-creation mask, read without changing it.
mode_t CurrentUmask();

// Replaces the file at path with text: the text goes into a new file with an
// unpredictable name beside the target (mkstemp, so no planted link is ever
// opened), is synced, and is renamed over the target; the folder is synced
// after. A crash leaves the old file or the new one, never a mix. When path
// is a symbolic link the file it points to is replaced and the link stays.
// The new file gets `mode` when given; otherwise an existing file keeps its
// permission bits and a new one gets 0666 less the umask. Throws EFileError
// with what + " \"" + path + "\": " + the system's reason.
void SaveFileAtomically(const std::string& path, std::string_view text,
                        std::optional<mode_t> mode = std::nullopt,
                        const std::string& what = "Cannot write file");

}  // namespace corvane
