/*
 * Builds the YML catalogue file from the price database. The steps run in a fixed order: check
 * that an output path is set, find the currency factor, read the categories and offers, drop the
 * offers the market refuses, and refuse an empty catalogue before any folder is made. After that
 * the file is written and the document type file is copied beside it. Every outcome, including any
 * exception, comes back as a message in the result, and written is true only once the file has
 * been written.
 */
#include "yml_export.h"

#include "yml_catalog.h"

#include "output/empty_catalogue.h"
#include "output/output_error.h"
#include "output/output_folders.h"
#include "output/output_prices.h"
#include "output/shop_currency.h"
#include "output/parameters/export_parameters.h"
#include "output/parameters/yml_settings.h"

#include "platform/files/error_text.h"
#include "platform/files/file_helpers.h"
#include "storage/settings_store.h"
#include "storage/value_helpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace velmora::output {
namespace {

QList<YmlCategory> readCategories(db::Connection& priceDb)
{
    QList<YmlCategory> categories;
    db::Statement select =
        priceDb.prepare(QStringLiteral("SELECT Code, Parent, Comment FROM Tovar_tree ORDER BY Parent, Pos"));
    while (select.step())
        categories.append({select.integer(0), select.integer(1), select.text(2)});
    return categories;
}

// The offers priced in the catalogue's currency: the output price of
// column 4 (in the display currency) times `factor`.
QList<YmlOffer> readOffers(db::Connection& priceDb, int markup4, const QString& currencyId, double factor)
{
    QList<YmlOffer> offers;
    // This must come before prepare, because the query below calls OutputPrice.
    registerOutputPriceFunction(priceDb);
    db::Statement select = priceDb.prepare(QStringLiteral(
        "SELECT m.Code, m.Kategor, m.Tovar, i.URL, i.pictures, "
        "OutputPrice(m.Price_1, m.Nacen, m.SuperPrice, ?1) * ?2 AS Price "
        "FROM price_main m JOIN Price_Tovar_Info i ON m.Code = i.Code ORDER BY m.rowid"));
    select.bindInt(1, markup4);
    select.bindDouble(2, factor);
    while (select.step()) {
        YmlOffer offer;
        offer.id = select.integer(0);
        offer.categoryId = select.integer(1);
        offer.name = select.text(2);
        offer.url = select.text(3);
        offer.picture = select.text(4);
        // The price is already in the catalogue currency: an output price of 100 with a factor of
        // 0.5 reads as 50.
        offer.price = select.number(5);
        offer.currencyId = currencyId;
        offers.append(std::move(offer));
    }
    return offers;
}

// The market refuses a catalogue with an offer priced 0 or below (as the
// file writes it, to 2 places) or in a category the file does not list:
// such offers are left out and counted.
void leaveOutWhatTheMarketRejects(YmlCatalog& catalog, YmlExportResult& result)
{
    QSet<qint64> categories;
    for (const YmlCategory& category : catalog.categories)
        categories.insert(category.id);
    // The first test that matches decides, so an unpriced offer in an unlisted category is counted
    // only as unpriced.
    catalog.offers.removeIf([&](const YmlOffer& offer) {
        // The negated comparison also catches NaN; a price of 0.004 rounds to 0 and is left out.
        if (!(RoundValue(2, offer.price) > 0)) {
            ++result.unpricedOffers;
            return true;
        }
        if (!categories.contains(offer.categoryId)) {
            ++result.offersOutsideCategories;
            return true;
        }
        return false;
    });
}

} // namespace

QString ymlLeftOutText(const YmlExportResult& result)
{
    // Only non-zero counts are named, and when nothing was left out the result is an empty string.
    QStringList parts;
    if (result.unpricedOffers > 0)
        parts << QStringLiteral("с ценой 0 или ниже - %1").arg(result.unpricedOffers);
    if (result.offersOutsideCategories > 0)
        parts << QStringLiteral("с группой, которой нет в каталоге, - %1").arg(result.offersOutsideCategories);
    return parts.isEmpty() ? QString() : QStringLiteral("Не выгружены товары ") + parts.join(QStringLiteral("; "));
}

QString ymlUnknownRateMessage(const QString& displayCode, const QString& currencyId)
{
    // %1 appears twice and is filled with the trimmed display code.
    return QStringLiteral("Файл XML не создан: цены товаров в валюте %1, а курс %2 к ней неизвестен.\r"
                          "Обновите курсы валют или выберите в параметрах экспорта валюту цен %1.")
        .arg(displayCode.trimmed(), currencyId);
}

QString ymlNoPathMessage()
{
    return QStringLiteral("    В параметрах экспорта не указан путь сохранения каталога в XML!\r\r"
                          "Меню \"Экспорт\" -> \"Параметры экспорта\" -> \"Настройки экспорта в XML\"");
}

