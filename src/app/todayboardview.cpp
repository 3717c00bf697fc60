/*
 * Lays out the counter's day in five list panels, fills them from a reports::TodayBoard read
 * through the session, and turns activation of a line into a command run. Each openable line
 * carries its command name and the contract, plates or start time in item data roles; openLine
 * reads them back into a ScreenChoice for CommandRegistry::run. scheduleRefresh starts a
 * single-shot zero-interval timer, and refresh stops it, reads the board, refills every list and
 * stamps the state label. A failed read changes only the label, keeping the previous board and
 * lists.
 */
#include "app/todayboardview.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/commandregistry.h"
#include "data/session.h"
#include "platform/db/dberror.h"

namespace {

// What a line opens: the command and what it is opened on.
enum Role { CommandRole = Qt::UserRole, ContractRole, PlatesRole, StartRole };

QString money(db::Money value) {
    return value.toString(2);
}

// The command in CommandRole of column 0 is what makes a line openable; lines built directly with
// new QTreeWidgetItem have none, and openLine ignores them.
QTreeWidgetItem* line(QTreeWidget* list, const QStringList& cells, const QString& command) {
    auto* item = new QTreeWidgetItem(list, cells);
    item->setData(0, CommandRole, command);
    return item;
}

// A list's last line when rows were left out.
void moreLine(QTreeWidget* list, bool more) {
    // The notice names reports::kBoardRows as the number shown; it carries no command, so
    // activating it does nothing.
    if (more) new QTreeWidgetItem(list, {QStringLiteral("……（仅显示前%1条）").arg(reports::kBoardRows)});
}

}  // namespace

TodayBoardView::TodayBoardView(Session& session, CommandRegistry& commands, QWidget* parent)
    : QFrame(parent), session_(session), commands_(commands), refreshTimer_(new QTimer(this)) {
    setObjectName(QStringLiteral("todayBoard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 12, 16, 12);
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    returnsList = addPanel(grid, 0, 0, QStringLiteral("今日应还及逾期"),
                           {QStringLiteral("合同号"), QStringLiteral("客户"), QStringLiteral("电话"),
                            QStringLiteral("车辆"), QStringLiteral("应还时间"), QStringLiteral("情况")});
    reservationsList = addPanel(grid, 0, 1, QStringLiteral("今日预租取车"),
                                {QStringLiteral("合同号"), QStringLiteral("客户"), QStringLiteral("电话"),
                                 QStringLiteral("车辆"), QStringLiteral("租车时间")});
    freeList =
        addPanel(grid, 1, 0, QStringLiteral("待租车辆"), {QStringLiteral("车型"), QStringLiteral("数量")});
    dueList = addPanel(grid, 1, 1, QStringLiteral("验车及保险到期"),
                       {QStringLiteral("车牌号"), QStringLiteral("事项"), QStringLiteral("日期")});
    moneyList =
        addPanel(grid, 1, 2, QStringLiteral("今日账目"), {QStringLiteral("项目"), QStringLiteral("金额")});
    // The top panels are added again so returns spans columns 0 and 1 and reservations takes
    // column 2; with stretches 3, 3 and 2, about 800 pixels to share give roughly 300, 300 and
    // 200.
    grid->addWidget(returnsList->parentWidget(), 0, 0, 1, 2);
    grid->addWidget(reservationsList->parentWidget(), 0, 2);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);
    outer->addLayout(grid, 1);
    stateLabel = new QLabel(this);
    stateLabel->setObjectName(QStringLiteral("todayBoardState"));
    outer->addWidget(stateLabel);

    // start() on a timer still pending restarts it instead of queueing a second timeout, so calls
    // made before the event loop runs again cost one read.
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, [this] { refresh(); });
}

QTreeWidget* TodayBoardView::addPanel(QGridLayout* grid, int row, int column, const QString& title,
                                      const QStringList& headers) {
    // The grid placement here is the panel's, not the list's, which is why the constructor reaches
    // a panel through list->parentWidget().
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("todayPanel"));
    panel->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(10, 8, 10, 10);
    auto* heading = new QLabel(title, panel);
    heading->setObjectName(QStringLiteral("todayPanelTitle"));
    QFont font = heading->font();
    font.setBold(true);
    // The title is 15% larger than the label's default point size.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    heading->setFont(font);
    layout->addWidget(heading);
    auto* list = new QTreeWidget(panel);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setHeaderLabels(headers);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->header()->setStretchLastSection(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // itemActivated is the signal a double-click and Enter on a line emit.
    connect(list, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { openLine(item); });
    layout->addWidget(list);
    grid->addWidget(panel, row, column);
    return list;
}

