/*
 * Runs the 验车处理 dialog. DueList is a table model that reads plate and dates from an open Dataset
 * cell by cell. It also keeps two vectors of its own per row: the tick and the next due date
 * entered. A DateBox, a child of the dialog, is laid over the current row's Next cell. realign()
 * moves it whenever the view scrolls, resizes or changes column widths. Ticks and clicks both
 * arrive on mouse release. onTick records the ticked row in tickedByClick_, so the clicked signal
 * for that same row does not also act as a plain click. 确定验车 checks the ticks and dates, then
 * writes every ticked row inside one transaction.
 */
#include "fleet/warnycdlg.h"

#include <QAbstractTableModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>
#include <vector>

#include "data/session.h"
#include "data/sqltext.h"
#include "fleet/fleetrules.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/ui/datebox.h"

namespace {
// One format both writes and reads the dates, so a date shown in a cell parses back to the same
// day.
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");
}

// The vehicles due, read from the query as the view asks for them, with each row's tick and the next due
// date entered for it.
class Tfrmwarnyc::DueList : public QAbstractTableModel {
  public:
    DueList(Session& session, QObject* parent) : QAbstractTableModel(parent), due_(&session.connection()) {}

    // Clears the ticks and dates before opening, so a failed open leaves zero rows. The catch ends
    // the model reset before rethrowing, so the view is never left in the middle of a reset.
    void load(const QString& sql) {
        beginResetModel();
        due_.close();
        ticked_.clear();
        next_.clear();
        try {
            due_.open(sql);
            plate_ = due_.fieldIndex(QStringLiteral("车牌号"));
            last_ = due_.fieldIndex(QStringLiteral("上次验车"));
            nextDue_ = due_.fieldIndex(QStringLiteral("下次验车"));
            // Both per-row vectors are sized to the query's record count. rowCount() is taken from
            // ticked_.
            ticked_.assign(static_cast<size_t>(due_.recordCount()), false);
            next_.resize(static_cast<size_t>(due_.recordCount()));
        } catch (...) {
            endResetModel();
            throw;
        }
        endResetModel();
    }
    void clear() {
        beginResetModel();
        due_.close();
        ticked_.clear();
        next_.clear();
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // The list is flat: a valid parent has no rows.
        return parent.isValid() ? 0 : static_cast<int>(ticked_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : 4;
    }

    // Plate and the two dates come from the dataset. Next comes only from next_, so it holds what
    // was entered in this dialog and nothing read from the database.
    QString text(int row, int column) const {
        switch (column) {
            case Plate:
                return due_.text(row, plate_);
            case Last: {
                const QString day = dayText(row, last_);
                // An empty or unreadable last date shows "暂无记录".
                return day.isEmpty() ? QStringLiteral("暂无记录") : day;
            }
            case Due:
                return dayText(row, nextDue_);
            default:
                return next_[static_cast<size_t>(row)];
        }
    }
    bool ticked(int row) const { return ticked_[static_cast<size_t>(row)]; }
    void setNext(int row, const QString& text) {
        next_[static_cast<size_t>(row)] = text;
        const QModelIndex cell = index(row, Next);
        Q_EMIT dataChanged(cell, cell);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        if (role == Qt::DisplayRole) return text(index.row(), index.column());
        if (role == Qt::CheckStateRole && index.column() == Plate)
            return ticked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    // Only the Plate check box can be set. The tick is stored and announced before onTick runs, so
    // the handler already sees the new state.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::CheckStateRole || index.column() != Plate) return false;
        ticked_[static_cast<size_t>(index.row())] = value.toInt() == Qt::Checked;
        Q_EMIT dataChanged(index, index, {Qt::CheckStateRole});
        if (onTick) onTick(index.row());
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // No column is editable; Next is edited only through the DateBox.
        if (index.column() == Plate) f |= Qt::ItemIsUserCheckable;
        return f;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // The captions follow the order of Column, so section 2 (Due) is "本次验车时间".
        static const char* const captions[] = {"车牌号", "上次验车时间", "本次验车时间", "下次验车时间"};
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section > 3) return {};
        return QString::fromUtf8(captions[section]);
    }

    std::function<void(int row)> onTick;

  private:
    QString dayText(int row, int column) const {
        QDate day;
        int seconds = 0;
        // The time part is read but not used. A cell that dateParts cannot read gives an empty
        // string.
        return due_.dateParts(row, column, &day, &seconds) ? day.toString(kDayFormat) : QString();
    }

    db::Dataset due_;
    int plate_ = -1;
    int last_ = -1;
    int nextDue_ = -1;
    std::vector<bool> ticked_;
    std::vector<QString> next_;
};

