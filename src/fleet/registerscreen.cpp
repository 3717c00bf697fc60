#include "fleet/registerscreen.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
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
#include "data/session.h"
#include "fleet/fleetrules.h"
#include "fleet/vehiclepanel.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"
#include "platform/ui/datebox.h"
#include "platform/ui/grid.h"

namespace {

const QString kPlateColumn = QStringLiteral("车牌号");

void loadInput(QWidget* input, db::Field field) {
    if (auto* date = qobject_cast<ui::DateBox*>(input)) {
        date->setValue(field.isNull() ? QDate() : field.asDate());
    } else if (auto* edit = qobject_cast<QLineEdit*>(input)) {
        edit->setText(field.asString());
    } else if (auto* combo = qobject_cast<QComboBox*>(input)) {
        combo->setEditText(field.asString());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(input)) {
        memo->setPlainText(field.asString());
    }
}

void clearInput(QWidget* input) {
    if (auto* date = qobject_cast<ui::DateBox*>(input)) {
        date->clear();
    } else if (auto* edit = qobject_cast<QLineEdit*>(input)) {
        edit->clear();
    } else if (auto* combo = qobject_cast<QComboBox*>(input)) {
        combo->setEditText(QString());
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(input)) {
        memo->clear();
    }
}

}  // namespace

RegisterScreen::RegisterScreen(Session& session, const fleet::RegisterTable& table, const QString& caption,
                               const QString& entryGroup, QWidget* parent)
    : QDialog(parent),
      session_(session),
      table_(table),
      query_(std::make_unique<db::Dataset>(&session.connection())),
      grid_(new ui::Grid(this)),
      entryGroup_(new QGroupBox(entryGroup, this)),
      form_(std::make_unique<FormGrid>(entryGroup_, 3)) {
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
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

    plateBox = new QComboBox(this);
    plateBox->setEditable(true);
    plateBox->setInsertPolicy(QComboBox::NoInsert);
    place(QStringLiteral("车 牌 号"), plateBox, QString());
    connect(plateBox, &QComboBox::editTextChanged, this, [this] {
        if (!loading_) PlateChange();
    });
    connect(query_.get(), &db::Dataset::currentRowChanged, this, [this] { rowChanged(); });
    resize(980, 640);
}

RegisterScreen::~RegisterScreen() {
    grid_->setDataset(nullptr);
}

QWidget* RegisterScreen::place(const QString& label, QWidget* input, const QString& column) {
    form_->add(label, input);
    if (!column.isEmpty()) bindings_.push_back({input, column});
    return input;
}

QLineEdit* RegisterScreen::addText(const QString& label, const QString& column) {
    return static_cast<QLineEdit*>(place(label, new QLineEdit(entryGroup_), column));
}

QLineEdit* RegisterScreen::addAmount(const QString& label, const QString& column, int decimals) {
    QLineEdit* edit = fleet::amountEdit(entryGroup_, decimals);
    connect(edit, &QLineEdit::textChanged, this, [this] { recompute(); });
    return static_cast<QLineEdit*>(place(label, edit, column));
}

ui::DateBox* RegisterScreen::addDate(const QString& label, const QString& column) {
    return static_cast<ui::DateBox*>(place(label, new ui::DateBox(entryGroup_), column));
}

QPlainTextEdit* RegisterScreen::addMemo(const QString& label, const QString& column) {
    auto* memo = new QPlainTextEdit(entryGroup_);
    memo->setMaximumHeight(60);
    form_->addWide(label, memo);
    bindings_.push_back({memo, column});
    return memo;
}

QComboBox* RegisterScreen::addPick(const QString& label, const QString& column) {
    auto* box = new QComboBox(entryGroup_);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    return static_cast<QComboBox*>(place(label, box, column));
}

void RegisterScreen::addUnbound(const QString& label, QWidget* input) {
    place(label, input, QString());
    unbound_.push_back(input);
}

QLineEdit* RegisterScreen::addComputed(const QString& label, const QString& column,
                                       std::function<std::optional<db::Money>()> compute) {
    auto* box = new QLineEdit(entryGroup_);
    box->setReadOnly(true);
    form_->add(label, box);
    computed_.push_back({box, column, std::move(compute)});
    return box;
}

QLineEdit* RegisterScreen::addOperatorBox() {
    operatorBox_ = new QLineEdit(entryGroup_);
    operatorBox_->setReadOnly(true);
    form_->add(QStringLiteral("操 作 员"), operatorBox_);
    return operatorBox_;
}

QString RegisterScreen::textOf(const QWidget* input) {
    if (auto* time = qobject_cast<const QTimeEdit*>(input)) return time->text().trimmed();
    return RecordEditor::inputText(input);
}

std::optional<db::Money> RegisterScreen::amount(const QWidget* input) {
    return fleet::amountOf(textOf(input));
}

QWidget* RegisterScreen::inputOf(const QString& column) const {
    const auto it = std::find_if(bindings_.begin(), bindings_.end(),
                                 [&](const Binding& b) { return b.column == column; });
    return it == bindings_.end() ? nullptr : it->input;
}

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
    plateBox->setEnabled(edit);
    for (const Binding& b : bindings_) b.input->setEnabled(edit);
    for (QWidget* input : unbound_) input->setEnabled(edit);
    for (const Computed& c : computed_) c.box->clear();
}

