// Password scrambling: MD5-derived key, DES-ECB, hex. DES is implemented here
// (the textbook algorithm, FIPS 46-3) so no legacy crypto provider is needed.
#include "db/PasswordScrambler.h"

#include <openssl/evp.h>

#include <array>
#include <mutex>

#include "app/Config.h"
#include "app/Errors.h"
#include "app/StrUtil.h"

namespace corvane {

namespace des {
namespace {

// Tables list 1-based bit positions counted from the most significant bit.
constexpr uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2, 60, 52, 44, 36, 28, 20, 12, 4,
                             62, 54, 46, 38, 30, 22, 14, 6, 64, 56, 48, 40, 32, 24, 16, 8,
                             57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3,
                             61, 53, 45, 37, 29, 21, 13, 5, 63, 55, 47, 39, 31, 23, 15, 7};
constexpr uint8_t kFP[64] = {40, 8, 48, 16, 56, 24, 64, 32, 39, 7, 47, 15, 55, 23, 63, 31,
                             38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21, 61, 29,
                             36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27,
                             34, 2, 42, 10, 50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25};
constexpr uint8_t kE[48] = {32, 1,  2,  3,  4,  5,  4,  5,  6,  7,  8,  9,  8,  9,  10, 11,
                            12, 13, 12, 13, 14, 15, 16, 17, 16, 17, 18, 19, 20, 21, 20, 21,
                            22, 23, 24, 25, 24, 25, 26, 27, 28, 29, 28, 29, 30, 31, 32, 1};
constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                              10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                              63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                              14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10,
                              23, 19, 12, 4,  26, 8,  16, 7,  27, 20, 13, 2,
                              41, 52, 31, 37, 47, 55, 30, 40, 51, 45, 33, 48,
                              44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};
constexpr uint8_t kS[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8,  3,  10, 6,  12, 5,  9,  0, 7,  0, 15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5,  3,  8,  4,  1,  14, 8,  13, 6, 2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2,  4,  9,  1,  7,  5,  11, 3,  14, 10, 0, 6,  13},
    {15, 1,  8,  14, 6,  11, 3,  4,  9,  7, 2,  13, 12, 0, 5,  10, 3,  13, 4,  7, 15, 2,
     8,  14, 12, 0,  1,  10, 6,  9,  11, 5, 0,  14, 7,  11, 10, 4, 13, 1,  5,  8, 12, 6,
     9,  3,  2,  15, 13, 8,  10, 1,  3,  15, 4,  2,  11, 6,  7,  12, 0,  5,  14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7,  11, 4,  2,  8, 13, 7, 0,  9,  3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6,  4,  9,  8,  15, 3, 0,  11, 1,  2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7,  4,  15, 14, 3,  11, 5,  2,  12},
    {7,  13, 14, 3, 0,  6,  9,  10, 1, 2, 8,  5,  11, 12, 4,  15, 13, 8, 11, 5,  6,  15,
     0,  3,  4,  7, 2,  12, 1,  10, 14, 9, 10, 6,  9,  0,  12, 11, 7, 13, 15, 1,  3,  14,
     5,  2,  8,  4, 3,  15, 0,  6,  10, 1, 13, 8,  9,  4,  5,  11, 12, 7, 2,  14},
    {2,  12, 4,  1,  7,  10, 11, 6, 8,  5,  3,  15, 13, 0, 14, 9,  14, 11, 2,  12, 4, 7,
     13, 1,  5,  0,  15, 10, 3,  9, 8,  6,  4,  2,  1,  11, 10, 13, 7, 8,  15, 9,  12, 5,
     6,  3,  0,  14, 11, 8,  12, 7, 1,  14, 2,  13, 6,  15, 0,  9,  10, 4, 5,  3},
    {12, 1,  10, 15, 9, 2,  6,  8,  0,  13, 3,  4,  14, 7,  5,  11, 10, 15, 4,  2,  7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3,  8,  9,  14, 15, 5,  2,  8,  12, 3,  7,  0,  4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9,  5,  15, 10, 11, 14, 1,  7,  6,  0,  8,  13},
    {4,  11, 2,  14, 15, 0,  8,  13, 3,  12, 9, 7,  5,  10, 6,  1,  13, 0,  11, 7,  4,  9,
     1,  10, 14, 3,  5,  12, 2,  15, 8,  6,  1, 4,  11, 13, 12, 3,  7,  14, 10, 15, 6,  8,
     0,  5,  9,  2,  6,  11, 13, 8,  1,  4,  10, 7, 9,  5,  0,  15, 14, 2,  3,  12},
    {13, 2,  8,  4,  6,  15, 11, 1,  10, 9,  3,  14, 5,  0,  12, 7,  1,  15, 13, 8, 10, 3,
     7,  4,  12, 5,  6,  11, 0,  14, 9,  2,  7,  11, 4,  1,  9,  12, 14, 2,  0,  6, 10, 13,
     15, 3,  5,  8,  2,  1,  14, 7,  4,  10, 8,  13, 15, 12, 9,  0,  3,  5,  6,  11}};

