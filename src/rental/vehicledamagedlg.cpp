/*
 * Shows one vehicle's damage record: a read-only drawing of its current marks beside a table of
 * those marks, and a table of its handover sheets. reload fetches the marks and the sheet history
 * for the plate and rebuilds the drawing and both tables, so row i of each table is element i of
 * damage_ or history_. The handlers rely on this to map the current row to data. Table and drawing
 * selections are kept in step through signals. Clearing a mark writes through rental::clearDamage
 * and then reloads; opening a sheet or viewing photos only reads.
 */
#include "rental/vehicledamagedlg.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"
#include "rental/handoverdlg.h"
#include "rental/rentalrecords.h"
#include "rental/vehicledrawing.h"

namespace {

// Makes a table that cannot be edited and selects one whole row at a time, with one column per
// header. It starts with no rows; callers size it with setRowCount.
QTableWidget* table(const QStringList& headers, QWidget* parent) {
    auto* t = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Each call allocates fresh items, and setItem replaces whatever item the cell held, so a row can
// be refilled without clearing it first.
void fillRow(QTableWidget* t, int row, const QStringList& cells) {
    for (int c = 0; c < cells.size(); ++c) t->setItem(row, c, new QTableWidgetItem(cells[c]));
}

}  // namespace

Tfrmvehicledamage::Tfrmvehicledamage(Session& session, const QString& plate, QWidget* parent)
    : QDialog(parent), session_(session), plate_(plate) {
    setWindowTitle(QStringLiteral("车辆损伤记录"));
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("车牌号：") + plate_, this));
    auto* body = new QHBoxLayout;
    drawing_ = new rental::VehicleDrawingWidget(this);
    // In read-only mode a click on empty parts of the drawing asks for no new mark, but a click on
    // a mark still selects it.
    drawing_->setReadOnly(true);
    body->addWidget(drawing_, 3);
    auto* right = new QVBoxLayout;
    auto* damageBox = new QGroupBox(QStringLiteral("现有损伤"), this);
    auto* damageLayout = new QVBoxLayout(damageBox);
    marks_ = table({QStringLiteral("序号"), QStringLiteral("部位"), QStringLiteral("损伤类型"),
                    QStringLiteral("大小"), QStringLiteral("照片")},
                   damageBox);
    damageLayout->addWidget(marks_);
    auto* damageButtons = new QHBoxLayout;
    auto* photos = new QPushButton(QStringLiteral("查看照片"), damageBox);
    auto* clear = new QPushButton(QStringLiteral("修复清除"), damageBox);
    damageButtons->addStretch(1);
    damageButtons->addWidget(photos);
    damageButtons->addWidget(clear);
    damageLayout->addLayout(damageButtons);
    right->addWidget(damageBox, 1);
    auto* sheetBox = new QGroupBox(QStringLiteral("交验单"), this);
    auto* sheetLayout = new QVBoxLayout(sheetBox);
    sheets_ = table({QStringLiteral("交验时间"), QStringLiteral("合同号"), QStringLiteral("交验类型"),
                     QStringLiteral("损伤"), QStringLiteral("新增")},
                    sheetBox);
    sheetLayout->addWidget(sheets_);
    auto* open = new QPushButton(QStringLiteral("查看交验单"), sheetBox);
    sheetLayout->addWidget(open, 0, Qt::AlignRight);
    right->addWidget(sheetBox, 1);
    body->addLayout(right, 2);
    outer->addLayout(body, 1);
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    outer->addWidget(exit, 0, Qt::AlignRight);

    // Table row i and drawing mark i are the same mark, because both are filled from damage_ in
    // order. Only the first argument, the new current row, is used. When the table loses its
    // current row, -1 clears the drawing's selection.
    connect(marks_, &QTableWidget::currentCellChanged, this, [this](int row) { drawing_->setSelected(row); });
    // The drawing has already selected the mark itself. selectRow moves the table, whose
    // currentCellChanged then sets the same index back on the drawing.
    connect(drawing_, &rental::VehicleDrawingWidget::markClicked, this,
            [this](int index) { marks_->selectRow(index); });
    connect(photos, &QPushButton::clicked, this, &Tfrmvehicledamage::photosClick);
    connect(clear, &QPushButton::clicked, this, &Tfrmvehicledamage::clearClick);
    connect(open, &QPushButton::clicked, this, &Tfrmvehicledamage::openSheetClick);
    // The row and column from the double-click are dropped; openSheetClick reads the table's
    // current row instead.
    connect(sheets_, &QTableWidget::cellDoubleClicked, this, &Tfrmvehicledamage::openSheetClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(1000, 600);
    reload();
}

Tfrmvehicledamage::~Tfrmvehicledamage() = default;

