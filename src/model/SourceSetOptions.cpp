// Source sets.
#include "model/SourceSetOptions.h"

#include "app/Errors.h"
#include "app/IniFile.h"
#include "app/Log.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/SessionDatabases.h"
#include "model/TableSourceOptions.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

TSourceSetOptions::TSourceSetOptions(TConvertSessionObjectFactory& factory,
                                     const std::string& sourceType)
    : sourceType_(sourceType), source_(factory.NewSourceOptions(sourceType)) {}

TSourceSetOptions::~TSourceSetOptions() = default;

void T1ItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  source_->SaveToFile(fileName, section);
}

void T1ItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  source_->LoadFromFile(fileName, section);
  source_->Refresh();
}

bool T1ItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
  return source_->SameAs(*SameClass(*this, other).source_);
}

TNItemSourceSetOptions::TNItemSourceSetOptions(TConvertSessionObjectFactory& factory,
                                               const std::string& sourceType,
                                               const std::string& setType)
    : TSourceSetOptions(factory, sourceType),
      setType_(setType),
      choice_(factory.NewSourceSetChoiceOptions(sourceType)) {
  source_->SetType = setType;
}

TNItemSourceSetOptions::~TNItemSourceSetOptions() = default;

void TNItemSourceSetOptions::BeginRun() {
  inRun_ = true;
  if (!dynamic_cast<TSchemaChoiceOptions*>(choice_.get()) || choice_->Items().size() < 2) return;
  TDBObjectFactory* db = ConnectedSourceDatabase();
  if (!db) return;
  try {
    db->GetDictionary().ReadTablesAhead(choice_->ContainerName(), choice_->Items());
  } catch (const std::exception& e) {
    TLog::Global().Warn(std::string("Reading the chosen tables ahead failed, each is read alone: ") + e.what());
  }
}

void TNItemSourceSetOptions::EndRun() {
  inRun_ = false;
  if (TDBObjectFactory* db = ConnectedSourceDatabase()) db->GetDictionary().ForgetTablesRead();
}

void TNItemSourceSetOptions::SelectItem(int index) {
  if (index < 0 || index >= ItemCount()) {
    throw ECorvaneError("TNItemSourceSetOptions.SelectItem(" + std::to_string(index) +
                        "): no such source item; " + std::to_string(ItemCount()) +
                        " source item(s) are chosen.");
  }
  choice_->PointSource(*source_, index);
  if (setType_ == kSetTypeNToN && !source_->MapColumns) source_->ClearSelection();
  // A run takes the columns from what the dictionary read ahead for it when
  // it can; only the wizard needs the preview rows.
  if (!inRun_ || !source_->RefreshFromDictionary()) source_->Refresh();
  if (inRun_) source_->KeepRefreshForConvert();
}

std::string TNItemSourceSetOptions::GetDescription() {
  std::string name = choice_->ContainerName();
  if (!name.empty()) return name;
  if (TDBObjectFactory* db = ConnectedSourceDatabase()) return db->GetDictionary().GetDatabase();
  return "";
}

void TNItemSourceSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  choice_->SaveToFile(fileName, section);
  // The inner table source writes the schema keys again; it must repeat the
  // choice's values, not overwrite them with its own.
  if (auto* schemaChoice = dynamic_cast<TSchemaChoiceOptions*>(choice_.get())) {
    if (auto* table = dynamic_cast<TTableSourceOptions*>(source_.get())) {
      table->SetSourceSchema(schemaChoice->SchemaOptions().SourceSchema());
      table->SetShowViews(schemaChoice->SchemaOptions().ShowViews());
    }
  }
  source_->SaveToFile(fileName, section);
}

void TNItemSourceSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  choice_->LoadFromFile(fileName, section);
  bool readInner = true;
  if (setType_ == kSetTypeNToN) {
    TIniFile ini(fileName);
    readInner = ini.Text().find("MapColumns=") != std::string::npos;
  }
  if (readInner) source_->LoadFromFile(fileName, section);
  // A set with no chosen item loads as it is; converting it has nothing to do.
  if (ItemCount() > 0) SelectItem(0);
}

bool TNItemSourceSetOptions::SameAs(const TDataConvertModel& other) const {
  const auto& o = SameClass(*this, other);
  return choice_->SameAs(*o.choice_) && source_->SameAs(*o.source_);
}

}  // namespace corvane