// Picks bits of `in` (width `inBits`) in table order into a value of n bits.
uint64_t Permute(uint64_t in, int inBits, const uint8_t* table, int n) {
  // Entry 1 picks the most significant input bit and entry inBits the least. For example, with
  // inBits 64, entry 58 shifts right by 6.
  uint64_t out = 0;
  for (int i = 0; i < n; ++i) {
    out = (out << 1) | ((in >> (inBits - table[i])) & 1u);
  }
  return out;
}

std::array<uint64_t, 16> SubKeys(uint64_t key) {
  // Keeps 56 of the 64 key bits, split into two 28-bit halves: c from the high part and d from the
  // low part.
  uint64_t cd = Permute(key, 64, kPC1, 56);
  uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFFu;
  uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFFu;
  std::array<uint64_t, 16> keys{};
  for (int round = 0; round < 16; ++round) {
    for (int s = 0; s < kShifts[round]; ++s) {
      // A 28-bit left rotation. The mask drops the bit shifted past position 27.
      c = ((c << 1) | (c >> 27)) & 0x0FFFFFFFu;
      d = ((d << 1) | (d >> 27)) & 0x0FFFFFFFu;
    }
    // The rotations accumulate across rounds, so each subkey comes from the halves as rotated so
    // far.
    keys[round] = Permute((static_cast<uint64_t>(c) << 28) | d, 56, kPC2, 48);
  }
  return keys;
}

uint32_t Feistel(uint32_t r, uint64_t subKey) {
  // The 32-bit half is widened to 48 bits to match the subkey it is XORed with.
  uint64_t x = Permute(r, 32, kE, 48) ^ subKey;
  uint32_t out = 0;
  for (int box = 0; box < 8; ++box) {
    // Box 0 takes bits 47..42 and box 7 takes bits 5..0. The row comes from the six bits' outer
    // two and the column from the middle four: for example, six 0b100001 gives row 3, column 0,
    // index 48.
    unsigned six = static_cast<unsigned>(x >> (42 - 6 * box)) & 0x3Fu;
    unsigned row = ((six & 0x20u) >> 4) | (six & 1u);
    unsigned col = (six >> 1) & 0x0Fu;
    // Each box adds 4 bits, high box first, so the eight boxes fill 32 bits.
    out = (out << 4) | kS[box][row * 16 + col];
  }
  return static_cast<uint32_t>(Permute(out, 32, kP, 32));
}

uint64_t Crypt(uint64_t key, uint64_t block, bool decrypt) {
  auto keys = SubKeys(key);
  uint64_t ip = Permute(block, 64, kIP, 64);
  uint32_t l = static_cast<uint32_t>(ip >> 32);
  uint32_t r = static_cast<uint32_t>(ip);
  for (int round = 0; round < 16; ++round) {
    // Decryption runs the same network with the subkeys in reverse order.
    uint32_t next = l ^ Feistel(r, keys[decrypt ? 15 - round : round]);
    l = r;
    r = next;
  }
  // The halves go in swapped, r before l, to undo the swap made by the last round.
  return Permute((static_cast<uint64_t>(r) << 32) | l, 64, kFP, 64);
}

}  // namespace

