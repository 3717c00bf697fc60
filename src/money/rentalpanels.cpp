#include "money/rentalpanels.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

namespace money {

namespace {

QLineEdit* display(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    return edit;
}

// Adds label and box at the next free pair of the grid, `perLine` pairs to a line.
void addPair(QGridLayout* grid, int& index, int perLine, const QString& label, QWidget* box, int span = 1) {
    const int row = index / perLine;
    const int column = (index % perLine) * 2;
    grid->addWidget(new QLabel(label, box->parentWidget()), row, column);
    grid->addWidget(box, row, column + 1, 1, span * 2 - 1);
    index += span;
}

}  // namespace

bool runGuarded(Session& session, const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (const db::DbError& e) {
        session.messages().error(e.fullText());
    } catch (const std::exception& e) {
        session.messages().error(QString::fromUtf8(e.what()));
    }
    return false;
}

QString minuteText(const QDateTime& value) {
    return value.isValid() ? value.toString(QStringLiteral("yyyy-MM-dd hh:mm")) : QString();
}

CustomerInfoBox::CustomerInfoBox(QWidget* parent) : QGroupBox(QStringLiteral("客户信息"), parent) {
    auto* grid = new QGridLayout(this);
    nameEdit = display(this);
    sexEdit = display(this);
    typeEdit = display(this);
    idKindEdit = display(this);
    idNumberEdit = display(this);
    int i = 0;
    addPair(grid, i, 3, QStringLiteral("姓名"), nameEdit);
    addPair(grid, i, 3, QStringLiteral("性别"), sexEdit);
    addPair(grid, i, 3, QStringLiteral("类型"), typeEdit);
    addPair(grid, i, 3, QStringLiteral("证件"), idKindEdit);
    addPair(grid, i, 3, QStringLiteral("证件号码"), idNumberEdit, 2);
}

void CustomerInfoBox::clear() {
    for (QLineEdit* e : {nameEdit, sexEdit, typeEdit, idKindEdit, idNumberEdit}) e->clear();
}

bool CustomerInfoBox::showParty(Session& session, const QString& type, const QString& number) {
    clear();
    typeEdit->setText(type);
    const bool member = type.trimmed() == QStringLiteral("会员");
    db::Dataset party(&session.connection());
    party.open((member ? QStringLiteral("select * from [会员档案] where [会员编号]=")
                       : QStringLiteral("select * from [客户档案] where [客户编号]=")) +
               sqlString(session, number));
    if (party.isEmpty()) return false;
    party.first();
    nameEdit->setText(party.fieldByName(QStringLiteral("姓名")).asString());
    sexEdit->setText(party.fieldByName(QStringLiteral("性别")).asString());
    idKindEdit->setText(party.fieldByName(QStringLiteral("证件")).asString());
    idNumberEdit->setText(party.fieldByName(QStringLiteral("证件号码")).asString());
    return true;
}

LeaseInfoBox::LeaseInfoBox(Options options, QWidget* parent) : QGroupBox(QStringLiteral("租赁信息"), parent) {
    auto* grid = new QGridLayout(this);
    int i = 0;
    if (options.contract) {
        contractEdit = display(this);
        addPair(grid, i, 2, QStringLiteral("合同号"), contractEdit, 2);
    }
    startEdit = display(this);
    endEdit = display(this);
    addPair(grid, i, 2, QStringLiteral("租赁时间"), startEdit);
    addPair(grid, i, 2, QStringLiteral("至"), endEdit);
    leaseKindEdit = display(this);
    rateKindEdit = display(this);
    driverEdit = display(this);
    depositEdit = display(this);
    addPair(grid, i, 2, QStringLiteral("租赁类型"), leaseKindEdit);
    addPair(grid, i, 2, QStringLiteral("租赁模式"), rateKindEdit);
    addPair(grid, i, 2, QStringLiteral("配备司机"), driverEdit);
    addPair(grid, i, 2, QStringLiteral("已付押金"), depositEdit);
    if (options.rentTotal) {
        rentTotalEdit = display(this);
        addPair(grid, i, 2, QStringLiteral("租金总计"), rentTotalEdit);
    }
}

void LeaseInfoBox::clear() {
    for (QLineEdit* e : {contractEdit, startEdit, endEdit, leaseKindEdit, rateKindEdit, driverEdit,
                         depositEdit, rentTotalEdit})
        if (e) e->clear();
}

void LeaseInfoBox::showRental(db::Dataset& rental) {
    if (contractEdit)
        contractEdit->setText(rental.fieldByName(QStringLiteral("合同号")).asString().trimmed());
    startEdit->setText(minuteText(rental.fieldByName(QStringLiteral("租车时间")).asDateTime()));
    endEdit->setText(minuteText(rental.fieldByName(QStringLiteral("还车时间")).asDateTime()));
    leaseKindEdit->setText(rental.fieldByName(QStringLiteral("租赁类型")).asString());
    rateKindEdit->setText(rental.fieldByName(QStringLiteral("租赁模式")).asString());
    driverEdit->setText(rental.fieldByName(QStringLiteral("司机")).asString());
    depositEdit->setText(rental.fieldByName(QStringLiteral("押金")).asString());
    if (rentTotalEdit) rentTotalEdit->setText(rental.fieldByName(QStringLiteral("租金总计")).asString());
}

}  // namespace money
