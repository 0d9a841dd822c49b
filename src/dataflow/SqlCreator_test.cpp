// The statement builder: parameter names, the statements of each load type,
// literals for script output, null-if texts, empty dates and the per-column
// number format.
#include "dataflow/SqlCreator.h"

#include <gtest/gtest.h>

#include "app/Errors.h"
#include "app/Log.h"
#include "app/RttiUtil.h"
#include "dataflow/ConvertClassInit.h"
#include "dataflow/TableStruct.h"
#include "schema/SqliteDBHelper.h"

namespace corvane {
namespace {

// Fixture that gives each test a structure in the Sqlite dialect for table T. creator_ keeps a
// pointer to structure_, not a copy. A change made to structure_ after Columns, such as UpdateKey,
// LoadType or SchemaName, is therefore seen by the creator's next call without binding it again.
class SqlCreatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration comes first, before SetDBType below chooses the dialect by name.
    TRttiUtil::RegisterClass<TSqliteDBHelper>(QualifiedClassName("SqliteDBHelper"));
    RegisterSqliteConvertClasses();
    structure_.SetDBType("Sqlite");
    // The creator puts the name in brackets, so every statement in this file writes it as [T].
    structure_.TableName = "T";
  }

  // Columns with their field data types.
  void Columns(const std::vector<std::pair<std::string, TFieldType>>& columns) {
    // Both lists are cleared first, so a second call replaces the columns instead of adding to
    // them. StatementsOfEachLoadType calls it a second time to cut the table down to its key.
    structure_.SelectedFields.Clear();
    structure_.FieldDataTypes.Clear();
    for (const auto& [name, type] : columns) {
      structure_.SelectedFields.Add(name);
      // Data types are keyed by column name, in the same order as SelectedFields.
      structure_.FieldDataTypes.Set(name, type);
    }
    // The structure is bound again after each change of columns. Tests that need the column
    // classes (null-ifs, number formats, source bytes) still call Prepare themselves.
    creator_.SetTableStruct(&structure_);
  }

  // Declared before creator_, so it is destroyed after creator_, which holds a pointer to it.
  TTableStruct structure_;
  TSqlCreator creator_;
};

// Every parameter name is "p_", the column name with characters that cannot be in a name turned
// into "_", then "_0". The result stays at 30 characters: a long name keeps 26 of its characters,
// and 24 when "_001" is added. A name that clashes with an earlier one, with case ignored, gets a
// counter. With "a", "A", "a", the second becomes "p_A_0_001". The third clashes first with
// "p_a_0" and then with "p_A_0_001", so it gets a counter twice: "p_a_0_001_001".
TEST(ParamNames, FromColumnNames) {
  // Forty characters, longer than the 26 a name keeps.
  const std::string forty(40, 'a');
  struct Case {
    const char* name;
    std::vector<std::string> columns;
    std::vector<std::string> params;
  } cases[] = {
      {"blanks, hyphens, a slash; a clash without regard to case",
       {"Order Date", "order-date", "A/B"},
       {"p_Order_Date_0", "p_order_date_0_001", "p_A_0"}},
      {"the 23 characters, the apostrophe and line breaks",
       {".-:\"\\?|`~!@#$%^&*()[]<>'x", "a\r\nb"},
       {"p_" + std::string(24, '_') + "x_0", "p_ab_0"}},
      {"every other character that cannot be in a name",
       {"a,b;c=d+e{f}", "tab\there", "Größe", "€uro"},
       {"p_a_b_c_d_e_f__0", "p_tab_here_0", "p_Gr__e_0", "p__uro_0"}},
      {"a long name is cut", {forty}, {"p_" + std::string(26, 'a') + "_0"}},
      {"counters go on from the one a name has",
       {forty, forty, forty},
       {"p_" + std::string(26, 'a') + "_0", "p_" + std::string(24, 'a') + "_001", "p_" + std::string(24, 'a') + "_002"}},
      {"the same short name three times", {"a", "A", "a"}, {"p_a_0", "p_A_0_001", "p_a_0_001_001"}},
  };
  for (const Case& c : cases) {
    // The case name goes into the failure message, so a failing row of the table can be found.
    EXPECT_EQ(MakeParamNames(c.columns), c.params) << c.name;
  }
}