void TodayBoardView::scheduleRefresh() {
    refreshTimer_->start();
}

bool TodayBoardView::refresh() {
    // Drops a refresh still pending, since this call reads now.
    refreshTimer_->stop();
    try {
        // Assigned only after a successful read, so on an error board_ and the lists keep their
        // last contents.
        board_ = reports::readTodayBoard(session_);
    } catch (const db::DbError& e) {
        stateLabel->setText(QStringLiteral("今日看板读取失败：") + e.message());
        return false;
    }
    fill(board_);
    stateLabel->setText(QStringLiteral("更新于 ") +
                        session_.clock().now().toString(QStringLiteral("HH:mm:ss")) +
                        QStringLiteral("（双击或回车打开）"));
    return true;
}

void TodayBoardView::fill(const reports::TodayBoard& board) {
    // Clearing every list first keeps a refresh from duplicating lines, including the 合计 line of
    // freeList.
    for (QTreeWidget* list : {returnsList, reservationsList, freeList, dueList, moneyList}) list->clear();
    const QString dateTime = QStringLiteral("yyyy-MM-dd HH:mm");
    for (const reports::BoardContract& c : board.returns) {
        QTreeWidgetItem* item =
            line(returnsList,
                 {c.contract, c.party, c.phone, c.plates, c.time.toString(dateTime), reports::lateText(c)},
                 QStringLiteral("还车结算"));
        item->setData(0, ContractRole, c.contract);
        // Only the 情况 column turns red, and only when lateMinutes is above zero.
        if (c.lateMinutes > 0) item->setForeground(5, QColor(0xb0, 0x20, 0x20));
    }
    moreLine(returnsList, board.moreReturns);
    for (const reports::BoardContract& c : board.reservations) {
        QTreeWidgetItem* item =
            line(reservationsList, {c.contract, c.party, c.phone, c.plates, c.time.toString(dateTime)},
                 QStringLiteral("车辆出租"));
        item->setData(0, ContractRole, c.contract);
        // Reservations also carry their start time for 车辆出租; returns carry only the contract.
        item->setData(0, StartRole, c.time);
    }
    moreLine(reservationsList, board.moreReservations);
    // free sums the counts of every type, an empty type showing as （未分类）; types of 3 and 2
    // vehicles give a 合计 of 5, a line without a command.
    int free = 0;
    for (const reports::BoardFreeType& t : board.freeByType) {
        new QTreeWidgetItem(
            freeList, {t.type.isEmpty() ? QStringLiteral("（未分类）") : t.type, QString::number(t.count)});
        free += t.count;
    }
    new QTreeWidgetItem(freeList, {QStringLiteral("合计"), QString::number(free)});
    for (const reports::BoardVehicleDue& d : board.vehiclesDue) {
        QTreeWidgetItem* item =
            line(dueList, {d.plate, d.what, d.date.toString(QStringLiteral("yyyy-MM-dd"))},
                 QStringLiteral("车辆入库"));
        // The plate is stored as a one-element list because openLine reads this role with
        // toStringList.
        item->setData(0, PlatesRole, QStringList{d.plate});
        // Only a date already past turns red; a date equal to today does not.
        if (d.date < session_.clock().today()) item->setForeground(2, QColor(0xb0, 0x20, 0x20));
    }
    moreLine(dueList, board.moreVehiclesDue);
    const reports::BoardMoney& m = board.money;
    // Each money line opens 今日账目 without a contract, plates or start.
    const std::pair<const char*, db::Money> figures[] = {
        {"租金收入", m.rent},        {"收取押金", m.depositsTaken}, {"返还押金", m.depositsReturned},
        {"额外收入", m.extraIncome}, {"额外支出", m.extraExpense},
    };
    for (const auto& [caption, value] : figures)
        line(moneyList, {QString::fromUtf8(caption), money(value)}, QStringLiteral("今日账目"));
}

// A missing item or a line without a command returns false without running anything; roles a line
// lacks come back as an empty string, an empty list or an invalid date time in the choice.
bool TodayBoardView::openLine(QTreeWidgetItem* item) {
    if (!item) return false;
    const QString command = item->data(0, CommandRole).toString();
    if (command.isEmpty()) return false;
    ScreenChoice choice;
    choice.contract = item->data(0, ContractRole).toString();
    choice.plates = item->data(0, PlatesRole).toStringList();
    choice.start = item->data(0, StartRole).toDateTime();
    return commands_.run(command, choice);
}
