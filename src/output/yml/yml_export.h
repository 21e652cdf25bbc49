#pragma once

#include "platform/db/connection.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace velmora {
class SettingsStore;
}

namespace velmora::output {

// The catalogue's folder under the program folder and its file there.
inline constexpr char kYmlFolderName[] = "XML каталог";
inline constexpr char kYmlFileName[] = "price.xml";

// The messages of the catalogue command.
QString ymlNoPathMessage();
QString ymlDoneMessage(const QString& path);
QString ymlFailedMessage(const QString& reason);
// The catalogue's currency cannot be reached from the display currency.
QString ymlUnknownRateMessage(const QString& displayCode, const QString& currencyId);

struct YmlExportInput {
    QString programFolder; // holds shops.dtd; the catalogue's folder is made under it
    QString dataFolder;    // the default of the stored catalogue path
    std::function<QDateTime()> clock; // the catalogue's date; none: now
    QString displayCurrency = QStringLiteral("RUB"); // the rates' display currency, the prices' currency
    // How many roubles, dollars and euros (the catalogue's currency choices
    // 0, 1, 2) one unit of the display currency is worth; none where the
    // rates do not tell.
    std::array<std::optional<double>, 3> perDisplayUnit;
};

struct YmlExportResult {
    bool written = false;
    QString path;
    // What the user is told: the path check's message, the failure, or the
    // place of the catalogue (with a warning when shops.dtd could not be
    // put beside it), and the offers left out (ymlLeftOutText).
    QString message;
    // Goods left out: priced 0 or below, or in a group the categories lack.
    int unpricedOffers = 0;
    int offersOutsideCategories = 0;
};

// "Не выгружены товары с ценой 0 или ниже - N; с группой, которой нет в
// каталоге, - M" for the counts above 0; "" when none was left out.
QString ymlLeftOutText(const YmlExportResult& result);

// XML1Click: the YML catalogue of the shop. Needs a catalogue path in the
// parameters (parametr row 5's Path or the stored Edit_XML, trimmed);
// without one nothing is written. The categories are the groups by
// (Parent, Pos), the offers the goods with a Price_Tovar_Info row priced
// by markedUpPrice with M4, the markup of price column 4 (parametr row 4),
// converted from the display currency into the catalogue's currency
// (ComboBox_Currency) at `perDisplayUnit`; a currency the rates cannot
// reach is refused (ymlUnknownRateMessage) before anything is written.
// An offer priced 0 or below, or in a group that is not among the
// categories, is left out and counted (the market refuses a file with
// one). Written as "XML каталог/price.xml" under the
// program folder, replacing the old file only when whole; shops.dtd of the
// program folder is copied beside it. A catalogue without groups or offers
// is refused (noGroupsMessage, noGoodsMessage) before the folder is made.
// Every failure comes back as the message; a failed catalogue leaves the
// previous file as it was.
YmlExportResult ExportYmlCatalogFile(db::Connection& priceDb, SettingsStore& orderSettings,
                                     const YmlExportInput& input);

} // namespace velmora::output
