#pragma once

#include "auto_match.h"
#include "matching_thread.h"

#include "catalogue/ui/running_dialog.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

namespace velmora::catalogue {

// "Определения соответствий": the suppliers of the remainder, each ticked
// or not (the ticks are kept in the window until the run), and the button
// that runs the automatic matching over the ticked suppliers' items for
// the group the window was opened for (0: all groups). The run goes on a
// worker thread (MatchingThread) while the window shows its group texts
// and bar and offers "Отмена", which leaves the proposals as they were;
// closing the window during a run stops it first. The window ends
// accepted once a run is over, when the review is to be shown. With no
// supplier items in the remainder it says how they get there.
class Form_AutoKritPost : public RunningDialog {
    Q_OBJECT
public:
    // `ask` is put the question of a group's run; `tell` shows a failure.
    Form_AutoKritPost(db::Connection& priceDb, Question ask, MessageSink tell, QWidget* parent = nullptr);
    ~Form_AutoKritPost() override;

    void setGroup(qint64 code) { group_ = code; }
    qint64 group() const { return group_; }
    QTableWidget* suppliers() const { return suppliers_; }
    const MatchingRunResult& lastRun() const { return lastRun_; }
    bool running() const override { return thread_ != nullptr; }

    // Every supplier ticked, as a run would take them all; the list read.
    void prepare();

public slots:
    void Button_AutoKritRunClick();
    // "Отмена" during a run.
    void CancelClick();

signals:
    // A run has ended (done, stopped or failed).
    void runFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void stopRun() override;

private:
    void setRunning(bool running);
    void runEnded(const MatchingThreadEnd& end);

    db::Connection& priceDb_;
    Question ask_;
    MessageSink tell_;
    qint64 group_ = 0;
    MatchingRunResult lastRun_;
    QTableWidget* suppliers_;
    QLabel* noSuppliers_;
    QLabel* status_;
    QProgressBar* bar_;
    QPushButton* run_;
    QPushButton* cancel_;
    std::unique_ptr<MatchingThread> thread_;
};

} // namespace velmora::catalogue
