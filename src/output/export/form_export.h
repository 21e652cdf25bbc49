#pragma once

#include "output/background_run.h"
#include "output/export/export_run.h"
#include "output/window_support.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;

namespace Ui {
class Form_Export;
}

namespace velmora {
class SettingsStore;
}

namespace velmora::output {

// The currency of the spreadsheet price list's columns: roubles per unit
// of the display currency, and the display currency's code.
struct PriceListCurrency {
    double roubleRate = 27;
    QString displayCurrency = QStringLiteral("RUB");
};

// Form_Export ("Экспорт"): the switches of the export run, each kept as a
// setting of its name when clicked, and one run per showing. "Экспорт"
// starts the run beside the window (its own connections on a worker
// thread): the label names the output being written, the bar moves, and
// "Отмена" stops the run with every output file as it was. When the run is
// over its report is told in one message, the workbooks made are handed to
// the user and the window closes.
class Form_Export : public QDialog {
    Q_OBJECT
public:
    Form_Export(db::Connection& priceDb, SettingsStore& orderSettings, QString programFolder,
                QWidget* parent = nullptr);
    ~Form_Export() override;

    void setDialogs(WindowDialogs dialogs) { dialogs_ = std::move(dialogs); }
    void setPricingGlobals(std::function<PricingGlobals()> globals) { globals_ = std::move(globals); }
    void setPriceListCurrency(std::function<PriceListCurrency()> currency) { currency_ = std::move(currency); }
    void setClock(std::function<QDate()> today) { today_ = std::move(today); }
    // Gives a saved workbook (the price list, the catalogue) to the user; by
    // default it is opened in the desktop's spreadsheet program, or its path
    // is shown.
    void setHandOver(std::function<void(const QString& path)> handOver) { handOver_ = std::move(handOver); }

    void FormShow();
    void Button_ExportClick();
    void Button_CancelClick();
    bool isRunning() const { return run_.isRunning(); }

signals:
    // The run is over (done, failed or stopped) and its report told.
    void exported();

protected:
    void showEvent(QShowEvent* event) override;
    // While the run goes on, closing the window asks it to stop.
    void reject() override;

private:
    void connectSwitch(QCheckBox* box);
    ExportSwitches switches() const;
    void setSwitchesEnabled(bool enabled);
    void runFinished(bool stopped, const QString& failure);

    std::unique_ptr<Ui::Form_Export> ui;
    db::Connection& priceDb_;
    SettingsStore& orderSettings_;
    QString programFolder_;
    WindowDialogs dialogs_;
    std::function<PricingGlobals()> globals_;
    std::function<PriceListCurrency()> currency_;
    std::function<QDate()> today_;
    std::function<void(const QString&)> handOver_;

    BackgroundRun run_;
    // The run in progress: its switches, report, phases seen and result.
    ExportSwitches running_;
    QStringList report_;
    bool preparing_ = false; // the recalculation, when on, was committed
    std::shared_ptr<ExportRunResult> result_;
};

} // namespace velmora::output
