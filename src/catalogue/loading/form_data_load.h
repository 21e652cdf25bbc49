#pragma once

#include "data_load.h"
#include "data_load_thread.h"

#include "catalogue/ui/running_dialog.h"

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace velmora::catalogue {

// "Загрузка данных": a queue of suppliers, each with the date of its
// prices and the rate that converts them into the shop's currency (the
// currency table's for the supplier's currency, or one typed for the
// entry), loaded one after the other into the matching tables
// (optionally followed by the automatic matching over each supplier's
// items), then the minimum prices of all goods recalculated. The run goes
// on a worker thread (DataLoadThread) while the window shows its progress
// and offers "Отмена"; closing the window during a run stops it first.
class Form_DataLoad : public RunningDialog {
    Q_OBJECT
public:
    struct Hooks {
        MessageSink tell;
        // Taken on the main thread when a run starts: the minimum-price
        // recalculation of all goods for the worker to run after the queue.
        std::function<RecalcWork()> recalcAllMinPrices;
        // Opens a workbook in the desktop's spreadsheet program.
        std::function<void(const QString& path)> openWorkbook;
        // The currency rates now (unset: every currency at 1).
        std::function<CurrencyTable()> rates = nullptr;
    };
    Form_DataLoad(db::Connection& priceDb, SettingsStore& settings, Hooks hooks, QWidget* parent = nullptr);
    ~Form_DataLoad() override;

    const QList<LoadQueueEntry>& queue() const { return queue_; }
    bool running() const override { return thread_ != nullptr; }

    // Shown: the queue emptied, the controls as they start.
    void prepare();

public slots:
    void ComboBox_PostavChange();
    void RemoveEntryClick();
    void SpeedButton_ExcelClick();
    void Button_ZagruzClick();
    // "Отмена" during a run.
    void CancelClick();

signals:
    // The queue is loaded (the goods totals change).
    void loadFinished();
    // "Перейти ": the review of the proposals.
    void reviewRequested();
    // A run has ended (done, stopped or failed) and the controls are back.
    void runFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void stopRun() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildList(int select);
    void showEntry(int index);
    void showCounts(const std::optional<LoadCounts>& counts);
    void storeDate();
    void storeRate(const QString& text);
    CurrencyTable rates() const;
    void setRunning(bool running);
    void runEnded(const DataLoadEnd& end);
    int currentEntry() const;

    db::Connection& priceDb_;
    SettingsStore& settings_;
    Hooks hooks_;
    QList<LoadQueueEntry> queue_;
    bool showing_ = false;
    int shownEntry_ = -1; // the entry whose date and rate the fields show
    QComboBox* suppliers_;
    QDateEdit* date_;
    QFormLayout* fields_;
    QHBoxLayout* rateRow_;
    QComboBox* rate_;
    QLabel* rateUnit_;
    QListWidget* list_;
    QPushButton* remove_;
    QCheckBox* criteria_;
    QToolButton* excel_;
    QPushButton* start_;
    QPushButton* close_;
    QPushButton* cancel_;
    QToolButton* review_;
    QProgressBar* bar_;
    QLabel* status_;
    std::array<QLabel*, 5> results_{};
    std::unique_ptr<DataLoadThread> thread_;
};

} // namespace velmora::catalogue
