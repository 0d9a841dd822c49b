// The models of a session and their file operations.
#include "model/SessionModels.h"

#include <filesystem>

#include "model/ConvertSessionObjectFactory.h"

namespace corvane {

// Builds a session's six option models from a factory and holds them in a fixed order that saving,
// loading and comparing all walk. Saving backs up an existing file, then has each model write into
// the session section. Loading has each model read and then refresh before the next one loads, and
// fills an empty conversion type from the file extension. Comparing pairs the models by position.
TSessionModels::TSessionModels(TConvertSessionObjectFactory& factory,
                               std::unique_ptr<TConvertTypeOptions> convertType)
    : convertType_(std::move(convertType)) {
  sourceSet_ = factory.NewSourceSetOptions(*convertType_);
  destSet_ = factory.NewDestSetOptions(*convertType_);
  itemMap_ = factory.NewItemMapOptions(*convertType_);
  rowsSelect_ = std::make_unique<TConvertRowsSelectOptions>();
  misc_ = std::make_unique<TConvertMiscOptions>();
  // The item map is wired to both sets here, before any load; the N-to-N map passes them on to its
  // columns.
  itemMap_->SetSourceSet(sourceSet_.get());
  itemMap_->SetDestSet(destSet_.get());
  models_ = {convertType_.get(), sourceSet_.get(), destSet_.get(),
             itemMap_.get(),     rowsSelect_.get(), misc_.get()};
}

TSessionModels::~TSessionModels() = default;

std::string SessionSectionName(const std::string& section) {
  return section.empty() ? "Convert" : section;
}

void TSessionModels::SaveToFile(const std::string& fileName, const std::string& section) {
  std::error_code ec;
  // ec keeps filesystem errors from throwing; when the file does not exist yet, no backup is made.
  if (std::filesystem::exists(fileName, ec)) {
    std::filesystem::copy_file(fileName, fileName + ".bak",
                               std::filesystem::copy_options::overwrite_existing, ec);
  }
  SaveModels(fileName, section);
}

void TSessionModels::SaveModels(const std::string& fileName, const std::string& section) {
  const std::string name = SessionSectionName(section);
  for (TDataConvertModel* model : models_) model->SaveToFile(fileName, name);
}

void TSessionModels::LoadFromFile(const std::string& fileName, const std::string& section) {
  const std::string name = SessionSectionName(section);
  for (TDataConvertModel* model : models_) {
    model->LoadFromFile(fileName, name);
    // Each model is refreshed before the next one loads, so models later in the order load after
    // the earlier ones have refreshed.
    model->Refresh();
  }
  if (convertType_->ConvertType.empty()) {
    // The extension includes its dot, for example ".ula" for run.ula.
    convertType_->ConvertType = TConvertTypeOptions::ConvertTypeOfExtension(
        std::filesystem::path(fileName).extension().string());
  }
}

bool TSessionModels::SameAs(const TSessionModels& other) const {
  // Different model counts compare unequal before any model is asked.
  if (models_.size() != other.models_.size()) return false;
  for (size_t i = 0; i < models_.size(); ++i) {
    if (!models_[i]->SameAs(*other.models_[i])) return false;
  }
  return true;
}

}  // namespace corvane
