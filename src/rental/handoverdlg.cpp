/*
 * Shows one handover sheet in a dialog, and lets the operator edit it until it is stored. The
 * constructor loads the rent-out sheet when this is a return, builds the widgets, copies the sheet
 * into them and locks everything once the sheet has an id. The widgets are the working copy:
 * gather() writes them back into sheet_ before each comparison, save or print. The marks live in
 * sheet_.marks, and selected_ indexes into them for the drawing, the table and the kind and size
 * boxes alike. Two free functions open a sheet for a contract's vehicle and print all of a
 * contract's stored sheets.
 */
#include "rental/handoverdlg.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/rights.h"
#include "data/session.h"
#include "platform/db/dberror.h"
#include "platform/ui/sheetwidgets.h"
#include "rental/handoverprint.h"
#include "rental/rentalrecords.h"
#include "rental/vehicledrawing.h"

using rental::DamageMark;
using rental::HandoverKind;

namespace {

// A selectable label, so the operator can copy a value such as the contract number or plate from
// the header.
QLabel* valueLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A blank field is accepted as a zero charge. Any other text must parse and must not be negative,
// so "  " gives zero and true, while "-5" gives false.
bool parseCharge(const QString& text, db::Money* out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = db::Money();
        return true;
    }
    return db::Money::parse(t, out) && !out->isNegative();
}

}  // namespace

// The order matters: outSheet_ must be loaded before showSheet(), because showSheet() ends in
// refreshDifferences(), which compares against it. A sheet with a nonzero id is already stored and
// opens read-only.
Tfrmhandover::Tfrmhandover(Session& session, rental::HandoverSheet sheet, QWidget* parent, Use use)
    : QDialog(parent), session_(session), sheet_(std::move(sheet)), use_(use) {
    if (sheet_.kind == HandoverKind::In)
        outSheet_ = rental::loadSheet(session_, sheet_.contract, sheet_.plate, HandoverKind::Out);
    build();
    showSheet();
    setReadOnly(sheet_.id != 0);
}

Tfrmhandover::~Tfrmhandover() = default;

