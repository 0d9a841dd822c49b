// The table-creation drivers on a real SQLite destination: unattended
// creation from a source table (indexes built after loading), from a field
// list, and the dialog-driven creators for table and query sources.
#include "schema/CreateDestTableCommand.h"

#include <gtest/gtest.h>

#include "app/Config.h"
#include "app/RttiUtil.h"
#include "db/UniSqlExecutor.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/CreateTableCommand.h"
#include "schema/DBClassInit.h"
#include "schema/DBDictionary.h"
#include "schema/DBObjectFactory.h"
#include "schema/DestTableCreator.h"
#include "schema/NewTableCreator.h"
#include "schema/TableCreateHelper.h"
#include "schema/TableCreator.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

// A source dictionary that knows one Oracle table, EMP, as the Oracle
// dictionary describes it.
class TOracleEmpDictionary : public TDBDictionary {
 public:
  std::string GetDatabaseDescription() override { return "scott@test"; }
  TStringList GetSchemas() override { return TStringList{"SCOTT"}; }
  std::string GetCurrentSchema() override { return "SCOTT"; }
  TStringList GetTables(const std::string&) override { return TStringList{"EMP"}; }
  TStringList GetViews(const std::string&) override { return TStringList(); }
  // Records each schema.table request so a test can check how often the source was read.
  TTableInfo GetTableInfo(const std::string& schema, const std::string& table) override {
    requests.push_back(schema + "." + table);
    TTableInfo info;
    info.SchemaName = schema;
    info.TableName = table;
    info.FieldNames = TStringList{"ID", "NAME", "SAL", "HIRED"};
    info.FieldTypes =
        TStringList{"ID=number(10,0)", "NAME=varchar2(50)", "SAL=number(10,2)", "HIRED=date"};
    info.NotNulls = TStringList{"ID=-1", "NAME=-1", "SAL=0", "HIRED=0"};
    info.PrimaryKeys = TStringList{"ID=-1"};
    info.DefaultValues = TStringList{"SAL=0", "HIRED=sysdate"};
    info.IndexColumns = TStringList{"PK_EMP=ID", "EMP_NAME_UK=NAME", "EMP_SAL_IX=SAL"};
    info.IndexKinds = TStringList{"ID=No",          "NAME=No",          "SAL=No",
                                  "HIRED=No",       "PK_EMP=UNIQUE",    "EMP_NAME_UK=UNIQUE",
                                  "EMP_SAL_IX=NON_UNIQUE"};
    return info;
  }
  std::vector<std::string> requests;
};

// Stands in for the create-table dialog: OK creates what was loaded.
class TFakeDialog : public ICreateTableDialog {
 public:
  // Everything the dialog was shown or asked to do, for the tests to inspect afterwards.
  struct TLog {
    std::vector<std::string> calls;
    TStringList fieldList;
    TTableInfo loaded;
    std::string fullSql;
  };
  explicit TFakeDialog(TLog* log) : log_(log) {}

  // Each call is logged so the tests can check the order in which a creator drives the dialog.
  void SetTableCreator(TTableCreator* creator) override {
    creator_ = creator;
    log_->calls.push_back("SetTableCreator");
  }
  void SetDictionary(TDBDictionary* dictionary) override {
    log_->calls.push_back(dictionary ? "SetDictionary" : "SetDictionary(null)");
  }
  void SetTableName(const std::string& name) override {
    // The name is cleaned through the creator before it is stored.
    tableName_ = creator_->CleanTableName(name);
    log_->calls.push_back("SetTableName " + name);
  }
  std::string GetTableName() const override { return tableName_; }
  void SetFieldList(const TStringList* fields) override {
    fields_ = fields;
    log_->calls.push_back("SetFieldList");
  }
  // Copies the list and builds fresh table info of cleaned names and their types; the pointer
  // given by SetFieldList must still be valid when this runs.
  void LoadFieldList() override {
    log_->calls.push_back("LoadFieldList");
    log_->fieldList = *fields_;
    info_ = TTableInfo();
    for (size_t i = 0; i < fields_->Count(); ++i) {
      std::string name = creator_->CleanFieldName(fields_->Name(i));
      info_.FieldNames.Add(name);
      info_.FieldTypes.SetValue(name, fields_->ValueFromIndex(i));
    }
  }
  // Keeps the whole mapped info, defaults and indexes included, and takes its cleaned table name.
  void LoadTableInfo(const TTableInfo& info) override {
    log_->calls.push_back("LoadTableInfo");
    log_->loaded = info;
    info_ = info;
    tableName_ = creator_->CleanTableName(info.TableName);
  }
  void SetViewOnly() override {}
  // Stands in for OK: a missing name becomes typedName, an empty field list gets a single ID
  // column, and the creator's full SQL is kept for inspection.
  bool Execute() override {
    log_->calls.push_back("Execute");
    if (tableName_.empty()) tableName_ = typedName;
    info_.TableName = tableName_;
    if (info_.FieldNames.Empty()) info_.FieldNames.Add("ID");
    creator_->SetTableInfo(&info_);
    bool created = creator_->CreateTable();
    log_->fullSql = creator_->GetFullSql();
    return created;
  }

