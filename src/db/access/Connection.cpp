// TConnection and TTransaction.
#include "db/access/Connection.h"

#include <algorithm>

#include "app/Errors.h"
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
  impl_->Disconnect();
  impl_.reset();
  in_transaction_ = false;
}

IConnectionImpl& TConnection::Impl() {
  if (!impl_) throw EDatabaseError("Connection is not open");
  return *impl_;
}

std::string TConnection::ServerVersion() { return Impl().ServerVersion(); }

void TConnection::StartTransaction() {
  if (in_transaction_) throw EDatabaseError("A transaction is already active");
  Impl().StartTransaction();
  in_transaction_ = true;
}

void TConnection::Commit() {
  if (!in_transaction_) throw EDatabaseError("No transaction is active");
  Impl().Commit();
  in_transaction_ = false;
}

void TConnection::Rollback() {
  if (!in_transaction_) throw EDatabaseError("No transaction is active");
  // The transaction is over whatever the rollback reports.
  in_transaction_ = false;
  Impl().Rollback();
}

bool TConnection::CheckTransaction() {
  if (!in_transaction_ || !impl_) return false;
  if (!impl_->TransactionOpen()) in_transaction_ = false;
  return in_transaction_;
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
