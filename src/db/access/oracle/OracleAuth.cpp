// O5LOGON with OpenSSL 3.
//
// 12c verifier: password_key = PBKDF2-SHA512(password, vfr || "AUTH_PBKDF2_SPEEDY_KEY",
// vgen, 64); key = SHA-512(password_key || vfr)[0:32]. 11g: key = SHA-1(password
// || vfr) || 0000. The server's session key half decrypts under the key; the
// client draws its own half of the same length and encrypts it the same way.
// The combo key is PBKDF2-SHA512 over the upper-case hex of (client half ||
// server half), as many bytes of each as the key is long, when the halves are
// 32 bytes (always with a 12c verifier, and with an 11g verifier on 12c and
// later servers), and MD5(xor[16:32]) ||
// MD5(xor[32:40]) cut to 24 bytes when they are 48 bytes (11g servers). The password travels as AES(combo, 16 random bytes
// || password).
#include "db/access/oracle/OracleAuth.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdio>
#include <memory>

#include "app/Errors.h"

namespace corvane {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw EDatabaseError("Oracle logon failed: " + what); }

const EVP_CIPHER* CipherFor(size_t keyLength) {
  switch (keyLength) {
    case 16: return EVP_aes_128_cbc();
    case 24: return EVP_aes_192_cbc();
    case 32: return EVP_aes_256_cbc();
  }
  Fail("an encryption key of " + std::to_string(keyLength) + " bytes cannot be used");
}

std::string AesCbc(std::string_view key, std::string_view data, bool encrypt) {
  if (data.size() % 16) Fail("encrypted logon data is not a whole number of blocks");
  std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  const unsigned char iv[16] = {};
  std::string out(data.size() + 16, '\0');
  int len1 = 0, len2 = 0;
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), CipherFor(key.size()), nullptr,
                        reinterpret_cast<const unsigned char*>(key.data()), iv, encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1 ||
      EVP_CipherUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len1,
                       reinterpret_cast<const unsigned char*>(data.data()), int(data.size())) != 1 ||
      EVP_CipherFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + len1, &len2) != 1)
    Fail("the cryptographic library rejected an AES operation");
  out.resize(size_t(len1 + len2));
  return out;
}

std::string Digest(const EVP_MD* md, std::string_view a, std::string_view b = {}) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), a.data(), a.size()) != 1 ||
      EVP_DigestUpdate(ctx.get(), b.data(), b.size()) != 1 || EVP_DigestFinal_ex(ctx.get(), out, &len) != 1)
    Fail("the cryptographic library rejected a digest operation");
  return std::string(reinterpret_cast<char*>(out), len);
}

std::string Pbkdf2Sha512(std::string_view secret, std::string_view salt, uint32_t iterations, size_t length) {
  if (iterations == 0 || iterations > 100000000) Fail("the server sent an unusable key derivation count");
  std::string out(length, '\0');
  if (PKCS5_PBKDF2_HMAC(secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                        int(salt.size()), int(iterations), EVP_sha512(), int(length),
                        reinterpret_cast<unsigned char*>(out.data())) != 1)
    Fail("the cryptographic library rejected a key derivation");
  return out;
}

std::string RandomBytes(const TOracleRandomFn& random, size_t n) {
  std::string out(n, '\0');
  random(reinterpret_cast<uint8_t*>(out.data()), n);
  return out;
}

// Wipes a secret before its storage is released.
struct TScrub {
  std::string& s;
  ~TScrub() { OPENSSL_cleanse(s.data(), s.size()); }
};

}  // namespace

TOracleRandomFn OracleSecureRandom() {
  return [](uint8_t* p, size_t n) {
    if (RAND_bytes(p, int(n)) != 1) Fail("no random bytes are available");
  };
}

std::string HexDecode(std::string_view hex) {
  if (hex.size() % 2) Fail("the server sent malformed hexadecimal data");
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out(hex.size() / 2, '\0');
  for (size_t i = 0; i < out.size(); ++i) {
    const int hi = nibble(hex[2 * i]), lo = nibble(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) Fail("the server sent malformed hexadecimal data");
    out[i] = char(hi << 4 | lo);
  }
  return out;
}

std::string HexEncodeUpper(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out(bytes.size() * 2, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    out[2 * i] = kDigits[uint8_t(bytes[i]) >> 4];
    out[2 * i + 1] = kDigits[uint8_t(bytes[i]) & 15];
  }
  return out;
}

std::string OracleAesDecrypt(std::string_view key, std::string_view data) { return AesCbc(key, data, false); }