TEST_F(SqlCreatorTest, StatementsOfEachLoadType) {
  Columns({{"id", ftInteger}, {"name", ftString}, {"qty", ftFloat}});
  // The key is written "ID" while the column is "id", so the key is matched to its column with
  // case ignored.
  structure_.UpdateKey = "ID";
  // The key column is left out of the set list. "IS" is used instead of "=" so that in SQLite a
  // NULL key value matches a row whose key is NULL. The trailing blank is part of the expected
  // text.
  const std::string update = "update [T] set [name]=:p_name_0,[qty]=:p_qty_0\r\nwhere [id] IS :p_id_0 ";
  struct Case {
    const char* loadType;
    bool keyUnique;
    std::string sql;
  } cases[] = {
      {"Append", false, "insert into [T] ([id],[name],[qty]) \r\n  values (:p_id_0,:p_name_0,:p_qty_0) "},
      {"Replace", false, "insert into [T] ([id],[name],[qty]) \r\n  values (:p_id_0,:p_name_0,:p_qty_0) "},
      {"Update", false, update},
      {"Update", true, update},
      {"UPSERT", true,
       "INSERT INTO [T] ([id],[name],[qty])\r\nVALUES (:p_id_0,:p_name_0,:p_qty_0)\r\n"
       "ON CONFLICT([id]) DO UPDATE SET [name]=excluded.[name],[qty]=excluded.[qty]"},
      // A key that is not unique: the keyed update, and the writer inserts
      // when it changed no row.
      {"upsert", false, update},
  };
  for (const Case& c : cases) {
    structure_.LoadType = c.loadType;
    // The key's uniqueness only changes the upsert: Update gives the same text either way, and an
    // upsert by a key that is not unique falls back to the keyed update.
    creator_.SetUpdateKeyUnique(c.keyUnique);
    // The load type is matched with case ignored ("UPSERT", "upsert").
    EXPECT_EQ(creator_.BuildWriteSql(), c.sql) << c.loadType << " " << c.keyUnique;
  }
  // SQLite's changes() counts the rows changed by the statement just before, so this insert adds
  // the row only when the keyed update matched nothing.
  EXPECT_EQ(creator_.BuildInsertWhenNothingChangedSql(),
            "insert into [T] ([id],[name],[qty]) \r\n  select :p_id_0,:p_name_0,:p_qty_0 where changes() = 0");
  // Only the text of the statement is checked here. The SQLite writer test empties a Replace table
  // with the delete statement instead.
  EXPECT_EQ(creator_.TruncateSql(), "truncate table [T]");
  EXPECT_EQ(creator_.DeleteAllSql(), "delete from [T]");
  structure_.SchemaName = "main";
  // A schema name puts a bracketed schema in front of the table.
  EXPECT_EQ(creator_.QualifiedTableName(), "[main].[T]");

  // The key as the only column: the update sets it to itself, so that it
  // still tells whether a row matched.
  Columns({{"id", ftInteger}});
  // The schema is cleared so the key-only update below is built without a schema.
  structure_.SchemaName = "";
  structure_.LoadType = "Update";
  EXPECT_EQ(creator_.BuildWriteSql(), "update [T] set [id]=:p_id_0\r\nwhere [id] IS :p_id_0 ");
}

// Update and Upsert need a key that is one of the selected columns. Both a key that names no
// column ("code") and an empty key raise EConfigError. The load types are spelled in mixed case to
// show they are matched with case ignored.
TEST_F(SqlCreatorTest, UpdateAndUpsertNeedAKeyColumn) {
  Columns({{"id", ftInteger}, {"name", ftString}});
  for (const char* loadType : {"update", "Upsert"}) {
    structure_.LoadType = loadType;
    structure_.UpdateKey = "code";
    EXPECT_THROW(creator_.BuildWriteSql(), EConfigError) << loadType;
    structure_.UpdateKey = "";
    EXPECT_THROW(creator_.BuildWriteSql(), EConfigError) << loadType;
  }
  structure_.LoadType = "Append";
  // Append builds its insert with the key still empty.
  EXPECT_NO_THROW(creator_.BuildWriteSql()) << "an insert needs no key";
}

