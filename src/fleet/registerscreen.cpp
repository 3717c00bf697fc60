/*
 * Drives every register entry screen from the inputs_ vector. Subclass constructors append to it
 * through the add calls, and loading, storing, clearing, lookup and totals all walk it in that
 * order. query_ reads the table's list SQL for the grid. Its row changes reload the inputs only in
 * browse mode, and loading_ stops the plate box and row signals from re-entering while widgets are
 * written. The toolbar handlers switch modes through controlflag. Add appends a row and modify
 * puts the current row into edit. Save recomputes totals, checks, writes the inputs into the
 * pending row and posts it with writeWithRecord in one transaction.
 */
#include "fleet/registerscreen.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "data/lookups.h"
#include "data/recordeditor.h"
#include "data/rights.h"
#include "data/session.h"
#include "fleet/fleetrules.h"
#include "fleet/vehiclepanel.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkeys.h"
#include "platform/ui/grid.h"

namespace {

// The plate box's column. It is used for the vehicle panel lookups and for the vehicle check at
// save.
const QString kPlateColumn = QStringLiteral("车牌号");

// Used for display, loading and storing alike, so a stored "08:05" loads as 08:05 and is written
// back as "08:05".
const QString kTimeFormat = QStringLiteral("hh:mm");

// A time box yields its displayed text, such as "08:05". Every other widget is read through
// RecordEditor::inputText.
QString textOf(const QWidget* input) {
    if (auto* time = qobject_cast<const QTimeEdit*>(input)) return time->text().trimmed();
    return RecordEditor::inputText(input);
}

}  // namespace

