/*
 * Builds and drives the order page. A number combo box picks the current order, whose lines fill
 * an OrderLinesModel that is shown in a table view and edited through OrderLineDelegate. The
 * client fields sit above the grid and the export buttons below it. RefreshOrder is the central
 * reload: for the number in the combo box it reads the lines, the total and the order's client,
 * using free functions on env_.orderDb inside guarded. The flags orderNumbersFilling_,
 * orderClientsFilling_ and refreshingTotals_ keep the programmatic fills and nested recounts from
 * running the reload handlers. TabSheet_ZakazShow is the entry when the tab is shown: it fills the
 * numbers, reads the rate and the currency, reprices through env_.priceDb and then reloads. The
 * exports recount, run an exporter on OrderExportInput and open the workbooks it wrote.
 */
#include "orders/ui/order_tab.h"

#include "orders/order_numbers.h"
#include "orders/order_rate.h"
#include "orders/ui/click_label.h"
#include "orders/ui/order_field_filters.h"
#include "orders/ui/order_line_delegate.h"
#include "orders/ui/order_lines_model.h"
#include "orders/ui/named_widgets.h"
#include "platform/widgets/guarded.h"
#include "platform/spreadsheet/handover.h"
#include "storage/value_helpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmora::orders {

OrderTab::OrderTab(OrderTabEnvironment environment, QWidget* parent) : QWidget(parent), env_(std::move(environment))
{
    setObjectName(QStringLiteral("Panel_Zakaz"));
    buildControls();
}

OrderTab::~OrderTab() = default;

