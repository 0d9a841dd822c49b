// TSqliteWriter.
#include "dataflow/SqliteWriter.h"

namespace corvane {

// Each row runs as its own statement through a one-by-one executor.
std::unique_ptr<TDBWriteExecutor> TSqliteWriter::NewExecutor() { return std::make_unique<TOneByOneExecutor>(); }

}  // namespace corvane
