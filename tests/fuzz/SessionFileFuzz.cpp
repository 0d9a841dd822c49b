// Session files of the four kinds, loaded the way a saved session is opened:
// the conversion type from the file (else its extension), the six models
// loaded and refreshed against a source and a destination database, then
// described, saved and loaded back, which must give the same models. The
// first input byte picks the extension, the rest is the file. Errors of our
// own family are fine answers to a broken file; anything else is a fault, and
// so is a session that does not load back as it was saved.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Errors.h"
#include "model/SessionModels.h"
#include "testing/SessionTestSupport.h"

using namespace corvane;

namespace {

testing::SessionTestDatabases& Databases() {
  static testing::SessionTestDatabases db;
  static const bool opened = (db.Open(testing::SampleSourceSql(), testing::SampleDestSql()), true);
  (void)opened;
  return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kExtensions[] = {".uld", ".ulq", ".uls", ".ula"};
  testing::SessionTestDatabases& db = Databases();
  const std::string file = db.File(std::string("fuzz") + kExtensions[data[0] % 4]);
  testing::WriteFileBytes(file, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  try {
    auto models = std::make_unique<TSessionModels>(db.factory, db.factory.ConvertTypeOfFile(file));
    models->LoadFromFile(file, "Load");
    for (TDataConvertModel* m : models->Models()) (void)m->Describe();
    // What was loaded saves and loads back to the same models.
    const std::string again = db.File(std::string("again") + kExtensions[data[0] % 4]);
    models->SaveModels(again, "Load");
    auto reloaded = std::make_unique<TSessionModels>(db.factory, db.factory.ConvertTypeOfFile(again));
    reloaded->LoadFromFile(again, "Load");
    if (!models->SameAs(*reloaded)) {
      std::fprintf(stderr, "the session did not load back as it was saved; saved as:\n%s\n",
                   testing::ReadFileBytes(again).c_str());
      std::abort();
    }
    std::remove(again.c_str());
  } catch (const ECorvaneError&) {
  }
  return 0;
}