void OrderTab::buildControls()
{
    // The order-number row.
    ComboBox_ZakazNumber = named(new QComboBox(this), "ComboBox_ZakazNumber");
    // The number box can be typed into, but NoInsert keeps typed numbers out of the list. Pressing
    // Return loads the typed order through RefreshOrder.
    ComboBox_ZakazNumber->setEditable(true);
    ComboBox_ZakazNumber->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_ZakazNumber->setToolTip(QStringLiteral("Выбор номера заказа в базе"));
    ComboBox_ZakazNumber->setMinimumWidth(90);
    SpeedButton_ZakazNew = named(new QToolButton(this), "SpeedButton_ZakazNew");
    SpeedButton_ZakazNew->setText(QStringLiteral("+"));
    SpeedButton_ZakazNew->setToolTip(QStringLiteral("Новый заказ"));
    Label_DelOneZakaz = named(new ClickLabel(QStringLiteral(" X "), this), "Label_DelOneZakaz");
    Label_DelOneZakaz->setToolTip(QStringLiteral("Удаление заказа из базы"));
    Label_DelOneZakaz->setCursor(Qt::PointingHandCursor);

    // Hidden in the layout: rate, currency, the import's order number, and
    // the purchase template of the client layout mode (start-up shows it).
    Label_KursDollar = named(new QLabel(QStringLiteral("Курс рубля:"), this), "Label_KursDollar");
    Label_KursDollar->hide();
    Edit_KursDollar = named(new QLineEdit(this), "Edit_KursDollar");
    Edit_KursDollar->setMaximumWidth(70);
    Edit_KursDollar->setToolTip(
        QStringLiteral("Рублей за единицу валюты цен: в таблице курсов валют этого курса нет"));
    Edit_KursDollar->hide();
    InstallRateKeyFilter(Edit_KursDollar);
    auto* currency = named(new QGroupBox(QStringLiteral("Используемая валюта"), this), "GroupBox_PriceName");
    RadioButton_Dollars = named(new QRadioButton(QStringLiteral("доллары"), currency), "RadioButton_Dollars");
    RadioButton_RUB = named(new QRadioButton(QStringLiteral("рубли"), currency), "RadioButton_RUB");
    auto* currencyLayout = new QHBoxLayout(currency);
    currencyLayout->addWidget(RadioButton_Dollars);
    currencyLayout->addWidget(RadioButton_RUB);
    currency->hide();
    Edit_ZakazNumber = named(new QLineEdit(this), "Edit_ZakazNumber");
    Edit_ZakazNumber->setMaximumWidth(70);
    Edit_ZakazNumber->hide();
    InstallOrderNumberKeyFilter(Edit_ZakazNumber, env_.message);
    ComboBox_Template = named(new QComboBox(this), "ComboBox_Template");
    ComboBox_Template->addItems({QStringLiteral("Тальверон"), QStringLiteral("Мирвена")});
    // With -1 no template is chosen, and BitBtn_ZakazExcelClick then passes -1 to
    // ExportZayavkaClient.
    ComboBox_Template->setCurrentIndex(-1);
    ComboBox_Template->hide();

    auto* numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(QStringLiteral("Заказ №"), this));
    numberRow->addWidget(ComboBox_ZakazNumber);
    numberRow->addWidget(SpeedButton_ZakazNew);
    numberRow->addWidget(Label_DelOneZakaz);
    numberRow->addWidget(Edit_ZakazNumber);
    numberRow->addWidget(Label_KursDollar);
    numberRow->addWidget(Edit_KursDollar);
    numberRow->addWidget(currency);
    numberRow->addWidget(ComboBox_Template);
    numberRow->addStretch(1);

    // The client group.
    auto* client = named(new QGroupBox(QStringLiteral("Информация о клиенте"), this), "GroupBox_Client");
    ComboBox_Client = named(new QComboBox(client), "ComboBox_Client");
    ComboBox_Client->setEditable(true);
    ComboBox_Client->setInsertPolicy(QComboBox::NoInsert);
    ComboBox_Client->lineEdit()->setMaxLength(kClientNameLength);
    Edit_Phone = named(new QLineEdit(client), "Edit_Phone");
    Edit_Phone->setMaxLength(100);
    Edit_Address = named(new QLineEdit(client), "Edit_Address");
    Edit_Address->setMaxLength(255);
    Edit_Text = named(new QLineEdit(client), "Edit_Text");
    Edit_Text->setMaxLength(255);
    // The register's buttons two by two at the right, so that the group
    // fits a page control at its narrowest.
    auto* clientButtons = new QGridLayout;
    clientButtons->setVerticalSpacing(2);
    QToolButton* add = speedButton("SpeedButton_ClientAdd", QStringLiteral("Запомнить в базе"), client);
    QToolButton* select = speedButton("SpeedButton_ClientSel", QStringLiteral("Выбрать из базы"), client);
    QToolButton* edit = speedButton("SpeedButton_ClientEdit", QStringLiteral("Изменить в базе"), client);
    QToolButton* remove = speedButton("SpeedButton_ClientDel", QStringLiteral("Удалить из базы"), client);
    int place = 0;
    // Buttons go two to a row: place / 2 is the row and place % 2 the column. So add is at (0,0),
    // select at (0,1), edit at (1,0) and remove at (1,1).
    for (QToolButton* button : {add, select, edit, remove}) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        clientButtons->addWidget(button, place / 2, place % 2);
        ++place;
    }
    auto* clientGrid = new QGridLayout(client);
    clientGrid->addWidget(new QLabel(QStringLiteral("Клиент"), client), 0, 0);
    clientGrid->addWidget(ComboBox_Client, 0, 1, 1, 3);
    // The button block spans rows 0 and 1 in column 4.
    clientGrid->addLayout(clientButtons, 0, 4, 2, 1);
    clientGrid->addWidget(named(new QLabel(QStringLiteral("Телефон"), client), "Label16"), 1, 0);
    clientGrid->addWidget(Edit_Phone, 1, 1);
    clientGrid->addWidget(named(new QLabel(QStringLiteral("Адрес доставки"), client), "Label_Address"), 1, 2);
    clientGrid->addWidget(Edit_Address, 1, 3);
    clientGrid->addWidget(named(new QLabel(QStringLiteral("Примечание"), client), "Label4"), 2, 0);
    clientGrid->addWidget(Edit_Text, 2, 1, 1, 4);
    clientGrid->setColumnStretch(1, 1);
    clientGrid->setColumnStretch(3, 2);

    // The line grid.
    lines_ = new OrderLinesModel(this);
    // The model saves each edited field itself through writeLineField, keyed by the line's id. The
    // grid therefore needs no separate save step.
    lines_->setFieldWriter(
        [this](qint64 id, LineField field, const QString& text) { return writeLineField(id, field, text); });
    delegate_ = new OrderLineDelegate(this);
    DBCtrlGrid_Zakaz = named(new QTableView(this), "DBCtrlGrid_Zakaz");
    DBCtrlGrid_Zakaz->setModel(lines_);
    DBCtrlGrid_Zakaz->setItemDelegate(delegate_);
    DBCtrlGrid_Zakaz->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBCtrlGrid_Zakaz->setSelectionMode(QAbstractItemView::SingleSelection);
    DBCtrlGrid_Zakaz->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                      QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DBCtrlGrid_Zakaz->verticalHeader()->hide();
    // Two lines at the page control's lowest; it takes whatever more there is.
    DBCtrlGrid_Zakaz->setMinimumHeight(48);
    QHeaderView* header = DBCtrlGrid_Zakaz->horizontalHeader();
    header->setSectionResizeMode(OrderLinesModel::Tovar, QHeaderView::Stretch);
    header->resizeSection(OrderLinesModel::Art, 100);
    header->resizeSection(OrderLinesModel::PriceOut, 90);
    header->resizeSection(OrderLinesModel::Quantity, 70);
    header->resizeSection(OrderLinesModel::Summa, 90);
    header->resizeSection(OrderLinesModel::Postavshik, 140);
    header->resizeSection(OrderLinesModel::Delete, 30);

    // The buttons and the total.
    auto* bottom = new QHBoxLayout;
    QPushButton* addTovar = pushButton("Button_ZakazAddTovar", QStringLiteral("Новый товар"), this);
    QPushButton* excel = pushButton("BitBtn_ZakazExcel", QStringLiteral("Заказ для Клиента"), this);
    QPushButton* excelPostav = pushButton("BitBtn_ZakazExcelPostav", QStringLiteral("Заявки Поставщикам"), this);
    QPushButton* excelAll = pushButton("BitBtn_ExcelAll", QStringLiteral("Заказ в Excel"), this);
    QPushButton* quorvel = pushButton("Button_Quorvel", QStringLiteral("Таблица для закупера"), this);
    // These two buttons are created hidden, and their handlers are connected below all the same.
    quorvel->hide();
    QPushButton* zayavka = pushButton("BitBtn_Zayavka", QStringLiteral("Выгрузить Заказ клиенту"), this);
    zayavka->setToolTip(QStringLiteral("Выгрузка в Excel заказа без колонки \"Поставщики\""));
    zayavka->hide();
    QPushButton* itogo = pushButton("Button_Itogo", QStringLiteral("Пересчитать"), this);
    DBEdit_Itogo = named(new QLineEdit(this), "DBEdit_Itogo");
    DBEdit_Itogo->setReadOnly(true);
    DBEdit_Itogo->setAlignment(Qt::AlignRight);
    DBEdit_Itogo->setMinimumWidth(80);
    DBEdit_Itogo->setMaximumWidth(120);
    for (QPushButton* button : {addTovar, excel, excelPostav, excelAll, quorvel, zayavka})
        bottom->addWidget(button);
    bottom->addStretch(1);
    // The total stands at the right of the number row, where the row has
    // room to spare at the page control's narrowest.
    numberRow->addWidget(new QLabel(QStringLiteral("ИТОГО:"), this));
    numberRow->addWidget(DBEdit_Itogo);
    numberRow->addWidget(itogo);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(numberRow);
    layout->addWidget(client);
    layout->addWidget(DBCtrlGrid_Zakaz, 1);
    layout->addLayout(bottom);

    // Handlers run on the user's changes only (activated, textEdited,
    // clicked); the programmatic fills do not run them.
    connect(ComboBox_ZakazNumber, &QComboBox::activated, this, &OrderTab::RefreshOrder);
    connect(ComboBox_ZakazNumber->lineEdit(), &QLineEdit::returnPressed, this, &OrderTab::RefreshOrder);
    connect(SpeedButton_ZakazNew, &QToolButton::clicked, this, &OrderTab::SpeedButton_ZakazNewClick);
    connect(Label_DelOneZakaz, &ClickLabel::clicked, this, &OrderTab::Label_DelOneZakazClick);
    connect(ComboBox_Client, &QComboBox::activated, this, &OrderTab::ComboBox_ClientChange);
    connect(ComboBox_Client->lineEdit(), &QLineEdit::textEdited, this, &OrderTab::ComboBox_ClientChange);
    connect(add, &QToolButton::clicked, this, &OrderTab::SpeedButton_ClientAddClick);
    connect(select, &QToolButton::clicked, this, &OrderTab::SpeedButton_ClientSelClick);
    connect(edit, &QToolButton::clicked, this, &OrderTab::SpeedButton_ClientEditClick);
    connect(remove, &QToolButton::clicked, this, &OrderTab::SpeedButton_ClientDelClick);
    // A click in the Delete column removes that row's line. Clicks in the other columns only move
    // the selection.
    connect(DBCtrlGrid_Zakaz, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == OrderLinesModel::Delete)
            Label_ZakazDelClick(index.row());
    });
    // Leaving a field of the grid saves it and recounts the total, once the
    // editor is gone.
    connect(delegate_, &QAbstractItemDelegate::closeEditor, this,
            [this] { QTimer::singleShot(0, this, &OrderTab::UpdateOrderTotal); });
    connect(addTovar, &QPushButton::clicked, this, &OrderTab::Button_ZakazAddTovarClick);
    connect(itogo, &QPushButton::clicked, this, &OrderTab::Button_ItogoClick);
    connect(excel, &QPushButton::clicked, this, &OrderTab::BitBtn_ZakazExcelClick);
    connect(excelPostav, &QPushButton::clicked, this, &OrderTab::BitBtn_ZakazExcelPostavClick);
    connect(excelAll, &QPushButton::clicked, this, &OrderTab::BitBtn_ExcelAllClick);
    connect(quorvel, &QPushButton::clicked, this, &OrderTab::Button_QuorvelClick);
    connect(zayavka, &QPushButton::clicked, this, &OrderTab::BitBtn_ZayavkaClick);
    // The rate field's handler runs on every change, as a user edit.
    connect(Edit_KursDollar, &QLineEdit::textChanged, this, &OrderTab::Edit_KursDollarChange);
    // toggled fires both for the button that turns on and for the one that turns off. Filtering on
    // `on` runs exactly one handler per switch. It also fires on programmatic setChecked, which is
    // why TabSheet_ZakazShow blocks these signals.
    connect(RadioButton_Dollars, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton_DollarsClick();
    });
    connect(RadioButton_RUB, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            RadioButton_RUBClick();
    });
}

