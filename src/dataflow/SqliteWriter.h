// TSqliteWriter: the writer of the SQLite destination, created by its composed
// class name ("USqliteWriter.TSqliteWriter"). It writes one statement per row.
#pragma once

#include "dataflow/UniDBWriter.h"

namespace corvane {

class TSqliteWriter : public TUniDBWriter {
 public:
  std::string ClassName() const override { return "TSqliteWriter"; }

 protected:
  std::unique_ptr<TDBWriteExecutor> NewExecutor() override;
};

}  // namespace corvane
