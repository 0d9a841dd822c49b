// Scrambling of stored passwords (remembered logons, session and batch file
// sections). The stored form is the hex text of DES-ECB blocks under a key
// derived from a five-character key text, so files written by earlier
// installations with the same key text read back unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// The key text used when config.ini does not name one.
inline constexpr std::string_view kDefaultPasswordKeyText = "Kq7#v";

// config.ini section and key that can replace the key text.
inline constexpr std::string_view kPasswordKeySection = "Logon";
inline constexpr std::string_view kPasswordKeyName = "PasswordKey";

class TPasswordScrambler {
 public:
  // keyText: UTF-8; an empty text means the default.
  explicit TPasswordScrambler(std::string_view keyText = kDefaultPasswordKeyText);

  // The 8 key characters: the first 8 upper-case hex digits of the MD5 digest
  // of the key text's first n bytes in UTF-16LE, n being its length in UTF-16
  // code units.
  const std::string& DesKey() const { return desKey_; }

  // text is UTF-8. Raises EConvertError "Error: the last char is NULL char."
  // for a text ending in NUL, and refuses characters above U+00FF (their low
  // 8 bits alone would be stored and the password could never be read back).
  std::string Encrypt(std::string_view text) const;
  // Hex text (either case) back to UTF-8; raises EConvertError
  // "Error: not a Hex String" on any other character.
  std::string Decrypt(std::string_view hex) const;

 private:
  std::string desKey_;
};

// Scrambling with the process-wide key text (see SetPasswordKeyText).
std::string EncryptPassword(std::string_view text);
std::string DecryptPassword(std::string_view hex);

// The key text every EncryptPassword/DecryptPassword call uses from now on;
// start-up sets it from config.ini. An empty text restores the default.
void SetPasswordKeyText(std::string_view keyText);
std::string PasswordKeyText();

// Start-up: the key text from [Logon] PasswordKey of the given config.ini
// (the default when the file or the key is missing), made the process-wide one.
void LoadPasswordKeyText(const std::string& configIniFileName);

// Plain DES on one 8-byte block (ECB building block).
namespace des {
uint64_t EncryptBlock(uint64_t key, uint64_t block);
uint64_t DecryptBlock(uint64_t key, uint64_t block);
}  // namespace des

}  // namespace corvane
