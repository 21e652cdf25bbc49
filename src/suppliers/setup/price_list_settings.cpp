/*
 * Helpers that the price-list setup tab uses to format list information and to store its fields in
 * the price database. The conversion factor has one parser, ParseConversionFactor, which the
 * setter, the refusal text and the full save all use, so they agree on which texts are accepted.
 * SavePriceListSettings runs the rename first, and only when the rename is not refused does it
 * write the path, factor and sheet column specs in one transaction.
 */
#include "suppliers/setup/price_list_settings.h"

#include "platform/db/statement.h"
#include "storage/settings_store.h"
#include "storage/value_helpers.h"

#include <cmath>
#include <stdexcept>

namespace velmora {

QString PriceListInfoText(const QString& name, const GoodsSummary& goods, int sheetCount)
{
    // Without any goods row there is no first date, and the date line is left empty.
    const QString date = goods.firstDates ? DayNumberToDottedText(*goods.firstDates) : QString();
    return QStringLiteral("\n      Прайс-лист:     %1\n\n      Дата обновления:     %2\n"
                          "      Кол-во листов:          %3\n      Кол-во товаров:        %4\n")
        .arg(name, date)
        .arg(sheetCount)
        .arg(goods.count);
}

bool PriceListEverLoaded(db::Connection& orderDb, const QString& name)
{
    // Looked at without reading it, which would store it.
    SettingsStore settings(orderDb);
    const QString stamp = name + QStringLiteral("_DataLoad");
    // contains is checked first, and a stored 0 also counts as never loaded.
    return settings.contains(stamp) && settings.readInteger(stamp) != 0;
}

QString LastLoadText(qint64 dates, bool everLoaded)
{
    // A day that DayNumberToDottedText turns into empty text also gives the not-loaded wording.
    const QString day = everLoaded ? DayNumberToDottedText(dates) : QString();
    return day.isEmpty() ? QStringLiteral("не загружался") : day;
}

std::optional<double> ParseConversionFactor(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 1.0;
    try {
        const double factor = parseDecimal(t);
        // The negated comparison also rejects NaN, because NaN > 0 is false; isfinite rejects
        // infinity.
        if (!(factor > 0) || !std::isfinite(factor))
            return std::nullopt;
        return factor;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// For example, 1.0625 becomes "1,0625" and 1.0 becomes "1"; 15 significant digits drop the binary
// noise in a value like 1.2.
QString ConversionFactorText(double factor) { return QString::number(factor, 'g', 15).replace(u'.', u','); }

QString ConversionFactorRefusal(const QString& text)
{
    // Empty text parses to 1, so an empty field is never refused.
    if (ParseConversionFactor(text))
        return QString();
    return QStringLiteral("Коэффициент пересчета \"%1\" не подходит: нужно число больше нуля, например 1 или 1,2.")
        .arg(text.trimmed());
}

bool SetPriceConversion(db::Connection& priceDb, const QString& name, const QString& text)
{
    const std::optional<double> factor = ParseConversionFactor(text);
    // Empty text is accepted by the parser as 1, but it is not written here, so clearing the field
    // while typing leaves the stored factor as it was.
    if (!factor || text.trimmed().isEmpty())
        return false;
    db::Statement st = priceDb.prepare(QStringLiteral("UPDATE AllPostavSetup SET PriceConversion = ?1 WHERE Postavshik = ?2"));
    st.bind(1, *factor).bind(2, name);
    st.execute();
    return true;
}

void SetPriceListPath(db::Connection& priceDb, const QString& name, const QString& path)
{
    db::Statement st = priceDb.prepare(QStringLiteral("UPDATE AllPostavSetup SET Path = ?1 WHERE Postavshik = ?2"));
    // An empty string is bound instead of a null QString.
    st.bind(1, path.isNull() ? QStringLiteral("") : path).bind(2, name);
    st.execute();
}

SaveOutcome SavePriceListSettings(db::Connection& priceDb, db::Connection& orderDb, const PriceListSettingsInput& input)
{
    SaveOutcome outcome;
    // The rename runs against input.id and the name the window showed; its refusal text decides
    // whether anything else is written.
    outcome.rename = RenamePriceList(priceDb, orderDb, input.id, input.name, input.shownName);
    const QString refusal = RenameRefusalText(outcome.rename, input.name);
    if (!refusal.isEmpty()) {
        outcome.message = refusal;
        return outcome;
    }
    // The sheet rows are matched by the trimmed name, which after a rename is the new one.
    const QString name = input.name.trimmed();

    const std::optional<double> factor = ParseConversionFactor(input.conversionText);
    db::Transaction tx(priceDb);
    // When the text is refused, the statement without PriceConversion is used, so the stored
    // factor is kept. Parameter ?3 is bound only in that other statement.
    db::Statement setup = priceDb.prepare(
        factor ? QStringLiteral("UPDATE AllPostavSetup SET Path = ?1, PostavVisible = 1, PriceConversion = ?3 WHERE Id = ?2")
               : QStringLiteral("UPDATE AllPostavSetup SET Path = ?1, PostavVisible = 1 WHERE Id = ?2"));
    setup.bind(1, input.path.isNull() ? QStringLiteral("") : input.path).bind(2, input.id);
    if (factor)
        setup.bind(3, *factor);
    setup.execute();

    if (!input.sheet.isEmpty()) {
        std::array<qint64, kSheetFieldCount> specs{};
        // Each selector text is converted by TextToColumnSpec, in SheetField order, into the spec
        // stored in the matching Column_ field.
        for (int i = 0; i < kSheetFieldCount; ++i)
            specs[size_t(i)] = TextToColumnSpec(input.columnTexts[size_t(i)].trimmed());
        db::Statement sheet = priceDb.prepare(QStringLiteral(
            "UPDATE AllPostavPage SET Column_art = ?3, Column_Tovar = ?4, Column_Price = ?5, Column_Pricemax = ?6, "
            "Column_Sklad = ?7, Column_Garant = ?8, Column_Description = ?9, Column_TextNoName = ?10 "
            "WHERE Postavshik = ?1 AND SheetName = ?2"));
        sheet.bind(1, name).bind(2, input.sheet);
        for (int i = 0; i < kSheetFieldCount; ++i)
            sheet.bind(3 + i, specs[size_t(i)]);
        sheet.execute();
    }
    tx.commit();
    outcome.saved = true;
    // The rest is already saved, and only the factor refusal is reported, with a note that the old
    // value stays.
    if (!factor)
        outcome.message =
            ConversionFactorRefusal(input.conversionText) + QStringLiteral("\rСохранено прежнее значение.");
    return outcome;
}

} // namespace velmora
