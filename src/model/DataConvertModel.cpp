// TDataConvertModel.
#include "model/DataConvertModel.h"

#include <filesystem>
#include <typeinfo>

#include "app/Errors.h"

namespace corvane {

void TDataConvertModel::Describe(std::string& text) { text = "DataConvertModel class " + ClassName(); }

std::string TDataConvertModel::Describe() {
  std::string text;
  Describe(text);
  return text;
}

void TDataConvertModel::CheckSameClass(const TDataConvertModel& self,
                                       const TDataConvertModel& other) {
  if (typeid(self) != typeid(other)) {
    throw ECorvaneError(self.ClassName() + ".SameAs: cannot compare with " + other.ClassName());
  }
}

std::string ExpandSessionFileName(const std::string& fileName) {
  if (fileName.empty()) return fileName;
  std::error_code ec;
  auto path = std::filesystem::absolute(fileName, ec);
  return ec ? fileName : path.lexically_normal().string();
}

}  // namespace corvane
