// TSetRunTransaction.
#include "engine/SetRunTransaction.h"

#include <exception>

#include "db/access/Connection.h"

namespace corvane {

TSetRunTransaction::~TSetRunTransaction() {
  if (!active_) return;
  try {
    End();
  } catch (...) {
  }
}

void TSetRunTransaction::Begin(TConnection* connection) {
  connection_ = nullptr;
  active_ = false;
  pending_.clear();
  error_.clear();
  if (connection == nullptr || !connection->Connected() || connection->InTransaction() ||
      connection->InSharedTransaction() || !connection->CanShareTransaction()) {
    return;
  }
  connection->BeginSharedTransaction();
  connection->TakeSharedLoss();
  connection_ = connection;
  active_ = true;
}

void TSetRunTransaction::ItemEnded(TItem item) {
  if (!active_) return;
  pending_.push_back({std::move(item), connection_->SharedCommits()});
}

bool TSetRunTransaction::Commit() { return !active_ || Run(&TConnection::CommitShared); }

bool TSetRunTransaction::End() {
  if (!active_) return true;
  active_ = false;
  return Run(&TConnection::EndSharedTransaction);
}

bool TSetRunTransaction::Run(void (TConnection::*step)()) {
  try {
    (connection_->*step)();
    return true;
  } catch (const std::exception& e) {
    error_ = e.what();
    return false;
  }
}

std::vector<TSetRunTransaction::TItem> TSetRunTransaction::TakeLost(std::string* reason) {
  std::vector<TItem> lost;
  if (connection_ == nullptr) return lost;
  if (active_) {
    try {
      connection_->CheckSharedTransaction();
    } catch (const std::exception&) {
      // Noted as lost all the same; the next item's first statement tries
      // again.
    }
  }
  int64_t commits = 0;
  if (connection_->TakeSharedLoss(&commits)) {
    // The items that ended after the last commit before the loss were in
    // the transaction it took; those before that commit are stored.
    for (TPending& p : pending_) {
      if (p.Commits == commits) lost.push_back(std::move(p.Item));
    }
    std::erase_if(pending_, [commits](const TPending& p) { return p.Commits <= commits; });
    if (reason != nullptr) *reason = error_.empty() ? "the database rolled the transaction back" : error_;
    error_.clear();
  }
  // Storage holds what was there before the last commit.
  const int64_t now = connection_->SharedCommits();
  std::erase_if(pending_, [now](const TPending& p) { return p.Commits < now; });
  return lost;
}

}  // namespace corvane
