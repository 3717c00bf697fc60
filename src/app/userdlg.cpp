/*
 * Operator administration dialog: a grid of operator names over a query on [管理员], inputs for a
 * name and the password twice, and a checklist of the nine rights columns. controlflag switches
 * between browsing and editing; 添加 appends a row, 修改 edits the current one, 保存 checks the inputs
 * and writes, 取消 abandons. A new operator is inserted through accounts::addOperator and the query
 * reopened, while a modification writes name and rights through the query, and a typed password
 * through accounts::setPassword, inside one transaction. Deleting or saving refuses to leave the
 * table without a 系统管理 operator, and the grid refills from the query after each action and on its
 * rowsChanged signal.
 */
#include "app/userdlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/accounts.h"
#include "data/rights.h"
#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

namespace {

QToolButton* toolButton(const QString& text, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMinimumWidth(56);
    return button;
}

}  // namespace

Tfrmuser::Tfrmuser(Session& session, QWidget* parent)
    : QDialog(parent), session_(session), ADOQuery1(std::make_unique<db::Dataset>(&session.connection())) {
    setWindowTitle(QStringLiteral("管理员设置"));
    resize(560, 420);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    ToolButton1 = toolButton(QStringLiteral("添加"), this);
    ToolButton2 = toolButton(QStringLiteral("修改"), this);
    ToolButton3 = toolButton(QStringLiteral("删除"), this);
    ToolButton4 = toolButton(QStringLiteral("保存"), this);
    ToolButton5 = toolButton(QStringLiteral("取消"), this);
    ToolButton6 = toolButton(QStringLiteral("退出"), this);
    for (QToolButton* b : {ToolButton1, ToolButton2, ToolButton3, ToolButton4, ToolButton5, ToolButton6})
        bar->addWidget(b);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    GroupBox1 = new QGroupBox(QStringLiteral("管理员设置"), this);
    auto* form = new QGridLayout(GroupBox1);
    Edit1 = new QLineEdit(GroupBox1);
    Edit2 = new QLineEdit(GroupBox1);
    Edit2->setEchoMode(QLineEdit::Password);
    Edit3 = new QLineEdit(GroupBox1);
    Edit3->setEchoMode(QLineEdit::Password);
    form->addWidget(new QLabel(QStringLiteral("管 理 员"), GroupBox1), 0, 0);
    form->addWidget(Edit1, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("登陆口令"), GroupBox1), 1, 0);
    form->addWidget(Edit2, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("确认口令"), GroupBox1), 2, 0);
    form->addWidget(Edit3, 2, 1);
    left->addWidget(GroupBox1);

    // The passwords stay in the database: the grid has no column for them.
    DBGrid1 = new QTableWidget(0, 2, this);
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("类型")});
    // 类型 stays in the grid's model but hidden, so only names are shown.
    DBGrid1->setColumnHidden(1, true);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->setVisible(false);
    left->addWidget(DBGrid1, 1);
    body->addLayout(left, 3);

    auto* rights = new QGroupBox(QStringLiteral("权限类别"), this);
    auto* rightsLayout = new QVBoxLayout(rights);
    CheckListBox1 = new QListWidget(rights);
    // Items follow permissionNames order, so item i stands for rights column permissionNames()[i];
    // item 0 is 系统管理, which ToolButton4Click reads directly.
    for (const QString& name : permissionNames()) {
        auto* item = new QListWidgetItem(name, CheckListBox1);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    rightsLayout->addWidget(CheckListBox1);
    body->addWidget(rights, 2);
    layout->addLayout(body, 1);

    connect(DBGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { DBGrid1CellClick(row); });
    connect(ToolButton1, &QToolButton::clicked, this, &Tfrmuser::ToolButton1Click);
    connect(ToolButton2, &QToolButton::clicked, this, &Tfrmuser::ToolButton2Click);
    connect(ToolButton3, &QToolButton::clicked, this, &Tfrmuser::ToolButton3Click);
    connect(ToolButton4, &QToolButton::clicked, this, &Tfrmuser::ToolButton4Click);
    connect(ToolButton5, &QToolButton::clicked, this, &Tfrmuser::ToolButton5Click);
    connect(ToolButton6, &QToolButton::clicked, this, &Tfrmuser::ToolButton6Click);
    connect(ADOQuery1.get(), &db::Dataset::rowsChanged, this, &Tfrmuser::fillGrid);

    // The dialog opens in browsing mode.
    controlflag(true);
}

Tfrmuser::~Tfrmuser() = default;

// Built once; the names are also the [管理员] column names read by showRow and written on save.
const QStringList& Tfrmuser::permissionNames() {
    static const QStringList names = {
        QStringLiteral("系统管理"), QStringLiteral("车辆管理"), QStringLiteral("人员管理"),
        QStringLiteral("租车管理"), QStringLiteral("系统查询"), QStringLiteral("账目统计"),
        QStringLiteral("排名统计"), QStringLiteral("数据维护"), QStringLiteral("修改删除")};
    return names;
}

void Tfrmuser::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows started by the program reopen the query.
    if (!event->spontaneous()) FormShow();
}

