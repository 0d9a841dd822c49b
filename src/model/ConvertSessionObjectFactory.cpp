// TConvertSessionObjectFactory: registration tables, lookups and the option
// models by role and by shape.
#include "model/ConvertSessionObjectFactory.h"

#include <filesystem>

#include "app/Errors.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "model/ConvertTypeOptions.h"
#include "model/DestSetOptions.h"
#include "model/ItemMapOptions.h"
#include "model/SourceSetOptions.h"

namespace corvane {

// A function-local static holds one shared table of engine makers, built on first use. Each
// factory method below checks its entry first and throws "No conversion engine is installed ..."
// when that entry is empty.
TSessionEngineMakers& SessionEngineMakers() {
  static TSessionEngineMakers makers;
  return makers;
}

TConvertSessionObjectFactory::~TConvertSessionObjectFactory() = default;

// Runs the four registration steps in order. Until this has run, GetConvertTypeByExt returns ""
// and the type-class lookups throw.
void TConvertSessionObjectFactory::Initialize() {
  RegisterSessionExtensions();
  RegisterSessionFileSettings();
  RegisterFormClasses();
  RegisterTypeClasses();
}

void TConvertSessionObjectFactory::RegisterSessionExtension(const std::string& extension,
                                                            const std::string& convertType) {
  // Entries are appended without any duplicate check, and the lookups scan from the front, so the
  // first registration of an extension wins.
  extensions_.emplace_back(extension, convertType);
}

void TConvertSessionObjectFactory::RegisterSessionFileSetting(const std::string& convertType,
                                                              const TSessionFileSetting& setting) {
  // As with extensions, duplicates are appended, and GetSessionFileSetting returns the first
  // case-insensitive match.
  settings_.emplace_back(convertType, setting);
}

void TConvertSessionObjectFactory::RegisterTypeClass(std::vector<TRoleClasses>& table,
                                                     const std::string& type,
                                                     const std::string& role,
                                                     const std::string& stem) {
  // Classes are grouped by role: a type joins the existing entry for its role, or a new role entry
  // is appended holding it. This keeps each role at one entry, while repeated types are appended
  // again.
  for (auto& entry : table) {
    if (entry.role == role) {
      entry.classes.push_back({type, stem});
      return;
    }
  }
  table.push_back({role, {{type, stem}}});
}

void TConvertSessionObjectFactory::RegisterSourceTypeClass(const std::string& sourceType,
                                                           const std::string& role,
                                                           const std::string& stem) {
  RegisterTypeClass(sourceTypeClasses_, sourceType, role, stem);
}

void TConvertSessionObjectFactory::RegisterDestTypeClass(const std::string& destType,
                                                         const std::string& role,
                                                         const std::string& stem) {
  RegisterTypeClass(destTypeClasses_, destType, role, stem);
}

std::string TConvertSessionObjectFactory::LookupTypeClass(const std::vector<TRoleClasses>& table,
                                                          const std::string& type,
                                                          const std::string& role,
                                                          const char* operation,
                                                          const char* typeLabel) {
  const TRoleClasses* classes = nullptr;
  // The last entry with the role is kept; RegisterTypeClass adds at most one entry per role.
  for (const auto& entry : table) {
    if (entry.role == role) classes = &entry;
  }
  // The detail names the type as passed, before any mapping to "Txt", e.g. "SourceType/ClassType:
  // Csv/SourceOptions".
  const std::string detail = std::string(typeLabel) + "/ClassType: " + type + "/" + role;
  if (!classes) {
    throw ECorvaneError(std::string("TConvertSessionObjectFactory.") + operation +
                        " TryGetValue False Error " + detail);
  }
  // Csv and Tsv share the classes registered under "Txt", in any letter case. For example,
  // GetSourceTypeClass("csv", "SourceOptions") returns the Txt stem.
  const std::string key = SameText(type, "Csv") || SameText(type, "Tsv") ? "Txt" : type;
  for (const auto& entry : classes->classes) {
    if (SameText(entry.type, key)) return entry.stem;
  }
  throw ECorvaneError(std::string("TConvertSessionObjectFactory.") + operation +
                      " Result Empty Error " + detail);
}

std::string TConvertSessionObjectFactory::GetSourceTypeClass(const std::string& sourceType,
                                                             const std::string& role) const {
  return LookupTypeClass(sourceTypeClasses_, sourceType, role, "GetSourceTypeClass", "SourceType");
}

std::string TConvertSessionObjectFactory::GetDestTypeClass(const std::string& destType,
                                                           const std::string& role) const {
  return LookupTypeClass(destTypeClasses_, destType, role, "GetDestTypeClass", "DestType");
}

bool TConvertSessionObjectFactory::IsSessionFile(const std::string& fileName) const {
  // The extension keeps its dot, as std::filesystem returns it, and is compared exactly, with
  // case. GetConvertTypeByExt ignores case, so ".ULD" is not a session file here but still maps to
  // a type there.
  std::string extension = std::filesystem::path(fileName).extension().string();
  for (const auto& [key, type] : extensions_) {
    if (key == extension) return true;
  }
  return false;
}

std::string TConvertSessionObjectFactory::GetConvertTypeByExt(const std::string& extension) const {
  for (const auto& [key, type] : extensions_) {
    if (SameText(key, extension)) return type;
  }
  return "";
}

TSessionFileSetting TConvertSessionObjectFactory::GetSessionFileSetting(
    const std::string& convertType) const {
  for (const auto& [type, setting] : settings_) {
    if (SameText(type, convertType)) return setting;
  }
  // An unregistered conversion type gets a default-constructed setting rather than an error.
  return {};
}

std::string TConvertSessionObjectFactory::OriginType(const std::string& type) {
  // For example, "Txt" gives "Txt_Origin".
  return type + "_Origin";
}

bool TConvertSessionObjectFactory::IsFileType(const std::string& type) {
  // This is an exact, case-sensitive match against the listed names, so "csv" is not a file type
  // here.
  for (const char* fileType : {"Txt", "Csv", "Tsv", "Ini", "Excel", "Xml", "Json", "Rdf"}) {
    if (type == fileType) return true;
  }
  return false;
}

std::string TConvertSessionObjectFactory::ItemsWord(const std::string& sourceType) {
  // Every source type other than these two is counted in files.
  if (sourceType == "TableSet") return "tables";
  if (sourceType == "MongoCollectionSet") return "collections";
  return "files";
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewSourceTypeObject(
    const std::string& sourceType, const std::string& role) const {
  // The stem is qualified into a class name and created by name through TRttiUtil. Lookup errors
  // from GetSourceTypeClass propagate unchanged.
  return TRttiUtil::CreateObject(QualifiedClassName(GetSourceTypeClass(sourceType, role)));
}

std::unique_ptr<TObject> TConvertSessionObjectFactory::NewDestTypeObject(
    const std::string& destType, const std::string& role) const {
  return TRttiUtil::CreateObject(QualifiedClassName(GetDestTypeClass(destType, role)));
}

std::unique_ptr<TSourceOptions> TConvertSessionObjectFactory::NewSourceOptions(
    const std::string& sourceType) const {
  // Each role's object is created by name and then cast to the type that role promises; the string
  // names that type for CastTo.
  return CastTo<TSourceOptions>(NewSourceTypeObject(sourceType, "SourceOptions"), "TSourceOptions");
}

std::unique_ptr<TSourceSetChoiceOptions> TConvertSessionObjectFactory::NewSourceSetChoiceOptions(
    const std::string& sourceType) const {
  return CastTo<TSourceSetChoiceOptions>(NewSourceTypeObject(sourceType, "SourceSetChoiceOptions"),
                                         "TSourceSetChoiceOptions");
}

std::unique_ptr<TDestOptions> TConvertSessionObjectFactory::NewDestOptions(
    const std::string& destType) const {
  return CastTo<TDestOptions>(NewDestTypeObject(destType, "DestOptions"), "TDestOptions");
}

std::unique_ptr<TDestSetContainOptions> TConvertSessionObjectFactory::NewDestSetContainOptions(
    const std::string& destType) const {
  return CastTo<TDestSetContainOptions>(NewDestTypeObject(destType, "DestSetContainOptions"),
                                        "TDestSetContainOptions");
}

std::string TConvertSessionObjectFactory::ShapeError(const std::string& operation,
                                                     const TConvertTypeOptions& convertType) {
  return "TConvertSessionObjectFactory." + operation +
         " Error ConvertTypeOptions: " + convertType.Description();
}

std::unique_ptr<TSourceSetOptions> TConvertSessionObjectFactory::NewSourceSetOptions(
    const TConvertTypeOptions& convertType) {
  // One-to-one keeps the source type as given, while the set shapes pass it through StripSet and
  // add kSetTypeNTo1 or kSetTypeNToN. A type of no known shape throws, and the message includes
  // the convert type's description.
  if (convertType.IsOneToOne()) {
    return std::make_unique<T1ItemSourceSetOptions>(*this, convertType.SourceType);
  }
  const std::string stripped = TConvertTypeOptions::StripSet(convertType.SourceType);
  if (convertType.IsManyToOne()) {
    return std::make_unique<TNItemSourceSetOptions>(*this, stripped, kSetTypeNTo1);
  }
  if (convertType.IsManyToMany()) {
    return std::make_unique<TNItemSourceSetOptions>(*this, stripped, kSetTypeNToN);
  }
  throw ECorvaneError(ShapeError("NewSourceSetOptions", convertType));
}

std::unique_ptr<TDestSetOptions> TConvertSessionObjectFactory::NewDestSetOptions(
    const TConvertTypeOptions& convertType) {
  // N-to-1 writes to a single destination item, so it shares the one-item destination with 1-to-1.
  // Only N-to-N passes the destination type through StripSet.
  if (convertType.IsOneToOne() || convertType.IsManyToOne()) {
    return std::make_unique<T1ItemDestSetOptions>(*this, convertType.DestType);
  }
  if (convertType.IsManyToMany()) {
    return std::make_unique<TNItemDestSetOptions>(*this,
                                                  TConvertTypeOptions::StripSet(convertType.DestType));
  }
  throw ECorvaneError(ShapeError("NewDestSetOptions", convertType));
}

std::unique_ptr<TItemMapOptions> TConvertSessionObjectFactory::NewItemMapOptions(
    const TConvertTypeOptions& convertType) {
  if (convertType.IsOneToOne()) return std::make_unique<T1To1ItemMapOptions>();
  if (convertType.IsManyToOne()) return std::make_unique<TNTo1ItemMapOptions>();
  // Only the N-to-N map receives the factory and the convert type.
  if (convertType.IsManyToMany()) return std::make_unique<TNToNItemMapOptions>(*this, convertType);
  throw ECorvaneError(ShapeError("NewItemMapOptions", convertType));
}

std::unique_ptr<TConvertTypeOptions> TConvertSessionObjectFactory::ConvertTypeOfFile(
    const std::string& fileName) const {
  // When CreateFromFile returns null, the type comes from the file's extension through the
  // registrations. An unregistered extension passes "" to CreateFromConvertType.
  std::unique_ptr<TConvertTypeOptions> type = TConvertTypeOptions::CreateFromFile(fileName);
  if (!type) {
    return TConvertTypeOptions::CreateFromConvertType(
        GetConvertTypeByExt(std::filesystem::path(fileName).extension().string()));
  }
  // A file that names its source and destination types but not the
  // conversion type still makes a whole one.
  if (type->ConvertType.empty()) type->ConvertType = type->SourceType + "To" + type->DestType;
  return type;
}

namespace {

// Being [[noreturn]] lets callers use it inside a bare if without a following return.
[[noreturn]] void NoEngine(const char* what) {
  throw ECorvaneError(std::string("No conversion engine is installed to make ") + what + ".");
}

}  // namespace

std::shared_ptr<TConvertSession> TConvertSessionObjectFactory::NewSession(
    std::unique_ptr<TConvertTypeOptions> convertType) {
  const TSessionEngineMakers& makers = SessionEngineMakers();
  if (!makers.NewSession) NoEngine("a session");
  // The file setting comes from the convert type's registration, and ownership of the convert type
  // moves into the maker. convertType is dereferenced here, so it must not be null.
  TSessionFileSetting setting = GetSessionFileSetting(convertType->ConvertType);
  return makers.NewSession(*this, std::move(convertType), setting);
}

std::shared_ptr<TConvertSession> TConvertSessionObjectFactory::LoadSession(
    const std::string& fileName) {
  const TSessionEngineMakers& makers = SessionEngineMakers();
  // Both makers are checked before anything is built, so a missing loader fails before a session
  // exists. The session is then made from the file's convert type and filled from the same file.
  if (!makers.NewSession || !makers.LoadSessionFile) NoEngine("a session");
  std::shared_ptr<TConvertSession> session = NewSession(ConvertTypeOfFile(fileName));
  makers.LoadSessionFile(*session, fileName);
  return session;
}

std::shared_ptr<TConvertSessionExecutor> TConvertSessionObjectFactory::NewExecutor(
    const std::string& fileName) {
  const TSessionEngineMakers& makers = SessionEngineMakers();
  if (!makers.NewExecutor) NoEngine("an executor");
  return makers.NewExecutor();
}

std::shared_ptr<TLogConvertOutputer> TConvertSessionObjectFactory::NewLogOutputer(
    const std::string& fileName, const std::string& logFile) {
  const TSessionEngineMakers& makers = SessionEngineMakers();
  if (!makers.NewLogOutputer) NoEngine("a log outputer");
  return makers.NewLogOutputer(logFile);
}

}  // namespace corvane
