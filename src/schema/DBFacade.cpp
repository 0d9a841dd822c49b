// The main window's database facade.
#include "schema/DBFacade.h"

#include "db/DBLogon.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

bool TDBFacade::Logoff() {
  // With no factory there is nothing to close, which counts as logged off.
  if (factory_ == nullptr) return true;
  factory_->GetDBLogon().Logoff();
  // Success is judged by asking the logon afterwards rather than by the Logoff call itself.
  return !factory_->GetDBLogon().IsConnected();
}

bool TDBFacade::IsConnected() const {
  return factory_ != nullptr && factory_->GetDBLogon().IsConnected();
}

std::string TDBFacade::GetDatabaseDescription() const {
  // Without a factory the description is empty.
  return factory_ == nullptr ? std::string() : factory_->GetDictionary().GetDatabaseDescription();
}

}  // namespace corvane
