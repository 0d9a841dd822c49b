// TFilterDataReader.
#include "dataflow/FilterDataReader.h"

namespace corvane {

// ClassName is virtual, so subclasses appear under their own name here.
std::string TFilterDataReader::Describe() const {
  return "FilterDataReader class " + ClassName() + "\r\n" + " " + inner_->Describe();
}

}  // namespace corvane
