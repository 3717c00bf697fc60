/*
 * Keeps a set of small lookup tables, one tab per table, each with a text box and a one-column
 * grid over its own dataset. controlflag switches the whole screen between browse and edit. While
 * editing, tab changes are bounced back to the tab that holds the pending row. Save, cancel,
 * delete and reload all act on active(). Showing the screen and closing it both drop any pending
 * row.
 */
#include "carcolordlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/rights.h"
#include "data/session.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "platform/ui/grid.h"

namespace {

// One entry of kListTexts; the array length must match kLists.
struct ListText {
    const char* tab;
    const char* table;
    const char* column;
};

// Tab, table (its name is also the text box label and the grid header) and value column.
constexpr ListText kListTexts[Tfrmcarcolor::kLists] = {
    {"类型", "车辆类型", "类型"},
    {"名称", "车辆名称", "名称"},
    {"颜色", "车辆颜色", "颜色"},
    {"燃油", "车辆燃油", "燃油"},
    {"随车附件", "随车附件", "附件"},
    {"付款方式", "付款方式", "方式"},
};

}  // namespace

// Builds one page per kListTexts entry. Each page gets its own dataset on the session connection,
// shown by its grid.
Tfrmcarcolor::Tfrmcarcolor(Session& session, QWidget* parent) : QDialog(parent), session_(session) {
    setWindowTitle(QStringLiteral("车辆基本设置"));
    auto* layout = new QHBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    layout->addWidget(PageControl1, 1);

    for (int i = 0; i < kLists; ++i) {
        List& l = list(i);
        const ListText& t = kListTexts[i];
        l.table = QString::fromUtf8(t.table);
        l.column = QString::fromUtf8(t.column);
        l.query = std::make_unique<db::Dataset>(&session_.connection());

        auto* page = new QWidget(PageControl1);
        auto* pageLayout = new QVBoxLayout(page);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(l.table, page));
        l.edit = new QLineEdit(page);
        row->addWidget(l.edit, 1);
        pageLayout->addLayout(row);
        l.grid = new ui::Grid(page);
        l.grid->setColumns({ui::GridColumn{l.column, l.table}});
        l.grid->setDataset(l.query.get());
        pageLayout->addWidget(l.grid, 1);
        PageControl1->addTab(page, QString::fromUtf8(t.tab));

        // Only in browse mode, so moving rows never overwrites text being typed for a pending row.
        connect(l.query.get(), &db::Dataset::currentRowChanged, this, [this, i] {
            if (mode_ == Mode::Browse) showCurrent(list(i));
        });
    }
    connect(PageControl1, &QTabWidget::currentChanged, this, &Tfrmcarcolor::PageControl1Change);

    auto* toolbar = new QVBoxLayout;
    // Auto-default is turned off so pressing Enter in a text box does not press a toolbar button.
    auto button = [this, toolbar](const char* caption, void (Tfrmcarcolor::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setAutoDefault(false);
        toolbar->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    ToolButton1 = button("添加", &Tfrmcarcolor::ToolButton1Click);
    ToolButton2 = button("修改", &Tfrmcarcolor::ToolButton2Click);
    ToolButton3 = button("删除", &Tfrmcarcolor::ToolButton3Click);
    ToolButton4 = button("保存", &Tfrmcarcolor::ToolButton4Click);
    ToolButton5 = button("取消", &Tfrmcarcolor::ToolButton5Click);
    ToolButton6 = button("退出", &Tfrmcarcolor::ToolButton6Click);
    toolbar->addStretch(1);
    layout->addLayout(toolbar);

    setFixedSize(520, 380);
    // Starts in browse mode so the buttons and tabs are consistent before the first show.
    controlflag(Mode::Browse);
}

// The grids are child widgets and outlive lists_, whose datasets are freed first. Detaching them
// here keeps the grids from holding pointers to freed datasets.
Tfrmcarcolor::~Tfrmcarcolor() {
    for (List& l : lists_) l.grid->setDataset(nullptr);
}

// With no current tab (-1), list 0 is used, so active() always names a valid list.
int Tfrmcarcolor::activeIndex() const {
    const int index = PageControl1->currentIndex();
    return index < 0 ? 0 : index;
}

void Tfrmcarcolor::controlflag(Mode mode) {
    mode_ = mode;
    const bool browse = mode == Mode::Browse;
    ToolButton1->setEnabled(browse);
    ToolButton2->setEnabled(browse);
    ToolButton3->setEnabled(browse);
    ToolButton4->setEnabled(!browse);
    ToolButton5->setEnabled(!browse);
    const int current = activeIndex();
    editing_ = browse ? -1 : current;
    for (int i = 0; i < kLists; ++i) {
        List& l = list(i);
        l.grid->setEnabled(browse);
        l.edit->setEnabled(!browse);
        PageControl1->setTabEnabled(i, browse || i == current);
    }
}

// On a database error the message is shown and the text box keeps its old text.
bool Tfrmcarcolor::openList(List& l, const QString& sql) {
    try {
        l.query->close();
        l.query->open(sql);
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
        return false;
    }
    showCurrent(l);
    return true;
}

void Tfrmcarcolor::showCurrent(List& l) {
    // A closed dataset or one with no current row shows an empty text box.
    const bool onRow = l.query->isOpen() && l.query->recNo() >= 0;
    l.edit->setText(onRow ? l.query->fieldByName(l.column).asString() : QString());
}

// Re-shows from the window system, such as restoring a minimised window, do not reset the screen.
void Tfrmcarcolor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

// The tab switch is blocked so PageControl1Change does not also open list 0. The first list is
// opened with a plain select, while tab changes open lists ordered by [ID].
void Tfrmcarcolor::FormShow() {
    discardPending();
    {
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(0);
    }
    controlflag(Mode::Browse);
    openList(list(0), QStringLiteral("select * from [") + list(0).table + QStringLiteral("]"));
}

// Index -1 means there is no tab to open.
void Tfrmcarcolor::PageControl1Change(int index) {
    if (index < 0) return;
    if (mode_ == Mode::Edit && index != editing_) {
        // The other lists stay locked until the pending row is saved or discarded.
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(editing_);
        return;
    }
    List& l = list(index);
    openList(l, QStringLiteral("select * from [") + l.table + QStringLiteral("] order by [ID]"));
}

// Edit mode is entered before appending so that a failure can fall back to browse in one place. A
// list whose earlier open failed is opened here first.
void Tfrmcarcolor::ToolButton1Click() {
    if (!rights::require(session_, QStringLiteral("车辆管理"), rights::Action::Add, false)) return;
    List& l = active();
    controlflag(Mode::Edit);
    try {
        if (!l.query->isOpen())
            l.query->open(QStringLiteral("select * from [") + l.table + QStringLiteral("] order by [ID]"));
        l.query->append();
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
        controlflag(Mode::Browse);
        return;
    }
    l.edit->clear();
    l.edit->setFocus();
}

// An empty or unopened list is refused and the screen returns to browse. Otherwise the current
// value is preselected for overtyping before the dataset enters edit.
void Tfrmcarcolor::ToolButton2Click() {
    if (!rights::require(session_, QStringLiteral("车辆管理"), rights::Action::Modify, false)) return;
    List& l = active();
    controlflag(Mode::Edit);
    if (!l.query->isOpen() || l.query->isEmpty()) {
        session_.messages().error(QStringLiteral("数据为空，没有可以修改的对象！"));
        controlflag(Mode::Browse);
        return;
    }
    showCurrent(l);
    l.edit->setFocus();
    l.edit->selectAll();
    l.query->edit();
}

// The confirmation comes before the empty check, so an empty list asks first and then reports that
// there is nothing to delete. The list is reloaded even if the delete failed.
void Tfrmcarcolor::ToolButton3Click() {
    if (!rights::require(session_, QStringLiteral("车辆管理"), rights::Action::Delete, false)) return;
    if (!session_.messages().confirm(QStringLiteral("您确信要删除此条纪录吗？"))) return;
    List& l = active();
    if (!l.query->isOpen() || l.query->isEmpty()) {
        session_.messages().error(QStringLiteral("数据为空，没有可以删除的对象！"));
        return;
    }
    try {
        l.query->deleteCurrent();
    } catch (const db::DbError& e) {
        session_.messages().error(e.fullText());
    }
    openList(l, QStringLiteral("select * from [") + l.table + QStringLiteral("] order by [ID]"));
}

// If no row is pending, the screen only returns to browse.
void Tfrmcarcolor::ToolButton4Click() {
    if (!rights::require(session_, QStringLiteral("车辆管理"), rights::Action::Use, false)) return;
    List& l = active();
    const db::Dataset::State state = l.query->state();
    if (state != db::Dataset::State::Edit && state != db::Dataset::State::Insert) {
        controlflag(Mode::Browse);
        return;
    }
    try {
        // Stored as typed: blank and repeated values are accepted.
        l.query->fieldByName(l.column).setString(l.edit->text());
        l.query->post();
    } catch (const db::DbError& e) {
        // The pending row stays, so the operator can correct it or press "取消".
        logging::error(windowTitle() + QStringLiteral("：存储失败\n") + e.fullText());
        session_.messages().error(QStringLiteral("数据库发生异常，造成存储失败！"));
        return;
    }
    controlflag(Mode::Browse);
    showCurrent(l);
}

// Cancel only touches an open dataset, then redisplays the current row's value.
void Tfrmcarcolor::ToolButton5Click() {
    List& l = active();
    if (l.query->isOpen()) l.query->cancel();
    controlflag(Mode::Browse);
    showCurrent(l);
}

void Tfrmcarcolor::ToolButton6Click() {
    close();
}

// Every list is checked, not only the active one.
void Tfrmcarcolor::discardPending() {
    for (List& l : lists_) {
        const db::Dataset::State state = l.query->state();
        if (state == db::Dataset::State::Edit || state == db::Dataset::State::Insert) l.query->cancel();
    }
}

void Tfrmcarcolor::closeEvent(QCloseEvent* event) {
    // A row left pending when the screen closes is discarded, never stored half-way.
    discardPending();
    controlflag(Mode::Browse);
    QDialog::closeEvent(event);
}