QString OrderTab::importOrderNumberText() const { return Edit_ZakazNumber->text(); }

void OrderTab::setImportOrderNumberText(const QString& text) { Edit_ZakazNumber->setText(text); }

void OrderTab::ClearClientFields()
{
    // setEditText empties only the typed name and leaves the client list intact.
    ComboBox_Client->setEditText(QString());
    Edit_Phone->clear();
    Edit_Address->clear();
    Edit_Text->clear();
}

// --- the order-number list and the current order

bool OrderTab::FillOrderNumbers(int n)
{
    bool found = false;
    guarded(env_.error, [&] {
        const QList<int> stored = StoredOrderNumbers(*env_.orderDb);
        // The counter from the user ini is read only when the database holds no orders, no number
        // was asked for and an ini path callback exists. In every other case 0 is passed.
        const int counter = stored.isEmpty() && n == 0 && env_.userIniPath ? ReadOrderCounter(env_.userIniPath()) : 0;
        const OrderNumberList list = BuildOrderNumberList(stored, n, counter);
        // The flag is set while the list is cleared and refilled, so a RefreshOrder reached
        // meanwhile returns at once. It is dropped before the current item is set.
        orderNumbersFilling_ = true;
        ComboBox_ZakazNumber->clear();
        ComboBox_ZakazNumber->addItems(list.entries);
        orderNumbersFilling_ = false;
        ComboBox_ZakazNumber->setCurrentIndex(list.selected);
        found = list.found;
    });
    // The flag is reset again here in case an exception left the fill half done.
    orderNumbersFilling_ = false;
    return found;
}

