// What running a select means beyond its text: which selects can have their
// records counted, whether a statement is opened for rows or run as a script,
// and what a failed open says. The SQL window, the data reader and the
// dialect helpers all decide through here.
#pragma once

#include <string_view>

namespace corvane {

// A pivot or unpivot cannot be wrapped for a record count.
bool CanCountSelect(std::string_view selectSql);

// How the SQL window runs a statement.
class TStatementRun {
 public:
  // countable: what the database's dictionary says of counting this statement.
  TStatementRun(std::string_view statement, bool countable);

  // A select or pragma is opened for its rows; anything else runs as a script.
  bool OpensRows() const { return opensRows_; }
  // Whether the records are counted; a pragma, pivot or unpivot never is.
  bool CountsRecords() const { return countsRecords_; }
  // After the count itself failed the statement is shown without a count.
  void DropCount() { countsRecords_ = false; }

  enum class TFailure {
    ReopenOnce,  // the access layer's passing "Invalid expression": open again
    CountFailed, // the record count broke the open: run again without counting
    Error,       // the statement's own error: show it
  };
  // What an open that raised `message` means; CountFailed also drops the count.
  TFailure OpenFailed(std::string_view message);

 private:
  bool opensRows_ = false;
  bool countsRecords_ = false;
};

// Whether a failed open is the access layer's passing "Invalid expression",
// which a second open of the same statement clears.
bool IsPassingOpenError(std::string_view message);

}  // namespace corvane
