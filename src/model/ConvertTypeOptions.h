// TConvertTypeOptions: the kind of a session. The conversion type names it
// ("TableToTable", "QueryToTable", "TableSetToTable", "TableSetToTableSet");
// the source and destination types are the texts before and after its first
// "To", and a type containing "Set" is a set type. The factory chooses a
// session's classes from these texts.
#pragma once

#include <memory>
#include <string>

#include "model/DataConvertModel.h"

namespace corvane {

class TConvertTypeOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TConvertTypeOptions"; }

  std::string ConvertType;
  std::string SourceType;
  std::string DestType;
  // Empty in this system; kept for the file format.
  std::string SourceStoreType;

  // SourceType and DestType split from convertType, SourceStoreType empty.
  static std::unique_ptr<TConvertTypeOptions> CreateFromConvertType(const std::string& convertType);
  // The conversion type keys of a session file: from the first of the sections
  // "Load", "Unload", "Import", "Export", "Convert" that the file holds. Null
  // when there is none of them, or SourceType or DestType is empty there.
  static std::unique_ptr<TConvertTypeOptions> CreateFromFile(const std::string& fileName);
  // The same four texts; an empty SourceType or DestType is split from
  // ConvertType.
  std::unique_ptr<TConvertTypeOptions> Copy() const;

  bool IsOneToOne() const;
  bool IsManyToOne() const;
  bool IsManyToMany() const;
  // "ConvertType: %s, SourceType: %s, DestType: %s, SourceStoreType: %s".
  std::string Description() const;

  // "tables" for "TableSet", "files" for every other source type.
  static std::string ItemNoun(const std::string& sourceType);
  // The texts before and after the first "To" ("" and the whole text when
  // there is none).
  static void SplitConvertType(const std::string& convertType, std::string& sourceType,
                               std::string& destType);
  static bool IsSetType(const std::string& type);
  // The part of a type before its first "Set" ("TableSet" gives "Table").
  static std::string StripSet(const std::string& type);
  // The conversion type of a session file extension (".uld" ...), compared
  // without regard to case; "" for any other.
  static std::string ConvertTypeOfExtension(const std::string& extension);

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // A missing ConvertType is taken from the file's extension.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
};

}  // namespace corvane
