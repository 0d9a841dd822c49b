// Where the option models reach the connected databases: the process-wide
// database object factories of the source and destination sides. A side
// without a factory has nothing to re-derive from; models then keep their
// derived state (column lists, table lists, structures) empty.
#pragma once

#include <string>

namespace corvane {

class TDBObjectFactory;
class TDBDictionary;

// The side's factory, or null when none is installed.
TDBObjectFactory* SourceDatabase();
TDBObjectFactory* DestDatabase();
// The side's factory when it is installed and connected, else null.
TDBObjectFactory* ConnectedSourceDatabase();
TDBObjectFactory* ConnectedDestDatabase();
// The side's database kind ("Oracle", "Sqlite"); "" without a factory.
std::string SourceDBType();
std::string DestDBType();

}  // namespace corvane
