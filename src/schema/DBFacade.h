// The main window's view of one database: log off, connected state and the
// description shown in its status line.
#pragma once

#include <string>

namespace corvane {

class TDBObjectFactory;

class TDBFacade {
 public:
  // Not owned.
  void SetFactory(TDBObjectFactory* factory) { factory_ = factory; }
  TDBObjectFactory* Factory() const { return factory_; }
  // True when the connection is closed afterwards.
  bool Logoff();
  bool IsConnected() const;
  std::string GetDatabaseDescription() const;

 private:
  TDBObjectFactory* factory_ = nullptr;
};

}  // namespace corvane