uint64_t EncryptBlock(uint64_t key, uint64_t block) { return Crypt(key, block, false); }
uint64_t DecryptBlock(uint64_t key, uint64_t block) { return Crypt(key, block, true); }

}  // namespace des

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Code points of a UTF-8 text; false on malformed input.
bool DecodeUtf8(std::string_view s, std::u32string* out) {
  out->clear();
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int extra;
    if (b < 0x80) {
      cp = b;
      extra = 0;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F;
      extra = 1;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F;
      extra = 2;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // Needs extra more bytes after i. For example, a lone "\xC3" at the end gives i + 1 >= 1 and
    // fails.
    if (i + extra >= s.size() && extra > 0) return false;
    for (int k = 1; k <= extra; ++k) {
      unsigned char c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms, values above U+10FFFF and surrogates. For example, "\xC0\x80"
    // decodes to 0, which is below 0x80, and fails.
    if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out->push_back(cp);
    i += 1 + extra;
  }
  return true;
}

void AppendUtf8(std::string* out, char32_t cp) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else {
    // Only Latin-1 characters come out of a scrambled password.
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string Md5UpperHex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // EVP_Digest returns 1 on success. Any other result throws rather than giving a partial key.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr) != 1) {
    throw ECorvaneError("MD5 digest is not available");
  }
  std::string hex;
  for (unsigned i = 0; i < len; ++i) {
    // Upper-case hex, two digits per byte, so MD5's 16 bytes give 32 characters.
    hex.push_back(kHexDigits[digest[i] >> 4]);
    hex.push_back(kHexDigits[digest[i] & 0x0F]);
  }
  return hex;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

uint64_t LoadBlock(const unsigned char* p) {
  uint64_t v = 0;
  // The first byte becomes the most significant, and StoreBlock writes in the same order, so the
  // two are inverses.
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

void StoreBlock(uint64_t v, unsigned char* p) {
  for (int i = 7; i >= 0; --i) {
    p[i] = static_cast<unsigned char>(v & 0xFF);
    v >>= 8;
  }
}

// Guards gKeyText, which PasswordKeyText copies out on each scramble and SetPasswordKeyText
// replaces.
std::mutex gKeyMutex;
// Holds the default until LoadPasswordKeyText or SetPasswordKeyText runs.
std::string gKeyText(kDefaultPasswordKeyText);

}  // namespace

TPasswordScrambler::TPasswordScrambler(std::string_view keyText) {
  // An empty key text means the default, the same rule SetPasswordKeyText applies.
  if (keyText.empty()) keyText = kDefaultPasswordKeyText;
  std::u32string cps;
  if (!DecodeUtf8(keyText, &cps)) throw EConfigError("The password key text is not valid UTF-8.");
  std::string utf16;  // UTF-16LE bytes
  // Counts UTF-16 code units. The digest later takes only the first units bytes of the
  // little-endian form. For example, key "ab" gives the bytes 61 00 62 00 and units 2, so the
  // digest covers "a" followed by a zero byte. The first 8 upper-case hex characters of that
  // digest are used as the 8 raw key bytes.
  size_t units = 0;
  auto put = [&](char16_t u) {
    utf16.push_back(static_cast<char>(u & 0xFF));
    utf16.push_back(static_cast<char>(u >> 8));
    ++units;
  };
  for (char32_t cp : cps) {
    // Code points above the basic plane become a surrogate pair and count as two units.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put(static_cast<char16_t>(0xD800 + (cp >> 10)));
      put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      put(static_cast<char16_t>(cp));
    }
  }
  // The digest covers as many bytes as the key text has characters, not the
  // whole UTF-16 form: that is how the stored passwords were always made.
  desKey_ = Md5UpperHex(utf16.substr(0, units)).substr(0, 8);
}

