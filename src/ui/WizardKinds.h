// The session kinds the main window and the start dialog offer, in menu
// order, and the one place that says which wizard opens a kind. A kind
// without a wizard maker is listed (its files still run from the command
// line) but cannot be opened in a wizard yet.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MruList.h"

namespace corvane {

class TConvertWizard;

struct TWizardKind {
  std::string ConvertType;     // "TableToTable"
  std::string Caption;         // "Table To Table": the wizard command
  std::string StartCaption;    // "Import From Table": the start dialog's entry
  std::string OpenFilter;      // the open dialog's filter, "text|pattern"
  std::string DefaultExt;      // "uld"
};

// Table To Table, Query To Table, Tables To Tables, Similar Tables To 1 Table.
const std::vector<TWizardKind>& WizardKinds();
// The kind of a conversion type; null when there is none.
const TWizardKind* FindWizardKind(const std::string& convertType);

// The recent-file list of the conversion type's session kind (the session
// object factory's file setting).
TMruList RecentSessions(const std::string& convertType);

using TWizardMaker = std::function<std::unique_ptr<TConvertWizard>(QWidget* parent)>;
// Whether a wizard can be made for the conversion type.
bool HasWizard(const std::string& convertType);
// "... cannot be opened in a wizard yet; ..." for a type without a wizard.
std::string NoWizardMessage(const std::string& convertType);
// A new wizard for the conversion type. Throws ECorvaneError saying that the
// kind cannot be opened in a wizard yet when it has none.
std::unique_ptr<TConvertWizard> NewWizard(const std::string& convertType, QWidget* parent);

}  // namespace corvane
