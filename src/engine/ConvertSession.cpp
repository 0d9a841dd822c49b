#include "engine/ConvertSession.h"

#include "app/Log.h"
#include "app/StrUtil.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/Outputer.h"
#include "model/DestOptions.h"
#include "model/SourceOptions.h"

namespace corvane {

TConvertSession::TConvertSession(TConvertSessionObjectFactory& factory,
                                 std::unique_ptr<TConvertTypeOptions> convertType, TSessionFileSetting setting)
    : factory_(factory) {
  ApplyFileSetting(setting);
  models_ = std::make_unique<TSessionModels>(factory, std::move(convertType));
}

TConvertSession::~TConvertSession() = default;

std::string TConvertSession::SectionName() const { return SessionSectionName(FileSetting().Section); }

void TConvertSession::LoadFromFile(const std::string& fileName) {
  TTaskSession::LoadFromFile(fileName);
  models_->LoadFromFile(fileName, SectionName());
}

bool TConvertSession::SameAs(const TTaskSession& other) const {
  auto* session = dynamic_cast<const TConvertSession*>(&other);
  return session != nullptr && models_->SameAs(*session->models_);
}

std::shared_ptr<TTaskSession> TConvertSession::NewEmpty() const { return factory_.NewSession(ConvertType().Copy()); }

void TConvertSession::SaveModels(const std::string& fileName) { models_->SaveModels(fileName, SectionName()); }

bool TConvertSession::IsBlank() const {
  if (!FileName().empty()) return false;
  return DestSet().GetDescription().empty() || ItemCount() == 0;
}

void TConvertSession::Describe(std::string& text) const {
  text = "From : " + SourceSet().GetDescription() + "\r\n" + "To : " + DestSet().GetDescription();
}

int TConvertSession::ItemCount() const { return ItemMap().ItemCount(); }

void TConvertSession::ConfigOne(int index) {
  ItemMap().SelectItem(index);
  LogModels();
  item_.ReadSourceSample = ItemCount() > 1;
  item_.SourceOptions = &SourceSet().SourceOptions();
  item_.DestOptions = &DestSet().DestOptions();
  item_.RowsSelectOptions = &RowsSelect();
  item_.MiscOptions = &Misc();
}

bool TConvertSession::DestConvertsData() const { return DestSet().DestOptions().CopiesData(); }

void TConvertSession::AfterConvertOne(int index) { ItemMap().AfterConvertOne(index); }

std::string TConvertSession::SourceItemName() const {
  TSourceOptions& source = SourceSet().SourceOptions();
  std::string name = source.SourceTableName();
  return name.empty() ? source.GetItemName() : name;
}

std::string TConvertSession::DestItemName() const { return Trim(DestSet().DestOptions().GetItemName()); }

void TConvertSession::LogModels() {
  for (TDataConvertModel* model : models_->Models()) TLog::Global().Debug(model->Describe());
}

void InstallConversionEngine() {
  TSessionEngineMakers& makers = SessionEngineMakers();
  makers.NewSession = [](TConvertSessionObjectFactory& factory, std::unique_ptr<TConvertTypeOptions> type,
                         const TSessionFileSetting& setting) {
    return std::make_shared<TConvertSession>(factory, std::move(type), setting);
  };
  makers.LoadSessionFile = [](TConvertSession& session, const std::string& fileName) {
    session.LoadFromFile(fileName);
  };
  makers.NewExecutor = [] { return std::make_shared<TConvertSessionExecutor>(); };
  makers.NewLogOutputer = [](const std::string& logFile) {
    auto outputer = std::make_shared<TLogConvertOutputer>();
    outputer->SetLogFile(logFile);
    return outputer;
  };
}

}  // namespace corvane
