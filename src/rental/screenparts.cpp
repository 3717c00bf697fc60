/*
 * Builds the widgets the rental screens share and small steps over them: a dialog base that
 * prepares itself once, makers for lists, buttons and boxes, and helpers for vehicle lists.
 * confirmListedMileages compares each listed reading with the vehicle's recorded 里程 through
 * checkReading and asks the operator about each doubtful one, stopping at the first refusal.
 */
#include "rental/screenparts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"
#include "platform/ui/formkeys.h"
#include "rental/mileage.h"

namespace rental {

void ShownOnce::FormShow() {
    // Set before formShow, so a direct call, as tests make, keeps showEvent from preparing the
    // screen a second time.
    shown_ = true;
    formShow();
}

void ShownOnce::showEvent(QShowEvent* event) {
    // Tab walks the inputs in the order of the form, whatever order a screen and its base made them in.
    if (!tabsArranged_) {
        tabsArranged_ = true;
        // Done on the first show only, when the screen and its base have created all their inputs.
        ui::arrangeTabOrder(this);
    }
    QDialog::showEvent(event);
    // The dialog is shown first; the preparation then runs once, on the first show only.
    if (!shown_) FormShow();
}

QTreeWidget* makeList(QWidget* parent, const QStringList& headers) {
    auto* list = new QTreeWidget(parent);
    list->setHeaderLabels(headers);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

QPushButton* makeButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setAutoDefault(false);
    return b;
}

std::vector<QPushButton*> addButtonRow(QBoxLayout* layout, QWidget* parent, const QStringList& captions) {
    auto* row = new QHBoxLayout;
    // The leading stretch pushes the buttons to the right edge.
    row->addStretch();
    std::vector<QPushButton*> buttons;
    for (const QString& caption : captions) {
        buttons.push_back(makeButton(caption, parent));
        row->addWidget(buttons.back());
    }
    layout->addLayout(row);
    return buttons;
}

QLineEdit* makeAmountBox(QWidget* parent) {
    auto* box = new QLineEdit(QStringLiteral("0"), parent);
    box->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), box));
    QObject::connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
        // An emptied box reads "0" again. The setText fires textChanged once more, but with "0",
        // so it stops there.
        if (text.isEmpty()) box->setText(QStringLiteral("0"));
    });
    return box;
}

QLineEdit* makeDisplay(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    box->setReadOnly(true);
    return box;
}

bool amountOf(const QLineEdit* box, db::Money* amount) {
    return db::Money::parse(box->text(), amount);
}

QStringList listedPlates(const QTreeWidget* list) {
    QStringList plates;
    // Column 0 holds the plate, read trimmed.
    for (int i = 0; i < list->topLevelItemCount(); ++i) plates << list->topLevelItem(i)->text(0).trimmed();
    return plates;
}

void showVehicles(QTreeWidget* list, const std::vector<VehicleRecord>& vehicles) {
    list->clear();
    for (const VehicleRecord& v : vehicles) {
        auto* item = new QTreeWidgetItem(list);
        item->setText(0, v.plate);
        item->setText(1, v.type);
        item->setText(2, v.name);
        item->setText(3, v.color);
        // Only these five columns are filled; mileage, daily limit and picture are not shown.
        item->setText(4, v.status);
    }
}

bool confirmListedMileages(Session& session, QTreeWidget* list, int column) {
    db::Dataset query(&session.connection());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        bool whole = false;
        const qint64 reading = item->text(column).trimmed().toLongLong(&whole);
        // A blank or non-whole reading is skipped here, not refused.
        if (!whole) continue;
        // One dataset is reused for every row, so it is closed before each new query.
        query.close();
        query.open(QStringLiteral("select [里程] from [车辆档案] where [车牌号]=") +
                   sqlString(session, item->text(0).trimmed()));
        if (query.isEmpty()) continue;
        query.first();
        // No vehicle or no recorded mileage leaves nothing to compare against, so the row passes.
        if (query.field(0).isNull()) continue;
        const ReadingCheck check = checkReading(reading, query.field(0).asInteger(), std::nullopt, 0);
        if (check.plausible()) continue;
        if (session.messages().confirm(
                readingQuestion(item->text(0).trimmed(), reading, QStringLiteral("档案里程"), check)))
            continue;
        // The refused row is made current and selected so the operator sees which reading to
        // correct.
        list->setCurrentItem(item);
        item->setSelected(true);
        return false;
    }
    return true;
}

}  // namespace rental
