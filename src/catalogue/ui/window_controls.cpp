/*
 * Helpers for the workbook windows: lists that fall back to their first item, buttons stripped of
 * default status, and BarProgress, which drives a QProgressBar for logic calls and lets the event
 * loop repaint without taking user input.
 */
#include "window_controls.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace velmora::catalogue {

const QString kWorkbookFilter = QStringLiteral("Файлы Excel (*.xls *.xlsx);;Все файлы (*)");

void selectItem(QComboBox* list, int index)
{
    // An index of -1, or 5 in a three-item list, selects item 0.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
}

void noDefaultButton(QWidget* window)
{
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

void BarProgress::start(const QString& text, int steps)
{
    if (label_ && !text.isEmpty())
        label_->setText(text);
    value_ = 0;
    // A step count of 0 or less still gives a 0..1 range, so the bar never turns into the busy
    // indicator that a 0..0 range shows.
    bar_->setRange(0, std::max(steps, 1));
    bar_->setValue(0);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void BarProgress::step(int count)
{
    const int before = value_;
    value_ += count;
    // Repainting on every row would cost more than the work.
    if (value_ / 500 != before / 500 || value_ >= bar_->maximum()) {
        // Example: steps of 1 from 499 to 500 cross a 500 block and repaint; the shown value is
        // capped at the maximum.
        bar_->setValue(std::min(value_, bar_->maximum()));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

} // namespace velmora::catalogue
