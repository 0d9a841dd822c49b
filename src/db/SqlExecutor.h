// Runs SQL text (one statement or a script) on a database. Statement errors
// arrive as exceptions carrying the database's message.
#pragma once

#include <string>

namespace corvane {

class TSqlExecutor {
 public:
  virtual ~TSqlExecutor() = default;
  virtual bool Execute(const std::string& sql) = 0;
};

}  // namespace corvane