// Widgets that depend on the sheet are created only when needed. differences_ exists only for a
// return sheet, and the two charge fields only for a return that is not ForSwap. Later code
// therefore tests these pointers before use.
void Tfrmhandover::build() {
    setWindowTitle(QStringLiteral("车辆交验单"));
    auto* outer = new QVBoxLayout(this);

    auto* header = new QGroupBox(rental::handoverKindText(sheet_.kind) + QStringLiteral("交验"), this);
    auto* headerGrid = new QGridLayout(header);
    // With no odometer reading the mileage value stays blank rather than showing a unit with no
    // number.
    const QString mileage =
        sheet_.mileage ? QString::number(*sheet_.mileage) + QStringLiteral(" 公里") : QString();
    const std::pair<const char*, QString> values[] = {
        {"合同号", sheet_.contract},
        {"车牌号", sheet_.plate},
        {"交验时间", rental::minuteText(sheet_.time)},
        {"操作员", sheet_.operatorName},
        {"里程", mileage},
    };
    // Each label and value pair takes two adjacent columns of row 0, so the five pairs fill
    // columns 0 to 9.
    int column = 0;
    for (const auto& [label, value] : values) {
        headerGrid->addWidget(new QLabel(QString::fromUtf8(label) + QStringLiteral("："), header), 0,
                              column++);
        headerGrid->addWidget(valueLabel(value, header), 0, column++);
    }
    outer->addWidget(header);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* fuelBox = new QGroupBox(QStringLiteral("油量"), this);
    auto* fuelLayout = new QVBoxLayout(fuelBox);
    fuel_ = new ui::FuelGauge(fuelBox);
    auto* fuelText = new QLabel(fuelBox);
    fuelText->setAlignment(Qt::AlignCenter);
    fuelLayout->addWidget(fuel_);
    fuelLayout->addWidget(fuelText);
    // Moving the gauge updates the fuel text and the return differences. The text is also set once
    // from the sheet's fuel below, for the first reading.
    connect(fuel_, &ui::FuelGauge::changed, this, [this, fuelText](int eighths) {
        fuelText->setText(rental::fuelText(eighths));
        refreshDifferences();
    });
    fuelText->setText(rental::fuelText(sheet_.fuel));
    left->addWidget(fuelBox);

    auto* accessoryBox = new QGroupBox(QStringLiteral("随车附件及证件"), this);
    auto* accessoryLayout = new QVBoxLayout(accessoryBox);
    accessories_ = new QListWidget(accessoryBox);
    accessoryLayout->addWidget(accessories_);
    // Checking or unchecking an accessory recomputes the differences. showSheet() blocks this
    // signal while it fills the list.
    connect(accessories_, &QListWidget::itemChanged, this, [this] { refreshDifferences(); });
    left->addWidget(accessoryBox, 1);

    left->addWidget(new QLabel(QStringLiteral("备注"), this));
    notes_ = new QPlainTextEdit(this);
    notes_->setTabChangesFocus(true);
    notes_->setMaximumHeight(70);
    left->addWidget(notes_);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    auto* drawingBox = new QGroupBox(QStringLiteral("车辆损伤（点击车身标记损伤位置）"), this);
    auto* drawingLayout = new QVBoxLayout(drawingBox);
    auto* pick = new QHBoxLayout;
    pick->addWidget(new QLabel(QStringLiteral("损伤类型"), drawingBox));
    kindBox_ = new QComboBox(drawingBox);
    kindBox_->addItems(rental::damageKinds());
    pick->addWidget(kindBox_);
    pick->addWidget(new QLabel(QStringLiteral("大小"), drawingBox));
    sizeBox_ = new QComboBox(drawingBox);
    sizeBox_->addItems(rental::damageSizes());
    pick->addWidget(sizeBox_);
    pick->addStretch(1);
    photoButton_ = new QPushButton(QStringLiteral("添加照片"), drawingBox);
    removeButton_ = new QPushButton(QStringLiteral("删除标记"), drawingBox);
    pick->addWidget(photoButton_);
    pick->addWidget(removeButton_);
    drawingLayout->addLayout(pick);
    drawing_ = new rental::VehicleDrawingWidget(drawingBox);
    drawingLayout->addWidget(drawing_, 3);
    // Six columns, matching the six cells refreshMarks() writes for each mark.
    markTable_ = new QTableWidget(0, 6, drawingBox);
    markTable_->setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("部位"),
                                           QStringLiteral("损伤类型"), QStringLiteral("大小"),
                                           QStringLiteral("状态"), QStringLiteral("照片")});
    markTable_->verticalHeader()->hide();
    markTable_->setSelectionBehavior(QAbstractItemView::SelectRows);
    markTable_->setSelectionMode(QAbstractItemView::SingleSelection);
    markTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    markTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    markTable_->horizontalHeader()->setStretchLastSection(true);
    drawingLayout->addWidget(markTable_, 1);
    right->addWidget(drawingBox, 1);
    body->addLayout(right, 2);
    outer->addLayout(body, 1);

    auto* bottom = new QHBoxLayout;
    // The differences box is only built for a return sheet, since only a return has a rent-out
    // sheet to compare with.
    if (sheet_.kind == HandoverKind::In) {
        auto* diffBox = new QGroupBox(QStringLiteral("收车差异"), this);
        auto* diffLayout = new QFormLayout(diffBox);
        differences_ = new QLabel(diffBox);
        differences_->setWordWrap(true);
        diffLayout->addRow(differences_);
        if (use_ != Use::ForSwap) {
            damageCharge_ = new QLineEdit(diffBox);
            refuelCharge_ = new QLineEdit(diffBox);
            diffLayout->addRow(QStringLiteral("损伤费"), damageCharge_);
            diffLayout->addRow(QStringLiteral("加油费"), refuelCharge_);
        }
        bottom->addWidget(diffBox, 1);
    }
    auto* signBox = new QGroupBox(QStringLiteral("承租方签字"), this);
    auto* signLayout = new QVBoxLayout(signBox);
    signature_ = new ui::SignaturePad(signBox);
    clearSignature_ = new QPushButton(QStringLiteral("清除签名"), signBox);
    signLayout->addWidget(signature_);
    signLayout->addWidget(clearSignature_, 0, Qt::AlignRight);
    bottom->addWidget(signBox, 1);
    outer->addLayout(bottom);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // For a return the button only accepts the dialog, so it reads 确定 instead of 保存.
    saveButton_ =
        new QPushButton(use_ == Use::ForReturn ? QStringLiteral("确定") : QStringLiteral("保存"), this);
    printButton_ = new QPushButton(QStringLiteral("打印"), this);
    auto* exitButton = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(saveButton_);
    buttons->addWidget(printButton_);
    buttons->addWidget(exitButton);
    outer->addLayout(buttons);

    connect(drawing_, &rental::VehicleDrawingWidget::pointClicked, this, &Tfrmhandover::addMark);
    connect(drawing_, &rental::VehicleDrawingWidget::markClicked, this, &Tfrmhandover::selectMark);
    // A row change in the table selects that mark unless it is already selected. refreshMarks()
    // blocks the table's signals, so its own selectRow() does not come back through here.
    connect(markTable_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row != selected_) selectMark(row);
    });
    // Changing either box rewrites the selected mark, but markDetailsChanged() lets this through
    // only for unstored new marks.
    connect(kindBox_, &QComboBox::currentIndexChanged, this, &Tfrmhandover::markDetailsChanged);
    connect(sizeBox_, &QComboBox::currentIndexChanged, this, &Tfrmhandover::markDetailsChanged);
    connect(removeButton_, &QPushButton::clicked, this, &Tfrmhandover::removeMarkClick);
    connect(photoButton_, &QPushButton::clicked, this, &Tfrmhandover::addPhotoClick);
    connect(clearSignature_, &QPushButton::clicked, signature_, &ui::SignaturePad::clear);
    connect(saveButton_, &QPushButton::clicked, this, &Tfrmhandover::saveClick);
    connect(printButton_, &QPushButton::clicked, this, &Tfrmhandover::printClick);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    resize(1040, 700);
}