void OrderTab::RefreshOrder()
{
    if (orderNumbersFilling_)
        return;
    int number = 0;
    // Text that is not an order number, such as an empty box, leaves the grid and the client as
    // they are.
    if (!ParseOrderNumber(ComboBox_ZakazNumber->currentText(), &number))
        return;
    // An edit still open in the grid is kept, not dropped with the rows.
    delegate_->commitOpenEditor();
    guarded(env_.error, [&] {
        currentOrderNumber_ = number;
        showOrderLines(number);
        FillOrderClients(OrderClientName(*env_.orderDb, number));
    });
}

void OrderTab::UpdateOrderTotal()
{
    // A recount requested while one is running returns at once, so the rows are not reloaded
    // underneath it. Unlike RefreshOrder, it reloads currentOrderNumber_, which is the last loaded
    // order, even when the combo box text has since been edited.
    if (refreshingTotals_)
        return;
    refreshingTotals_ = true;
    delegate_->commitOpenEditor();
    guarded(env_.error, [&] { showOrderLines(currentOrderNumber_); });
    refreshingTotals_ = false;
}

void OrderTab::showOrderLines(int number)
{
    // The current line is found again by id after the reload, so a recount keeps the user's place
    // in the grid.
    const qint64 remembered = currentLineId();
    lines_->setLines(ReadOrderLines(*env_.orderDb, number));
    selectLine(remembered);
    const std::optional<double> total = OrderTotal(*env_.orderDb, number);
    // The total is shown with two decimals and a comma: 1234.5 becomes "1234,50". When there is no
    // total, the field is emptied.
    DBEdit_Itogo->setText(total ? QString::number(RoundValue(2, *total), 'f', 2).replace(u'.', u',') : QString());
}

