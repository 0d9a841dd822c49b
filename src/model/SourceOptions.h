// TSourceOptions: one source item of a session: its columns, the user's
// column selection (positions and names in mapping order), up to 10 preview
// rows, the row reader and the field structure. Table and query sources
// derive from it; the engine calls PrepareConvert and then takes DataReader.
//
// Column lists, preview rows and the structure are derived state, rebuilt by
// Refresh and PrepareConvert and never saved. The selection survives Refresh.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dataflow/DateFormatDetector.h"
#include "model/DataConvertModel.h"
#include "schema/DestTableCreator.h"

namespace corvane {

class TDataReader;
class TDBReader;
class TPartColumnDataReaderAdapter;
class TTableStruct;

inline constexpr const char* kSetType1To1 = "SetType1To1";
inline constexpr const char* kSetTypeNTo1 = "SetTypeNTo1";
inline constexpr const char* kSetTypeNToN = "SetTypeNToN";

class TSourceOptions : public TDataConvertModel {
 public:
  // Rows Refresh reads for the preview.
  static constexpr int kPreviewRows = 10;

  TSourceOptions();
  ~TSourceOptions() override;
  std::string ClassName() const override { return "TSourceOptions"; }

  std::string SetType = kSetType1To1;
  std::string ItemName;
  std::string ItemCaption;
  // The column mapping was set explicitly on the field-map page.
  bool MapColumns = false;
  // 0-based positions in ColumnNames, in mapping order, and their names.
  std::vector<int> SelectedColumnIndexes;
  std::vector<std::string> SelectedColumnNames;
  std::vector<std::string> ColumnNames;
  TSampleRows PreviewRows;

  // The reader of this source, made on first use through the source
  // database's convert object factory.
  TDataReader& Reader();
  TTableStruct& TableStructure() const { return *tableStructure_; }

  // Columns, SelectedColumnNames, MapColumns.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  // Same positions, names and MapColumns.
  bool SameAs(const TDataConvertModel& other) const override;
  // Column names and preview rows from the first rows of the source. Nothing
  // without a source database. The reader's statement is the full one again
  // afterwards.
  void Refresh() override;
  // The base text, CR LF, "Source:" and the description.
  void Describe(std::string& text) override;
  using TDataConvertModel::Describe;

  // Refresh, then a selection pointing past the last column is dropped, an
  // empty selection becomes every column, the structure is filled and the
  // reader set up for the selection.
  void PrepareConvert();
  // The Refresh just done serves the next PrepareConvert, which then reads
  // no preview again (a run that refreshed the item while selecting it).
  void KeepRefreshForConvert() { refreshKept_ = true; }
  // The reader to convert from: the reader itself when it reads exactly the
  // selected columns, else a column-subset view of it.
  virtual TDataReader& DataReader();
  virtual void PrepareReader() {}
  virtual void PrepareReaderForAll() { PrepareReader(); }
  // What a run needs of Refresh (the column names, and the columns as the
  // sample read would describe them) from what the source's dictionary read
  // ahead for the run, without asking the database; no preview rows. False
  // when the dictionary cannot tell: the run refreshes as usual.
  virtual bool RefreshFromDictionary() { return false; }
  virtual void FillTableStructure() {}
  // Drops the whole selection when one position is outside the columns.
  void ValidateSelection();
  virtual bool SelectionByName() const { return true; }
  virtual void BeforePrepare() {}
  // Position of a column by name (exact first, then ignoring case); -1.
  int IndexOfColumn(const std::string& name) const;
  virtual void RefreshTableStructure() { FillTableStructure(); }
  virtual std::string GetDescription() { return ""; }
  virtual std::string GetItemName() const { return ItemName; }
  virtual void SetItemName(const std::string& name) {}
  virtual std::string BuildSelectSql() { return ""; }

  void SelectAllColumns();
  void AddSelectedColumn(int position, const std::string& name);
  void ClearSelection();
  bool IsColumnSelected(int position) const;
  // Index of the position within the selection; -1.
  int SelectedColumnPosition(int position) const;
  // The column names at the selected positions, in mapping order.
  std::vector<std::string> SelectedNames() const;

  // What table creation needs to know about this source.
  virtual bool IsQuerySource() const { return false; }
  virtual std::string SourceSchemaName() const { return ""; }
  virtual std::string SourceTableName() const { return ""; }
  // The result columns as "name=ftXxx", after filling the structure.
  TStringList PrepareFieldDataTypeNames();

 protected:
  // The reader as a database reader (EConfigError when it is another kind).
  TDBReader& DBReader();
  // The field data types of the structure, one "name=ftXxx" per line.
  std::string FieldDataTypeLines() const;

  std::unique_ptr<TTableStruct> tableStructure_;

 private:
  // True when the selection is every column in source order.
  bool AllColumnsSelected() const;

  std::unique_ptr<TDataReader> reader_;
  std::unique_ptr<TPartColumnDataReaderAdapter> columnAdapter_;
  bool refreshKept_ = false;
};

// A source options object as the destination table creator sees it.
class TSourceTableCreationInfo : public ICreateTableSource {
 public:
  explicit TSourceTableCreationInfo(TSourceOptions& source) : source_(source) {}
  bool IsQuerySource() const override { return source_.IsQuerySource(); }
  std::string SourceDBType() const override;
  std::string SourceSchemaName() const override { return source_.SourceSchemaName(); }
  std::string SourceTableName() const override { return source_.SourceTableName(); }
  std::string ItemName() const override { return source_.ItemName; }
  TStringList PrepareFieldDataTypeNames() override { return source_.PrepareFieldDataTypeNames(); }

 private:
  TSourceOptions& source_;
};

}  // namespace corvane
