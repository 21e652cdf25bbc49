/*
 * Builds the supplier-choice panel and the template-setup panel, and wires their buttons to the
 * supplier_selection functions. A tick in List_SelPostav writes that supplier's flag at once but
 * only sets ticksPending_. The search (selectionChanged) is asked for when "*" closes the list, or
 * right away by the select-all, clear-all and apply-template buttons. The setup panel's check list
 * is filled from the stored template by ShowSelectionTemplate, and saving or deleting refills both
 * combo boxes through FillTemplateLists. filling_ keeps reloadSuppliers' own check-state changes
 * from being written back.
 */
#include "supplier_selection_panel.h"

#include "platform/widgets/guarded.h"
#include "platform/widgets/named.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace velmora::search {

SupplierSelectionPanel::SupplierSelectionPanel(db::Connection& priceDb, db::Connection& orderDb, QWidget* parent)
    : QWidget(parent), priceDb_(priceDb), orderDb_(orderDb)
{
    Panel_SelPostav = named(new QWidget(this), "Panel_SelPostav");
    List_SelPostav = named(new QListWidget(Panel_SelPostav), "List_SelPostav");
    Button_SelectAll = named(new QPushButton(QStringLiteral("Выбрать все "), Panel_SelPostav), "Button_SelectAll");
    Button_SelectNot = named(new QPushButton(QStringLiteral("Убрать выделение"), Panel_SelPostav), "Button_SelectNot");
    ComboBox_SelectTemplate = named(new QComboBox(Panel_SelPostav), "ComboBox_SelectTemplate");
    Button_SelPostavUpdate = named(new QPushButton(QStringLiteral("Отобрать"), Panel_SelPostav), "Button_SelPostavUpdate");
    BitBtn5 = named(new QToolButton(Panel_SelPostav), "BitBtn5");
    BitBtn5->setText(QStringLiteral("..."));
    BitBtn5->setToolTip(QStringLiteral("Настройка шаблонов"));
    auto* sel = new QVBoxLayout(Panel_SelPostav);
    sel->addWidget(List_SelPostav, 1);
    auto* allRow = new QHBoxLayout;
    allRow->addWidget(Button_SelectAll);
    allRow->addWidget(Button_SelectNot);
    sel->addLayout(allRow);
    sel->addWidget(new QLabel(QStringLiteral("Шаблоны выборки"), Panel_SelPostav));
    auto* templateRow = new QHBoxLayout;
    templateRow->addWidget(ComboBox_SelectTemplate, 1);
    templateRow->addWidget(BitBtn5);
    sel->addLayout(templateRow);
    sel->addWidget(Button_SelPostavUpdate);

    Panel_TemplateSetup = named(new QWidget(this), "Panel_TemplateSetup");
    ComboBox_TempSel = named(new QComboBox(Panel_TemplateSetup), "ComboBox_TempSel");
    BitBtn_TempAdd = named(new QToolButton(Panel_TemplateSetup), "BitBtn_TempAdd");
    BitBtn_TempAdd->setText(QStringLiteral("+"));
    BitBtn_TempAdd->setToolTip(QStringLiteral("Добавить шаблон"));
    BitBtn_TempDel = named(new QToolButton(Panel_TemplateSetup), "BitBtn_TempDel");
    BitBtn_TempDel->setText(QStringLiteral("-"));
    BitBtn_TempDel->setToolTip(QStringLiteral("Удалить шаблон"));
    CheckListBox_TempPostav = named(new QListWidget(Panel_TemplateSetup), "CheckListBox_TempPostav");
    Button_TempSave = named(new QPushButton(QStringLiteral("Сохранить настройки"), Panel_TemplateSetup), "Button_TempSave");
    GroupBox_TempAdd = named(new QGroupBox(Panel_TemplateSetup), "GroupBox_TempAdd");
    Edit_TempSel = named(new QLineEdit(GroupBox_TempAdd), "Edit_TempSel");
    Button_TempAdd = named(new QPushButton(QStringLiteral("Добавить шаблон"), GroupBox_TempAdd), "Button_TempAdd");
    Button9 = named(new QPushButton(QStringLiteral("X"), GroupBox_TempAdd), "Button9");
    auto* add = new QGridLayout(GroupBox_TempAdd);
    add->addWidget(new QLabel(QStringLiteral("Введите название:"), GroupBox_TempAdd), 0, 0, 1, 2);
    add->addWidget(Edit_TempSel, 1, 0, 1, 2);
    add->addWidget(Button_TempAdd, 2, 0);
    add->addWidget(Button9, 2, 1);
    auto* setup = new QVBoxLayout(Panel_TemplateSetup);
    setup->addWidget(new QLabel(QStringLiteral("Выбор шаблона"), Panel_TemplateSetup));
    auto* chooseRow = new QHBoxLayout;
    chooseRow->addWidget(ComboBox_TempSel, 1);
    chooseRow->addWidget(BitBtn_TempAdd);
    chooseRow->addWidget(BitBtn_TempDel);
    setup->addLayout(chooseRow);
    setup->addWidget(GroupBox_TempAdd);
    setup->addWidget(CheckListBox_TempPostav, 1);
    setup->addWidget(Button_TempSave);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel_TemplateSetup);
    layout->addWidget(Panel_SelPostav);
    // Both open from "*" (SpeedButton_AllPostavClick).
    Panel_SelPostav->hide();
    Panel_TemplateSetup->hide();
    GroupBox_TempAdd->hide();

    connect(List_SelPostav, &QListWidget::itemChanged, this, &SupplierSelectionPanel::supplierTicked);
    connect(Button_SelectAll, &QPushButton::clicked, this, &SupplierSelectionPanel::Button_SelectAllClick);
    connect(Button_SelectNot, &QPushButton::clicked, this, &SupplierSelectionPanel::Button_SelectNotClick);
    connect(Button_SelPostavUpdate, &QPushButton::clicked, this, &SupplierSelectionPanel::Button_SelPostavUpdateClick);
    connect(BitBtn5, &QToolButton::clicked, this, &SupplierSelectionPanel::BitBtn5Click);
    connect(BitBtn_TempAdd, &QToolButton::clicked, this, &SupplierSelectionPanel::BitBtn_TempAddClick);
    connect(BitBtn_TempDel, &QToolButton::clicked, this, &SupplierSelectionPanel::BitBtn_TempDelClick);
    connect(Button_TempAdd, &QPushButton::clicked, this, &SupplierSelectionPanel::Button_TempAddClick);
    connect(Button9, &QPushButton::clicked, this, &SupplierSelectionPanel::Button9Click);
    connect(Button_TempSave, &QPushButton::clicked, this, &SupplierSelectionPanel::Button_TempSaveClick);
    // User choices only: filling the lists must not load templates.
    connect(ComboBox_SelectTemplate, &QComboBox::activated, this, &SupplierSelectionPanel::ComboBox_SelectTemplateChange);
    connect(ComboBox_TempSel, &QComboBox::activated, this, &SupplierSelectionPanel::ComboBox_TempSelChange);
    // The supplier list is read here already, so List_SelPostav is filled before "*" first opens
    // it.
    reloadSuppliers();
}

