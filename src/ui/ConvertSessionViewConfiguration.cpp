/*
 * Builds the eight controllers that drive a wizard's areas for one conversion session. Each
 * controller's class is chosen from the session's conversion type. The controllers are then wired
 * three ways: to the session's option objects, to each other through change callbacks, and to the
 * control sets of a UI package. The form mapper keeps raw pointers to the controllers in one list,
 * so loading, saving and validating always walk them in the same order. The configuration owns the
 * controllers, so the mapper must not be used after the configuration is gone.
 */
#include "ui/ConvertSessionViewConfiguration.h"

#include "engine/ConvertSession.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/ConvertTypeOptions.h"
#include "model/TableDestOptions.h"
#include "ui/ConvertSessionExecuteController.h"
#include "ui/DestController.h"
#include "ui/FieldMapController.h"
#include "ui/ItemMapController.h"
#include "ui/NItemConvertSessionExecuteController.h"
#include "ui/NItemDestSetController.h"
#include "ui/NItemSourceSetController.h"
#include "ui/SourceController.h"
#include "ui/SummaryController.h"
#include "ui/UIPackage.h"

namespace corvane {

void TConvertSessionFormMapper::LoadAll() {
  // Calls every controller in the order it was added; none is skipped.
  for (auto* c : controllers_) c->LoadSessionOptions();
}

void TConvertSessionFormMapper::SaveAll() {
  for (auto* c : controllers_) c->SaveSessionOptions();
}

// An empty list passes. With the constructor's order, a failing source set means no later
// controller is asked.
bool TConvertSessionFormMapper::ValidateAll() {
  for (auto* c : controllers_) {
    if (!c->Validate()) return false;
  }
  return true;
}

TConvertSessionViewConfiguration::TConvertSessionViewConfiguration(TConvertSessionObjectFactory& factory,
                                                                   TConvertSession& session,
                                                                   TConvertUIPackage& package) {
  const TConvertTypeOptions& type = session.ConvertType();
  // A one-to-one type wraps a single source controller in the one-item set; any other type gets a
  // set controller that the factory makes for the source type.
  if (type.IsOneToOne()) {
    sourceSet_ = std::make_unique<T1ItemSourceSetController>(NewSourceController(factory, type.SourceType));
  } else {
    sourceSet_ = NewSourceSetController(factory, type.SourceType);
  }
  // Only many-to-many needs a real item map; otherwise there is one destination, and the item map
  // is a null controller.
  if (type.IsManyToMany()) {
    destSet_ = NewDestSetController(factory, type.DestType);
    itemMap_ = std::make_unique<TNToNItemMapController>();
  } else {
    destSet_ = std::make_unique<T1ItemDestSetController>(NewDestController(factory, type.DestType));
    itemMap_ = std::make_unique<TNullItemMapController>();
  }
  // The field map and preview are real only for a destination type of exactly "Table"; other types
  // get null controllers, so the binding calls below can be made without checks.
  if (type.DestType == "Table") {
    fieldMap_ = std::make_unique<TTableFieldMapController>();
    preview_ = std::make_unique<TGridPreviewController>();
  } else {
    fieldMap_ = std::make_unique<TNullFieldMapController>();
    preview_ = std::make_unique<TNullPreviewController>();
  }
  rowsSelect_ = std::make_unique<TConvertRowsSelectController>();
  if (type.IsOneToOne()) {
    convert_ = std::make_unique<TConvertSessionExecuteController>();
  } else {
    convert_ = std::make_unique<TNItemConvertSessionExecuteController>();
  }
  misc_ = std::make_unique<TConvertMiscController>();
  // This list fixes the order the form mapper uses for every load, save and validation.
  for (TDataConvertController* c : std::initializer_list<TDataConvertController*>{
           sourceSet_.get(), destSet_.get(), itemMap_.get(), fieldMap_.get(), preview_.get(),
           rowsSelect_.get(), convert_.get(), misc_.get()}) {
    mapper_.Add(c);
  }

  TSourceOptions& source = session.SourceSet().SourceOptions();
  // dynamic_cast yields null when the destination options are not table options, and the field map
  // and preview then receive that null.
  auto* dest = dynamic_cast<TTableDestOptions*>(&session.DestSet().DestOptions());
  sourceSet_->SetOptions(&session.SourceSet());
  destSet_->SetOptions(&session.DestSet());
  destSet_->SetSourceSet(&session.SourceSet());
  itemMap_->SetOptions(&session.ItemMap());
  fieldMap_->SetSourceOptions(&source);
  fieldMap_->SetDestOptions(dest);
  preview_->SetSourceOptions(&source);
  preview_->SetDestOptions(dest);
  rowsSelect_->SetOptions(&session.RowsSelect());
  misc_->SetOptions(&session.Misc());
  convert_->SetSession(&session);

  // The lambdas capture this; the configuration owns these controllers, so a callback cannot
  // outlive it.
  sourceSet_->OnChange = [this] { SourceSetChanged(); };
  destSet_->OnChange = [this] { DestSetChanged(); };
  fieldMap_->OnChange = [this] { FieldMapChanged(); };

  // Each controller is attached to its own area of the package; every package member must already
  // be set, since get() is passed on unchecked.
  sourceSet_->InitUI(package.SourceArea.get());
  destSet_->InitUI(package.DestArea.get());
  itemMap_->InitUI(package.ItemMap.get());
  fieldMap_->InitUI(package.FieldMap.get());
  preview_->InitUI(package.Preview.get());
  rowsSelect_->InitUI(package.RowsSelect.get());
  convert_->InitUI(package.Convert.get());
  misc_->InitUI(package.Misc.get());
}

TConvertSessionViewConfiguration::~TConvertSessionViewConfiguration() = default;

// Fans a source change out to each area that depends on the source: destination choice, item map,
// field map and preview.
void TConvertSessionViewConfiguration::SourceSetChanged() {
  destSet_->SourceSetChanged();
  itemMap_->SourceSetChanged();
  fieldMap_->SourceChanged();
  preview_->SourceChanged();
}

void TConvertSessionViewConfiguration::DestSetChanged() {
  itemMap_->DestSetChanged();
  fieldMap_->DestChanged();
}

void TConvertSessionViewConfiguration::FieldMapChanged() { preview_->FieldMapChanged(); }

}  // namespace corvane
