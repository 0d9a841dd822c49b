// The read-ahead over a scripted in-memory source: the row loop sees the same
// rows, NULLs and errors, at the same rows, as reading the source itself; the
// reading thread stays a bounded distance ahead; a stop ends it.
#include "dataflow/ReadAheadDataReader.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/Errors.h"
#include "app/StopSignal.h"
#include "dataflow/MemoryDataReader.h"

namespace corvane {
namespace {

using namespace std::chrono_literals;

// rows x 3 columns, cell (r, c) "r<r>c<c>" (r 1-based) padded to `width`;
// column 1 of every 4th row is NULL. Faults are set per case; the reads the
// source serves are counted, with the thread that asked.
class TScriptedReader : public TMemoryDataReader {
 public:
  explicit TScriptedReader(int rows, size_t width = 0) : TMemoryDataReader(TStringList{"A", "B", "C"}) {
    for (int r = 1; r <= rows; ++r) {
      TRow row;
      for (int c = 0; c < 3; ++c) {
        std::string v = "r" + std::to_string(r) + "c" + std::to_string(c);
        if (v.size() < width) v.resize(width, '.');
        row.push_back(v);
      }
      if (r % 4 == 0) row[1].reset();
      AddRow(row);
    }
  }

  int failNextAt = 0;      // moving on from this row raises ORA-01555
  int failHasNextAt = 0;   // asking for this row raises
  int failValueRow = 0;    // reading column failValueColumn of this row raises
  int failValueColumn = 0;
  bool waitForStopAt = false;  // moving on from row 2 waits for the stop request
  std::atomic<int> rowsRead{0};
  std::atomic<int> firstRowValueRead{0};

