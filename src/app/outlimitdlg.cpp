/*
 * Shows the overdue rentals in a grid bound to query_, together with the party, the vehicles and
 * the drivers of the current row. Each program-initiated show reopens query_ from
 * Reminders::overdueSql, and each change of the dataset's current row runs showDetails, which
 * clears the three detail areas before filling them. Printing builds a list report from the same
 * dataset and adds the party labels that are currently shown.
 */
#include "app/outlimitdlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/reminders.h"
#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dberror.h"
#include "platform/ui/grid.h"
#include "rental/rentalrecords.h"

namespace {

// The party columns behind the labels, in the order of Tfrmoutlimit::Party (the type is the rental's own).
const char* const kPartyCaptions[] = {"姓    名：", "性    别：", "类    型：", "联系电话：",
                                      "电子信箱：", "证    件：", "证件号码："};

// Builds the grid columns in the order listed. Only 租赁类型 and 租赁模式 get shorter captions, and the
// two times show date, hours and minutes without seconds.
std::vector<ui::GridColumn> rentalColumns() {
    std::vector<ui::GridColumn> columns;
    for (const char* field : {"合同号", "客户编号", "状态", "客户类型", "车牌号", "租赁类型", "租赁模式",
                              "登记日期", "租车时间", "还车时间", "押金", "操作员", "经手人", "司机", "ID",
                              "续交金额", "抹零金额", "实收金额", "租金总计"}) {
        ui::GridColumn c;
        c.field = QString::fromUtf8(field);
        if (c.field == QStringLiteral("租赁类型")) c.caption = QStringLiteral("类型");
        if (c.field == QStringLiteral("租赁模式")) c.caption = QStringLiteral("模式");
        if (c.field == QStringLiteral("租车时间") || c.field == QStringLiteral("还车时间")) {
            c.kind = ui::ColumnKind::DateTime;
            c.format = QStringLiteral("yyyy-MM-dd hh:mm");
        }
        columns.push_back(c);
    }
    return columns;
}

}  // namespace

// query_ is owned by this dialog and runs on the session's connection; grid_ is a child widget
// that displays it.
Tfrmoutlimit::Tfrmoutlimit(Session& session, QWidget* parent)
    : QDialog(parent),
      session_(session),
      query_(std::make_unique<db::Dataset>(&session.connection())),
      grid_(new ui::Grid(this)) {
    setWindowTitle(QStringLiteral("租赁到期"));
    auto* layout = new QVBoxLayout(this);
    grid_->setBandCaption(QStringLiteral("出租车辆到期列表"));
    grid_->setColumns(rentalColumns());
    grid_->setDataset(query_.get());
    layout->addWidget(grid_, 3);

    auto* details = new QHBoxLayout;
    auto* partyGroup = new QGroupBox(QStringLiteral("顾客信息"), this);
    auto* partyGrid = new QGridLayout(partyGroup);
    // The bound 7 matches both the caption array and the Party enum, so partyLabel(which) indexes
    // party_ directly.
    for (int i = 0; i < 7; ++i) {
        partyGrid->addWidget(new QLabel(QString::fromUtf8(kPartyCaptions[i]), partyGroup), i, 0);
        auto* value = new QLabel(partyGroup);
        partyGrid->addWidget(value, i, 1);
        party_.push_back(value);
    }
    details->addWidget(partyGroup, 1);
    ListView1 = new QTreeWidget(this);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({QStringLiteral("车牌号"), QStringLiteral("类型"), QStringLiteral("名称"),
                                QStringLiteral("颜色"), QStringLiteral("状态")});
    details->addWidget(ListView1, 2);
    ListView2 = new QTreeWidget(this);
    ListView2->setRootIsDecorated(false);
    ListView2->setHeaderLabels({QStringLiteral("司机姓名")});
    details->addWidget(ListView2, 1);
    layout->addLayout(details, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("打印"), this);
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &Tfrmoutlimit::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::close);
    // Every move of the current row, whether from the grid or from code, refreshes the details.
    connect(query_.get(), &db::Dataset::currentRowChanged, this, [this] { showDetails(); });
    resize(1000, 640);
}

