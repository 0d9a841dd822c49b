// The field data type that runs between source and destination: what the
// access layer reports for every result column, and what writers bind by.
// The member order is fixed; the ordinals 0..51 appear in stored texts.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

enum TFieldType : int {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
  ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
  ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
  ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar, ftWideMemo,
  ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended, ftConnection,
  ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle,
};

inline constexpr int kFieldTypeCount = ftSingle + 1;

// The member's name exactly ("ftString"); "" for an out-of-range value.
std::string_view FieldTypeName(TFieldType type);

// The member named by text (exact match); false when no member has that name.
bool FieldTypeFromName(std::string_view name, TFieldType* type);

bool IsNumericType(TFieldType type);
bool IsDateTimeType(TFieldType type);
bool IsBinaryLobType(TFieldType type);
bool IsTextLobType(TFieldType type);
bool IsLobType(TFieldType type);

}  // namespace corvane