void OrderTab::selectLine(qint64 lineId)
{
    // When the id is not found, for example 0, the first row is selected. With no rows nothing is
    // selected.
    const int row = lines_->rowOf(lineId);
    if (row >= 0)
        DBCtrlGrid_Zakaz->setCurrentIndex(lines_->index(row, OrderLinesModel::Tovar));
    else if (lines_->rowCount() > 0)
        DBCtrlGrid_Zakaz->setCurrentIndex(lines_->index(0, OrderLinesModel::Tovar));
}

qint64 OrderTab::currentLineId() const
{
    const QModelIndex current = DBCtrlGrid_Zakaz->currentIndex();
    // 0 means that no row is current; Label_ZakazDelClick treats an id of 0 as no line.
    return current.isValid() ? lines_->lineIdAt(current.row()) : 0;
}

bool OrderTab::writeLineField(qint64 lineId, LineField field, const QString& text)
{
    // Called by the grid's model from the view's editing: an edge as a
    // handler is.
    return guarded(env_.error, [&] { UpdateLineField(*env_.orderDb, lineId, field, text); });
}

void OrderTab::SpeedButton_ZakazNewClick()
{
    // The page is asked for before the new number is made, so the order tab is in front when it
    // loads.
    emit orderPageRequested();
    guarded(env_.error, [&] {
        const int number = IssueOrderNumber(*env_.orderDb, env_.userIniPath ? env_.userIniPath() : QString(),
                                            env_.error);
        FillOrderNumbers(number);
        currentOrderNumber_ = number;
        // If FillOrderNumbers did not leave the new number selected, it is appended and then
        // selected as the last item.
        if (ComboBox_ZakazNumber->currentText() != QString::number(number))
            ComboBox_ZakazNumber->addItem(QString::number(number));
        ComboBox_ZakazNumber->setCurrentIndex(ComboBox_ZakazNumber->count() - 1);
        FillOrderClients(QString());
    });
    // The reload runs outside guarded, so it also runs when issuing the number failed.
    RefreshOrder();
}

void OrderTab::Label_DelOneZakazClick()
{
    int number = 0;
    if (!ParseOrderNumber(ComboBox_ZakazNumber->currentText(), &number))
        return;
    // The order goes only on an explicit Yes.
    if (!env_.confirm || !env_.confirm(QStringLiteral("Удалить заказ  №") + QString::number(number) +
                                       QStringLiteral("  из базы?")))
        return;
    guarded(env_.error, [&] {
        DeleteOrder(*env_.orderDb, number);
        int previous = 0;
        // The item before the current one becomes the next order. When the deleted order was item
        // 0, itemText(-1) is empty, the parse fails and 0 is used.
        if (!ParseOrderNumber(ComboBox_ZakazNumber->itemText(ComboBox_ZakazNumber->currentIndex() - 1), &previous))
            previous = 0;
        currentOrderNumber_ = previous;
        FillOrderNumbers(previous);
    });
    RefreshOrder();
}