std::string OracleAesEncrypt(std::string_view key, std::string_view data) {
  std::string padded(data);
  const size_t pad = 16 - data.size() % 16;
  padded.append(pad, char(pad));
  TScrub scrub{padded};
  return AesCbc(key, padded, true);
}

std::string O5Logon11gKey(std::string_view password, std::string_view salt) {
  std::string key = Digest(EVP_sha1(), password, salt);
  key.append(4, '\0');
  return key;
}

TO5LogonAnswer AnswerO5Logon(const TO5LogonChallenge& c, std::string_view password, const TOracleRandomFn& random) {
  const bool is12c = c.VerifierType == kOracleVerifier12c;
  if (c.VerifierType == kOracleVerifier10g)
    Fail("the account has only a 10g password verifier, which this client cannot use; "
         "set the password again on a server that keeps 11g or 12c verifiers");
  if (!is12c && c.VerifierType != kOracleVerifier11g1 && c.VerifierType != kOracleVerifier11g2) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", c.VerifierType);
    Fail(std::string("the server asked for password verifier type ") + hex + ", which this client does not support");
  }
  const std::string vfr = HexDecode(c.VfrData);
  const std::string serverKey = HexDecode(c.ServerSessKey);

  std::string passwordKey, key;
  TScrub scrubPasswordKey{passwordKey}, scrubKey{key};
  if (is12c) {
    passwordKey = Pbkdf2Sha512(password, vfr + "AUTH_PBKDF2_SPEEDY_KEY", c.VgenCount, 64);
    key = Digest(EVP_sha512(), passwordKey, vfr).substr(0, 32);
  } else {
    key = O5Logon11gKey(password, vfr);
  }

  // The verifier decides the password key; the length of the server's half
  // decides the combo key. A 12c or later server holding only an 11g verifier
  // sends a 32-byte half under the 11g key, with the PBKDF2 parameters.
  std::string serverHalf = OracleAesDecrypt(key, serverKey);
  TScrub scrubServerHalf{serverHalf};
  const size_t halfLength = serverHalf.size();
  const bool longHalf = halfLength == 48;
  if (!longHalf && halfLength != 32)
    Fail("the server's session key has an unexpected length of " + std::to_string(halfLength) + " bytes");
  std::string clientHalf = RandomBytes(random, halfLength);
  TScrub scrubClientHalf{clientHalf};

  TO5LogonAnswer answer;
  answer.ClientSessKey = HexEncodeUpper(OracleAesEncrypt(key, clientHalf)).substr(0, 2 * halfLength);
  if (!longHalf) {
    if (c.CskSalt.empty() || c.SderCount == 0)
      Fail("the server sent a 32-byte session key without its key derivation parameters");
    // The combo key is as long as the verifier's key: 32 bytes for 12c, 24
    // for 11g, each half contributing that many bytes.
    const size_t comboLength = key.size();
    const std::string salt = HexDecode(c.CskSalt);
    std::string mixed = HexEncodeUpper(clientHalf.substr(0, comboLength) + serverHalf.substr(0, comboLength));
    TScrub scrubMixed{mixed};
    answer.ComboKey = Pbkdf2Sha512(mixed, salt, c.SderCount, comboLength);
  } else {
    std::string mixed(24, '\0');
    TScrub scrubMixed{mixed};
    for (size_t i = 16; i < 40; ++i) mixed[i - 16] = char(serverHalf[i] ^ clientHalf[i]);
    answer.ComboKey = (Digest(EVP_md5(), mixed.substr(0, 16)) + Digest(EVP_md5(), mixed.substr(16))).substr(0, 24);
  }

  std::string salted = RandomBytes(random, 16);
  salted.append(password);
  TScrub scrubSalted{salted};
  answer.Password = HexEncodeUpper(OracleAesEncrypt(answer.ComboKey, salted));
  if (is12c) {
    std::string speedy = RandomBytes(random, 16) + passwordKey;
    TScrub scrubSpeedy{speedy};
    answer.SpeedyKey = HexEncodeUpper(OracleAesEncrypt(answer.ComboKey, speedy).substr(0, 80));
  }
  return answer;
}

bool CheckO5LogonServerResponse(std::string_view comboKey, std::string_view responseHex) {
  if (responseHex.empty() || responseHex.size() % 32) return false;
  std::string plain;
  try {
    plain = OracleAesDecrypt(comboKey, HexDecode(responseHex));
  } catch (const EDatabaseError&) {
    return false;
  }
  return plain.size() >= 32 && plain.compare(16, 16, "SERVER_TO_CLIENT") == 0;
}

}  // namespace corvane
