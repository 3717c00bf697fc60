/*
 * Builds the read-only panels and the small pieces the money screens share. The customer and lease
 * boxes are laid out as label–box pairs and filled from a party record or a rental row. The file
 * also makes the contract entry, amount boxes, button rows and grid column descriptions. Two
 * wrappers run an action and turn its exceptions into error messages. Optional boxes that the
 * options leave out are never created, and the clear and fill methods skip them when null.
 */
#include "money/rentalpanels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "data/session.h"
#include "money/amounts.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "rental/refusal.h"
#include "rental/rentalrecords.h"
#include "rental/rentalstate.h"
#include "rental/screenparts.h"

namespace money {

namespace {

// Adds label and box at the next free pair of the grid, `perLine` pairs to a line.
void addPair(QGridLayout* grid, int& index, int perLine, const QString& label, QWidget* box, int span = 1) {
    const int row = index / perLine;
    const int column = (index % perLine) * 2;
    grid->addWidget(new QLabel(label, box->parentWidget()), row, column);
    // Each pair takes two grid columns, label then box, and a span of 2 stretches the box over the
    // next pair's columns. Example with perLine 3: index 4 lands on row 1, columns 2 and 3. A span
    // of 2 at index 4 covers columns 3 to 5 and moves index to 6.
    grid->addWidget(box, row, column + 1, 1, span * 2 - 1);
    index += span;
}

}  // namespace

CustomerInfoBox::CustomerInfoBox(const Options& options, QWidget* parent) : QGroupBox(options.title, parent) {
    auto* grid = new QGridLayout(this);
    nameEdit = rental::makeDisplay(this);
    sexEdit = rental::makeDisplay(this);
    typeEdit = rental::makeDisplay(this);
    idKindEdit = rental::makeDisplay(this);
    idNumberEdit = rental::makeDisplay(this);
    int i = 0;
    addPair(grid, i, 3, QStringLiteral("姓名"), nameEdit);
    addPair(grid, i, 3, QStringLiteral("性别"), sexEdit);
    // With the contact fields the lines are 姓名 性别 联系电话 / 类型 电子信箱 (two pairs) / 证件 证件号码 (two
    // pairs). Without them they are 姓名 性别 类型 / 证件 证件号码. Every line is full either way.
    if (options.contact) {
        phoneEdit = rental::makeDisplay(this);
        mailEdit = rental::makeDisplay(this);
        addPair(grid, i, 3, QStringLiteral("联系电话"), phoneEdit);
        addPair(grid, i, 3, QStringLiteral("类型"), typeEdit);
        addPair(grid, i, 3, QStringLiteral("电子信箱"), mailEdit, 2);
    } else {
        addPair(grid, i, 3, QStringLiteral("类型"), typeEdit);
    }
    addPair(grid, i, 3, QStringLiteral("证件"), idKindEdit);
    addPair(grid, i, 3, QStringLiteral("证件号码"), idNumberEdit, 2);
}

void CustomerInfoBox::clear() {
    // phoneEdit and mailEdit exist only with the contact fields, so null boxes are skipped.
    for (QLineEdit* e : {nameEdit, sexEdit, typeEdit, idKindEdit, idNumberEdit, phoneEdit, mailEdit})
        if (e) e->clear();
}

bool CustomerInfoBox::showParty(Session& session, const QString& type, const QString& number) {
    clear();
    // The type is shown even when no party is found. The box then holds only the type, and the
    // method returns false.
    typeEdit->setText(type);
    const std::optional<rental::PartyRecord> party = rental::readParty(session, type, number);
    if (!party) return false;
    nameEdit->setText(party->name);
    sexEdit->setText(party->sex);
    idKindEdit->setText(party->idKind);
    idNumberEdit->setText(party->idNumber);
    if (phoneEdit) phoneEdit->setText(party->phone);
    if (mailEdit) mailEdit->setText(party->mail);
    return true;
}

LeaseInfoBox::LeaseInfoBox(Options options, QWidget* parent) : QGroupBox(QStringLiteral("租赁信息"), parent) {
    auto* grid = new QGridLayout(this);
    int i = 0;
    // The contract takes a whole line of two pairs, so the dates start on the next line.
    if (options.contract) {
        contractEdit = rental::makeDisplay(this);
        addPair(grid, i, 2, QStringLiteral("合同号"), contractEdit, 2);
    }
    startEdit = rental::makeDisplay(this);
    endEdit = rental::makeDisplay(this);
    addPair(grid, i, 2, QStringLiteral("租赁时间"), startEdit);
    addPair(grid, i, 2, QStringLiteral("至"), endEdit);
    leaseKindEdit = rental::makeDisplay(this);
    rateKindEdit = rental::makeDisplay(this);
    driverEdit = rental::makeDisplay(this);
    depositEdit = rental::makeDisplay(this);
    addPair(grid, i, 2, QStringLiteral("租赁类型"), leaseKindEdit);
    addPair(grid, i, 2, QStringLiteral("租赁模式"), rateKindEdit);
    addPair(grid, i, 2, QStringLiteral("配备司机"), driverEdit);
    addPair(grid, i, 2, QStringLiteral("已付押金"), depositEdit);
    if (options.rentTotal) {
        rentTotalEdit = rental::makeDisplay(this);
        addPair(grid, i, 2, QStringLiteral("租金总计"), rentTotalEdit);
    }
}

void LeaseInfoBox::clear() {
    for (QLineEdit* e : {contractEdit, startEdit, endEdit, leaseKindEdit, rateKindEdit, driverEdit,
                         depositEdit, rentTotalEdit})
        if (e) e->clear();
}

void LeaseInfoBox::showRental(db::Dataset& row) {
    if (contractEdit) contractEdit->setText(row.fieldByName(QStringLiteral("合同号")).asString().trimmed());
    startEdit->setText(rental::minuteText(row.fieldByName(QStringLiteral("租车时间")).asDateTime()));
    endEdit->setText(rental::minuteText(row.fieldByName(QStringLiteral("还车时间")).asDateTime()));
    leaseKindEdit->setText(row.fieldByName(QStringLiteral("租赁类型")).asString());
    rateKindEdit->setText(row.fieldByName(QStringLiteral("租赁模式")).asString());
    driverEdit->setText(row.fieldByName(QStringLiteral("司机")).asString());
    depositEdit->setText(row.fieldByName(QStringLiteral("押金")).asString());
    // 租金总计 is filled only when the box was built with it.
    if (rentTotalEdit) rentTotalEdit->setText(row.fieldByName(QStringLiteral("租金总计")).asString());
}

ContractEntry addContractEntry(QHBoxLayout* row, QWidget* parent, const QString& label,
                               const std::function<void()>& search) {
    row->addWidget(new QLabel(label, parent));
    ContractEntry entry;
    entry.box = new QComboBox(parent);
    entry.box->setEditable(true);
    // With NoInsert, Enter does not add the typed contract to the list. Through returnPressed it
    // runs the search instead.
    entry.box->setInsertPolicy(QComboBox::NoInsert);
    // A long history offers many contracts: the box is not measured item by item.
    entry.box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    entry.box->setMinimumContentsLength(15);
    row->addWidget(entry.box);
    entry.button = rental::makeButton(QStringLiteral("..."), parent);
    row->addWidget(entry.button);
    // The button and Enter run the same search, with parent as the context, so both connections
    // end with the parent.
    QObject::connect(entry.button, &QPushButton::clicked, parent, search);
    QObject::connect(entry.box->lineEdit(), &QLineEdit::returnPressed, parent, search);
    return entry;
}

QLineEdit* amountBox(QWidget* parent, bool readOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(readOnly);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

void addPairsInLine(QWidget* group, std::initializer_list<std::pair<const char*, QLineEdit*>> pairs) {
    auto* grid = qobject_cast<QGridLayout*>(group->layout());
    if (!grid) grid = new QGridLayout(group);
    // For an empty grid the count is lowered by one, so the first line lands on row 0 when
    // rowCount() reports 1. Otherwise the pairs go to the row just below the rows present.
    const int row = grid->rowCount() - (grid->count() == 0 ? 1 : 0);
    int column = 0;
    for (const auto& [label, box] : pairs) {
        // The labels are UTF-8 literals, read with fromUtf8.
        grid->addWidget(new QLabel(QString::fromUtf8(label), group), row, column++);
        grid->addWidget(box, row, column++);
    }
}

void addButtonRow(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) {
        // autoDefault is off so that Enter in a box of the dialog does not press one of these
        // buttons.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    layout->addLayout(row);
}

ui::GridColumn gridColumn(const char* field, ui::ColumnKind kind, bool visible) {
    ui::GridColumn g;
    g.field = QString::fromUtf8(field);
    g.kind = kind;
    g.visible = visible;
    return g;
}

bool runGuarded(Session& session, const std::function<void()>& action) {
    try {
        // A db::DbError is shown with its full text and any other std::exception by what(). Both
        // give false, and any other exception is not caught here.
        action();
        return true;
    } catch (const db::DbError& e) {
        session.messages().error(e.fullText());
    } catch (const std::exception& e) {
        session.messages().error(QString::fromUtf8(e.what()));
    }
    return false;
}

bool runStoring(Session& session, const std::function<void()>& action) {
    try {
        // State conflicts and refusals show their own message. Database errors get the 操作失败
        // prefix. Other std::exception types are not caught here.
        action();
        return true;
    } catch (const rental::StateConflict& e) {
        session.messages().error(e.message());
    } catch (const rental::Refusal& e) {
        session.messages().error(e.message());
    } catch (const db::DbError& e) {
        session.messages().error(QStringLiteral("数据库发生异常导致操作失败！\n") + e.message());
    }
    return false;
}

}  // namespace money
