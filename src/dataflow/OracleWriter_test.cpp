// The Oracle writer against the Oracle test server: rows appended, a table
// emptied and refilled with Replace, rows updated by a key, and the values
// read back through a second session, so only committed rows are seen.
#include "dataflow/OracleWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Errors.h"
#include "app/RttiUtil.h"
#include "app/StrUtil.h"
#include "dataflow/ConvertClassInit.h"
#include "dataflow/TableStruct.h"
#include "db/access/Connection.h"
#include "db/access/Query.h"
#include "schema/DBClassInit.h"
#include "testing/OracleTestServer.h"

namespace corvane {
namespace {

using testing::OracleTestServer;

using TRow = std::vector<std::optional<std::string>>;

// Each test starts a fresh Oracle test server, creates table WT and describes its five columns in
// structure_, which the writer is given.
class OracleWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both registrations happen before any writer is created by its composed name.
    RegisterOracleDBClasses();
    RegisterOracleConvertClasses();
    server_ = std::make_unique<OracleTestServer>();
    connection_ = Connect();
    connection_->ExecSql(
        "create table WT (ID number(10) primary key, NAME varchar2(10), AMOUNT number(12,2), "
        "D date, NOTE varchar2(20))");
    structure_.SetDBType("Oracle");
    structure_.SchemaName = "SCOTT";
    structure_.TableName = "WT";
    // The column order matters: Run passes a row's cell i as column i, so index 0 is ID and index
    // 4 is NOTE.
    const std::pair<const char*, TFieldType> columns[] = {
        {"ID", ftInteger}, {"NAME", ftString}, {"AMOUNT", ftBCD}, {"D", ftDateTime}, {"NOTE", ftString}};
    for (const auto& [name, type] : columns) {
      structure_.SelectedFields.Add(name);
      structure_.FieldDataTypes.Set(name, type);
    }
  }

  // Opens a new session on every call, so Table() sees only what the writer's connection has
  // committed.
  std::unique_ptr<TConnection> Connect() {
    auto c = std::make_unique<TConnection>("Oracle");
    c->SetServer(server_->EzConnect());
    c->SetUserName("scott");
    c->SetPassword("tiger");
    c->Connect();
    return c;
  }

  // Runs one item: BeforeWork, the rows, AfterWork. Returns each row's error
  // text ("" when it was written).
  std::vector<std::string> Run(const std::string& loadType, const std::vector<TRow>& rows,
                               const std::string& key = "") {
    structure_.LoadType = loadType;
    structure_.UpdateKey = key;
    auto writer = CastTo<TUniDBWriter>(TRttiUtil::CreateObject("UOracleWriter.TOracleWriter"), "TUniDBWriter");
    EXPECT_EQ(writer->ClassName(), "TOracleWriter");
    writer->SetConnection(connection_.get());
    writer->SetTableStruct(&structure_);
    writer->BeforeWork();
    std::vector<std::string> errors;
    for (const TRow& row : rows) {
      std::string error;
      // A failing row records its error text, and the run goes on with the next row.
      try {
        writer->BeginRow();
        for (size_t i = 0; i < row.size(); ++i) {
          if (row[i]) writer->SetValue(static_cast<int>(i), *row[i]);
          else writer->SetNull(static_cast<int>(i));
        }
        writer->Write();
      } catch (const ECorvaneError& e) {
        error = e.what();
      }
      errors.push_back(error);
    }
    writer->AfterWork();
    // written counts the rows without an error. Update rows that matched nothing are among them,
    // but they are not committed, hence the subtraction.
    int64_t written = 0;
    for (const std::string& e : errors) written += e.empty() ? 1 : 0;
    // A row whose update key matched nothing is no error, and not written.
    unmatched_ = writer->UnmatchedRowCount();
    EXPECT_EQ(writer->CommittedRowCount(), written - unmatched_);
    return errors;
  }

  // The table as "ID|NAME|AMOUNT|D|NOTE" lines, read by another session.
  std::vector<std::string> Table() {
    std::unique_ptr<TConnection> other = Connect();
    TQuery q(*other);
    q.SetSql(
        "select ID, NAME, to_char(AMOUNT), to_char(D, 'YYYY-MM-DD HH24:MI:SS'), NOTE from WT order by ID");
    std::vector<std::string> out;
    for (q.Open(); !q.Eof(); q.Next()) {
      std::string line;
      // NULL is spelled out so that it differs from an empty text.
      for (int i = 0; i < q.FieldCount(); ++i) line += (i ? "|" : "") + (q.IsNull(i) ? "NULL" : q.AsString(i));
      out.push_back(line);
    }
    return out;
  }

