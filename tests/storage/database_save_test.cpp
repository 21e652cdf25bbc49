// Saving the price database: compaction, the twelve indexes, publishing to
// the save path; and the compaction command.
#include "database_files_support.h"

#include "platform/files/ini_file.h"
#include "storage/database_compaction.h"
#include "storage/database_save.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace velmora;
using namespace velmora::testing;

namespace {

// Filled with the updated, added and error counts in that order: all twelve present gives
// arg(12).arg(0).arg(0), and one dropped index gives 11, 1, 0.
const QString kIndexesDone = QStringLiteral("status: Обновление Индексов ЗАВЕРШЕНО!     Обновлено: %1  Добавлено: %2  ОШИБОК: %3");

// The program folder, the data folder with its working copy, and a share.
struct SaveFolders {
    QTemporaryDir root;
    QString program = root.filePath(QStringLiteral("program")) + u'/';
    QString data = root.filePath(QStringLiteral("data")) + u'/';
    QString share = root.filePath(QStringLiteral("share")) + u'/';
    QString working = data + QStringLiteral("PRICE.vdb");

    SaveFolders()
    {
        for (const QString& folder : {program, data, share})
            QDir().mkpath(folder);
        makeFilledPriceDatabase(working, 200, QStringLiteral("working"));
        // The program folder gets its own 3-offer copy marked "default", so a test can tell
        // whether the save overwrote it; the working copy has 200 offers marked "working".
        makeFilledPriceDatabase(program + QStringLiteral("PRICE.vdb"), 3, QStringLiteral("default"));
    }

    // The save path is derived from the data and program folders: with no Path.dat it is the
    // program folder's PRICE.vdb, and with one it is the file Path.dat names.
    DatabaseSaveFiles files() const { return {working, databaseSavePath(data, program)}; }

