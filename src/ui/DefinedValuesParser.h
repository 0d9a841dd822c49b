// Substitution variables of the SQL window: DEFINE lines define names
// ("DEFINE a=1 b=2"), and every "&&name" reference to a defined name is
// replaced by its value before the text runs. Names are taken whole: with d
// defined, "&&dd" names dd and stays as written. Names compare without regard
// to letter case; the first definition of a name wins.
#pragma once

#include <string>

#include "app/StringList.h"

namespace corvane {

class TDefinedValuesParser {
 public:
  // The definitions as name=value lines.
  const TStringList& Definitions() const { return definitions_; }

  // Reads the definitions of every line that contains "DEFINE" (in capitals):
  // from there to the end of the line, " =" and "= " become "=", the rest is
  // split into tokens as a command line is (blanks separate, a double-quoted
  // part may hold blanks and loses its quotes), and every token after the
  // first is a definition.
  void CollectDefinitions(const std::string& text);
  // The text with every "&&name" of a defined name replaced by its value.
  std::string SubstituteDefinitions(const std::string& text) const;
  // Asks for the value of a substitution macro: caption "Set Value", prompt
  // "Enter value for \"name\""; "" when cancelled.
  static std::string AskMacroValue(const std::string& name);

  // The command-line split used by CollectDefinitions.
  static std::vector<std::string> SplitParams(const std::string& text);

 private:
  TStringList definitions_;
};

}  // namespace corvane
