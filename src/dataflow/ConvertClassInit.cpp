// Conversion class registration.
#include "dataflow/ConvertClassInit.h"

#include "app/RttiUtil.h"
#include "dataflow/DateFormatParser.h"
#include "dataflow/OracleWriter.h"
#include "dataflow/SqliteWriter.h"

namespace corvane {

void RegisterOracleConvertClasses() {
  TRttiUtil::RegisterClass<TOracleWriter>(QualifiedClassName("OracleWriter"));
  TRttiUtil::RegisterClass<TOracleDateFormatParser>(DateFormatParserClassName("Oracle"));
}

void RegisterSqliteConvertClasses() {
  TRttiUtil::RegisterClass<TSqliteWriter>(QualifiedClassName("SqliteWriter"));
  TRttiUtil::RegisterClass<TSqliteDateFormatParser>(DateFormatParserClassName("Sqlite"));
}

}  // namespace corvane
