// The file writers: date macros in file names, folders and .bak copies,
// byte-order marks and encodings, delimited text, and the SQL script writer.
#include "dataflow/FileWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "app/Errors.h"
#include "app/RttiUtil.h"
#include "dataflow/ConvertClassInit.h"
#include "dataflow/SqlWriter.h"
#include "dataflow/TableStruct.h"
#include "dataflow/TxtWriter.h"
#include "schema/SqliteDBHelper.h"
#include "testing/CorvaneProcess.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

TEST(FileWriter, DateMacrosInFileNames) {
  // A fixed clock of 2024-03-05 07:08:09 makes the resolved names predictable.
  TFixedClock clock(TLocalTime{2024, 3, 5, 7, 8, 9});
  TScopedClock scoped(&clock);
  struct Case {
    const char* name;
    const char* resolved;
  } cases[] = {
      {"out_#yyyy##mm##dd#.sql", "out_20240305.sql"},
      {"#YYYY#/#Mm#/x_#hh##MI##ss#_#dd#.sql", "2024/03/x_070809_05.sql"},
      {"#yyyy#-#yyyy#", "2024-2024"},
      {"plain.sql", "plain.sql"},
      {"#yy#.sql", "#yy#.sql"},
  };
  TTxtWriter writer;
  for (const Case& c : cases) {
    writer.SetFileName(c.name);
    EXPECT_EQ(writer.FileName(), c.resolved) << c.name;
    EXPECT_EQ(writer.RawFileName(), c.name);
  }
  // TargetDescription uses the name resolved by the last SetFileName call.
  EXPECT_EQ(writer.TargetDescription(), "To File: #yy#.sql");
}

TEST(FileWriter, EncodingsAndByteOrderMarks) {
  // The last character needs a surrogate pair in UTF-16, so each UTF-16 case carries 8 data bytes.
  // "Unicode" is little-endian with an FF FE mark, "Unicode Big Endian" has FE FF, and an empty or
  // lower-case name gives little-endian without a mark.
  const std::string text = "A\xC3\xA9\xF0\x9D\x84\x9E";  // A, e acute, G clef (outside the BMP)
  struct Case {
    const char* encoding;
    std::string bytes;
  } cases[] = {
      {"UTF-8 + BOM", "\xEF\xBB\xBF" + text},
      {"UTF-8", text},
      {"ANSI", text},
      {"Unicode", std::string("\xFF\xFE" "A\0\xE9\0\x34\xD8\x1E\xDD", 10)},
      {"Unicode Big Endian", std::string("\xFE\xFF" "\0A\0\xE9\xD8\x34\xDD\x1E", 10)},
      {"", std::string("A\0\xE9\0\x34\xD8\x1E\xDD", 8)},
      {"unicode", std::string("A\0\xE9\0\x34\xD8\x1E\xDD", 8)},  // names compare exactly
  };
  TempDir dir;
  for (const Case& c : cases) {
    TTxtWriter writer;
    writer.SetEncoding(c.encoding);
    writer.SetFileName(dir.File("enc.txt"));
    writer.OpenFile();
    writer.WriteText(text);
    writer.CloseFile();
    EXPECT_EQ(ReadFileBytes(dir.File("enc.txt")), c.bytes) << c.encoding;
  }
  std::string out;
  // AppendEncoded adds no byte-order mark: the output is only the two bytes of the replacement
  // character.
  AppendEncoded("\xFF", "Unicode", out);
  EXPECT_EQ(out, std::string("\xFD\xFF", 2)) << "a broken byte becomes U+FFFD";
}

// Opening an existing file first keeps it as name + ".bak", replacing any older .bak. After three
// runs the file holds "third" and the .bak holds "second".
TEST(FileWriter, OpeningKeepsThePreviousFileAsBak) {
  TempDir dir;
  const std::string name = dir.File("a/b/out.txt");
  TTxtWriter writer;
  writer.SetEncoding("UTF-8");
  writer.SetFileName(name);
  writer.OpenFile();  // missing folders are created
  writer.WriteText("first");
  writer.CloseFile();
  writer.OpenFile();
  writer.WriteText("second");
  writer.CloseFile();
  writer.OpenFile();
  writer.WriteText("third");
  writer.CloseFile();
  EXPECT_EQ(ReadFileBytes(name), "third");
  EXPECT_EQ(ReadFileBytes(name + ".bak"), "second");
}

