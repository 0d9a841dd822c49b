#include "engine/ConvertSessionExecutor.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/App.h"
#include "app/AppData.h"
#include "app/Errors.h"
#include "app/GlobalStores.h"
#include "app/Log.h"
#include "app/StopSignal.h"
#include "app/StrUtil.h"
#include "dataflow/DBConvertObjectFactory.h"
#include "dataflow/UniDBWriter.h"
#include "db/access/Connection.h"
#include "engine/ConvertSession.h"
#include "engine/Outputer.h"
#include "engine/SetRunTransaction.h"
#include "model/ConvertSessionObjectFactory.h"
#include "model/SessionDatabases.h"
#include "model/SourceOptions.h"
#include "model/SourceSetOptions.h"
#include "schema/DBObjectFactory.h"

namespace corvane {

namespace {
void SafeLog(uint8_t level, const std::string& text) noexcept {
  try {
    TLog::Global().Log(level, text);
  } catch (...) {
  }
}

// The destination connection that both creates the tables and writes their
// rows; null when they are not one and the same.
TConnection* SharedDestConnection() {
  TDBObjectFactory* dest = ConnectedDestDatabase();
  if (dest == nullptr || DestDBConvertObjectFactory == nullptr) return nullptr;
  TConnection* connection = &dest->GetConnection();
  return DestDBConvertObjectFactory->Connection() == connection ? connection : nullptr;
}
}  // namespace

void DumpSessionTemplate(TConvertSession& session) {
  std::string path;
  try {
    path = ProductDataFolder() + "recent." + session.FileSetting().DefaultExt;
    std::string error;
    if (!TestCreateFile(path, &error)) {
      SafeLog(llDebug, "Cannot create template session file \"" + path + "\": " + error);
      return;
    }
    session.SaveModels(path);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    SafeLog(llDebug, text.str());
  } catch (const std::exception& e) {
    SafeLog(llDebug, std::string("Cannot dump session file: ") + e.what());
  }
}

TConvertSessionExecutor::TConvertSessionExecutor() = default;
TConvertSessionExecutor::~TConvertSessionExecutor() = default;

void TConvertSessionExecutor::SetSession(TConvertSession* session) {
  TSessionExecutor::SetSession(session);
  converter_.SetConvertItem(session != nullptr ? &session->Item() : nullptr);
}

void TConvertSessionExecutor::Output(const std::string& text) {
  if (outputer_ != nullptr) outputer_->Output(text);
  TLog::Global().Debug(text);
}

void TConvertSessionExecutor::SafeOutput(const std::string& text) noexcept {
  try {
    Output(text);
  } catch (...) {
  }
}

bool TConvertSessionExecutor::Execute() {
  bool result = false;
  ranToEnd_ = false;
  // A Stop during the run also ends a wait on a database that stopped
  // answering.
  TStoppableWaits waits;
  if (session_ != nullptr && TApp::IsGUI()) DumpSessionTemplate(*session_);
  try {
    if (session_ == nullptr) throw EConvertError("The executor has no session.");
    itemCount_ = session_->ItemCount();
    if (batch_ != nullptr) {
      batch_->BeginBatch();
      batch_->SetItemCount(itemCount_);
    }
    if (outputer_ != nullptr) {
      outputer_->SetStatus(&converter_.Status());
      outputer_->Attach();
    }
    ConvertAll();
    result = true;
  } catch (const std::exception& e) {
    SafeOutput(e.what());
    SafeLog(llError, std::string("In TConvertSessionExecutor.Execute, ") + e.what());
    result = false;
  }
  TExceptionStat::ReportIfErrors("Convert Has Exception.");
  return result;
}

std::string TConvertSessionExecutor::ItemDisplayText() {
  try {
    TSourceOptions& source = session_->SourceSet().SourceOptions();
    std::string text = source.GetDescription();
    if (source.IsQuerySource() && text.size() >= 85) text = text.substr(0, 80) + " ...";
    return text;
  } catch (...) {
    return "";
  }
}

void TConvertSessionExecutor::ConvertAll() {
  const std::string word = TConvertSessionObjectFactory::ItemsWord(session_->ConvertType().SourceType);
  totalRecords_ = 0;
  failed_.clear();
  succeeded_.clear();
  failedOutright_ = 0;
  int attempted = 0;
  TConvertItem& item = session_->Item();
  item.BeginRun();
  // What the run read ahead about the source items is forgotten on every
  // way out, so that the next run or a wizard asks again.
  struct TSourceRun {
    TSourceSetOptions& set;
    explicit TSourceRun(TSourceSetOptions& s) : set(s) { set.BeginRun(); }
    ~TSourceRun() {
      try {
        set.EndRun();
      } catch (...) {
      }
    }
  } sourceRun(session_->SourceSet());
  // The tables of a many-to-many run share one transaction of the
  // destination, committed to storage only as often as the writers' commit
  // rule, an item's failure and the end of the run ask.
  TSetRunTransaction shared;
  if (session_->ConvertType().IsManyToMany()) shared.Begin(SharedDestConnection());
  shared_ = &shared;
  struct TForget {
    TSetRunTransaction*& shared;
    ~TForget() { shared = nullptr; }
  } forget{shared_};
  Output("Start Convert");
  for (int i = 0; i < itemCount_ && !stopRequested_; ++i) {
    ++attempted;
    try {
      session_->ConfigOne(i);
    } catch (const std::exception& e) {
      ItemFailed(e, "ConvertSession.ConfigOne(" + std::to_string(i) + ")");
      failed_.push_back("Item on index: " + std::to_string(i));
      if (shared.Active()) {
        shared.ItemEnded({failed_.back(), "", "", 0, true});
        shared.Commit();
        ReportLostItems();
      }
      continue;
    }
    const std::string display = ItemDisplayText();
    TConvertStatus& status = converter_.Status();
    bool converted = false;
    if (session_->DestConvertsData()) {
      try {
        converter_.Convert();
        converted = true;
      } catch (const std::exception& e) {
        std::string reason = converter_.StepText().empty() ? e.what() : converter_.StepText();
        char buf[512];
        std::snprintf(buf, sizeof buf, "MaybeExceptReason: %s , DataIndex: %lld. ", reason.c_str(),
                      static_cast<long long>(converter_.LoopCount()));
        SafeLog(llDebug, buf);
        ItemFailed(e, "GridDataConverter.Execute");
        failed_.push_back(display);
        int64_t kept = converter_.CommittedRows();
        if (shared.Active()) {
          // What the item committed goes to storage now; should that fail,
          // its rows are not kept after all.
          const int64_t unsynced = kept > 0 ? UnsyncedRows() : 0;
          shared.ItemEnded({display, SafeSourceItemName(), SafeDestItemName(), unsynced, true});
          shared.Commit();
          if (ReportLostItems()) kept -= unsynced;
        }
        // The transactions committed before the failure stay: say so, so
        // that nobody takes the destination for untouched.
        if (kept > 0) SafeOutput(std::to_string(kept) + " rows committed before the failure stay in the destination.");
        continue;
      }
    } else {
      // "Struct Only": nothing converted, nothing counted.
      status.SuccessCount = 0;
      status.ErrorCount = 0;
    }
    try {
      session_->AfterConvertOne(i);
    } catch (const std::exception& e) {
      SafeLog(llDebug, "ConvertSession.AfterConvertOne(" + std::to_string(i) + "): " + e.what());
    }
    if (converted) totalRecords_ += status.SuccessCount;
    std::string outcome;
    if (converted && (converter_.Stopped() || status.ErrorCount > 0)) {
      outcome = "Partly";
      failed_.push_back(display);
    } else {
      outcome = "Success";
      succeeded_.push_back(display);
    }
    NotifyBatch(outcome);
    if (shared.Active()) {
      shared.ItemEnded({display, SafeSourceItemName(), SafeDestItemName(), converted ? UnsyncedRows() : 0,
                        outcome != "Success"});
      ReportLostItems();
    }
  }
  ranToEnd_ = !stopRequested_;
  // A writer shared by the items of a many-into-one run is finished on every
  // path: a Stop, or a failure of the last item, leaves it open here.
  try {
    converter_.FinishSharedWriter();
  } catch (const std::exception& e) {
    ItemFailed(e, "GridDataConverter.Execute");
    if (failed_.empty() || failed_.back() != ItemDisplayText()) failed_.push_back(ItemDisplayText());
  }
  shared.End();
  ReportLostItems();
  stopRequested_ = false;
  Output("Total Convert Records: " + std::to_string(totalRecords_));
  Output("End Convert");
  if (itemCount_ > 1) {
    const int failedCount = static_cast<int>(failed_.size());
    Output("Total " + std::to_string(itemCount_) + " " + word);
    Output("Converted " + std::to_string(attempted) + " " + word);
    Output("Succeeded " + std::to_string(attempted - failedCount) + " " + word);
    Output("Failed (partly) " + std::to_string(failedCount) + " " + word);
    if (failedCount > 0) {
      Output("Failed (partly) " + word + ":");
      for (const std::string& line : failed_) Output(line);
    }
  }
  if (batch_ != nullptr) batch_->FinishBatch(totalRecords_);
}

void TConvertSessionExecutor::ItemFailed(const std::exception& e, const std::string& place) {
  ++failedOutright_;
  const std::string message = e.what();
  SafeOutput("Convert Failed");
  SafeOutput("ConvertSessionExecutor.Convert " + place + " Exception");
  SafeOutput(message);
  if (Trim(message) == "I/O error 32") SafeOutput("Please close data file if it is opened in other application.");
  try {
    NotifyBatch("Failed");
  } catch (...) {
  }
  SafeLog(llError, "In " + place + ", " + message);
}

int64_t TConvertSessionExecutor::UnsyncedRows() {
  auto* writer = dynamic_cast<TUniDBWriter*>(session_->Item().DataWriter());
  return writer != nullptr ? writer->UnsyncedRowCount() : 0;
}

std::string TConvertSessionExecutor::SafeSourceItemName() noexcept {
  try {
    return session_->SourceItemName();
  } catch (...) {
    return "";
  }
}

std::string TConvertSessionExecutor::SafeDestItemName() noexcept {
  try {
    return session_->DestItemName();
  } catch (...) {
    return "";
  }
}

bool TConvertSessionExecutor::ReportLostItems() {
  if (shared_ == nullptr) return false;
  std::string reason;
  std::vector<TSetRunTransaction::TItem> lost = shared_->TakeLost(&reason);
  // A failed item that had no rows waiting has said what it lost itself.
  std::erase_if(lost, [](const TSetRunTransaction::TItem& item) { return item.Failed && item.Rows == 0; });
  if (lost.empty()) return false;
  SafeOutput("Commit failed, what these items wrote since the last commit is not stored: " + reason);
  SafeLog(llError, "Commit failed: " + reason);
  for (const TSetRunTransaction::TItem& item : lost) {
    SafeOutput(item.Display + ": " + std::to_string(item.Rows) + " rows not stored");
    if (item.Failed) continue;
    // An item whose rows went with the transaction did not succeed.
    totalRecords_ -= item.Rows;
    ++failedOutright_;
    std::erase(succeeded_, item.Display);
    if (std::find(failed_.begin(), failed_.end(), item.Display) == failed_.end()) failed_.push_back(item.Display);
    if (batch_ != nullptr) {
      try {
        batch_->SetSourceName(item.SourceName);
        batch_->SetOutcome("Failed");
        batch_->SetDestName(item.DestName);
      } catch (...) {
      }
    }
  }
  return true;
}

void TConvertSessionExecutor::NotifyBatch(const std::string& outcome) {
  if (batch_ == nullptr) return;
  batch_->SetSourceName(session_->SourceItemName());
  batch_->SetOutcome(outcome);
  if (outcome != "Failed") batch_->SetRecordCount(converter_.Status().SuccessCount);
  batch_->SetDestName(session_->DestItemName());
}

void TConvertSessionExecutor::Stop() {
  stopRequested_ = true;
  converter_.Stop();
  RequestStop();
  SafeOutput("Stopped");
}

}  // namespace corvane
