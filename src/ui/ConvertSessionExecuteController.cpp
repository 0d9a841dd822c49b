/*
 * Runs a conversion session and shows its progress on the conversion page. The constructor
 * connects the executor to a progress outputer. CreateView points that outputer at the page's
 * progress bar, labels and output box. RunConversion checks both connections, starts a fresh log
 * and runs the executor. StopConversion asks the executor to stop. running_ is true only while
 * Execute is in progress.
 */
#include "ui/ConvertSessionExecuteController.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>

#include "db/DBLogon.h"
#include "schema/DBObjectFactory.h"
#include "engine/ConvertSession.h"
#include "engine/ConvertSessionExecutor.h"
#include "engine/ProgressConvertOutputer.h"
#include "model/SessionDatabases.h"
#include "ui/GUIProgressMonitor.h"
#include "ui/UIPackage.h"

namespace corvane {

TConvertSessionExecuteController::TConvertSessionExecuteController()
    : outputer_(std::make_unique<TProgressConvertOutputer>()),
      executor_(std::make_unique<TConvertSessionExecutor>()) {
  // The executor writes all its progress and lines through this outputer, so whatever the outputer
  // is later bound to receives them.
  executor_->SetOutputer(outputer_.get());
}

TConvertSessionExecuteController::~TConvertSessionExecuteController() = default;

void TConvertSessionExecuteController::SetSession(TConvertSession* session) {
  session_ = session;
  executor_->SetSession(session);
}

void TConvertSessionExecuteController::CreateView() {
  auto& ui = PackageAs<TConvertExecuteUIPackage>(package_, "TUIPackage", "TConvertExecuteUIPackage");
  auto monitor = std::make_unique<TGUIProgressMonitor>();
  monitor->SetControls(ui.Output.pbConvert, ui.Output.lblMessage, ui.Output.lblPercent, ui.Output.lblNotify);
  QPlainTextEdit* box = ui.Output.memOutput;
  // A null line means clear the box; any other line is appended as a new paragraph.
  outputer_->SetControls(std::move(monitor), [box](const std::string* line) {
    if (line == nullptr) {
      box->clear();
    } else {
      box->appendPlainText(QString::fromStdString(*line));
    }
  });
}

bool TConvertSessionExecuteController::RunConversion() {
  TDBObjectFactory* source = SourceDatabase();
  TDBObjectFactory* dest = DestDatabase();
  // Either connection failing its check returns false before anything is cleared or logged.
  if (!source || !source->GetDBLogon().CheckConnection()) return false;
  if (!dest || !dest->GetDBLogon().CheckConnection()) return false;
  // With no session the log file name is empty.
  outputer_->SetLogFile(session_ ? session_->Misc().LogFile : std::string());
  outputer_->Clear();
  running_ = true;
  // running_ is reset both on return and when Execute throws; the exception still propagates to
  // the caller.
  try {
    outputer_->Output("Converting...");
    bool ok = executor_->Execute();
    running_ = false;
    return ok;
  } catch (...) {
    running_ = false;
    throw;
  }
}

void TConvertSessionExecuteController::StopConversion() {
  executor_->Stop();
  // Besides asking the executor to stop, this changes the application display name so the stop
  // shows in the title.
  QGuiApplication::setApplicationDisplayName("CorvaneConvert Stop");
}

}  // namespace corvane
