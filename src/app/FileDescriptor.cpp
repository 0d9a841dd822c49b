// File descriptor ownership and atomic file replacement.
#include "app/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/Errors.h"

namespace corvane {

TFileDescriptor::~TFileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

TFileDescriptor& TFileDescriptor::operator=(TFileDescriptor&& other) noexcept {
  if (this != &other) Reset(other.Release());
  return *this;
}

int TFileDescriptor::Release() {
  int fd = fd_;
  fd_ = -1;
  return fd;
}

void TFileDescriptor::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool TFileDescriptor::Close() {
  if (fd_ < 0) return true;
  // close() releases the descriptor even when it reports EINTR; never retry.
  return ::close(Release()) == 0 || errno == EINTR;
}

bool WriteAll(int fd, std::string_view data) {
  const char* p = data.data();
  size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

mode_t CurrentUmask() {
  // umask() can only be read by setting it, which would race with other
  // threads creating files; the kernel shows it in the status file.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.compare(0, 6, "Umask:") == 0) {
      return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    }
  }
  return 022;
}

namespace {

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void SaveFileAtomically(const std::string& path, std::string_view text, std::optional<mode_t> mode,
                        const std::string& what) {
  std::string target = path;
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    std::filesystem::path real = std::filesystem::weakly_canonical(target, ec);
    if (!ec) target = real.string();
  }
  mode_t newMode = 0666 & ~CurrentUmask();
  if (mode) {
    newMode = *mode;
  } else if (struct stat existing {}; ::stat(target.c_str(), &existing) == 0) {
    newMode = existing.st_mode & 07777;
  }

  std::string temp = target + ".XXXXXX";
  auto fail = [&](int err, bool removeTemp) {
    if (removeTemp) ::unlink(temp.c_str());
    throw EFileError(what + " \"" + path + "\": " + std::strerror(err));
  };
  TFileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (!fd.IsOpen()) fail(errno, false);
  if (::fchmod(fd.Get(), newMode) != 0) fail(errno, true);
  if (!WriteAll(fd.Get(), text)) fail(errno, true);
  if (::fsync(fd.Get()) != 0) fail(errno, true);
  if (!fd.Close()) fail(errno, true);
  if (::rename(temp.c_str(), target.c_str()) != 0) fail(errno, true);
  // The rename lasts through a crash only once the folder is synced.
  TFileDescriptor folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.IsOpen()) (void)::fsync(folder.Get());
}

}  // namespace corvane
