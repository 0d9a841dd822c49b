// The product's session object factory and the convert object factories:
// the registration tables, lookups by role and by shape with their error
// texts, and the readers, writers and parsers made for a database side.
#include "engine/DBToDBSessionObjectFactory.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/Config.h"
#include "app/Errors.h"
#include "app/RttiUtil.h"
#include "dataflow/DBConvertObjectFactory.h"
#include "dataflow/DateFormatParser.h"
#include "dataflow/UniDBReader.h"
#include "dataflow/UniDBWriter.h"
#include "model/ConvertTypeOptions.h"
#include "model/DestSetContainOptions.h"
#include "model/DestSetOptions.h"
#include "model/ItemMapOptions.h"
#include "model/SourceSetOptions.h"
#include "testing/ErrorOf.h"
#include "testing/SessionTestSupport.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::ErrorOf;

class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::RegisterSessionTestClasses(); }
  TDBToDBSessionObjectFactory factory;
};

TEST_F(FactoryTest, SessionFilesByExtension) {
  EXPECT_TRUE(factory.IsSessionFile("/x/a.uld"));
  EXPECT_TRUE(factory.IsSessionFile("a.ula"));
  EXPECT_FALSE(factory.IsSessionFile("a.ULD"));
  EXPECT_FALSE(factory.IsSessionFile("a.sql"));
  EXPECT_EQ(factory.GetConvertTypeByExt(".ULD"), "TableToTable");
  EXPECT_EQ(factory.GetConvertTypeByExt(".ulq"), "QueryToTable");
  EXPECT_EQ(factory.GetConvertTypeByExt(".uls"), "TableSetToTable");
  EXPECT_EQ(factory.GetConvertTypeByExt(".ula"), "TableSetToTableSet");
  EXPECT_EQ(factory.GetConvertTypeByExt(".txt"), "");

  EXPECT_EQ(factory.GetSessionFileSetting("TableToTable"),
            (TSessionFileSetting{"TableSessions", "Import From Table Session(*.uld)|*.uld", "uld", "Load"}));
  EXPECT_EQ(factory.GetSessionFileSetting("QueryToTable"),
            (TSessionFileSetting{"QuerySessions", "Import From Query Session(*.ulq)|*.ulq", "ulq", "Load"}));
  EXPECT_EQ(factory.GetSessionFileSetting("TableSetToTableSet"),
            (TSessionFileSetting{"AllSessions", "Batch Table Import Session(*.ula)|*.ula", "ula", "Load"}));
  EXPECT_EQ(factory.GetSessionFileSetting("TableSetToTable"),
            (TSessionFileSetting{"SimilarTablesSessions",
                                 "Similar Tables To 1 Table Import Session(*.uls)|*.uls", "uls", "Load"}));
  EXPECT_EQ(factory.GetSessionFileSetting("FileToTable"), TSessionFileSetting{});
  EXPECT_FALSE(factory.ShowsNullIfColumn());
}