    // Names left in a folder by the save's temporary files.
    static QStringList leftovers(const QString& folder)
    {
        QStringList found;
        // Matches the save's temporary names (BaseTemp, .part) and the engine's logs (-wal,
        // -journal); an empty result means the save left nothing behind.
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            if (name.contains(QLatin1String("BaseTemp")) || name.endsWith(QLatin1String(".part"))
                || name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-journal")))
                found << name;
        return found;
    }
};

// The twelve indexes each on its own table, under its own name.
QStringList indexesOf(const QString& path)
{
    db::Connection c(path, db::OpenMode::ReadOnly);
    // Joins each index with its columns so every row reads like "AllTovarPostav_Art ON
    // AllTovarPostav(Art)". Indexes the engine makes itself and those whose names mention PriceOut
    // are left out. Ordering by name makes the list comparable to the sorted constants below.
    db::Statement s = c.prepare(QStringLiteral(
        "SELECT m.name || ' ON ' || m.tbl_name || '(' || group_concat(i.name, ',') || ')'"
        " FROM sqlite_master m, pragma_index_info(m.name) i"
        " WHERE m.type = 'index' AND m.tbl_name IN ('AllTovarPostav', 'AllTovarValuta', 'AllPostavSetup',"
        " 'AllPostavPage', 'AllPriceHistory') AND m.name NOT LIKE 'sqlite_%' AND m.name NOT LIKE '%PriceOut%'"
        " GROUP BY m.name ORDER BY m.name"));
    QStringList out;
    while (s.step())
        out << s.text(0);
    return out;
}

// Kept in alphabetical order because indexesOf orders its rows by index name.
const QStringList kTwelveIndexes = {
    "AllPostavPage_Postav ON AllPostavPage(Postavshik)",
    "AllPostavSetup_ID_Postav ON AllPostavSetup(Id)",
    "AllPostavSetup_Postav ON AllPostavSetup(Postavshik)",
    "AllPriceHistory_ID_Tovar ON AllPriceHistory(ID)",
    "AllPriceHistory_Postav ON AllPriceHistory(Postavshik)",
    "AllPriceHistory_Postav_Art ON AllPriceHistory(Postavshik,Art)",
    "AllPriceHistory_Postav_Tovar ON AllPriceHistory(Postavshik,Tovar)",
    "AllTovarPostav_Art ON AllTovarPostav(Art)",
    "AllTovarPostav_Postav ON AllTovarPostav(Postavshik)",
    "AllTovarPostav_Tovar ON AllTovarPostav(Tovar)",
    "AllTovarValuta_ID_Tovar ON AllTovarValuta(ID_Tovar)",
    "AllTovarValuta_Valuta ON AllTovarValuta(Valuta)",
};

// The twelve with the schema's own index of the stored loads, which the
// save leaves as it is.
QStringList withLoadsIndex()
{
    QStringList indexes = kTwelveIndexes;
    // Re-sorted after the append so the loads index lands where ORDER BY puts it, between
    // AllPriceHistory_Postav_Art and AllPriceHistory_Postav_Tovar.
    indexes << QStringLiteral("AllPriceHistory_Postav_Dates ON AllPriceHistory(Postavshik,Dates)");
    indexes.sort();
    return indexes;
}

TEST(DatabaseSave, WithoutPathDatTheProgramFoldersCopyIsReplaced)
{
    SaveFolders f;
    const QString target = f.program + QStringLiteral("PRICE.vdb");
    // Guards the premise: without Path.dat the target is the program folder's copy.
    ASSERT_EQ(f.files().savePath, target);
    RecordedReport recorded;

    EXPECT_TRUE(SaveDatabaseFiles(f.files(), recorded.report()));

    // The full order is compaction, then the index update with 12 updated and none added or
    // failed, a 1000 ms pause, copying, and finally the success status and message, both naming
    // the target.
    EXPECT_EQ(recorded.events,
              QStringList({QStringLiteral("status: Сжатие базы данных..."),
                           QStringLiteral("status: Обновление Индексов в базе данных"), kIndexesDone.arg(12).arg(0).arg(0),
                           QStringLiteral("pause: 1000"), QStringLiteral("status: Копирование базы данных..."),
                           QStringLiteral("status: База данных успешно сохраненена!  ") + target,
                           QStringLiteral("message: База данных успешно сохраненена!\r") + target}));
    const PriceFileState published = priceFileState(target);
    EXPECT_EQ(published.integrity, QStringLiteral("ok"));
    EXPECT_EQ(published.marker, QStringLiteral("working"));
    EXPECT_EQ(published.offers, 200);
    // Bytes 18 and 19 of the SQLite header are the write and read format versions; 1 and 1 mean
    // rollback-journal mode rather than WAL, so the published copy needs no -wal or -shm file
    // beside it.
    EXPECT_EQ(fileHeader(target).mid(18, 2), QByteArray("\x01\x01", 2)) << "one self-contained file for readers";
    EXPECT_EQ(SaveFolders::leftovers(f.data), QStringList());
    EXPECT_EQ(SaveFolders::leftovers(f.program), QStringList());
    // The working copy still has its 200 offers, so the save publishes a copy rather than moving
    // the file.
    EXPECT_EQ(priceFileState(f.working).offers, 200);
}

TEST(DatabaseSave, PathDatNamesTheSharedFile)
{
    SaveFolders f;
    const QString shared = f.share + QStringLiteral("PRICE.vdb");
    WritePathDat(f.data + QStringLiteral("Path.dat"), shared);
    RecordedReport recorded;

    EXPECT_TRUE(SaveDatabaseFiles(f.files(), recorded.report()));

    EXPECT_EQ(recorded.events.last(), QStringLiteral("message: База данных успешно сохраненена!\r") + shared);
    EXPECT_EQ(priceFileState(shared).marker, QStringLiteral("working"));
    // With Path.dat pointing at the share, the program folder's copy keeps its "default" marker.
    EXPECT_EQ(priceFileState(f.program + QStringLiteral("PRICE.vdb")).marker, QStringLiteral("default"));
    EXPECT_EQ(SaveFolders::leftovers(f.share), QStringList());
}

struct IndexCase {
    const char* name;
    std::function<void(db::Connection&)> change;
    // Holds only the events strictly between the index status and the copy status.
    QStringList expected; // the events between the status texts of the indexes and of the copy
    QStringList indexesAfter;
};

class DatabaseSaveIndexes : public ::testing::TestWithParam<IndexCase> {};

TEST_P(DatabaseSaveIndexes, AreCountedAndEachTableKeepsItsOwn)
{
    const IndexCase& c = GetParam();
    SaveFolders f;
    {
        db::Connection working(f.working);
        c.change(working);
    }
    RecordedReport recorded;

    EXPECT_TRUE(SaveDatabaseFiles(f.files(), recorded.report()));

    // Slices by the two status texts: for example, from = 1 and to = 4 gives mid(2, 2), which is
    // the done line and the pause.
    const qsizetype from = recorded.events.indexOf(QStringLiteral("status: Обновление Индексов в базе данных"));
    const qsizetype to = recorded.events.indexOf(QStringLiteral("status: Копирование базы данных..."));
    ASSERT_TRUE(from >= 0 && to > from) << recorded.events.join(u'\n').toStdString();
    EXPECT_EQ(recorded.events.mid(from + 1, to - from - 1), c.expected);
    EXPECT_TRUE(recorded.events.last().startsWith(QStringLiteral("message: База данных успешно сохраненена!")))
        << "the copy runs in every case";
    // The working file and the published copy must carry the same indexes, so the indexes are made
    // before the copy.
    EXPECT_EQ(indexesOf(f.working), c.indexesAfter);
    EXPECT_EQ(indexesOf(f.program + QStringLiteral("PRICE.vdb")), c.indexesAfter);
    EXPECT_EQ(priceFileState(f.working).integrity, QStringLiteral("ok"));
}

QStringList withoutHistory()
{
    QStringList indexes = kTwelveIndexes;
    // Drops the four AllPriceHistory entries, leaving eight; the loads index is absent as well
    // because its table is gone.
    indexes.removeIf([](const QString& index) { return index.startsWith(QLatin1String("AllPriceHistory")); });
    return indexes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DatabaseSaveIndexes,
    ::testing::Values(
        IndexCase{"all_present", [](db::Connection&) {},
                  {kIndexesDone.arg(12).arg(0).arg(0), QStringLiteral("pause: 1000")}, withLoadsIndex()},
        IndexCase{"one_missing",
                  [](db::Connection& c) { c.exec(QStringLiteral("DROP INDEX AllTovarPostav_Tovar")); },
                  {kIndexesDone.arg(11).arg(1).arg(0), QStringLiteral("pause: 1000")}, withLoadsIndex()},
        IndexCase{"one_on_other_columns",
                  [](db::Connection& c) {
                      // The index is recreated on (Tovar, Art); the save puts it back on Art alone
                      // and counts it as updated, so the done line still reads 12, 0, 0.
                      c.exec(QStringLiteral("DROP INDEX AllTovarPostav_Art"));
                      c.exec(QStringLiteral("CREATE INDEX AllTovarPostav_Art ON AllTovarPostav (Tovar, Art)"));
                  },
                  {kIndexesDone.arg(12).arg(0).arg(0), QStringLiteral("pause: 1000")}, withLoadsIndex()},
        IndexCase{"no_history_table",
                  [](db::Connection& c) { c.exec(QStringLiteral("DROP TABLE AllPriceHistory")); },
                  {QStringLiteral("message: ОШИБКИ добавления индексов:\r- AllPriceHistory(ID)\r"
                                  "- AllPriceHistory(Postavshik)\r- AllPriceHistory(Postavshik,Art)\r"
                                  "- AllPriceHistory(Postavshik,Tovar)")},
                  withoutHistory()}),
    [](const ::testing::TestParamInfo<IndexCase>& info) { return std::string(info.param.name); });

// The stock sqlite3 shell with the program's text extension checks and reads
// the published copy as any other client would.
TEST(DatabaseSave, TheStockShellReadsThePublishedCopy)
{
    SaveFolders f;
    RecordedReport recorded;
    ASSERT_TRUE(SaveDatabaseFiles(f.files(), recorded.report()));

    // -readonly and -batch keep the shell from writing or prompting, and -cmd loads the program's
    // text extension before the statements run; the extension path is joined by string-literal
    // concatenation with VELMORA_PROGRAM_DIR.
    QStringList arguments{QStringLiteral("-readonly"), QStringLiteral("-batch"), QStringLiteral("-cmd"),
                          QStringLiteral(".load " VELMORA_PROGRAM_DIR "/velmora_text")};
    arguments << f.program + QStringLiteral("PRICE.vdb")
              << QStringLiteral("PRAGMA integrity_check;"
                                " SELECT count(*) FROM AllTovarPostav; SELECT count(*) FROM AllTovarValuta;"
                                " SELECT count(*) FROM AllPriceHistory; SELECT count(*) FROM AllPostavSetup;"
                                " SELECT m.name || ' ON ' || m.tbl_name || '(' || group_concat(i.name, ',') || ')'"
                                " FROM sqlite_master m, pragma_index_info(m.name) i WHERE m.type = 'index'"
                                " AND m.tbl_name IN ('AllTovarPostav', 'AllTovarValuta', 'AllPostavSetup', 'AllPostavPage',"
                                " 'AllPriceHistory') AND m.name NOT LIKE '%PriceOut%' GROUP BY m.name ORDER BY m.name;");
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), arguments);
    // Gives the shell 30 seconds; anything on standard error, such as a failed .load, fails the
    // next check.
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.readAllStandardError(), QByteArray());
    const QStringList lines = QString::fromUtf8(shell.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Expected: "ok" from the integrity check, 200 rows each in AllTovarPostav, AllTovarValuta and
    // AllPriceHistory, 2 in AllPostavSetup, then the thirteen index lines.
    EXPECT_EQ(lines, QStringList({"ok", "200", "200", "200", "2"}) + withLoadsIndex());
}