bool OrderTab::AddToOrder(const CardOffer& offer, const QString& quantityText)
{
    int number = 0;
    // Returns false without a valid number, on a duplicate, or when the write threw.
    if (!ParseOrderNumber(ComboBox_ZakazNumber->currentText(), &number))
        return false;
    bool added = false;
    guarded(env_.error, [&] {
        const AddedOffer result =
            AddOfferToOrder(*env_.orderDb, number, ComboBox_Client->currentText(), offer, quantityText);
        // An offer that is already in the order is not added again; the existing line is selected
        // instead.
        if (result.duplicate) {
            if (env_.message)
                env_.message(kDuplicateOfferMessage);
            selectLine(result.lineId);
            return;
        }
        added = true;
        RefreshOrder();
        // After the reload, the line with the highest id is selected.
        selectLine(HighestLineId(*env_.orderDb));
        emit orderPageRequested();
    });
    return added;
}

void OrderTab::Button_ZakazAddTovarClick()
{
    int number = 0;
    if (!ParseOrderNumber(ComboBox_ZakazNumber->currentText(), &number)) {
        if (env_.message)
            env_.message(QStringLiteral("Не указан номер заказа!"));
        return;
    }
    guarded(env_.error, [&] {
        AddBlankLine(*env_.orderDb, number, ComboBox_Client->currentText());
        RefreshOrder();
        // The blank line is expected as the grid's last row, which is selected for typing.
        if (lines_->rowCount() > 0)
            DBCtrlGrid_Zakaz->setCurrentIndex(lines_->index(lines_->rowCount() - 1, OrderLinesModel::Tovar));
    });
}

void OrderTab::Label_ZakazDelClick(int row)
{
    const qint64 id = lines_->lineIdAt(row);
    if (id == 0)
        return;
    guarded(env_.error, [&] { DeleteLine(*env_.orderDb, id); });
    // The reload runs even when the delete failed, so the grid shows what the database holds.
    RefreshOrder();
}

// --- clients

OrderClient OrderTab::clientFields() const
{
    return OrderClient{ComboBox_Client->currentText(), Edit_Phone->text(), Edit_Address->text(), Edit_Text->text()};
}

void OrderTab::FillOrderClients(const QString& name)
{
    guarded(env_.error, [&] {
        // While the list is refilled, the flag stops ShowClientDetails. The details are then shown
        // once, after the fill, and the flag is dropped outside guarded so that a failure cannot
        // leave it set.
        const ClientList list = BuildClientList(ClientNames(*env_.orderDb), name);
        orderClientsFilling_ = true;
        ComboBox_Client->clear();
        ComboBox_Client->addItems(list.entries);
        ComboBox_Client->setCurrentIndex(list.selected);
    });
    orderClientsFilling_ = false;
    ShowClientDetails(name);
}

void OrderTab::ShowClientDetails(const QString& name)
{
    if (orderClientsFilling_)
        return;
    guarded(env_.error, [&] {
        // An unknown client empties the phone, address and note fields.
        const std::optional<OrderClient> client = FindClient(*env_.orderDb, name);
        Edit_Phone->setText(client ? client->phone : QString());
        Edit_Address->setText(client ? client->address : QString());
        Edit_Text->setText(client ? client->note : QString());
    });
}

void OrderTab::ComboBox_ClientChange()
{
    // Runs on each pick and on each keystroke in the name, so every change is stored on the
    // current order at once.
    ShowClientDetails(ComboBox_Client->currentText());
    orderClientsFilling_ = false;
    StoreOrderClientName();
}

void OrderTab::StoreOrderClientName()
{
    int number = 0;
    if (!ParseOrderNumber(ComboBox_ZakazNumber->currentText(), &number))
        return;
    guarded(env_.error, [&] { orders::StoreOrderClientName(*env_.orderDb, number, ComboBox_Client->currentText()); });
}

