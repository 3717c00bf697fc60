/*
 * Runs a query dialog. The operator moves columns from a list into a condition grid, then sets
 * each row's connective, operator and value through editors laid over the grid's cells. The rows
 * are joined in a bracketed expression such as "[1] 并且 [2]". FormShow builds the column catalogue
 * from a one-row probe of the source. The query button turns each row into SQL using the literals
 * given to setDialect, puts the rows into the expression, and reopens the caller's dataset with
 * the resulting select. installQueryDialog creates, configures and runs a fresh dialog for each
 * query that TBast asks for.
 */
#include "data/searchesdlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/bast.h"
#include "data/sqltext.h"
#include "data/valuelistdlg.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "platform/ui/datebox.h"
#include "platform/ui/modalrunner.h"
#include "platform/ui/services.h"

namespace queryfields {

namespace {
const QString kAs = QStringLiteral(" as ");
}

// Gives the name shown for a select item. An aliased item gives the text after " as ", otherwise
// the text after the first dot, otherwise the whole item, always trimmed. For example, "c.price as
// Price" gives "Price" and "c.price" gives "price". Only a lowercase " as " with spaces around it
// counts as an alias.
QString displayName(const QString& expression) {
    const qsizetype as = expression.indexOf(kAs);
    if (as >= 0) return expression.mid(as + kAs.size()).trimmed();
    const qsizetype dot = expression.indexOf(QLatin1Char('.'));
    if (dot >= 0) return expression.mid(dot + 1).trimmed();
    return expression.trimmed();
}

// Keeps the untrimmed text before " as "; an item without that alias comes back whole.
QString withoutAlias(const QString& expression) {
    const qsizetype as = expression.indexOf(kAs);
    return as >= 0 ? expression.left(as) : expression;
}

}  // namespace queryfields

