// TFlatFileWriter and the text encodings of written files.
#include "dataflow/FlatFileWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "app/AppData.h"
#include "app/Errors.h"
#include "app/FileDescriptor.h"

namespace corvane {

namespace {

constexpr size_t kFlushSize = 64 * 1024;

enum class TTextForm { Utf8, Utf16LE, Utf16BE };

TTextForm FormOf(std::string_view encoding) {
  if (encoding == "ANSI" || encoding.find("UTF-8") != std::string_view::npos) return TTextForm::Utf8;
  if (encoding == "Unicode Big Endian") return TTextForm::Utf16BE;
  return TTextForm::Utf16LE;
}

// The code point starting at s[i]; *len its byte count. Malformed input gives
// U+FFFD for one byte.
char32_t DecodeUtf8(std::string_view s, size_t i, size_t* len) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  *len = 1;
  if (c < 0x80) return c;
  size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0xFFFD;
  char32_t cp = c & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
  for (size_t k = 1; k < n; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (cc & 0x3F);
  }
  static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFD;
  *len = n;
  return cp;
}

void AppendUnit(char16_t u, bool bigEndian, std::string& out) {
  char hi = static_cast<char>(u >> 8);
  char lo = static_cast<char>(u & 0xFF);
  if (bigEndian) {
    out += hi;
    out += lo;
  } else {
    out += lo;
    out += hi;
  }
}

[[noreturn]] void FileFailure(const std::string& what, const std::string& path, int err) {
  throw EFileError(what + " \"" + path + "\": " + std::strerror(err));
}

}  // namespace

std::string_view EncodingBom(std::string_view encoding) {
  if (encoding == "UTF-8 + BOM") return "\xEF\xBB\xBF";
  if (encoding == "Unicode") return "\xFF\xFE";
  if (encoding == "Unicode Big Endian") return "\xFE\xFF";
  return "";
}

void AppendEncoded(std::string_view utf8, std::string_view encoding, std::string& out) {
  TTextForm form = FormOf(encoding);
  if (form == TTextForm::Utf8) {
    out.append(utf8);
    return;
  }
  const bool big = form == TTextForm::Utf16BE;
  for (size_t i = 0; i < utf8.size();) {
    size_t len = 1;
    char32_t cp = DecodeUtf8(utf8, i, &len);
    i += len;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      AppendUnit(static_cast<char16_t>(0xD800 + (cp >> 10)), big, out);
      AppendUnit(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)), big, out);
    } else {
      AppendUnit(static_cast<char16_t>(cp), big, out);
    }
  }
}

void KeepAsBackup(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;
  const std::string bak = path + ".bak";
  // rename() replaces an older backup in the same step.
  if (std::rename(path.c_str(), bak.c_str()) != 0) FileFailure("Cannot rename", path, errno);
}

TFlatFileWriter::~TFlatFileWriter() {
  try {
    CloseFile();
  } catch (const std::exception&) {
    // The error was the caller's to see through AfterWork; a writer released
    // without it only releases the file.
  }
}

void TFlatFileWriter::OpenFile() {
  CloseFile();
  const std::string& path = FileName();
  std::filesystem::path folder = std::filesystem::path(path).parent_path();
  if (!folder.empty()) {
    try {
      ForceFolder(folder.string());
    } catch (const std::exception&) {
      // Opening the file below reports the problem.
    }
  }
  KeepAsBackup(path);
  // The name is free now: O_EXCL and O_NOFOLLOW make sure the file opened
  // is the one created here, not one planted in between.
  TFileDescriptor fd(
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!fd.IsOpen()) FileFailure("Cannot create file", path, errno);
  if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) FileFailure("Cannot lock file", path, errno);
  fd_ = std::move(fd);
  buffer_.clear();
  buffer_.append(EncodingBom(Encoding()));
}

void TFlatFileWriter::WriteText(std::string_view text) {
  if (!fd_.IsOpen()) throw EFileError("File \"" + FileName() + "\" is not open");
  AppendEncoded(text, Encoding(), buffer_);
  if (buffer_.size() >= kFlushSize) Flush();
}

void TFlatFileWriter::Flush() {
  if (!fd_.IsOpen() || buffer_.empty()) return;
  if (!WriteAll(fd_.Get(), buffer_)) {
    int err = errno;
    // What did not reach the file is dropped with the error; a retry would
    // repeat the part that did.
    buffer_.clear();
    FileFailure("Cannot write file", FileName(), err);
  }
  buffer_.clear();
}

void TFlatFileWriter::CloseFile() {
  if (!fd_.IsOpen()) return;
  try {
    Flush();
  } catch (...) {
    fd_.Reset();
    throw;
  }
  if (!fd_.Close()) FileFailure("Cannot write file", FileName(), errno);
}

}  // namespace corvane