  std::string typedName = "NEW_TABLE";

 private:
  TLog* log_;
  TTableCreator* creator_ = nullptr;
  const TStringList* fields_ = nullptr;
  TTableInfo info_;
  std::string tableName_;
};

class TQuerySource : public ICreateTableSource {
 public:
  // Switches between a query source and a table source for the two creator tests.
  bool IsQuerySource() const override { return query; }
  std::string SourceDBType() const override { return "Oracle"; }
  std::string SourceSchemaName() const override { return "SCOTT"; }
  std::string SourceTableName() const override { return "EMP"; }
  std::string ItemName() const override { return "Data"; }
  TStringList PrepareFieldDataTypeNames() override {
    return TStringList{"ID=ftInteger", "CODE=ftWideString", "REF=ftString", "NOTE=ftMemo",
                       "AMOUNT=ftFMTBcd"};
  }
  bool query = true;
};

class CreateTableCommandsTest : public ::testing::Test {
 protected:
  // Both dialects are registered because the source is Oracle and the destination SQLite. The
  // default field type is cleared so untyped columns get the dialect's choice; TearDown restores
  // it.
  void SetUp() override {
    RegisterOracleDBClasses();
    RegisterSqliteDBClasses();
    savedDefault_ = AppConfig().DefaultFieldType;
    AppConfig().DefaultFieldType.clear();
    factory_ = std::make_unique<TDBObjectFactory>("Sqlite");
    TConnection& connection = factory_->GetConnection();
    connection.SetDatabase(dir_.File("dest.db"));
    connection.SetProviderOption("ForceCreateDatabase", "True");
    connection.Connect();
  }
  void TearDown() override {
    AppConfig().DefaultFieldType = savedDefault_;
    // Removes any dialog factory a test installed so later tests run without one.
    SetCreateTableDialogFactory(nullptr);
  }

  // The first column of the first row as text, or empty when there are no rows.
  std::string QueryText(const std::string& sql) {
    auto query = factory_->GetConnection().CreateQuery();
    query->SetSql(sql);
    query->Open();
    std::string text = query->Eof() ? "" : query->AsString(0);
    query->Close();
    return text;
  }

  // Every dialog writes into the fixture's single log.
  std::unique_ptr<ICreateTableDialog> Dialog() { return std::make_unique<TFakeDialog>(&log_); }

  std::string savedDefault_;
  testing::TempDir dir_;
  std::unique_ptr<TDBObjectFactory> factory_;
  TOracleEmpDictionary source_;
  TFakeDialog::TLog log_;
};

