// Session-side access to the two database factories.
#include "model/SessionDatabases.h"

#include "app/GlobalStores.h"
#include "db/DBLogon.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

namespace {

// Gives option models the process-wide source and destination database factories. Each is offered
// either as installed or only when its logon reports a connection, together with the side's
// database type name, which is empty without a factory.
TDBObjectFactory* IfConnected(TDBObjectFactory* factory) {
  // A null factory yields null before its logon is asked.
  return factory && factory->GetDBLogon().IsConnected() ? factory : nullptr;
}

}  // namespace

TDBObjectFactory* SourceDatabase() { return SourceDBObjectFactory; }
TDBObjectFactory* DestDatabase() { return DestDBObjectFactory; }
TDBObjectFactory* ConnectedSourceDatabase() { return IfConnected(SourceDBObjectFactory); }
TDBObjectFactory* ConnectedDestDatabase() { return IfConnected(DestDBObjectFactory); }
std::string SourceDBType() { return SourceDBObjectFactory ? SourceDBObjectFactory->GetDBType() : ""; }
std::string DestDBType() { return DestDBObjectFactory ? DestDBObjectFactory->GetDBType() : ""; }

}  // namespace corvane
