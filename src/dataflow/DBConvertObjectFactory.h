// TDBConvertObjectFactory: one per database side. It makes the side's row
// readers and writers, bound to the side's connection, and the date format
// parser of a database kind, all by composed class name where the kind has
// classes of its own.
#pragma once

#include <memory>
#include <string>

namespace corvane {

class TConnection;
class TDataReader;
class TDateFormatParser;
class TUniDBWriter;

class TDBConvertObjectFactory {
 public:
  explicit TDBConvertObjectFactory(TConnection* connection = nullptr) : connection_(connection) {}

  // The side's connection (not owned); it may be reopened by logons.
  void SetConnection(TConnection* connection) { connection_ = connection; }
  TConnection* Connection() const { return connection_; }
  // NormalizeDBType of the connection's provider name; "" without one.
  std::string DBType() const;

  // A reader on the connection fetching ReaderFetchRows(ReadBuffer) rows at
  // a time: the kind's own reader class for "DB2", the database reader for
  // every other kind.
  std::unique_ptr<TDataReader> NewDataReader() const;
  // The kind's writer ("USqliteWriter.TSqliteWriter"), bound to the
  // connection, committing no more often than CommitSeconds allows. "Cast Error: ..." when that class is no database writer.
  std::unique_ptr<TUniDBWriter> NewDataWriter() const;
  // The date format parser of a kind ("U<kind>DateFormatParser.T<kind>
  // DateFormatParser").
  static std::unique_ptr<TDateFormatParser> NewDateFormatParser(const std::string& kind);

 private:
  TConnection& RequireConnection() const;

  TConnection* connection_;
};

}  // namespace corvane