TEST(TxtWriter, QuotingAndLineBreaks) {
  TempDir dir;
  TTxtWriter writer;
  writer.SetEncoding("UTF-8");
  writer.SetFileName(dir.File("rows.csv"));
  writer.SetFieldNames(TStringList{"A", "B", "C"});
  writer.BeforeWork();
  writer.BeginRow();
  writer.SetValue(0, "a\"b\r\nc");
  writer.SetValue(1, "");
  writer.SetValue(2, "x,y");
  writer.Write();
  writer.AfterWork();
  // The expectation shows every field quoted, inner quotes doubled, the CR LF inside a value
  // turned into one space, an empty value written as "" and the row ended with CR LF.
  EXPECT_EQ(ReadFileBytes(dir.File("rows.csv")), "\"a\"\"b c\",\"\",\"x,y\"\r\n");
}

class SqlWriterTest : public ::testing::Test {
 protected:
  // The SQLite helper and convert classes are registered before the table struct selects "Sqlite".
  // "Name" and "name" differ only in case and stay separate columns.
  void SetUp() override {
    TRttiUtil::RegisterClass<TSqliteDBHelper>(QualifiedClassName("SqliteDBHelper"));
    RegisterSqliteConvertClasses();
    structure_.SetDBType("Sqlite");
    structure_.TableName = "T";
    structure_.LoadType = "Replace";
    for (auto [name, type] : std::vector<std::pair<const char*, TFieldType>>{
             {"ID", ftInteger}, {"Name", ftString}, {"name", ftString}, {"Born", ftDate}}) {
      structure_.SelectedFields.Add(name);
      structure_.FieldDataTypes.Set(name, type);
    }
    writer_.SetTableStruct(&structure_);
    writer_.SetFileName(dir_.File("out.sql"));
    writer_.SetEncoding("UTF-8");
  }

  // A null entry goes through SetNull. A row whose conversion throws EConvertError is skipped, and
  // the remaining rows are still written.
  std::string Run(const std::vector<std::vector<std::optional<std::string>>>& rows) {
    writer_.BeforeWork();
    for (const auto& row : rows) {
      writer_.BeginRow();
      try {
        for (size_t i = 0; i < row.size(); ++i) {
          if (row[i]) writer_.SetValue(static_cast<int>(i), *row[i]);
          else writer_.SetNull(static_cast<int>(i));
        }
        writer_.Write();
      } catch (const EConvertError&) {
        // A rejected row: nothing is written for it.
      }
    }
    writer_.AfterWork();
    return ReadFileBytes(dir_.File("out.sql"));
  }

  TempDir dir_;
  TTableStruct structure_;
  TSqlWriter writer_;
};

// The Replace load type opens the script with "delete from [T]". The third row's ID is not an
// integer, so the row is rejected and no statement is written for it. The expected output shows a
// parameter-like text quoted literally and the text "null" written as SQL null.
TEST_F(SqlWriterTest, ScriptOfLiteralStatements) {
  EXPECT_EQ(writer_.FieldNames().Text(","), "ID,Name,name,Born");
  const std::string script = Run({
      {"1", "O'Brien", ":p_name_0_001", "1900-01-01"},
      {"2", std::nullopt, "null", "2024-03-05"},
      {"3); delete from T; --", "x", "y", "2024-03-05"},
  });
  EXPECT_EQ(script,
            "delete from [T];\r\n"
            "insert into [T] ([ID],[Name],[name],[Born]) \r\n"
            "  values (1,'O''Brien',':p_name_0_001',null) ;\r\n"
            "insert into [T] ([ID],[Name],[name],[Born]) \r\n"
            "  values (2,null,null,'2024-03-05') ;\r\n");
}

