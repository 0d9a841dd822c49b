// Authentication of the Oracle client: the O5LOGON key exchange for 11g
// (SHA-1/AES-192) and 12c (PBKDF2-SHA512/AES-256) password verifiers, and the
// check of the server's proof that it knows the password too. Pure
// computation over the values the server sent in the first logon round; the
// session layer carries them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace corvane {

inline constexpr uint32_t kOracleVerifier11g1 = 0xB152;
inline constexpr uint32_t kOracleVerifier11g2 = 0x1B25;
inline constexpr uint32_t kOracleVerifier12c = 0x4815;
inline constexpr uint32_t kOracleVerifier10g = 0x0939;

// Fills the buffer with random bytes (tests pass a fixed sequence).
using TOracleRandomFn = std::function<void(uint8_t*, size_t)>;
TOracleRandomFn OracleSecureRandom();

// What the server sent in the first logon round.
struct TO5LogonChallenge {
  uint32_t VerifierType = 0;
  std::string VfrData;        // AUTH_VFR_DATA, hex
  std::string ServerSessKey;  // AUTH_SESSKEY, hex
  uint32_t VgenCount = 0;     // AUTH_PBKDF2_VGEN_COUNT (12c)
  std::string CskSalt;        // AUTH_PBKDF2_CSK_SALT, hex (12c)
  uint32_t SderCount = 0;     // AUTH_PBKDF2_SDER_COUNT (12c)
};

// What the client answers with; hex texts in upper case.
struct TO5LogonAnswer {
  std::string ClientSessKey;  // AUTH_SESSKEY
  std::string Password;       // AUTH_PASSWORD
  std::string SpeedyKey;      // AUTH_PBKDF2_SPEEDY_KEY (12c only)
  std::string ComboKey;       // raw key for AUTH_SVR_RESPONSE
};

// Computes the answer. Throws EDatabaseError naming the problem for verifier
// types this client cannot use (10g and unknown ones) and for malformed
// challenge values.
TO5LogonAnswer AnswerO5Logon(const TO5LogonChallenge& challenge, std::string_view password,
                             const TOracleRandomFn& random);

// True when AUTH_SVR_RESPONSE (hex) decrypts under the combo key to a block
// whose bytes 16..31 read "SERVER_TO_CLIENT".
bool CheckO5LogonServerResponse(std::string_view comboKey, std::string_view responseHex);

// Building blocks, exposed for tests against published vectors.
std::string HexDecode(std::string_view hex);  // throws EDatabaseError on bad hex
std::string HexEncodeUpper(std::string_view bytes);
// AES-CBC with a zero IV and no padding removal; key length picks AES-128/192/256.
std::string OracleAesDecrypt(std::string_view key, std::string_view data);
// AES-CBC with a zero IV after padding with n bytes of value n (1..16).
std::string OracleAesEncrypt(std::string_view key, std::string_view data);
// The 11g password key: SHA-1(password || salt) followed by four zero bytes.
std::string O5Logon11gKey(std::string_view password, std::string_view salt);

}  // namespace corvane