TEST_F(CreateTableCommandsTest, FromSourceTableIndexesAfterLoading) {
  TCreateDestTableCommand command(*factory_, &source_);
  std::string name = command.CreateFromSourceTable("Oracle", "SCOTT", "EMP", "", "Sqlite", "EMP");
  EXPECT_EQ(name, "EMP");
  // The source table is read exactly once, through the fake dictionary.
  EXPECT_EQ(source_.requests, std::vector<std::string>{"SCOTT.EMP"});

  TDBDictionary& dest = factory_->GetDictionary();
  TTableInfo created = dest.GetTableInfo("", "EMP");
  // Oracle types mapped to SQLite: number(10,0) to integer, number(10,2) to numeric(10,2), date to
  // datetime.
  EXPECT_EQ(created.FieldTypes,
            (TStringList{"ID=integer", "NAME=varchar(50)", "SAL=numeric(10,2)", "HIRED=datetime"}));
  // No indexes yet, since CreateFromSourceTable creates the table only.
  EXPECT_TRUE(created.IndexColumns.Empty()) << created.IndexColumns.Text();

  // Rows go in first, then the indexes are built.
  factory_->GetConnection().ExecSql("insert into EMP (ID, NAME, SAL) values (1, 'KING', 5000)");
  // SAL is left out so the default carried over from the source can be checked.
  factory_->GetConnection().ExecSql("insert into EMP (ID, NAME) values (2, 'FORD')");
  command.CreateIndexes();
  TTableInfo indexed = dest.GetTableInfo("", "EMP");
  // The created index names gain the table name as a suffix.
  EXPECT_EQ(indexed.IndexColumns.Value("EMP_NAME_UK_EMP"), "NAME");
  EXPECT_EQ(indexed.IndexKinds.Value("EMP_NAME_UK_EMP"), "UNIQUE");
  EXPECT_EQ(indexed.IndexColumns.Value("EMP_SAL_IX_EMP"), "SAL");
  // SAL's source default of 0 filled the row inserted without it.
  EXPECT_EQ(QueryText("select SAL from EMP where ID = 2"), "0");
}

TEST_F(CreateTableCommandsTest, QueryRouteFromFieldList) {
  TTableCreateHelper helper;
  // Field data types proposed for SQLite; ftFMTBcd becomes varchar(255) here.
  helper.PrepareFieldTypes(TQuerySource().PrepareFieldDataTypeNames(), "Sqlite");
  EXPECT_EQ(helper.FieldTypes, (TStringList{"ID=integer", "CODE=nvarchar(255)", "REF=varchar(255)",
                                            "NOTE=text", "AMOUNT=varchar(255)"}));

  TCreateDestTableCommand command(*factory_, &source_);
  TStringList fields = helper.FieldTypes;
  fields.Add("Unit Price ($)");  // a name without a type
  std::string name = command.CreateFromFieldList("", "Query Result", fields);
  // "Query Result" is cleaned to Query_Result, and below "Unit Price ($)" becomes Unit_Price_.
  EXPECT_EQ(name, "Query_Result");
  TTableInfo created = factory_->GetDictionary().GetTableInfo("", "Query_Result");
  EXPECT_EQ(created.FieldNames, (TStringList{"ID", "CODE", "REF", "NOTE", "AMOUNT", "Unit_Price_"}));
  // With the default field type cleared, the untyped line gets nvarchar(255).
  EXPECT_EQ(created.FieldTypes.Value("Unit_Price_"), "nvarchar(255)");

  // Texts that look like numbers stay texts in the proposed text columns.
  factory_->GetConnection().ExecSql(
      "insert into Query_Result (ID, CODE, REF, NOTE) values (1, '007', '0012', '1e3')");
  EXPECT_EQ(QueryText("select CODE from Query_Result"), "007");
  EXPECT_EQ(QueryText("select REF from Query_Result"), "0012");
  EXPECT_EQ(QueryText("select NOTE from Query_Result"), "1e3");

  // Once a default field type is set, ftString takes it while ftWideString keeps nvarchar(255).
  AppConfig().DefaultFieldType = "TEXT";
  helper.PrepareFieldTypes(TStringList{"A=ftString", "B=ftWideString"}, "Sqlite");
  EXPECT_EQ(helper.FieldTypes, (TStringList{"A=TEXT", "B=nvarchar(255)"}));
}