namespace {

// Indexes the grid's columns. The cells/setCell helpers take 1-based rows, while QTableWidget
// itself is 0-based.
enum GridColumn { kNumber = 0, kConnective = 1, kColumn = 2, kOperator = 3, kValue = 4 };
// The least width of the value column: a date or a plate number fits with room to spare.
constexpr int kValueWidth = 160;

// These words are what the grid cells store; wordSql turns them into SQL only when the query is
// built.
const QString kAnd = QStringLiteral("并且");
const QString kOr = QStringLiteral("或者");
const QString kLike = QStringLiteral("近似");
const QString kEqual = QStringLiteral("等于");
const QString kYes = QStringLiteral("是");
const QString kCaption = QStringLiteral("系统提示");

// The SQL of an operator word or connective; empty for anything else.
QString wordSql(const QString& word) {
    if (word == kLike) return QStringLiteral(" like ");
    if (word == kEqual) return QStringLiteral("=");
    if (word == QStringLiteral("大于")) return QStringLiteral(">");
    if (word == QStringLiteral("小于")) return QStringLiteral("<");
    if (word == QStringLiteral("大于等于")) return QStringLiteral(">=");
    if (word == QStringLiteral("小于等于")) return QStringLiteral("<=");
    if (word == QStringLiteral("不等于")) return QStringLiteral("<>");
    if (word == kAnd) return QStringLiteral(" and ");
    if (word == kOr) return QStringLiteral(" or ");
    return QString();
}

// A number as the operator typed it, written in plain decimal: no leading or trailing zeros beyond one,
// a negative number in parentheses so that a minus before it never makes "--". Nothing when the text is
// not a decimal number.
std::optional<QString> plainDecimal(const QString& typed) {
    // Accepts an optional sign, whole digits, and an optional dot with a fraction. Exponents,
    // spaces inside the number and separators fail to match.
    static const QRegularExpression pattern(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = pattern.match(typed.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    QString whole = m.captured(2);
    QString fraction = m.captured(3);
    // A lone sign or dot matches the pattern but has no digits, so it is refused here. For
    // example, "-007.50" becomes whole "7" and fraction "5", which gives "(-7.5)", and ".5"
    // becomes "0.5".
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    if (whole.isEmpty()) whole = QStringLiteral("0");
    while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    QString number = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    // Minus zero, such as "-0.00", shrinks to "0" and comes back without parentheses.
    if (m.captured(1) == QLatin1String("-") && number != QLatin1String("0")) return "(-" + number + ")";
    return number;
}

// Any type other than text, memo, boolean, date or datetime is treated as a number, so its value
// must pass plainDecimal.
Tfrmsearches::ValueClass classOf(db::FieldType type) {
    switch (type) {
        case db::FieldType::Text:
        case db::FieldType::Memo:
            return Tfrmsearches::ValueClass::Text;
        case db::FieldType::Boolean:
            return Tfrmsearches::ValueClass::Boolean;
        case db::FieldType::Date:
        case db::FieldType::DateTime:
            return Tfrmsearches::ValueClass::DateTime;
        default:
            return Tfrmsearches::ValueClass::Number;
    }
}

// The number editor takes digits, ".", backspace, tab and enter only.
class NumberKeys : public QObject {
  public:
    using QObject::QObject;

  protected:
    // Returning true swallows the key press. The listed editing keys pass through. Any other key
    // whose text is not exactly one digit or a dot is dropped, which also drops the minus sign and
    // keys without text, such as the arrows.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
                case Qt::Key_Backspace:
                case Qt::Key_Tab:
                case Qt::Key_Backtab:
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    return false;
                default:
                    break;
            }
            const QString text = key->text();
            const bool allowed = text.size() == 1 && (text[0].isDigit() || text[0] == QLatin1Char('.'));
            if (!allowed) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

Tfrmsearches::Tfrmsearches(ui::MessageService& messages, ui::ModalRunner& modal, ui::Clock* clock,
                           QWidget* parent)
    : QDialog(parent), messages_(messages), modal_(modal), clock_(clock) {
    setWindowTitle(QStringLiteral("数据查询"));

    // Column list and the add/remove buttons.
    auto* listBox = new QGroupBox(QStringLiteral("查询项目"), this);
    listBox->setMaximumWidth(180);
    ListBox1 = new QListWidget(listBox);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    (new QVBoxLayout(listBox))->addWidget(ListBox1);

    SpeedButton1 = new QPushButton(QStringLiteral(">"), this);
    SpeedButton2 = new QPushButton(QStringLiteral(">>"), this);
    SpeedButton3 = new QPushButton(QStringLiteral("<"), this);
    SpeedButton4 = new QPushButton(QStringLiteral("<<"), this);
    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch();
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4}) {
        b->setAutoDefault(false);
        b->setFixedWidth(36);
        moveButtons->addWidget(b);
    }
    moveButtons->addStretch();

    // Condition grid.
    GroupBox1 = new QGroupBox(QStringLiteral("条件列表"), this);
    // The grid always keeps at least one row. An empty column cell in row 1 means there is no
    // condition yet.
    StringGrid1 = new QTableWidget(1, 5, GroupBox1);
    StringGrid1->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("上下关系"),
                                            QStringLiteral("查询项目"), QStringLiteral("查询关系"),
                                            QStringLiteral("查询条件")});
    QFont bold = StringGrid1->horizontalHeader()->font();
    bold.setBold(true);
    StringGrid1->horizontalHeader()->setFont(bold);
    StringGrid1->verticalHeader()->hide();
    // Cells are never edited in place; the editors created below are placed over the selected cell
    // instead.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    const int widths[] = {38, 60, 120, 70};
    for (int c = 0; c < 4; ++c) StringGrid1->setColumnWidth(c, widths[c]);
    // The value column takes the rest of the grid's width: all five columns show without scrolling.
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    StringGrid1->horizontalHeader()->setMinimumSectionSize(38);
    // Reserves room for the fixed columns, at least kValueWidth for the value column, the frame
    // and a vertical scroll bar, because horizontal scrolling is turned off.
    StringGrid1->setMinimumWidth(322 + kValueWidth + 2 * StringGrid1->frameWidth() +
                                 StringGrid1->verticalScrollBar()->sizeHint().width());
    (new QVBoxLayout(GroupBox1))->addWidget(StringGrid1);

    // Expression box.
    GroupBox2 = new QGroupBox(QStringLiteral("查询表达式"), this);
    Memo1 = new QLineEdit(GroupBox2);
    SpeedButton5 = new QPushButton(QStringLiteral("("), GroupBox2);
    SpeedButton6 = new QPushButton(QStringLiteral(")"), GroupBox2);
    auto* expressionRow = new QHBoxLayout(GroupBox2);
    expressionRow->addWidget(Memo1);
    for (QPushButton* b : {SpeedButton5, SpeedButton6}) {
        b->setAutoDefault(false);
        b->setFixedWidth(28);
        expressionRow->addWidget(b);
    }

    BitBtn1 = new QPushButton(QStringLiteral("查询"), this);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn1->setAutoDefault(false);
    BitBtn2->setAutoDefault(false);
    auto* okRow = new QHBoxLayout;
    okRow->addStretch();
    okRow->addWidget(BitBtn1);
    okRow->addWidget(BitBtn2);

    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox1, 1);
    right->addWidget(GroupBox2);
    right->addLayout(okRow);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(listBox);
    layout->addLayout(moveButtons);
    layout->addLayout(right, 1);

    // Cell editors, laid over the cell they edit.
    QWidget* viewport = StringGrid1->viewport();
    // The editors are children of the viewport, so the cell rectangle from visualItemRect, which
    // is in viewport coordinates, can be used as their geometry directly.
    ComboBox1 = new QComboBox(viewport);
    ComboBox1->addItems({kAnd, kOr});
    ComboBox2 = new QComboBox(viewport);
    EditPanel = new QWidget(viewport);
    Edit1 = new QLineEdit(EditPanel);
    EditButton = new QToolButton(EditPanel);
    EditButton->setText(QStringLiteral("..."));
    auto* editRow = new QHBoxLayout(EditPanel);
    editRow->setContentsMargins(0, 0, 0, 0);
    editRow->setSpacing(0);
    editRow->addWidget(Edit1);
    editRow->addWidget(EditButton);
    // Focusing the panel puts the cursor in its text field.
    EditPanel->setFocusProxy(Edit1);
    ComboBox3 = new QComboBox(viewport);
    ComboBox3->addItems({kYes, QStringLiteral("否")});
    DateTimePicker1 = new ui::DateBox(viewport);
    DateTimePicker1->setClock(clock_);
    Edit2 = new QLineEdit(viewport);
    // The filter is parented to Edit2 and is deleted with it.
    Edit2->installEventFilter(new NumberKeys(Edit2));
    hideEditors();

    connect(SpeedButton1, &QPushButton::clicked, this, &Tfrmsearches::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &Tfrmsearches::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &Tfrmsearches::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &Tfrmsearches::SpeedButton4Click);
    connect(SpeedButton5, &QPushButton::clicked, this, &Tfrmsearches::SpeedButton5Click);
    connect(SpeedButton6, &QPushButton::clicked, this, &Tfrmsearches::SpeedButton6Click);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, &Tfrmsearches::ListBox1DblClick);
    connect(StringGrid1, &QTableWidget::cellDoubleClicked, this, &Tfrmsearches::StringGrid1DblClick);
    connect(StringGrid1, &QTableWidget::cellClicked, this,
            [this](int row, int column) { StringGrid1SelectCell(column, row + 1); });
    connect(EditButton, &QToolButton::clicked, this, &Tfrmsearches::EditButtonClick);
    connect(BitBtn1, &QPushButton::clicked, this, &Tfrmsearches::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tfrmsearches::BitBtn2Click);

    // Every editor reports through editorChanged with the grid column it writes to. loadingEditor_
    // stops the changes made while an editor is being filled from its cell from being written
    // back.
    connect(ComboBox1, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { editorChanged(kConnective, t); });
    connect(ComboBox2, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { editorChanged(kOperator, t); });
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& t) { editorChanged(kValue, t); });
    connect(ComboBox3, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { editorChanged(kValue, t); });
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& t) { editorChanged(kValue, t); });
    connect(DateTimePicker1, &ui::DateBox::valueChanged, this,
            [this] { editorChanged(kValue, DateTimePicker1->valueText()); });
}