void OrderTab::SaveOrderClient()
{
    const OrderClient client = clientFields();
    // The list is refilled even when saving failed, so it matches the database.
    guarded(env_.error, [&] { orders::SaveOrderClient(*env_.orderDb, client, env_.confirm); });
    FillOrderClients(client.name);
}

void OrderTab::SpeedButton_ClientEditClick()
{
    const OrderClient client = clientFields();
    bool changed = false;
    guarded(env_.error, [&] { changed = EditOrderClient(*env_.orderDb, client, env_.confirm); });
    // These three refill the list only when the called function reports a change, or a client that
    // is known.
    if (changed)
        FillOrderClients(client.name);
}

void OrderTab::SpeedButton_ClientSelClick()
{
    const QString name = ComboBox_Client->currentText();
    bool known = false;
    guarded(env_.error, [&] { known = SelectOrderClient(*env_.orderDb, name, env_.message); });
    if (known)
        FillOrderClients(name);
}

void OrderTab::SpeedButton_ClientDelClick()
{
    const QString name = ComboBox_Client->currentText();
    bool deleted = false;
    guarded(env_.error, [&] { deleted = DeleteOrderClient(*env_.orderDb, name, env_.confirm); });
    if (deleted)
        FillOrderClients(QString());
}

// --- the tab, the rate and the currency

void OrderTab::TabSheet_ZakazShow()
{
    // The number list is refilled while keeping the order loaded last.
    FillOrderNumbers(currentOrderNumber_);
    guarded(env_.error, [&] {
        const OrderRate rate =
            ReadOrderRate(*env_.orderDb, env_.roublesPerDisplayUnit);
        dollarRate_ = rate.rate;
        rateStored_ = rate.stored;
        const bool roubles = ReadPricesInRoubles(*env_.orderDb);
        {
            // The field and the buttons show the rate and the choice; the
            // recalculation below runs once for both.
            const QSignalBlocker quietRate(Edit_KursDollar);
            const QSignalBlocker quietDollars(RadioButton_Dollars);
            const QSignalBlocker quietRoubles(RadioButton_RUB);
            // The rate is shown with four decimals and a comma. The signals are blocked so that
            // setting the text does not run Edit_KursDollarChange.
            Edit_KursDollar->setText(RoundedDecimalText(dollarRate_, 4, u','));
            (roubles ? RadioButton_RUB : RadioButton_Dollars)->setChecked(true);
        }
        showStoredRate();
        // Prices in roubles are multiplied by the rate, and prices in dollars by 1. For example,
        // with a rate of 92.5 and roubles chosen, UpdateZakazPrices gets 92.5.
        UpdateZakazPrices(*env_.priceDb, roubles ? dollarRate_ : 1);
    });
    RefreshOrder();
}

void OrderTab::showStoredRate()
{
    // The rate field appears only when rateStored_ is set and roubles are chosen.
    const bool shown = rateStored_ && RadioButton_RUB->isChecked();
    Label_KursDollar->setVisible(shown);
    Edit_KursDollar->setVisible(shown);
}

void OrderTab::updateZakazPrices(double rate)
{
    guarded(env_.error, [&] { UpdateZakazPrices(*env_.priceDb, rate); });
}

void OrderTab::Edit_KursDollarChange()
{
    guarded(env_.error, [&] {
        // The typed rate is kept for when the currency table has none; while
        // it has one, that one prices the order.
        if (!Edit_KursDollar->text().isEmpty()) {
            // Empty text is not stored. Each other change writes the rate, then reprices and
            // reloads the order.
            const double stored = StoreDollarRateText(*env_.orderDb, Edit_KursDollar->text(), dollarRate_);
            if (rateStored_)
                dollarRate_ = stored;
        }
    });
    updateZakazPrices(RadioButton_RUB->isChecked() ? dollarRate_ : 1);
    RefreshOrder();
}

void OrderTab::RadioButton_DollarsClick()
{
    // The choice is stored first, then the field's visibility is updated. Dollars are priced at 1
    // and roubles at dollarRate_.
    guarded(env_.error, [&] { StorePricesInRoubles(*env_.orderDb, false); });
    showStoredRate();
    updateZakazPrices(1);
    RefreshOrder();
}