// The accessory list is filled under a signal blocker. Otherwise each item added would fire
// refreshDifferences(), whose gather() rebuilds sheet_.accessories from the list while it is still
// partly filled.
void Tfrmhandover::showSheet() {
    fuel_->setEighths(sheet_.fuel);
    {
        const QSignalBlocker block(accessories_);
        accessories_->clear();
        for (const rental::AccessoryCheck& a : sheet_.accessories) {
            auto* item = new QListWidgetItem(a.name, accessories_);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(a.present ? Qt::Checked : Qt::Unchecked);
        }
    }
    notes_->setPlainText(sheet_.notes);
    // A zero charge leaves its field blank, which parseCharge() reads back as zero.
    if (!sheet_.signature.isEmpty()) signature_->setPng(sheet_.signature);
    if (damageCharge_ && !sheet_.damageCharge.isZero())
        damageCharge_->setText(sheet_.damageCharge.toString(2));
    if (refuelCharge_ && !sheet_.refuelCharge.isZero())
        refuelCharge_->setText(sheet_.refuelCharge.toString(2));
    refreshMarks();
    // This runs last because gather() inside it reads every widget back into sheet_.
    refreshDifferences();
}

// The signature pad stays read-only once the sheet holds a signature, even on an editable sheet,
// because gather() takes the pad's picture only while sheet_.signature is empty.
void Tfrmhandover::setReadOnly(bool readOnly) {
    drawing_->setReadOnly(readOnly);
    fuel_->setReadOnly(readOnly);
    fuel_->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    accessories_->setEnabled(!readOnly);
    notes_->setReadOnly(readOnly);
    signature_->setReadOnly(readOnly || !sheet_.signature.isEmpty());
    clearSignature_->setEnabled(!readOnly);
    kindBox_->setEnabled(!readOnly);
    sizeBox_->setEnabled(!readOnly);
    removeButton_->setEnabled(!readOnly);
    photoButton_->setEnabled(!readOnly);
    saveButton_->setEnabled(!readOnly);
    if (damageCharge_) damageCharge_->setReadOnly(readOnly);
    if (refuelCharge_) refuelCharge_->setReadOnly(readOnly);
}