void Tfrmuser::FormShow() {
    try {
        // Every column but the password, and the row key by which a modification and a deletion find
        // their row.
        ADOQuery1->open(QStringLiteral("select ") + QString::fromLatin1(db::storage::kHiddenKeyColumn) +
                        QLatin1Char(',') + accounts::operatorColumns() + QStringLiteral(" from [管理员]"));
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
    // Runs even after an error; fillGrid empties the grid when the dataset is not open.
    fillGrid();
}

// Used after an insert or a delete so the grid shows the rows as stored; the grid is refilled even
// when the reopen fails.
void Tfrmuser::reopen() {
    try {
        ADOQuery1->close();
        ADOQuery1->open();
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
    fillGrid();
}

// Copies 名称 and 类型 of every record by field index; a column not found (index below 0) gives empty
// cells, and the current record, when there is one, is selected.
void Tfrmuser::fillGrid() {
    const db::Dataset& q = *ADOQuery1;
    if (!q.isOpen()) {
        DBGrid1->setRowCount(0);
        return;
    }
    const int name = q.fieldIndex(QStringLiteral("名称"));
    const int type = q.fieldIndex(QStringLiteral("类型"));
    DBGrid1->setRowCount(q.recordCount());
    for (int row = 0; row < q.recordCount(); ++row) {
        int column = 0;
        for (int source : {name, type}) {
            auto* cell = new QTableWidgetItem(source >= 0 ? q.text(row, source) : QString());
            DBGrid1->setItem(row, column++, cell);
        }
    }
    if (q.recNo() >= 0) DBGrid1->selectRow(q.recNo());
}

// Browsing enables 添加, 修改 and the grid and disables 保存, 取消, the inputs and the checklist; editing
// reverses each. 删除 is never enabled here, and without AllowModifyDelete 修改 and 删除 stay disabled
// in both modes.
void Tfrmuser::controlflag(bool browse) {
    browsing_ = browse;
    ToolButton1->setEnabled(browse);
    ToolButton2->setEnabled(browse);
    DBGrid1->setEnabled(browse);
    ToolButton4->setEnabled(!browse);
    ToolButton5->setEnabled(!browse);
    for (QLineEdit* input : {Edit1, Edit2, Edit3}) input->setEnabled(!browse);
    CheckListBox1->setEnabled(!browse);
    if (!session_.AllowModifyDelete) {
        ToolButton2->setEnabled(false);
        ToolButton3->setEnabled(false);
    }
}

void Tfrmuser::clearInputs() {
    Edit1->clear();
    Edit2->clear();
    Edit3->clear();
}

void Tfrmuser::setChecks(bool checked) {
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

// Without a current record nothing changes; otherwise the name and every right are loaded from it,
// and the password inputs are left alone.
void Tfrmuser::showRow() {
    db::Dataset& q = *ADOQuery1;
    if (!q.isOpen() || q.recNo() < 0) return;
    Edit1->setText(q.fieldByName(QStringLiteral("名称")).asString());
    for (int i = 0; i < permissionNames().size(); ++i)
        CheckListBox1->item(i)->setCheckState(
            q.fieldByName(permissionNames()[i]).asBoolean() ? Qt::Checked : Qt::Unchecked);
}

void Tfrmuser::DBGrid1CellClick(int row) {
    db::Dataset& q = *ADOQuery1;
    // Clicks outside the records are ignored; a valid row becomes the current record first, so 修改
    // and 删除 then act on the clicked operator.
    if (!q.isOpen() || row < 0 || row >= q.recordCount()) return;
    q.moveTo(row);
    showRow();
}

void Tfrmuser::ToolButton1Click() {
    if (!rights::require(session_, QStringLiteral("系统管理"), rights::Action::Add)) return;
    if (!ADOQuery1->isOpen()) return;
    controlflag(false);
    setChecks(false);
    // adding_ later picks, in ToolButton4Click, the insert or update path, the right checked and
    // the success message.
    adding_ = true;
    Edit1->setFocus();
    ADOQuery1->append();
}

void Tfrmuser::ToolButton2Click() {
    if (!rights::require(session_, QStringLiteral("系统管理"), rights::Action::Modify)) return;
    db::Dataset& q = *ADOQuery1;
    if (!q.isOpen() || q.isEmpty()) return;
    controlflag(false);
    adding_ = false;
    // The stored password is never shown; typing a new one (twice) replaces it, leaving both empty keeps it.
    Edit2->clear();
    Edit3->clear();
    showRow();
    q.edit();
}

// True only when the current record holds 系统管理 and the table counts at most one such operator; the
// count uses the backend's true literal, or 1 when there is none. With two administrators a
// deletion finds 2 and goes ahead; with one left it finds 1 and is refused. Database errors
// propagate to the callers' handlers.
bool Tfrmuser::isLastSystemAdministrator() {
    db::Dataset& q = *ADOQuery1;
    // The stored value, not one being edited.
    const int column = q.fieldIndex(QStringLiteral("系统管理"));
    if (q.recNo() < 0 || column < 0 || !q.value(q.recNo(), column).toBool()) return false;
    db::Dataset count(&session_.connection());
    count.open(QStringLiteral("select count(*) as n from [管理员] where [系统管理]=") +
               session_.bast().TrueLiteral().value_or(QStringLiteral("1")));
    return count.fieldByName(QStringLiteral("n")).asInteger() <= 1;
}

void Tfrmuser::ToolButton3Click() {
    if (!rights::require(session_, QStringLiteral("系统管理"), rights::Action::Delete)) return;
    db::Dataset& q = *ADOQuery1;
    if (!q.isOpen() || q.isEmpty()) {
        session_.messages().warning(QStringLiteral("数据为空，没有可以删除的数据！"));
        return;
    }
    try {
        // Nobody could administer the operators any more.
        if (isLastSystemAdministrator()) {
            session_.messages().warning(QStringLiteral("不能删除最后一个拥有系统管理权限的管理员！"));
            return;
        }
        // The last-administrator check comes first, so the operator is never asked to confirm a
        // deletion that would be refused.
        if (!session_.messages().confirm(QStringLiteral("您确信要删除该数据！"))) return;
        q.deleteCurrent();
    } catch (const db::DbError& e) {
        session_.messages().error(QStringLiteral("数据删除失败！\n") + e.fullText());
    }
    // Reached after a deletion or a database error; the refusals and a declined confirmation
    // return before it.
    reopen();
}

void Tfrmuser::ToolButton4Click() {
    // The right checked is Add for a new operator and Modify otherwise.
    if (!rights::require(session_, QStringLiteral("系统管理"),
                         adding_ ? rights::Action::Add : rights::Action::Modify))
        return;
    db::Dataset& q = *ADOQuery1;
    auto& messages = session_.messages();
    // Inputs are trimmed, so an all-space name counts as empty and spaces around a password are
    // never stored.
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        messages.warning(QStringLiteral("管理员不能为空！"));
        Edit1->setFocus();
        return;
    }
    const QString password = Edit2->text().trimmed();
    // A modification sets a new password only when one is typed.
    if (adding_ || !password.isEmpty() || !Edit3->text().trimmed().isEmpty()) {
        const QString confirmation = Edit3->text().trimmed();
        if (password.isEmpty()) {
            messages.warning(QStringLiteral("管理口令不能为空！"));
            Edit2->setFocus();
            return;
        }
        if (confirmation.isEmpty()) {
            messages.warning(QStringLiteral("请您确认口令！"));
            Edit3->setFocus();
            return;
        }
        if (password != confirmation) {
            messages.warning(QStringLiteral("口令确认有误！"));
            Edit3->selectAll();
            Edit3->setFocus();
            return;
        }
    }
    // Item 0 is 系统管理, the first of permissionNames.
    const bool systemChecked = CheckListBox1->item(0)->checkState() == Qt::Checked;
    try {
        // Taking 系统管理 from the only operator who has it would lock everybody out of this screen.
        if (!adding_ && !systemChecked && isLastSystemAdministrator()) {
            messages.warning(QStringLiteral("不能取消最后一个拥有系统管理权限的管理员的系统管理权限！"));
            return;
        }
        if (adding_) {
            // The new row goes in by a statement of its own, with the hash of its password; the appended
            // grid row gives way to the stored one.
            insertOperator(name, password);
            q.cancel();
            reopen();
        } else {
            // commit is reached only when post and setPassword both succeed.
            db::Transaction transaction(session_.connection());
            q.fieldByName(QStringLiteral("名称")).setString(name);
            for (int i = 0; i < permissionNames().size(); ++i)
                q.fieldByName(permissionNames()[i])
                    .setBoolean(CheckListBox1->item(i)->checkState() == Qt::Checked);
            q.post();
            // setPassword gets the name just posted, so a renamed operator's new password goes to
            // the renamed row.
            if (!password.isEmpty()) accounts::setPassword(session_, name, password);
            transaction.commit();
        }
    } catch (const db::DbError& e) {
        // The row stays in editing: the operator may correct it or cancel.
        messages.error(QStringLiteral("数据保存失败！\n") + e.fullText());
        return;
    }
    // adding_ is not reset here; it keeps its value until the next 添加 or 修改.
    clearInputs();
    setChecks(false);
    controlflag(true);
    fillGrid();
    messages.information(adding_ ? QStringLiteral("数据保存成功！") : QStringLiteral("数据修改成功！"));
}

// Pairs every right name with its checked state, in permissionNames order, for
// accounts::addOperator.
void Tfrmuser::insertOperator(const QString& name, const QString& password) {
    std::vector<std::pair<QString, bool>> rights;
    for (int i = 0; i < permissionNames().size(); ++i)
        rights.emplace_back(permissionNames()[i], CheckListBox1->item(i)->checkState() == Qt::Checked);
    accounts::addOperator(session_, name, password, rights);
}

// Abandons typed input and any pending append or edit on the dataset, then returns to browsing;
// adding_ keeps its value.
void Tfrmuser::ToolButton5Click() {
    clearInputs();
    if (ADOQuery1->isOpen()) ADOQuery1->cancel();
    setChecks(false);
    controlflag(true);
    fillGrid();
}

void Tfrmuser::ToolButton6Click() {
    reject();
}
