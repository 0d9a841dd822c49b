// TFieldsMapStringTranslator: turns the column mapping of one source and one
// destination into a field map text and back. A field map text is a bar list
// with one item per source column in source order, each the record
// "selected;source field;destination field;format;flag" (flags "-1"/"0",
// the last always "0").
#pragma once

#include <string>

namespace corvane {

class TSourceOptions;
class TDestOptions;

class TFieldsMapStringTranslator {
 public:
  TFieldsMapStringTranslator(TSourceOptions& source, TDestOptions& dest)
      : source_(source), dest_(dest) {}

  // The text of the current mapping: each selected column carries the
  // destination field it feeds (the field at its place in the mapping order).
  std::string ToText() const;
  // Replaces the source selection and the destination field list by the
  // text's: each selected item adds its column (the item's position) and its
  // destination field, whose format is kept only for date and time fields.
  // An item that does not begin with a flag raises EConvertError.
  void FromText(const std::string& text);

 private:
  TSourceOptions& source_;
  TDestOptions& dest_;
};

}  // namespace corvane
