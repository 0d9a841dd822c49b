// TDestTableOptions: the destination table of a one-table destination, how
// rows are written into it (load type and update key), and the optional SQL
// script file written instead of the database.
#pragma once

#include <string>

#include "model/DataConvertModel.h"

namespace corvane {

class TDestTableOptions : public TDataConvertModel {
 public:
  std::string ClassName() const override { return "TDestTableOptions"; }

  // The load type codes of the file: 0 "Append", 1 "Replace", 2 "Update",
  // 3 "Upsert"; -1 for any other text.
  static int LoadTypeCode(const std::string& loadType);

  std::string DestSchema;  // copy of the schema model's
  std::string DestTable;
  std::string LoadType;  // "Append", "Replace", "Update", "Upsert"
  std::string UpdateKey;
  std::string SaveToSqlFile;  // empty: write into the database
  std::string SqlToSqlEncoding;

  // DestTable, LoadType as its code, UpdateKey (only for "Update" and
  // "Upsert"), SaveToSqlFile, SqlToSqlEncoding. A load type that is empty or
  // unknown is saved as "Append" and becomes "Append".
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // A missing LoadType reads as "Append"; a code outside 0..3 leaves the load
  // type as it was.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  // Table name, load type, update key, SQL file and encoding.
  bool SameAs(const TDataConvertModel& other) const override;
};

}  // namespace corvane
