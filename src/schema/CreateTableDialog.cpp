// The installed create-table dialog factory.
#include "schema/CreateTableDialog.h"

#include "app/Errors.h"

namespace corvane {

namespace {

// A function-local static is built on first use and shared by every call, whatever the order of
// static initialization.
TCreateTableDialogFactory& Factory() {
  static TCreateTableDialogFactory factory;
  return factory;
}

}  // namespace

void SetCreateTableDialogFactory(TCreateTableDialogFactory factory) {
  Factory() = std::move(factory);
}

std::unique_ptr<ICreateTableDialog> NewCreateTableDialog() {
  // An empty std::function means no factory was installed.
  if (!Factory()) throw ECorvaneError("The create-table dialog is not available");
  return Factory()();
}

}  // namespace corvane