void RegisterScreen::carinfor() {
    panel_->clear();
}

void RegisterScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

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

void RegisterScreen::FormShow() {
    carinfor();
    modifying_ = false;
    controlflag(Mode::Browse);
    try {
        fillPickLists();
        const QSignalBlocker block(plateBox);
        Lookups(session_).FillPlateList(plateBox);
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
    reopen();
    showRow();
}

void RegisterScreen::rowChanged() {
    if (mode_ == Mode::Browse && !loading_) showRow();
}

void RegisterScreen::showRow() {
    loading_ = true;
    struct Leave {
        bool& flag;
        ~Leave() { flag = false; }
    } leave{loading_};
    db::Dataset& q = *query_;
    if (!q.isOpen() || q.recNo() < 0) {
        clearInputs();
        plateBox->setEditText(QString());
        carinfor();
        return;
    }
    for (const Binding& b : bindings_) loadInput(b.input, q.fieldByName(b.column));
    const QString plate = q.fieldByName(kPlateColumn).asString();
    plateBox->setEditText(plate);
    for (const Computed& c : computed_) {
        const db::Field f = q.fieldByName(c.column);
        c.box->setText(f.isNull() ? QString() : f.asMoney().toString(2));
    }
    loadUnbound();
    panel_->showQuery(session_.connection(), fleet::vehicleSql(session_, plate),
                      VehiclePanel::Missing::Unreadable);
}

void RegisterScreen::PlateChange() {
    const QString plate = plateBox->currentText().trimmed();
    panel_->showQuery(session_.connection(), fleet::vehicleSql(session_, plate),
                      VehiclePanel::Missing::Clear);
}

void RegisterScreen::clearInputs() {
    for (const Binding& b : bindings_) clearInput(b.input);
    for (const Computed& c : computed_) c.box->clear();
}

void RegisterScreen::recompute() {
    if (mode_ != Mode::Edit) return;
    for (const Computed& c : computed_) {
        const std::optional<db::Money> value = c.compute();
        c.box->setText(value ? value->toString(2) : QString());
    }
}

void RegisterScreen::focusInput(QWidget* input) {
    input->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(input)) edit->selectAll();
}

void RegisterScreen::ToolButton1Click() {
    carinfor();
    controlflag(Mode::Edit);
    {
        const QSignalBlocker block(plateBox);
        plateBox->setEditText(QString());
    }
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
    if (auto* registered = qobject_cast<ui::DateBox*>(inputOf(QStringLiteral("登记日期"))))
        registered->setValue(session_.clock().today());
    presetNew();
    focusInput(plateBox);
}

void RegisterScreen::ToolButton2Click() {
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

void RegisterScreen::ToolButton3Click() {
    if (mode_ == Mode::Edit) return;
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

bool RegisterScreen::checkRequired() {
    const std::vector<Requirement> list = requirements();
    const auto missing = std::find_if(list.begin(), list.end(),
                                      [](const Requirement& r) { return textOf(r.input).isEmpty(); });
    if (missing == list.end()) return true;
    session_.messages().warning(missing->message);
    focusInput(missing->input);
    return false;
}

bool RegisterScreen::store() {
    db::Dataset& row = *query_;
    try {
        for (const Binding& b : bindings_) {
            db::Field field = row.fieldByName(b.column);
            if (auto* date = qobject_cast<ui::DateBox*>(b.input)) {
                if (date->isEmpty())
                    field.setNull();
                else
                    field.setDate(date->value());
            } else {
                field.setString(textOf(b.input));
            }
        }
        row.fieldByName(kPlateColumn).setString(textOf(plateBox));
        if (operatorBox_) row.fieldByName(QStringLiteral("操作员")).setString(operatorBox_->text());
        for (const Computed& c : computed_) {
            const std::optional<db::Money> value = c.compute();
            if (value)
                row.fieldByName(c.column).setMoney(*value);
            else
                row.fieldByName(c.column).setNull();
        }
        storeUnbound(row);
        return true;
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
        return false;
    }
}

void RegisterScreen::ToolButton4Click() {
    if (mode_ != Mode::Edit) return;
    // The totals follow their inputs up to the moment of storing.
    recompute();
    if (!checkRequired()) return;
    if (!fleet::requireVehicle(session_, textOf(plateBox))) {
        focusInput(plateBox);
        return;
    }
    const bool added = query_->state() == db::Dataset::State::Insert;
    const QVariant key = added ? QVariant() : query_->fieldByName(table_.key).value();
    if (!store()) return;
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

void RegisterScreen::ToolButton5Click() {
    const db::Dataset::State state = query_->state();
    if (state == db::Dataset::State::Edit || state == db::Dataset::State::Insert) query_->cancel();
    modifying_ = false;
    controlflag(Mode::Browse);
    showRow();
    carinfor();
}

void RegisterScreen::ToolButton6Click() {
    close();
}

void RegisterScreen::reject() {
    const db::Dataset::State state = query_->state();
    if (state == db::Dataset::State::Edit || state == db::Dataset::State::Insert) query_->cancel();
    modifying_ = false;
    mode_ = Mode::Browse;
    QDialog::reject();
}