Tfrmsearches::~Tfrmsearches() = default;

// With mode 0, every column of tables is listed, fields names columns to hide, and the final
// select ignores join. Any other mode lists the items of fields and keeps join in the where
// clause. The probe uses join in both modes.
void Tfrmsearches::setSource(db::Connection* connection, const QString& tables, const QString& fields,
                             int mode, db::Dataset* dataset, const QString& join) {
    connection_ = connection;
    tables_ = tables;
    fields_ = fields;
    mode_ = mode;
    dataset_ = dataset;
    join_ = join;
}

void Tfrmsearches::setDialect(const QString& strDelim, const QString& dateDelim, const QString& trueLiteral,
                              const QString& falseLiteral) {
    strDelim_ = strDelim;
    dateDelim_ = dateDelim;
    trueLiteral_ = trueLiteral;
    falseLiteral_ = falseLiteral;
}

void Tfrmsearches::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show made by the program reloads the catalogue and resets the grid; a spontaneous
    // show from the window system leaves them alone.
    if (!event->spontaneous()) FormShow();
}

// ---- cells ----

QString Tfrmsearches::cells(int column, int row) const {
    // Rows are 1-based here, and a cell that has no item reads as empty.
    const QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    return item ? item->text() : QString();
}

void Tfrmsearches::setCell(int column, int row, const QString& text) {
    QTableWidgetItem* item = StringGrid1->item(row - 1, column);
    // Items are created on first write, and those in the number column are bold.
    if (!item) {
        item = new QTableWidgetItem;
        if (column == kNumber) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
        StringGrid1->setItem(row - 1, column, item);
    }
    item->setText(text);
}

