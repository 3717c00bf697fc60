/*
 * The dialog that opens and closes the cash-drawer shift of this workstation. The constructor
 * builds the widgets and calls FormShow, which asks money::Shifts for the workstation's open shift
 * and enables either the open row (float, 开班) or the close row (counted cash, 交班). With an open
 * shift, FormShow passes its sheet to show, which displays it and keeps it in sheet_ for
 * PrintClick. OpenClick and CloseClick check the operator's rights, parse the amount, run the
 * Shifts action inside money::runGuarded, show a rental::Refusal as a warning and then call
 * FormShow again; a successful close also shows and previews the closed sheet.
 */
#include "money/shiftdlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/rights.h"
#include "data/session.h"
#include "money/amounts.h"
#include "money/rentalpanels.h"
#include "platform/db/dberror.h"
#include "platform/report/report.h"

Tfrmshift::Tfrmshift(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("开班交班"));
    auto* outer = new QVBoxLayout(this);
    stateLabel = new QLabel(this);
    outer->addWidget(stateLabel);
    auto* grid = new QGridLayout;
    floatEdit = new QLineEdit(this);
    floatEdit->setAlignment(Qt::AlignRight);
    countedEdit = new QLineEdit(this);
    countedEdit->setAlignment(Qt::AlignRight);
    openButton = new QPushButton(QStringLiteral("开班"), this);
    closeButton = new QPushButton(QStringLiteral("交班"), this);
    grid->addWidget(new QLabel(QStringLiteral("备用金"), this), 0, 0);
    grid->addWidget(floatEdit, 0, 1);
    grid->addWidget(openButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("实点现金"), this), 1, 0);
    grid->addWidget(countedEdit, 1, 1);
    grid->addWidget(closeButton, 1, 2);
    outer->addLayout(grid);
    sheetList = new QTreeWidget(this);
    sheetList->setRootIsDecorated(false);
    sheetList->setHeaderLabels({QStringLiteral("项目"), QStringLiteral("名称"), QStringLiteral("金额")});
    outer->addWidget(sheetList, 1);
    cashLabel = new QLabel(this);
    outer->addWidget(cashLabel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    printButton = new QPushButton(QStringLiteral("打印交班单"), this);
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(printButton);
    buttons->addWidget(exitButton);
    outer->addLayout(buttons);
    // With auto-default off, Enter typed in an amount edit does not press one of these buttons as
    // the dialog's default.
    for (QPushButton* b : {openButton, closeButton, printButton, exitButton}) b->setAutoDefault(false);
    connect(openButton, &QPushButton::clicked, this, &Tfrmshift::OpenClick);
    connect(closeButton, &QPushButton::clicked, this, &Tfrmshift::CloseClick);
    connect(printButton, &QPushButton::clicked, this, &Tfrmshift::PrintClick);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    FormShow();
}

void Tfrmshift::FormShow() {
    // sheet_ is cleared first so PrintClick does nothing until show stores a sheet again.
    sheet_.reset();
    sheetList->clear();
    cashLabel->clear();
    countedEdit->clear();
    money::runGuarded(session_, [this] {
        money::Shifts shifts(session_);
        const std::optional<qint64> open = shifts.openShift();
        // The open row is enabled only without an open shift and the close row only with one;
        // printing stays off until show has a sheet to print.
        openButton->setEnabled(!open);
        floatEdit->setEnabled(!open);
        closeButton->setEnabled(open.has_value());
        countedEdit->setEnabled(open.has_value());
        printButton->setEnabled(false);
        if (!open) {
            stateLabel->setText(QStringLiteral("本工作站没有未交班的班次"));
            // The proposed float is what the last closed shift of this workstation counted, 0 when
            // there is none.
            floatEdit->setText(shifts.proposedFloat().toString());
            return;
        }
        // When no row has that key, the list stays empty and printing stays disabled.
        if (auto sheet = shifts.sheet(*open)) show(*sheet);
    });
}

void Tfrmshift::show(const money::ShiftSheet& s) {
    sheet_ = s;
    stateLabel->setText(QStringLiteral("班次%1  开班：%2 %3")
                            .arg(s.id)
                            .arg(s.openedBy, s.opened.toString(QStringLiteral("yyyy-MM-dd hh:mm"))));
    floatEdit->setText(s.cashFloat.toString());
    sheetList->clear();
    // One row per total, with the amount right-aligned and shown with two decimals.
    auto add = [this](const QString& section, const QString& name, db::Money amount) {
        auto* item = new QTreeWidgetItem(sheetList, {section, name, amount.toString(2)});
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    };
    for (const auto& [kind, amount] : s.totals.byKind) add(QStringLiteral("按类别"), kind, amount);
    for (const auto& [method, amount] : s.totals.byMethod) add(QStringLiteral("按付款方式"), method, amount);
    QString cash = QStringLiteral("应有现金：") + s.expectedCash.toString(2);
    // Only a closed shift has a counted amount; the difference is counted less expected, e.g.
    // expected 1250.00 and counted 1200.00 give -50.00.
    if (s.counted)
        cash += QStringLiteral("  实点现金：") + s.counted->toString(2) + QStringLiteral("  差额：") +
                s.difference().toString(2);
    cashLabel->setText(cash);
    printButton->setEnabled(true);
}

void Tfrmshift::OpenClick() {
    if (!rights::requireRentalWork(session_)) return;
    db::Money cashFloat;
    // An empty or unparsable float stops here, before the rights-checked action touches the
    // database.
    if (!money::parseAmount(floatEdit->text().trimmed(), &cashFloat)) {
        session_.messages().warning(QStringLiteral("请您填写备用金！"));
        floatEdit->setFocus();
        return;
    }
    // refused tells a refusal (a shift already open here) apart from success, so the success
    // message is not shown after the warning; a false result from runGuarded leaves the dialog as
    // it is.
    bool refused = false;
    if (!money::runGuarded(session_, [&] {
            try {
                money::Shifts(session_).open(cashFloat);
            } catch (const rental::Refusal& e) {
                refused = true;
                session_.messages().warning(e.message());
            }
        }))
        return;
    if (!refused) session_.messages().information(QStringLiteral("开班成功！"));
    FormShow();
}

void Tfrmshift::CloseClick() {
    if (!rights::requireRentalWork(session_)) return;
    db::Money counted;
    if (!money::parseAmount(countedEdit->text().trimmed(), &counted)) {
        session_.messages().warning(QStringLiteral("请您填写实点现金！"));
        countedEdit->setFocus();
        return;
    }
    // The confirmation comes before the close because a closed shift can no longer be changed.
    if (!session_.messages().confirm(QStringLiteral("交班后本班次不能再修改，确定要交班吗？"))) return;
    std::optional<money::ShiftSheet> closed;
    if (!money::runGuarded(session_, [&] {
            try {
                closed = money::Shifts(session_).close(counted);
            } catch (const rental::Refusal& e) {
                session_.messages().warning(e.message());
            }
        }))
        return;
    // No sheet means the close was refused, for example when the shift was already closed, so only
    // the state is reloaded.
    if (!closed) {
        FormShow();
        return;
    }
    // The order matters: FormShow clears sheet_ and now finds no open shift, so show must come
    // after it to put the closed sheet back and enable printing before PrintClick previews it.
    FormShow();
    show(*closed);
    PrintClick();
}

void Tfrmshift::PrintClick() {
    // Nothing is printed until a sheet has been shown.
    if (!sheet_) return;
    const auto document = money::handoverSheetReport(session_, *sheet_);
    session_.report().preview(*document);
}
