// ctest-label: dates
// Local date words: translation rules over injected names, and the names a
// real locale gives through a locale object.
#include "dataflow/DateLocaleTranslator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/Errors.h"
#include "dataflow/DateFormatParser.h"
#include "testing/TempDir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace corvane {
namespace {

// Starts from the C locale's names and overrides only the designators, so these tests need no
// installed locale.
TDateLocaleNames Names(std::string am, std::string pm) {
  TDateLocaleNames n = TDateLocaleNames::English();
  n.TimeAMString = std::move(am);
  n.TimePMString = std::move(pm);
  return n;
}

TEST(DateLocaleTranslator, EnglishNamesOfTheCLocale) {
  TDateLocaleNames n = TDateLocaleNames::English();
  EXPECT_EQ(n.TimeAMString, "AM");
  EXPECT_EQ(n.TimePMString, "PM");
  EXPECT_EQ(n.ShortMonthNames[0], "Jan");
  EXPECT_EQ(n.LongMonthNames[11], "December");
}

TEST(DateLocaleTranslator, DesignatorsAreCaseSensitiveAndEmptyOnesNeverMatch) {
  TDateLocaleTranslator t(Names("vorm.", "nachm."));
  EXPECT_TRUE(t.HasLocalAmPm("10:00 nachm."));
  EXPECT_FALSE(t.HasLocalAmPm("10:00 NACHM."));
  EXPECT_EQ(t.TranslateAmPm("10:00 nachm."), "10:00 PM");
  // "first occurrence only" follows from ReplaceFirst.
  EXPECT_EQ(t.TranslateAmPm("vorm. vorm."), "AM vorm.") << "first occurrence only";
  // With empty designators, HasLocalAmPm skips the search. ampm_identity_ is false here, but
  // ReplaceFirst refuses an empty pattern, so the text comes back unchanged.
  TDateLocaleTranslator empty(Names("", ""));
  EXPECT_FALSE(empty.HasLocalAmPm("anything"));
  EXPECT_EQ(empty.TranslateAmPm("10:00"), "10:00");
}

TEST(DateLocaleTranslator, MonthWords) {
  TDateLocaleNames german = TDateLocaleNames::English();
  // "Mär" and "März" are multi-byte UTF-8, while the other names are the C ones.
  german.ShortMonthNames = {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
  german.LongMonthNames = {"Januar", "Februar", "März",      "April",   "Mai",      "Juni",
                           "Juli",   "August",  "September", "Oktober", "November", "Dezember"};
  TDateLocaleTranslator t(german);
  EXPECT_TRUE(t.HasLocalMonthName("7 Mär 2020"));
  // The search is case-sensitive, so lower-case "mär" is not a local name.
  EXPECT_FALSE(t.HasLocalMonthName("7 mär 2020"));
  EXPECT_EQ(t.TranslateMonthNames("7 Mär 2020"), "7 mar 2020");
  EXPECT_EQ(t.TranslateMonthNames("7 März 2020"), "7 mar 2020");
  const struct {
    const char* word;
    const char* number;
  } cases[] = {
      {"Mar", "3"}, {"MAR", "3"}, {"march", "3"}, {"March", "3"}, {"Sept", "9"}, {"Sep.", "9"},
      {"Okt", "10"}, {"Oktober", "10"}, {"März", "3"}, {"Dezember", "12"}, {"xyz", "xyz"},
  };
  // "Sept" resolves through the three-letter prefix rule, "Sep." through removal of the dot, and
  // "xyz" falls through to MonthNumber's last step unchanged.
  for (const auto& c : cases) EXPECT_EQ(t.MonthNumber(c.word), c.number) << c.word;
}

// A real locale, compiled into a private folder when the system has the
// locale sources; skipped otherwise.
TEST(DateLocaleTranslator, NamesOfARealLocale) {
  testing::TempDir dir;
  // The compiled locale is given the exact name passed to FromLocale, so newlocale can find it
  // through LOCPATH.
  const std::string target = (std::filesystem::path(dir.path()) / "de_DE.UTF-8").string();
  const std::string command = "localedef -i de_DE -f UTF-8 " + target + " >/dev/null 2>&1";
  // A non-zero exit status covers both a missing localedef and a failed build. The existence check
  // covers a command that reports success without writing the locale.
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(target))
    GTEST_SKIP() << "cannot build the de_DE locale here";
  // newlocale reads LOCPATH; the process locale itself is left alone.
  const char* old = std::getenv("LOCPATH");
  // The value is copied before setenv, because the pointer returned by getenv may not survive a
  // later setenv.
  std::string saved = old ? old : "";
  setenv("LOCPATH", dir.path().c_str(), 1);
  TDateLocaleNames n;
  {
#if defined(__SANITIZE_ADDRESS__)
    // glibc keeps the search path of a locale loaded from LOCPATH for good.
    __lsan::ScopedDisabler keptByTheCLibrary;
#endif
    // The braces limit the leak-check disabler to the FromLocale call.
    n = TDateLocaleNames::FromLocale("de_DE.UTF-8");
  }
  // Restores or removes LOCPATH so that later tests see the environment unchanged.
  if (old) setenv("LOCPATH", saved.c_str(), 1);
  else unsetenv("LOCPATH");

  EXPECT_EQ(n.ShortMonthNames[2], "Mär");
  EXPECT_EQ(n.LongMonthNames[2], "März");
  // The parser is given these German names, so both the abbreviated "Mär" and the full "Dezember"
  // convert.
  TSqliteDateFormatParser parser(n);
  EXPECT_EQ(parser.ConvertValue("07-Mär-20", "dd-mon-yy"), "2020-03-07");
  EXPECT_EQ(parser.ConvertValue("07 Dezember 2020", "dd mon yyyy"), "2020-12-07");
}

TEST(DateLocaleTranslator, UnknownLocaleIsAnError) {
  // newlocale fails for a locale that does not exist, so FromLocale throws instead of falling back
  // to English.
  EXPECT_THROW(TDateLocaleNames::FromLocale("xx_NOPE.UTF-8"), EConfigError);
}

TEST(DateLocaleTranslator, DefaultNamesAreInjectable) {
  // Both the default translator and the default-constructed parser pick up this override. With it,
  // "p.m." reads as the afternoon: 02:30 becomes 14:30.
  SetDefaultDateLocaleNames(Names("a.m.", "p.m."));
  EXPECT_EQ(TDateLocaleTranslator().Names().TimePMString, "p.m.");
  TSqliteDateFormatParser parser;
  EXPECT_EQ(parser.ConvertValue("02:30:00 p.m.", "hh24:mi:ss AM"), "14:30:00");
  // Clears the override so that later tests in the process get the environment names again. EXPECT
  // failures do not abort the test, so this line still runs.
  SetDefaultDateLocaleNames(std::nullopt);
}

}  // namespace
}  // namespace corvane