int Tfrmsearches::conditionCount() const {
    return StringGrid1->rowCount();
}

// Searches by display name in catalogue order. Entries whose display name FormShow cleared are
// never found, and neither is an empty name.
int Tfrmsearches::catalogueIndex(const QString& displayName) const {
    if (displayName.isEmpty()) return -1;
    for (size_t i = 0; i < catalogue_.size(); ++i)
        if (catalogue_[i].displayName == displayName) return static_cast<int>(i);
    return -1;
}

Tfrmsearches::ValueClass Tfrmsearches::valueClassOf(const QString& displayName) const {
    const int i = catalogueIndex(displayName);
    // A column that is not in the catalogue is edited and checked as text.
    return i < 0 ? ValueClass::Text : classOf(catalogue_[i].type);
}

QStringList Tfrmsearches::operatorsOf(ValueClass valueClass) {
    QStringList words{kEqual,
                      QStringLiteral("大于"),
                      QStringLiteral("小于"),
                      QStringLiteral("大于等于"),
                      QStringLiteral("小于等于"),
                      QStringLiteral("不等于")};
    // Text columns also get 近似 at the front, boolean columns get only equality and inequality, and
    // numbers and dates keep the six comparisons.
    if (valueClass == ValueClass::Text) words.prepend(kLike);
    if (valueClass == ValueClass::Boolean) words = QStringList{kEqual, QStringLiteral("不等于")};
    return words;
}

// ---- display ----

void Tfrmsearches::FormShow() {
    // Every programmatic show starts over: the catalogue, the list and any open editor are
    // cleared.
    catalogue_.clear();
    ListBox1->clear();
    hideEditors();

    const QString where = join_.isEmpty() ? QString() : " where " + join_;
    // Only the probe's field definitions are used; Top 1 keeps it to at most one row.
    const QString probeSql = mode_ == 0 ? "select Top 1 * from " + tables_ + where
                                        : "select Top 1 " + fields_ + " from " + tables_ + where;
    db::Dataset probe(connection_);
    try {
        probe.open(probeSql);
    } catch (const db::DbError& e) {
        // Returning here skips the grid reset below, so earlier conditions stay in the grid while
        // the list is empty.
        messages_.error(e.fullText());
        return;
    }

    if (mode_ == 0) {
        for (const db::FieldDef& def : probe.fieldDefs())
            catalogue_.push_back({def.name, queryfields::displayName(def.name), def.type});
    } else {
        const QStringList items = fields_.split(QLatin1Char(','));
        for (int i = 0; i < items.size(); ++i) {
            // Types come from the probe by position. An item beyond the probe's field count is
            // taken as text.
            const db::FieldType type = i < probe.fieldCount() ? probe.fieldDef(i).type : db::FieldType::Text;
            catalogue_.push_back({items[i], queryfields::displayName(items[i]), type});
        }
    }

    QStringList names;
    for (const CatalogueEntry& entry : catalogue_) names << entry.displayName;
    // Hides each column named in fields, matching display names without regard to case. The name
    // is removed from the list, and the entry's display name is cleared, so catalogueIndex stops
    // finding it.
    if (!fields_.trimmed().isEmpty() && mode_ == 0) {
        for (const QString& field : fields_.split(QLatin1Char(','))) {
            const QString name = queryfields::displayName(field);
            if (name.isEmpty()) continue;
            for (CatalogueEntry& entry : catalogue_) {
                if (entry.displayName.compare(name, Qt::CaseInsensitive) != 0) continue;
                names.removeAll(entry.displayName);
                entry.displayName.clear();
            }
        }
    }
    // Columns named id in these two spellings, and empty names, are never offered.
    names.removeAll(QStringLiteral("id"));
    names.removeAll(QStringLiteral("ID"));
    names.removeAll(QString());
    ListBox1->addItems(names);

    // Resets the grid to one blank row, which also resets the expression to "[1]".
    StringGrid1->setRowCount(1);
    for (int c = 0; c < 5; ++c) setCell(c, 1, QString());
    regenerateExpression();
}

