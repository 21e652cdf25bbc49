// The catalogue's outputs with nothing to write: each refuses with its
// message and leaves the program folder exactly as it was, an old output
// byte for byte.
#include "output_test_support.h"
#include "pricing_fixture.h"

#include "output/combined_price/combined_price_list.h"
#include "output/dbase/managers_dbf.h"
#include "output/empty_catalogue.h"
#include "output/export/export_run.h"
#include "output/price_list/price_list_excel.h"
#include "output/output_error.h"
#include "output/shop_script/shop_script_export.h"
#include "output/yml/yml_export.h"

#include "storage/settings_store.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>

#include <functional>

using namespace velmora;
using namespace velmora::output;
using namespace velmora::testing;

namespace {

// What a command came to: written, or refused with its message.
struct Outcome {
    // True when the command returned normally or its result reported the file as saved, and false
    // when it refused; message holds the refusal text.
    bool written = false;
    QString message;
};

// Runs a writer that refuses by throwing OutputError. A normal return becomes written with an
// empty message, and a refusal becomes not written with the error's own message. Any other
// exception passes through to the test unchanged.
template <typename Write>
Outcome refusalOf(Write write)
{
    try {
        write();
        return {true, QString()};
    } catch (const OutputError& e) {
        return {false, e.message()};
    }
}

class EmptyCatalogueTest : public PricingTest {
protected:
    void SetUp() override
    {
        PricingTest::SetUp();
        // ASSERT inside SetUp ends the setup at once, so no command runs without its temporary
        // program folder.
        ASSERT_TRUE(program.isValid());
        // Copies the three template files into the program folder. A command then refuses because
        // the catalogue is empty, not because a template is missing. The copies also land in the
        // snapshot from everything(), so the commands must leave them untouched as well.
        for (const char* name : {"Svod_Price_Kat.xlsx", "shops.dtd", "Price-List.xlsx"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VELMORA_PROGRAM_DIR "/") + QLatin1String(name),
                                    program.filePath(QLatin1String(name))));
    }
    // Every folder and file under the program folder, each file with a hash
    // of its bytes.
    QStringList everything() const
    {
        // Each entry is a path, and a regular file also gets a space and the SHA-1 hex of its
        // bytes. A folder, or a file that cannot be opened, is listed by path alone. Comparing two
        // lists therefore catches any added, removed or rewritten file.
        QStringList entries;
        // Hidden makes dot-named temporaries show up, NoDotAndDotDot drops "." and "..", and
        // Subdirectories recurses into every output folder.
        QDirIterator it(program.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            QString entry = path;
            if (it.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
                entry += u' ' + QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex());
            entries << entry;
        }
        // Sorting makes the list independent of the order the iterator walks the disk.
        entries.sort();
        return entries;
    }
    // An old output of each command where it writes.
    void placeOldOutputs()
    {
        // One path per output location. Each gets the same short text, so any rewrite by a command
        // changes the hash that everything() records.
        for (const char* path : {"Сводные прайс-листы/Svod_Price_05.03.2024.xlsx",
                                 "Каталог для Shop-Script/CatalogUpdate.csv", "DBF_for_manager.DBF",
                                 "XML каталог/price.xml", "Прайс-лист Excel/Прайс-лист.xlsx", "База DBF/price.dbf",
                                 "База Access/База для менеджеров.sqlite", "Каталог Excel/Каталог.xlsx"}) {
            const QString file = program.filePath(QString::fromUtf8(path));
            // The command's folder has to exist before the old file can be opened for writing.
            QDir().mkpath(QFileInfo(file).path());
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the last good output");
        }
    }

