/*
 * Builds the row used to say how an amount is paid: one method box, a split checkbox, and a second
 * method with its own amount. reset fills both boxes from paymentMethods, falling back to cash
 * alone when loading throws, and the constructor calls it, so the boxes are filled before first
 * use. read takes the first method and, only while split is ticked, parses and checks the second
 * part, leaving the amount rule to rental::checkTender. On any rejection read warns, moves focus
 * to the amount field and leaves out untouched.
 */
#include "rental/tenderbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "data/session.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "rental/refusal.h"

// Rows are read in ID order, trimmed, and blanks and repeats are skipped, so rows "A", " B ", "",
// "B" give A, B. Query errors are not caught here and reach the caller.
QStringList paymentMethods(Session& session) {
    QStringList methods;
    db::Dataset q(&session.connection());
    q.open(QStringLiteral("select 方式 from 付款方式 order by ID"));
    for (int r = 0; r < q.recordCount(); ++r) {
        const QString m = q.text(r, 0).trimmed();
        if (!m.isEmpty() && !methods.contains(m)) methods << m;
    }
    // Cash is put in front only when the table lacks it; when the table has it, it keeps its place
    // in the table's order.
    if (!methods.contains(rental::kCash)) methods.prepend(rental::kCash);
    return methods;
}

TenderBox::TenderBox(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("付款方式"), this));
    method = new QComboBox(this);
    split = new QCheckBox(QStringLiteral("分开付款"), this);
    secondMethod = new QComboBox(this);
    secondAmount = new QLineEdit(this);
    secondAmount->setAlignment(Qt::AlignRight);
    secondAmount->setMaximumWidth(90);
    for (QWidget* w : std::initializer_list<QWidget*>{method, split, secondMethod, secondAmount})
        row->addWidget(w);
    row->addStretch(1);
    // The second method and its amount can be edited only while split is ticked.
    connect(split, &QCheckBox::toggled, this, [this](bool on) {
        secondMethod->setEnabled(on);
        secondAmount->setEnabled(on);
    });
    reset();
}

void TenderBox::reset() {
    QStringList methods;
    // Any std::exception from loading is swallowed without a message, and both boxes get cash
    // alone so the widget stays usable.
    try {
        methods = paymentMethods(session_);
    } catch (const std::exception&) {
        methods = {rental::kCash};
    }
    for (QComboBox* box : {method, secondMethod}) {
        box->clear();
        box->addItems(methods);
    }
    method->setCurrentText(rental::kCash);
    // The second box starts on the second listed method, so a split does not begin with the same
    // method twice; with cash alone, both boxes show it.
    secondMethod->setCurrentIndex(methods.size() > 1 ? 1 : 0);
    secondAmount->clear();
    split->setChecked(false);
    // setChecked(false) emits toggled only when the state actually changes, so these explicit
    // calls also cover the case where split was already unticked, as it is at construction.
    secondMethod->setEnabled(false);
    secondAmount->setEnabled(false);
}

bool TenderBox::read(db::Money amount, rental::Tender* out) {
    rental::Tender tender;
    tender.method = method->currentText().trimmed();
    if (split->isChecked()) {
        db::Money part;
        // Unparseable, negative and zero amounts all get the same prompt. Whether the part fits
        // within the total is left to checkTender.
        if (!db::Money::parse(secondAmount->text().trimmed(), &part) || part.isNegative() || part.isZero()) {
            session_.messages().warning(QStringLiteral("请您填写第二种付款方式的金额！"));
            secondAmount->setFocus();
            return false;
        }
        tender.secondMethod = secondMethod->currentText().trimmed();
        tender.secondAmount = part;
        try {
            rental::checkTender(amount, tender);
        } catch (const rental::Refusal& refusal) {
            session_.messages().warning(refusal.message());
            secondAmount->setFocus();
            return false;
        }
    }
    *out = tender;
    return true;
}