// ---- adding and removing conditions ----

int Tfrmsearches::addColumn(const QString& displayName) {
    int row = 1;
    // The first condition fills row 1 and has no connective. Each later condition is appended as a
    // new row joined by kAnd. Every added row starts with kEqual, and the 1-based row written is
    // returned.
    if (cells(kColumn, 1).isEmpty()) {
        setCell(kColumn, 1, displayName);
        setCell(kOperator, 1, kEqual);
    } else {
        row = StringGrid1->rowCount() + 1;
        StringGrid1->setRowCount(row);
        setCell(kConnective, row, kAnd);
        setCell(kColumn, row, displayName);
        setCell(kOperator, row, kEqual);
        setCell(kValue, row, QString());
    }
    renumber();
    return row;
}

void Tfrmsearches::editValue(int row) {
    // Selects the value cell and opens its editor as if the operator had clicked it.
    StringGrid1->setCurrentCell(row - 1, kValue);
    StringGrid1->scrollToItem(StringGrid1->item(row - 1, kValue));
    StringGrid1SelectCell(kValue, row);
}

void Tfrmsearches::SpeedButton1Click() {
    hideEditors();
    if (ListBox1->count() == 0) return;
    int first = 0;
    for (int i = 0; i < ListBox1->count(); ++i) {
        if (!ListBox1->item(i)->isSelected()) continue;
        const int row = addColumn(ListBox1->item(i)->text());
        if (!first) first = row;
    }
    // With nothing selected, the list's first column is added, so a non-empty list always gains at
    // least one row.
    if (!first) first = addColumn(ListBox1->item(0)->text());
    regenerateExpression();
    // The operator goes on with the value of the (first) condition added.
    editValue(first);
}

void Tfrmsearches::SpeedButton2Click() {
    hideEditors();
    int first = 0;
    // Adds every listed column in list order, including those already in the grid. An empty list
    // adds nothing and opens no editor.
    for (int i = 0; i < ListBox1->count(); ++i) {
        const int row = addColumn(ListBox1->item(i)->text());
        if (!first) first = row;
    }
    regenerateExpression();
    if (first) editValue(first);
}

void Tfrmsearches::ListBox1DblClick() {
    SpeedButton1Click();
}

void Tfrmsearches::removeRow(int row) {
    const int count = StringGrid1->rowCount();
    // A grid with one row keeps that row and blanks its cells. Otherwise the last row is copied
    // into the removed row's place, so the order changes: removing row 2 of 4 leaves the old rows
    // 1, 4, 3.
    if (count <= 1) {
        for (int c = 0; c < 5; ++c) setCell(c, 1, QString());
    } else {
        if (row < count)
            for (int c = 0; c < 5; ++c) setCell(c, row, cells(c, count));
        StringGrid1->setRowCount(count - 1);
    }
    // Whatever ends up in row 1 loses its connective, because the first condition is joined to
    // nothing.
    setCell(kConnective, 1, QString());
    renumber();
}

void Tfrmsearches::renumber() {
    for (int row = 1; row <= StringGrid1->rowCount(); ++row) setCell(kNumber, row, QString::number(row));
}