    // what labels a failed expectation, run performs the command, and notMade is the tail passed
    // to noGroupsMessage or noGoodsMessage. ofDescribedGoods decides whether a good without export
    // details is enough for the command to write.
    struct Command {
        const char* what;
        std::function<Outcome()> run;
        const char* notMade;
        bool ofDescribedGoods; // made of the goods with export details alone
    };
    std::vector<Command> commands()
    {
        return {
            {"Сводный прайс-лист по категориям",
             [this] {
                 CombinedPriceInput input{program.path(), kToday, 2};
                 const CombinedPriceResult result = ExportCombinedPriceList(priceDb, orderDb, input);
                 // This command and the others built on a result struct report through fields
                 // rather than by throwing, so the fields are copied straight into an Outcome.
                 return Outcome{result.saved, result.message};
             },
             "сводный прайс-лист не создан", false},
            {"Каталог для Shop-Script",
             [this] { return refusalOf([this] { WriteShopScriptCatalog(priceDb, program.path(), 2); }); },
             "каталог для Shop-Script не создан", true},
            {"База DBF для менеджеров",
             [this] { return refusalOf([this] { WriteManagersDbf(priceDb, program.path(), kToday); }); },
             "база \"DBF_for_manager\" не создана", true},
            {"Каталог в XML",
             [this] {
                 YmlExportInput input;
                 input.programFolder = program.path();
                 input.dataFolder = dataFolder();
                 const YmlExportResult result = ExportYmlCatalogFile(priceDb, settings, input);
                 return Outcome{result.written, result.message};
             },
             "файл XML не создан", true},
            {"Прайс-лист в Excel",
             [this] {
                 PriceExcelInput input;
                 input.programFolder = program.path();
                 const PriceExcelResult result = ExportPriceExcel(priceDb, orderDb, input);
                 return Outcome{result.saved, result.message};
             },
             "прайс-лист не создан", false},
            {"Экспорт",
             [this] {
                 ExportRunInput input;
                 input.programFolder = program.path();
                 input.today = kToday;
                 input.switches = {false, true, true, true, true};
                 QStringList report;
                 RunSinks sinks;
                 sinks.report = [&report](const QString& line) { report << line; };
                 const ExportRunResult result = RunExport(priceDb, orderDb, input, sinks);
                 // The run counts as written only when the output price table received goods. Its
                 // message is the first reported line, and QStringList::value gives an empty
                 // string when nothing was reported.
                 return Outcome{result.priceOut.goods > 0, report.value(0)};
             },
             "файлы экспорта не созданы", false},
        };
    }

    // program is the temporary folder every command writes under. settings is built from orderDb,
    // which must already be constructed when this member initializer runs.
    QTemporaryDir program;
    SettingsStore settings{orderDb};
};

TEST_F(EmptyCatalogueTest, EveryOutputRefusesAnEmptyCatalogueAndLeavesNothingBehind)
{
    placeOldOutputs();
    // A single snapshot serves every command, so one command that changes the folder also fails
    // the check for each command after it.
    const QStringList before = everything();
    for (const Command& c : commands()) {
        const Outcome outcome = c.run();
        EXPECT_FALSE(outcome.written) << c.what;
        // With no groups at all, every command must refuse with the no-groups wording followed by
        // its own tail.
        EXPECT_EQ(outcome.message, noGroupsMessage(QString::fromUtf8(c.notMade))) << c.what;
        EXPECT_EQ(everything(), before) << c.what;
    }
    // Pins the exact message shape: the prefix, a colon, the tail and a closing full stop.
    EXPECT_EQ(noGroupsMessage(QStringLiteral("файл XML не создан")),
              QStringLiteral("В каталоге нет ни одной группы товаров: файл XML не создан."));
}

// Groups without goods, and groups whose goods have no export details yet:
// every output with nothing to list refuses and keeps its last file byte
// for byte (the Shop-Script file and the combined list wrote group lines
// alone over it); the lists of all goods are written where there are any.
TEST_F(EmptyCatalogueTest, OutputsWithoutGoodsToListKeepTheirLastFile)
{
    placeOldOutputs();
    // Group 2 sits under group 1, so the catalogue has groups but no goods.
    addGroup(1, 0, 1, QStringLiteral("Чайники"));
    addGroup(2, 1, 1, QStringLiteral("Электрические"));
    for (const Command& c : commands()) {
        // The snapshot is retaken for each command, because in the second loop the commands that
        // do write change the folder for the ones after them.
        const QStringList before = everything();
        const Outcome outcome = c.run();
        EXPECT_FALSE(outcome.written) << c.what;
        EXPECT_EQ(outcome.message, noGoodsMessage(QString::fromUtf8(c.notMade))) << c.what;
        EXPECT_EQ(everything(), before) << c.what;
    }

    // One good priced 100 in group 2, with no export details. Commands whose ofDescribedGoods is
    // false list every good and must now write. The others still have nothing to list and must
    // still refuse.
    addGood(11, 2, QStringLiteral("Чайник без сведений"), 100);
    for (const Command& c : commands()) {
        const QStringList before = everything();
        const Outcome outcome = c.run();
        if (!c.ofDescribedGoods) {
            // Streaming the message shows why a command refused when it was expected to write.
            EXPECT_TRUE(outcome.written) << c.what << ": " << outcome.message.toStdString();
            continue;
        }
        EXPECT_FALSE(outcome.written) << c.what;
        EXPECT_EQ(outcome.message, noGoodsMessage(QString::fromUtf8(c.notMade))) << c.what;
        EXPECT_EQ(everything(), before) << c.what;
    }
}

} // namespace