TEST_F(SqlCreatorTest, Literals) {
  Columns({{"s", ftString}, {"n", ftFloat}, {"d", ftDateTime}, {"b", ftBoolean}, {"i", ftInteger}});
  // The null-if text is stored in lower case and matched with case ignored, so "NONE" below
  // becomes null.
  structure_.FieldNullIfs.SetValue("s", "none");
  // Prepare builds the per-column null-ifs and classes that Literal reads; it runs after the
  // null-if is set.
  creator_.Prepare();
  struct Case {
    const char* name;
    int column;
    std::string value;
    std::string literal;  // "!" + start of the error when refused
  } cases[] = {
      {"quote doubled", 0, "O'Brien", "'O''Brien'"},
      {"the word null", 0, "null", "null"},
      {"NULL upper case is a text", 0, "NULL", "'NULL'"},
      {"null-if text", 0, "NONE", "null"},
      {"line breaks stay", 0, "a\r\nb", "'a\r\nb'"},
      {"'& loses its quote", 0, "R'&D", "'R&D'"},
      {"number in parentheses", 1, "(1,234)", "1234"},
      {"n/a", 1, "n/a", "null"},
      {"NaN", 1, "NaN", "null"},
      {"double hyphen", 1, "--", "null"},
      {"text in a numeric column", 1, "abc", "!'abc' is not a valid floating point value"},
      {"SQL in a numeric column", 1, "1); drop table T; --", "!"},
      {"no date", 2, "1900-01-01", "null"},
      {"no date, any case", 2, " n/a ", "null"},
      {"date", 2, "2024-03-05 10:11:12", "'2024-03-05 10:11:12'"},
      {"quotes in a date", 2, "2024' or '1'='1", "'2024'' or ''1''=''1'"},
      {"boolean word", 3, "yes", "1"},
      {"empty boolean", 3, "", "null"},
      {"boolean from a number", 3, "0", "0"},
      {"not a boolean", 3, "maybe", "!"},
      {"integer", 4, " 42 ", "42"},
  };
  for (const Case& c : cases) {
    std::string got;
    try {
      // Literal raises EConvertError for a value that does not fit its column; the message is kept
      // behind a "!" mark.
      got = creator_.Literal(c.column, c.value);
    } catch (const EConvertError& e) {
      got = "!" + std::string(e.what());
    }
    // A refusal is compared by its start only. An expected "!" alone accepts any refusal, as for
    // the SQL text in a numeric column.
    if (c.literal[0] == '!') {
      EXPECT_EQ(got.substr(0, c.literal.size()), c.literal) << c.name;
    } else {
      // Accepted values must match the literal in full, quotes included.
      EXPECT_EQ(got, c.literal) << c.name;
    }
  }
}

// Binding column 0 replaces ":p_a_0". With case ignored, that name is the start of ":p_A_0_001",
// but only the whole placeholder is replaced. The text bound for column 0 contains ":p_A_0_001",
// yet binding column 1 afterwards leaves it alone.
TEST_F(SqlCreatorTest, BindLiteralReplacesWholePlaceholdersOnly) {
  Columns({{"a", ftString}, {"A", ftString}, {"n", ftInteger}});
  std::string sql = creator_.BuildWriteSql();
  EXPECT_EQ(sql, "insert into [T] ([a],[A],[n]) \r\n  values (:p_a_0,:p_A_0_001,:p_n_0) ");
  // BindLiteral returns a new statement; the result is assigned back so the bindings add up.
  sql = creator_.BindLiteral(sql, 0, "x :p_A_0_001 y");
  sql = creator_.BindLiteral(sql, 1, "B");
  sql = creator_.BindLiteral(sql, 2, "7");
  // The text columns are quoted and the integer column stays bare.
  EXPECT_EQ(sql, "insert into [T] ([a],[A],[n]) \r\n  values ('x :p_A_0_001 y','B',7) ");
}

// No FieldDataTypes are set here, so the column classes come from the field format (a date format)
// and from NumericFields.
TEST_F(SqlCreatorTest, ColumnClassesWithoutFieldTypes) {
  structure_.SelectedFields = TStringList{"d", "n", "s"};
  structure_.FieldFormats.SetValue("d", "yyyy-mm-dd");
  structure_.NumericFields.Add("n");
  creator_.SetTableStruct(&structure_);
  creator_.Prepare();
  // Column names are matched with case ignored: "D" finds column "d".
  EXPECT_TRUE(creator_.IsDateColumn("D"));
  EXPECT_TRUE(creator_.IsNumericColumn("n"));
  EXPECT_FALSE(creator_.IsNumericColumn("s"));
  // A column with no data type reports ftUnknown.
  EXPECT_EQ(creator_.FieldType(2), ftUnknown);

  TFieldDataTypeMap source;
  source.Set("s", ftInteger);
  source.Set("", ftInteger);
  // The entry with an empty name goes in along with "s" and raises nothing.
  creator_.SetSourceFieldTypes(source);
  creator_.Prepare();
  EXPECT_TRUE(creator_.IsNumericColumn("s")) << "the source's numeric columns win";
  // Once source types are set they decide the classes, so "n" is no longer numeric although it is
  // still in NumericFields.
  EXPECT_FALSE(creator_.IsNumericColumn("n"));
}