// The grid is detached here because members such as query_ are destroyed before QDialog deletes
// its children, grid_ among them.
Tfrmoutlimit::~Tfrmoutlimit() {
    grid_->setDataset(nullptr);
}

void Tfrmoutlimit::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows started by the program reload the data; shows from the window system, such as
    // restoring the window, keep the current row.
    if (!event->spontaneous()) FormShow();
}

void Tfrmoutlimit::FormShow() {
    try {
        // Closing first makes open run the query again rather than keep earlier rows.
        query_->close();
        query_->open(Reminders::overdueSql(session_) + QStringLiteral(" order by [合同号]"));
        // If the open left no current row, the first one is made current, so its details can be
        // shown.
        if (!query_->isEmpty() && query_->recNo() < 0) query_->first();
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
    // Also runs after a failure, so details from an earlier row are cleared.
    showDetails();
}

void Tfrmoutlimit::clearDetails() {
    for (QLabel* label : party_) label->clear();
    ListView1->clear();
    ListView2->clear();
}

void Tfrmoutlimit::showDetails() {
    clearDetails();
    db::Dataset& q = *query_;
    // A closed dataset or one with no current row leaves every detail area empty.
    if (!q.isOpen() || q.recNo() < 0) return;
    try {
        const rental::RentalRecord record = rental::rentalRecordOf(q);
        showParty(record);
        for (const rental::VehicleRecord& v : rental::readVehicles(session_, record.plates))
            if (v.found) new QTreeWidgetItem(ListView1, {v.plate, v.type, v.name, v.color, v.status});
        for (const QString& driver : record.drivers) new QTreeWidgetItem(ListView2, {driver});
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
}

void Tfrmoutlimit::showParty(const rental::RentalRecord& record) {
    const std::optional<rental::PartyRecord> party = rental::readParty(session_, record);
    // When the party cannot be found, the labels stay as clearDetails left them, that is, empty.
    if (!party) return;
    // The order follows the Party enum. The type comes from the rental record, trimmed, not from
    // the party.
    const QString values[] = {party->name,    party->sex,  record.partyType.trimmed(),
                              party->phone,   party->mail, party->idKind,
                              party->idNumber};
    for (size_t i = 0; i < party_.size(); ++i) party_[i]->setText(values[i]);
}

// The report prints every row of query_, followed by closing lines for the current row's party.
void Tfrmoutlimit::Button1Click() {
    report::ListReport list(QStringLiteral("出租车辆到期列表"));
    list.setPrintDate(session_.clock().today());
    using report::Format;
    list.addColumn(QStringLiteral("合同号"), QStringLiteral("合同号"), 28);
    list.addColumn(QStringLiteral("客户编号"), QStringLiteral("客户编号"), 18);
    list.addColumn(QStringLiteral("客户类型"), QStringLiteral("客户类型"), 14);
    list.addColumn(QStringLiteral("车牌号"), QStringLiteral("车牌号"), 30);
    list.addColumn(QStringLiteral("租车时间"), QStringLiteral("租车时间"), 30, report::Align::Left,
                   Format::DateTime);
    list.addColumn(QStringLiteral("还车时间"), QStringLiteral("还车时间"), 30, report::Align::Left,
                   Format::DateTime);
    list.addColumn(QStringLiteral("押金"), QStringLiteral("押金"), 20, report::Align::Right, Format::Money);
    list.setDataset(query_.get());
    // The party of the current rental, as the details show it.
    const char* const fields[] = {"姓名", "性别", "证件", "证件号码", "电子信箱", "联系电话"};
    const Party labels[] = {Name, Sex, Certificate, CertificateNumber, Mail, Phone};
    for (size_t i = 0; i < std::size(labels); ++i) {
        const QString text = partyLabel(labels[i])->text();
        if (!text.isEmpty()) list.addClosingLine(QString::fromUtf8(fields[i]) + QStringLiteral("：") + text);
    }
    session_.report().preview(list);
}
