// The eight controllers of a wizard, made for the session's conversion type
// and bound to the session's models and to the wizard's control sets, and
// how a change in one area reaches the others: a new source rebuilds the
// destination choice, the field map and the preview; a new destination
// rebuilds the field map; a changed field map re-heads the preview.
#pragma once

#include <memory>
#include <vector>

namespace corvane {

class TConvertSession;
class TConvertSessionObjectFactory;
class TConvertUIPackage;
class TDataConvertController;
class TSourceSetController;
class TDestSetController;
class TItemMapController;
class TFieldMapController;
class TPreviewController;
class TConvertRowsSelectController;
class TConvertSessionExecuteController;
class TConvertMiscController;

// The controllers in their fixed order, loaded, saved and checked together.
class TConvertSessionFormMapper {
 public:
  void Add(TDataConvertController* controller) { controllers_.push_back(controller); }
  void LoadAll();
  void SaveAll();
  // Every controller's checks, up to the first that fails.
  bool ValidateAll();
  const std::vector<TDataConvertController*>& Controllers() const { return controllers_; }

 private:
  std::vector<TDataConvertController*> controllers_;
};

class TConvertSessionViewConfiguration {
 public:
  TConvertSessionViewConfiguration(TConvertSessionObjectFactory& factory, TConvertSession& session,
                                   TConvertUIPackage& package);
  ~TConvertSessionViewConfiguration();

  TSourceSetController& SourceSet() const { return *sourceSet_; }
  TDestSetController& DestSet() const { return *destSet_; }
  TItemMapController& ItemMap() const { return *itemMap_; }
  TFieldMapController& FieldMap() const { return *fieldMap_; }
  TPreviewController& Preview() const { return *preview_; }
  TConvertRowsSelectController& RowsSelect() const { return *rowsSelect_; }
  TConvertSessionExecuteController& Convert() const { return *convert_; }
  TConvertMiscController& Misc() const { return *misc_; }
  TConvertSessionFormMapper& FormMapper() { return mapper_; }

 private:
  void SourceSetChanged();
  void DestSetChanged();
  void FieldMapChanged();

  std::unique_ptr<TSourceSetController> sourceSet_;
  std::unique_ptr<TDestSetController> destSet_;
  std::unique_ptr<TItemMapController> itemMap_;
  std::unique_ptr<TFieldMapController> fieldMap_;
  std::unique_ptr<TPreviewController> preview_;
  std::unique_ptr<TConvertRowsSelectController> rowsSelect_;
  std::unique_ptr<TConvertSessionExecuteController> convert_;
  std::unique_ptr<TConvertMiscController> misc_;
  TConvertSessionFormMapper mapper_;
};

}  // namespace corvane