  std::unique_ptr<OracleTestServer> server_;
  std::unique_ptr<TConnection> connection_;
  TTableStruct structure_;
  int64_t unmatched_ = 0;  // rows of the last Run whose update key matched nothing
};

// Row 3 is too long for varchar2(10) and is the only one to fail, with ORA-12899. The expected
// lines show "(1234.5)" stored as 1234.5, the "(null)" note and row 4's date as NULL, and the
// quote in "it's" kept.
TEST_F(OracleWriterTest, AppendReplaceAndUpdate) {
  std::vector<std::string> errors =
      Run("Append", {{"1", "one", "12.50", "2024-03-05 10:11:12", std::nullopt},
                     {"2", "two", "(1234.5)", "2024-01-31", "(null)"},
                     {"3", "far too long a name", "1", "2024-01-01 00:00:00", "x"},
                     {"4", "four", "-0.25", "1900-01-01", "it's"}});
  EXPECT_EQ(errors[0], "");
  EXPECT_EQ(errors[1], "");
  EXPECT_NE(errors[2].find("ORA-12899"), std::string::npos) << errors[2];
  EXPECT_EQ(errors[3], "");
  EXPECT_EQ(Table(), (std::vector<std::string>{"1|one|12.5|2024-03-05 10:11:12|NULL",
                                               "2|two|1234.5|2024-01-31 00:00:00|NULL",
                                               "4|four|-.25|NULL|it's"}));

  // Updates keyed on ID. ID 9 matches no row; that is no error, and it counts as unmatched.
  errors = Run("update", {{"2", "TWO", "2", "2024-02-29 23:59:59", "changed"},
                          {"9", "nine", "9", "2024-01-01", "no such row"}},
               "ID");
  EXPECT_EQ(errors, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(unmatched_, 1);
  EXPECT_EQ(Table(), (std::vector<std::string>{"1|one|12.5|2024-03-05 10:11:12|NULL",
                                               "2|TWO|2|2024-02-29 23:59:59|changed",
                                               "4|four|-.25|NULL|it's"}));

  // Replace empties the table first, so only row 7 remains. Its empty NOTE reads back as NULL,
  // since Oracle stores an empty varchar2 as NULL.
  errors = Run("Replace", {{"7", "seven", "7.77", "2025-12-31 08:00:00", ""}});
  EXPECT_EQ(errors, (std::vector<std::string>{""}));
  EXPECT_EQ(Table(), (std::vector<std::string>{"7|seven|7.77|2025-12-31 08:00:00|NULL"}));
}

// An unknown column makes BeforeWork fail. The error must carry the insert statement and
// ORA-00904, no transaction may stay open, and the earlier row must still be present.
TEST_F(OracleWriterTest, ReplaceLeavesTheRowsWhenTheStatementIsRefused) {
  Run("Append", {{"1", "one", "1", "2024-01-01", "a"}});
  structure_.SelectedFields.Add("MISSING");
  structure_.LoadType = "Replace";
  auto writer = CastTo<TUniDBWriter>(TRttiUtil::CreateObject("UOracleWriter.TOracleWriter"), "TUniDBWriter");
  writer->SetConnection(connection_.get());
  writer->SetTableStruct(&structure_);
  std::string error;
  try {
    writer->BeforeWork();
  } catch (const EDatabaseError& e) {
    error = e.what();
  }
  EXPECT_EQ(error.rfind("insert into ", 0), 0u) << error;
  EXPECT_NE(error.find("ORA-00904"), std::string::npos) << error;
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(Table(), (std::vector<std::string>{"1|one|1|2024-01-01 00:00:00|a"}));
}

// The writer is destroyed after Write but without AfterWork. Nothing is committed, no transaction
// stays open, and the table stays empty.
TEST_F(OracleWriterTest, RowsOfAnUnfinishedRunAreNotStored) {
  structure_.LoadType = "Append";
  {
    auto writer = CastTo<TUniDBWriter>(TRttiUtil::CreateObject("UOracleWriter.TOracleWriter"), "TUniDBWriter");
    writer->SetConnection(connection_.get());
    writer->SetTableStruct(&structure_);
    writer->BeforeWork();
    writer->SetValue(0, "1");
    for (int i = 1; i < 5; ++i) writer->SetNull(i);
    writer->Write();
    // Before AfterWork, a row that has been written does not yet count as committed.
    EXPECT_EQ(writer->CommittedRowCount(), 0);
  }
  EXPECT_FALSE(connection_->InTransaction());
  EXPECT_EQ(Table(), std::vector<std::string>{});
}

}  // namespace
}  // namespace corvane
