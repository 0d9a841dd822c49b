// Micro-benchmark of the row loop's value conversions: date conversion by
// layout and number normalisation, a million values each, reported in values
// per second. Run: build/bench/bench_dates [count]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dataflow/DateFormatParser.h"
#include "dataflow/NumberFormatParser.h"

using namespace corvane;

namespace {

template <class Body>
void Measure(const char* name, size_t count, Body body) {
  auto start = std::chrono::steady_clock::now();
  size_t checksum = body();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-44s %10.0f values/s  (%zu values, %.3f s, checksum %zu)\n", name, count / seconds, count, seconds,
              checksum);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  TSqliteDateFormatParser dates(TDateLocaleNames::English());
  TNumberFormatParser numbers('.');

  struct DateSet {
    const char* name;
    const char* format;
    std::vector<std::string> values;
  };
  std::vector<DateSet> dateSets = {
      {"ConvertValue yyyy-mm-dd hh24:mi:ss", "yyyy-mm-dd hh24:mi:ss",
       {"2020-03-07 14:05:09", "2021-12-31 23:59:59", "1999-1-2 3:4:5", "2000-02-29 00:00:00"}},
      {"ConvertValue mm/dd/yyyy hh:mi:ss AM", "mm/dd/yyyy hh:mi:ss AM",
       {"10/05/2019 02:30:00 PM", "12/25/2020 12:00:00 AM", "1/2/2003 4:05:06 PM"}},
      {"ConvertValue dd-mon-yy", "dd-mon-yy", {"07-Mar-20", "31-DEC-99", "1-jan-05"}},
      {"ConvertValue Excel DateTime", "Excel DateTime", {"45123.25", "43831.5", "1.75"}},
      {"ConvertValue detect per record", "detect per record",
       {"2020-03-07 14:05:09", "3/7/2020", "20200307", "07-Mar-20"}},
  };
  for (const DateSet& set : dateSets) {
    std::string out;
    Measure(set.name, count, [&] {
      size_t sum = 0;
      for (size_t i = 0; i < count; ++i) {
        dates.ConvertValueTo(set.values[i % set.values.size()], set.format, out);
        sum += out.size();
      }
      return sum;
    });
  }

  struct NumberSet {
    const char* name;
    TNumberMode mode;
    std::vector<std::string> values;
  };
  std::vector<NumberSet> numberSets = {
      {"ConvertNumber DB (plain, comma, hex, $)", TNumberMode::DB, {"12345.678", "1.234,56", "FF", "US$12.50"}},
      {"ConvertNumber SQL (plain, comma, hex, $)", TNumberMode::SQL, {"12345.678", "1.234,56", "FF", "US$12.50"}},
  };
  for (const NumberSet& set : numberSets) {
    std::vector<TNumberFormat> formats;
    for (const auto& v : set.values) formats.push_back(numbers.DetectNumberFormat(v));
    std::string out;
    Measure(set.name, count, [&] {
      size_t sum = 0;
      for (size_t i = 0; i < count; ++i) {
        size_t k = i % set.values.size();
        numbers.ConvertNumberTo(set.values[k], formats[k], set.mode, out);
        sum += out.size();
      }
      return sum;
    });
  }
  {
    const std::vector<std::string> values = {"12345.678", "42", "-7.5", "1,234"};
    std::string out;
    Measure("DetectNumberFormat + ConvertNumber DB", count, [&] {
      size_t sum = 0;
      for (size_t i = 0; i < count; ++i) {
        const std::string& v = values[i % values.size()];
        numbers.ConvertNumberTo(v, numbers.DetectNumberFormat(v), TNumberMode::DB, out);
        sum += out.size();
      }
      return sum;
    });
  }
  return 0;
}
