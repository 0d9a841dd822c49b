// Names and categories of TFieldType.
#include "db/access/FieldType.h"

#include <array>

namespace corvane {

namespace {

// The names follow the enum's member order, so kNames[i] is the name of ordinal i. The size is
// fixed at kFieldTypeCount, so a member added to the enum without a name here leaves the trailing
// entries as empty views and every later name one ordinal off.
constexpr std::array<std::string_view, kFieldTypeCount> kNames = {
    "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
    "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes",
    "ftAutoInc", "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle",
    "ftTypedBinary", "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT",
    "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob", "ftVariant",
    "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar",
    "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte",
    "ftExtended", "ftConnection", "ftParams", "ftStream", "ftTimeStampOffset", "ftObject",
    "ftSingle",
};

}  // namespace

std::string_view FieldTypeName(TFieldType type) {
  // A value cast from an out-of-range ordinal, such as 52 or -1, gets an empty view here instead
  // of indexing past the array.
  if (type < 0 || type >= kFieldTypeCount) return {};
  return kNames[type];
}

bool FieldTypeFromName(std::string_view name, TFieldType* type) {
  // Linear, exact comparison: "ftString" gives ordinal 1, but "ftstring" gives false. When nothing
  // matches, *type is left as it was.
  for (int i = 0; i < kFieldTypeCount; ++i) {
    if (kNames[i] == name) {
      *type = static_cast<TFieldType>(i);
      return true;
    }
  }
  return false;
}

bool IsNumericType(TFieldType type) {
  // Only these nine members count as numeric; every other member, including ftFMTBcd, ftLongWord,
  // ftByte, ftExtended and ftSingle, answers false.
  switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftLargeint: case ftShortint:
      return true;
    default:
      return false;
  }
}

bool IsDateTimeType(TFieldType type) {
  switch (type) {
    // ftOraTimeStamp and ftOraInterval are not in this set.
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp: case ftTimeStampOffset:
      return true;
    default:
      return false;
  }
}

bool IsBinaryLobType(TFieldType type) {
  // ftVarBytes counts as a binary LOB here but ftBytes does not.
  return type == ftVarBytes || type == ftBlob || type == ftGraphic || type == ftOraBlob;
}

bool IsTextLobType(TFieldType type) {
  return type == ftMemo || type == ftFmtMemo || type == ftOraClob || type == ftWideMemo;
}

// No member is in both sets, so a LOB is either binary or text.
bool IsLobType(TFieldType type) { return IsBinaryLobType(type) || IsTextLobType(type); }

}  // namespace corvane
