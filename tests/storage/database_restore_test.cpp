// Restoring the price database from a chosen file: what is taken, what is
// refused, and the backup of the file it replaces.
#include "database_files_support.h"

#include "storage/database_restore.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Each test gets its own temporary root. The data folder, with a trailing slash so names can be
// appended, holds the working PRICE.vdb. The chosen file sits outside it at the root, so the data
// folder's listing shows only what a restore leaves there.
struct RestoreFolders {
    QTemporaryDir root;
    QString data = root.filePath(QStringLiteral("data")) + u'/';
    QString working = data + QStringLiteral("PRICE.vdb");
    QString chosen = root.filePath(QStringLiteral("chosen.vdb"));

    RestoreFolders()
    {
        QDir().mkpath(data);
        // The working file starts with 50 offers and the marker "working", so the tests can tell
        // it from a chosen file (120 offers, marker "chosen") and from its backup.
        makeFilledPriceDatabase(working, 50, QStringLiteral("working"), FillExtras::NoSearchIndex);
    }
};

// ASSERT_TRUE in a void helper ends only this helper on failure; the calling test goes on and
// fails later on the file's content.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

TEST(DatabaseRestore, TheChosenDatabaseReplacesTheWorkingFileWhichIsKept)
{
    RestoreFolders f;
    makeFilledPriceDatabase(f.chosen, 120, QStringLiteral("chosen"));
    RecordedReport recorded;

    EXPECT_EQ(RestoreDatabaseFile(f.chosen, f.working, recorded.report()), RestoreResult::Restored);

    EXPECT_TRUE(recorded.messages().isEmpty());
    // Hidden files are listed too, so any sidecar the restore left in the data folder would break
    // this exact two-name list.
    EXPECT_EQ(QDir(f.data).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("PRICE.vdb"), QStringLiteral("PRICE.vdb.bak")}));
    const PriceFileState restored = priceFileState(f.working);
    EXPECT_EQ(restored.integrity, QStringLiteral("ok"));
    EXPECT_EQ(restored.marker, QStringLiteral("chosen"));
    EXPECT_EQ(restored.offers, 120);
    // The backup holds the replaced working file, with the marker "working", not the chosen one.
    EXPECT_EQ(priceFileState(f.working + QStringLiteral(".bak")).marker, QStringLiteral("working"));
    EXPECT_EQ(priceFileState(f.chosen).offers, 120) << "the chosen file is only read";
}

// name becomes the test's suffix; make builds the chosen file at the given path, or nothing in the
// missing case; message is the text expected before the carriage return and the chosen path.
struct RefusedFile {
    const char* name;
    std::function<void(const QString& path)> make;
    const char* message; // before CR and the path
};

class DatabaseRestoreRefuses : public ::testing::TestWithParam<RefusedFile> {};

TEST_P(DatabaseRestoreRefuses, WithAMessageAndLeavesTheWorkingFile)
{
    const RefusedFile& c = GetParam();
    RestoreFolders f;
    c.make(f.chosen);
    RecordedReport recorded;

    EXPECT_EQ(RestoreDatabaseFile(f.chosen, f.working, recorded.report()), RestoreResult::Refused);

    // Exactly one event is recorded: "message: ", the expected text, a carriage return, then the
    // chosen path, never the working one.
    EXPECT_EQ(recorded.events, QStringList{QStringLiteral("message: ") + QString::fromUtf8(c.message) + u'\r' + f.chosen});
    // A refusal creates no PRICE.vdb.bak, so a backup is made only once a chosen file is accepted.
    EXPECT_EQ(QDir(f.data).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("PRICE.vdb")});
    EXPECT_EQ(priceFileState(f.working).marker, QStringLiteral("working"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DatabaseRestoreRefuses,
    ::testing::Values(
        RefusedFile{"missing", [](const QString&) {}, "Не удалось найти базу данных:"},
        RefusedFile{"garbage", [](const QString& p) { writeBytes(p, QByteArray(5000, 'g')); },
                    "Файл не является базой данных с прайс-листами:"},
        RefusedFile{"readme", [](const QString& p) { writeBytes(p, "Прочти меня\r\n"); },
                    "Файл не является базой данных с прайс-листами:"},
        RefusedFile{"older_format",
                    [](const QString& p) {
                        // A 20-byte header padded with zeros to 4096 bytes (20 + 4076) is refused
                        // with the older-format message rather than the not-a-database one.
                        writeBytes(p, QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4076, '\0'));
                    },
                    "База данных в старом формате, программа её не читает:"},
        RefusedFile{"truncated",
                    [](const QString& p) {
                        // 2000 offers make the file large enough that cutting it to half its size
                        // loses pages, which the restore reports as damage.
                        makeFilledPriceDatabase(p, 2000, QStringLiteral("chosen"), FillExtras::NoSearchIndex);
                        QFile file(p);
                        ASSERT_TRUE(file.resize(file.size() / 2));
                    },
                    "База данных повреждена:"},
        RefusedFile{"other_database",
                    [](const QString& p) {
                        // A valid database that holds only the table Zakaz and none of the price
                        // tables is refused as not a price database.
                        db::Connection c(p, db::OpenMode::Create);
                        c.exec(QStringLiteral("CREATE TABLE Zakaz (Id INTEGER)"));
                    },
                    "Файл не является базой данных с прайс-листами:"}),
    [](const ::testing::TestParamInfo<RefusedFile>& info) { return std::string(info.param.name); });

TEST(DatabaseRestore, AWorkingFileAnotherProgramHoldsIsNotReplaced)
{
    RestoreFolders f;
    makeFilledPriceDatabase(f.chosen, 10, QStringLiteral("chosen"), FillExtras::NoSearchIndex);
    // This connection stays open through the restore; its update is the write the restore must not
    // discard.
    db::Connection other(f.working);
    other.exec(QStringLiteral("UPDATE settings SET TypeText = 'held' WHERE ParName = 'Marker'"));
    RecordedReport recorded;

    EXPECT_EQ(RestoreDatabaseFile(f.chosen, f.working, recorded.report()), RestoreResult::NotCopied);

    // NotCopied comes with the cannot-delete message naming the working path, not the chosen one.
    EXPECT_EQ(recorded.messages(), QStringList{QStringLiteral("message: Невозможно удалить базу: \r") + f.working});
    other.close();
    EXPECT_EQ(QDir(f.data).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("PRICE.vdb")});
    // After the other connection closes its write is still there, so the refused replacement left
    // the working file as it was.
    EXPECT_EQ(priceFileState(f.working).marker, QStringLiteral("held"));
}

} // namespace
