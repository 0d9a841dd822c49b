// The destination model of a session. TDestSetOptions owns one inner
// destination options object made by the session object factory from the
// destination type; T1ItemDestSetOptions is one destination table,
// TNItemDestSetOptions a destination schema whose inner destination is
// pointed at one table per item.
#pragma once

#include <memory>
#include <string>

#include "model/DataConvertModel.h"
#include "model/DestOptions.h"
#include "model/DestSetContainOptions.h"

namespace corvane {

class TConvertSessionObjectFactory;

class TDestSetOptions : public TDataConvertModel {
 public:
  // destType: "Table"; the inner options are the factory's NewDestOptions.
  TDestSetOptions(TConvertSessionObjectFactory& factory, const std::string& destType);
  ~TDestSetOptions() override;
  std::string ClassName() const override { return "TDestSetOptions"; }

  const std::string& DestType() const { return destType_; }
  // The options of the current item.
  TDestOptions& DestOptions() const { return *dest_; }

  virtual void SelectItem(const std::string& name) {}
  virtual std::string GetDescription() = 0;

 protected:
  std::string destType_;
  std::unique_ptr<TDestOptions> dest_;
};

class T1ItemDestSetOptions : public TDestSetOptions {
 public:
  using TDestSetOptions::TDestSetOptions;
  std::string ClassName() const override { return "T1ItemDestSetOptions"; }

  std::string GetDescription() override { return dest_->GetDescription(); }
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  // Reads the inner options and refreshes them.
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;
};

class TNItemDestSetOptions : public TDestSetOptions {
 public:
  // destType: the stripped type ("Table").
  TNItemDestSetOptions(TConvertSessionObjectFactory& factory, const std::string& destType);
  ~TNItemDestSetOptions() override;
  std::string ClassName() const override { return "TNItemDestSetOptions"; }

  TDestSetContainOptions& Container() const { return *container_; }

  // The container points the inner destination at the table (name made safe)
  // with the set's load type, and the inner destination is refreshed.
  void SelectItem(const std::string& name) override;
  std::string GetDescription() override { return container_->GetDescription(); }

  // The container only.
  void SaveToFile(const std::string& fileName, const std::string& section) override;
  void LoadFromFile(const std::string& fileName, const std::string& section) override;
  bool SameAs(const TDataConvertModel& other) const override;

 private:
  std::unique_ptr<TDestSetContainOptions> container_;
};

}  // namespace corvane
