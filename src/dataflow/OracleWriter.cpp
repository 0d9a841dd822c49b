// TOracleWriter.
#include "dataflow/OracleWriter.h"

namespace corvane {

// The executor decides how rows reach the server; here TOneByOneExecutor.
std::unique_ptr<TDBWriteExecutor> TOracleWriter::NewExecutor() { return std::make_unique<TOneByOneExecutor>(); }

}  // namespace corvane
