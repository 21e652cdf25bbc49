/*
 * Closing during a run only flags the window and asks the run to stop; closeIfAsked later performs
 * that deferred reject once the run ends.
 */
#include "running_dialog.h"

#include <QCloseEvent>

namespace velmora::catalogue {

void RunningDialog::reject()
{
    if (!running()) {
        QDialog::reject();
        return;
    }
    closeWhenEnded_ = true;
    stopRun();
}

void RunningDialog::closeEvent(QCloseEvent* event)
{
    if (!running()) {
        QDialog::closeEvent(event);
        return;
    }
    closeWhenEnded_ = true;
    stopRun();
    event->ignore();
}

bool RunningDialog::closeIfAsked()
{
    if (!closeWhenEnded_)
        return false;
    closeWhenEnded_ = false;
    QDialog::reject();
    return true;
}

} // namespace velmora::catalogue
