// The source model of a session. TSourceSetOptions owns one inner source
// options object, made by the session object factory from the source type;
// T1ItemSourceSetOptions is a source of exactly one item (a table or a
// query), TNItemSourceSetOptions a set of chosen tables of one schema whose
// inner source is pointed at one table at a time.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/DataConvertModel.h"
#include "model/SourceOptions.h"
#include "model/SourceSetChoiceOptions.h"

namespace corvane {

class TConvertSessionObjectFactory;

class TSourceSetOptions : public TDataConvertModel {
 public:
  // sourceType: "Table" or "Query"; the inner options are the factory's
  // NewSourceOptions of it.
  TSourceSetOptions(TConvertSessionObjectFactory& factory, const std::string& sourceType);
  ~TSourceSetOptions() override;
  std::string ClassName() const override { return "TSourceSetOptions"; }

  const std::string& SourceType() const { return sourceType_; }
  // The options of the current item.
  TSourceOptions& SourceOptions() const { return *source_; }

  // Called once after a run with the items converted without error. Nothing
  // in this system.
  virtual void AfterConvertAll(const std::vector<std::string>& convertedItems) {}
  // A run over the items begins and ends: what the run asks the source
  // dictionary about every item may be read for all of them at once.
  // Nothing in the base.
  virtual void BeginRun() {}
  virtual void EndRun() {}
  virtual void SelectItem(int index) {}
  virtual int ItemCount() const = 0;
  virtual std::string GetDescription() = 0;

 protected:
  std::string sourceType_;
  std::unique_ptr<TSourceOptions> source_;
};

class T1ItemSourceSetOptions : public TSourceSetOptions {
 public:
  using TSourceSetOptions::TSourceSetOptions;
  std::string ClassName() const override { return "T1ItemSourceSetOptions"; }

  int ItemCount() const override { return 1; }
  std::string GetDescription() override { return source_->GetDescription(); }

  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // Reads the inner source and refreshes it.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
};

class TNItemSourceSetOptions : public TSourceSetOptions {
 public:
  // sourceType: the stripped type ("Table"); setType: kSetTypeNTo1 or
  // kSetTypeNToN, copied into the inner source.
  TNItemSourceSetOptions(TConvertSessionObjectFactory& factory, const std::string& sourceType,
                         const std::string& setType);
  ~TNItemSourceSetOptions() override;
  std::string ClassName() const override { return "TNItemSourceSetOptions"; }

  const std::string& SetType() const { return setType_; }
  TSourceSetChoiceOptions& Choice() const { return *choice_; }

  int ItemCount() const override { return choice_->ItemCount(); }
  // Points the inner source at chosen item `index` and refreshes it. In an
  // all-tables session an inner source without an explicit column mapping
  // loses its selection first, so each table is read whole. An index outside
  // the chosen items raises ECorvaneError naming it.
  // The chosen tables of a schema: their columns, indexes and keys are read
  // ahead in one go, and forgotten at the end of the run. A read that fails
  // is logged and the tables are asked for one by one. During the run the
  // preview read while selecting an item also serves its convert.
  void BeginRun() override;
  void EndRun() override;
  void SelectItem(int index) override;
  int IndexOfItem(const std::string& name) const { return choice_->IndexOfItem(name); }
  // The chosen schema, or the source database's name when it is empty.
  std::string GetDescription() override;

  // The choice, then the inner source (whose schema keys repeat the choice's).
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // The choice, then the inner source: always for a many-to-one set, and for
  // a many-to-many set only when the file holds "MapColumns=". Then the
  // inner source is pointed at the first chosen item, when there is one.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;

 private:
  std::string setType_;
  std::unique_ptr<TSourceSetChoiceOptions> choice_;
  bool inRun_ = false;
};

}  // namespace corvane
