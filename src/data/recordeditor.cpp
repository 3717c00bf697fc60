/*
 * Base behaviour of the record-editor dialog, plus the FormGrid layout helper. Inputs registered
 * with bind, bindSex, addInput and makePhotoBox are kept in lists that loadInputs, storeInputs and
 * clearInputs walk, after openAppend or openEdit has put the dataset into insert or edit. A save
 * checks the right, runs the validate and beforeStore hooks, storeInputs and storeRecord, then
 * post. post wraps postRow and writeWithRecord in a transaction unless the connection already runs
 * one. When that transaction fails after the post, the dataset is reopened in its pending state so
 * the kept inputs can be saved again.
 */
#include "recordeditor.h"

#include <optional>

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

#include "data/listscreen.h"
#include "data/numberdraw.h"
#include "data/rights.h"
#include "data/session.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formkeys.h"

namespace {

// Widgets of any other type are left untouched.
void setInputText(QWidget* input, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(input)) {
        edit->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(input)) {
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else {
            // findText gives -1 for text that is not an item, which leaves the pick list with no
            // selection.
            combo->setCurrentIndex(combo->findText(text));
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(input)) {
        plain->setPlainText(text);
    } else if (auto* rich = qobject_cast<QTextEdit*>(input)) {
        rich->setPlainText(text);
    }
}

}  // namespace

