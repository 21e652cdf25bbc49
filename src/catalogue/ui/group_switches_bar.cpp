/*
 * Status bar that shows whether the groups' own markup thresholds and suppliers are in use, with
 * texts that refresh reads through SettingsStore, and that emits doubleClicked on a double click
 * over itself or any of its labels.
 */
#include "group_switches_bar.h"

#include "catalogue/group_settings/pricing_switches.h"

#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"

#include <QEvent>
#include <QLabel>

namespace velmora::catalogue {

GroupSwitchesBar::GroupSwitchesBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    setToolTip(kGroupSwitchesHint);
    thresholds_ = new QLabel(this);
    thresholds_->setObjectName(QStringLiteral("StatusPanel2"));
    suppliers_ = new QLabel(this);
    suppliers_->setObjectName(QStringLiteral("StatusPanel4"));
    addWidget(new QLabel(QStringLiteral("Индивидуальные пороги наценки:"), this));
    addWidget(thresholds_);
    addWidget(new QLabel(QStringLiteral("Индивидуальные поставщики:"), this));
    addWidget(suppliers_);
    // A double click on a label reaches the label, not the bar, so every child present now gets
    // the filter; children added later get none.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void GroupSwitchesBar::refresh(db::Connection& orderDb, const MessageSink& error)
{
    guarded(error, [&] {
        SettingsStore store(orderDb);
        const GroupSwitchTexts texts = readGroupSwitchTexts(store);
        thresholds_->setText(texts.thresholds);
        suppliers_->setText(texts.suppliers);
    });
}

bool GroupSwitchesBar::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        emit doubleClicked();
        // Consumed, so the label does not pass the event on to the bar, which would emit a second
        // time.
        return true;
    }
    return QStatusBar::eventFilter(watched, event);
}

void GroupSwitchesBar::mouseDoubleClickEvent(QMouseEvent*) { emit doubleClicked(); }

} // namespace velmora::catalogue