void Tfrmsearches::SpeedButton3Click() {
    hideEditors();
    int row = StringGrid1->currentRow() + 1;
    // Without a current row, the last row is removed.
    if (row < 1 || row > StringGrid1->rowCount()) row = StringGrid1->rowCount();
    removeRow(row);
    regenerateExpression();
}

void Tfrmsearches::SpeedButton4Click() {
    hideEditors();
    // Removes rows until one is left, then blanks that last one.
    while (StringGrid1->rowCount() > 1) {
        int row = StringGrid1->currentRow() + 1;
        if (row < 1 || row > StringGrid1->rowCount()) row = StringGrid1->rowCount();
        removeRow(row);
    }
    removeRow(1);
    regenerateExpression();
}

void Tfrmsearches::StringGrid1DblClick() {
    // A double click anywhere in the grid removes the current row.
    SpeedButton3Click();
}

void Tfrmsearches::regenerateExpression() {
    // Rewrites the expression from the grid in row order, joined by each row's connective; for
    // example, three rows give "[1] 并且 [2] 或者 [3]". It runs after every cell edit, so text typed
    // into the box is overwritten.
    QString text = QStringLiteral("[1]");
    for (int row = 2; row <= StringGrid1->rowCount(); ++row)
        text += " " + cells(kConnective, row) + " [" + QString::number(row) + "]";
    Memo1->setText(text);
}

void Tfrmsearches::SpeedButton5Click() {
    // Inserts at the cursor. Only bracketed row numbers and the words between them are read back
    // when the query is built.
    Memo1->insert(QStringLiteral("("));
}

void Tfrmsearches::SpeedButton6Click() {
    Memo1->insert(QStringLiteral(")"));
}

// ---- cell editors ----

void Tfrmsearches::hideEditors() {
    // Marking no cell as edited makes editorChanged and EditButtonClick ignore input until a cell
    // is selected again.
    editColumn_ = -1;
    editRow_ = -1;
    for (QWidget* w : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2), EditPanel,
                       static_cast<QWidget*>(ComboBox3), static_cast<QWidget*>(DateTimePicker1),
                       static_cast<QWidget*>(Edit2)})
        w->hide();
}

void Tfrmsearches::StringGrid1SelectCell(int column, int row) {
    hideEditors();
    // A row without a number, or a cell with nothing to edit, only closes the open editor.
    // Connectives can be edited from row 2 on, and operators and values only once the row has a
    // column.
    if (row < 1 || row > StringGrid1->rowCount() || cells(kNumber, row).isEmpty()) return;
    const QString name = cells(kColumn, row);
    const QString current = cells(column, row);
    const ValueClass valueClass = valueClassOf(name);

    QWidget* editor = nullptr;
    loadingEditor_ = true;
    if (column == kConnective && row >= 2) {
        ComboBox1->setCurrentIndex(ComboBox1->findText(current));
        editor = ComboBox1;
    } else if (column == kOperator && !name.isEmpty()) {
        ComboBox2->clear();
        // The operator list is rebuilt for the row's column class, and a word that is not in the
        // list leaves the combo with nothing chosen.
        ComboBox2->addItems(operatorsOf(valueClass));
        ComboBox2->setCurrentIndex(ComboBox2->findText(current));
        editor = ComboBox2;
    } else if (column == kValue && !name.isEmpty()) {
        switch (valueClass) {
            case ValueClass::Text:
                Edit1->setText(current);
                editor = EditPanel;
                break;
            case ValueClass::Boolean:
                // The yes/no combo always opens with nothing chosen, whatever the cell holds; only
                // a choice the operator makes writes to the cell.
                ComboBox3->setCurrentIndex(-1);
                editor = ComboBox3;
                break;
            case ValueClass::DateTime: {
                // Reads the first ten characters as a date. Anything that cannot be parsed falls
                // back to today, taken from the clock when one is set.
                QDate day = QDate::fromString(current.left(10), QStringLiteral("yyyy-MM-dd"));
                if (!day.isValid()) day = clock_ ? clock_->today() : QDate::currentDate();
                DateTimePicker1->setValue(day);
                editor = DateTimePicker1;
                break;
            }
            case ValueClass::Number:
                Edit2->setText(current);
                editor = Edit2;
                break;
        }
    }
    loadingEditor_ = false;
    if (!editor) return;

    editColumn_ = column;
    editRow_ = row;
    // The date shown by the picker is the value queried, also before the operator changes it.
    if (editor == DateTimePicker1 && current.isEmpty()) editorChanged(kValue, DateTimePicker1->valueText());
    const QRect cell = StringGrid1->visualItemRect(StringGrid1->item(row - 1, column));
    // The editor covers the cell's rectangle and takes focus.
    editor->setGeometry(cell);
    editor->show();
    editor->raise();
    editor->setFocus();
}

