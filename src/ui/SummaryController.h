// The controllers of the summary page: the rows selection (all rows, or a
// part after skipped rows), the miscellaneous options (errors to allow and
// the log file, checked for writing whenever it changes), and the preview of
// the first source rows under the destination fields they feed.
#pragma once

#include <string>

#include "ui/DataConvertController.h"

namespace corvane {

class TSourceOptions;
class TTableDestOptions;

class TConvertRowsSelectController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TConvertRowsSelectController"; }
  void CreateView() override;
  void ViewToOptions() override;
  void OptionsToView() override;

 private:
  void ShowPart();
};

class TConvertMiscController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TConvertMiscController"; }
  void CreateView() override;
  void ViewToOptions() override;
  void OptionsToView() override;

 private:
  void LogFileChanged();
};

class TPreviewController : public TDataConvertController {
 public:
  std::string ClassName() const override { return "TPreviewController"; }
  virtual void SetSourceOptions(TSourceOptions* source) {}
  virtual void SetDestOptions(TTableDestOptions* dest) {}
  virtual void SelectColumn(int column) {}
  virtual void SourceChanged() {}
  virtual void FieldMapChanged() {}
};

class TNullPreviewController : public TPreviewController {
 public:
  std::string ClassName() const override { return "TNullPreviewController"; }
};

class TGridPreviewController : public TPreviewController {
 public:
  std::string ClassName() const override { return "TGridPreviewController"; }
  void SetSourceOptions(TSourceOptions* source) override { source_ = source; }
  void SetDestOptions(TTableDestOptions* dest) override { dest_ = dest; }
  void OptionsToView() override;
  void SelectColumn(int column) override;
  // Rows from the source's preview rows.
  void SourceChanged() override;
  // Headers from the mapped fields; columns not mapped are hidden.
  void FieldMapChanged() override;

 private:
  TSourceOptions* source_ = nullptr;
  TTableDestOptions* dest_ = nullptr;
};

}  // namespace corvane
