// TConnection and TTransaction.
#include "db/access/Connection.h"

#include <algorithm>

#include "app/Errors.h"
#include "app/Platform.h"
#include "db/access/Query.h"

namespace corvane {

TConnection::~TConnection() {
  Disconnect();
  for (TQuery* q : queries_) q->connection_ = nullptr;
}

void TConnection::Connect() {
  if (impl_) return;
  std::unique_ptr<IConnectionImpl> impl = TProviderRegistry::Create(provider_);
  TConnectionSettings settings;
  settings.Server = server_;
  settings.Port = port_;
  settings.UserName = user_;
  settings.Password = password_;
  settings.Database = database_;
  settings.Options = options_;
  impl->Connect(settings);
  impl_ = std::move(impl);
  in_transaction_ = false;
}

void TConnection::Disconnect() noexcept {
  if (!impl_) return;
  for (TQuery* q : queries_) q->ConnectionGone();
  // What a shared transaction held goes with the session.
  if (shared_) NoteSharedLoss();
  impl_->Disconnect();
  impl_.reset();
  in_transaction_ = false;
  shared_ = false;
}

IConnectionImpl& TConnection::Impl() {
  if (!impl_) throw EDatabaseError("Connection is not open");
  return *impl_;
}

std::string TConnection::ServerVersion() { return Impl().ServerVersion(); }

void TConnection::StartTransaction() {
  if (in_transaction_) throw EDatabaseError("A transaction is already active");
  if (shared_) {
    CheckSharedTransaction();
    Impl().Savepoint();
  } else {
    Impl().StartTransaction();
  }
  in_transaction_ = true;
}

void TConnection::Commit() {
  if (!in_transaction_) throw EDatabaseError("No transaction is active");
  if (shared_) Impl().ReleaseSavepoint();
  else Impl().Commit();
  in_transaction_ = false;
}

void TConnection::Rollback() {
  if (!in_transaction_) throw EDatabaseError("No transaction is active");
  // The transaction is over whatever the rollback reports.
  in_transaction_ = false;
  if (shared_) Impl().RollbackToSavepoint();
  else Impl().Rollback();
}

bool TConnection::CheckTransaction() {
  if (!in_transaction_ || !impl_) return false;
  if (!impl_->TransactionOpen()) {
    in_transaction_ = false;
    if (shared_) {
      try {
        CheckSharedTransaction();
      } catch (const std::exception&) {
        // The next StartTransaction tries again.
      }
    }
  }
  return in_transaction_;
}

bool TConnection::CheckSharedTransaction() {
  if (!shared_) return false;
  IConnectionImpl& impl = Impl();
  if (impl.TransactionOpen()) return true;
  // The database ended it by itself: what it held is lost, and the run
  // goes on in a new one.
  in_transaction_ = false;
  NoteSharedLoss();
  impl.StartTransaction();
  shared_since_ = Clock().Now();
  return false;
}

bool TConnection::CanShareTransaction() { return impl_ && impl_->SupportsSavepoints(); }

void TConnection::BeginSharedTransaction() {
  if (in_transaction_ || shared_) throw EDatabaseError("A transaction is already active");
  if (!Impl().SupportsSavepoints()) throw EDatabaseError("The database takes no savepoints");
  Impl().StartTransaction();
  shared_ = true;
  shared_lost_ = false;
  shared_since_ = Clock().Now();
}

void TConnection::CommitShared() {
  if (!shared_) throw EDatabaseError("No shared transaction is active");
  if (in_transaction_) throw EDatabaseError("A savepoint is still open");
  try {
    CommitSharedWork();
  } catch (const std::exception&) {
    try {
      Impl().StartTransaction();
      shared_since_ = Clock().Now();
    } catch (const std::exception&) {
      // The next StartTransaction tries again.
    }
    throw;
  }
  Impl().StartTransaction();
  shared_since_ = Clock().Now();
}

void TConnection::CommitSharedWork() {
  IConnectionImpl& impl = Impl();
  if (!impl.TransactionOpen()) {
    NoteSharedLoss();
    throw EDatabaseError("The database rolled the transaction back");
  }
  try {
    impl.Commit();
  } catch (const std::exception&) {
    NoteSharedLoss();
    try {
      if (impl.TransactionOpen()) impl.Rollback();
    } catch (const std::exception&) {
      // The commit's error is the one to report.
    }
    throw;
  }
  ++shared_commits_;
}

void TConnection::EndSharedTransaction() {
  if (!shared_) return;
  // A unit of work still open was never committed: it does not go in.
  if (in_transaction_) {
    try {
      Rollback();
    } catch (const std::exception&) {
      // The COMMIT below reports what matters.
    }
  }
  shared_ = false;
  CommitSharedWork();
}

void TConnection::NoteSharedLoss() {
  if (shared_lost_) return;
  shared_lost_ = true;
  shared_lost_commits_ = shared_commits_;
}

bool TConnection::TakeSharedLoss(int64_t* commits) {
  const bool lost = shared_lost_;
  if (lost && commits) *commits = shared_lost_commits_;
  shared_lost_ = false;
  return lost;
}

std::unique_ptr<TQuery> TConnection::CreateQuery() { return std::make_unique<TQuery>(*this); }

int64_t TConnection::ExecSql(std::string_view sql) {
  TQuery query(*this);
  query.SetSql(std::string(sql));
  query.Execute();
  return query.RowsAffected();
}

void TConnection::Attach(TQuery* query) { queries_.push_back(query); }

void TConnection::Detach(TQuery* query) {
  queries_.erase(std::remove(queries_.begin(), queries_.end(), query), queries_.end());
}

TTransaction::TTransaction(TConnection& connection) : connection_(connection) {
  connection_.StartTransaction();
  active_ = true;
}

TTransaction::~TTransaction() {
  if (!active_) return;
  try {
    connection_.Rollback();
  } catch (const std::exception&) {
    // Unwinding already carries the error that matters; a rollback that
    // fails here leaves the transaction to the server, which ends it when
    // the session closes.
  }
}

void TTransaction::Commit() {
  if (!active_) throw EDatabaseError("No transaction is active");
  // A failed commit leaves the transaction open for the destructor to roll back.
  connection_.Commit();
  active_ = false;
}

void TTransaction::Rollback() {
  if (!active_) throw EDatabaseError("No transaction is active");
  active_ = false;
  connection_.Rollback();
}

}  // namespace corvane