  bool HasNext() override {
    if (failHasNextAt != 0 && row_index_ == failHasNextAt) throw EDatabaseError("ORA-03113: end-of-file");
    return TMemoryDataReader::HasNext();
  }
  void Next() override {
    if (failNextAt != 0 && row_index_ == failNextAt) throw EDatabaseError("ORA-01555: snapshot too old", 1555);
    if (waitForStopAt && row_index_ == 2) {
      while (!StopRequested()) std::this_thread::sleep_for(1ms);
      throw EStopped("Stopped while waiting for the Oracle server");
    }
    ++rowsRead;
    TMemoryDataReader::Next();
  }
  const std::string& Value(int i) override {
    int none = 0;
    firstRowValueRead.compare_exchange_strong(none, static_cast<int>(row_index_));
    if (row_index_ == failValueRow && i == failValueColumn) throw EConvertError("LOB read failed");
    return TMemoryDataReader::Value(i);
  }
};

// What a row loop sees: per row its index and "value/N" per column, then how
// the reading ended ("end" or the error's type and text).
std::vector<std::string> Walk(TDataReader& reader) {
  std::vector<std::string> seen;
  try {
    while (reader.HasNext()) {
      std::string row = std::to_string(reader.RowIndex()) + ":";
      for (int i = 0; i < reader.ColumnCount(); ++i) {
        try {
          const std::string& v = reader.Value(i);
          row += v.empty() && reader.IsNull(i) ? "N" : v;
        } catch (const EConvertError& e) {
          row += std::string("!") + e.what();
          break;
        }
        row += "|";
      }
      seen.push_back(row);
      reader.Next();
    }
    seen.push_back("end");
  } catch (const EDatabaseError& e) {
    seen.push_back(std::string("EDatabaseError ") + e.what() + " " + std::to_string(e.code()));
  }
  return seen;
}

TEST(ReadAheadDataReader, SeesWhatTheSourceShowsAtTheSameRow) {
  struct Case {
    const char* name;
    int rows, batch, failNextAt, failHasNextAt, failValueRow;
  } cases[] = {
      {"no rows", 0, 5, 0, 0, 0},
      {"one row a batch", 9, 1, 0, 0, 0},
      {"part batches", 23, 5, 0, 0, 0},
      {"moving on fails after a whole batch", 23, 5, 10, 0, 0},
      {"moving on fails inside a batch", 23, 5, 12, 0, 0},
      {"moving on from the first row fails", 23, 5, 1, 0, 0},
      {"asking for a row fails", 23, 5, 0, 7, 0},
      {"a value fails", 23, 5, 0, 0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto setUp = [&](TScriptedReader& r) {
      r.failNextAt = c.failNextAt;
      r.failHasNextAt = c.failHasNextAt;
      r.failValueRow = c.failValueRow;
      r.failValueColumn = 1;
      r.Open();
    };
    TScriptedReader direct(c.rows);
    setUp(direct);
    const std::vector<std::string> expected = Walk(direct);

    TScriptedReader source(c.rows);
    TReadAheadDataReader ahead(&source, c.batch);
    setUp(source);
    EXPECT_EQ(Walk(ahead), expected);
    EXPECT_EQ(ahead.ColumnName(2), "C");
    EXPECT_EQ(ahead.PositionText(), direct.PositionText());
    ahead.Close();
    EXPECT_FALSE(ahead.Reading());
  }
}

TEST(ReadAheadDataReader, SkipsToTheFirstRowWithoutReadingTheRowsBefore) {
  TScriptedReader source(40);
  TReadAheadDataReader ahead(&source, 5);
  ahead.Open();
  ahead.GotoIndex(11);
  ASSERT_TRUE(ahead.HasNext());
  EXPECT_EQ(ahead.RowIndex(), 11);
  EXPECT_EQ(ahead.Value(0), "r11c0");
  ahead.GotoIndex(20);
  EXPECT_EQ(ahead.Value(2), "r20c2");
  ahead.Close();
  EXPECT_EQ(source.firstRowValueRead.load(), 11);
}

// Waits until the reading thread has stopped reading (its count holds still).
int SettledRowsRead(const TScriptedReader& source) {
  int last = -1;
  for (int still = 0; still < 10;) {
    std::this_thread::sleep_for(5ms);
    const int now = source.rowsRead.load();
    still = now == last ? still + 1 : 0;
    last = now;
  }
  return last;
}

TEST(ReadAheadDataReader, ReadsABoundedWayAhead) {
  const size_t batches = TReadAheadDataReader::kQueuedBatches + 2;
  // Three values a row, each just over a sixth of a batch: a batch holds two
  // rows, or three where a NULL makes a row smaller.
  const size_t wide = TReadAheadDataReader::kBatchBytes / 6 + 1;
  struct Case {
    const char* name;
    int rows;
    size_t width;
    int batch;
    int take;  // rows the row loop moves on before the second look
    size_t mostRowsAhead;
  } cases[] = {
      {"short values: whole batches", 1000, 0, 10, 15, batches * 10},
      {"large values: batches cut by their size", 16, wide, 1000, 3, batches * 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TScriptedReader source(c.rows, c.width);
    TReadAheadDataReader ahead(&source, c.batch);
    ahead.Open();
    ASSERT_TRUE(ahead.HasNext());
    const int read = SettledRowsRead(source);
    EXPECT_GT(read, 0);
    EXPECT_LE(static_cast<size_t>(read), c.mostRowsAhead);
    // Taking rows lets it read on, still bounded.
    for (int i = 0; i < c.take && ahead.HasNext(); ++i) ahead.Next();
    EXPECT_LE(static_cast<size_t>(SettledRowsRead(source)) - (ahead.RowIndex() - 1), c.mostRowsAhead);
    ahead.Close();
    EXPECT_FALSE(ahead.Reading());
  }
}

TEST(ReadAheadDataReader, StopEndsAReadWaitingForTheServer) {
  ResetStopSignal();
  TScriptedReader source(100);
  source.waitForStopAt = true;
  TReadAheadDataReader ahead(&source, 10);
  ahead.Open();
  // Rows 1 and 2 arrive; moving on from row 2 waits for the server.
  std::thread stopper([] {
    std::this_thread::sleep_for(20ms);
    RequestStop();
  });
  std::vector<std::string> rows;
  try {
    while (ahead.HasNext()) {
      rows.push_back(ahead.Value(0));
      ahead.Next();
    }
    ADD_FAILURE() << "no stop";
  } catch (const EStopped& e) {
    EXPECT_STREQ(e.what(), "Stopped while waiting for the Oracle server");
  }
  stopper.join();
  EXPECT_EQ(rows, (std::vector<std::string>{"r1c0", "r2c0"}));
  ahead.Close();
  EXPECT_FALSE(ahead.Reading());
  ResetStopSignal();
}

TEST(ReadAheadDataReader, CloseEndsAReadingThreadThatWaitsForRoom) {
  TScriptedReader source(2000);
  TReadAheadDataReader ahead(&source, 50);
  ahead.Open();
  ASSERT_TRUE(ahead.HasNext());
  SettledRowsRead(source);
  ASSERT_TRUE(ahead.Reading());
  ahead.Close();
  EXPECT_FALSE(ahead.Reading());
  // Opened again, it reads from the start.
  ahead.Open();
  ASSERT_TRUE(ahead.HasNext());
  EXPECT_EQ(ahead.Value(0), "r1c0");
}

}  // namespace
}  // namespace corvane