void Tfrmvehicledamage::reload() {
    // The assignments take effect only as far as the loading succeeds. The views below are rebuilt
    // from whatever damage_ and history_ then hold, even if loading stopped part-way.
    runReportingFailures(session_, [this] {
        damage_ = rental::currentDamage(session_, plate_);
        history_ = rental::sheetHistory(session_, plate_);
    });
    drawing_->setMarks(damage_);
    // setRowCount sizes the table before filling, so every index has a row; when the list is
    // shorter, the extra rows are removed.
    marks_->setRowCount(static_cast<int>(damage_.size()));
    for (int i = 0; i < static_cast<int>(damage_.size()); ++i) {
        const rental::DamageMark& m = damage_[i];
        fillRow(marks_, i,
                {QString::number(i + 1), rental::vehicleViewText(m.view), m.kind, m.size,
                 QString::number(m.storedPhotos)});
    }
    sheets_->setRowCount(static_cast<int>(history_.size()));
    for (int i = 0; i < static_cast<int>(history_.size()); ++i) {
        const rental::SheetSummary& s = history_[i];
        fillRow(sheets_, i,
                {rental::minuteText(s.time), s.contract, rental::handoverKindText(s.kind),
                 QString::number(s.marks), QString::number(s.newMarks)});
    }
}

void Tfrmvehicledamage::clearClick() {
    const int row = marks_->currentRow();
    // currentRow is -1 when nothing is selected. The upper bound also guards against a table that
    // no longer matches damage_.
    if (row < 0 || row >= static_cast<int>(damage_.size())) {
        session_.messages().warning(QStringLiteral("请先选择一处损伤！"));
        return;
    }
    // The selection is checked before permission, so an operator without a selection is told that
    // first.
    if (!session_.AllowModifyDelete) {
        session_.messages().warning(QStringLiteral("您没有权限修改车辆损伤记录！"));
        return;
    }
    if (!session_.messages().confirm(QStringLiteral("确定该处损伤已经修复，从车辆现有损伤中清除么？")))
        return;
    // The latest repair registered for the vehicle is the one that mended it.
    runReportingFailures(session_, [this, row] {
        db::Dataset repair(&session_.connection());
        repair.open(QStringLiteral("select max([登记编号]) from [维修登记] where [车牌号]=") +
                    sqlString(session_, plate_));
        // When the dataset has no row, 0 is passed as the repair id.
        const qint64 repairId = repair.isEmpty() ? 0 : repair.field(0).asInteger();
        // Only the one selected mark is cleared, dated with the session clock's today.
        rental::clearDamage(session_, {damage_[row].id}, session_.clock().today(), repairId);
    });
    // reload runs whether or not the clearing succeeded, so the tables always show the stored
    // state again.
    reload();
}

void Tfrmvehicledamage::openSheetClick() {
    const int row = sheets_->currentRow();
    // Unlike clearClick, a missing selection gives no message here.
    if (row < 0 || row >= static_cast<int>(history_.size())) return;
    const rental::SheetSummary& s = history_[row];
    std::optional<rental::HandoverSheet> sheet;
    // s is a reference into history_, captured by reference in the lambda. sheet stays empty when
    // loading throws, so no screen opens in that case.
    runReportingFailures(session_, [&] { sheet = rental::loadSheet(session_, s.contract, plate_, s.kind); });
    if (!sheet) return;
    Tfrmhandover screen(session_, *sheet, this);
    session_.modal().exec(screen);
}

void Tfrmvehicledamage::photosClick() {
    const int row = marks_->currentRow();
    if (row < 0 || row >= static_cast<int>(damage_.size())) return;
    std::vector<QImage> images;
    runReportingFailures(session_, [&] {
        // Each thumbnail's id is used to fetch its full image, one at a time. If a fetch fails
        // part-way, the images already fetched are still shown.
        for (const rental::StoredPhoto& p : rental::photoThumbnails(session_, damage_[row].id))
            images.push_back(rental::photo(session_, p.id));
    });
    // The list is also empty when loading failed before any image arrived.
    if (images.empty()) {
        session_.messages().information(QStringLiteral("该处损伤没有照片。"));
        return;
    }
    // The viewer lives on the stack; every widget created below with new has it as an ancestor and
    // is deleted along with it.
    QDialog viewer(this);
    viewer.setWindowTitle(QStringLiteral("损伤照片"));
    auto* layout = new QVBoxLayout(&viewer);
    auto* scroll = new QScrollArea(&viewer);
    auto* strip = new QWidget(scroll);
    auto* stripLayout = new QHBoxLayout(strip);
    for (const QImage& image : images) {
        auto* label = new QLabel(strip);
        label->setPixmap(
            QPixmap::fromImage(image.scaled(480, 360, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
        stripLayout->addWidget(label);
    }
    // setWidget gives the strip to the scroll area; the strip already owns the labels.
    scroll->setWidget(strip);
    layout->addWidget(scroll);
    viewer.resize(1000, 420);
    session_.modal().exec(viewer);
}
