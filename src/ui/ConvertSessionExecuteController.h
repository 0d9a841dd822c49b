// The conversion controller of a one-item wizard: it runs the session
// through the executor with the progress outputer of the conversion page,
// and stops it on request.
#pragma once

#include <memory>
#include <string>

#include "ui/DataConvertController.h"

namespace corvane {

class TConvertSession;
class TConvertSessionExecutor;
class TProgressConvertOutputer;

class TConvertSessionExecuteController : public TDataConvertController {
 public:
  TConvertSessionExecuteController();
  ~TConvertSessionExecuteController() override;
  std::string ClassName() const override { return "TConvertSessionExecuteController"; }

  void SetSession(TConvertSession* session);
  TConvertSession* Session() const { return session_; }
  void CreateView() override;

  // Checks both connections, then runs the session: "Converting..." first,
  // then the engine's lines. False when a connection check failed or the run
  // did not convert everything.
  virtual bool RunConversion();
  void StopConversion();
  bool Running() const { return running_; }

  TConvertSessionExecutor& Executor() const { return *executor_; }
  TProgressConvertOutputer& Outputer() const { return *outputer_; }

 private:
  TConvertSession* session_ = nullptr;
  std::unique_ptr<TProgressConvertOutputer> outputer_;
  std::unique_ptr<TConvertSessionExecutor> executor_;
  bool running_ = false;
};

}  // namespace corvane
