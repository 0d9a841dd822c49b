/*
 * Maps each conversion type to its menu entry and, in a separate table, to a maker that builds its
 * wizard; both tables are function-local statics built on first use. NewWizard looks the type up
 * among the makers, and a type without one throws the same text that NoWizardMessage returns, so a
 * caller can test HasWizard first and show the message without an exception. RecentSessions takes
 * its registry sub-key from the session object factory's file setting.
 */
#include "ui/WizardKinds.h"

#include <map>

#include "app/Config.h"
#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "model/ConvertSessionObjectFactory.h"
#include "ui/ConvertWizard.h"
#include "ui/NTo1Wizard.h"
#include "ui/NToNWizard.h"

namespace corvane {

namespace {

template <class TWizard>
TWizardMaker Maker(const std::string& convertType) {
  // The type is captured by value, so each call of the maker passes it to the new wizard's
  // constructor.
  return [convertType](QWidget* parent) -> std::unique_ptr<TConvertWizard> {
    return std::make_unique<TWizard>(convertType, parent);
  };
}

// Conversion type to wizard: one line per kind.
const std::map<std::string, TWizardMaker>& WizardMakers() {
  // Table-to-table and query-to-table share one wizard class and are told apart only by the type
  // string they pass in.
  static const std::map<std::string, TWizardMaker> makers = {
      {"TableToTable", Maker<T1To1Wizard>("TableToTable")},
      {"QueryToTable", Maker<T1To1Wizard>("QueryToTable")},
      {"TableSetToTableSet", Maker<TNToNWizard>("TableSetToTableSet")},
      {"TableSetToTable", Maker<TNTo1Wizard>("TableSetToTable")},
  };
  return makers;
}

}  // namespace

const std::vector<TWizardKind>& WizardKinds() {
  static const std::vector<TWizardKind> kinds = {
      {"TableToTable", "Table To Table", "Import From Table", "Import Table Session File (*.uld)|*.uld", "uld"},
      {"QueryToTable", "Query To Table", "Import From Query", "Import Qeury Session File (*.ulq)|*.ulq", "ulq"},
      {"TableSetToTableSet", "Tables To Tables", "Import All Tables",
       "Import All Tables Session File (*.ula)|*.ula", "ula"},
      {"TableSetToTable", "Similar Tables To 1 Table", "Import Similar Tables",
       "Import Similar Tables Session File (*.uls)|*.uls", "uls"},
  };
  return kinds;
}

const TWizardKind* FindWizardKind(const std::string& convertType) {
  for (const TWizardKind& kind : WizardKinds()) {
    // Linear search in menu order; the first entry with an equal type is returned.
    if (kind.ConvertType == convertType) return &kind;
  }
  return nullptr;
}

TMruList RecentSessions(const std::string& convertType) {
  std::string subKey;
  // When the global factory is not the conversion kind, the sub-key stays empty and the list path
  // ends in a bare backslash after the product key.
  if (auto* factory = dynamic_cast<TConvertSessionObjectFactory*>(SessionObjectFactory)) {
    subKey = factory->GetSessionFileSetting(convertType).RegistrySubKey;
  }
  return TMruList(std::string(kProductRegistryKey) + "\\" + subKey);
}

bool HasWizard(const std::string& convertType) { return WizardMakers().count(convertType) != 0; }

std::string NoWizardMessage(const std::string& convertType) {
  const TWizardKind* kind = FindWizardKind(convertType);
  // "QueryToTable" gives "\"Query To Table\" sessions cannot be opened..."; a type with no kind,
  // such as "Xyz", gives "Sessions of kind \"Xyz\" cannot be opened...".
  std::string name = kind != nullptr ? "\"" + kind->Caption + "\" sessions" : "Sessions of kind \"" + convertType + "\"";
  return name + " cannot be opened in a wizard yet; run the session file from the command line: "
                "corvane session=FILE logfile=LOG";
}

std::unique_ptr<TConvertWizard> NewWizard(const std::string& convertType, QWidget* parent) {
  auto it = WizardMakers().find(convertType);
  if (it == WizardMakers().end()) throw ECorvaneError(NoWizardMessage(convertType));
  return it->second(parent);
}

}  // namespace corvane
