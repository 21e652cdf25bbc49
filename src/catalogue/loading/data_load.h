#pragma once

#include "supplier_setup.h"

#include "catalogue/supplier_files/supplier_file_settings.h"

#include "platform/db/connection.h"
#include "platform/files/message_sink.h"
#include "platform/files/progress.h"
#include "platform/spreadsheet/value_block.h"
#include "suppliers/currency/currency_table.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace velmora {
class SettingsStore;
}

namespace velmora::catalogue {

// Loading suppliers' workbooks into the matching tables: each supplier's
// items that were thrown away before go back into the trash (musor) with
// their new prices, those matched before refresh the combined price (svod)
// through the supplier's correspondences (sootv), the rest replace the
// supplier's items in the remainder (price_all).

// The status texts of the loading window, with their leading blanks.
namespace load_status {
inline const QString kWaiting = QStringLiteral("                            Ожидание ...");
inline const QString kClearing = QStringLiteral("                 Происходит очистка таблицы ...");
inline const QString kReading = QStringLiteral("                  Происходит закачка данных ...");
inline const QString kProcessing = QStringLiteral("                Обработка прайс-листа поставщика ...");
inline const QString kTrash = QStringLiteral("                 Происходит удаление мусора ...");
inline const QString kCombined = QStringLiteral("              Формирование сводного прайс-листа...");
inline const QString kCriteria = QStringLiteral("                Обработка товаров по критериям ...");
inline const QString kRepricing = QStringLiteral("                   Пересчет цен на все товары ...");
inline const QString kDone = QStringLiteral("                         Обработка закончена ...");
} // namespace load_status

// How loaded prices are rounded: RoundingPostav (on: to RoundingDegreePostav
// decimals).
struct LoadRounding {
    bool on = false;
    int digits = 2;
};
LoadRounding readLoadRounding(SettingsStore& settings);

// One price converted into the shop's currency: multiplied by the rate
// (1: none) and rounded, with a rate to 3 decimals half up unless
// RoundingPostav rounds it; none for a cell that holds no number.
std::optional<double> loadPrice(const sheet::CellValue& cell, double rate, const LoadRounding& rounding);

struct LoadedItem {
    QString art;    // at most 30 characters
    QString tovar;  // at most 200
    double price = 0;
    double pricemax = 0; // the price when no retail column is chosen
    QString garant; // at most 50
    QString sklad;  // at most 50
};

// One row of the sheet; none when its name or purchase price is empty or
// a price is no number.
std::optional<LoadedItem> parseLoadRow(const sheet::ValueBlock& cells, int row, const SupplierSetup& setup, double rate,
                                       const LoadRounding& rounding);

// ---- The queue -------------------------------------------------------------

// What loading an entry gave.
struct LoadCounts {
    qint64 loaded = 0;
    qint64 trashed = 0;
    qint64 combined = 0;
    qint64 remainder = 0;
    std::optional<qint64> criteriaHits;
};

struct LoadQueueEntry {
    QString postavshik;
    qint64 day = 0;   // the prices' date as a day number
    // What one unit of the prices' currency is worth in the shop's: the
    // prices are multiplied by it (1: taken as they stand).
    double rate = 1;
    int currency = kShopCurrency; // the supplier's currency when queued
    bool typedRate = false;       // the rate was typed for this entry
    std::optional<LoadCounts> counts = std::nullopt; // none until loaded
};

// An entry of the supplier, its rate the currency table's for the
// supplier's currency (1 for the shop's own).
LoadQueueEntry queueEntryFor(const SupplierSetup& setup, qint64 day, const CurrencyTable& rates);
// An entry whose rate was not typed takes the table's rate again.
void takeTableRate(LoadQueueEntry& entry, const CurrencyTable& rates);
// The entry as the queue lists it: the supplier, and with a rate other
// than 1 the rate ("Альфа   [USD, курс 92,4]"; a typed one "введен").
QString queueEntryText(const LoadQueueEntry& entry);
// What the rate box's number means for the entry: "RUB за 1 USD"; empty
// for the shop's own currency.
QString rateUnitText(const LoadQueueEntry& entry, const CurrencyTable& rates);

// A count as a result label shows it: the number, or "Нет".
QString loadCountText(const std::optional<qint64>& count);
// The rate box's text: "Нет" for 1, else the number ("27,5").
QString rateBoxText(double rate);
// The rate a box text stands for: 1 for "Нет"; none for a text that is no
// number above 0.
std::optional<double> rateFromBoxText(const QString& text);
// The rate box's key filter: digits and backspace pass, "." or "," goes in
// as "," where the text has none and the caret is not at its start, a
// digit behind the comma only up to kRateDecimals of them. `caret` is where
// the key goes in.
inline constexpr int kRateDecimals = 4;
RateKey filterLoadRateKey(const QString& text, int caret, QChar key);

// The status of a run stopped by the user, with the entries it loaded.
QString cancelledLoadStatus(int loaded, int entries);

// "Курс должен быть больше нуля!" with the supplier.
QString badRateMessage(const QString& postavshik);

// Checks every entry before anything is loaded: its rate above 0, its
// supplier's row and workbook there. The first problem's message, or empty.
QString queueProblem(db::Connection& priceDb, const QList<LoadQueueEntry>& entries);

// Where an entry's load reports: the status label and the bar.
struct LoadReport {
    std::function<void(const QString& status)> status;
    Progress* bar = nullptr;
};

// Extra steps of the bar for the criteria run.
inline constexpr int kCriteriaSteps = 500;

struct EntryLoad {
    bool loaded = false;
    QString failure; // why nothing was changed
    LoadCounts counts;
};

// Loads one entry: reads the supplier's sheet, and when it yields rows
// stores them (one transaction: the supplier's Dates, price_one, the trash,
// the correspondences' articles or names, the combined price, the
// remainder). A workbook that cannot be read, or yields no row, changes
// nothing. Known items are recognised by name, or by article when the
// supplier's Art_obrab is on and the item has an article. With
// `withCriteria` the bar keeps kCriteriaSteps for matchEntryItems. Throws
// db::DbError, or what the bar throws, and then changes nothing.
EntryLoad loadQueueEntry(db::Connection& priceDb, const LoadQueueEntry& entry, const LoadRounding& rounding,
                         bool withCriteria, const LoadReport& report);

// After an entry's load: the supplier's items run through the automatic
// matching, which replaces only this supplier's proposals. Returns the
// items it found; the bar moves on by kCriteriaSteps. What the bar throws
// ends it before the proposals change.
qint64 matchEntryItems(db::Connection& priceDb, const QString& supplier, const LoadReport& report);

} // namespace velmora::catalogue
