/*
 * Tests ReadIniString, WriteIniString, DeleteIniKey and the Path.dat helpers on files in a
 * temporary folder. Writes keep comments, unknown sections, CRLF line ends and the file's own
 * encoding, either Windows-1251 or UTF-8 with a BOM, and section and key names match without
 * regard to case. Missing arguments and files that are not text are reported through a MessageSink
 * and leave the file untouched. Recorder gathers those messages so each test can count and compare
 * them.
 */
#include "platform/files/cp1251.h"
#include "platform/files/ini_file.h"
#include "../common/files_on_disk.h"
#include "../common/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

using namespace velmora;
using velmora::testing::fileBytes;

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

struct Recorder {
    QStringList texts;
    // The lambda captures this, so the Recorder must outlive every call made with the sink.
    MessageSink sink() { return [this](const QString& t) { texts << t; }; }
};

class IniFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Each test gets a new fixture and so its own QTemporaryDir, which means the ini file starts
    // absent.
    QString path() const { return dir.filePath(QStringLiteral("SetupUser.ini")); }
};

} // namespace

TEST_F(IniFileTest, WriteKeepsCommentsUnknownSectionsAndCp1251WithCrlf)
{
    writeBytes(path(), encodeCp1251(QStringLiteral("; настройки\r\n[SetupUsers]\r\nТальверон=1\r\n\r\n[Другое]\r\nX = y\r\n")));
    // The arguments run file, section, value, key. The new key is appended at the end of its
    // section, ahead of the blank line that comes before the next section.
    ASSERT_TRUE(WriteIniString(path(), QStringLiteral("SetupUsers"), QStringLiteral("Иван"), QStringLiteral("UserAdminName")));
    EXPECT_EQ(fileBytes(path()),
              encodeCp1251(QStringLiteral("; настройки\r\n[SetupUsers]\r\nТальверон=1\r\nUserAdminName=Иван\r\n\r\n[Другое]\r\nX = y\r\n")));
}

TEST_F(IniFileTest, NewFileIsWindows1251)
{
    ASSERT_TRUE(WriteIniString(path(), QStringLiteral("SetupUsers"), QStringLiteral("Пётр"), QStringLiteral("UserAdminName")));
    // A file that did not exist is created in cp1251 without a byte-order mark, with CRLF line
    // ends.
    EXPECT_EQ(fileBytes(path()), encodeCp1251(QStringLiteral("[SetupUsers]\r\nUserAdminName=Пётр\r\n")));
}