TEST(DatabaseSave, FailuresReportTheirTextAndKeepTheWorkingFile)
{
    {
        SaveFolders f;
        // With the working file gone, the save stops with a single message and leaves the
        // published copy marked "default".
        QFile::remove(f.working);
        RecordedReport recorded;
        EXPECT_FALSE(SaveDatabaseFiles(f.files(), recorded.report()));
        EXPECT_EQ(recorded.events, QStringList{QStringLiteral("message: Отсутствует База данных: \r") + f.working});
        EXPECT_EQ(priceFileState(f.program + QStringLiteral("PRICE.vdb")).marker, QStringLiteral("default"));
    }
    const QString failed = QStringLiteral("message: Произошла ошибка при сохранение базы данных\rпопробуйте ещё раз!");
    // Three save paths: a missing folder under the temporary root, a drive path and a network
    // share path. Each is expected to fail with the no-folder reason after two carriage returns.
    for (const QString& savePath : {QStringLiteral("%1missing/PRICE.vdb"), QStringLiteral("C:\\Base\\PRICE.vdb"),
                                    QStringLiteral("\\\\server\\share\\PRICE.vdb")}) {
        SaveFolders f;
        RecordedReport recorded;
        // Only the first path has %1, which is filled with the temporary root; the other two are
        // used as written.
        const DatabaseSaveFiles files{f.working, savePath.contains(u'%') ? savePath.arg(f.root.path() + u'/') : savePath};
        EXPECT_FALSE(SaveDatabaseFiles(files, recorded.report()));
        // The reason follows in the program's words.
        EXPECT_EQ(recorded.messages(), QStringList{failed + QStringLiteral("\r\rНет папки для файла ") + files.savePath});
        EXPECT_EQ(priceFileState(f.working).integrity, QStringLiteral("ok"));
        EXPECT_EQ(priceFileState(f.working).offers, 200);
        // The failed save creates neither the missing folder nor the target file.
        EXPECT_FALSE(QFileInfo::exists(f.root.filePath(QStringLiteral("missing"))));
        EXPECT_FALSE(QFileInfo::exists(files.savePath));
    }
    {
        // Not a database at all: the compaction fails.
        SaveFolders f;
        QFile::remove(f.working);
        // 8192 bytes of 'x' make a file the engine rejects, so the failure comes from the
        // compaction step.
        QFile junk(f.working);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(8192, 'x'));
        junk.close();
        RecordedReport recorded;
        EXPECT_FALSE(SaveDatabaseFiles(f.files(), recorded.report()));
        // The engine's reason in Russian, its own words on a line of their
        // own, no statement.
        EXPECT_EQ(recorded.messages(), QStringList{QStringLiteral("message: Не удалось сжать базу данных...\r") + f.working
                                                   + QStringLiteral("\r\rБаза данных повреждена\rfile is not a database")});
        // The junk file keeps its 8192 bytes and no temporary files remain in the data folder.
        EXPECT_EQ(QFileInfo(f.working).size(), 8192);
        EXPECT_EQ(SaveFolders::leftovers(f.data), QStringList());
    }
}