std::string TPasswordScrambler::Encrypt(std::string_view text) const {
  // A trailing NUL could not be told apart from block padding, which Decrypt strips.
  if (!text.empty() && text.back() == '\0') throw EConvertError("Error: the last char is NULL char.");
  std::u32string cps;
  if (!DecodeUtf8(text, &cps)) {
    throw EConvertError("Error: the password is not valid UTF-8 text and cannot be stored.");
  }
  std::string bytes;
  for (char32_t cp : cps) {
    // Each code point must fit in one byte, so Decrypt's byte-to-code-point step gives back the
    // same text.
    if (cp > 0xFF) {
      throw EConvertError(
          "Error: the password contains a character above U+00FF, which cannot be stored. "
          "Use only Latin-1 characters in saved passwords.");
    }
    bytes.push_back(static_cast<char>(cp));
  }
  while (bytes.size() % 8 != 0) bytes.push_back('\0');
  // Padding example: a 5-byte password gains three zero bytes and becomes one block of 16 hex
  // digits. An 8-byte password gets no padding, and an empty one gives "".
  uint64_t key = LoadBlock(reinterpret_cast<const unsigned char*>(desKey_.data()));
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // ECB: every block uses the same key independently, so equal 8-byte blocks give equal hex.
  for (size_t i = 0; i < bytes.size(); i += 8) {
    unsigned char out[8];
    StoreBlock(des::EncryptBlock(key, LoadBlock(reinterpret_cast<const unsigned char*>(&bytes[i]))),
               out);
    for (unsigned char b : out) {
      hex.push_back(kHexDigits[b >> 4]);
      hex.push_back(kHexDigits[b & 0x0F]);
    }
  }
  return hex;
}

std::string TPasswordScrambler::Decrypt(std::string_view hex) const {
  // Every character is checked before any is converted, and both letter cases are accepted.
  for (char c : hex) {
    if (HexValue(c) < 0) throw EConvertError("Error: not a Hex String");
  }
  // A lone last digit cannot make a byte, and bytes short of a whole block
  // cannot be decrypted: both are left out.
  std::string bytes;
  // For example, "ABC" gives one byte, and the lone "C" is dropped.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(HexValue(hex[i]) * 16 + HexValue(hex[i + 1])));
  }
  uint64_t key = LoadBlock(reinterpret_cast<const unsigned char*>(desKey_.data()));
  std::string plain;
  // For example, 20 hex digits give 10 bytes, so one block is decrypted and the last 2 bytes are
  // ignored.
  for (size_t i = 0; i + 8 <= bytes.size(); i += 8) {
    unsigned char out[8];
    StoreBlock(des::DecryptBlock(key, LoadBlock(reinterpret_cast<const unsigned char*>(&bytes[i]))),
               out);
    plain.append(reinterpret_cast<const char*>(out), 8);
  }
  while (!plain.empty() && plain.back() == '\0') plain.pop_back();
  std::string utf8;
  // Each byte is taken as a Latin-1 code point and written as UTF-8.
  for (char c : plain) AppendUtf8(&utf8, static_cast<unsigned char>(c));
  return utf8;
}

void SetPasswordKeyText(std::string_view keyText) {
  std::lock_guard lock(gKeyMutex);
  // An empty text restores the default.
  gKeyText = keyText.empty() ? std::string(kDefaultPasswordKeyText) : std::string(keyText);
}

std::string PasswordKeyText() {
  std::lock_guard lock(gKeyMutex);
  return gKeyText;
}

void LoadPasswordKeyText(const std::string& configIniFileName) {
  // The configured text, or the default when the entry is absent, goes through SetPasswordKeyText
  // under the lock.
  SetPasswordKeyText(ReadConfigIniString(configIniFileName, std::string(kPasswordKeySection),
                                         std::string(kPasswordKeyName),
                                         std::string(kDefaultPasswordKeyText)));
}

std::string EncryptPassword(std::string_view text) {
  // A new scrambler per call derives the key again from the current text, so a key change applies
  // to the next call.
  return TPasswordScrambler(PasswordKeyText()).Encrypt(text);
}

std::string DecryptPassword(std::string_view hex) {
  return TPasswordScrambler(PasswordKeyText()).Decrypt(hex);
}

}  // namespace corvane