TEST_F(IniFileTest, ReadsNamesWithoutCaseAndTrimsValues)
{
    // Spaces around names and values are trimmed, the quotes around "a b" are removed, and for the
    // duplicated key the first value wins. A missing key or a missing section returns the default.
    writeBytes(path(), encodeCp1251(QStringLiteral("[SetupUsers]\r\nТальверон =  1 \r\nQuoted=\"a b\"\r\nDup=first\r\nDup=second\r\n")));
    struct Case {
        QString section, key, expected;
    };
    const Case cases[] = {
        {QStringLiteral("setupusers"), QStringLiteral("тальверон"), QStringLiteral("1")},
        {QStringLiteral("SETUPUSERS"), QStringLiteral("ТАЛЬВЕРОН"), QStringLiteral("1")},
        {QStringLiteral("SetupUsers"), QStringLiteral("quoted"), QStringLiteral("a b")},
        {QStringLiteral("SetupUsers"), QStringLiteral("Dup"), QStringLiteral("first")},
        {QStringLiteral("SetupUsers"), QStringLiteral("Missing"), QStringLiteral("def")},
        {QStringLiteral("NoSection"), QStringLiteral("Тальверон"), QStringLiteral("def")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadIniString(path(), c.section, QStringLiteral("def"), c.key), c.expected) << c.key.toStdString();
    EXPECT_EQ(ReadIniString(dir.filePath("absent.ini"), QStringLiteral("S"), QStringLiteral("d"), QStringLiteral("K")),
              QStringLiteral("d"));
}

TEST_F(IniFileTest, Utf8FileKeepsItsEncoding)
{
    writeBytes(path(), QByteArray("\xEF\xBB\xBF") + QStringLiteral("[S]\r\nКлюч=значение\r\n").toUtf8());
    // The byte-order mark marks the file as UTF-8, and the key is found whatever its case.
    EXPECT_EQ(ReadIniString(path(), QStringLiteral("s"), QString(), QStringLiteral("ключ")), QStringLiteral("значение"));
    ASSERT_TRUE(WriteIniString(path(), QStringLiteral("S"), QStringLiteral("новое"), QStringLiteral("Ключ")));
    // The value is replaced in place, the key keeps its spelling from the file, and both the mark
    // and UTF-8 stay.
    EXPECT_EQ(fileBytes(path()), QByteArray("\xEF\xBB\xBF") + QStringLiteral("[S]\r\nКлюч=новое\r\n").toUtf8());
}

TEST_F(IniFileTest, DeleteKeyAndWholeSection)
{
    writeBytes(path(), QByteArray("[A]\r\nk1=1\r\nk2=2\r\n[B]\r\nk1=3\r\n[C]\r\nz=4\r\n"));
    // "K1" matches "k1" in section A only, so k1 in section B survives.
    ASSERT_TRUE(DeleteIniKey(path(), QStringLiteral("A"), QStringLiteral("K1")));
    EXPECT_EQ(fileBytes(path()), QByteArray("[A]\r\nk2=2\r\n[B]\r\nk1=3\r\n[C]\r\nz=4\r\n"));
    // The key "AllParametrs" removes the whole of section b, header included, matched without
    // regard to case.
    ASSERT_TRUE(DeleteIniKey(path(), QStringLiteral("b"), QStringLiteral("AllParametrs")));
    EXPECT_EQ(fileBytes(path()), QByteArray("[A]\r\nk2=2\r\n[C]\r\nz=4\r\n"));
}

TEST_F(IniFileTest, EmptyNamesAreRefusedWithTheMessage)
{
    const QString cr = QStringLiteral("\r");
    struct Case {
        QString file, section, key;
        QString expectedMessage;
    };
    const QString f = path();
    // The message lists each missing argument on its own line after a \r, in the order file name,
    // section, key. The read returns "Error" rather than the default.
    const Case cases[] = {
        {f, QString(), QStringLiteral("K"),
         QStringLiteral("Ошибка при считывании в ini-файла ") + f + cr + QStringLiteral("Отсутствует необходимый параметр:") + cr
             + QStringLiteral("Название секции")},
        {QString(), QString(), QString(),
         QStringLiteral("Ошибка при считывании в ini-файла ") + cr + QStringLiteral("Отсутствует необходимый параметр:") + cr
             + QStringLiteral("Имя файла") + cr + QStringLiteral("Название секции") + cr + QStringLiteral("Название Параметра")},
    };
    for (const Case& c : cases) {
        Recorder recorder;
        EXPECT_EQ(ReadIniString(c.file, c.section, QStringLiteral("default"), c.key, recorder.sink()), QStringLiteral("Error"));
        ASSERT_EQ(recorder.texts.size(), 1);
        EXPECT_EQ(recorder.texts.first(), c.expectedMessage);
    }
    Recorder recorder;
    // A write with an empty key and a delete with an empty section are each refused with one
    // message, and neither creates the file.
    EXPECT_FALSE(WriteIniString(f, QStringLiteral("S"), QStringLiteral("v"), QString(), recorder.sink()));
    EXPECT_FALSE(DeleteIniKey(f, QString(), QStringLiteral("K"), recorder.sink()));
    ASSERT_EQ(recorder.texts.size(), 2);
    EXPECT_TRUE(recorder.texts[0].startsWith(QStringLiteral("Ошибка при сохранении в ini-файл ")));
    EXPECT_TRUE(recorder.texts[0].endsWith(QStringLiteral("Название Параметра")));
    EXPECT_TRUE(recorder.texts[1].startsWith(QStringLiteral("Ошибка при изменении ini-файла ")));
    EXPECT_FALSE(QFile::exists(f));
}

TEST_F(IniFileTest, FileThatIsNotTextIsReportedAndLeftAlone)
{
    // The length argument keeps the bytes after the NUL, so the file is 10 bytes with a NUL inside
    // a value.
    const QByteArray binary("[S]\r\nK=\0\x01\x02", 10);
    writeBytes(path(), binary);
    Recorder recorder;
    EXPECT_EQ(ReadIniString(path(), QStringLiteral("S"), QStringLiteral("d"), QStringLiteral("K"), recorder.sink()),
              QStringLiteral("Error"));
    EXPECT_FALSE(WriteIniString(path(), QStringLiteral("S"), QStringLiteral("v"), QStringLiteral("K"), recorder.sink()));
    ASSERT_EQ(recorder.texts.size(), 2);
    EXPECT_EQ(recorder.texts[0], QStringLiteral("Ошибка при считывании в ini-файла ") + path() + QStringLiteral("\r")
                                     + QStringLiteral("     параметра K, секции S"));
    EXPECT_EQ(recorder.texts[1], QStringLiteral("Ошибка при сохранении в ini-файл ") + path() + QStringLiteral("\r")
                                     + QStringLiteral(" параметра K, секции S"));
    // Both the read and the write refuse, and the file's bytes stay exactly as written.
    EXPECT_EQ(fileBytes(path()), binary);
}

TEST_F(IniFileTest, WriteIntoReadOnlyFolderFailsAndKeepsTheFile)
{
    writeBytes(path(), QByteArray("[S]\r\nK=old\r\n"));
    velmora::testing::openToEveryone(path());
    // The file stays writable for everyone while the folder becomes read-only. The expected
    // failure therefore shows that the write needs to create something in the folder rather than
    // rewrite the file in place.
    velmora::testing::makeReadOnlyForEveryone(dir.path());
    // As a user the folder's permissions bind (not root).
    EXPECT_TRUE(velmora::testing::runUnprivileged([&] {
        Recorder recorder;
        return !WriteIniString(path(), QStringLiteral("S"), QStringLiteral("new"), QStringLiteral("K"), recorder.sink())
            && recorder.texts.size() == 1;
    }));
    // Opening the folder again lets the test read the file and lets QTemporaryDir remove the
    // folder.
    velmora::testing::openToEveryone(dir.path());
    EXPECT_EQ(fileBytes(path()), QByteArray("[S]\r\nK=old\r\n"));
    // Only the ini file is present, so the failed write left no temporary behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("SetupUser.ini")});
}

TEST_F(IniFileTest, WriteIntoMissingFolderFails)
{
    Recorder recorder;
    const QString file = dir.filePath(QStringLiteral("no/such/folder/a.ini"));
    // The missing folders are not created, and the failure produces exactly one message.
    EXPECT_FALSE(WriteIniString(file, QStringLiteral("S"), QStringLiteral("v"), QStringLiteral("K"), recorder.sink()));
    EXPECT_EQ(recorder.texts.size(), 1);
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(IniFileTest, PathDatHoldsOneLineWithoutLineEnd)
{
    const QString dat = dir.filePath(QStringLiteral("Path.dat"));
    // The path is written in cp1251 with no line end.
    WritePathDat(dat, QStringLiteral("/srv/общие/PRICE.vdb"));
    EXPECT_EQ(fileBytes(dat), encodeCp1251(QStringLiteral("/srv/общие/PRICE.vdb")));
    writeBytes(dat, QByteArray("/srv/a/PRICE.vdb\r\nrest"));
    // ReadPathDat returns only the text before the first CRLF.
    EXPECT_EQ(ReadPathDat(dat), QStringLiteral("/srv/a/PRICE.vdb"));
    // A missing file throws std::runtime_error rather than returning an empty path.
    EXPECT_THROW(ReadPathDat(dir.filePath("missing.dat")), std::runtime_error);
}
