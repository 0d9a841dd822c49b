// TFileWriter: the base of writers that produce a text file instead of
// database rows (the SQL script writer, the delimited text writer of the
// rejected-row file). It holds the file name, with the date macros #yyyy#,
// #mm#, #dd#, #hh#, #mi# and #ss# replaced, the encoding name and the columns.
#pragma once

#include <string>
#include <string_view>

#include "app/Platform.h"
#include "dataflow/DataWriter.h"
#include "dataflow/TableStruct.h"

namespace corvane {

class TFileWriter : public TDataWriter {
 public:
  std::string ClassName() const override { return "TFileWriter"; }

  // Keeps the name and resolves its date macros with the current time.
  void SetFileName(const std::string& name);
  const std::string& RawFileName() const { return raw_file_name_; }
  const std::string& FileName() const { return file_name_; }
  void SetEncoding(const std::string& encoding) { encoding_ = encoding; }
  const std::string& Encoding() const { return encoding_; }

  const TStringList& FieldNames() const override { return field_names_; }
  void SetFieldNames(const TStringList& names) { field_names_ = names; }
  // "To File: " + the resolved file name.
  std::string TargetDescription() const override { return "To File: " + file_name_; }
  // Takes the source table name, its selected columns and their types.
  void InitBySourceTableStruct(const TTableStruct& source) override;

  const std::string& SourceTableName() const { return source_table_name_; }
  const TStringList& SourceFieldNames() const { return source_field_names_; }
  const TFieldDataTypeMap& SourceFieldTypes() const { return source_field_types_; }

 protected:
  TStringList field_names_;

 private:
  std::string raw_file_name_;
  std::string file_name_;
  std::string encoding_;
  std::string source_table_name_;
  TStringList source_field_names_;
  TFieldDataTypeMap source_field_types_;
};

// name with every "#yyyy#", "#mm#", "#dd#", "#hh#", "#mi#" and "#ss#" (any
// letter case) replaced by the year (4 digits), month, day, hour (24-hour),
// minute and second (2 digits each) of t.
std::string ResolveDateMacros(std::string_view name, const TLocalTime& t);

}  // namespace corvane
