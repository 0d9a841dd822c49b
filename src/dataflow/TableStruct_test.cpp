// The working table structure: parser choice by database kind, Clear, data
// type lists, and the three sample readers.
#include "dataflow/TableStruct.h"

#include <gtest/gtest.h>

#include "app/Errors.h"
#include "dataflow/DateFormatParser.h"
#include "dataflow/NumberFormatParser.h"

namespace corvane {
namespace {

class TableStructTest : public ::testing::Test {
 protected:
  void SetUp() override { RegisterDateFormatParserClasses(); }
};

std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ECorvaneError& e) {
    return e.what();
  }
  return "";
}

TEST_F(TableStructTest, ParserFollowsTheDatabaseKind) {
  TTableStruct t;
  EXPECT_EQ(t.DBType(), "");
  EXPECT_EQ(t.DateFormatParser().ClassName(), "TDateFormatParser");
  t.SetDBType("Sqlite");
  EXPECT_EQ(t.DateFormatParser().ClassName(), "TSqliteDateFormatParser");
  TDateFormatParser* before = &t.DateFormatParser();
  t.SetDBType("Sqlite");
  EXPECT_EQ(&t.DateFormatParser(), before) << "the same kind keeps the parser";
  t.SetDBType("Oracle");
  EXPECT_EQ(t.DateFormatParser().ClassName(), "TOracleDateFormatParser");
  EXPECT_EQ(ErrorOf([&] { t.SetDBType("Nope"); }),
            "Can not find class type: UNopeDateFormatParser.TNopeDateFormatParser");
  EXPECT_EQ(t.DBType(), "Oracle") << "a kind without parser changes nothing";
  t.SetDBType("");
  EXPECT_EQ(t.DateFormatParser().ClassName(), "TDateFormatParser");
}

TEST_F(TableStructTest, ClearKeepsKindAndParser) {
  TTableStruct t;
  t.SetDBType("Sqlite");
  TDateFormatParser* parser = &t.DateFormatParser();
  t.SchemaName = "S";
  t.TableName = "T";
  t.UpdateKey = "ID";
  t.LoadType = "Upsert";
  t.AllFieldNames.Add("ID");
  t.SelectedFields.Add("ID");
  t.FieldDBTypes.SetValue("ID", "integer");
  t.FieldDataTypes.Set("ID", ftInteger);
  t.FieldFormats.SetValue("ID", "auto detect");
  t.FieldNullIfs.SetValue("ID", "-");
  t.NumericFields.Add("ID");
  t.Clear();
  EXPECT_EQ(t.LoadType, "Replace");
  EXPECT_EQ(t.SchemaName + t.TableName + t.UpdateKey, "");
  EXPECT_TRUE(t.AllFieldNames.Empty() && t.SelectedFields.Empty() && t.FieldDBTypes.Empty() &&
              t.FieldDataTypes.Empty() && t.FieldFormats.Empty() && t.FieldNullIfs.Empty() &&
              t.NumericFields.Empty());
  EXPECT_EQ(t.DBType(), "Sqlite");
  EXPECT_EQ(&t.DateFormatParser(), parser);
}

TEST_F(TableStructTest, DataTypeNamesAndDateFields) {
  TTableStruct t;
  t.FieldDataTypes.Set("B", ftDateTime);
  t.FieldDataTypes.Set("A", ftString);
  t.SetSelectedFields(TStringList{"a", "B"});
  EXPECT_EQ(t.GetFieldDataTypeNames().Text("|"), "a=ftString|B=ftDateTime");
  EXPECT_TRUE(t.IsDateTimeField("b"));
  EXPECT_FALSE(t.IsDateTimeField("A"));
  EXPECT_THROW(t.IsDateTimeField("C"), ENotFound);
  t.SelectedFields.Add("C");
  EXPECT_THROW(t.GetFieldDataTypeNames(), ENotFound);

  EXPECT_FALSE(t.HasAutoDetectFormats());
  t.FieldFormats.SetValue("B", "yyyy-mm-dd");
  EXPECT_FALSE(t.HasAutoDetectFormats());
  t.FieldFormats.SetValue("A", "Auto Detect");
  EXPECT_TRUE(t.HasAutoDetectFormats());
}