TEST_F(FactoryTest, TypeClassLookups) {
  struct Case {
    bool source;
    const char* type;
    const char* role;
    std::string expected;
  } cases[] = {
      {true, "Table", "SourceOptions", "TableSourceOptions"},
      {true, "table", "SourceOptions", "TableSourceOptions"},
      {true, "Query", "SourceController", "ShowDataSourceController"},
      {true, "Query_Origin", "SourceUIPackage", "QuerySourceUIPackage"},
      {true, "Table", "SourceSetChoiceOptions", "SchemaChoiceOptions"},
      {false, "Table", "DestSetContainOptions", "SchemaContainOptions"},
      {true, "View", "SourceOptions",
       "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: "
       "View/SourceOptions"},
      {true, "Csv", "SourceOptions",
       "TConvertSessionObjectFactory.GetSourceTypeClass Result Empty Error SourceType/ClassType: "
       "Csv/SourceOptions"},
      {true, "Table", "DestOptions",
       "TConvertSessionObjectFactory.GetSourceTypeClass TryGetValue False Error SourceType/ClassType: "
       "Table/DestOptions"},
      {false, "Table", "FileExportOptions",
       "TConvertSessionObjectFactory.GetDestTypeClass TryGetValue False Error DestType/ClassType: "
       "Table/FileExportOptions"},
      {false, "TableSet", "DestOptions",
       "TConvertSessionObjectFactory.GetDestTypeClass Result Empty Error DestType/ClassType: "
       "TableSet/DestOptions"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.type) + "/" + c.role);
    std::string got;
    try {
      got = c.source ? factory.GetSourceTypeClass(c.type, c.role) : factory.GetDestTypeClass(c.type, c.role);
    } catch (const ECorvaneError& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(FactoryTest, ModelsByRole) {
  EXPECT_EQ(factory.NewSourceOptions("Table")->ClassName(), "TTableSourceOptions");
  EXPECT_EQ(factory.NewSourceOptions("Query_Origin")->ClassName(), "TQuerySourceOptions");
  EXPECT_EQ(factory.NewSourceSetChoiceOptions("Table")->ClassName(), "TSchemaChoiceOptions");
  EXPECT_EQ(factory.NewDestOptions("Table")->ClassName(), "TTableDestOptions");
  EXPECT_EQ(factory.NewDestSetContainOptions("Table")->ClassName(), "TSchemaContainOptions");
  // The page stems are the user interface's to register.
  EXPECT_EQ(ErrorOf([&] { factory.NewSourceTypeObject("Table", "SourceUIPackage"); }),
            "Can not find class type: UShowDataSourceUIPackage.TShowDataSourceUIPackage");
  // A stem whose class is of another kind.
  TRttiUtil::RegisterClass<TSchemaContainOptions>(QualifiedClassName("TableDestOptions"));
  EXPECT_EQ(ErrorOf([&] { factory.NewDestOptions("Table"); }),
            "Cast Error: TObject to TDestOptions, Real type: TSchemaContainOptions");
  RegisterSessionModelClasses();
  EXPECT_EQ(factory.NewDestOptions("Table")->ClassName(), "TTableDestOptions");
}

TEST_F(FactoryTest, ModelsByShape) {
  auto type = [](const char* t) { return TConvertTypeOptions::CreateFromConvertType(t); };
  auto all = type("TableSetToTableSet");
  auto many = factory.NewSourceSetOptions(*all);
  auto& nSource = dynamic_cast<TNItemSourceSetOptions&>(*many);
  EXPECT_EQ(nSource.SourceType(), "Table");
  EXPECT_EQ(nSource.SetType(), "SetTypeNToN");
  EXPECT_EQ(nSource.SourceOptions().SetType, "SetTypeNToN");
  EXPECT_EQ(factory.NewDestSetOptions(*all)->ClassName(), "TNItemDestSetOptions");
  EXPECT_EQ(factory.NewItemMapOptions(*all)->ClassName(), "TNToNItemMapOptions");

  auto similar = type("TableSetToTable");
  EXPECT_EQ(dynamic_cast<TNItemSourceSetOptions&>(*factory.NewSourceSetOptions(*similar)).SetType(),
            "SetTypeNTo1");
  EXPECT_EQ(factory.NewDestSetOptions(*similar)->ClassName(), "T1ItemDestSetOptions");
  EXPECT_EQ(factory.NewItemMapOptions(*similar)->ClassName(), "TNTo1ItemMapOptions");

  auto one = type("TableToTable");
  auto single = factory.NewSourceSetOptions(*one);
  EXPECT_EQ(single->ClassName(), "T1ItemSourceSetOptions");
  EXPECT_EQ(single->SourceType(), "Table");
  EXPECT_EQ(single->SourceOptions().ClassName(), "TTableSourceOptions");
  EXPECT_EQ(factory.NewItemMapOptions(*type("QueryToTable"))->ClassName(), "T1To1ItemMapOptions");

  auto bad = type("TableToTableSet");
  const std::string desc =
      " Error ConvertTypeOptions: ConvertType: TableToTableSet, SourceType: Table, DestType: TableSet, "
      "SourceStoreType: ";
  EXPECT_EQ(ErrorOf([&] { factory.NewSourceSetOptions(*bad); }),
            "TConvertSessionObjectFactory.NewSourceSetOptions" + desc);
  EXPECT_EQ(ErrorOf([&] { factory.NewDestSetOptions(*bad); }),
            "TConvertSessionObjectFactory.NewDestSetOptions" + desc);
  EXPECT_EQ(ErrorOf([&] { factory.NewItemMapOptions(*bad); }),
            "TConvertSessionObjectFactory.NewItemMapOptions" + desc);

  EXPECT_EQ(ErrorOf([&] { factory.NewItemMapSourceColumnOptions("Table"); }),
            "TDBToDBSessionObjectFactory.NewItemMapSourceColumnOptions Error SourceType: Table");
  EXPECT_EQ(ErrorOf([&] { factory.NewItemMapDestColumnOptions("Query"); }),
            "TDBToDBSessionObjectFactory.NewItemMapDestColumnOptions Error DestType: Query");
}

TEST_F(FactoryTest, ConvertTypeOfAFile) {
  testing::TempDir dir;
  struct Case {
    const char* file;
    const char* text;
    const char* convertType;
  } cases[] = {
      {"a.uld", "[Load]\r\nSourceTable=EMP\r\n", "TableToTable"},
      {"b.ULS", "", "TableSetToTable"},
      {"c.ulq", "[Load]\r\nConvertType=TableToTable\r\nSourceType=Table\r\nDestType=Table\r\n", "TableToTable"},
      {"d.ula", "[Convert]\r\nSourceType=Query\r\nDestType=Table\r\n", "QueryToTable"},
      {"e.ula", "[Load]\r\nSourceType=Query\r\n", "TableSetToTableSet"},
      {"f.txt", "", ""},
  };
  for (const auto& c : cases) {
    std::string file = dir.File(c.file);
    testing::WriteFileBytes(file, c.text);
    EXPECT_EQ(factory.ConvertTypeOfFile(file)->ConvertType, c.convertType) << c.file;
  }
  EXPECT_EQ(TConvertSessionObjectFactory::ItemsWord("TableSet"), "tables");
  EXPECT_EQ(TConvertSessionObjectFactory::ItemsWord("MongoCollectionSet"), "collections");
  EXPECT_EQ(TConvertSessionObjectFactory::ItemsWord("Query"), "files");
  EXPECT_TRUE(TConvertSessionObjectFactory::IsFileType("Json"));
  EXPECT_FALSE(TConvertSessionObjectFactory::IsFileType("Table"));
  EXPECT_EQ(TConvertSessionObjectFactory::OriginType("Table"), "Table_Origin");
}

TEST(DBConvertObjectFactoryTest, ReadersWritersAndParsers) {
  testing::RegisterSessionTestClasses();
  testing::TempDir dir;
  testing::ExecOnFile(dir.File("d.db"), {"CREATE TABLE t (a int)"});
  testing::TestSide side;
  side.Open(dir.File("d.db"));
  TDBConvertObjectFactory& f = *side.convert;
  EXPECT_EQ(f.DBType(), "Sqlite");

  TAppConfig& config = AppConfig();
  const int saved = config.ReadBuffer;
  const int d = kDefaultFetchRows;
  for (auto [buffer, fetch] : {std::pair{100000, d}, {0, d}, {-3, d}, {200, 200}, {65535, 65535}}) {
    config.ReadBuffer = buffer;
    auto reader = f.NewDataReader();
    auto& uni = dynamic_cast<TUniDBReader&>(*reader);
    EXPECT_EQ(uni.GetFetchRows(), fetch) << buffer;
    EXPECT_EQ(uni.Connection(), &side.database->GetConnection());
  }
  config.ReadBuffer = saved;

  auto writer = f.NewDataWriter();
  EXPECT_EQ(writer->ClassName(), "TSqliteWriter");
  EXPECT_EQ(writer->Connection(), &side.database->GetConnection());
  EXPECT_EQ(TDBConvertObjectFactory::NewDateFormatParser("Sqlite")->ClassName(), "TSqliteDateFormatParser");
  EXPECT_EQ(ErrorOf([] { TDBConvertObjectFactory::NewDateFormatParser("Nothing"); }),
            "Can not find class type: UNothingDateFormatParser.TNothingDateFormatParser");
  EXPECT_EQ(ErrorOf([] { TDBConvertObjectFactory().NewDataReader(); }), "TDBConvertObjectFactory: no connection.");
}

}  // namespace
}  // namespace corvane
