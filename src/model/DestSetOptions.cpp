// Destination sets.
#include "model/DestSetOptions.h"

#include "model/ConvertSessionObjectFactory.h"

namespace corvane {

// dest_ is made by the factory for destType. destType_ is kept so the type can be read back later.
TDestSetOptions::TDestSetOptions(TConvertSessionObjectFactory& factory, const std::string& destType)
    : destType_(destType), dest_(factory.NewDestOptions(destType)) {}

TDestSetOptions::~TDestSetOptions() = default;

void T1ItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  dest_->SaveToFile(fileName, section);
}

void T1ItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  dest_->LoadFromFile(fileName, section);
  // Refresh runs after the load so the inner options match the table that was just read.
  dest_->Refresh();
}

bool T1ItemDestSetOptions::SameAs(const TDataConvertModel& other) const {
  // Only the inner destinations are compared; destType_ is not.
  return dest_->SameAs(*SameClass(*this, other).dest_);
}

TNItemDestSetOptions::TNItemDestSetOptions(TConvertSessionObjectFactory& factory,
                                           const std::string& destType)
    : TDestSetOptions(factory, destType), container_(factory.NewDestSetContainOptions(destType)) {}

TNItemDestSetOptions::~TNItemDestSetOptions() = default;

void TNItemDestSetOptions::SelectItem(const std::string& name) {
  // The container points the destination at the item and refreshes it.
  container_->SelectItem(*dest_, name);
}

void TNItemDestSetOptions::SaveToFile(const std::string& fileName, const std::string& section) {
  // The inner destination is not written, since SelectItem points it at a table for each item.
  container_->SaveToFile(fileName, section);
}

void TNItemDestSetOptions::LoadFromFile(const std::string& fileName, const std::string& section) {
  // The inner destination is left as it is until SelectItem points it at a table.
  container_->LoadFromFile(fileName, section);
}

bool TNItemDestSetOptions::SameAs(const TDataConvertModel& other) const {
  // Only the containers are compared, not the inner destinations.
  return container_->SameAs(*SameClass(*this, other).container_);
}

}  // namespace corvane