TEST(DatabaseSave, AWorkingFileAnotherProgramHoldsIsNotReplaced)
{
    SaveFolders f;
    db::Connection other(f.working); // its log stays while it is open
    other.exec(QStringLiteral("UPDATE settings SET TypeText = 'held' WHERE ParName = 'Marker'"));
    RecordedReport recorded;

    // The save returns false with the cannot-delete message, as the restore does for a held
    // working file.
    EXPECT_FALSE(SaveDatabaseFiles(f.files(), recorded.report()));

    EXPECT_EQ(recorded.messages(), QStringList{QStringLiteral("message: Невозможно удалить базу: \r") + f.working});
    other.close();
    // Once the other connection closes, no log or temporary file is left, the working file keeps
    // that connection's write, and the program folder's copy was never replaced.
    EXPECT_EQ(SaveFolders::leftovers(f.data), QStringList());
    EXPECT_EQ(priceFileState(f.working).marker, QStringLiteral("held"));
    EXPECT_EQ(priceFileState(f.program + QStringLiteral("PRICE.vdb")).marker, QStringLiteral("default"));
}

TEST(DatabaseSave, AConnectionOfItsOwnThatLetsGoSoonIsWaitedFor)
{
    // As the copy of a large log into the file holds it for a moment after
    // a big rewrite has committed.
    SaveFolders f;
    // holding is set only after the update has committed, so the save starts while this connection
    // still has the file open.
    std::atomic<bool> holding{false};
    std::thread copy([&] {
        db::Connection c(f.working);
        c.exec(QStringLiteral("UPDATE settings SET TypeText = 'rewritten' WHERE ParName = 'Marker'"));
        holding = true;
        // The connection closes when the lambda ends, about 400 ms after the save begins; the save
        // must wait for that instead of failing.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    });
    // Spins until the thread has written, so the save never runs before the other connection
    // exists.
    while (!holding)
        std::this_thread::yield();
    RecordedReport recorded;

    const bool saved = SaveDatabaseFiles(f.files(), recorded.report());
    // Joined only after the save returns, so the thread's release overlaps the save.
    copy.join();

    EXPECT_TRUE(saved) << recorded.messages().join(u'\n').toStdString();
    EXPECT_EQ(priceFileState(f.program + QStringLiteral("PRICE.vdb")).marker, QStringLiteral("rewritten"));
    EXPECT_EQ(SaveFolders::leftovers(f.data), QStringList());
}

TEST(DatabaseSave, ALogACrashLeftIsFoldedInBeforeTheCompaction)
{
    SaveFolders f;
    // A copy of the working file and its log as a killed program leaves them.
    {
        db::Connection c(f.working);
        // Turning off automatic checkpoints keeps the update only in the -wal file.
        c.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        c.exec(QStringLiteral("UPDATE settings SET TypeText = 'in the log' WHERE ParName = 'Marker'"));
        // Both files are copied while the connection is still open, so the copies hold a main file
        // without the update and a log with it, as a crash would leave them.
        ASSERT_TRUE(QFile::copy(f.working, f.root.filePath(QStringLiteral("crashed.vdb"))));
        ASSERT_TRUE(QFile::copy(f.working + QStringLiteral("-wal"), f.root.filePath(QStringLiteral("crashed.vdb-wal"))));
    }
    QFile::remove(f.working);
    ASSERT_TRUE(QFile::rename(f.root.filePath(QStringLiteral("crashed.vdb")), f.working));
    ASSERT_TRUE(QFile::rename(f.root.filePath(QStringLiteral("crashed.vdb-wal")), f.working + QStringLiteral("-wal")));
    RecordedReport recorded;

    EXPECT_TRUE(SaveDatabaseFiles(f.files(), recorded.report()));

    // The working file and the published copy both show the value from the log, so the log was
    // applied before compacting rather than dropped.
    EXPECT_EQ(priceFileState(f.working).marker, QStringLiteral("in the log"));
    EXPECT_EQ(priceFileState(f.program + QStringLiteral("PRICE.vdb")).marker, QStringLiteral("in the log"));
}

TEST(DatabaseSave, NothingIsCopiedWhenTheSavePathIsTheWorkingFile)
{
    SaveFolders f;
    // Path.dat names the working file itself, so the save path equals the source.
    WritePathDat(f.data + QStringLiteral("Path.dat"), f.working);
    RecordedReport recorded;
    EXPECT_TRUE(SaveDatabaseFiles(f.files(), recorded.report()));
    // The save still succeeds and reports the working path, with no temporary file left and the
    // data intact.
    EXPECT_EQ(recorded.events.last(), QStringLiteral("message: База данных успешно сохраненена!\r") + f.working);
    EXPECT_EQ(SaveFolders::leftovers(f.data), QStringList());
    EXPECT_EQ(priceFileState(f.working).offers, 200);
}

TEST(DatabaseCompaction, CompactsInPlaceOrReportsOneMessage)
{
    SaveFolders f;
    {
        db::Connection c(f.working);
        // Deleting the history leaves free pages for compaction to remove, so the file must
        // shrink.
        c.exec(QStringLiteral("DELETE FROM AllPriceHistory"));
    }
    const qint64 before = QFileInfo(f.working).size();
    RecordedReport recorded;
    EXPECT_TRUE(CompactWorkingDatabase(f.working, recorded.report()));
    EXPECT_TRUE(recorded.messages().isEmpty());
    EXPECT_LT(QFileInfo(f.working).size(), before);
    EXPECT_EQ(priceFileState(f.working).integrity, QStringLiteral("ok"));
    EXPECT_EQ(priceFileState(f.working).offers, 200);
    // No file starting with mdb may remain in the data folder, after a successful compaction here
    // and after a refused one below.
    EXPECT_TRUE(QDir(f.data).entryList({QStringLiteral("mdb*")}).isEmpty());

    db::Connection other(f.working);
    other.exec(QStringLiteral("UPDATE settings SET TypeText = 'held' WHERE ParName = 'Marker'"));
    RecordedReport refused;
    // A second open connection makes compaction refuse with the busy message, and the held write
    // survives it.
    EXPECT_FALSE(CompactWorkingDatabase(f.working, refused.report()));
    EXPECT_EQ(refused.messages(), QStringList{QStringLiteral("message: Ошибка при сжатии базы данных!\r\r"
                                                             "База данных занята другой программой: ")
                                              + f.working});
    other.close();
    EXPECT_EQ(priceFileState(f.working).marker, QStringLiteral("held"));
    EXPECT_TRUE(QDir(f.data).entryList({QStringLiteral("mdb*")}).isEmpty());
}

TEST(DatabaseCompaction, CompactJetDatabaseIntoADestinationReplacesItWhole)
{
    SaveFolders f;
    const QString destination = f.share + QStringLiteral("copy.vdb");
    {
        // The destination first holds plain text, so reading 200 offers from it afterwards shows
        // it was replaced whole.
        QFile old(destination);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old copy");
    }
    QStringList messages;
    EXPECT_TRUE(CompactJetDatabase(f.working, destination, QStringLiteral("any password"),
                                   [&](const QString& text) { messages << text; }));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(priceFileState(destination).offers, 200);
    // A missing source fails with exactly one message, and the destination keeps the copy already
    // written.
    EXPECT_FALSE(CompactJetDatabase(f.root.filePath(QStringLiteral("missing.vdb")), destination, QString(),
                                    [&](const QString& text) { messages << text; }));
    EXPECT_EQ(messages.size(), 1) << "the error's own text";
    EXPECT_EQ(priceFileState(destination).offers, 200);
    // Only copy.vdb remains in the share, so neither call leaves temporary files there.
    EXPECT_EQ(QDir(f.share).entryList(QDir::Files), QStringList{QStringLiteral("copy.vdb")});
}

} // namespace
