// Loggers and appenders: thresholds, prefixes, the line format, the memory
// limit and failing log files.
#include "app/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/Errors.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Every field of this time differs from the others, so a field written in the wrong place shows in
// the formatted stamp, and millisecond 12 checks the padding to three digits.
const TLocalTime kNoon{2024, 3, 5, 7, 8, 9, 12};

// Expected stamps use the locale's separator, as the appenders' lines do. The stamp is 23
// characters for any single-character separator.
std::string Stamp() { return FormatLogTime(kNoon, LocaleTimeSeparator()); }

TEST(Log, TimeStampAndPrefixes) {
  EXPECT_EQ(FormatLogTime(kNoon, ':'), "2024-03-05 07:08:09:012");
  EXPECT_EQ(FormatLogTime({1999, 12, 31, 23, 59, 59, 999}, '.'), "1999-12-31 23.59.59.999");
  // Zero padding at every width, and values past the fields' widths as printf writes them.
  EXPECT_EQ(FormatLogTime({7, 1, 2, 0, 0, 0, 0}, ':'), "0007-01-02 00:00:00:000");
  EXPECT_EQ(FormatLogTime({12345, 1, 2, 3, 4, 5, 6}, ':'), "12345-01-02 03:04:05:006");
  EXPECT_EQ(FormatLogTime({2024, 1, 2, 3, 4, 5, 1000}, ':'), "2024-01-02 03:04:05:1000");
  // The width of 4 includes the minus sign, so year -1 is written as "-001".
  EXPECT_EQ(FormatLogTime({-1, 1, 2, 3, 4, 5, 6}, ':'), "-001-01-02 03:04:05:006");
  EXPECT_STREQ(LogLevelPrefix(llDebug), "[debug]\t");
  EXPECT_STREQ(LogLevelPrefix(llInfo), "[info]\t");
  EXPECT_STREQ(LogLevelPrefix(llWarn), "[warn]\t");
  EXPECT_STREQ(LogLevelPrefix(llError), "[error]\t");
  EXPECT_STREQ(LogLevelPrefix(llFatal), "[fatal]\t");
  EXPECT_STREQ(LogLevelPrefix(9), "[debug]\t");
}

TEST(Log, LoggersAreNamedWithoutLetterCase) {
  // Equal addresses show that each name keeps one logger object, and later calls return that same
  // object.
  EXPECT_EQ(&TLog::GetLogger("cmdline"), &TLog::GetLogger("cmdline"));
  EXPECT_EQ(&TLog::GetLogger("GLOBAL"), &TLog::Global());
  EXPECT_NE(&TLog::GetLogger("cmdline"), &TLog::Global());
}

TEST(Log, AppendersTakeLinesThatReachTheirLevel) {
  // With the clock fixed, every line's stamp equals Stamp(), so whole texts can be compared.
  TFixedClock clock(kNoon);
  TScopedClock useClock(&clock);
  TempDir dir;
  TLogger logger("test");
  TFileLogAppender errors(dir.File("errors.log"), llError);
  TMemoryLogAppender everything;
  TMemoryLogAppender infoAndUp(0, llInfo);
  logger.AddAppender(&errors);
  logger.AddAppender(&everything);
  logger.AddAppender(&infoAndUp);

  logger.Debug("d");
  logger.Info("i");
  logger.Log(llWarn, "w");
  // A line break inside a message is written as it is; the line is not split into separately
  // stamped lines.
  logger.Error("first\r\nsecond");
  logger.Log(llFatal, "f");

  std::string s = Stamp();
  // File lines have the form "[stamp] prefix text" CR LF. Only error and fatal reach this
  // appender.
  EXPECT_EQ(ReadFileBytes(dir.File("errors.log")),
            "[" + s + "] [error]\tfirst\r\nsecond\r\n" + "[" + s + "] [fatal]\tf\r\n");
  // Memory lines are stamp, tab, prefix and text, a different layout from the file lines.
  EXPECT_EQ(everything.GetText(), s + "\t[debug]\td\r\n" + s + "\t[info]\ti\r\n" + s +
                                      "\t[warn]\tw\r\n" + s + "\t[error]\tfirst\r\nsecond\r\n" +
                                      s + "\t[fatal]\tf\r\n");
  EXPECT_EQ(infoAndUp.GetText().find("[debug]"), std::string::npos);
  EXPECT_NE(infoAndUp.GetText().find("[info]\ti"), std::string::npos);

  // After removal the appender gets no more lines, though it is still alive and owned by the test.
  logger.RemoveAppender(&everything);
  logger.Debug("after");
  EXPECT_EQ(everything.GetText().find("after"), std::string::npos);
}

TEST(Log, EmptyFileNameAcceptsAndDropsLines) {
  TLogger logger("test");
  TFileLogAppender none("", llInfo);
  logger.AddAppender(&none);
  logger.Info("nothing");
  EXPECT_EQ(none.LastError(), "");
}