Tfrmwarnyc::Tfrmwarnyc(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("验车处理"));
    auto* layout = new QVBoxLayout(this);
    list_ = new DueList(session, this);
    ListView1 = new QTreeView(this);
    ListView1->setObjectName(QStringLiteral("待验车辆"));
    ListView1->setRootIsDecorated(false);
    ListView1->setUniformRowHeights(true);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setModel(list_);
    for (int c = Plate; c <= Next; ++c) ListView1->setColumnWidth(c, 130);
    layout->addWidget(ListView1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("打印"), this);
    Button2 = new QPushButton(QStringLiteral("确定验车"), this);
    Button3 = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton* b : {Button1, Button2, Button3}) {
        // With no button auto-default, pressing Enter in the date editor presses none of the
        // buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    // The editor lies over the list, a sibling of it.
    DateTimePicker1 = new ui::DateBox(this);
    DateTimePicker1->setClock(&session.clock());
    DateTimePicker1->hide();

    // ListView1Check runs before tickedByClick_ is set, so it acts on the new tick state.
    list_->onTick = [this](int row) {
        ListView1Check(row);
        tickedByClick_ = row;
    };
    // A click on a row; one that ticked or cleared the row's box was handled as that.
    connect(ListView1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // Only a click on the row whose box was just set is skipped. The marker is reset after
        // every click.
        const bool onBox = index.row() == tickedByClick_;
        tickedByClick_ = -1;
        if (!onBox) ListView1Click(index.row());
    });
    connect(Button1, &QPushButton::clicked, this, &Tfrmwarnyc::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrmwarnyc::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tfrmwarnyc::Button3Click);
    connect(DateTimePicker1, &ui::DateBox::valueChanged, this, &Tfrmwarnyc::DateTimePicker1Change);
    // The editor follows its cell when a column is resized or the list scrolls either way.
    connect(ListView1->header(), &QHeaderView::sectionResized, this, &Tfrmwarnyc::realign);
    connect(ListView1->verticalScrollBar(), &QScrollBar::valueChanged, this, &Tfrmwarnyc::realign);
    connect(ListView1->horizontalScrollBar(), &QScrollBar::valueChanged, this, &Tfrmwarnyc::realign);
    ListView1->viewport()->installEventFilter(this);
    resize(600, 420);
}

Tfrmwarnyc::~Tfrmwarnyc() {
    // Detaches the view from the model before the dialog's children are destroyed.
    ListView1->setModel(nullptr);
}

QString Tfrmwarnyc::dueCondition(Session& session) {
    // Only an upper bound is set, so overdue vehicles are listed too. With WARN/STD at 30, for
    // example, a vehicle is listed if its date is no later than 30 days from today.
    return QStringLiteral("下次验车<=") +
           sqlDate(session, session.clock().today().addDays(fleet::warnDays(session, QStringLiteral("STD"))));
}

QString Tfrmwarnyc::dueSql(Session& session) {
    return QStringLiteral("select * from 车辆档案 where ") + dueCondition(session);
}

int Tfrmwarnyc::rowCount() const {
    return list_->rowCount();
}

QString Tfrmwarnyc::cell(int row, Column column) const {
    return list_->text(row, column);
}

bool Tfrmwarnyc::isTicked(int row) const {
    return list_->ticked(row);
}

void Tfrmwarnyc::setTicked(int row, bool ticked) {
    // Goes through setData, so onTick and ListView1Check run just as for a click on the box.
    list_->setData(list_->index(row, Plate), ticked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

int Tfrmwarnyc::currentRow() const {
    const QModelIndex current = ListView1->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void Tfrmwarnyc::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only non-spontaneous shows reload the list, that is, those caused by show() or exec(). A
    // show from the window system keeps the ticks and dates entered.
    if (!event->spontaneous()) FormShow();
}

void Tfrmwarnyc::FormShow() {
    DateTimePicker1->hide();
    try {
        list_->load(dueSql(session_));
    } catch (const db::DbError& e) {
        // On a failed load the list is left empty and the error is shown.
        list_->clear();
        session_.messages().error(e.fullText());
    }
}

void Tfrmwarnyc::selectRow(int row) {
    // With row selection, the whole row becomes current and selected.
    ListView1->setCurrentIndex(list_->index(row, Plate));
}

void Tfrmwarnyc::placeEditor(bool emptied) {
    const int row = currentRow();
    if (row < 0) {
        DateTimePicker1->hide();
        return;
    }
    {
        // Blocking the signal keeps this setValue from reaching DateTimePicker1Change and writing
        // into the cell.
        const QSignalBlocker block(DateTimePicker1);
        // A newly ticked row starts with an empty editor. A click on a row that is already ticked
        // shows the date it holds.
        DateTimePicker1->setValue(emptied ? QDate() : QDate::fromString(list_->text(row, Next), kDayFormat));
    }
    // The editor is shown before realign(), because realign() does nothing while the editor is
    // hidden. raise() then puts it above the view.
    DateTimePicker1->show();
    realign();
    DateTimePicker1->raise();
    DateTimePicker1->setFocus();
}

void Tfrmwarnyc::realign() {
    const int row = currentRow();
    if (!DateTimePicker1->isVisible() || row < 0) return;
    // visualRect is in viewport coordinates. The editor is at least as tall as its size hint, even
    // when the row is lower.
    const QRect cell = ListView1->visualRect(list_->index(row, Next));
    const QPoint topLeft = ListView1->viewport()->mapTo(this, cell.topLeft());
    DateTimePicker1->setGeometry(topLeft.x(), topLeft.y(), cell.width(),
                                 std::max(cell.height(), DateTimePicker1->sizeHint().height()));
}

void Tfrmwarnyc::ListView1Check(int row) {
    if (row < 0 || row >= rowCount()) return;
    // Ticking a row selects it and opens the editor on its Next cell.
    if (list_->ticked(row)) {
        selectRow(row);
        placeEditor(true);
        return;
    }
    // Unticking drops the row's entered date and closes the editor.
    list_->setNext(row, QString());
    DateTimePicker1->hide();
}

void Tfrmwarnyc::ListView1Click(int row) {
    // A click outside the rows, passed as -1, only closes the editor.
    if (row < 0 || row >= rowCount()) {
        DateTimePicker1->hide();
        return;
    }
    selectRow(row);
    if (list_->ticked(row)) {
        placeEditor(false);
        return;
    }
    list_->setNext(row, QString());
    DateTimePicker1->hide();
}

void Tfrmwarnyc::DateTimePicker1Change() {
    const int row = currentRow();
    // An emptied editor leaves the cell as it is.
    if (row < 0 || DateTimePicker1->isEmpty()) return;
    // Each change is stored straight away as yyyy-MM-dd, so the cell always shows the editor's
    // last date.
    list_->setNext(row, DateTimePicker1->value().toString(kDayFormat));
}

bool Tfrmwarnyc::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListView1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // A new press forgets the marker, so one left by setTicked or an earlier click cannot
            // swallow this click.
            tickedByClick_ = -1;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // A release over empty viewport space closes the editor.
            if (!ListView1->indexAt(at).isValid()) ListView1Click(-1);
        } else if (event->type() == QEvent::Resize) {
            realign();
        }
    }
    // Events are only watched, never consumed.
    return QDialog::eventFilter(watched, event);
}

