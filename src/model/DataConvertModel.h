// TDataConvertModel: the base of every option model of a session. A model
// writes its keys into one section of a session file, reads them back,
// compares itself with another model of its class, re-derives what comes
// from the connected databases, and describes itself for the log.
//
// Leaf models open the file on every call; composite models call their
// parts in a fixed order with the same file and section. A missing key reads
// as its default and never fails a load.
#pragma once

#include <string>

#include "app/Object.h"

namespace corvane {

class TDataConvertModel : public TObject {
 public:
  std::string ClassName() const override { return "TDataConvertModel"; }

  virtual void SaveToFile(const std::string& fileName, const std::string& section) {}
  virtual void LoadFromFile(const std::string& fileName, const std::string& section) {}
  // True when `other` holds the same settings. Comparing with a model of
  // another class is a programming error (ECorvaneError).
  virtual bool SameAs(const TDataConvertModel& other) const { return true; }
  // Re-derives state that comes from the connected databases (column and
  // table lists, table structures). Nothing in the base.
  virtual void Refresh() {}
  // "DataConvertModel class " + ClassName(); subclasses append lines.
  virtual void Describe(std::string& text);
  std::string Describe();

 protected:
  // `other` as this model's class, after the class check of SameAs.
  template <class T>
  static const T& SameClass(const T& self, const TDataConvertModel& other) {
    CheckSameClass(self, other);
    return static_cast<const T&>(other);
  }
  static void CheckSameClass(const TDataConvertModel& self, const TDataConvertModel& other);
};

}  // namespace corvane
