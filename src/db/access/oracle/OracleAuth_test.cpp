// O5LOGON: the 11g key schedule against captured logons with known
// passwords, and the 12c exchange played against a server computed here.
#include "db/access/oracle/OracleAuth.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>

#include "app/Errors.h"

namespace corvane {
namespace {

// Captured O5LOGON exchanges from John the Ripper's test cases
// (github.com/openwall/john, src/o5logon_common_plug.c): the server's
// AUTH_SESSKEY and AUTH_VFR_DATA (the salt) of 11g verifiers, and for some
// also the client's AUTH_PASSWORD and AUTH_SESSKEY.
struct TCapturedLogon {
  const char* Password;
  const char* ServerSessKey;
  const char* Salt;
  const char* ClientPassword;  // may be null
  const char* ClientSessKey;   // may be null
};

const TCapturedLogon kCaptured[] = {
    {"password",
     "566499330E8896301A1D2711EFB59E756D41AF7A550488D82FE7C8A418E5BE08B4052C0DC404A805C1D7D43FE3350873",
     "4F739806EBC1D7742BC6", nullptr, nullptr},
    {"password",
     "3BB71A77E1DBB5FFCCC8FC8C4537F16584CB5113E4CCE3BAFF7B66D527E32D29DF5A69FA747C4E2C18C1837F750E5BA6",
     "4F739806EBC1D7742BC6", nullptr, nullptr},
    {"test1", "ED91B97A04000F326F17430A65DACB30CD1EF788E6EC310742B811E32112C0C9CC39554C9C01A090CB95E95C94140C28",
     "7FD52BC80AA5836695D4", nullptr, nullptr},
    {"openwall",
     "B7711CC7E805520CEAE8C1AC459F745639E6C9338F192F92204A9518B226ED39851C154CB384E4A58C444A6DF26146E4",
     "3D14D54520BC9E6511F4", nullptr, nullptr},
    {"sys", "B9AC30E3CD7E1D7C95FA17E1C62D061289C36FD5A6C45C098FF7572AB9AD2B684FB7E131E03CE1543A5A99A30D68DD13",
     "447BED5BE70F7067D646", nullptr, nullptr},
    {"password1234567890",
     "4D04DBD23D103F05D9B57EB6EC14D83A0A468AB906EAC907D3A8C796573E5F34BC15F0ECBC9EAC0350A38A663A368233",
     "442192E518F6F43D7CF7",
     "D3963B6AAED39C231BD5C92A10C0F146CA4784D1503A9B97598B31D33406390B7CA4F8B3EE5406A54C1842E4E63D1220",
     "192AB7C9BA21C883824CF3D5BA073AC1129FD841E0AF6DF522C7EBDC52783CB8B97B792BFB6D9D743C7F4376FF0E7F93"},
    {"openwall",
     "475FEF5BD6E8BCD9972935CE0A857B0B928438B0E4662588384F164801E59373490674B58039AEA2FDBB814C2496EA35",
     "3D14D54520BC9E6511F4", "BD0B6E2FD58320CA4B0516A21EF2AF70B61E5ACFC3EE4D5D6E5C492A7932D09C",
     "80A1EADECBD79D1F70221AD8081FD201B92699151735499F42AD36A028A6A836D46AA81F0E27AC7E68CC66619F1F4D56"},
    {"password",
     "8D032D2C3AAB74E34ADABE9D4E62A3B19029DB37054665A004435DAF0B6C571A16DFE69C232923A1685414307DC01D88",
     "681D0B32B396420D5914", "EA974D3A9D7ECDC7316E03772847A9960E7DE5D86D416781072A36A6B7DBB430",
     "0B8297E48756AA562F369651C18B73A5FEAA89151787298A4116E66090B6B72535154AE28B5D29DFA8740706D74FC49A"},
};

// Hands out the given byte strings, one per call.
TOracleRandomFn Scripted(std::vector<std::string> chunks) {
  auto state = std::make_shared<std::pair<std::vector<std::string>, size_t>>(std::move(chunks), 0);
  return [state](uint8_t* p, size_t n) {
    auto& [list, next] = *state;
    std::string chunk = next < list.size() ? list[next++] : std::string();
    chunk.resize(n, '\0');
    std::memcpy(p, chunk.data(), n);
  };
}

TEST(OracleAuth, ElevenGKeyOpensCapturedServerKeys) {
  for (const auto& c : kCaptured) {
    // Servers of the later captures fill all 48 bytes with key material.
    if (c.ClientPassword) continue;
    const std::string key = O5Logon11gKey(c.Password, HexDecode(c.Salt));
    ASSERT_EQ(key.size(), 24u);
    const std::string plain = OracleAesDecrypt(key, HexDecode(c.ServerSessKey));
    // The server's half is 40 random bytes padded with eight 0x08 bytes.
    EXPECT_EQ(plain.substr(40), std::string(8, '\x08')) << c.Password << " " << c.ServerSessKey;
    const std::string wrong = OracleAesDecrypt(O5Logon11gKey("wrong", HexDecode(c.Salt)), HexDecode(c.ServerSessKey));
    EXPECT_NE(wrong.substr(40), std::string(8, '\x08'));
  }
}

TEST(OracleAuth, ElevenGAnswerReproducesCapturedClients) {
  for (const auto& c : kCaptured) {
    if (!c.ClientPassword) continue;
    const std::string key = O5Logon11gKey(c.Password, HexDecode(c.Salt));
    const std::string clientHalf = OracleAesDecrypt(key, HexDecode(c.ClientSessKey));
    TO5LogonChallenge challenge;
    challenge.VerifierType = kOracleVerifier11g2;
    challenge.VfrData = c.Salt;
    challenge.ServerSessKey = c.ServerSessKey;

    // The captured client drew clientHalf; its password salt shows once the
    // combo key is known.
    TO5LogonAnswer first = AnswerO5Logon(challenge, c.Password, Scripted({clientHalf}));
    EXPECT_EQ(first.ClientSessKey, c.ClientSessKey);
    const std::string sent = OracleAesDecrypt(first.ComboKey, HexDecode(c.ClientPassword));
    ASSERT_GE(sent.size(), 16 + std::strlen(c.Password)) << c.Password;
    EXPECT_EQ(sent.substr(16, std::strlen(c.Password)), c.Password);

    TO5LogonAnswer again = AnswerO5Logon(challenge, c.Password, Scripted({clientHalf, sent.substr(0, 16)}));
    EXPECT_EQ(again.Password, c.ClientPassword) << c.Password;
    EXPECT_TRUE(again.SpeedyKey.empty());
  }
}

// A 12c server computed independently of the client code paths: it keeps the
// verifier key, draws its half, and checks what the client sends.
TEST(OracleAuth, TwelveCExchangeAgreesWithServerSide) {
  const std::string password = "Tiger#2024";
  const std::string vfr = HexDecode("6F1A2B3C4D5E6F708192A3B4C5D6E7F8");
  const uint32_t vgen = 4096, sder = 3;
  std::string passwordKey(64, '\0');
  const std::string speedySalt = vfr + "AUTH_PBKDF2_SPEEDY_KEY";
  ASSERT_EQ(PKCS5_PBKDF2_HMAC(password.data(), int(password.size()),
                              reinterpret_cast<const unsigned char*>(speedySalt.data()), int(speedySalt.size()),
                              int(vgen), EVP_sha512(), 64, reinterpret_cast<unsigned char*>(passwordKey.data())),
            1);
  unsigned char digest[64];
  unsigned int len = 0;
  const std::string keyInput = passwordKey + vfr;
  EVP_Digest(keyInput.data(), keyInput.size(), digest, &len, EVP_sha512(), nullptr);
  const std::string verifierKey(reinterpret_cast<char*>(digest), 32);

  const std::string serverHalf(32, '\x5A');
  TO5LogonChallenge challenge;
  challenge.VerifierType = kOracleVerifier12c;
  challenge.VfrData = HexEncodeUpper(vfr);
  challenge.ServerSessKey = HexEncodeUpper(OracleAesEncrypt(verifierKey, serverHalf)).substr(0, 64);
  challenge.VgenCount = vgen;
  challenge.CskSalt = "0102030405060708090A0B0C0D0E0F10";
  challenge.SderCount = sder;

  const TO5LogonAnswer answer = AnswerO5Logon(challenge, password, OracleSecureRandom());
  ASSERT_EQ(answer.ClientSessKey.size(), 64u);
  const std::string clientHalf = OracleAesDecrypt(verifierKey, HexDecode(answer.ClientSessKey));
  const std::string mixed = HexEncodeUpper(clientHalf + serverHalf);
  std::string combo(32, '\0');
  const std::string cskSalt = HexDecode(challenge.CskSalt);
  PKCS5_PBKDF2_HMAC(mixed.data(), int(mixed.size()), reinterpret_cast<const unsigned char*>(cskSalt.data()),
                    int(cskSalt.size()), int(sder), EVP_sha512(), 32, reinterpret_cast<unsigned char*>(combo.data()));
  EXPECT_EQ(answer.ComboKey, combo);
  const std::string sent = OracleAesDecrypt(combo, HexDecode(answer.Password));
  EXPECT_EQ(sent.substr(16, password.size()), password);
  const std::string speedy = OracleAesDecrypt(combo, HexDecode(answer.SpeedyKey));
  EXPECT_EQ(speedy.substr(16, 64), passwordKey);

  // The server proves itself with "SERVER_TO_CLIENT" in the second block.
  const std::string proof = OracleAesEncrypt(combo, std::string(16, 'r') + "SERVER_TO_CLIENT");
  EXPECT_TRUE(CheckO5LogonServerResponse(combo, HexEncodeUpper(proof)));
  const std::string forged = OracleAesEncrypt(std::string(32, 'k'), std::string(16, 'r') + "SERVER_TO_CLIENT");
  EXPECT_FALSE(CheckO5LogonServerResponse(combo, HexEncodeUpper(forged)));
  EXPECT_FALSE(CheckO5LogonServerResponse(combo, "ABC"));
}

std::string Pbkdf2(std::string_view secret, std::string_view salt, int iterations, size_t length) {
  std::string out(length, '\0');
  PKCS5_PBKDF2_HMAC(secret.data(), int(secret.size()), reinterpret_cast<const unsigned char*>(salt.data()),
                    int(salt.size()), iterations, EVP_sha512(), int(length), reinterpret_cast<unsigned char*>(out.data()));
  return out;
}

// 12c and later servers that keep only an 11g verifier for an account send
// type 0x1B25 with the 11g salt, but a 32-byte session key half and the PBKDF2
// parameters: the key is the 11g one, the combo key derived as for 12c but
// AES-192 sized.
TEST(OracleAuth, ElevenGVerifierOnTwelveCServerUsesTheShortHalves) {
  const std::string password = "tiger";
  const std::string salt = HexDecode("0A1B2C3D4E5F60718293");
  const std::string key = O5Logon11gKey(password, salt);
  const std::string serverHalf(32, '\x3C');
  TO5LogonChallenge challenge;
  challenge.VerifierType = kOracleVerifier11g2;
  challenge.VfrData = HexEncodeUpper(salt);
  challenge.ServerSessKey = HexEncodeUpper(OracleAesEncrypt(key, serverHalf)).substr(0, 64);
  challenge.VgenCount = 4096;
  challenge.CskSalt = "00112233445566778899AABBCCDDEEFF";
  challenge.SderCount = 3;

  const TO5LogonAnswer answer = AnswerO5Logon(challenge, password, OracleSecureRandom());
  ASSERT_EQ(answer.ClientSessKey.size(), 64u);
  const std::string clientHalf = OracleAesDecrypt(key, HexDecode(answer.ClientSessKey));
  // The combo key takes the verifier key's length, 24 bytes, from each half.
  const std::string combo =
      Pbkdf2(HexEncodeUpper(clientHalf.substr(0, 24) + serverHalf.substr(0, 24)), HexDecode(challenge.CskSalt), 3, 24);
  EXPECT_EQ(answer.ComboKey, combo);
  EXPECT_EQ(OracleAesDecrypt(combo, HexDecode(answer.Password)).substr(16, password.size()), password);
  EXPECT_TRUE(answer.SpeedyKey.empty());

  // Without the derivation parameters the short half cannot be used.
  challenge.CskSalt.clear();
  try {
    AnswerO5Logon(challenge, password, OracleSecureRandom());
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("key derivation parameters"), std::string::npos) << e.what();
  }
}

// The first logon answer of a real 12c-era server for an account with only an
// 11g verifier (testdata/README.md names the source). The password is not
// known, so this shows the shape: any password opens a 32-byte half, and the
// client answers with 32 bytes of its own rather than refusing the key.
TEST(OracleAuth, ElevenGVerifierCapturedFromTwelveCServer) {
  TO5LogonChallenge challenge;
  challenge.VerifierType = 0x1B25;
  challenge.ServerSessKey = "60C3B34428156FC1BEFF146B805DBA937B0683189A92B9C39CE6D87F98B57813";
  challenge.VfrData = "782946B2C7E5F83C9CB8";
  challenge.CskSalt = "1B14FFE3E18280AF7637EB2EAF73C358";
  challenge.VgenCount = 4096;
  challenge.SderCount = 3;  // past the visible part of the capture
  ASSERT_EQ(challenge.ServerSessKey.size(), 64u);
  const TO5LogonAnswer answer = AnswerO5Logon(challenge, "unknown", OracleSecureRandom());
  EXPECT_EQ(answer.ClientSessKey.size(), 64u);
  EXPECT_EQ(answer.ComboKey.size(), 24u);
  EXPECT_TRUE(answer.SpeedyKey.empty());
}

TEST(OracleAuth, UnusableVerifiersNameTheProblem) {
  TO5LogonChallenge challenge;
  challenge.VerifierType = kOracleVerifier10g;
  try {
    AnswerO5Logon(challenge, "x", OracleSecureRandom());
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("10g password verifier"), std::string::npos) << e.what();
  }
  challenge.VerifierType = 0x1234;
  try {
    AnswerO5Logon(challenge, "x", OracleSecureRandom());
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_NE(std::string(e.what()).find("0x1234"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace corvane
