// The six option models of a session, in their fixed order (conversion type,
// source set, destination set, item map, rows selection, miscellaneous), and
// the session file operations over them: save with a ".bak" copy of the
// previous file, load (each model loaded, then refreshed) and compare. The
// session object of the engine keeps its models in one of these.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/ConvertMiscOptions.h"
#include "model/ConvertRowsSelectOptions.h"
#include "model/ConvertTypeOptions.h"
#include "model/DestSetOptions.h"
#include "model/ItemMapOptions.h"
#include "model/SourceSetOptions.h"

namespace corvane {

class TConvertSessionObjectFactory;

class TSessionModels {
 public:
  // The models of a session of `convertType`: the sets and the item map
  // from the factory, the item map given both sets. Raises the factory's
  // error for a conversion type it has no classes for.
  TSessionModels(TConvertSessionObjectFactory& factory, std::unique_ptr<TConvertTypeOptions> convertType);
  ~TSessionModels();
  TSessionModels(const TSessionModels&) = delete;
  TSessionModels& operator=(const TSessionModels&) = delete;

  TConvertTypeOptions& ConvertType() const { return *convertType_; }
  TSourceSetOptions& SourceSet() const { return *sourceSet_; }
  TDestSetOptions& DestSet() const { return *destSet_; }
  TItemMapOptions& ItemMap() const { return *itemMap_; }
  TConvertRowsSelectOptions& RowsSelect() const { return *rowsSelect_; }
  TConvertMiscOptions& Misc() const { return *misc_; }
  // The six, in order.
  const std::vector<TDataConvertModel*>& Models() const { return models_; }

  // Copies an existing file to fileName + ".bak" (replacing an older copy; a
  // copy that fails is ignored), then SaveModels.
  void SaveToFile(const std::string& fileName, const std::string& section);
  // Every model writes its keys into the section, in order. The file is
  // changed in place: other keys and sections stay as they were.
  void SaveModels(const std::string& fileName, const std::string& section);
  // Every model loads itself and then refreshes, in order; a conversion type
  // left empty is taken from the file's extension.
  void LoadFromFile(const std::string& fileName, const std::string& section);
  // Same number of models, each SameAs its counterpart.
  bool SameAs(const TSessionModels& other) const;

 private:
  std::unique_ptr<TConvertTypeOptions> convertType_;
  std::unique_ptr<TSourceSetOptions> sourceSet_;
  std::unique_ptr<TDestSetOptions> destSet_;
  std::unique_ptr<TItemMapOptions> itemMap_;
  std::unique_ptr<TConvertRowsSelectOptions> rowsSelect_;
  std::unique_ptr<TConvertMiscOptions> misc_;
  std::vector<TDataConvertModel*> models_;
};

// The section a session's keys are in: its kind's section, "Convert" when
// that is empty.
std::string SessionSectionName(const std::string& section);

}  // namespace corvane
