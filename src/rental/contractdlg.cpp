/*
 * Edits the single row of 租赁合同 through one Dataset kept for the dialog's whole life. formShow
 * reopens the table and shows its first row read-only; ModifyClick checks the 系统管理 right, reopens,
 * and puts the row into insert mode when the table is empty or edit mode otherwise; SaveClick
 * copies the trimmed inputs into the fields and posts. reject cancels a pending edit or insert.
 * bindings pairs each column with its input, so showRow, setEditing and SaveClick all walk the
 * same six pairs in the same order.
 */
#include "rental/contractdlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/rights.h"
#include "data/session.h"
#include "platform/db/dberror.h"
#include "rental/screenparts.h"

namespace {

// Reads the whole table; only the first row is ever shown or edited.
const QString kSql = QStringLiteral("select * from [租赁合同]");

struct Binding {
    const char* column;
    QWidget* input;
};

// Every bound input is either a QPlainTextEdit or a QLineEdit; the memo case is tested first.
QString inputText(QWidget* input) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(input)) return memo->toPlainText();
    return qobject_cast<QLineEdit*>(input)->text();
}

void setInputText(QWidget* input, const QString& text) {
    if (auto* memo = qobject_cast<QPlainTextEdit*>(input)) {
        memo->setPlainText(text);
        return;
    }
    qobject_cast<QLineEdit*>(input)->setText(text);
}

}  // namespace

Tfrmcontract::Tfrmcontract(Session& session, QWidget* parent)
    : ShownOnce(parent), session_(session), row_(std::make_unique<db::Dataset>(&session.connection())) {
    setWindowTitle(QStringLiteral("合同落款设置"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    lessorEdit = new QPlainTextEdit(this);
    addressEdit = new QPlainTextEdit(this);
    postcodeEdit = new QLineEdit(this);
    phoneEdit = new QLineEdit(this);
    faxEdit = new QLineEdit(this);
    deputyEdit = new QLineEdit(this);
    int line = 0;
    // Each label goes in column 0 and its input in column 1 of the next grid row.
    for (const auto& [label, input] :
         std::initializer_list<std::pair<const char*, QWidget*>>{{"出 租 方", lessorEdit},
                                                                 {"地    址", addressEdit},
                                                                 {"邮    编", postcodeEdit},
                                                                 {"电    话", phoneEdit},
                                                                 {"传    真", faxEdit},
                                                                 {"授权代表", deputyEdit}}) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), this), line, 0);
        grid->addWidget(input, line++, 1);
    }
    layout->addLayout(grid);
    const std::vector<QPushButton*> buttons = rental::addButtonRow(
        layout, this, {QStringLiteral("修改"), QStringLiteral("保存"), QStringLiteral("退出")});
    modifyButton = buttons[0];
    saveButton = buttons[1];
    exitButton = buttons[2];
    connect(modifyButton, &QPushButton::clicked, this, &Tfrmcontract::ModifyClick);
    connect(saveButton, &QPushButton::clicked, this, &Tfrmcontract::SaveClick);
    connect(exitButton, &QPushButton::clicked, this, &Tfrmcontract::ExitClick);
    // Opens read-only with 保存 disabled until 修改 is clicked.
    setEditing(false);
    resize(460, 380);
}

Tfrmcontract::~Tfrmcontract() = default;

// Column names without the padding spaces the labels carry.
static std::vector<Binding> bindings(Tfrmcontract& d) {
    return {{"出租方", d.lessorEdit}, {"地址", d.addressEdit}, {"邮编", d.postcodeEdit},
            {"电话", d.phoneEdit},    {"传真", d.faxEdit},     {"授权代表", d.deputyEdit}};
}

void Tfrmcontract::showRow() {
    for (const Binding& b : bindings(*this))
        setInputText(b.input, row_->isEmpty() && row_->state() != db::Dataset::State::Insert
                                  ? QString()
                                  : row_->fieldByName(QString::fromUtf8(b.column)).asString());
}

void Tfrmcontract::setEditing(bool editing) {
    for (const Binding& b : bindings(*this)) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(b.input)) memo->setReadOnly(!editing);
        if (auto* box = qobject_cast<QLineEdit*>(b.input)) box->setReadOnly(!editing);
    }
    saveButton->setEnabled(editing);
    modifyButton->setEnabled(!editing);
}

void Tfrmcontract::formShow() {
    // Closed and reopened so a row changed elsewhere since the last showing is read fresh.
    row_->close();
    row_->open(kSql);
    row_->first();
    showRow();
    setEditing(false);
}

void Tfrmcontract::ModifyClick() {
    if (!rights::require(session_, QStringLiteral("系统管理"), rights::Action::Modify, false)) return;
    row_->close();
    row_->open(kSql);
    // With no row yet, a new one is appended, so the first save creates the table's row.
    if (row_->isEmpty()) {
        row_->append();
    } else {
        row_->first();
        row_->edit();
    }
    showRow();
    setEditing(true);
}

void Tfrmcontract::SaveClick() {
    if (!rights::require(session_, QStringLiteral("系统管理"), rights::Action::Modify, false)) return;
    // Guards calls made while no edit is pending, since only ModifyClick enables the button.
    if (!saveButton->isEnabled()) return;
    try {
        for (const Binding& b : bindings(*this))
            row_->fieldByName(QString::fromUtf8(b.column)).setString(inputText(b.input).trimmed());
        row_->post();
    } catch (const db::DbError&) {
        session_.messages().error(QStringLiteral("数据库发生异常，造成存储失败！"));
        return;  // the edited values stay on the screen
    }
    setEditing(false);
    session_.messages().information(QStringLiteral("数据修改成功！"));
}

void Tfrmcontract::ExitClick() {
    reject();
}

void Tfrmcontract::reject() {
    // Unsaved edits are discarded so the kept dataset is not left in edit or insert mode.
    const db::Dataset::State state = row_->state();
    if (state == db::Dataset::State::Edit || state == db::Dataset::State::Insert) row_->cancel();
    QDialog::reject();
}
