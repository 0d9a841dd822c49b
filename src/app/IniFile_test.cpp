// INI files: lenient reading, in-place writing that keeps every other line,
// long values and refused line breaks.
#include "app/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/Errors.h"
#include "testing/TempDir.h"

namespace corvane {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// The fixture mixes LF, CR and CR LF breaks, a byte-order mark, both comment styles, a key before
// any header, repeated keys and a repeated section.
TEST(IniFile, ReadsNamesWithoutLetterCaseAndTrimsValues) {
  TempDir dir;
  std::string path = dir.File("a.uld");
  WriteFileBytes(path,
                 "\xEF\xBB\xBF; leading comment\n"
                 "orphan=before any section\r\n"
                 "[Load]\r"
                 "  ConvertType =  TableToTable  \r\n"
                 ";Commented=1\n"
                 "#Hashed=1\n"
                 "no equals sign\n"
                 "Empty=\n"
                 "Equals=a=b\n"
                 "convertType=second occurrence\n"
                 "[ sourcedb ]\n"
                 "Port=1521\n"
                 "[LOAD]\n"
                 "Late=ignored, the first section counts\n");
  TIniFile ini(path);
  // Both names match without regard to case, and the value loses the blanks on both sides.
  EXPECT_EQ(ini.ReadString("load", "CONVERTTYPE"), "TableToTable");
  EXPECT_EQ(ini.ReadString("Load", "Equals"), "a=b");
  // A present empty value wins over the default.
  EXPECT_EQ(ini.ReadString("Load", "Empty", "dflt"), "");
  EXPECT_EQ(ini.ReadString("Load", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("Load", "Commented", "dflt"), "dflt");
  // The "#Hashed" line is a comment, so it is not found even when asked for by that exact text.
  EXPECT_EQ(ini.ReadString("Load", "#Hashed", "dflt"), "dflt");
  // "Late" sits under the second [LOAD] header, which the index drops.
  EXPECT_EQ(ini.ReadString("Load", "Late", "dflt"), "dflt");
  // A key before any header belongs to no section.
  EXPECT_EQ(ini.ReadString("Load", "orphan", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("SourceDB", "port", 0), 1521);
  EXPECT_TRUE(ini.SectionExists("SOURCEDB"));
  EXPECT_FALSE(ini.SectionExists("TargetDB"));
  // Each name is listed once, spelled as at its first occurrence and trimmed (" sourcedb " becomes
  // "sourcedb").
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Load", "sourcedb"}));
  // Keys appear in file order as written, trimmed, first occurrences only. Comments, the line
  // without '=' and the repeated "convertType" are left out.
  EXPECT_EQ(ini.ReadSection("load"), (std::vector<std::string>{"ConvertType", "Empty", "Equals"}));
}

TEST(IniFile, NumbersAndFlags) {
  // Built from text, so no file is touched.
  TIniFile ini = TIniFile::FromText(
      "[S]\nN=42\nNeg= -7 \nText=abc\nBig=99999999999\nOne=1\nZero=0\nMinus=-1\nWord=True\n");
  struct Case {
    const char* key;
    int integer;
    bool flag;
  } cases[] = {
      {"N", 42, true},     {"Neg", -7, true},  {"Text", 5, true},  {"Big", 5, true},
      {"One", 1, true},    {"Zero", 0, false}, {"Minus", -1, true}, {"Word", 5, true},
      {"Missing", 5, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini.ReadInteger("S", c.key, 5), c.integer) << c.key;
    EXPECT_EQ(ini.ReadBool("S", c.key, true), c.flag) << c.key;
  }
  EXPECT_FALSE(ini.ReadBool("S", "Word", false)) << "a non-number reads as the default";
  EXPECT_FALSE(ini.ReadBool("S", "Missing", false));
}

TEST(IniFile, WritesInPlaceAndKeepsEveryOtherLine) {
  TempDir dir;
  std::string path = dir.File("s.ula");
  WriteFileBytes(path,
                 "\xEF\xBB\xBF; my notes\n"
                 "[Load]\n"
                 "ConvertType=TableToTable\n"
                 "UpdateKey=ID\n"
                 "Custom = kept\n"
                 "\n"
                 "; about the logon\n"
                 "[SourceDB]\n"
                 "Server=db1\n");
  {
    // Outside BeginUpdate each write saves on its own, so the file is complete before the object
    // leaves scope.
    TIniFile ini(path);
    ini.WriteString("LOAD", "converttype", "QueryToTable");
    ini.WriteString("Load", "LoadType", "0");
    ini.WriteInteger("SourceDB", "Port", 1521);
    ini.WriteBool("TargetDB", "UseSSH", false);
  }
  // The byte-order mark is gone and every break is CR LF. LoadType lands after "Custom = kept" but
  // before the blank line and the comment. Port closes SourceDB, and TargetDB is appended after
  // one blank line.
  EXPECT_EQ(ReadFileBytes(path),
            "; my notes\r\n"
            "[Load]\r\n"
            "converttype=QueryToTable\r\n"
            "UpdateKey=ID\r\n"
            "Custom = kept\r\n"
            "LoadType=0\r\n"
            "\r\n"
            "; about the logon\r\n"
            "[SourceDB]\r\n"
            "Server=db1\r\n"
            "Port=1521\r\n"
            "\r\n"
            "[TargetDB]\r\n"
            "UseSSH=0\r\n");
  TIniFile again(path);
  EXPECT_EQ(again.ReadString("Load", "ConvertType"), "QueryToTable");
  EXPECT_EQ(again.ReadString("Load", "UpdateKey"), "ID");
  EXPECT_EQ(again.ReadString("Load", "Custom"), "kept");

  // Both calls save at once; "third" reads the file afresh to prove it.
  again.DeleteKey("Load", "UpdateKey");
  again.EraseSection("SourceDB");
  TIniFile third(path);
  EXPECT_FALSE(third.ValueExists("Load", "UpdateKey"));
  EXPECT_FALSE(third.SectionExists("SourceDB"));
  EXPECT_TRUE(third.SectionExists("TargetDB"));
}

TEST(IniFile, NewFileAndFileHoldingOneEmptyLine) {
  TempDir dir;
  std::string fresh = dir.File("new.uld");
  // The missing file reads as empty, so the section is written without a leading blank line.
  TIniFile(fresh).WriteString("Load", "ConvertType", "TableToTable");
  EXPECT_EQ(ReadFileBytes(fresh), "[Load]\r\nConvertType=TableToTable\r\n");

  // What the writability test leaves behind before a save fills the file.
  std::string tested = dir.File("tested.uld");
  WriteFileBytes(tested, "\r\n");
  TIniFile ini(tested);
  ini.BeginUpdate();
  ini.WriteString("Load", "A", "1");
  ini.WriteString("Load", "B", "2");
  // Inside BeginUpdate the two writes only mark the document as dirty.
  EXPECT_EQ(ReadFileBytes(tested), "\r\n") << "nothing written before EndUpdate";
  ini.EndUpdate();
  // The single empty line is kept and, being blank, needs no separator before [Load].
  EXPECT_EQ(ReadFileBytes(tested), "\r\n[Load]\r\nA=1\r\nB=2\r\n");
}

TEST(IniFile, LongValuesRoundTripWhole) {
  TempDir dir;
  std::string path = dir.File("long.ulq");
  std::string sql = "select ";
  while (sql.size() < 400000) sql += "some_column_name_" + std::to_string(sql.size()) + ", ";
  sql += "1 from dual";
  TIniFile(path).WriteString("Load", "Sql", sql);
  // The second write reads the long line, rewrites the file and must keep that line whole.
  TIniFile(path).WriteString("Load", "After", "x");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Load", "Sql"), sql);
  EXPECT_EQ(ini.ReadString("Load", "After"), "x");
}

TEST(IniFile, RefusesTextThatWouldBreakTheLineStructure) {
  TempDir dir;
  std::string path = dir.File("s.uld");
  WriteFileBytes(path, "[Load]\r\nSql=select 1\r\n");
  TIniFile ini(path);
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Load", "Sql", "select 1\r\n[SourceDB]\r\nPassword=x"},
      {"Load", "Sql", "a\nb"},
      {"Load", "Sql", "a\rb"},
      {"Load", "Key=Forged", "v"},
      {"Load", "", "v"},
      {"Load", "[Other]", "v"},
      {"Load", ";note", "v"},
      {"Load]\r\n[X", "Key", "v"},
      {"", "Key", "v"},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), EConfigError)
        << c.section << " / " << c.key;
  }
  // Every case is refused before any change, so the file is byte for byte the same.
  EXPECT_EQ(ReadFileBytes(path), "[Load]\r\nSql=select 1\r\n");
}

