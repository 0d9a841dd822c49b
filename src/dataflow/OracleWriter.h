// TOracleWriter: the writer of the Oracle destination, created by its composed
// class name ("UOracleWriter.TOracleWriter"). It writes one statement per row.
#pragma once

#include "dataflow/UniDBWriter.h"

namespace corvane {

class TOracleWriter : public TUniDBWriter {
 public:
  std::string ClassName() const override { return "TOracleWriter"; }

 protected:
  std::unique_ptr<TDBWriteExecutor> NewExecutor() override;
};

}  // namespace corvane
