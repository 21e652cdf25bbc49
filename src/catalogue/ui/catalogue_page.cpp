/*
 * Ties the catalogue's group tree, goods panel, goods card, search window and article-settings
 * window together and answers their signals. ReopenGoodsList rebuilds the goods model's filter
 * from the selected group and the remembered name part. Tree changes and saved goods reopen that
 * list and send the goods totals to status slot 0. Moving goods works in two steps: CopyTovarClick
 * keeps the chosen codes and a ready flag, and InsertTovarClick files them under the target group.
 * start loads the tree root, the totals and the first list.
 */
#include "catalogue_page.h"

#include "catalogue_goods_panel.h"
#include "form_artikul.h"
#include "form_main_tov_ad_ed.h"
#include "form_search.h"

#include "catalogue/article_code.h"
#include "catalogue/goods_card_data.h"
#include "catalogue/goods_commands.h"
#include "catalogue/goods_list.h"
#include "catalogue/group_tree.h"
#include "catalogue/new_tovar_import.h"

#include "platform/widgets/guarded.h"
#include "storage/settings_store.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::catalogue {

CataloguePage::CataloguePage(db::Connection& priceDb, SettingsStore& settings, CatalogueDialogs dialogs,
                             QWidget* windowParent)
    : QObject(windowParent), priceDb_(priceDb), settings_(settings), dialogs_(std::move(dialogs))
{
    setObjectName(QStringLiteral("CataloguePage"));
    groupsPanel_ = new QWidget;
    groupsPanel_->setObjectName(QStringLiteral("Panel_Groups"));
    auto* collapse = new QToolButton(groupsPanel_);
    collapse->setObjectName(QStringLiteral("SpeedButton_Tree"));
    collapse->setToolTip(QStringLiteral("Свернуть все ветви"));
    collapse->setText(QStringLiteral("Свернуть все ветви"));
    collapse->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    collapse->setIcon(collapse->style()->standardIcon(QStyle::SP_ArrowUp));
    collapse->setAutoRaise(true);
    tree_ = new GroupTreeView(priceDb_, groupsPanel_);
    tree_->setMessageSink(dialogs_.message);
    tree_->setQuestionHandler(dialogs_.confirm);
    auto* layout = new QVBoxLayout(groupsPanel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(collapse, 0, Qt::AlignLeft);
    layout->addWidget(tree_, 1);

    // The goods panel is created without a parent. It is either placed by the caller or deleted by
    // the destructor.
    goods_ = new CatalogueGoodsPanel(priceDb_);
    // The card, search and article windows are parented to windowParent. The destructor deletes
    // only those that end up with no parent.
    card_ = new Form_MainTovAdEd(priceDb_, windowParent);
    card_->setMessageSink(dialogs_.message);
    search_ = new Form_Search(priceDb_, windowParent);
    search_->setMessageSink(dialogs_.message);
    artikul_ = new Form_Artikul(settings_, windowParent);
    artikul_->setMessageSink(dialogs_.message);

    connect(collapse, &QToolButton::clicked, tree_, &GroupTreeView::SpeedButton_TreeClick);
    connect(tree_, &GroupTreeView::groupChosen, this, &CataloguePage::onGroupChosen);
    connect(tree_, &GroupTreeView::goodsChanged, this, [this] {
        ShowGoodsTotals();
        ReopenGoodsList();
    });
    connect(tree_, &GroupTreeView::collapsedAll, this, &CataloguePage::ReopenGoodsList);
    connect(tree_, &GroupTreeView::programEndRequested, this, &CataloguePage::programEndRequested);

    connect(goods_, &CatalogueGoodsPanel::currentGoodChanged, this, &CataloguePage::currentGoodChanged);
    connect(goods_->grid(), &QTableView::doubleClicked, this, &CataloguePage::Button_MainTovEditClick);
    connect(goods_->addButton(), &QPushButton::clicked, this, &CataloguePage::Button_MainTovAddClick);
    connect(goods_->editButton(), &QPushButton::clicked, this, &CataloguePage::Button_MainTovEditClick);
    connect(goods_->deleteButton(), &QPushButton::clicked, this, &CataloguePage::Button_MainTovDelClick);
    connect(goods_->filterButton(), &QToolButton::clicked, this, &CataloguePage::SpeedButton_TovarFilterClick);
    connect(goods_->allButton(), &QToolButton::clicked, this, &CataloguePage::SpeedButton_TovarAllClick);
    connect(goods_->filterEdit(), &QLineEdit::returnPressed, this, &CataloguePage::SpeedButton_TovarFilterClick);
    connect(goods_->popupMenu()->findChild<QAction*>(QStringLiteral("CopyTovar")), &QAction::triggered, this,
            &CataloguePage::CopyTovarClick);
    connect(goods_->popupMenu()->findChild<QAction*>(QStringLiteral("InsertTovar")), &QAction::triggered, this,
            &CataloguePage::InsertTovarClick);

    connect(card_, &Form_MainTovAdEd::goodSaved, this, &CataloguePage::showGoodSaved);
    connect(search_, &Form_Search::locateRequested, this, &CataloguePage::LocateFoundProduct);
    // Closing the search window also closes the goods card.
    connect(search_, &Form_Search::closed, card_, &QWidget::close);
}

CataloguePage::~CataloguePage()
{
    // Panels nobody placed, windows without a parent window.
    for (QWidget* w : {static_cast<QWidget*>(groupsPanel_), static_cast<QWidget*>(goods_.data()),
                       static_cast<QWidget*>(card_.data()), static_cast<QWidget*>(search_.data()),
                       static_cast<QWidget*>(artikul_.data())})
        if (w && !w->parentWidget())
            delete w;
}

CatalogueGoodsPanel* CataloguePage::goods() const { return goods_; }
Form_MainTovAdEd* CataloguePage::card() const { return card_; }
Form_Search* CataloguePage::searchWindow() const { return search_; }
Form_Artikul* CataloguePage::articleWindow() const { return artikul_; }

// Returns 0 once the panel is gone, so the edit and delete paths see no good.
qint64 CataloguePage::currentGood() const { return goods_ ? goods_->currentCode() : 0; }

void CataloguePage::report(const QString& text) const
{
    if (dialogs_.message)
        dialogs_.message(text);
}

// With no confirm handler every question is answered no.
bool CataloguePage::ask(const QString& text) const { return dialogs_.confirm && dialogs_.confirm(text); }

void CataloguePage::start()
{
    tree_->LoadGroupTreeRoot();
    ShowGoodsTotals();
    ReopenGoodsList();
}

qint64 CataloguePage::targetGroup() const
{
    // The goods of no group take no new goods: they belong to no group.
    if (tree_->ungroupedSelected())
        return 0;
    // With no group selected in the tree, the last group chosen is used. For example, if group 12
    // was chosen earlier and the tree now selects nothing, new goods go to 12.
    return tree_->selectedGroup() > 0 ? tree_->selectedGroup() : currentGroupCode_;
}

void CataloguePage::onGroupChosen(qint64 code)
{
    // A code of 0, from the ungrouped node or no node, keeps the remembered group.
    if (code > 0)
        currentGroupCode_ = code;
    ReopenGoodsList();
}

void CataloguePage::ReopenGoodsList()
{
    // The pricing is read again before each reopen, so changed markups or rounding show up in the
    // list.
    if (pricing_)
        goods_->model()->setPricing(pricing_());
    GoodsListFilter filter = goods_->model()->filter();
    // Without a selected group the list keeps its group.
    if (const qint64 group = tree_->selectedGroup(); group > 0 || tree_->ungroupedSelected())
        filter.kategor = QString::number(group);
    filter.namePart = namePart_;
    guarded(dialogs_.message, [&] { goods_->model()->reopen(filter); });
}

void CataloguePage::ShowGoodsTotals()
{
    guarded(dialogs_.message, [&] { emit statusTextChanged(0, goodsTotalsText(readGoodsTotals(priceDb_))); });
}

void CataloguePage::Button_MainTovAddClick()
{
    const qint64 group = targetGroup();
    // 0 covers both no known group and the ungrouped node.
    if (group <= 0) {
        report(QStringLiteral("Выберите группу товаров"));
        return;
    }
    guarded(dialogs_.message, [&] {
        const ArticleSettings article = readArticleSettings(settings_);
        // The article settings are read once per click. The builder turns the new good's code and
        // its group code into the article.
        card_->showCard(openCardForAdd(priceDb_, group, [&article](qint64 code, const QString& groupCode) {
            return BuildArticleCode(article, QString::number(code), groupCode);
        }));
    });
}

void CataloguePage::Button_MainTovEditClick()
{
    const qint64 code = currentGood();
    if (code <= 0)
        return;
    CardOpening opening;
    bool opened = false;
    if (!guarded(dialogs_.message,
                 [&] { opened = openCardForEdit(priceDb_, code, pricing_ ? pricing_().roundDigits : 2, opening); }) ||
        !opened)
        return;
    card_->showCard(opening);
}

void CataloguePage::showGoodSaved(qint64 code)
{
    ReopenGoodsList();
    goods_->moveToCode(code);
    ShowGoodsTotals();
}

void CataloguePage::Button_MainTovDelClick()
{
    if (ask(kDeleteGoodsQuestion)) {
        // The row is taken before deleting so the cursor can land on the row above the deleted
        // one. The totals are refreshed even when the user says no.
        const int row = goods_->grid()->currentIndex().row();
        // Every marked good is deleted, not only the current one.
        guarded(dialogs_.message, [&] { deleteGoods(priceDb_, goods_->markedCodes()); });
        ReopenGoodsList();
        goods_->moveToRow(row - 1);
    }
    ShowGoodsTotals();
}

void CataloguePage::CopyTovarClick()
{
    goodsToMove_ = goods_->chosenCodes();
    if (goodsToMove_.isEmpty())
        return;
    goodsToMoveReady_ = true;
    report(kGoodsPreparedMessage);
}

void CataloguePage::InsertTovarClick()
{
    if (!goodsToMoveReady_) {
        report(kNoGoodsToMoveMessage);
        return;
    }
    const qint64 group = targetGroup();
    if (group <= 0)
        return;
    // After a failed move the codes stay prepared so the paste can be tried again.
    if (!guarded(dialogs_.message, [&] { moveGoods(priceDb_, goodsToMove_, group); }))
        return;
    goodsToMove_.clear();
    goodsToMoveReady_ = false;
    ReopenGoodsList();
}

void CataloguePage::SpeedButton_TovarAllClick()
{
    namePart_.clear();
    ReopenGoodsList();
}

void CataloguePage::SpeedButton_TovarFilterClick()
{
    namePart_ = goods_->filterEdit()->text();
    ReopenGoodsList();
}

void CataloguePage::openSearch(const QString& field)
{
    search_->setSearchField(field);
    search_->show();
    // The window is centred on its screen's available area after show, once its frame geometry is
    // known.
    if (const QScreen* screen = search_->screen()) {
        QRect frame = search_->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        search_->move(frame.topLeft());
    }
    search_->raise();
    search_->activateWindow();
}

void CataloguePage::SearchArtTovarClick() { openSearch(QStringLiteral("Art")); }

void CataloguePage::SearchNameTovarClick() { openSearch(QStringLiteral("Tovar")); }

void CataloguePage::SetupArtikulClick() { artikul_->exec(); }

void CataloguePage::SpeedButton_RefreshClick()
{
    guarded(dialogs_.message, [&] {
        const qint64 group = tree_->selectedGroup();
        const qint64 good = currentGood();
        // Reloading the tree drops its selection, so the group and the good are found again by the
        // codes saved just before.
        tree_->LoadGroupTreeRoot();
        if (group > 0)
            tree_->selectGroup(group);
        ReopenGoodsList();
        goods_->moveToCode(good);
        ShowGoodsTotals();
    });
}

void CataloguePage::N25Click()
{
    emit statusTextChanged(0, QString());
    if (!ask(kNewTovarContinueQuestion))
        return;
    NewTovarResult result;
    if (!guarded(dialogs_.message, [&] {
                // The second question lists the row counts, so building it reads the database and
                // is therefore asked inside guarded. A no answer adds the new goods without
                // clearing.
                const bool clearFirst = ask(newTovarClearQuestion(priceDb_));
                result = buildCatalogueFromNewTovar(priceDb_, clearFirst);
            }))
        return;
    // A refused run is reported. After any run that did not throw, the tree, list and totals are
    // reloaded.
    if (const QString refusal = newTovarRefusalMessage(result); !refusal.isEmpty())
        report(refusal);
    tree_->LoadGroupTreeRoot();
    ReopenGoodsList();
    ShowGoodsTotals();
}

void CataloguePage::LocateFoundProduct(const FoundGood& good, bool openGroups)
{
    guarded(dialogs_.message, [&] {
        card_->close();
        tree_->collapseAll();
        const qint64 group = good.kategor.toLongLong();
        // The nodes and the good are found by their codes, never by their names.
        if (!(openGroups && tree_->selectGroup(group))) {
            const QSignalBlocker quiet(tree_);
            tree_->setCurrentItem(nullptr);
        }
        // The filter is set straight to the good's group, and any name filter is cleared, so the
        // good is in the list even if a name filter was active.
        GoodsListFilter filter = goods_->model()->filter();
        filter.kategor = good.kategor;
        filter.namePart.clear();
        namePart_.clear();
        goods_->model()->reopen(filter);
        goods_->moveToCode(good.code);
        currentGroupCode_ = group;
        // The card then opens for the good that was just selected.
        Button_MainTovEditClick();
    });
}

} // namespace velmora::catalogue