TEST(Log, MemoryLimitIsCheckedOnEvery1001stAppend) {
  TFixedClock clock(kNoon);
  TScopedClock useClock(&clock);
  TMemoryLogAppender log(1024);
  // Each line is 23 stamp characters, a tab, 10 digits and CR LF, which is 36 bytes. So 1,000
  // lines make 36,000 bytes and nothing is trimmed yet.
  for (int i = 0; i < 1000; ++i) log.Append("0123456789");
  // Between checks the text grows past the limit.
  EXPECT_GT(log.GetText().size(), 1024u);
  // The 1,001st append runs the check. The oldest text is cut so the total is exactly 1,024
  // characters: it starts with "......" and ends with the newest line.
  log.Append("0123456789");
  std::string text = log.GetText();
  EXPECT_EQ(text.size(), 1024u);
  EXPECT_EQ(text.substr(0, 6), "......");
  EXPECT_EQ(text.substr(text.size() - 12), "0123456789\r\n");

  // The next check comes 1,001 appends later.
  for (int i = 0; i < 1000; ++i) log.Append("x");
  EXPECT_GT(log.GetText().size(), 1024u);
  log.Append("x");
  EXPECT_EQ(log.GetText().size(), 1024u);

  TMemoryLogAppender unlimited(0);
  for (int i = 0; i < 3000; ++i) unlimited.Append("0123456789");
  // With limit 0 nothing is trimmed: 3,000 lines of 36 bytes give 108,000.
  EXPECT_EQ(unlimited.GetText().size(), 3000u * (Stamp().size() + 1 + 10 + 2));
}

TEST(Log, MemoryLimitCountsCharactersNotBytes) {
  // Each line is 29 characters but 32 bytes, because each of the three letters takes two bytes.
  TMemoryLogAppender log(100);
  for (int i = 0; i < 1001; ++i) log.Append("\xC3\xA9\xC3\xA9\xC3\xA9");  // "ééé"
  std::string text = log.GetText();
  size_t chars = 0;
  // Only bytes that are not UTF-8 continuation bytes are counted, which gives one per character.
  for (unsigned char c : text) chars += (c & 0xC0) != 0x80;
  EXPECT_EQ(chars, 100u);
  // Byte 6 is the first after the "......" marker. If it starts a character, the cut fell between
  // characters.
  EXPECT_NE(static_cast<unsigned char>(text[6]) & 0xC0, 0x80) << "cut inside a character";
}

TEST(Log, UnwritableFileNeverThrowsToTheCaller) {
  TempDir dir;
  std::string path = dir.File("missing-folder/x.log");
  try {
    WriteLogLine(path, "x");
    ADD_FAILURE() << "no error raised";
  } catch (const EFileError& e) {
    EXPECT_STREQ(e.what(), "I/O error 2");
  }
  TLogger logger("test");
  TFileLogAppender file(path);
  logger.AddAppender(&file);
  // Through an appender the same failure is caught and kept in LastError; it does not reach the
  // logger's caller.
  EXPECT_NO_THROW(logger.Error("lost"));
  EXPECT_EQ(file.LastError(), "I/O error 2");
}

TEST(Log, NewLogFilesArePrivate) {
  TempDir dir;
  std::string path = dir.File("run.log");
  WriteLogLine(path, "x");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // A newly created log file may be read and written only by its owner.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A link planted at the log's name (pointing at a file of the user's) is
// refused with a message that says why; the file it points at is untouched.
TEST(Log, LinkAtTheLogPathIsRefused) {
  TempDir dir;
  std::string outside = dir.File("outside");
  std::string path = dir.File("run.log");
  WriteFileBytes(outside, "keep me");
  // run.log is now a link to "outside", so a write through it would land in that file.
  std::filesystem::create_symlink(outside, path);
  try {
    WriteLogLine(path, "secret line");
    ADD_FAILURE() << "no error raised";
  } catch (const EFileError& e) {
    EXPECT_EQ(std::string(e.what()),
              "I/O error 40: the log file \"" + path + "\" is a symbolic link; nothing is written through it");
  }
  TLogger logger("test");
  TFileLogAppender file(path);
  logger.AddAppender(&file);
  EXPECT_NO_THROW(logger.Error("secret line"));
  EXPECT_NE(file.LastError().find("symbolic link"), std::string::npos);
  // Neither the direct write nor the appender changed the file the link points at.
  EXPECT_EQ(ReadFileBytes(outside), "keep me");
}

TEST(Log, ExceptionStatisticsReportOnceAndClear) {
  std::vector<std::string> reports;
  SetErrorReportHandler([&](const std::string& text) { reports.push_back(text); });
  TExceptionStat::Install();
  EXPECT_FALSE(TExceptionStat::HasErrors());
  TLog::Global().Info("not an error");
  // An info line is below the error threshold, so the statistics log stays empty.
  EXPECT_FALSE(TExceptionStat::HasErrors());
  TLog::Global().Error("boom");
  EXPECT_TRUE(TExceptionStat::HasErrors());
  TExceptionStat::ReportIfErrors("Conversion finished with errors");
  // The first report cleared the log, so this call finds no errors and reports nothing.
  TExceptionStat::ReportIfErrors("again");
  TExceptionStat::Uninstall();
  // Passing nullptr sends later reports back to standard error for the tests that follow.
  SetErrorReportHandler(nullptr);
  EXPECT_EQ(reports, std::vector<std::string>{"Conversion finished with errors"});
  EXPECT_FALSE(TExceptionStat::HasErrors());
}

TEST(Log, DebugMemoryLogKeepsGlobalLines) {
  TDebugHelper::Init();
  // Lines that earlier tests sent to Global are dropped first, so only this test's lines are
  // checked.
  TDebugHelper::Clear();
  TLog::Global().Debug("trace");
  EXPECT_NE(TDebugHelper::GetLog().find("\t[debug]\ttrace\r\n"), std::string::npos);
  TDebugHelper::Clear();
  EXPECT_EQ(TDebugHelper::GetLog(), "");
  EXPECT_EQ(TDebugHelper::Appender()->MaxChars(), 524288);
  TDebugHelper::Done();
}

}  // namespace
}  // namespace corvane