// The table shows 新增 for a mark found at return, 本次发现 for a mark found at rent-out and 已有 for
// known damage. The photo count adds stored and pending photos, so 2 stored and 1 new shows 3. The
// selection is re-applied only when it is in range, but the drawing always gets selected_,
// including -1.
void Tfrmhandover::refreshMarks() {
    drawing_->setMarks(sheet_.marks);
    const QSignalBlocker block(markTable_);
    markTable_->setRowCount(static_cast<int>(sheet_.marks.size()));
    for (int i = 0; i < static_cast<int>(sheet_.marks.size()); ++i) {
        const DamageMark& m = sheet_.marks[i];
        const QString state =
            m.isNew ? (sheet_.kind == HandoverKind::In ? QStringLiteral("新增") : QStringLiteral("本次发现"))
                    : QStringLiteral("已有");
        const QStringList cells{QString::number(i + 1),
                                rental::vehicleViewText(m.view),
                                m.kind,
                                m.size,
                                state,
                                QString::number(m.storedPhotos + static_cast<int>(m.newPhotos.size()))};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (m.isNew) item->setForeground(rental::VehicleDrawing::newColor());
            markTable_->setItem(i, c, item);
        }
    }
    if (selected_ >= 0 && selected_ < markTable_->rowCount()) markTable_->selectRow(selected_);
    drawing_->setSelected(selected_);
}

// Does nothing on a rent-out sheet. On a return, gather() runs first so the comparison uses what
// is on screen. Its result is ignored, so bad charge text does not stop the list from updating.
void Tfrmhandover::refreshDifferences() {
    if (!differences_) return;
    if (!outSheet_) {
        differences_->setText(QStringLiteral("没有出车交验单，无法比较。"));
        return;
    }
    gather();
    const QStringList lines = rental::compareSheets(*outSheet_, sheet_).lines();
    differences_->setText(lines.isEmpty() ? QStringLiteral("无差异") : lines.join(u'\n'));
}

// A click on the drawing adds a new mark with the kind and size currently in the boxes and selects
// it, so the boxes then edit that mark.
void Tfrmhandover::addMark(const rental::DrawingPoint& point) {
    if (saved()) return;
    DamageMark m;
    m.view = point.view;
    m.x = point.x;
    m.y = point.y;
    m.kind = kindBox_->currentText();
    m.size = sizeBox_->currentText();
    m.isNew = true;
    sheet_.marks.push_back(m);
    selected_ = static_cast<int>(sheet_.marks.size()) - 1;
    refreshMarks();
    refreshDifferences();
}

// The boxes are set under blockers so markDetailsChanged() does not fire and copy their values
// back into the mark. If the mark's text is missing from a box's list, that box keeps its previous
// choice. An out-of-range index such as -1 only clears the selection.
void Tfrmhandover::selectMark(int index) {
    selected_ = index;
    if (index >= 0 && index < static_cast<int>(sheet_.marks.size())) {
        const QSignalBlocker k(kindBox_), s(sizeBox_);
        kindBox_->setCurrentText(sheet_.marks[index].kind);
        sizeBox_->setCurrentText(sheet_.marks[index].size);
    }
    refreshMarks();
}

void Tfrmhandover::markDetailsChanged() {
    // The kind and size of a mark found on this sheet follow the boxes; known damage keeps its record.
    if (saved() || selected_ < 0 || selected_ >= static_cast<int>(sheet_.marks.size())) return;
    DamageMark& m = sheet_.marks[selected_];
    // A mark with an id, or one that is not new, is a stored damage record and keeps its kind and
    // size.
    if (!m.isNew || m.id != 0) return;
    m.kind = kindBox_->currentText();
    m.size = sizeBox_->currentText();
    refreshMarks();
    refreshDifferences();
}

void Tfrmhandover::removeMarkClick() {
    if (saved() || selected_ < 0 || selected_ >= static_cast<int>(sheet_.marks.size())) return;
    // The same rule protects stored and known marks from removal. After an erase, the marks behind
    // it shift down one place and their numbers drop by one, so selected_ is cleared instead of
    // pointing at a different mark.
    if (!sheet_.marks[selected_].isNew || sheet_.marks[selected_].id != 0) {
        session_.messages().warning(QStringLiteral("已有损伤不能在交验单上删除，修复后在维修登记中清除！"));
        return;
    }
    sheet_.marks.erase(sheet_.marks.begin() + selected_);
    selected_ = -1;
    refreshMarks();
    refreshDifferences();
}

// The photo goes to the selected mark. setAutoTransform applies the picture's stored orientation
// before it is reduced to at most kPhotoSide pixels as a JPEG. The result waits in newPhotos until
// the sheet is stored.
void Tfrmhandover::addPhotoClick() {
    if (saved()) return;
    if (selected_ < 0 || selected_ >= static_cast<int>(sheet_.marks.size())) {
        session_.messages().warning(QStringLiteral("请先选择一处损伤！"));
        return;
    }
    const QString path = session_.files().openFile(QStringLiteral("添加照片"), QString(),
                                                   QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp)"));
    if (path.isEmpty()) return;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        session_.messages().warning(QStringLiteral("无法读取该图片文件！"));
        return;
    }
    sheet_.marks[selected_].newPhotos.push_back(rental::reducedPicture(image, rental::kPhotoSide));
    refreshMarks();
}