RecordEditor::RecordEditor(Session& session, const QString& caption, QWidget* parent)
    : QDialog(parent),
      storeFailedText(QStringLiteral("数据库发生异常，存储失败！")),
      modifiedText(QStringLiteral("数据修改成功！")),
      session_(session),
      data_(std::make_unique<db::Dataset>(&session.connection())),
      body_(new QVBoxLayout) {
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // autoDefault is off, so Enter in an input reaches keyPressEvent instead of clicking the
    // focused button.
    auto button = [&](const QString& text, void (RecordEditor::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    saveContinueButton = button(QStringLiteral("保存继续"), &RecordEditor::SaveContinueClick);
    saveExitButton = button(QStringLiteral("保存退出"), &RecordEditor::SaveExitClick);
    cancelButton = button(QStringLiteral("取消退出"), &RecordEditor::CancelClick);
    saveExitButton->setDefault(true);
    layout->addLayout(buttons);
}

RecordEditor::~RecordEditor() = default;

// The mode is set before opening, and appendNew(false) runs the presets with afterSave false.
void RecordEditor::openAppend(const QString& sql) {
    mode_ = Mode::Append;
    appendSql_ = sql;
    // Closing first lets the same dataset be reopened on each call.
    data_->close();
    data_->open(sql);
    saveContinueButton->setVisible(true);
    appendNew(false);
}

void RecordEditor::openEdit(const QString& sql, const QString& caption) {
    mode_ = Mode::Edit;
    editSql_ = sql;
    data_->close();
    data_->open(sql);
    // An empty result throws before edit() is reached.
    if (data_->isEmpty()) throw db::DbError(QStringLiteral("记录不存在"), sql);
    data_->first();
    data_->edit();
    if (!caption.isEmpty()) setWindowTitle(caption);
    saveContinueButton->setVisible(false);
    saveExitButton->setText(QStringLiteral("保存"));
    cancelButton->setText(QStringLiteral("取消"));
    // Bound inputs are loaded before the loadRecord hook, so the hook can override their values.
    loadInputs();
    loadRecord();
}

void RecordEditor::setListToReload(ListScreen* list, const QString& sql) {
    list_ = list;
    listSql_ = sql;
}

// Date boxes take "today" from the session clock.
void RecordEditor::bind(QWidget* input, const QString& column) {
    bindings_.push_back({input, column});
    if (auto* date = qobject_cast<ui::DateBox*>(input)) date->setClock(&session_.clock());
}

void RecordEditor::addInput(QWidget* input) {
    unbound_.push_back(input);
    if (auto* date = qobject_cast<ui::DateBox*>(input)) date->setClock(&session_.clock());
}

// The tab order is arranged only once, on the first show, after the concrete editor has built its
// widgets.
void RecordEditor::showEvent(QShowEvent* event) {
    if (!tabsArranged_) {
        tabsArranged_ = true;
        ui::arrangeTabOrder(this);
    }
    QDialog::showEvent(event);
}

void RecordEditor::keyPressEvent(QKeyEvent* event) {
    // enterMovesOn consumes the key when it moves the focus; other keys, such as Esc, get the
    // dialog's default handling.
    if (ui::enterMovesOn(this, event)) return;
    QDialog::keyPressEvent(event);
}

void RecordEditor::bindSex(QRadioButton* male, QRadioButton* female, const QString& column) {
    sexes_.push_back({male, female, column});
    male->setChecked(true);
}

// Example: with decimals 2 the pattern accepts "123.45" and rejects "-1" and "1.234"; with
// decimals 0 only up to 15 digits are accepted.
QLineEdit* RecordEditor::numberEdit(QWidget* parent, int decimals) {
    auto* edit = new QLineEdit(parent);
    const QString pattern =
        decimals > 0 ? QStringLiteral("\\d{0,15}(\\.\\d{0,%1})?").arg(decimals) : QStringLiteral("\\d{0,15}");
    // The validator is parented to the edit and is destroyed with it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    return edit;
}

QString RecordEditor::inputText(const QWidget* input) {
    // DateBox is tested first, so its valueText is used even if it derives from one of the other
    // types.
    if (auto* date = qobject_cast<const ui::DateBox*>(input)) return date->valueText();
    if (auto* edit = qobject_cast<const QLineEdit*>(input)) return edit->text().trimmed();
    if (auto* combo = qobject_cast<const QComboBox*>(input)) return combo->currentText().trimmed();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(input)) return plain->toPlainText().trimmed();
    if (auto* rich = qobject_cast<const QTextEdit*>(input)) return rich->toPlainText().trimmed();
    // For unsupported widgets this returns empty, so a Requirement on one fails unless it has its
    // own test.
    return QString();
}

void RecordEditor::focusInput(QWidget* input) {
    if (!input) return;
    input->setFocus(Qt::OtherFocusReason);
    // Selecting the whole text lets the next keystrokes replace it.
    if (auto* edit = qobject_cast<QLineEdit*>(input)) edit->selectAll();
}

bool RecordEditor::checkRequired(const std::vector<Requirement>& requirements) {
    for (const Requirement& r : requirements) {
        // A passes test, when given, replaces the empty-text check entirely.
        const bool ok = r.passes ? r.passes() : !inputText(r.input).isEmpty();
        if (ok) continue;
        session_.messages().warning(r.message);
        focusInput(r.input);
        return false;
    }
    return true;
}

// Keeps a single box: a second call replaces photoBox_, photoColumn_ and the dialog caption.
QGroupBox* RecordEditor::makePhotoBox(const QString& title, const QString& chooseCaption,
                                      const QString& clearCaption, const QString& column,
                                      const QString& dialogCaption) {
    auto* group = new QGroupBox(title, this);
    auto* layout = new QVBoxLayout(group);
    photoBox_ = new QLabel(group);
    photoBox_->setMinimumSize(160, 200);
    photoBox_->setAlignment(Qt::AlignCenter);
    photoBox_->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(photoBox_, 1);
    auto* row = new QHBoxLayout;
    auto* choose = new QPushButton(chooseCaption, group);
    auto* clear = new QPushButton(clearCaption, group);
    choose->setAutoDefault(false);
    clear->setAutoDefault(false);
    row->addWidget(choose);
    row->addWidget(clear);
    layout->addLayout(row);
    connect(choose, &QPushButton::clicked, this, &RecordEditor::ChoosePhotoClick);
    connect(clear, &QPushButton::clicked, this, &RecordEditor::ClearPhotoClick);
    photoColumn_ = column;
    photoDialogCaption_ = dialogCaption;
    return group;
}

bool RecordEditor::photoShown() const {
    return photoBox_ && !photoBox_->pixmap().isNull();
}

void RecordEditor::setPhotoPath(const QString& path) {
    // The path is kept even without a box, so storeInputs still writes it.
    photoPath_ = path.trimmed();
    if (!photoBox_) return;
    QPixmap picture;
    if (photoPath_.isEmpty() || !picture.load(photoPath_)) {
        photoBox_->clear();
        return;
    }
    // Scaled to the label's size at load time, keeping the aspect ratio.
    photoBox_->setPixmap(picture.scaled(photoBox_->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void RecordEditor::ChoosePhotoClick() {
    const QString path =
        session_.files().openFile(photoDialogCaption_, QString(),
                                  QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif);;所有文件 (*)"));
    // A cancelled chooser returns empty text and leaves the current photo as it is.
    if (path.trimmed().isEmpty()) return;
    setPhotoPath(path);
}

void RecordEditor::ClearPhotoClick() {
    setPhotoPath(QString());
    const db::Dataset::State state = data_->state();
    // The column is cleared at once only while the row is being edited or inserted; a later save
    // writes the empty path anyway.
    if (!photoColumn_.isEmpty() && (state == db::Dataset::State::Edit || state == db::Dataset::State::Insert))
        data_->fieldByName(photoColumn_).setString(QString());
}

void RecordEditor::loadInputs() {
    for (const Binding& b : bindings_) {
        db::Field field = data_->fieldByName(b.column);
        if (auto* date = qobject_cast<ui::DateBox*>(b.input)) {
            // A null date loads as an invalid QDate, which shows an empty box.
            date->setValue(field.isNull() ? QDate() : field.asDate());
        } else {
            setInputText(b.input, field.asString());
        }
    }
    for (const SexBinding& s : sexes_) {
        // Any value but "男", null included, loads as "女".
        const bool male = data_->fieldByName(s.column).asString() == QStringLiteral("男");
        (male ? s.male : s.female)->setChecked(true);
    }
    if (!photoColumn_.isEmpty()) setPhotoPath(data_->fieldByName(photoColumn_).asString());
}

void RecordEditor::storeInputs() {
    for (const Binding& b : bindings_) {
        db::Field field = data_->fieldByName(b.column);
        if (auto* date = qobject_cast<ui::DateBox*>(b.input)) {
            if (date->isEmpty()) {
                field.setNull();
            } else {
                field.setDate(date->value());
            }
            continue;
        }
        const QString text = inputText(b.input);
        switch (field.type()) {
            case db::FieldType::Integer:
            case db::FieldType::AutoInc: {
                bool ok = false;
                // "12a" and "" both fail to parse and store null, never 0.
                const qint64 v = text.toLongLong(&ok);
                if (ok) {
                    field.setInteger(v);
                } else {
                    field.setNull();
                }
                break;
            }
            case db::FieldType::Money: {
                db::Money v;
                if (db::Money::parse(text, &v)) {
                    field.setMoney(v);
                } else {
                    field.setNull();
                }
                break;
            }
            case db::FieldType::Float: {
                bool ok = false;
                const double v = text.toDouble(&ok);
                if (ok) {
                    field.setValue(v);
                } else {
                    field.setNull();
                }
                break;
            }
            case db::FieldType::Date:
            case db::FieldType::DateTime:
                // Date columns bound to a non-DateBox input get the text as it stands; empty text
                // gives null.
                if (text.isEmpty()) {
                    field.setNull();
                } else {
                    field.setString(text);
                }
                break;
            default:
                // All remaining types get the trimmed text, so an empty input stores "" rather
                // than null.
                field.setString(text);
                break;
        }
    }
    for (const SexBinding& s : sexes_)
        data_->fieldByName(s.column).setString(s.male->isChecked() ? QStringLiteral("男")
                                                                   : QStringLiteral("女"));
    // The path is written even when empty, which clears a stored photo.
    if (!photoColumn_.isEmpty()) data_->fieldByName(photoColumn_).setString(photoPath_);
}

void RecordEditor::clearInputs() {
    auto clear = [](QWidget* input) {
        if (auto* date = qobject_cast<ui::DateBox*>(input)) {
            date->clear();
        } else if (auto* combo = qobject_cast<QComboBox*>(input)) {
            if (combo->isEditable()) {
                combo->setEditText(QString());
            } else {
                // Index -1 leaves a fixed list with no selection, instead of searching for an
                // empty item.
                combo->setCurrentIndex(-1);
            }
        } else {
            setInputText(input, QString());
        }
    };
    for (const Binding& b : bindings_) clear(b.input);
    // Unbound inputs are cleared but never stored; storeRecord writes them.
    for (QWidget* input : unbound_) clear(input);
    for (const SexBinding& s : sexes_) s.male->setChecked(true);
    setPhotoPath(QString());
}

void RecordEditor::appendNew(bool afterSave) {
    // The row is appended before clearing, so the presets apply to the new row and the cleared
    // inputs.
    data_->append();
    clearInputs();
    presetNew(afterSave);
}

void RecordEditor::postRow() {
    data_->post();
}

QString RecordEditor::refusalText(const db::DbError&) {
    return storeFailedText;
}

void RecordEditor::postDrawnNumber(QLineEdit* box, const QString& table, const QString& column,
                                   const QString& drawn, const std::function<QString()>& draw) {
    const QString number = inputText(box);
    // Edit mode, no drawn number, or a box text that differs from the trimmed drawn number all
    // post as they stand, so a refusal of a typed number reaches refusalText. Example: drawn "
    // 00012 " with the box showing "00012" goes through NumberDraw.
    if (!isAppend() || drawn.trimmed().isEmpty() || number != drawn.trimmed()) {
        data_->post();
        return;
    }
    // The box's number is passed as first, so it is tried before any fresh draw; column is
    // captured by reference, which holds because store runs before this method returns.
    const QString stored = NumberDraw(session_.connection(), table, column, draw)
                               .store(
                                   [this, &column](const QString& n) {
                                       // Every try writes its number into the column before
                                       // posting.
                                       data_->fieldByName(column).setString(n);
                                       data_->post();
                                   },
                                   number);
    // The box shows the number actually stored, which may differ from the one drawn.
    box->setText(stored);
}

QString RecordEditor::takenRefusal(const db::DbError& error, const QString& column, QWidget* input,
                                   const QString& text) {
    // Any error other than a taken value in column gets the general failure text.
    if (!error.violatesUnique(column)) return storeFailedText;
    focusInput(input);
    return text;
}

bool RecordEditor::post(SaveKind kind) {
    lastStoreError_.clear();
    db::Connection& connection = session_.connection();
    // A screen that already runs its own transaction posts inside it.
    const bool own = !connection.inTransaction();
    bool posted = false;
    try {
        std::optional<db::Transaction> transaction;
        // An own transaction is started only when none is running.
        if (own) transaction.emplace(connection);
        postRow();
        // Marks that the dataset has posted, so a later failure knows it holds a row that was
        // never committed.
        posted = true;
        writeWithRecord(kind);
        if (transaction) transaction->commit();
        return true;
    } catch (const db::DbError& e) {
        // Kept for lastStoreError before any message is shown.
        lastStoreError_ = e.fullText();
        logging::error(windowTitle().trimmed() + QStringLiteral("：存储失败\n") + e.fullText());
        // The post went through but the transaction did not: the row the dataset holds was never stored.
        if (posted && own) reopenPending();
        // The operator sees refusalText; the full cause goes only to the log and to
        // lastStoreError_.
        session_.messages().error(refusalText(e));
        return false;
    }
}

// Reopens with the SQL of the current mode and puts the dataset back into insert or edit, so the
// untouched inputs can be stored again; a failure is appended to lastStoreError_ instead of
// thrown.
void RecordEditor::reopenPending() {
    try {
        data_->close();
        if (mode_ == Mode::Append) {
            data_->open(appendSql_);
            data_->append();
        } else {
            data_->open(editSql_);
            data_->first();
            data_->edit();
        }
    } catch (const db::DbError& e) {
        lastStoreError_ += QLatin1Char('\n') + e.fullText();
    }
}

void RecordEditor::reloadList() {
    // The list is reloaded only when both the list and its SQL were set.
    if (list_ && !listSql_.isEmpty()) list_->reopen(listSql_);
}

QString RecordEditor::editRight() const {
    // The right of the first field's base table; empty when the dataset has no fields.
    return data_->fieldCount() > 0 ? rights::forTable(data_->fieldDef(0).baseTable) : QString();
}

bool RecordEditor::save(SaveKind kind) {
    // Whoever opened the editor: the operator's right is checked where the record is written.
    if (!rights::require(session_, editRight(), isAppend() ? rights::Action::Add : rights::Action::Modify))
        return false;
    try {
        // A hook returning false stops the save without any message from this method.
        if (!validate(kind) || !beforeStore(kind)) return false;
        storeInputs();
        storeRecord();
    } catch (const db::DbError& e) {
        // Failures of the hooks or of storing show the error's full text, not refusalText; post
        // reports its own failures.
        session_.messages().error(e.fullText());
        return false;
    }
    return post(kind);
}

void RecordEditor::SaveContinueClick() {
    // The button is hidden in edit mode, and this check ignores it there as well.
    if (mode_ != Mode::Append) return;
    if (!save(SaveKind::Continue)) return;
    reloadList();
    try {
        // Reopening with the append SQL refreshes the dataset before the next row is appended.
        data_->close();
        data_->open(appendSql_);
        appendNew(true);
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
        return;
    }
    // focusInput ignores a null continueFocus.
    focusInput(continueFocus);
}

void RecordEditor::SaveExitClick() {
    if (!save(SaveKind::Exit)) return;
    // The success message is shown only in edit mode; append mode closes silently.
    if (mode_ == Mode::Edit) session_.messages().information(modifiedText);
    reloadList();
    accept();
}

void RecordEditor::discardPending() {
    const db::Dataset::State state = data_->state();
    // cancel() is called only while a row is pending; after a successful post there is nothing to
    // discard.
    if (state == db::Dataset::State::Edit || state == db::Dataset::State::Insert) data_->cancel();
}

void RecordEditor::CancelClick() {
    reject();
}

void RecordEditor::reject() {
    // Runs for the cancel button, Esc and closing the window, since QDialog routes each of them
    // here.
    discardPending();
    QDialog::reject();
}

FormGrid::FormGrid(QWidget* group, int pairsPerLine)
    : group_(group), grid_(new QGridLayout(group)), pairsPerLine_(pairsPerLine) {}

void FormGrid::add(const QString& label, QWidget* input) {
    grid_->addWidget(new QLabel(label, group_), line_, 2 * pair_);
    grid_->addWidget(input, line_, 2 * pair_ + 1);
    if (++pair_ == pairsPerLine_) {
        pair_ = 0;
        ++line_;
    }
}

void FormGrid::addWide(const QString& label, QWidget* input) {
    // A partly filled line is ended first, so the wide input always starts a fresh line.
    if (pair_ != 0) {
        pair_ = 0;
        ++line_;
    }
    grid_->addWidget(new QLabel(label, group_), line_, 0);
    // The input spans the remaining columns. Example: with three pairs per line it takes columns 1
    // to 5.
    grid_->addWidget(input, line_, 1, 1, 2 * pairsPerLine_ - 1);
    ++line_;
}

QWidget* RecordEditor::makeSexChoice(QWidget* parent, QRadioButton** male, QRadioButton** female) {
    auto* choice = new QWidget(parent);
    auto* layout = new QHBoxLayout(choice);
    // Zero margins keep the choice aligned with the other inputs of the form.
    layout->setContentsMargins(0, 0, 0, 0);
    *male = new QRadioButton(QStringLiteral("男"), choice);
    *female = new QRadioButton(QStringLiteral("女"), choice);
    layout->addWidget(*male);
    layout->addWidget(*female);
    layout->addStretch(1);
    return choice;
}
