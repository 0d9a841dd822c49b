// The date layout catalogue and its compiled form.

#include "dataflow/DateFormatCatalogue.h"

#include <unordered_map>

#include "app/StrUtil.h"
#include "dataflow/Regex.h"

namespace corvane {

// The catalogue is built once, on the first call, and lives for the whole program. Its
// string_views point at literals, so they stay valid for that long. The trailing numbers count
// from 1, while catalogue indices and TCompiledDateFormat::Index count from 0: entry "// 41" has
// index 40.
const std::vector<TDateFormatEntry>& FormatCatalogue() {
  // Order matters: detection takes the first entry whose pattern matches.
  static const std::vector<TDateFormatEntry> catalogue = {
    {"dd/mon/yyyy:hh24:mi:ss TZR", R"(^([1|2][0-9]|3[0-1]|0?[0-9])/([^\d\s\-\\]*)/(\d{4}):(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},  // 1
    {"mon dd yyyy hh:miAM", R"(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])([^\d\s]*)$)"},  // 2
    {"mm/dd/yyyy", R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})$)"},  // 3
    {"yyyy.mm.dd", R"(^(\d{4})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)"},  // 4
    {"dd/mm/yyyy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})$)"},  // 5
    {"dd.mm.yyyy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})$)"},  // 6
    {"dd-mm-yyyy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{4})$)"},  // 7
    {"dd mon yyyy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)"},  // 8
    {"mon dd, yyyy", R"(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{4})$)"},  // 9
    {"hh24:mi:ss", R"(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 10
    {"mon dd yyyy hh:mi:ss:fffAM", R"(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})([^\d\s]*)$)"},  // 11
    {"mm-dd-yyyy", R"(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{4})$)"},  // 12
    {"yyyy/mm/dd", R"(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)"},  // 13
    {"yyyymmdd", R"(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},  // 14
    {"yyyymmddhh24miss", R"(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])(2[0-4]|1[0-9]|0?[0-9])([0-5]?[0-9])(0?[0-9]|[1-5][0-9])$)"},  // 15
    {"dd mon yyyy hh24:mi:ss:fff", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)"},  // 16
    {"hh24:mi:ss:fff", R"(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)"},  // 17
    {"hh24:mi:ss AM", R"(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)"},  // 18
    {"yyyy-mm-dd hh24:mi:ss", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 19
    {"yyyy-mm-dd hh24:mi", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)"},  // 20
    {"yyyymmdd hh24:mi:ss", R"(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 21
    {"yyyy-mm-dd hh24:mi:ss.f", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d)$)"},  // 22
    {"yyyy-mm-dd hh24:mi:ss.ff", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{2})$)"},  // 23
    {"yyyy-mm-dd hh24:mi:ss.fff", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)"},  // 24
    {"yyyy-mm-ddThh24:mi:ss.fff", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)"},  // 25
    {"yyyy.mm.dd hh24:mi:ss.fff", R"(^(\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)"},  // 26
    {"yyyy mm dd hh24:mi:ss", R"(^(\d{4})\s+(1[0-2]|0?[0-9])\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 27
    {"mm/dd/yy", R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})$)"},  // 28
    {"yy.mm.dd", R"(^(\d{2})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)"},  // 29
    {"dd/mm/yy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{2})$)"},  // 30
    {"dd.mm.yy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{2})$)"},  // 31
    {"dd-mm-yy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{2})$)"},  // 32
    {"dd mon yy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{2})$)"},  // 33
    {"mon dd, yy", R"(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{2})$)"},  // 34
    {"mm-dd-yy", R"(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{2})$)"},  // 35
    {"yy/mm/dd", R"(^(\d{2})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)"},  // 36
    {"yymmdd", R"(^(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)"},  // 37
    {"yyyymm", R"(^(\d{4})(1[0-2]|0[0-9])$)"},  // 38
    {"yyyy-mm", R"(^(\d{4})-(1[0-2]|0[0-9])$)"},  // 39
    {"mm/dd/yy hh:mi:ss AM", R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)"},  // 40
    {"yyyy-mm-dd", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])$)"},  // 41
    {"dd/mm/yyyy hh24:mi:ss", R"(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 42
    {"mm.dd.yyyy hh24.mi.ss", R"(^(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])$)"},  // 43
    {"yyyy/mm/dd hh24:mi", R"(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)"},  // 44
    {"dd/mm/yyyy hh24:mi", R"(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)"},  // 45
    {"dd-mon-yy", R"(^([1|2][0-9]|3[0-1]|0?[0-9])-([^\d\s\-\\]*)-(\d{2})$)"},  // 46
    {"yyyy/mm/dd AM hh:mi:ss", R"(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 47
    {"yyyy-mm-dd AM hh:mi:ss", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 48
    {"yyyy-mm-dd-hh24.mi.ss.ffffff", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])\.(\d{6})$)"},  // 49
    {"yyyy-mm-dd hh24:mi:ss.ffffff", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)"},  // 50
    {"yyyy-mm-dd hh24:mi:ss.fffffff", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})$)"},  // 51
    {"yyyy-mm-dd hh24:mi:ss.fffffffff", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{9})$)"},  // 52
    {"yyyy-mm-dd hh24:mi:ss.fffffff TZR", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},  // 53
    {"yyyy-mm-dd hh24:mi:ss.ffffffTZR", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},  // 54
    {"dy, dd mon yyyy", R"(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)"},  // 55
    {"dy, dd mon yyyy hh24:mi:ss TZR", R"(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},  // 56
    {"dy mon dd yyyy hh24:mi:ss GMTTZR", R"(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(GMT)[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},  // 57
    {"dy mon dd hh24:mi:ss TZR yyyy", R"(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?\s+(\d{4})$)"},  // 58
    {"ISODate", R"(^ISODATE)"},  // 59
    {"yyyy-mm-dd hh24:mi:ssTZR", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},  // 60
    {"yyyy-mm-dd hh24:mi:ssZ", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)"},  // 61
    {"yyyy-mm-ddThh24:mi:ssZ", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)"},  // 62
    {"yyyy-mm-ddThh24:mi:ss.fffZ", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})Z$)"},  // 63
    {"yyyy-mm-ddThh24:mi:ss.ffffffZ", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})Z$)"},  // 64
    {"yyyy-mm-ddThh24:mi:ss.ffffff", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)"},  // 65
    {"yyyy-mm-ddThh24:mi:ss", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 66
    {"yyyy-mm-ddThh24:mi:ssTZR", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},  // 67
    {"yyyy-mm-ddThh24:mi:ss.fffTZR", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},  // 68
    {"dd.mm.yyyy.", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.$)"},  // 69
    {"dd.mm.yyyy. hh24:mi:ss", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 70
    {"dd.mm.yyyy hh24:mi:ss", R"(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 71
    {"yyyy/mm/dd hh24:mi:ss", R"(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 72
    {"mm/dd/yy hh24:mi:ss", R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 73
    {"dd-mm-yy hh24:mi", R"(^(\d{2})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)"},  // 74
    {"mm/dd/yyyy hh:mi:ss AM", R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)"},  // 75
    {"dd/mm/yyyy hh:mi:ss AM", R"(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)"},  // 76
    {"mm/dd/yy hh:mi AM", R"(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])\s+([^\d\s]*)$)"},  // 77
    {"dd/mm/yyyy hh24.mi", R"(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])$)"},  // 78
    {"yyyy_mm_dd_hh24:mi:ss", R"(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])_(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 79
    {"yyyy_mm_dd hh24:mi:ss", R"(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 80
    {"yyyy_mm_dd hh24_mi_ss", R"(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9])_([0-5]?[0-9])_(0?[0-9]|[1-5][0-9])$)"},  // 81
    {"yyyy:mm:dd", R"(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])$)"},  // 82
    {"yyyy:mm:dd hh24:mi:ss", R"(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)"},  // 83
    {"yyyy:mm:dd hh24:mi:ssTZR", R"(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)"},  // 84
    {"yyyy-mm-dd hh24:mi:ss UTC", R"(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(UTC)$)"},  // 85
    {"Excel Time", R"(^0\.(\d*)$)"},  // 86
    {"Excel Date", R"(^(\d{1,5})$)"},  // 87
    {"Excel DateTime", R"(^(\d{1,5})\.(\d*)$)"},  // 88
  };
  return catalogue;
}

// Keys are exact group texts, so only a group written character for character like a key gets a
// token. "(\d)", "(\d*)", "(\d{1,5})", "(GMT)" and "(UTC)" get none. "(\d{2})" is always read as a
// two-digit year here; Compile corrects that where it is a fraction.
const std::vector<TTokenMapEntry>& TokenMap() {
  static const std::vector<TTokenMapEntry> map = {
      {R"((\d{4}))", "YEAR_4_REG"},
      {R"((\d{2}))", "YEAR_2_REG"},
      {R"((1[0-2]|0?[0-9]))", "MONTH_D_REG"},
      {R"((1[0-2]|0[0-9]))", "MONTH_D_2_REG"},
      {R"(([^\d\s\-\\]*))", "MONTH_W_REG"},
      {R"(([1|2][0-9]|3[0-1]|0?[0-9]))", "DAY_REG"},
      {R"(([1|2][0-9]|3[0-1]|0[0-9]))", "DAY_2_REG"},
      {R"((2[0-4]|1[0-9]|0?[0-9]))", "HOUR_REG"},
      {R"(([0-5]?[0-9]))", "MINUTE_REG"},
      {R"((0?[0-9]|[1-5][0-9]))", "SECOND_REG"},
      {R"((\d{3}))", "F3_REG"},
      {R"((\d{6}))", "F6_REG"},
      {R"((\d{7}))", "F7_REG"},
      {R"((\d{9}))", "F9_REG"},
  };
  return map;
}

// This is a linear, case-sensitive byte comparison over the token list. An unknown group gives the
// empty view, which PartOfToken turns into TDatePart::None.
std::string_view TokenOf(std::string_view groupPattern) {
  for (const auto& e : TokenMap())
    if (e.GroupPattern == groupPattern) return e.Token;
  return {};
}

// Groups are picked out by a single scan with one pending '(' position. Each '(' moves the start
// forward, and a ')' closes only the group opened last, so only innermost groups come out. A ')'
// with no open '(' is skipped. Backslashes are not looked at. For example,
// "^(\d{4})-(1[0-2]|0[0-9])$" yields "(\d{4})" and "(1[0-2]|0[0-9])".
std::vector<std::string> GroupPatterns(std::string_view pattern) {
  std::vector<std::string> groups;
  size_t open = std::string_view::npos;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '(') {
      // A later '(' replaces an earlier one that has not been closed, so an enclosing group is
      // never emitted.
      open = i;
    } else if (pattern[i] == ')' && open != std::string_view::npos) {
      // The stored text keeps both parentheses, matching how TokenMap keys are written.
      groups.emplace_back(pattern.substr(open, i - open + 1));
      open = std::string_view::npos;
    }
  }
  return groups;
}

namespace {

// The AM/PM word group is wider than the month-word group "([^\d\s\-\\]*)". That difference lets
// Compile tell the two apart by their text.
constexpr std::string_view kAmPmGroup = R"(([^\d\s]*))";
// "(19|20)" appears only in "yyyymmdd". For 20200105 it captures 20 as Century, then "(\d{2})"
// gives Year2 20, Month 01 and Day 05.
constexpr std::string_view kCenturyGroup = "(19|20)";

// Every fraction token (F3_REG to F9_REG) contains 'F', and no other token in TokenMap does. The
// empty token from an unknown group falls through to None.
TDatePart PartOfToken(std::string_view token) {
  if (token == "YEAR_4_REG") return TDatePart::Year4;
  if (token == "YEAR_2_REG") return TDatePart::Year2;
  if (token == "MONTH_D_REG" || token == "MONTH_D_2_REG") return TDatePart::Month;
  if (token == "MONTH_W_REG") return TDatePart::MonthName;
  if (token == "DAY_REG" || token == "DAY_2_REG") return TDatePart::Day;
  if (token == "HOUR_REG") return TDatePart::Hour;
  if (token == "MINUTE_REG") return TDatePart::Minute;
  if (token == "SECOND_REG") return TDatePart::Second;
  if (token.find('F') != std::string_view::npos) return TDatePart::Fraction;
  return TDatePart::None;
}

// Compile records the part of every capture group once, so the row loop can read values by group
// position without parsing the pattern again.
TCompiledDateFormat Compile(int index, const TDateFormatEntry& entry) {
  TCompiledDateFormat c;
  c.Index = index;
  c.Format = entry.Format;
  c.Pattern = entry.Pattern;
  c.Regex = TRegex::Cached(entry.Pattern);
  // "AM" is searched for case-sensitively in the format text, while "MON" is searched for after
  // upper-casing. "dd-mon-yy" therefore has a month name, and formats whose text holds "AM" get
  // the AM/PM handling.
  c.HasAmPm = entry.Format.find("AM") != std::string_view::npos;
  c.HasMonthName = UpperCase(entry.Format).find("MON") != std::string::npos;
  // The four special kinds are chosen by exact format text; every other entry keeps the default
  // TDateFormatKind::Pattern.
  if (entry.Format == "ISODate") c.Kind = TDateFormatKind::IsoDate;
  else if (entry.Format == "Excel Time") c.Kind = TDateFormatKind::ExcelTime;
  else if (entry.Format == "Excel Date") c.Kind = TDateFormatKind::ExcelDate;
  else if (entry.Format == "Excel DateTime") c.Kind = TDateFormatKind::ExcelDateTime;

  // secondSeen makes the fraction rule apply only after a seconds group. In "mm.dd.yyyy
  // hh24.mi.ss", "(\d{4})" follows "\." but comes before any seconds, so it stays Year4.
  bool secondSeen = false;
  size_t searchFrom = 0;
  for (const std::string& group : GroupPatterns(entry.Pattern)) {
    // Each group text is taken from this same pattern, in order, so searching on from the end of
    // the previous group finds its own occurrence. This matters when a text repeats, as the hour
    // group does in the TZR patterns.
    size_t at = entry.Pattern.find(group, searchFrom);
    searchFrom = at + group.size();
    // The check needs the escaped point "\." right before the group. A bare "." (as in "yyyy.mm.dd
    // hh24..." before the month) does not count.
    bool afterPoint = at >= 2 && entry.Pattern.substr(at - 2, 2) == R"(\.)";
    TDatePart part = PartOfToken(TokenOf(group));
    // Worked case, "yyyy-mm-dd hh24:mi:ss.ff": the groups come out as Year4, Month, Day, Hour,
    // Minute and Second. Then "(\d{2})" after "\." becomes Fraction instead of Year2, and in ".f"
    // the "(\d)" becomes Fraction instead of None.
    if (group == kCenturyGroup) {
      part = TDatePart::Century;
    } else if (secondSeen && afterPoint && group.rfind(R"((\d)", 0) == 0) {
      // Digits after the seconds and a point are the fraction, whatever their
      // count: "(\d{2})" there is not a two-digit year.
      part = TDatePart::Fraction;
    } else if (c.HasAmPm && group == kAmPmGroup) {
      // Only formats whose text contains "AM" take this group as AmPm. In any other format the
      // same group text stays None.
      part = TDatePart::AmPm;
    }
    // The flag is set after the current group is classified, so the seconds group itself can never
    // turn into a fraction.
    if (part == TDatePart::Second) secondSeen = true;
    // Every group adds one entry, None included, so Groups[k-1] lines up with capture group k of
    // the compiled pattern.
    c.Groups.push_back(part);
  }
  return c;
}

// Case-insensitive (ASCII) hashing so that format lookups need no lower-cased copy.
struct TextHash {
  using is_transparent = void;
  // The hash folds A-Z to lower case before mixing each byte. Texts that differ only in ASCII
  // letter case therefore hash alike, as the map requires of keys that TextEqual treats as equal.
  size_t operator()(std::string_view s) const {
    size_t h = 1469598103934665603ull;
    for (unsigned char ch : s) {
      // Adding 32 maps ASCII 'A'..'Z' onto 'a'..'z'; all other bytes pass through unchanged.
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<unsigned char>(ch + 32);
      // The xor-then-multiply step runs on size_t, where overflow wraps around without error.
      h = (h ^ ch) * 1099511628211ull;
    }
    return h;
  }
};
struct TextEqual {
  using is_transparent = void;
  // is_transparent on both helpers lets find take a string_view without building a key object.
  bool operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }
};

}  // namespace

// This compiles all catalogue entries on first use. TDateFormatDetector's constructor calls it, so
// the cost is paid before the first value is checked. Index is set to the vector position, so
// CompiledFormatCatalogue()[i] and FormatCatalogue()[i] describe the same entry.
const std::vector<TCompiledDateFormat>& CompiledFormatCatalogue() {
  static const std::vector<TCompiledDateFormat> compiled = [] {
    std::vector<TCompiledDateFormat> v;
    const auto& catalogue = FormatCatalogue();
    v.reserve(catalogue.size());
    for (size_t i = 0; i < catalogue.size(); ++i) v.push_back(Compile(static_cast<int>(i), catalogue[i]));
    return v;
  }();
  return compiled;
}

int FindCatalogueFormat(std::string_view format) {
  // Keys view the catalogue literals, so they never dangle. If two format texts were equal apart
  // from case, emplace would keep the earlier index.
  static const std::unordered_map<std::string_view, int, TextHash, TextEqual> index = [] {
    std::unordered_map<std::string_view, int, TextHash, TextEqual> m;
    const auto& catalogue = FormatCatalogue();
    for (size_t i = 0; i < catalogue.size(); ++i) m.emplace(catalogue[i].Format, static_cast<int>(i));
    return m;
  }();
  // For example, "YYYY-MM-DD" finds "yyyy-mm-dd" and returns 40. A text that is not a catalogue
  // format returns -1.
  auto it = index.find(format);
  return it == index.end() ? -1 : it->second;
}

}  // namespace corvane
