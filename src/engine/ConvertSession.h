// TConvertSession: everything one conversion needs, as six option models
// (conversion type, source set, destination set, item map, rows selection,
// miscellaneous), and the one conversion item the engine converts each of
// its items through. Sessions are made by the session object factory; the
// file side (name, backup, recent list) is TTaskSession's.
#pragma once

#include <memory>
#include <string>

#include "engine/ConvertItem.h"
#include "engine/TaskSession.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/SessionModels.h"

namespace corvane {

class TConvertSession : public TTaskSession {
 public:
  TConvertSession(TConvertSessionObjectFactory& factory, std::unique_ptr<TConvertTypeOptions> convertType,
                  TSessionFileSetting setting = {});
  ~TConvertSession() override;
  TConvertSession(const TConvertSession&) = delete;
  TConvertSession& operator=(const TConvertSession&) = delete;

  TSessionModels& Models() const { return *models_; }
  TConvertTypeOptions& ConvertType() const { return models_->ConvertType(); }
  TSourceSetOptions& SourceSet() const { return models_->SourceSet(); }
  TDestSetOptions& DestSet() const { return models_->DestSet(); }
  TItemMapOptions& ItemMap() const { return models_->ItemMap(); }
  TConvertRowsSelectOptions& RowsSelect() const { return models_->RowsSelect(); }
  TConvertMiscOptions& Misc() const { return models_->Misc(); }
  TConvertItem& Item() { return item_; }

  // The file part (TTaskSession), then every model loads and refreshes.
  void LoadFromFile(const std::string& fileName) override;
  // Another session of the same kind whose models match, one by one.
  bool SameAs(const TTaskSession& other) const override;
  void SaveModels(const std::string& fileName) override;
  bool IsBlank() const override;
  // A session of the same conversion type from the factory.
  std::shared_ptr<TTaskSession> NewEmpty() const override;
  void Describe(std::string& text) const override;
  // The section the models are kept in: the kind's, else "Convert".
  std::string SectionName() const;

  int ItemCount() const;
  // Points the models at item `index` and fills the conversion item.
  void ConfigOne(int index);
  bool DestConvertsData() const;
  void AfterConvertOne(int index);
  std::string SourceItemName() const;
  std::string DestItemName() const;
  void LogModels();

 private:
  TConvertSessionObjectFactory& factory_;
  std::unique_ptr<TSessionModels> models_;
  TConvertItem item_;
};

// Installs the makers of sessions, executors and log outputers into the
// session object factories (SessionEngineMakers). Safe to call again.
void InstallConversionEngine();

}  // namespace corvane
