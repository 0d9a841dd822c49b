// TDataConvertModel.
#include "model/DataConvertModel.h"

#include <typeinfo>

#include "app/Errors.h"

namespace corvane {

void TDataConvertModel::Describe(std::string& text) { text = "DataConvertModel class " + ClassName(); }

// This calls the virtual overload, so the lines a subclass adds are included.
std::string TDataConvertModel::Describe() {
  std::string text;
  Describe(text);
  return text;
}

void TDataConvertModel::CheckSameClass(const TDataConvertModel& self,
                                       const TDataConvertModel& other) {
  // typeid on the references compares the dynamic classes, so a subclass compared with its own
  // base fails too.
  if (typeid(self) != typeid(other)) {
    throw ECorvaneError(self.ClassName() + ".SameAs: cannot compare with " + other.ClassName());
  }
}

}  // namespace corvane