void SupplierSelectionPanel::reloadSuppliers()
{
    // Each setCheckState below fires itemChanged. filling_ makes supplierTicked ignore those
    // signals; without it every reload would write every flag back to the price database.
    filling_ = true;
    List_SelPostav->clear();
    for (const SupplierEntry& e : listSuppliers(priceDb_)) {
        auto* item = new QListWidgetItem(e.name, List_SelPostav);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(e.visible ? Qt::Checked : Qt::Unchecked);
        // supplierTicked writes by this Id; the item's name is only shown.
        item->setData(Qt::UserRole, e.id);
    }
    filling_ = false;
}

void SupplierSelectionPanel::supplierTicked(QListWidgetItem* item)
{
    guarded(messages_, [&] {
        if (filling_)
            return;
        setSupplierVisible(priceDb_, item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
        // The list stays open for more ticks; the goods are searched once, when
        // it closes.
        ticksPending_ = true;
    });
}

void SupplierSelectionPanel::selectionApplied()
{
    // The panels stay open until "*" closes them: a button that closed them
    // would move what lies below under the pointer. The search asked for
    // here covers the ticks made so far.
    ticksPending_ = false;
    emit selectionChanged();
}

void SupplierSelectionPanel::FillTemplateLists(const QString& templateName)
{
    const QStringList names = templateNames(orderDb_);
    // Both boxes get the same names and the same index, which ComboBox_SelectTemplateChange relies
    // on. An unknown name selects the first template, and with no templates the index of -1 leaves
    // both boxes without a current item.
    const int index = templateIndexFor(names, templateName);
    for (QComboBox* box : {ComboBox_SelectTemplate, ComboBox_TempSel}) {
        box->clear();
        box->addItems(names);
        box->setCurrentIndex(index);
    }
}

void SupplierSelectionPanel::ShowSelectionTemplate(QString templateName)
{
    // With no name, the first template is taken if nothing is current. With no templates,
    // kDefaultTemplateName becomes the only item of both boxes; it is not stored until
    // Button_TempSaveClick saves it. The current text then serves as the name.
    if (templateName.isEmpty()) {
        if (ComboBox_SelectTemplate->count() > 0) {
            if (ComboBox_SelectTemplate->currentIndex() < 0)
                ComboBox_SelectTemplate->setCurrentIndex(0);
        } else {
            ComboBox_SelectTemplate->addItem(kDefaultTemplateName);
            ComboBox_SelectTemplate->setCurrentIndex(0);
            ComboBox_TempSel->clear();
            ComboBox_TempSel->addItem(kDefaultTemplateName);
            ComboBox_TempSel->setCurrentIndex(0);
        }
        templateName = ComboBox_SelectTemplate->currentText();
    }
    // The check list shows every supplier in the price database, ticked when its exact name is in
    // the template. Stored names that no supplier still has do not appear in it.
    templateSuppliers_ = templateSuppliers(orderDb_, templateName);
    CheckListBox_TempPostav->clear();
    for (const SupplierEntry& e : listSuppliers(priceDb_)) {
        auto* item = new QListWidgetItem(e.name, CheckListBox_TempPostav);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(templateSuppliers_.contains(e.name) ? Qt::Checked : Qt::Unchecked);
    }
}

void SupplierSelectionPanel::SpeedButton_AllPostavClick()
{
    guarded(messages_, [&] {
        // isHidden tests the panel's own flag, so the toggle works even while an ancestor is not
        // shown, where isVisible would report false.
        const bool closing = !Panel_SelPostav->isHidden();
        Panel_SelPostav->setVisible(!closing);
        // Every open and close keeps the current template name while refilling the boxes, closes
        // the setup panel and rereads the flags.
        FillTemplateLists(ComboBox_SelectTemplate->currentText());
        Panel_TemplateSetup->hide();
        reloadSuppliers();
        // exchange clears the flag and returns its old value. Closing after ticks therefore emits
        // once, and closing without ticks emits nothing. Opening never emits and leaves the flag
        // as it is.
        if (closing && std::exchange(ticksPending_, false))
            emit selectionChanged();
    });
}

void SupplierSelectionPanel::Button_SelectAllClick()
{
    guarded(messages_, [&] {
        setAllSuppliersVisible(priceDb_, true);
        reloadSuppliers();
        selectionApplied();
    });
}

void SupplierSelectionPanel::Button_SelectNotClick()
{
    guarded(messages_, [&] {
        setAllSuppliersVisible(priceDb_, false);
        reloadSuppliers();
        selectionApplied();
    });
}

void SupplierSelectionPanel::Button_SelPostavUpdateClick()
{
    guarded(messages_, [&] {
        // With no current item the name is empty: then only the list is reread and a search is
        // asked for.
        const QString name = ComboBox_SelectTemplate->currentIndex() >= 0 ? ComboBox_SelectTemplate->currentText() : QString();
        if (!name.isEmpty()) {
            applyTemplate(priceDb_, orderDb_, name);
            // Brings the setup panel's check list into line with the template just applied.
            ShowSelectionTemplate(name);
        }
        reloadSuppliers();
        selectionApplied();
    });
}

void SupplierSelectionPanel::BitBtn5Click()
{
    guarded(messages_, [&] {
        Panel_TemplateSetup->show();
        GroupBox_TempAdd->hide();
        ShowSelectionTemplate(ComboBox_SelectTemplate->currentText());
    });
}

void SupplierSelectionPanel::BitBtn_TempAddClick()
{
    Edit_TempSel->clear();
    GroupBox_TempAdd->show();
}

void SupplierSelectionPanel::Button9Click() { GroupBox_TempAdd->hide(); }

void SupplierSelectionPanel::Button_TempAddClick()
{
    // The new name only goes into the two boxes; nothing is stored until Button_TempSaveClick. A
    // blank name just closes the group. A name already listed is added a second time, but after a
    // save FillTemplateLists shows it once.
    const QString name = Edit_TempSel->text().trimmed();
    if (!name.isEmpty()) {
        for (QComboBox* box : {ComboBox_TempSel, ComboBox_SelectTemplate}) {
            box->addItem(name);
            box->setCurrentIndex(box->count() - 1);
        }
    }
    GroupBox_TempAdd->hide();
}

void SupplierSelectionPanel::Button_TempSaveClick()
{
    guarded(messages_, [&] {
        // A name typed but not confirmed with Button_TempAdd is still taken as the template to
        // save. It is added here to ComboBox_TempSel only, and FillTemplateLists below puts it
        // into both boxes.
        if (GroupBox_TempAdd->isVisible() && !Edit_TempSel->text().trimmed().isEmpty()) {
            ComboBox_TempSel->addItem(Edit_TempSel->text().trimmed());
            ComboBox_TempSel->setCurrentIndex(ComboBox_TempSel->count() - 1);
        }
        GroupBox_TempAdd->hide();
        const QString name = ComboBox_TempSel->currentText();
        // An empty box has no name, so nothing is saved.
        if (name.isEmpty())
            return;
        QStringList ticked;
        for (int i = 0; i < CheckListBox_TempPostav->count(); ++i) {
            if (CheckListBox_TempPostav->item(i)->checkState() == Qt::Checked)
                ticked << CheckListBox_TempPostav->item(i)->text();
        }
        // The ticked names go in check-list order and replace the template's stored rows.
        saveTemplate(orderDb_, name, ticked);
        if (CheckListBox_TempPostav->count() > 0)
            CheckListBox_TempPostav->setCurrentRow(0);
        // The lists show what is stored: a template saved empty is gone.
        FillTemplateLists(name);
        ShowSelectionTemplate(name);
    });
}

void SupplierSelectionPanel::BitBtn_TempDelClick()
{
    guarded(messages_, [&] {
        const int index = ComboBox_TempSel->currentIndex();
        // With no current template there is nothing to delete, and the lists stay as they are.
        if (index < 0)
            return;
        QString name = ComboBox_TempSel->currentText();
        // Without ask_ the answer counts as No, and the lists are only refilled around the same
        // name.
        if (ask_ && ask_(QStringLiteral("Удалить шаблон \"%1\"?").arg(name))) {
            QStringList before;
            // The names are taken before deleting so that templateAfterDelete can pick the
            // neighbour by position. Example: with A, B and C, deleting B at index 1 selects C.
            for (int i = 0; i < ComboBox_TempSel->count(); ++i)
                before << ComboBox_TempSel->itemText(i);
            deleteTemplate(orderDb_, name);
            name = templateAfterDelete(before, index);
        }
        // After the only template is deleted, the name is empty. FillTemplateLists then leaves
        // both boxes empty, and ShowSelectionTemplate puts kDefaultTemplateName into them.
        FillTemplateLists(name);
        ShowSelectionTemplate(name);
    });
}

void SupplierSelectionPanel::ComboBox_SelectTemplateChange()
{
    // The index is copied only when the setup box has that position. setCurrentIndex does not emit
    // activated, so the setup check list is not refreshed by this copy.
    if (ComboBox_SelectTemplate->currentIndex() < ComboBox_TempSel->count())
        ComboBox_TempSel->setCurrentIndex(ComboBox_SelectTemplate->currentIndex());
}

void SupplierSelectionPanel::ComboBox_TempSelChange()
{
    guarded(messages_, [this] { ShowSelectionTemplate(ComboBox_TempSel->currentText()); });
}

} // namespace velmora::search