TEST_F(CreateTableCommandsTest, DestTableCreatorForTableSource) {
  // The dialog is passed in directly; for a table source it receives the mapped table info, so no
  // dictionary, name or field list calls are expected.
  TDestTableCreator creator(*factory_, &source_, Dialog());
  TQuerySource table;
  table.query = false;
  creator.SetSourceOptions(&table);
  creator.SetDestSchema("");
  ASSERT_TRUE(creator.Execute());
  EXPECT_EQ(creator.GetCreatedTableName(), "EMP");
  EXPECT_EQ(log_.calls,
            (std::vector<std::string>{"SetTableCreator", "LoadTableInfo", "Execute"}));
  EXPECT_EQ(log_.loaded.FieldTypes.Value("HIRED"), "datetime");
  EXPECT_EQ(log_.loaded.DefaultValues.Value("HIRED"), "sysdate");
  // The source default sysdate becomes CURRENT_TIMESTAMP in the SQLite statement.
  EXPECT_NE(log_.fullSql.find("[HIRED] datetime DEFAULT CURRENT_TIMESTAMP ,"), std::string::npos)
      << log_.fullSql;
  EXPECT_NE(log_.fullSql.find("create unique index EMP_NAME_UK_EMP on [EMP] ([NAME])\r\n"),
            std::string::npos)
      << log_.fullSql;
  // The dialog's creation builds the indexes at once.
  EXPECT_EQ(factory_->GetDictionary().GetTableInfo("", "EMP").IndexColumns.Value("EMP_NAME_UK_EMP"),
            "NAME");
}

TEST_F(CreateTableCommandsTest, DestTableCreatorForQuerySource) {
  // No dialog is passed to this creator, so the query route takes one from the installed factory.
  SetCreateTableDialogFactory([this] { return Dialog(); });
  TDestTableCreator creator(*factory_, &source_);
  TQuerySource query;
  creator.SetSourceOptions(&query);
  ASSERT_TRUE(creator.Execute());
  // The query source's ItemName becomes the table name.
  EXPECT_EQ(creator.GetCreatedTableName(), "Data");
  EXPECT_EQ(log_.calls, (std::vector<std::string>{"SetTableCreator", "SetDictionary",
                                                  "SetTableName Data", "SetFieldList",
                                                  "LoadFieldList", "Execute"}));
  // The dialog receives the field list with SQLite types already proposed.
  EXPECT_EQ(log_.fieldList, (TStringList{"ID=integer", "CODE=nvarchar(255)", "REF=varchar(255)",
                                         "NOTE=text", "AMOUNT=varchar(255)"}));
  EXPECT_EQ(factory_->GetDictionary().GetTableInfo("", "Data").FieldNames.Count(), 5u);
}

TEST_F(CreateTableCommandsTest, FieldNamesWithoutTypes) {
  TTableCreateHelper helper;
  helper.TableName = "Imported";
  // An empty name, an exact repeat and a repeat differing only in case exercise the renaming.
  helper.FieldNames = TStringList{"ID", "", "id", "ID", "Name"};
  std::unique_ptr<TTableCreator> creator = TDBObjectFactory::CreateTableCreator("Sqlite");
  creator->SetSqlExecutor(&factory_->GetSqlExecutor());
  TCreateTableCommand command(Dialog());
  command.SetTableCreateHelper(&helper);
  command.SetTableCreator(creator.get());
  ASSERT_TRUE(command.ShowForFieldList());
  // The empty name becomes Field_1 and repeats get their row index as suffix (id_2, ID_3); every
  // field gets NVARCHAR(255).
  EXPECT_EQ(command.FieldList(),
            (TStringList{"ID=NVARCHAR(255)", "Field_1=NVARCHAR(255)", "id_2=NVARCHAR(255)",
                         "ID_3=NVARCHAR(255)", "Name=NVARCHAR(255)"}));
  EXPECT_EQ(command.GetCreatedTableName(), "Imported");
}

TEST_F(CreateTableCommandsTest, NewEmptyTable) {
  // No source and no field list: the fake dialog's typedName and single ID column make the table.
  TNewTableCreator creator(Dialog());
  ASSERT_TRUE(creator.Execute(*factory_));
  EXPECT_EQ(creator.GetCreatedTableName(), "NEW_TABLE");
  EXPECT_EQ(log_.fieldList, TStringList());
  // The third call passes an empty table name.
  EXPECT_EQ(log_.calls[2], "SetTableName ");
  EXPECT_EQ(factory_->GetDictionary().GetTableInfo("", "NEW_TABLE").FieldNames, TStringList{"ID"});
}

TEST_F(CreateTableCommandsTest, NoDialogInAnUnattendedRun) {
  // No dialog factory is installed here (TearDown clears it after each test), so the default
  // constructor throws ECorvaneError.
  EXPECT_THROW(TCreateTableCommand(), ECorvaneError);
}

}  // namespace
}  // namespace corvane
