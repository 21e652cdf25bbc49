#include "form_progress.h"

#include "ui_form_progress.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

namespace velmora {

Form_Progress::Form_Progress(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::Form_Progress>())
{
    ui->setupUi(this);
    setModal(false);
    defaultText_ = ui->Label_Wait->text();
    cancel_ = new QPushButton(QStringLiteral("Отмена"), this);
    cancel_->setObjectName(QStringLiteral("Button_Cancel"));
    cancel_->setAutoDefault(false);
    cancel_->hide();
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel_);
    ui->verticalLayout->addLayout(row);
    connect(cancel_, &QPushButton::clicked, this, &Form_Progress::cancelNow);
}

Form_Progress::~Form_Progress() = default;

QLabel* Form_Progress::Label_Wait() const { return ui->Label_Wait; }
QProgressBar* Form_Progress::ProgressBar_Out() const { return ui->ProgressBar_Out; }

void Form_Progress::begin(const QString& text, int steps)
{
    ui->Label_Wait->setText(text.isEmpty() ? defaultText_ : text);
    ui->ProgressBar_Out->setRange(0, qMax(steps, 1));
    ui->ProgressBar_Out->setValue(0);
    show();
    raise();
    repaintNow();
}

void Form_Progress::stepIt()
{
    ui->ProgressBar_Out->setValue(qMin(ui->ProgressBar_Out->value() + 1, ui->ProgressBar_Out->maximum()));
    repaintNow();
}

void Form_Progress::finish()
{
    hide();
    ui->Label_Wait->setText(defaultText_);
    ui->ProgressBar_Out->setValue(0);
}

void Form_Progress::setCancel(std::function<void()> onCancel)
{
    onCancel_ = std::move(onCancel);
    cancel_->setEnabled(true);
    cancel_->setVisible(bool(onCancel_));
}

void Form_Progress::cancelNow()
{
    if (!onCancel_ || !cancel_->isEnabled())
        return;
    cancel_->setEnabled(false);
    onCancel_();
}

void Form_Progress::reject()
{
    // Work that can stop is stopped, not hidden; other work goes on behind
    // a window that closes as before.
    if (onCancel_)
        cancelNow();
    else
        QDialog::reject();
}

void Form_Progress::repaintNow()
{
    // The work that shows this window blocks the event loop; a window that
    // has just been mapped gets its first expose event only from there.
    // User input stays queued, so no other handler runs in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    repaint();
}

} // namespace velmora