void Tfrmwarnyc::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    realign();
}

void Tfrmwarnyc::Button2Click() {
    const int count = rowCount();
    // The checks run in order: an empty list, then any ticked row without a date (which stops
    // everything), then no tick at all. Nothing is written unless all three pass.
    if (count == 0) {
        session_.messages().warning(QStringLiteral("当前没有可供验车处理的车辆！"));
        return;
    }
    std::vector<int> ticked;
    for (int row = 0; row < count; ++row) {
        if (!list_->ticked(row)) continue;
        if (list_->text(row, Next).trimmed().isEmpty()) {
            session_.messages().warning(QStringLiteral("请为选择验车处理的车辆设置下次验车时间！"));
            return;
        }
        ticked.push_back(row);
    }
    if (ticked.empty()) {
        session_.messages().warning(QStringLiteral("请选择要进行验车处理的车辆！"));
        return;
    }
    try {
        db::Connection& connection = session_.connection();
        db::Transaction transaction(connection);
        for (const int row : ticked) {
            const QString plate = list_->text(row, Plate);
            // The date handled is the Due cell's day, not today.
            const QDate handled = QDate::fromString(list_->text(row, Due), kDayFormat);
            const QDate next = QDate::fromString(list_->text(row, Next).trimmed(), kDayFormat);
            // Only while the vehicle is still due on the day handled: another counter may have handled it
            // since the list was read.
            const qint64 changed = connection.execute(
                QStringLiteral("update 车辆档案 set 上次验车=") + sqlDate(session_, handled) +
                QStringLiteral(",下次验车=") + sqlDate(session_, next) + QStringLiteral(" where 车牌号=") +
                sqlString(session_, plate) + QStringLiteral(" and 下次验车>=") + sqlDate(session_, handled) +
                QStringLiteral(" and 下次验车<") + sqlDate(session_, handled.addDays(1)));
            if (changed == 0) {
                session_.messages().warning(
                    QStringLiteral("车辆[") + plate +
                    QStringLiteral("]的验车日期已被更改，本次验车处理未保存，请重新打开验车处理！"));
                return;  // the transaction is rolled back
            }
        }
        // Changes are committed only after every ticked row has updated. Any DbError leaves the
        // loop before commit.
        transaction.commit();
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
        return;
    }
    session_.messages().information(QStringLiteral("操作完成！"));
    accept();
}

void Tfrmwarnyc::Button1Click() {
    const int count = rowCount();
    if (count == 0) {
        session_.messages().warning(QStringLiteral("数据为空,没有可以打印的项目!"));
        return;
    }
    report::ListReport list(QStringLiteral("待验车辆列表"));
    list.setPrintDate(session_.clock().today());
    list.setPageFooter(QStringLiteral("第%1页"));
    // The report has the four list columns, each 40 wide, with the model's header captions.
    for (int c = Plate; c <= Next; ++c)
        list.addColumn(QString(), list_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), 40);
    std::vector<QStringList> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int row = 0; row < count; ++row)
        rows.push_back(
            {list_->text(row, Plate), list_->text(row, Last), list_->text(row, Due), list_->text(row, Next)});
    list.setRows(std::move(rows));
    session_.report().preview(list);
}

void Tfrmwarnyc::Button3Click() {
    close();
}
