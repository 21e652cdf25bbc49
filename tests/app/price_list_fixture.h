#pragma once

#include "platform/db/connection.h"
#include "storage/settings_store.h"
#include "suppliers/currency/rate_settings.h"
#include "wired_installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace velmora::testing {

// Rates fixed in the database, no download: USD 90 roubles.
inline void fixRatesWithoutDownload(db::Connection& priceDb)
{
    rate_settings::setDownloadEnabled(priceDb, false);
    rate_settings::setSourceSetting(priceDb, 1); // Russia: RUB is the home currency
    rate_settings::setDisplayIndex(priceDb, 2);  // prices shown in RUB
    rate_settings::storeRate(priceDb, 0, 90.0);
}

inline void addPriceList(db::Connection& priceDb, int id, const QString& name, const QString& path)
{
    db::Statement insert = priceDb.prepare(QStringLiteral(
        "INSERT INTO AllPostavSetup (Id, Postavshik, Path, SheetCount, Obrab, PostavVisible, Dates, PriceConversion,"
        " Valuta) VALUES (?1, ?2, ?3, 1, '', 1, 0, 1, 0)"));
    insert.bindInt(1, id).bindText(2, name).bindText(3, path);
    insert.execute();
}

// A price list "Бета" read from a CSV file of two offers in roubles, never
// loaded yet, with no export after a load.
inline void addCsvPriceList(WiredInstallation& inst, int id)
{
    const QString file = inst.root.filePath("prices/Бета.csv");
    QDir().mkpath(QFileInfo(file).path());
    {
        QFile csv(file);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("B1;Гайка;12\r\nB2;Шайба;3\r\n");
    }
    db::Connection priceDb = inst.priceDefaults();
    addPriceList(priceDb, id, "Бета", file);
    db::Statement sheet = priceDb.prepare(QStringLiteral(
        "INSERT INTO AllPostavPage (Postavshik, SheetName, Column_art, Column_Tovar, Column_Price,"
        " Column_Pricemax, Column_Sklad, Column_Garant, Column_Description, Column_TextNoName, Obrab, Nacen,"
        " Valuta, PriceSet, TovarPrefiks) VALUES ('Бета', 'Бета', 1, 2, 3, 0, 0, 0, 0, 0, '', 0, 2, 0, '')"));
    sheet.execute();
    db::Connection orderDb(inst.program + "BaseZakaz.vdb");
    WriteSetting(orderDb, "AutoExportPrice", "TypeBoolean", "False");
}

} // namespace velmora::testing
