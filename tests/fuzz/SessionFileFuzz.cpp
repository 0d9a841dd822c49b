// Session files of the four kinds, loaded the way a saved session is opened:
// the conversion type from the file (else its extension), the six models
// loaded and refreshed against a source and a destination database, then
// described and saved; what was saved must open and save again to the same
// file. The first input byte picks the extension, the rest is the file. Errors of our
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
    // What the program saved opens and saves again to the same file. The
    // first save is from a hostile file and may normalise it (an update key
    // under Append is left out; a file naming one kind under another kind's
    // extension keeps the source section of the extension's kind), so the
    // check starts from that save: it is opened and saved twice over, under
    // the extension of the kind it was loaded as, as the program names a
    // session it saves.
    std::string extension = kExtensions[data[0] % 4];
    for (const auto& [ext, convertType] : db.factory.SessionExtensions()) {
      if (convertType == models->ConvertType().ConvertType) extension = ext;
    }
    const std::string first = db.File("first" + extension);
    models->SaveModels(first, "Load");
    auto SaveAgain = [&](const std::string& from, const std::string& to) {
      auto reloaded = std::make_unique<TSessionModels>(db.factory, db.factory.ConvertTypeOfFile(from));
      reloaded->LoadFromFile(from, "Load");
      reloaded->SaveModels(to, "Load");
      return testing::ReadFileBytes(to);
    };
    const std::string second = db.File("second" + extension), third = db.File("third" + extension);
    const std::string savedSecond = SaveAgain(first, second);
    const std::string savedThird = SaveAgain(second, third);
    if (savedThird != savedSecond) {
      std::fprintf(stderr, "the session did not load back as it was saved; saved as:\n%s\nthen as:\n%s\n",
                   savedSecond.c_str(), savedThird.c_str());
      std::abort();
    }
    for (const std::string& f : {first, second, third}) std::remove(f.c_str());
  } catch (const ECorvaneError&) {
  }
  return 0;
}