TEST_F(SqlCreatorTest, NullIfAndEmptyDates) {
  Columns({{"s", ftString}});
  // The null-if is set under "S" and asked for under "s"; the column is found with case ignored.
  structure_.FieldNullIfs.SetValue("S", "n.a.");
  creator_.Prepare();
  EXPECT_TRUE(creator_.IsNullIfValue("s", "N.A."));
  // Case is ignored but the text must match in full: "n.a" lacks the closing dot.
  EXPECT_FALSE(creator_.IsNullIfValue("s", "n.a"));
  // A column without a null-if has none, whatever the value.
  EXPECT_FALSE(creator_.IsNullIfValue("other", "n.a."));
  for (const char* v : {"", "-", "--", "null", "N/A", "n/A", "1899-12-31", "1899-12-31 00:00:00", "1900-01-01",
                        "1900-01-01 00:00:00", "0000-00-00 00:00:00.0", "00-00-0000", "0/0/0 0:0:0.0"}) {
    // IsEmptyDate is static and needs no prepared creator.
    EXPECT_TRUE(TSqlCreator::IsEmptyDate(v)) << v;
  }
  // The upper-case word, a blank before the hyphen and an all-zero date without its time do not
  // count as empty.
  for (const char* v : {"NULL", "1900-01-02", " -", "0000-00-00"}) EXPECT_FALSE(TSqlCreator::IsEmptyDate(v)) << v;
}

TEST_F(SqlCreatorTest, FirstValueFixesTheNumberFormat) {
  Columns({{"n", ftFloat}, {"m", ftFloat}});
  // The number format is fixed per column on its first value, and Prepare starts that detection
  // from scratch.
  creator_.Prepare();
  TMemoryLogAppender log;
  // The appender is added only around the three calls, and removed before its text is read.
  TLog::Global().AddAppender(&log);
  // The first value of column n has a comma decimal, which fixes the comma format. The second
  // value is read the same way, giving "2.25".
  EXPECT_EQ(creator_.ParseNumber(0, "1,5", "SQL"), "1.5");
  EXPECT_EQ(creator_.ParseNumber(0, "2,25", "SQL"), "2.25");
  // Column m settles its own format, separately from n: a leading dollar sign gives the dollar
  // format, and the value keeps its two decimals.
  EXPECT_EQ(creator_.ParseNumber(1, "$1234.50", "SQL"), "1234.50");
  TLog::Global().RemoveAppender(&log);
  const std::string text = log.GetText();
  EXPECT_NE(text.find("In TSqlCreator.ParseNumber, n => nfNethedland"), std::string::npos) << text;
  EXPECT_NE(text.find("In TSqlCreator.ParseNumber, m => nfDollar"), std::string::npos) << text;
  // The search starts just after the first mention of column n; npos means the format was logged
  // once, not once per value.
  EXPECT_EQ(text.find("ParseNumber, n", text.find("ParseNumber, n") + 1), std::string::npos) << "detected once";
}

// Source byte strings (RAW, read as hexadecimal) go into binary columns and
// columns without a declared type as bytes; text columns keep the text.
TEST_F(SqlCreatorTest, SourceBytesIntoBinaryAndUntypedColumns) {
  Columns({{"BLOBCOL", ftBlob}, {"VARBIN", ftVarBytes}, {"TEXTCOL", ftMemo}, {"UNTYPED", ftString},
           {"NAME", ftString}, {"FROMTEXT", ftBlob}});
  // UNTYPED has an empty declared type. Every other column names its database type.
  structure_.FieldDBTypes.SetText("BLOBCOL=blob\nVARBIN=varbinary(16)\nTEXTCOL=text\nUNTYPED=\nNAME=varchar(10)\n"
                                  "FROMTEXT=blob");
  // One source type per destination column, in column order.
  creator_.SetSourceColumnTypes({ftVarBytes, ftBytes, ftVarBytes, ftVarBytes, ftVarBytes, ftString});
  creator_.Prepare();
  // BLOBCOL and VARBIN are binary columns with byte sources, so they take bytes. UNTYPED has no
  // declared type, so it takes bytes too. TEXTCOL and NAME are text columns, and FROMTEXT is a
  // blob whose source is a string; none of these three takes bytes.
  const bool expected[] = {true, true, false, true, false, false};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(creator_.TakesSourceBytes(i), expected[i]) << creator_.ColumnName(i);
  // Without source types nothing changes.
  creator_.SetSourceColumnTypes({});
  // Prepare runs again after the source types are cleared.
  creator_.Prepare();
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(creator_.TakesSourceBytes(i)) << creator_.ColumnName(i);
}

}  // namespace
}  // namespace corvane
