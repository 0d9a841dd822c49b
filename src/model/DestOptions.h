// TDestOptions: one destination item: the mapped destination field list (in
// mapping order, position i fed by the i-th selected source column) with the
// date or number format and the NULLIF text of each field, the writer of the
// current item, and the item flags a many-to-one map sets before each item.
#pragma once

#include <memory>
#include <string>

#include "app/StringList.h"
#include "model/DataConvertModel.h"

namespace corvane {

class TDataWriter;

class TDestOptions : public TDataConvertModel {
 public:
  TDestOptions();
  ~TDestOptions() override;
  std::string ClassName() const override { return "TDestOptions"; }

  TStringList FieldNames;
  TStringList FieldFormats;  // field = format ("auto detect": let the writer detect it)
  TStringList FieldNullIfs;  // field = the text that stands for NULL
  // Names whose field-map flag is set. The flag has no effect: lookups in
  // this list never match.
  TStringList FieldFlags;
  bool InSetMode = false;
  bool IsFirstItem = false;
  bool IsLastItem = false;

  // The writer of the current item (owned by the subclass), after
  // PrepareWriter.
  TDataWriter* DataWriter() const { return dataWriter_; }

  // Whether the field is a date or time field of the destination.
  virtual bool IsDateField(const std::string& name) const { return false; }
  // A field from the field-map page: the format is kept only for date and
  // time fields, the NULLIF text only when not empty.
  void AddDestField(const std::string& name, const std::string& format, const std::string& nullIf,
                    bool flag);
  void ClearDestFields();
  std::string FieldName(int i) const;
  std::string FieldFormat(int i) const;
  std::string FieldNullIf(int i) const;
  bool FieldFlag(int i) const { return false; }

  // Same field names, formats and NULLIF texts.
  bool SameAs(const TDataConvertModel& other) const override;

  // Refresh, then PrepareWriter.
  void PrepareConvert();
  // The Refresh just done serves the next PrepareConvert, which then reads
  // the destination's structure again only if the item changed since (a run
  // that refreshed the item while selecting it).
  void KeepRefreshForConvert() { refreshKept_ = true; }
  virtual void PrepareWriter() = 0;
  virtual bool CopiesData() const { return true; }
  virtual std::string GetDescription() = 0;
  virtual std::string GetItemName() const = 0;
  // FieldNames becomes every field of the destination table.
  virtual void SelectAllDestFields() = 0;

 protected:
  // PrepareConvert's refresh; `kept`: KeepRefreshForConvert came after the
  // last Refresh.
  virtual void RefreshForConvert(bool kept) { Refresh(); }

  TDataWriter* dataWriter_ = nullptr;
  bool refreshKept_ = false;
};

}  // namespace corvane
