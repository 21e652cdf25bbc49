#pragma once

#include "output/background_run.h"
#include "output/pricing/recalc_min_prices.h"
#include "output/window_support.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

namespace Ui {
class Form_MinPrice;
}

namespace velmora {
class SettingsStore;
}

namespace velmora::output {

// Form_MinPrice ("Пересчет минимальных цен"): the suppliers that take part
// and the recalculation, for all goods (MinPriceGroupCode 0: the ticks of
// postavshik) or for a group and its subgroups (the group's rows of
// MinPrice_Group, which it can save for the subgroups too). A tick is
// stored as soon as it is changed. The recalculation runs beside the
// window (its own connections on a worker thread) with its bar and
// "Отмена", which leaves every price, tick and offer as it was; its line
// is told when it is over and the window closes.
class Form_MinPrice : public QDialog {
    Q_OBJECT
public:
    Form_MinPrice(db::Connection& priceDb, SettingsStore& orderSettings, QWidget* parent = nullptr);
    ~Form_MinPrice() override;

    void setDialogs(WindowDialogs dialogs) { dialogs_ = std::move(dialogs); }
    void setPricingGlobals(std::function<PricingGlobals()> globals) { globals_ = std::move(globals); }
    // Today's date; the system date unless set.
    void setClock(std::function<QDate()> today) { today_ = std::move(today); }
    void setGroup(qint64 MinPriceGroupCode) { MinPriceGroupCode_ = MinPriceGroupCode; }
    qint64 MinPriceGroupCode() const { return MinPriceGroupCode_; }

    void FormShow();
    void DBGrid_PostavCellChanged(int row, int column);
    void Button_SaveClick();
    void Button_RecalcClick();
    void Button_CancelClick();
    bool isRunning() const { return run_.isRunning(); }

signals:
    // Prices were recalculated: the goods list and its totals are to be
    // shown again.
    void pricesChanged();

protected:
    void showEvent(QShowEvent* event) override;
    // While the recalculation goes on, closing the window asks it to stop.
    void reject() override;

private:
    void fillList();
    void setRunning(bool running);
    void runFinished(bool stopped, const QString& failure);

    std::unique_ptr<Ui::Form_MinPrice> ui;
    db::Connection& priceDb_;
    SettingsStore& orderSettings_;
    WindowDialogs dialogs_;
    std::function<PricingGlobals()> globals_;
    std::function<QDate()> today_;
    qint64 MinPriceGroupCode_ = 0;
    bool filling_ = false;
    BackgroundRun run_;
    QStringList report_;
};

} // namespace velmora::output
