// TSetRunTransaction: the tables of a set run share one transaction on the
// destination connection (TConnection's shared transaction), so creating a
// table, writing its rows and building its indexes cost no disk sync of their
// own; the writers commit to storage at their commit points once the commit
// seconds have passed, and the run commits when an item fails and at its end.
// It keeps the items whose work storage does not hold yet, so that when a
// commit fails, or the database rolls the transaction back by itself, the run
// can tell which items lost rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {

class TConnection;

class TSetRunTransaction {
 public:
  // An ended item whose rows (or table) wait in the shared transaction.
  struct TItem {
    std::string Display;     // as the run's summary names it
    std::string SourceName;  // as the batch outputers know it
    std::string DestName;
    int64_t Rows = 0;        // rows released into the transaction
    bool Failed = false;     // already reported as failed
  };

  TSetRunTransaction() = default;
  // Ends the shared transaction when End did not (committing it); never throws.
  ~TSetRunTransaction();
  TSetRunTransaction(const TSetRunTransaction&) = delete;
  TSetRunTransaction& operator=(const TSetRunTransaction&) = delete;

  // Begins on the connection when it is open, takes savepoints and has no
  // transaction open; otherwise stays off, and the calls below do nothing.
  void Begin(TConnection* connection);
  bool Active() const { return active_; }

  // The item has ended; what it wrote is in the shared transaction.
  void ItemEnded(TItem item);
  // Commits to storage now. False when that failed (the error goes to
  // TakeLost).
  bool Commit();
  // Commits and ends the shared transaction. False when the commit failed.
  bool End();
  // The items whose work went with a lost transaction since the last call,
  // oldest first, and why; empty when nothing was lost.
  std::vector<TItem> TakeLost(std::string* reason);

 private:
  struct TPending {
    TItem Item;
    int64_t Commits = 0;  // the connection's commit count when it ended
  };
  // Runs a commit step on the connection; false, with the error kept for
  // TakeLost, when it fails.
  bool Run(void (TConnection::*step)());

  TConnection* connection_ = nullptr;  // kept after End, for TakeLost
  bool active_ = false;
  std::vector<TPending> pending_;
  std::string error_;  // the error of the failed commit not yet taken
};

}  // namespace corvane
