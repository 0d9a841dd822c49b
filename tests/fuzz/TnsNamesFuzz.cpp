// tnsnames.ora texts: the alias list the logon dialog offers, every listed
// alias resolved through the file (includes, descriptor lists, EZConnect
// values), and the connect descriptor built for each address found. The
// first line is also resolved as a connect target typed by a user. Errors of
// our own family are fine answers; anything else is a fault.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/Errors.h"
#include "app/StringList.h"
#include "db/OracleEnv.h"
#include "db/access/oracle/OracleConnectTarget.h"
#include "testing/TempDir.h"

using namespace corvane;

namespace {

void Resolve(std::string_view text, const TOracleNamesEnv& env) {
  static const TOracleClientIdentity identity{"corvane", "host", "user"};
  try {
    const TOracleConnectTarget target = ResolveOracleConnectTarget(text, env);
    for (const TOracleDescription& d : target.Descriptions)
      for (const TOracleAddress& a : d.Addresses)
        for (bool useSid : {false, true}) (void)BuildOracleConnectData(d, a, useSid, identity);
  } catch (const ECorvaneError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static testing::TempDir dir;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  testing::WriteFileBytes(dir.File("tnsnames.ora"), std::string(text));
  TOracleNamesEnv env;
  env.TnsAdmin = dir.path().string();

  TStringList aliases;
  ParseTnsAliases(text, aliases);
  for (size_t i = 0; i < aliases.Count() && i < 8; ++i) Resolve(aliases[i], env);

  Resolve(text.substr(0, text.find('\n')), env);
  TOracleNvNode node;
  size_t consumed = 0;
  if (ParseOracleNv(text, &node, &consumed)) (void)node.Find("CONNECT_DATA/SERVICE_NAME");
  return 0;
}
