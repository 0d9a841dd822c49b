// TDBConvertObjectFactory.
#include "dataflow/DBConvertObjectFactory.h"

#include "app/Config.h"
#include "app/Errors.h"
#include "app/RttiUtil.h"
#include "dataflow/DateFormatParser.h"
#include "dataflow/UniDBReader.h"
#include "dataflow/UniDBWriter.h"
#include "db/access/Connection.h"

namespace corvane {

std::string TDBConvertObjectFactory::DBType() const {
  return connection_ ? NormalizeDBType(connection_->ProviderName()) : "";
}

TConnection& TDBConvertObjectFactory::RequireConnection() const {
  if (!connection_) throw EConfigError("TDBConvertObjectFactory: no connection.");
  return *connection_;
}

std::unique_ptr<TDataReader> TDBConvertObjectFactory::NewDataReader() const {
  TConnection& connection = RequireConnection();
  const int fetchRows = ReaderFetchRows(AppConfig().ReadBuffer);
  if (DBType() == "DB2") {
    auto reader = CreateObjectAs<TUniDBReader>(QualifiedClassName("DB2Reader"), "TUniDBReader");
    reader->SetConnection(&connection);
    reader->SetFetchRows(fetchRows);
    return reader;
  }
  auto reader = std::make_unique<TUniDBReader>();
  reader->SetConnection(&connection);
  reader->SetFetchRows(fetchRows);
  return reader;
}

std::unique_ptr<TUniDBWriter> TDBConvertObjectFactory::NewDataWriter() const {
  TConnection& connection = RequireConnection();
  auto writer = CreateObjectAs<TUniDBWriter>(QualifiedClassName(DBType() + "Writer"), "TUniDBWriter");
  writer->SetConnection(&connection);
  writer->SetCommitSeconds(AppConfig().CommitSeconds);
  return writer;
}

std::unique_ptr<TDateFormatParser> TDBConvertObjectFactory::NewDateFormatParser(
    const std::string& kind) {
  return CreateObjectAs<TDateFormatParser>(QualifiedClassName(kind + "DateFormatParser"),
                                           "TDateFormatParser");
}

}  // namespace corvane