// A save replaces the file whole: the old permission bits stay (files with
// stored passwords are 0600), a link keeps pointing at the saved file, and no
// temporary file is left behind.
TEST(IniFile, SaveReplacesTheFileWholeAndKeepsModeAndLinks) {
  TempDir dir;
  std::string real = dir.File("real.uls");
  std::string link = dir.File("link.uls");
  WriteFileBytes(real, "[Load]\r\nA=1\r\n");
  ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
  std::filesystem::create_symlink(real, link);

  TIniFile ini(link);
  // The document was opened through the link's path.
  ini.WriteString("Load", "B", "2");

  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(ReadFileBytes(real), "[Load]\r\nA=1\r\nB=2\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  int files = 0;
  for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  // Only the file and the link remain in the folder.
  EXPECT_EQ(files, 2);
}

// An older version saved through the predictable name "<file>.tmp<pid>":
// a link planted there by another user must never receive the session.
TEST(IniFile, SaveNeverWritesThroughALinkPlantedAtATemporaryName) {
  TempDir dir;
  std::string path = dir.File("s.uld");
  std::string outside = dir.File("outside");
  WriteFileBytes(path, "[Load]\r\nA=1\r\n");
  WriteFileBytes(outside, "keep me");
  // A link at the name this process's pid would give, pointing at a file that must stay unchanged.
  std::filesystem::create_symlink(outside, path + ".tmp" + std::to_string(::getpid()));

  TIniFile ini(path);
  ini.WriteString("SourceDB", "Password", "secret");

  EXPECT_EQ(ReadFileBytes(outside), "keep me");
  // The session reaches the real file, with a blank line before the new section.
  EXPECT_EQ(ReadFileBytes(path), "[Load]\r\nA=1\r\n\r\n[SourceDB]\r\nPassword=secret\r\n");
}

// Lookups after writes see the changed file: keys move when lines are
// inserted or removed above them.
TEST(IniFile, LookupsFollowWritesAndDeletes) {
  // "[a]" repeats "[A]", so its "X=dup" stays hidden until [A] is erased.
  TIniFile ini = TIniFile::FromText("[A]\nX=1\n[B]\nY=2\n[a]\nX=dup\n");
  ini.WriteString("A", "New", "n");
  ini.WriteString("C", "Z", "3");
  EXPECT_EQ(ini.ReadString("b", "y"), "2");
  ini.EraseSection("A");
  EXPECT_EQ(ini.ReadString("A", "X", "none"), "dup");
  EXPECT_EQ(ini.ReadString("B", "Y"), "2");
  ini.DeleteKey("B", "Y");
  EXPECT_FALSE(ini.ValueExists("B", "Y"));
  EXPECT_EQ(ini.ReadString("C", "Z"), "3");
  // The erased section took its new key "New" with it; "Y" is gone and [C] follows a blank line.
  EXPECT_EQ(ini.Text(), "[B]\r\n[a]\r\nX=dup\r\n\r\n[C]\r\nZ=3\r\n");
}

TEST(IniFile, UnwritableFileRaises) {
  TempDir dir;
  // The folder does not exist: reads give defaults, but the save throws EFileError.
  TIniFile ini(dir.File("missing/s.uld"));
  EXPECT_EQ(ini.ReadString("Load", "X", "d"), "d");
  EXPECT_THROW(ini.WriteString("Load", "X", "1"), EFileError);
}

}  // namespace
}  // namespace corvane