void Tfrmsearches::editorChanged(int column, const QString& text) {
    // Only the editor of the cell being edited writes back, and never while it is being loaded.
    if (loadingEditor_ || column != editColumn_ || editRow_ < 1 || editRow_ > StringGrid1->rowCount()) return;
    const QString value = text.trimmed();
    // Connective and operator ignore an empty choice, but a value may be cleared to empty.
    if (value.isEmpty() && column != kValue) return;
    setCell(column, editRow_, value);
    regenerateExpression();
}

void Tfrmsearches::EditButtonClick() {
    if (editRow_ < 1 || editColumn_ != kValue) return;
    const int i = catalogueIndex(cells(kColumn, editRow_));
    if (i < 0) return;
    // The value list is asked for the column expression without its alias. A chosen value replaces
    // the text field, and the text field writes it to the cell through editorChanged.
    const QString column = queryfields::withoutAlias(catalogue_[i].expression).trimmed();
    Tfrmvaluelist list(messages_, this);
    list.setWindowTitle(QStringLiteral("可选条件-") + column);
    list.setSource(connection_, tables_, column, join_, strDelim_, dateDelim_, catalogue_[i].displayName);
    modal_.exec(list);
    if (list.chosen()) Edit1->setText(*list.chosen());
}

// ---- the query ----

std::optional<QString> Tfrmsearches::rowCondition(int row) {
    // Builds the SQL for one row: a leading space, the column expression, the operator's SQL and a
    // literal suited to the column's class. A row out of range, or one whose column is not in the
    // catalogue, gives an empty string rather than a failure.
    if (row < 1 || row > StringGrid1->rowCount()) return QString();
    const int i = catalogueIndex(cells(kColumn, row));
    if (i < 0) return QString();
    const CatalogueEntry& entry = catalogue_[i];
    const qsizetype as = entry.expression.indexOf(QStringLiteral(" as "));
    // An aliased expression is cut before " as " and a space is added. For example, "c.price as
    // Price" with 大于 and "-3.50" gives " c.price >(-3.5)".
    const QString expression = as >= 0 ? entry.expression.left(as) + " " : entry.expression;
    const QString word = cells(kOperator, row);
    const QString value = cells(kValue, row);

    QString literal;
    switch (classOf(entry.type)) {
        case ValueClass::Text:
            literal = word == kLike ? sqlContains(strDelim_, value) : sqlString(strDelim_, value);
            break;
        case ValueClass::Boolean:
            // Any value other than kYes, including an empty one, becomes the false literal.
            literal = value == kYes ? trueLiteral_ : falseLiteral_;
            break;
        case ValueClass::DateTime:
            literal = sqlDate(dateDelim_, value);
            break;
        case ValueClass::Number: {
            const std::optional<QString> number = plainDecimal(value);
            if (!number) {
                // Only a number that does not parse fails the row: its cell is selected and the
                // operator is warned.
                StringGrid1->setCurrentCell(row - 1, kValue);
                messages_.show(ui::MessageKind::Warning, kCaption, QStringLiteral("请输入有效的数值！"));
                return std::nullopt;
            }
            literal = *number;
            break;
        }
    }
    return " " + expression + wordSql(word) + literal;
}

std::optional<QString> Tfrmsearches::conditionFromExpression() {
    // Reads the expression one character at a time, and each bracket closes a piece. A nonzero
    // integer piece becomes that row's condition. Any other piece goes through wordSql, which
    // gives the SQL of exactly one connective word and empty for anything else. Text after the
    // last bracket is never read.
    const QString text = Memo1->text();
    QString condition;
    QString collected;
    for (const QChar c : text) {
        if (c != QLatin1Char('[') && c != QLatin1Char(']')) {
            collected += c;
            continue;
        }
        const QString piece = collected.trimmed();
        collected.clear();
        bool isNumber = false;
        const int n = piece.toInt(&isNumber);
        if (isNumber && n != 0) {
            const std::optional<QString> row = rowCondition(n);
            if (!row) return std::nullopt;
            condition += *row;
        } else {
            condition += wordSql(piece);
        }
    }
    return condition;
}

