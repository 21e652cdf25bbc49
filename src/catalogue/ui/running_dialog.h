#pragma once

#include <QDialog>

namespace velmora::catalogue {

// A window whose long work runs on a worker thread: closing it while a
// run goes (the close button, Esc) asks the run to stop, and the window
// closes once the run has ended and handed in (closeIfAsked).
class RunningDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    virtual bool running() const = 0;
    void reject() override;

protected:
    // Asks the run under way to stop.
    virtual void stopRun() = 0;
    // At the end of a run: closes the window, rejected, when that was asked
    // for while it went; true then.
    bool closeIfAsked();
    void closeEvent(QCloseEvent* event) override;

private:
    bool closeWhenEnded_ = false;
};

} // namespace velmora::catalogue