QString ymlDoneMessage(const QString& path)
{
    return QStringLiteral(" Каталог в формате XML создан в:\r ") + path;
}

QString ymlFailedMessage(const QString& reason)
{
    QString text = QStringLiteral(" Произошла ошибка при выгрузке каталога в XML");
    // With an empty reason, only the heading is returned.
    if (!reason.isEmpty())
        text += QStringLiteral("\r\r") + reason;
    return text;
}

YmlExportResult ExportYmlCatalogFile(db::Connection& priceDb, SettingsStore& orderSettings,
                                     const YmlExportInput& input)
{
    YmlExportResult result;
    try {
        const ExportParameters parameters = readExportParameters(priceDb);
        const YmlSettings settings = readYmlSettings(orderSettings, input.dataFolder, input.displayCurrency);
        // No window writes row 5: the path the parameters window keeps counts too.
        if (parameters.ymlPath().isEmpty() && settings.xmlPath.isEmpty()) {
            result.message = ymlNoPathMessage();
            return result;
        }
        // The prices stand in the display currency; the catalogue names the
        // currency it writes them in, so they are converted into it.
        const QString currencyId = YmlCurrencyId(settings.currency);
        // Any currency setting other than 1 or 2 is treated as 0; for example, a setting of 5
        // gives choice 0.
        const int choice = settings.currency == 1 || settings.currency == 2 ? settings.currency : 0;
        // When the display currency already is the chosen one, the factor is 1; otherwise it is
        // that choice's rate per display unit, which may be unknown.
        const std::optional<double> factor = ymlCurrencyNamed(input.displayCurrency) == choice
            ? std::optional<double>(1.0)
            : input.perDisplayUnit.at(size_t(choice));
        // A missing rate, zero, a negative value and NaN all stop the export before anything is
        // read.
        if (!factor || !(*factor > 0)) {
            result.message = ymlUnknownRateMessage(input.displayCurrency, currencyId);
            return result;
        }
        YmlCatalog catalog;
        catalog.categories = readCategories(priceDb);
        catalog.offers = readOffers(priceDb, parameters.priceColumnMarkup(4), currencyId, *factor);
        // Filtering happens before the emptiness test, so an empty catalogue here means nothing
        // would be written.
        leaveOutWhatTheMarketRejects(catalog, result);
        // Nothing to offer: refused before the folder is made.
        if (catalog.categories.isEmpty() || catalog.offers.isEmpty()) {
            const QString notMade = QStringLiteral("файл XML не создан");
            // Groups are tested first: with no categories, every offer has also been removed as
            // outside the categories, so naming the groups is the more useful message.
            result.message = catalog.categories.isEmpty() ? noGroupsMessage(notMade) : noGoodsMessage(notMade);
            if (const QString leftOut = ymlLeftOutText(result); !leftOut.isEmpty())
                result.message += u'\r' + leftOut;
            return result;
        }
        catalog.shop = {settings.shopName, settings.company, settings.url};
        catalog.usd = settings.usd;
        catalog.eur = settings.eur;
        catalog.deliveryIncluded = settings.delivery == 1;
        // The folder is made only now, once there is something to write.
        const QString folder = ensureOutputFolder(input.programFolder, QString::fromUtf8(kYmlFolderName));
        result.path = folder + QString::fromUtf8(kYmlFileName);
        // input.clock sets the catalogue's time when present; otherwise the current time is used.
        ExportYmlCatalog(result.path, catalog, input.clock ? input.clock() : QDateTime::currentDateTime());
        result.written = true;
    } catch (const std::exception& e) {
        result.message = ymlFailedMessage(ErrorText(e));
        return result;
    }

    // The catalogue names its document type file, which stands beside it.
    const QString dtd = QDir(input.programFolder).filePath(QString::fromLatin1(kYmlDtdFileName));
    const QString copy = QFileInfo(result.path).dir().filePath(QString::fromLatin1(kYmlDtdFileName));
    result.message = ymlDoneMessage(result.path);
    if (const QString leftOut = ymlLeftOutText(result); !leftOut.isEmpty())
        result.message += QStringLiteral("\r\r") + leftOut;
    // A missing source file and a failed copy are reported separately, and each note follows any
    // left-out text.
    if (!QFileInfo(dtd).isFile())
        result.message += QStringLiteral("\r\rНе найден файл описания каталога ") + dtd +
                          QStringLiteral(": рядом с каталогом его нет.");
    else if (!CopyFileShell(dtd, copy))
        result.message += QStringLiteral("\r\rНе удалось скопировать файл описания каталога в ") + copy;
    return result;
}

} // namespace velmora::output
