// Root of the classes that are created by name through the class registry.
// ClassName() gives the name used in registry keys and cast error texts.
#pragma once

#include <string>

namespace corvane {

class TObject {
 public:
  virtual ~TObject() = default;
  virtual std::string ClassName() const { return "TObject"; }
};

}  // namespace corvane
