// TConvertTypeOptions.
#include "model/ConvertTypeOptions.h"

#include <filesystem>

#include "app/IniFile.h"
#include "app/StrUtil.h"

namespace corvane {

namespace {

// The four session kinds by extension.
struct TKindExtension {
  // Compared with the file's extension including its point, in the form ExtensionOf returns it.
  const char* extension;
  const char* convertType;
};
// Searched only by ConvertTypeOfExtension; the first entry that matches wins.
constexpr TKindExtension kKindExtensions[] = {
    {".uld", "TableToTable"},
    {".ulq", "QueryToTable"},
    {".uls", "TableSetToTable"},
    {".ula", "TableSetToTableSet"},
};

// std::filesystem gives the last extension with its point: "jobs/a.b.uld" gives ".uld", and a name
// without one gives "".
std::string ExtensionOf(const std::string& fileName) {
  return std::filesystem::path(fileName).extension().string();
}

}  // namespace

void TConvertTypeOptions::SplitConvertType(const std::string& convertType, std::string& sourceType,
                                           std::string& destType) {
  // Only the first "To" splits: "QueryToTable" gives "Query" and "Table", and "TableSetToTableSet"
  // gives "TableSet" and "TableSet".
  size_t pos = convertType.find("To");
  if (pos == std::string::npos) {
    // Without "To" the whole text becomes the destination, so an empty conversion type yields two
    // empty types.
    sourceType.clear();
    destType = convertType;
    return;
  }
  sourceType = convertType.substr(0, pos);
  destType = convertType.substr(pos + 2);
}

bool TConvertTypeOptions::IsSetType(const std::string& type) {
  // A plain substring test: "TableSet" is a set type, while "Table" and "Query" are not.
  return type.find("Set") != std::string::npos;
}

std::string TConvertTypeOptions::StripSet(const std::string& type) {
  size_t pos = type.find("Set");
  return pos == std::string::npos ? type : type.substr(0, pos);
}

std::string TConvertTypeOptions::ConvertTypeOfExtension(const std::string& extension) {
  // SameText compares without regard to case, so ".ULS" gives "TableSetToTable".
  for (const auto& kind : kKindExtensions) {
    if (SameText(extension, kind.extension)) return kind.convertType;
  }
  return "";
}

std::string TConvertTypeOptions::ItemNoun(const std::string& sourceType) {
  return sourceType == "TableSet" ? "tables" : "files";
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromConvertType(
    const std::string& convertType) {
  auto options = std::make_unique<TConvertTypeOptions>();
  options->ConvertType = convertType;
  SplitConvertType(convertType, options->SourceType, options->DestType);
  return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::CreateFromFile(
    const std::string& fileName) {
  TIniFile ini(fileName);
  // The whole file is lowercased so that a section header matches in any letter case; "[LOAD]"
  // finds "Load".
  std::string text = LowerCase(ini.Text());
  // The order gives precedence: a file holding both [Unload] and [Convert] is read from Unload.
  static const char* const kSections[] = {"Load", "Unload", "Import", "Export", "Convert"};
  std::string section;
  for (const char* name : kSections) {
    if (text.find("[" + LowerCase(name) + "]") != std::string::npos) {
      section = name;
      break;
    }
  }
  if (section.empty()) return nullptr;
  auto options = std::make_unique<TConvertTypeOptions>();
  options->ConvertType = ini.ReadString(section, "ConvertType");
  options->SourceType = ini.ReadString(section, "SourceType");
  options->DestType = ini.ReadString(section, "DestType");
  options->SourceStoreType = ini.ReadString(section, "SourceStoreType");
  // Keys are read from the found section only, and nothing is split from ConvertType here, unlike
  // in Copy and LoadFromFile.
  if (options->SourceType.empty() || options->DestType.empty()) return nullptr;
  return options;
}

std::unique_ptr<TConvertTypeOptions> TConvertTypeOptions::Copy() const {
  auto copy = std::make_unique<TConvertTypeOptions>();
  copy->ConvertType = ConvertType;
  copy->SourceType = SourceType;
  copy->DestType = DestType;
  copy->SourceStoreType = SourceStoreType;
  // Both halves are replaced when either is empty: ConvertType "TableSetToTable" with an empty
  // SourceType yields "TableSet" and "Table", and overwrites any DestType that was set.
  if (copy->SourceType.empty() || copy->DestType.empty()) {
    SplitConvertType(ConvertType, copy->SourceType, copy->DestType);
  }
  return copy;
}

// "TableToTable" and "QueryToTable" are one-to-one, "TableSetToTable" is many-to-one and
// "TableSetToTableSet" is many-to-many; a set destination with a plain source fits none of the
// three.
bool TConvertTypeOptions::IsOneToOne() const { return !IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsManyToOne() const { return IsSetType(SourceType) && !IsSetType(DestType); }
bool TConvertTypeOptions::IsManyToMany() const { return IsSetType(SourceType) && IsSetType(DestType); }

std::string TConvertTypeOptions::Description() const {
  return "ConvertType: " + ConvertType + ", SourceType: " + SourceType + ", DestType: " + DestType +
         ", SourceStoreType: " + SourceStoreType;
}

void TConvertTypeOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ini.BeginUpdate();
  ini.WriteString(section, "ConvertType", ConvertType);
  ini.WriteString(section, "SourceType", SourceType);
  ini.WriteString(section, "DestType", DestType);
  // The key is written empty whatever the field holds, which matches the empty SourceStoreType of
  // this system.
  ini.WriteString(section, "SourceStoreType", "");
  ini.EndUpdate();
}

void TConvertTypeOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  TIniFile ini(fileName);
  ConvertType = ini.ReadString(section, "ConvertType");
  SourceType = ini.ReadString(section, "SourceType");
  DestType = ini.ReadString(section, "DestType");
  SourceStoreType = ini.ReadString(section, "SourceStoreType");
  // With no ConvertType key the extension decides: "x.uld" gives "TableToTable", and an unknown
  // extension leaves it "".
  if (ConvertType.empty()) ConvertType = ConvertTypeOfExtension(ExtensionOf(fileName));
  // A file without the type keys keeps the types of its kind, so the session
  // still knows its shape after loading.
  if (SourceType.empty() || DestType.empty()) SplitConvertType(ConvertType, SourceType, DestType);
}

// SameClass raises ECorvaneError for another class before any field is compared; all four texts
// must then match exactly, letter case included.
bool TConvertTypeOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return ConvertType == o.ConvertType && SourceType == o.SourceType && DestType == o.DestType &&
         SourceStoreType == o.SourceStoreType;
}

}  // namespace corvane