void OrderTab::RadioButton_RUBClick()
{
    guarded(env_.error, [&] { StorePricesInRoubles(*env_.orderDb, true); });
    showStoredRate();
    updateZakazPrices(dollarRate_);
    RefreshOrder();
}

// --- the workbooks

OrderExportInput OrderTab::exportInput() const
{
    OrderExportInput input;
    input.orderDb = env_.orderDb;
    input.priceDb = env_.priceDb;
    input.orderNumberText = ComboBox_ZakazNumber->currentText();
    input.layoutNumberText = Edit_ZakazNumber->text();
    input.client = clientFields();
    // The titles and the display code are filled only when their callbacks exist; otherwise the
    // defaults of OrderExportInput stay.
    if (env_.columnTitles)
        input.titles = env_.columnTitles();
    if (env_.displayCode)
        input.displayCode = env_.displayCode();
    input.programFolder = env_.programFolder;
    input.progress = env_.progress;
    return input;
}

void OrderTab::runExport(const std::function<QStringList(const OrderExportInput&)>& exporter)
{
    // The recount first saves any open edit and refreshes the total, so the exporter reads current
    // lines.
    UpdateOrderTotal();
    QStringList paths;
    // When the exporter throws, paths stays empty and nothing is opened.
    guarded(env_.error, [&] { paths = exporter(exportInput()); });
    // The grid back on the order's first line.
    if (lines_->rowCount() > 0)
        DBCtrlGrid_Zakaz->setCurrentIndex(lines_->index(0, OrderLinesModel::Tovar));
    handOver(paths);
}

void OrderTab::handOver(const QStringList& paths)
{
    QStringList notOpened;
    // Paths that the desktop could not open are listed in the status, joined by ", ", so the user
    // can find the files.
    for (const QString& path : paths)
        if (!sheet::openInDesktop(path))
            notOpened << path;
    if (!notOpened.isEmpty() && env_.status)
        env_.status(QStringLiteral("Сохранено: ") + notOpened.join(QStringLiteral(", ")));
}

void OrderTab::BitBtn_ZakazExcelClick()
{
    SaveOrderClient();
    // In client layout mode, the chosen template index is passed on, and it may be -1.
    if (env_.clientLayouts && env_.clientLayouts()) {
        const int templateIndex = ComboBox_Template->currentIndex();
        runExport([templateIndex](const OrderExportInput& in) { return QStringList{ExportZayavkaClient(in, templateIndex)}; });
    } else {
        runExport([](const OrderExportInput& in) { return QStringList{ExportZayavka(in)}; });
    }
}

void OrderTab::BitBtn_ZakazExcelPostavClick()
{
    SaveOrderClient();
    const bool layouts = env_.clientLayouts && env_.clientLayouts();
    SupplierRequests requests;
    // requests is filled inside runExport. If the exporter throws, it stays empty, and only
    // guarded's report is shown.
    runExport([&requests, layouts](const OrderExportInput& in) {
        requests = layouts ? ExportZakazPostavClient(in) : ExportZakazPostav(in);
        return requests.paths;
    });
    // Suppliers whose request failed and lines without a supplier are each listed on their own
    // line, joined by \r.
    if (!requests.failed.isEmpty() && env_.error)
        env_.error(QStringLiteral("Заявки не выгружены для поставщиков:\r") + requests.failed.join(u'\r'));
    if (!requests.withoutSupplier.isEmpty() && env_.message)
        env_.message(kLinesWithoutSupplierMessage + requests.withoutSupplier.join(u'\r'));
}

void OrderTab::BitBtn_ExcelAllClick()
{
    SaveOrderClient();
    runExport([](const OrderExportInput& in) { return QStringList{ExportZakazAll(in)}; });
}

void OrderTab::Button_QuorvelClick()
{
    SaveOrderClient();
    runExport([](const OrderExportInput& in) { return QStringList{ExportZakazPurchaser(in)}; });
}

void OrderTab::BitBtn_ZayavkaClick()
{
    // Unlike the other exports, this one does not save the client first.
    runExport([](const OrderExportInput& in) { return QStringList{ExportZayavka(in)}; });
}

} // namespace velmora::orders
