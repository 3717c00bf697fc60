/*
 * Tests the settings component TIniIo against real files in a temporary folder. The fixture writes
 * raw bytes, points the component at the file and checks it is ready; each test then reads values
 * or compares the exact bytes the component wrote back. The cases cover the IniError raised while
 * no file exists, the defaults for absent keys, trimming and case-blind lookup, locale-independent
 * numbers, GBK text, edits that keep the rest of the file and its line breaks, a path checked
 * again on each call, and CreateIfMissing.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <functional>

#include "data/iniio.h"
#include "platform/text/gbk.h"

namespace {

// Each test gets a fresh temporary folder; the helpers default to the one file name sysini.ini, so
// they all address the same file unless told otherwise.
class IniIoTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    QString path(const QString& name = QStringLiteral("sysini.ini")) const { return dir_.filePath(name); }
    // WriteOnly truncates, so each call replaces the whole content; the file is closed when f
    // leaves scope, before any later read.
    void writeBytes(const QByteArray& bytes, const QString& name = QStringLiteral("sysini.ini")) {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as an empty array, the same as an empty file.
    QByteArray readBytes(const QString& name = QStringLiteral("sysini.ini")) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A settings component on a file holding bytes.
    void openOn(const QByteArray& bytes) {
        // The bytes must be on disk before the path is set, since readiness depends on the file
        // existing.
        writeBytes(bytes);
        ini_.SetIniFilePath(path());
        ASSERT_TRUE(ini_.IniFileReady());
    }

    QTemporaryDir dir_;
    TIniIo ini_;
};

TEST_F(IniIoTest, EveryOperationRaisesWhileNoFileIsThere) {
    const std::vector<std::pair<const char*, std::function<void(TIniIo&)>>> operations = {
        {"ReadBool", [](TIniIo& i) { i.ReadBool("DF", "ISNT"); }},
        {"ReadInteger", [](TIniIo& i) { i.ReadInteger("PORT", "COMPOST"); }},
        {"ReadFloat", [](TIniIo& i) { i.ReadFloat("SYS", "PFM"); }},
        {"ReadString", [](TIniIo& i) { i.ReadString("DF", "DATAOBJECT"); }},
        {"WriteBool", [](TIniIo& i) { i.WriteBool("DF", "ISFIRSTRUN", false); }},
        {"WriteInteger", [](TIniIo& i) { i.WriteInteger("WARN", "SRD", 3); }},
        {"WriteFloat", [](TIniIo& i) { i.WriteFloat("SYS", "PFM", 300); }},
        {"WriteString", [](TIniIo& i) { i.WriteString("DF", "SERVER", "x"); }},
    };
    // Empty, blanks only (trimmed to empty, as the path test below shows) and a file that does not
    // exist.
    for (const QString& p : {QString(), QStringLiteral("   "), path(QStringLiteral("missing.ini"))}) {
        TIniIo ini;
        ini.SetIniFilePath(p);
        EXPECT_FALSE(ini.IniFileReady());
        for (const auto& [name, operation] : operations) {
            try {
                operation(ini);
                // Reached only when the operation returned instead of raising.
                ADD_FAILURE() << name << " did not raise on path '" << p.toStdString() << "'";
            } catch (const IniError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("INI文件不存在,请先指定要访问的INI文件")) << name;
            }
        }
    }
    // Even the writes leave a missing file uncreated.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("missing.ini"))));  // nothing is written
}

TEST_F(IniIoTest, AbsentKeysReadAsTheDefaults) {
    openOn("[DF]\r\nEMPTY=\r\n");
    EXPECT_FALSE(ini_.ReadBool("DF", "ISNT"));
    // Absent keys give false, -1, -1.0 and the text "NULL".
    EXPECT_EQ(ini_.ReadInteger("PORT", "COMPOST"), -1);
    EXPECT_EQ(ini_.ReadFloat("SYS", "PFM"), -1.0);
    EXPECT_EQ(ini_.ReadString("PICPATH", "PATH"), QStringLiteral("NULL"));
    // A key that is present with an empty value is not absent.
    EXPECT_EQ(ini_.ReadString("DF", "EMPTY"), QString());
    // An empty value does not parse as a number, so it falls back to -1 like an absent key.
    EXPECT_EQ(ini_.ReadInteger("DF", "EMPTY"), -1);
}

TEST_F(IniIoTest, ValuesAreReadTrimmedWhateverTheCaseOfSectionAndKey) {
    openOn(
        "; settings\r\n[df]\r\n  DataObject =   ACCESS  \r\nisnt=2\r\n[Warn]\r\nsrd = -3\r\nSTW=0\r\n"
        "[sys]\r\nPFM=12.5\r\nBAD=abc\r\nHEX=0x10\r\nPWD=\" x \"\r\n");
    EXPECT_EQ(ini_.ReadString("DF", "DATAOBJECT"), QStringLiteral("ACCESS"));
    EXPECT_TRUE(ini_.ReadBool("DF", "ISNT"));  // any non-zero integer is true
    EXPECT_EQ(ini_.ReadInteger("WARN", "SRD"), -3);
    EXPECT_FALSE(ini_.ReadBool("WARN", "STW"));
    EXPECT_FALSE(ini_.ReadBool("SYS", "BAD"));
    EXPECT_EQ(ini_.ReadInteger("SYS", "BAD"), -1);
    EXPECT_EQ(ini_.ReadFloat("SYS", "BAD"), -1.0);
    // The 0x prefix is read as hexadecimal: 0x10 gives 16.
    EXPECT_EQ(ini_.ReadInteger("SYS", "HEX"), 16);
    EXPECT_EQ(ini_.ReadString("SYS", "PWD"), QStringLiteral(" x "));  // quotes are taken off
    // A German default locale expects a decimal comma; 12.5 still reads, so parsing does not
    // follow the default locale. EXPECT does not abort, so the reset below always runs.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(ini_.ReadFloat("SYS", "PFM"), 12.5);
    QLocale::setDefault(QLocale::c());
}

TEST_F(IniIoTest, WrittenValuesUseOneAndZeroAndPlainDecimals) {
    openOn("");
    // Writes under German must still give a decimal point, no grouping and no exponent: 1e20 comes
    // out as 21 digits.
    QLocale::setDefault(QLocale(QLocale::German));
    ini_.WriteBool("DF", "ISNT", true);
    ini_.WriteBool("DF", "ISFIRSTRUN", false);
    ini_.WriteInteger("PORT", "COMPOST", 3);
    ini_.WriteFloat("SYS", "PFM", 300);
    ini_.WriteFloat("SYS", "HALF", 12.5);
    ini_.WriteFloat("SYS", "TENTH", 0.1);
    ini_.WriteFloat("SYS", "BIG", 1e20);
    QLocale::setDefault(QLocale::c());
    // From an empty file, sections appear in the order first written, each key added under its own
    // section.
    EXPECT_EQ(readBytes(),
              QByteArray("[DF]\r\nISNT=1\r\nISFIRSTRUN=0\r\n[PORT]\r\nCOMPOST=3\r\n[SYS]\r\nPFM=300\r\n"
                         "HALF=12.5\r\nTENTH=0.1\r\nBIG=100000000000000000000\r\n"));
    EXPECT_TRUE(ini_.ReadBool("DF", "ISNT"));
    EXPECT_FALSE(ini_.ReadBool("DF", "ISFIRSTRUN"));
    EXPECT_EQ(ini_.ReadInteger("PORT", "COMPOST"), 3);
    EXPECT_EQ(ini_.ReadFloat("SYS", "TENTH"), 0.1);
}

TEST_F(IniIoTest, ChineseTextIsStoredAsGbk) {
    openOn("[PICPATH]\r\nOLD=\xD6\xD0\xCE\xC4\r\n");  // "中文" in GBK
    EXPECT_EQ(ini_.ReadString("PICPATH", "OLD"), QStringLiteral("中文"));
    ini_.WriteString("PICPATH", "PATH", QStringLiteral("/home/租车/背景.jpg"));
    EXPECT_EQ(readBytes(), QByteArray("[PICPATH]\r\nOLD=\xD6\xD0\xCE\xC4\r\nPATH=/home/\xD7\xE2\xB3\xB5/"
                                      "\xB1\xB3\xBE\xB0.jpg\r\n"));
    EXPECT_EQ(ini_.ReadString("PICPATH", "PATH"), QStringLiteral("/home/租车/背景.jpg"));
}

TEST_F(IniIoTest, WritingChangesOnlyTheKeyConcerned) {
    const QByteArray before =
        "; kept comment\r\n[DF]\r\nDATAOBJECT=MSSQL\r\nserver = "
        "old\r\n\r\n[WARN]\r\nSRW=1\r\n\r\n[SYS]\r\nPFLAG=0";
    openOn(before);
    // The existing line "server = old" is replaced whole by SERVER=db1, the key spelled as the
    // caller gives it.
    ini_.WriteString("df", "SERVER", QStringLiteral("db1"));  // updated in place, under the caller's name
    ini_.WriteString("DF", "UID", QStringLiteral("sa"));  // appended to its section, before the blank line
    // The last line lacks a line break, so one is added before the new section starts.
    ini_.WriteInteger("PORT", "COMPOST", 2);              // new section at the end
    EXPECT_EQ(readBytes(),
              QByteArray("; kept comment\r\n[DF]\r\nDATAOBJECT=MSSQL\r\nSERVER=db1\r\nUID=sa\r\n\r\n"
                         "[WARN]\r\nSRW=1\r\n\r\n[SYS]\r\nPFLAG=0\r\n[PORT]\r\nCOMPOST=2\r\n"));
}

TEST_F(IniIoTest, FileWithUnixLineBreaksKeepsThem) {
    openOn("[DF]\nISNT=0\n");
    ini_.WriteBool("DF", "ISNT", true);
    // The file's LF style is kept; no CR is added.
    EXPECT_EQ(readBytes(), QByteArray("[DF]\nISNT=1\n"));
}

TEST_F(IniIoTest, PathIsTrimmedAndTheFileNamedLastIsTheOneUsed) {
    writeBytes("[DF]\r\nDATAOBJECT=ACCESS\r\n");
    // Blanks around the path are stripped before the file is looked up.
    ini_.SetIniFilePath(QStringLiteral("  ") + path() + QStringLiteral(" "));
    EXPECT_TRUE(ini_.IniFileReady());
    EXPECT_EQ(ini_.ReadString("DF", "DATAOBJECT"), QStringLiteral("ACCESS"));

    const QString other = path(QStringLiteral("other.ini"));
    ini_.SetIniFilePath(other);
    EXPECT_EQ(ini_.IniFilePath(), other);
    EXPECT_FALSE(ini_.IniFileReady());
    EXPECT_THROW(ini_.ReadString("DF", "DATAOBJECT"), IniError);

    // The file that appears later under the path set is the one used, not the one opened before.
    writeBytes("[DF]\r\nDATAOBJECT=MSSQL\r\n", QStringLiteral("other.ini"));
    // The file is checked on each call, not only when the path is set.
    EXPECT_EQ(ini_.ReadString("DF", "DATAOBJECT"), QStringLiteral("MSSQL"));
}

TEST_F(IniIoTest, CreateIfMissingMakesAnEmptyFileAndKeepsAnExistingOne) {
    // The folder database does not exist yet, so success means CreateIfMissing made it as well as
    // the file.
    const QString fresh = dir_.filePath(QStringLiteral("database/sysini.ini"));
    ini_.SetIniFilePath(fresh);
    ASSERT_TRUE(ini_.CreateIfMissing());
    EXPECT_EQ(ini_.ReadString("DF", "DATAOBJECT"), QStringLiteral("NULL"));
    ini_.WriteBool("DF", "ISFIRSTRUN", false);

    TIniIo again;
    again.SetIniFilePath(fresh);
    ASSERT_TRUE(again.CreateIfMissing());
    // The second object finds the existing file and keeps the 0 written through the first.
    EXPECT_EQ(again.ReadInteger("DF", "ISFIRSTRUN"), 0);

    TIniIo none;
    // With no path set there is nothing to create.
    EXPECT_FALSE(none.CreateIfMissing());
}

}  // namespace