TEST_F(TableStructTest, ReadSourceSampleDetectsAutoDetectColumnsOnly) {
  TTableStruct t;
  t.SetDBType("Sqlite");
  t.SetSelectedFields(TStringList{"Id", "Born", "Hired"});
  t.FieldFormats.SetValue("Born", "auto detect");
  t.FieldFormats.SetValue("Hired", "dd/mm/yyyy");
  const TSampleRows samples = {{"1", "2020-01-05", "05/01/2020"}, {"2", "N/A", "06/01/2020"}};
  t.ReadSourceSample(samples);
  EXPECT_EQ(t.FieldFormats.Value("Born"), "yyyy-mm-dd");
  EXPECT_EQ(t.FieldFormats.Value("Hired"), "dd/mm/yyyy");

  t.SetSelectedFields(TStringList{"Id", "Born", "Hired", "Left"});
  t.FieldFormats.SetValue("Left", "AUTO DETECT");
  EXPECT_EQ(ErrorOf([&] { t.ReadSourceSample(samples); }),
            "TTableStruct.ReadSourceSample, FieldName: Left FieldIndex: 3 >  Source Column Count: 3 - 1");
}

TEST_F(TableStructTest, ReadSourceSampleForToFile) {
  TTableStruct t;
  t.SetDBType("Sqlite");
  t.SetSelectedFields(TStringList{"Born", "Amount", "Month", "Serial", "Name", "Blank"});
  t.FieldFormats.SetValue("Stale", "yyyy");
  t.NumericFields.Add("Stale");
  const TSampleRows samples = {
      {"2020-01-05", "12", "202001", "12345", "abc", ""},
      {"2020-01-06", "3.5", "202002", "23456", "7", "N/A"},
  };
  t.ReadSourceSampleForToFile(samples);
  EXPECT_EQ(t.FieldFormats.Text("|"), "Born=yyyy-mm-dd");
  // Layouts that are really numbers (yymmdd, spreadsheet serials) do not count as dates.
  EXPECT_EQ(t.NumericFields.Text("|"), "Amount|Month|Serial");

  t.SelectedFields.Add("Extra");
  EXPECT_EQ(ErrorOf([&] { t.ReadSourceSampleForToFile(samples); }),
            "TTableStruct.ReadSourceSampleForToFile, FieldName: Extra FieldIndex: 6 >  Source Column Count: 6 - 1");
  TTableStruct untouched;
  untouched.FieldFormats.SetValue("A", "yyyy-mm-dd");
  untouched.ReadSourceSampleForToFile({});
  EXPECT_EQ(untouched.FieldFormats.Value("A"), "yyyy-mm-dd") << "no rows: nothing changes";
}

TEST_F(TableStructTest, ReadSourceSampleForFieldTypes) {
  const std::string longText(300, 'x');
  const TSampleRows samples = {
      {longText, "2020-01-05 10:00:00.123", "2020-01-05 10:00:00", "1", "3000000000", "1.5", "", "abc"},
      {"7", "2020-01-06 10:00:00.456", "2020-01-06 11:00:00", "-2", "4", "2", "N/A", "1"},
  };
  const char* fields[] = {"Memo", "Stamp", "When", "Int", "Big", "Float", "Empty", "Text"};
  TTableStruct t;
  t.SetDBType("Sqlite");
  for (const char* f : fields) t.SelectedFields.Add(f);

  SetSystemDecimalSeparator('.');
  t.ReadSourceSampleForFieldTypes(samples);
  EXPECT_EQ(t.GetFieldDataTypeNames().Text("|"),
            "Memo=ftMemo|Stamp=ftTimeStamp|When=ftDateTime|Int=ftInteger|Big=ftFloat|Float=ftFloat|"
            "Empty=ftString|Text=ftString");

  // Floats are read with the locale's separator.
  SetSystemDecimalSeparator(',');
  t.ReadSourceSampleForFieldTypes(samples);
  EXPECT_EQ(t.FieldDataTypes.Get("Float"), ftString);
  SetSystemDecimalSeparator(std::nullopt);

  t.ReadSourceSampleForFieldTypes({});
  EXPECT_EQ(t.FieldDataTypes.Count(), 8u);
  EXPECT_EQ(t.FieldDataTypes.Get("Int"), ftString) << "without rows every field is a string";
}

}  // namespace
}  // namespace corvane