// Copies the widgets into sheet_. The accessories are rebuilt in list order, and the signature is
// taken only once. It returns false on an invalid charge, but by then fuel, accessories and notes
// are already written, and the damage charge may be too when only the refuel charge fails.
bool Tfrmhandover::gather() {
    sheet_.fuel = fuel_->eighths();
    sheet_.accessories.clear();
    for (int i = 0; i < accessories_->count(); ++i)
        sheet_.accessories.push_back(
            {accessories_->item(i)->text(), accessories_->item(i)->checkState() == Qt::Checked});
    sheet_.notes = notes_->toPlainText().trimmed();
    if (!signature_->isEmpty() && sheet_.signature.isEmpty()) sheet_.signature = signature_->png();
    if (damageCharge_ && !parseCharge(damageCharge_->text(), &sheet_.damageCharge)) return false;
    if (refuelCharge_ && !parseCharge(refuelCharge_->text(), &sheet_.refuelCharge)) return false;
    return true;
}

// The checks run in order: not yet saved, then the rental-work right, valid charges and, when
// unsigned, the operator's confirmation. Only then is the sheet stored or handed back.
void Tfrmhandover::saveClick() {
    if (saved() || !rights::requireRentalWork(session_)) return;
    if (!gather()) {
        session_.messages().warning(QStringLiteral("费用金额不正确，请重新输入！"));
        return;
    }
    if (signature_->isEmpty() &&
        !session_.messages().confirm(QStringLiteral("承租方还没有签字，确定保存交验单吗？")))
        return;
    if (use_ == Use::ForReturn) {  // stored by the return, with its settlement
        accept();
        return;
    }
    // A refusal is caught inside so it shows as a warning. Either a refusal or a false result from
    // the runner leaves the dialog editable, so the operator can correct and retry.
    bool refused = false;
    const bool stored = runReportingFailures(session_, [this, &refused] {
        try {
            rental::storeSheet(session_, sheet_);
        } catch (const rental::HandoverRefused& refusal) {
            refused = true;
            session_.messages().warning(refusal.message());
        }
    });
    if (!stored || refused) return;
    // storeSheet() has set the mark ids and moved the new photos to storedPhotos, so the table is
    // redrawn to show the stored state.
    refreshMarks();
    setReadOnly(true);
    session_.messages().information(QStringLiteral("交验单已保存！"));
}

// Gathering first makes the printout match the screen even for an unsaved sheet. A charge parse
// failure is ignored here.
void Tfrmhandover::printClick() {
    gather();
    runReportingFailures(session_, [this] {
        rental::HandoverDocument document({rental::handoverPrintData(session_, sheet_)});
        session_.report().preview(document);
    });
}

namespace rental {

// Loads the stored sheet or starts a new one. If both fail inside the runner, sheet stays empty
// and the function returns false without opening the dialog. Otherwise it returns screen.saved()
// after the modal dialog closes.
bool openHandoverSheet(Session& session, QWidget* parent, const QString& contract, const QString& plate,
                       HandoverKind kind, Tfrmhandover::Use use) {
    std::optional<HandoverSheet> sheet;
    runReportingFailures(session, [&] {
        sheet = loadSheet(session, contract, plate, kind);
        if (!sheet) sheet = startSheet(session, contract, plate, kind);
    });
    if (!sheet) return false;
    Tfrmhandover screen(session, *sheet, parent, use);
    session.modal().exec(screen);
    return screen.saved();
}

// One print page for each stored sheet of the contract, in stored order. With no sheets nothing is
// previewed and the result is false.
bool printContractSheets(Session& session, const QString& contract) {
    bool printed = false;
    runReportingFailures(session, [&] {
        std::vector<HandoverPrintData> pages;
        for (const HandoverSheet& sheet : contractSheets(session, contract))
            pages.push_back(handoverPrintData(session, sheet));
        if (pages.empty()) return;
        HandoverDocument document(std::move(pages));
        session.report().preview(document);
        printed = true;
    });
    return printed;
}

}  // namespace rental