// Append writes no leading delete, so after the big-endian mark FE FF the first unit is the 'i' of
// "insert".
TEST_F(SqlWriterTest, UnicodeBigEndianScript) {
  structure_.LoadType = "Append";
  writer_.SetEncoding("Unicode Big Endian");
  const std::string script = Run({{"1", "a", "b", ""}});
  ASSERT_GE(script.size(), 4u);
  EXPECT_EQ(script.substr(0, 4), std::string("\xFE\xFF\0i", 4));
}

// "Code" is not among the selected columns. BeforeWork throws before the file is touched, so the
// old script stays and no .bak is made.
TEST_F(SqlWriterTest, UpdateWithoutAKeyLeavesTheOldScript) {
  WriteFileBytes(dir_.File("out.sql"), "old");
  structure_.LoadType = "Update";
  structure_.UpdateKey = "Code";
  EXPECT_THROW(writer_.BeforeWork(), EConfigError);
  EXPECT_EQ(ReadFileBytes(dir_.File("out.sql")), "old");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out.sql.bak")));
}

// An upsert script for a table whose key the writer cannot look up: the
// keyed UPDATE, then an INSERT that runs only when the UPDATE changed no
// row. Run against a table whose key is not unique, it updates every
// matching row, matches a NULL key to NULL, adds the new one once and leaves
// the columns it does not name alone.
TEST(SqlWriter, UpsertScriptUpdatesThenInsertsWhenNothingChanged) {
  TRttiUtil::RegisterClass<TSqliteDBHelper>(QualifiedClassName("SqliteDBHelper"));
  RegisterSqliteConvertClasses();
  TempDir dir;
  TTableStruct structure;
  structure.SetDBType("Sqlite");
  structure.TableName = "T";
  structure.LoadType = "Upsert";
  // The key is given as "k" while the column is "K"; the expected script names [K].
  structure.UpdateKey = "k";
  for (const char* name : {"K", "V"}) {
    structure.SelectedFields.Add(name);
    structure.FieldDataTypes.Set(name, ftString);
  }
  TSqlWriter writer;
  writer.SetTableStruct(&structure);
  writer.SetFileName(dir.File("up.sql"));
  writer.SetEncoding("UTF-8");
  writer.BeforeWork();
  for (const auto& row : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {"a", "new a"}, {std::nullopt, "new n"}, {"c", "new c"}}) {
    writer.BeginRow();
    if (row.first) writer.SetValue(0, *row.first);
    else writer.SetNull(0);
    writer.SetValue(1, row.second);
    writer.Write();
  }
  writer.AfterWork();
  const std::string script = ReadFileBytes(dir.File("up.sql"));
  // Searching from position 1 skips the first "update" at 0, so only the first row's UPDATE and
  // INSERT pair is compared. IS lets a NULL key match NULL.
  EXPECT_EQ(script.substr(0, script.find("update", 1)),
            "update [T] set [V]='new a'\r\nwhere [K] IS 'a' ;\r\n"
            "insert into [T] ([K],[V]) \r\n  select 'a','new a' where changes() = 0;\r\n");

  const std::string db = dir.File("t.db");
  // The duplicate key "a", the NULL key and the NOTE column let the run show multi-row updates,
  // NULL matching, a single insert and untouched columns.
  ASSERT_EQ(testing::SqliteExec(db, "create table T (K text, V text, NOTE text);"
                                    "insert into T values ('a','old a','keep a'), ('a','old a2','keep a2'),"
                                    " (NULL,'old n','keep n')"),
            "");
  ASSERT_EQ(testing::SqliteExec(db, script), "");
  // Row "c" had no match, so it is inserted once, with NOTE left null.
  EXPECT_EQ(testing::SqliteQuery(db, "select K, V, NOTE from T order by rowid"),
            (std::vector<std::string>{"a|new a|keep a", "a|new a|keep a2", "<null>|new n|keep n", "c|new c|<null>"}));
}

}  // namespace
}  // namespace corvane
