// Stored password scrambling: fixed vectors (the stored texts must never
// change), DES against the reference vector and OpenSSL, and the error texts.
#include "db/PasswordScrambler.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <functional>
#include <random>

#include "app/Errors.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// Runs f and returns the what() text of the EConvertError it throws, or "(no error)" when it
// returns normally; any other exception type passes through and fails the test.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const EConvertError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(PasswordScrambler, DesMatchesReferenceVector) {
  // The worked example of the DES standard's usual walkthrough.
  EXPECT_EQ(des::EncryptBlock(0x133457799BBCDFF1ull, 0x0123456789ABCDEFull), 0x85E813540F0AB405ull);
  EXPECT_EQ(des::DecryptBlock(0x133457799BBCDFF1ull, 0x85E813540F0AB405ull), 0x0123456789ABCDEFull);
}

TEST(PasswordScrambler, DesAgreesWithOpenSslWhenItsLegacyProviderLoads) {
  // DES-ECB is fetched only after the legacy provider loads; when either is missing the test is
  // skipped, and the provider it did load is unloaded first.
  OSSL_PROVIDER* legacy = OSSL_PROVIDER_try_load(nullptr, "legacy", 1);
  if (legacy == nullptr) GTEST_SKIP() << "OpenSSL legacy provider not installed";
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
  if (cipher == nullptr) {
    OSSL_PROVIDER_unload(legacy);
    GTEST_SKIP() << "DES-ECB not available";
  }
  // A fixed seed makes every run check the same 200 key and block pairs, so a failing case number
  // can be repeated.
  std::mt19937_64 rng(20240611);
  for (int i = 0; i < 200; ++i) {
    uint64_t key = rng(), block = rng();
    unsigned char k[8], in[8], out[16];
    // Splits each 64-bit value into 8 bytes, most significant first: byte 0 holds bits 63 to 56.
    for (int b = 0; b < 8; ++b) {
      k[b] = static_cast<unsigned char>(key >> (56 - 8 * b));
      in[b] = static_cast<unsigned char>(block >> (56 - 8 * b));
    }
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int len = 0;
    ASSERT_EQ(EVP_EncryptInit_ex(ctx, cipher, nullptr, k, nullptr), 1);
    // With padding off, exactly 8 input bytes make Update write the one ciphertext block, so no
    // final call is needed.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    ASSERT_EQ(EVP_EncryptUpdate(ctx, out, &len, in, 8), 1);
    EVP_CIPHER_CTX_free(ctx);
    uint64_t expected = 0;
    // Rebuilds the first 8 output bytes in the same big-endian order as the split above, so the
    // result compares directly with EncryptBlock.
    for (int b = 0; b < 8; ++b) expected = (expected << 8) | out[b];
    ASSERT_EQ(des::EncryptBlock(key, block), expected) << "case " << i;
    ASSERT_EQ(des::DecryptBlock(key, expected), block) << "case " << i;
  }
  EVP_CIPHER_free(cipher);
  OSSL_PROVIDER_unload(legacy);
}

TEST(PasswordScrambler, StoredTextsWithTheDefaultKeyStayFixed) {
  TPasswordScrambler s;
  // MD5 over the first five bytes of the key text in UTF-16LE.
  EXPECT_EQ(s.DesKey(), "53C499F9");
  struct Case {
    const char* name;
    std::string plain;
    std::string hex;
  } cases[] = {
      {"eight characters give one block", "password", "1714FF967D3B4393"},
      {"short text is padded with NUL", "Tiger", "19FAFBCADAA0CAD4"},
      {"twelve characters give two blocks", "scott/tiger!", "C672F1425E397A6F1C34D50642AACE8D"},
      {"Latin-1 character is one byte", "caf\xC3\xA9", "4EAF082D22372544"},
      {"empty stays empty", "", ""},
  };
  // Each case is checked both ways, so a pair passes only when Decrypt gives back exactly the
  // plain text, the empty one included.
  for (const auto& c : cases) {
    EXPECT_EQ(s.Encrypt(c.plain), c.hex) << c.name;
    EXPECT_EQ(s.Decrypt(c.hex), c.plain) << c.name;
  }
  // Eight bytes make one 8-byte block, written as 16 hex digits.
  EXPECT_EQ(s.Encrypt("password").size(), 16u);
  // Hex digits read in either case.
  EXPECT_EQ(s.Decrypt("172c2fd38d45e76d"), "password");
}

TEST(PasswordScrambler, ProcessKeyTextComesFromSettingAndFallsBackToDefault) {
  SetPasswordKeyText("Other");
  EXPECT_EQ(PasswordKeyText(), "Other");
  std::string other = EncryptPassword("password");
  // Another key text must change the stored form of the same password.
  EXPECT_NE(other, "1714FF967D3B4393");
  EXPECT_EQ(DecryptPassword(other), "password");
  // An empty key text restores the default, which also leaves the process-wide state as later
  // tests expect.
  SetPasswordKeyText("");
  EXPECT_EQ(PasswordKeyText(), kDefaultPasswordKeyText);
  EXPECT_EQ(EncryptPassword("password"), "1714FF967D3B4393");
}

TEST(PasswordScrambler, KeyTextIsAConfigIniSetting) {
  testing::TempDir dir;
  std::string ini = dir.File("config.ini");
  LoadPasswordKeyText(ini);  // no file: the default
  EXPECT_EQ(PasswordKeyText(), kDefaultPasswordKeyText);
  // Another section comes before [Logon], so the key is shown to be read from its own section.
  testing::WriteFileBytes(ini, "[DBRead]\r\nReadBuffer=50\r\n[Logon]\r\nPasswordKey=Other\r\n");
  LoadPasswordKeyText(ini);
  EXPECT_EQ(PasswordKeyText(), "Other");
  // A scrambler built with the same key text writes what the process-wide functions read back.
  EXPECT_EQ(DecryptPassword(TPasswordScrambler("Other").Encrypt("pw")), "pw");
  SetPasswordKeyText("");
}

TEST(PasswordScrambler, ErrorTexts) {
  TPasswordScrambler s;
  // The explicit length of 4 keeps the trailing NUL, which a plain literal would drop.
  EXPECT_EQ(ErrorOf([&] { s.Encrypt(std::string("abc\0", 4)); }), "Error: the last char is NULL char.");
  EXPECT_EQ(ErrorOf([&] { s.Decrypt("17D49BBB1CA28E2G"); }), "Error: not a Hex String");
  // A space is not a hex digit, so separated groups are refused too.
  EXPECT_EQ(ErrorOf([&] { s.Decrypt("17D4 9BBB"); }), "Error: not a Hex String");
  // A character that does not fit a byte would come back as another one.
  std::string refused = ErrorOf([&] { s.Encrypt("pass\xE2\x82\xAC"); });  // euro sign
  EXPECT_NE(refused.find("above U+00FF"), std::string::npos) << refused;
  // These two bytes are not valid UTF-8; the test only requires that some EConvertError is raised.
  EXPECT_NE(ErrorOf([&] { s.Encrypt("\xFF\xFE"); }), "(no error)");
}

// Decrypt uses whole 16-digit blocks only: 1 or 4 extra digits are dropped, and 4 digits alone
// give an empty text.
TEST(PasswordScrambler, IncompleteTailIsIgnoredOnDecrypt) {
  TPasswordScrambler s;
  EXPECT_EQ(s.Decrypt("1743709F437235984"), "password");
  EXPECT_EQ(s.Decrypt("17189B3F2A60F9EA2C7F"), "password");
  EXPECT_EQ(s.Decrypt("17D4"), "");
}

}  // namespace
}  // namespace corvane
