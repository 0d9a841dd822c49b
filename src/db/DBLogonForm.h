// What the logon machinery needs of a logon dialog. The dialogs themselves
// are part of the user interface; a logon creates its kind's dialog by
// composed class name (role "LogonForm") only when it is first asked for, so
// the core runs without any user interface.
#pragma once

#include <string>

#include "app/Object.h"

namespace corvane {

class TConnection;
class TDBLogonOption;
class TSSHTunnel;

class TDBLogonForm : public TObject {
 public:
  std::string ClassName() const override { return "TDBLogonForm"; }

  // Neither is owned; both live as long as the logon that owns the dialog.
  virtual void SetSSHTunnel(TSSHTunnel* tunnel) = 0;
  virtual void SetLogonOption(TDBLogonOption* option) = 0;
  // The connection the dialog connects (bound each time the dialog is fetched).
  virtual void SetConnection(TConnection* connection) = 0;
};

}  // namespace corvane
