// TFlatFileWriter: a file writer that writes one text file in a chosen
// encoding. Opening creates missing folders, keeps an existing file as
// "<name>.bak" (replacing an older one), starts the file with the encoding's
// byte-order mark and locks it against other writers.
#pragma once

#include <string>
#include <string_view>

#include "app/FileDescriptor.h"
#include "dataflow/FileWriter.h"

namespace corvane {

class TFlatFileWriter : public TFileWriter {
 public:
  TFlatFileWriter() = default;
  ~TFlatFileWriter() override;
  TFlatFileWriter(const TFlatFileWriter&) = delete;
  TFlatFileWriter& operator=(const TFlatFileWriter&) = delete;
  std::string ClassName() const override { return "TFlatFileWriter"; }

  // EFileError when the file cannot be kept as .bak, created or written.
  void OpenFile();
  // Appends text (UTF-8) in the file's encoding; no line break is added.
  void WriteText(std::string_view text);
  // Hands what is buffered to the file system.
  void Flush();
  void CloseFile();
  bool IsOpen() const { return fd_.IsOpen(); }
  void AfterWork() override { CloseFile(); }

 private:
  TFileDescriptor fd_;
  std::string buffer_;
};

// The byte-order mark of an encoding: "UTF-8 + BOM" EF BB BF, "Unicode" FF FE,
// "Unicode Big Endian" FE FF, none for any other name.
std::string_view EncodingBom(std::string_view encoding);
// Appends utf8 to out in an encoding: "ANSI" and names containing "UTF-8" as
// UTF-8, "Unicode Big Endian" as UTF-16 big-endian, any other name (the empty
// one too) as UTF-16 little-endian. Names compare exactly. A byte that is not
// part of valid UTF-8 becomes U+FFFD in the UTF-16 forms.
void AppendEncoded(std::string_view utf8, std::string_view encoding, std::string& out);

// Moves path to path + ".bak", replacing an older one; nothing when path does
// not exist. EFileError when the move fails.
void KeepAsBackup(const std::string& path);

}  // namespace corvane