std::optional<QString> Tfrmsearches::conditionFromRows() {
    // Joins every row's condition in grid order with that row's own connective, without reading
    // the expression box.
    std::optional<QString> condition = rowCondition(1);
    if (!condition) return std::nullopt;
    for (int row = 2; row <= StringGrid1->rowCount(); ++row) {
        const std::optional<QString> next = rowCondition(row);
        if (!next) return std::nullopt;
        *condition += " " + wordSql(cells(kConnective, row)) + *next;
    }
    return condition;
}

QString Tfrmsearches::selectText(const QString& condition) const {
    // Mode 0 uses the condition alone as the where clause. Other modes put join before the
    // parenthesised condition, so join "a.id=b.id" gives "... where a.id=b.id and ( c.x=1)".
    if (mode_ == 0) {
        if (condition.isEmpty()) return "select * from " + tables_;
        return "select * from " + tables_ + " where " + condition;
    }
    if (condition.isEmpty())
        return "select " + fields_ + " from " + tables_ + (join_.isEmpty() ? QString() : " where " + join_);
    const QString j = join_.isEmpty() ? QString() : join_ + " and ";
    return "select " + fields_ + " from " + tables_ + " where " + j + "(" + condition + ")";
}

bool Tfrmsearches::reopen(const QString& sql) {
    try {
        // Closes the caller's dataset before reopening it. A database error is logged rather than
        // shown, and the result is false.
        dataset_->close();
        dataset_->open(sql);
        return true;
    } catch (const db::DbError& e) {
        logging::error(QStringLiteral("查询失败：") + e.fullText());
        return false;
    }
}

void Tfrmsearches::BitBtn1Click() {
    hideEditors();
    // An empty column in row 1 means there is no condition to query.
    if (cells(kColumn, 1).isEmpty()) {
        messages_.show(ui::MessageKind::Warning, kCaption, QStringLiteral("请添加查询条件!"));
        return;
    }
    regenerateExpression();
    // Every value is checked before any SQL is built: a refused value leaves the caller's list as it was.
    if (!conditionFromRows()) return;
    const std::optional<QString> condition = conditionFromExpression();
    if (!condition || !dataset_) return;
    // The SQL from the expression is tried first. If it fails, the rows joined by their own
    // connectives are tried, and an error is shown only if that also fails. A closed or empty
    // result is reported, and the dialog is accepted either way.
    if (reopen(selectText(*condition))) {
        accept();
        return;
    }
    const std::optional<QString> retry = conditionFromRows();
    if (retry && !reopen(selectText(*retry)))
        messages_.show(ui::MessageKind::Error, kCaption, QStringLiteral("查询语句有误!"));
    if (!dataset_->isOpen() || dataset_->isEmpty())
        messages_.show(ui::MessageKind::Warning, kCaption, QStringLiteral("当前条件下的检索值为空!"));
    accept();
}

void Tfrmsearches::BitBtn2Click() {
    reject();
}

// Registers a function with bast that builds a new dialog for each query, gives it bast's
// connection, clock and literals, and returns what the runner's exec returns. Without a modal
// runner, a local QtModalRunner serves that one run. messages is captured by reference, so it must
// outlive bast's use of the function. A missing true or false literal becomes an empty string.
void installQueryDialog(TBast& bast, ui::MessageService& messages, ui::ModalRunner* modal) {
    bast.SetQueryDialog([&messages, modal](TBast& b, const QString& tables, const QString& fields, int mode,
                                           db::Dataset* dataset, const QString& join) {
        ui::QtModalRunner ownRunner;
        ui::ModalRunner& runner = modal ? *modal : ownRunner;
        Tfrmsearches dialog(messages, runner, b.clock());
        dialog.setSource(b.AdoConnection(), tables, fields, mode, dataset, join);
        dialog.setDialect(b.StrDelimiter(), b.DateDelimiter(), b.TrueLiteral().value_or(QString()),
                          b.FalseLiteral().value_or(QString()));
        return runner.exec(dialog);
    });
}
