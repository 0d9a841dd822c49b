// TDataWriter.
#include "dataflow/DataWriter.h"

namespace corvane {

// An empty TargetDescription leaves " Desc: " ending the text.
std::string TDataWriter::Describe() const {
  return "DataWriter class " + ClassName() + "\r\n" + " Desc: " + TargetDescription();
}

}  // namespace corvane