// grid_ and entryGroup_ are child widgets owned by the dialog, while query_ and form_ are owned
// here through unique_ptr.
RegisterScreen::RegisterScreen(Session& session, const fleet::RegisterTable& table, const QString& caption,
                               const QString& entryGroup, QWidget* parent)
    : QDialog(parent),
      session_(session),
      table_(table),
      query_(std::make_unique<db::Dataset>(&session.connection())),
      grid_(new ui::Grid(this)),
      entryGroup_(new QGroupBox(entryGroup, this)),
      form_(std::make_unique<FormGrid>(entryGroup_, 3)) {
    query_->setWindowed(true);  // years of register rows: the list reads what it shows
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // The stretch factors 3 and 1 give the entry inputs three quarters of the top row's width and
    // the vehicle panel one quarter.
    top->addWidget(entryGroup_, 3);
    panel_ = new VehiclePanel(QStringLiteral("车辆信息"),
                              {{QStringLiteral("车名："), QStringLiteral("车名")},
                               {QStringLiteral("颜色："), QStringLiteral("颜色")},
                               {QStringLiteral("车型："), QStringLiteral("车型")}},
                              this);
    top->addWidget(panel_, 1);
    outer->addLayout(top);

    auto* bottom = new QHBoxLayout;
    grid_->setBandCaption(table_.bandCaption);
    grid_->setColumns(table_.columns);
    grid_->setDataset(query_.get());
    grid_->setFooter(table_.footer);
    bottom->addWidget(grid_, 1);
    auto* toolbar = new QVBoxLayout;
    // autoDefault is turned off so that Enter in an input never presses a toolbar button.
    // keyPressEvent handles Enter itself.
    auto button = [this, toolbar](const char* text, void (RegisterScreen::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setAutoDefault(false);
        toolbar->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    ToolButton1 = button("添加", &RegisterScreen::ToolButton1Click);
    ToolButton2 = button("修改", &RegisterScreen::ToolButton2Click);
    ToolButton3 = button("删除", &RegisterScreen::ToolButton3Click);
    ToolButton4 = button("保存", &RegisterScreen::ToolButton4Click);
    ToolButton5 = button("取消", &RegisterScreen::ToolButton5Click);
    ToolButton6 = button("退出", &RegisterScreen::ToolButton6Click);
    toolbar->addStretch(1);
    bottom->addLayout(toolbar);
    outer->addLayout(bottom, 1);

    // The plate box is placed here, before any subclass add call, so it is always the first entry
    // in inputs_ and the first input on the form.
    plateBox = new QComboBox(this);
    plateBox->setEditable(true);
    plateBox->setInsertPolicy(QComboBox::NoInsert);
    place(QStringLiteral("车 牌 号"), plateBox, kPlateColumn);
    // showRow writes the plate while loading_ is set and fills the panel itself. Without this
    // guard each row shown would query the vehicle a second time with Missing::Clear.
    connect(plateBox, &QComboBox::editTextChanged, this, [this] {
        if (!loading_) PlateChange();
    });
    // Opening, moving, appending or deleting rows all reach rowChanged, which decides whether the
    // inputs follow.
    connect(query_.get(), &db::Dataset::currentRowChanged, this, [this] { rowChanged(); });
    resize(980, 640);
}

// Members are destroyed before the base QDialog deletes its child widgets. The grid is detached
// here so it never holds a pointer to the destroyed query_.
RegisterScreen::~RegisterScreen() {
    grid_->setDataset(nullptr);
}

// Records the widget with no compute function and no pick list. addPick and addComputed fill those
// in afterwards on inputs_.back().
void RegisterScreen::place(const QString& label, QWidget* widget, const QString& column) {
    form_->add(label, widget);
    inputs_.push_back({widget, column, {}, {}, {}});
}

void RegisterScreen::addText(const QString& label, const QString& column) {
    place(label, new QLineEdit(entryGroup_), column);
}

// Every keystroke in an amount asks for the totals again. recompute does nothing outside edit
// mode, so loading a row in browse mode leaves the stored totals shown.
void RegisterScreen::addAmount(const QString& label, const QString& column, int decimals) {
    QLineEdit* edit = fleet::amountEdit(entryGroup_, decimals);
    connect(edit, &QLineEdit::textChanged, this, [this] { recompute(); });
    place(label, edit, column);
}

void RegisterScreen::addDate(const QString& label, const QString& column) {
    auto* date = new ui::DateBox(entryGroup_);
    date->setClock(&session_.clock());
    place(label, date, column);
}

void RegisterScreen::addTime(const QString& label, const QString& column) {
    auto* time = new QTimeEdit(entryGroup_);
    time->setDisplayFormat(kTimeFormat);
    place(label, time, column);
}

// A memo spans the whole form width through addWide, but is recorded in inputs_ just like place
// does.
void RegisterScreen::addMemo(const QString& label, const QString& column) {
    auto* memo = new QPlainTextEdit(entryGroup_);
    memo->setMaximumHeight(60);
    form_->addWide(label, memo);
    inputs_.push_back({memo, column, {}, {}, {}});
}

void RegisterScreen::addPick(const QString& label, const QString& column, const QString& listSql,
                             const QString& listColumn) {
    auto* box = new QComboBox(entryGroup_);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    place(label, box, column);
    inputs_.back().listSql = listSql;
    inputs_.back().listColumn = listColumn;
}

// The function is called by recompute for display and by storeInput for the value saved, so both
// always agree.
void RegisterScreen::addComputed(const QString& label, const QString& column,
                                 std::function<std::optional<db::Money>()> compute) {
    auto* box = new QLineEdit(entryGroup_);
    box->setReadOnly(true);
    place(label, box, column);
    inputs_.back().compute = std::move(compute);
}

// Kept in operatorBox_ so that adding and modifying can put the logged-in operator's name into it.
void RegisterScreen::addOperatorBox() {
    operatorBox_ = new QLineEdit(entryGroup_);
    operatorBox_->setReadOnly(true);
    place(QStringLiteral("操 作 员"), operatorBox_, QStringLiteral("操作员"));
}

// Replaces any earlier list. The order given is the order of the warnings, and only the first
// empty input is reported.
void RegisterScreen::require(std::vector<std::pair<QString, QString>> checks) {
    checks_ = std::move(checks);
}

// A linear search over inputs_. If two inputs share a column, the first one added wins.
QWidget* RegisterScreen::input(const QString& column) const {
    const auto it =
        std::find_if(inputs_.begin(), inputs_.end(), [&](const Input& i) { return i.column == column; });
    return it == inputs_.end() ? nullptr : it->widget;
}

QString RegisterScreen::text(const QString& column) const {
    return textOf(input(column));
}

std::optional<db::Money> RegisterScreen::amount(const QString& column) const {
    return fleet::amountOf(text(column));
}

// Computed boxes are only emptied, never disabled, because they are read-only anyway. showRow or
// recompute refills them after a switch. For example, with AllowModifyDelete false in browse mode,
// only 添加 and 退出 are enabled. 退出 is never touched here.
void RegisterScreen::controlflag(Mode mode) {
    mode_ = mode;
    const bool edit = mode == Mode::Edit;
    const bool allowed = session_.AllowModifyDelete;
    ToolButton1->setEnabled(!edit);
    ToolButton2->setEnabled(!edit && allowed);
    ToolButton3->setEnabled(!edit && allowed);
    ToolButton4->setEnabled(edit);
    ToolButton5->setEnabled(edit);
    grid_->setEnabled(!edit);
    for (const Input& i : inputs_) {
        if (i.compute)
            static_cast<QLineEdit*>(i.widget)->clear();
        else
            i.widget->setEnabled(edit);
    }
}

void RegisterScreen::carinfor() {
    panel_->clear();
}

// Spontaneous shows, such as restoring a minimized window, keep the current state. Each show made
// by the program reloads everything. Tab order is set once, after the subclass has added all its
// inputs.
void RegisterScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    if (!tabsArranged_) {
        ui::arrangeTabOrder(entryGroup_);
        tabsArranged_ = true;
    }
    FormShow();
}

// Enter is taken over only in edit mode and only when enterMovesOn consumes it. Any other key,
// including Escape, goes to the dialog's default handling.
void RegisterScreen::keyPressEvent(QKeyEvent* event) {
    if (mode_ == Mode::Edit && ui::enterMovesOn(entryGroup_, event)) return;
    QDialog::keyPressEvent(event);
}

// The query is closed first so the list is read again from the database. On failure the error is
// shown and the query stays closed, so showRow then empties the inputs.
bool RegisterScreen::reopen() {
    try {
        query_->close();
        query_->open(table_.listSql);
        return true;
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
        return false;
    }
}

// The blocker keeps the plate list refill from firing editTextChanged and so PlateChange. Each
// pick list opens its own dataset. A DbError leaves this function, and FormShow reports it and
// still opens the list.
void RegisterScreen::fillPickLists() {
    const QSignalBlocker block(plateBox);
    Lookups(session_).FillPlateList(plateBox);
    for (const Input& i : inputs_) {
        if (i.listSql.isEmpty()) continue;
        db::Dataset list(&session_.connection());
        list.open(i.listSql);
        const int column = list.fieldIndex(i.listColumn);
        auto* box = static_cast<QComboBox*>(i.widget);
        box->clear();
        for (int r = 0; r < list.recordCount(); ++r) box->addItem(list.text(r, column));
    }
}

// Browse mode is set before reopening, so the row change from opening loads the first row into the
// disabled inputs.
void RegisterScreen::FormShow() {
    carinfor();
    modifying_ = false;
    controlflag(Mode::Browse);
    try {
        fillPickLists();
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
    reopen();
    showRow();
}

// In edit mode the inputs hold the operator's text, so moving the dataset must not overwrite it.
void RegisterScreen::rowChanged() {
    if (mode_ == Mode::Browse && !loading_) showRow();
}

// Computed boxes are tested first because they are also QLineEdit and would otherwise take the
// field as plain text. They show the stored amount with two decimals. A null date gives an empty
// DateBox. An empty or unparsable time string gives 00:00.
void RegisterScreen::loadInput(const Input& input) {
    const db::Field field = query_->fieldByName(input.column);
    QWidget* w = input.widget;
    if (input.compute) {
        static_cast<QLineEdit*>(w)->setText(field.isNull() ? QString() : field.asMoney().toString(2));
    } else if (auto* date = qobject_cast<ui::DateBox*>(w)) {
        date->setValue(field.isNull() ? QDate() : field.asDate());
    } else if (auto* time = qobject_cast<QTimeEdit*>(w)) {
        const QTime t = QTime::fromString(field.asString().trimmed(), kTimeFormat);
        time->setTime(t.isValid() ? t : QTime(0, 0));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(field.asString());
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setEditText(field.asString());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
        memo->setPlainText(field.asString());
    }
}

// The guard struct resets loading_ on every return path. When there is no current row, the inputs
// and the panel are emptied instead. The panel lookup for a shown row uses Missing::Unreadable,
// while operator edits use Missing::Clear.
void RegisterScreen::showRow() {
    loading_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{loading_};
    if (!query_->isOpen() || query_->recNo() < 0) {
        clearInputs();
        carinfor();
        return;
    }
    for (const Input& i : inputs_) loadInput(i);
    panel_->showQuery(session_.connection(), fleet::vehicleSql(session_, text(kPlateColumn)),
                      VehiclePanel::Missing::Unreadable);
}

void RegisterScreen::PlateChange() {
    panel_->showQuery(session_.connection(), fleet::vehicleSql(session_, text(kPlateColumn)),
                      VehiclePanel::Missing::Clear);
}

// A QTimeEdit cannot be empty, so it is reset to 00:00. The plate box's signals are blocked so
// clearing it does not query the vehicle panel.
void RegisterScreen::clearInputs() {
    const QSignalBlocker block(plateBox);
    for (const Input& i : inputs_) {
        QWidget* w = i.widget;
        if (auto* date = qobject_cast<ui::DateBox*>(w)) {
            date->clear();
        } else if (auto* time = qobject_cast<QTimeEdit*>(w)) {
            time->setTime(QTime(0, 0));
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            edit->clear();
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            combo->setEditText(QString());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(w)) {
            memo->clear();
        }
    }
}

// An empty result from a compute function shows an empty box rather than zero.
void RegisterScreen::recompute() {
    if (mode_ != Mode::Edit) return;
    for (const Input& i : inputs_) {
        if (!i.compute) continue;
        const std::optional<db::Money> value = i.compute();
        static_cast<QLineEdit*>(i.widget)->setText(value ? value->toString(2) : QString());
    }
}

// Selecting all the text in a line edit lets the operator overwrite the old value at once.
void RegisterScreen::focusInput(QWidget* input) {
    input->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(input)) edit->selectAll();
}

bool RegisterScreen::permits(rights::Action action) {
    return rights::require(session_, rights::forTable(table_.table), action);
}

// Edit mode is set before append, so the row change from the new row does not reload the inputs.
// If the query cannot open or append, the screen goes back to browse mode. The new row then gets
// blank inputs, the operator's name, today's date in 登记日期 when the screen has that date box, and
// the focus on the plate.
void RegisterScreen::ToolButton1Click() {
    if (!permits(rights::Action::Add)) return;
    carinfor();
    controlflag(Mode::Edit);
    try {
        if (!query_->isOpen()) query_->open(table_.listSql);
        query_->append();
    } catch (const db::DbError& e) {
        controlflag(Mode::Browse);
        session_.messages().error(e.fullText());
        return;
    }
    clearInputs();
    if (operatorBox_) operatorBox_->setText(session_.OperatorName);
    if (auto* registered = inputAs<ui::DateBox>(QStringLiteral("登记日期")))
        registered->setValue(session_.clock().today());
    focusInput(plateBox);
}

// modifyStarted runs while the row is still unchanged and before edit. If edit fails, the mode
// stays browse. After the switch, showRow refills the inputs that controlflag emptied, recompute
// refills the totals, and the operator box takes the current operator.
void RegisterScreen::ToolButton2Click() {
    if (!permits(rights::Action::Modify)) return;
    if (!query_->isOpen() || query_->isEmpty() || query_->recNo() < 0) {
        session_.messages().error(QStringLiteral("数据为空，没有可以修改的数据！"));
        return;
    }
    modifyStarted();
    try {
        query_->edit();
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
        return;
    }
    controlflag(Mode::Edit);
    modifying_ = true;
    showRow();
    recompute();
    if (operatorBox_) operatorBox_->setText(session_.OperatorName);
    focusInput(plateBox);
}

// Deleting is ignored while adding or changing. After a delete the list is read again and the new
// current row is shown.
void RegisterScreen::ToolButton3Click() {
    if (mode_ == Mode::Edit) return;
    if (!permits(rights::Action::Delete)) return;
    if (!query_->isOpen() || query_->isEmpty() || query_->recNo() < 0) {
        session_.messages().error(QStringLiteral("数据为空，没有可以删除的数据！"));
        return;
    }
    if (!session_.messages().confirm(QStringLiteral("您确信要是删除此条纪录吗？"))) return;
    try {
        query_->deleteCurrent();
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
        return;
    }
    reopen();
    showRow();
}

// Uses the same trimmed text as storing. With checks {A, B} and both empty, only A is warned about
// and focused.
bool RegisterScreen::checkRequired() {
    const auto missing = std::find_if(checks_.begin(), checks_.end(),
                                      [this](const auto& check) { return text(check.first).isEmpty(); });
    if (missing == checks_.end()) return true;
    session_.messages().warning(missing->second);
    focusInput(input(missing->first));
    return false;
}

// A computed column stores a fresh compute result, or null when there is none, rather than the box
// text. An empty date stores null. A time stores "hh:mm". Every other input, including combo
// boxes, memos and the operator box, stores its text.
void RegisterScreen::storeInput(const Input& input) {
    db::Field field = query_->fieldByName(input.column);
    QWidget* w = input.widget;
    if (input.compute) {
        const std::optional<db::Money> value = input.compute();
        if (value)
            field.setMoney(*value);
        else
            field.setNull();
    } else if (auto* date = qobject_cast<ui::DateBox*>(w)) {
        if (date->isEmpty())
            field.setNull();
        else
            field.setDate(date->value());
    } else if (auto* time = qobject_cast<QTimeEdit*>(w)) {
        field.setString(time->time().toString(kTimeFormat));
    } else {
        field.setString(textOf(w));
    }
}

// Writes every input into the pending row. A DbError stops with a message and leaves the row
// pending with the operator's input.
bool RegisterScreen::store() {
    try {
        for (const Input& i : inputs_) storeInput(i);
        return true;
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
        return false;
    }
}

// The right checked depends on the dataset state: adding for an inserted row, modifying for an
// edited one. The key is taken before post, so restorePending can find the row again after the
// list is read anew. A new row has no key yet.
void RegisterScreen::ToolButton4Click() {
    if (mode_ != Mode::Edit) return;
    if (!permits(query_->state() == db::Dataset::State::Insert ? rights::Action::Add
                                                               : rights::Action::Modify))
        return;
    // The totals follow their inputs up to the moment of storing.
    recompute();
    if (!checkRequired()) return;
    if (!fleet::requireVehicle(session_, text(kPlateColumn))) {
        focusInput(plateBox);
        return;
    }
    const bool added = query_->state() == db::Dataset::State::Insert;
    const QVariant key = added ? QVariant() : query_->fieldByName(table_.key).value();
    if (!store()) return;
    // posted separates a failure in post itself from a failure in the companion statements after a
    // successful post.
    bool posted = false;
    try {
        db::Transaction transaction(session_.connection());
        query_->post();
        posted = true;
        writeWithRecord(added);
        transaction.commit();
    } catch (const db::DbError&) {
        // The record went in but its companions did not: the whole save was undone, so the row is
        // pending again with the operator's input.
        if (posted) restorePending(added, key);
        session_.messages().error(QStringLiteral("数据库发生异常，存储失败！"));
        return;
    }
    session_.messages().information(added ? QStringLiteral("数据成功保存！")
                                          : QStringLiteral("数据修改成功！"));
    modifying_ = false;
    controlflag(Mode::Browse);
    carinfor();
}

// The list is read again. A new record gets a fresh appended row. A changed record is found by
// comparing each row's key with the remembered one, for example 17, and is put back into edit. The
// inputs were never cleared, because rowChanged ignores edit mode, so a second save writes the
// operator's input again.
void RegisterScreen::restorePending(bool added, const QVariant& key) {
    try {
        query_->close();
        query_->open(table_.listSql);
        if (added) {
            query_->append();
            return;
        }
        const int column = query_->fieldIndex(table_.key);
        for (int r = 0; r < query_->recordCount(); ++r) {
            if (query_->value(r, column) == key) {
                query_->moveTo(r);
                query_->edit();
                return;
            }
        }
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
}

// Cancelling discards the pending row. showRow then reloads the current row over the operator's
// input, and carinfor afterwards empties the panel that showRow had filled.
void RegisterScreen::ToolButton5Click() {
    const db::Dataset::State state = query_->state();
    if (state == db::Dataset::State::Edit || state == db::Dataset::State::Insert) query_->cancel();
    modifying_ = false;
    controlflag(Mode::Browse);
    showRow();
    carinfor();
}

// QDialog's close event calls reject, so closing always discards a pending row.
void RegisterScreen::ToolButton6Click() {
    close();
}

// Also reached by Escape and by the window's close button. mode_ is set directly without
// controlflag, because the next program show runs FormShow, which resets the buttons and inputs.
void RegisterScreen::reject() {
    const db::Dataset::State state = query_->state();
    if (state == db::Dataset::State::Edit || state == db::Dataset::State::Insert) query_->cancel();
    modifying_ = false;
    mode_ = Mode::Browse;
    QDialog::reject();
}
