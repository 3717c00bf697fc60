/*
 * Builds the fleet calendar window: a toolbar for week or month view and stepping, filter boxes, a
 * colour legend, and a table view over a FleetCalendarModel whose day cells FleetCalendarDelegate
 * paints. Every change of period, filter or data goes through the model (show, step, setFilter or
 * reload) and then through afterReset, which refreshes the captions, column widths and scroll
 * position and asks the model to read only the rows on screen. Database steps run inside guarded.
 * Double clicks are caught by an event filter on the grid's viewport and turned into commands.
 * Printing and the Excel export read the vehicles through the model's reader rather than through
 * the model's window.
 */
#include "reports/fleetcalendardlg.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <cmath>

#include "data/excelio.h"
#include "data/session.h"
#include "platform/db/dataset.h"
#include "reports/fleetcalendarpaint.h"

namespace {

// Item 0 of every filter box; boxValue turns it into an empty value, meaning no restriction.
const QString kAll = QStringLiteral("全部");
constexpr int kRowHeight = 26;
// For example, 1200 vehicles are exported in three reads starting at rows 0, 500 and 1000, not one
// read per row.
constexpr int kExportWindow = 500;  // vehicles read at a time for the workbook
// Above this many pages, PrintClick asks before previewing.
constexpr int kPagesWithoutAsking = 50;

// Index 0 ("全部") and index -1 (an empty box) both give an empty string; any other index gives the
// chosen text.
QString boxValue(const QComboBox* box) {
    return box->currentIndex() <= 0 ? QString() : box->currentText();
}

// Buttons are not auto-default, so Enter in the plate box is left to its returnPressed connection
// instead of pressing a dialog button.
QPushButton* button(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    return b;
}

// Adds the caption and an empty box to the row. FormShow fills the type, name and colour lists;
// the status list is filled in the constructor.
QComboBox* filterBox(const QString& caption, QHBoxLayout* row, QWidget* parent) {
    row->addWidget(new QLabel(caption, parent));
    auto* box = new QComboBox(parent);
    // Keeps a box at least six characters wide however short its entries are.
    box->setMinimumContentsLength(6);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    row->addWidget(box);
    return box;
}

// A swatch and its caption for the legend row.
QLabel* swatch(const QColor& colour, QWidget* parent) {
    // An 18 by 10 pixel block of the colour, shown next to the caption the caller adds.
    QPixmap pixmap(18, 10);
    pixmap.fill(colour);
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    return label;
}

}  // namespace

// The model is a child of the dialog and is deleted with it. commands may be null, in which case
// open() only warns.
Tfrmfleetcalendar::Tfrmfleetcalendar(Session& session, CommandRegistry* commands, QWidget* parent)
    : QDialog(parent), session_(session), commands_(commands), model_(new FleetCalendarModel(session, this)) {
    setWindowTitle(QStringLiteral("车辆日程表"));
    setWindowFlags(Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // As wide as the screen: a whole month side by side.
    setWindowState(windowState() | Qt::WindowMaximized);
    // Gives the window a size to return to when it is restored from maximized.
    resize(1280, 680);

    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    WeekButton = button(QStringLiteral("周视图"), this);
    MonthButton = button(QStringLiteral("月视图"), this);
    // The button group is exclusive, so only one of the two views is checked at a time. afterReset
    // sets them again from the model.
    for (QPushButton* b : {WeekButton, MonthButton}) b->setCheckable(true);
    auto* views = new QButtonGroup(this);
    views->addButton(WeekButton);
    views->addButton(MonthButton);
    MonthButton->setChecked(true);
    PriorButton = button(QStringLiteral("上一月"), this);
    TodayButton = button(QStringLiteral("今天"), this);
    NextButton = button(QStringLiteral("下一月"), this);
    PeriodLabel = new QLabel(this);
    QFont big = PeriodLabel->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    PeriodLabel->setFont(big);
    // Wide enough for a week's range, the longest period text, so the toolbar does not shift when
    // the view changes.
    PeriodLabel->setMinimumWidth(
        QFontMetrics(big).horizontalAdvance(QStringLiteral("2024-03-11 至 2024-03-17  ")));
    PrintButton = button(QStringLiteral("打印"), this);
    ExcelButton = button(QStringLiteral("EXCEL"), this);
    ExitButton = button(QStringLiteral("退出"), this);
    for (QWidget* w : std::initializer_list<QWidget*>{WeekButton, MonthButton, PriorButton, TodayButton,
                                                      NextButton, PeriodLabel})
        bar->addWidget(w);
    bar->addStretch(1);
    for (QWidget* w : {PrintButton, ExcelButton, ExitButton}) bar->addWidget(w);
    layout->addLayout(bar);

    auto* filters = new QHBoxLayout;
    TypeBox = filterBox(QStringLiteral("车型"), filters, this);
    NameBox = filterBox(QStringLiteral("车名"), filters, this);
    ColourBox = filterBox(QStringLiteral("颜色"), filters, this);
    StatusBox = filterBox(QStringLiteral("状态"), filters, this);
    // A fixed list; setFilter receives its text unless "全部" is chosen.
    StatusBox->addItems({kAll, QStringLiteral("待租"), QStringLiteral("预租"), QStringLiteral("租出")});
    filters->addWidget(new QLabel(QStringLiteral("车牌号"), this));
    PlateEdit = new QLineEdit(this);
    PlateEdit->setMaximumWidth(140);
    filters->addWidget(PlateEdit);
    FindButton = button(QStringLiteral("查找"), this);
    filters->addWidget(FindButton);
    filters->addStretch(1);
    CountLabel = new QLabel(this);
    filters->addWidget(CountLabel);
    layout->addLayout(filters);

    auto* legendRow = new QHBoxLayout;
    // The same entries that the printout draws at the foot of each page.
    for (const auto& [caption, colour] : calendarpaint::legend()) {
        legendRow->addWidget(swatch(colour, this));
        legendRow->addWidget(new QLabel(caption, this));
        legendRow->addSpacing(10);
    }
    legendRow->addStretch(1);
    layout->addLayout(legendRow);

    CalendarGrid = new QTableView(this);
    CalendarGrid->setModel(model_);
    // The delegate paints the day cells; the four vehicle columns keep the default text painting.
    CalendarGrid->setItemDelegate(new FleetCalendarDelegate(*model_, CalendarGrid));
    CalendarGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    CalendarGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CalendarGrid->setWordWrap(false);
    CalendarGrid->verticalHeader()->hide();
    // Rows have a fixed height; readVisibleRows relies on it to estimate how many rows the
    // viewport holds.
    CalendarGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    CalendarGrid->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Column widths are fixed here and set by fitDays.
    CalendarGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    CalendarGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Double clicks and resizes arrive at the viewport, not the table, so the filter is installed
    // there.
    CalendarGrid->viewport()->installEventFilter(this);
    layout->addWidget(CalendarGrid, 1);

    connect(WeekButton, &QPushButton::clicked, this, &Tfrmfleetcalendar::WeekClick);
    connect(MonthButton, &QPushButton::clicked, this, &Tfrmfleetcalendar::MonthClick);
    connect(PriorButton, &QPushButton::clicked, this, &Tfrmfleetcalendar::PriorClick);
    connect(TodayButton, &QPushButton::clicked, this, &Tfrmfleetcalendar::TodayClick);
    connect(NextButton, &QPushButton::clicked, this, &Tfrmfleetcalendar::NextClick);
    // activated is only emitted when the user picks an item, so the clear and addItem calls in
    // FormShow do not reload the model.
    for (QComboBox* box : {TypeBox, NameBox, ColourBox, StatusBox})
        connect(box, &QComboBox::activated, this, &Tfrmfleetcalendar::FilterChange);
    connect(PlateEdit, &QLineEdit::returnPressed, this, &Tfrmfleetcalendar::FilterChange);
    connect(FindButton, &QPushButton::clicked, this, &Tfrmfleetcalendar::FilterChange);
    connect(PrintButton, &QPushButton::clicked, this, &Tfrmfleetcalendar::PrintClick);
    connect(ExcelButton, &QPushButton::clicked, this, &Tfrmfleetcalendar::ExcelClick);
    connect(ExitButton, &QPushButton::clicked, this, &QDialog::close);
    // Scrolling reads the rows that come into view.
    connect(CalendarGrid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &Tfrmfleetcalendar::readVisibleRows);
}

Tfrmfleetcalendar::~Tfrmfleetcalendar() = default;

bool Tfrmfleetcalendar::guarded(const std::function<void()>& action) {
    return runReportingFailures(session_, action);
}

void Tfrmfleetcalendar::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example a restore from minimized.
    // Only a show requested by the program reloads the lists and resets the period, so a restore
    // keeps the month and filter on screen.
    if (!event->spontaneous()) FormShow();
}

void Tfrmfleetcalendar::FormShow() {
    // All three lists load in one guarded call. A failed query leaves the remaining lists
    // unfilled, but the month is shown all the same.
    guarded([this] {
        const std::pair<QComboBox*, const char*> lists[] = {
            {TypeBox, "select 类型 from 车辆类型 order by ID"},
            {NameBox, "select 名称 from 车辆名称 order by ID"},
            {ColourBox, "select 颜色 from 车辆颜色 order by ID"}};
        for (const auto& [box, sql] : lists) {
            box->clear();
            box->addItem(kAll);
            db::Dataset values(&session_.connection());
            values.open(QString::fromUtf8(sql));
            for (int r = 0; r < values.recordCount(); ++r) {
                const QString value = values.text(r, 0);
                // Blank values and repeated values are skipped, so each text appears once, at its
                // first position.
                if (!value.trimmed().isEmpty() && box->findText(value) < 0) box->addItem(value);
            }
        }
    });
    // Always starts on today's month, whatever period was shown before.
    showDays(FleetCalendarModel::View::Month, session_.clock().today());
}

void Tfrmfleetcalendar::showDays(FleetCalendarModel::View view, const QDate& day) {
    // afterReset runs even when show fails, so the captions and count follow whatever state the
    // model was left in.
    guarded([&] { model_->show(view, day); });
    afterReset();
}

void Tfrmfleetcalendar::afterReset() {
    // The buttons and captions follow the model's view, whichever path changed it.
    const bool week = model_->view() == FleetCalendarModel::View::Week;
    WeekButton->setChecked(week);
    MonthButton->setChecked(!week);
    PriorButton->setText(week ? QStringLiteral("上一周") : QStringLiteral("上一月"));
    NextButton->setText(week ? QStringLiteral("下一周") : QStringLiteral("下一月"));
    PeriodLabel->setText(model_->periodText());
    CountLabel->setText(QStringLiteral("共%1辆车").arg(model_->rowCount()));
    fitDays();
    // Today's column in view when the days shown hold it.
    const int today = model_->columnOfDay(session_.clock().today());
    // Keeps the top visible row (row 0 when none is visible) and scrolls across to today's column.
    // In a month view with today on the 20th, that is column 4 + 19 = 23.
    if (today >= 0) CalendarGrid->scrollTo(model_->index(std::max(0, CalendarGrid->rowAt(0)), today));
    // reload emptied the model's window, so the rows on screen are read here.
    readVisibleRows();
}

void Tfrmfleetcalendar::fitDays() {
    // One width per vehicle column; kInfoColumns is 4, matching the four entries.
    const int widths[] = {96, 70, 90, 48};
    int info = 0;
    for (int c = 0; c < FleetCalendarModel::kInfoColumns; ++c) {
        CalendarGrid->setColumnWidth(c, widths[c]);
        info += widths[c];
    }
    const int days = model_->columnCount() - FleetCalendarModel::kInfoColumns;
    if (days <= 0) return;
    // The days share the width the vehicle columns leave; a narrow window scrolls rather than squeezing a
    // day below what a short rental's bar needs to be hit.
    const bool week = model_->view() == FleetCalendarModel::View::Week;
    const int least = week ? kLeastWeekDayWidth : kLeastMonthDayWidth;
    // With a 1200 px viewport the vehicle columns take 304 px. A 31-day month gets (1200 − 304) /
    // 31 = 28 px per day, and a week gets 896 / 7 = 128 px. With a 900 px viewport a week would
    // get 85 px, so it is raised to 120 and the grid scrolls.
    const int dayWidth = std::max(least, (CalendarGrid->viewport()->width() - info) / days);
    for (int c = FleetCalendarModel::kInfoColumns; c < model_->columnCount(); ++c)
        CalendarGrid->setColumnWidth(c, dayWidth);
}

void Tfrmfleetcalendar::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Refits the day columns whenever the window size changes, including the first maximize.
    fitDays();
}

void Tfrmfleetcalendar::readVisibleRows() {
    const int rows = model_->rowCount();
    if (rows == 0) return;
    // rowAt returns -1 above or below the rows, so first falls back to 0.
    const int first = std::max(0, CalendarGrid->rowAt(0));
    int last = CalendarGrid->rowAt(CalendarGrid->viewport()->height() - 1);
    // When the rows end before the bottom of the viewport, rowAt returns -1 and the last row is
    // estimated from the height. For example, 10 rows and a 600 px viewport give min(9, 0 + 23) =
    // 9.
    if (last < 0) last = std::min(rows - 1, first + CalendarGrid->viewport()->height() / kRowHeight);
    // ensureRows returns at once while the rows are already in its window, so a database read
    // happens only when scrolling leaves the window.
    guarded([&] { model_->ensureRows(first, last); });
}

bool Tfrmfleetcalendar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CalendarGrid->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            // Returning true keeps the table from also handling the double click.
            CalendarDblClick(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        }
        // A taller viewport may show rows not yet read. The event is not consumed, so the view
        // still handles its own resize.
        if (event->type() == QEvent::Resize) readVisibleRows();
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmfleetcalendar::WeekClick() {
    const QDate today = session_.clock().today();
    const QDate first = model_->firstDay();
    // The week of today when the month shown holds it, otherwise the month's first week.
    showDays(FleetCalendarModel::View::Week, today >= first && today <= model_->lastDay() ? today : first);
}

void Tfrmfleetcalendar::MonthClick() {
    // The month the week shown mostly lies in (that of its Thursday).
    const bool week = model_->view() == FleetCalendarModel::View::Week;
    // A week starting Monday the 28th of a 31-day month shows that month (the 31st). A week
    // starting Monday the 29th shows the next month (its 1st). In month view firstDay is already
    // the 1st, so no offset is added.
    showDays(FleetCalendarModel::View::Month, model_->firstDay().addDays(week ? 3 : 0));
}

void Tfrmfleetcalendar::PriorClick() {
    // Even if the step fails, afterReset shows the state the model was left in.
    guarded([this] { model_->step(-1); });
    afterReset();
}

void Tfrmfleetcalendar::NextClick() {
    guarded([this] { model_->step(1); });
    afterReset();
}

void Tfrmfleetcalendar::TodayClick() {
    showDays(model_->view(), session_.clock().today());
}

// Each filter change takes every box's current value and sends them together, so any one box or
// the plate search applies them all.
void Tfrmfleetcalendar::FilterChange() {
    CalendarFilter filter;
    filter.type = boxValue(TypeBox);
    filter.name = boxValue(NameBox);
    filter.colour = boxValue(ColourBox);
    filter.status = boxValue(StatusBox);
    filter.plate = PlateEdit->text().trimmed();
    guarded([&] { model_->setFilter(filter); });
    // The row count and rows change, so the grid goes back to the top before afterReset reads the
    // rows now visible.
    CalendarGrid->scrollToTop();
    afterReset();
}

bool Tfrmfleetcalendar::CalendarDblClick(const QPoint& point) {
    const QModelIndex index = CalendarGrid->indexAt(point);
    // A click outside any cell gives column -1, and a vehicle column gives no day; both give an
    // invalid date and are ignored.
    const QDate day = model_->dayOfColumn(index.column());
    if (!index.isValid() || !day.isValid()) return false;
    const CalendarVehicle& vehicle = model_->vehicle(index.row());
    // The hit test uses the same rectangle as painting (the cell in viewport coordinates), so only
    // a drawn bar is hit.
    if (const CalendarBar* bar =
            calendarpaint::barAt(CalendarGrid->visualRect(index), day, vehicle, QPointF(point))) {
        ScreenChoice choice;
        choice.contract = bar->contract;
        // A rental opens its rental screen and a reservation its reservation screen, each with the
        // bar's contract chosen.
        return open(bar->isRental() ? QStringLiteral("出租管理") : QStringLiteral("预租管理"), choice);
    }
    // Rent-out on a free day of an available vehicle, today or later.
    const QDateTime now = session_.clock().now();
    // Rent-out needs a vehicle with a plate, status "待租", no bar on that day, and a day no earlier
    // than today.
    if (vehicle.plate.isEmpty() || vehicle.status != QStringLiteral("待租") || !vehicle.barsOn(day).empty() ||
        day < now.date())
        return false;
    ScreenChoice choice;
    choice.plates = {vehicle.plate};
    // The start is the clicked day at the current time of day.
    choice.start = QDateTime(day, now.time());
    return open(QStringLiteral("车辆出租"), choice);
}

bool Tfrmfleetcalendar::open(const QString& command, const ScreenChoice& choice) {
    // With no command registry, or when run reports false, the user is warned and the calendar is
    // left as it is.
    if (!commands_ || !commands_->run(command, choice)) {
        session_.messages().warning(QStringLiteral("“") + command + QStringLiteral("”暂时无法打开！"));
        return false;
    }
    // The screen may have changed what the calendar shows.
    guarded([this] { model_->reload(); });
    afterReset();
    return true;
}

std::unique_ptr<FleetCalendarDocument> Tfrmfleetcalendar::buildDocument() const {
    // The document is given the count and period text as they are now, and reads its rows page by
    // page through the reader.
    return std::make_unique<FleetCalendarDocument>(session_, model_->reader(), model_->rowCount(),
                                                   model_->periodText());
}

void Tfrmfleetcalendar::PrintClick() {
    const int vehicles = model_->rowCount();
    if (vehicles == 0) {
        session_.messages().warning(QStringLiteral("数据为空，没有可以打印的数据！"));
        return;
    }
    const std::unique_ptr<FleetCalendarDocument> document = buildDocument();
    // Rounds up. A4 landscape with 10 mm margins leaves 190 mm, of which 154 mm are for rows: 25
    // rows of 6 mm. So 130 vehicles give (130 + 24) / 25 = 6 pages, and more than 1250 vehicles
    // prompt the question.
    const int pages = (vehicles + document->rowsPerPage() - 1) / document->rowsPerPage();
    if (pages > kPagesWithoutAsking &&
        !session_.messages().confirm(
            QStringLiteral("共有%1辆车，需要打印%2页，确定要打印吗？").arg(vehicles).arg(pages)))
        return;
    guarded([&] { session_.report().preview(*document); });
}

void Tfrmfleetcalendar::ExcelClick() {
    // Four vehicle captions, then one yyyy-MM-dd caption per day shown.
    QStringList header = FleetCalendarModel::vehicleCaptions();
    for (int d = 0; d < model_->dayCount(); ++d)
        header << model_->firstDay().addDays(d).toString(QStringLiteral("yyyy-MM-dd"));
    // A local reader and window, so the export does not replace the window the grid is reading
    // from.
    FleetCalendarReader reader = model_->reader();
    int windowFirst = 0;
    std::vector<CalendarVehicle> window;
    // ExportGrid calls this once per row. A row outside the current window reads the next
    // kExportWindow vehicles starting at that row.
    auto row = [&](int r) {
        if (r < windowFirst || r >= windowFirst + static_cast<int>(window.size())) {
            window = reader.readVehicles(r, kExportWindow);
            windowFirst = r;
        }
        std::vector<ExcelCell> cells;
        // If the read returned fewer vehicles than counted (rows removed since the count), the row
        // is left empty.
        if (r - windowFirst >= static_cast<int>(window.size())) return cells;
        const CalendarVehicle& v = window[static_cast<size_t>(r - windowFirst)];
        for (int c = 0; c < FleetCalendarModel::kInfoColumns; ++c)
            cells.push_back({FleetCalendarModel::vehicleText(v, c), std::nullopt});
        for (int d = 0; d < reader.dayCount(); ++d) {
            const QDate day = reader.firstDay().addDays(d);
            ExcelCell cell;
            QStringList words;
            for (const CalendarBar* bar : v.barsOn(day)) {
                // One word per bar: "超期" for an overdue part, the state for a rental, "预租" for a
                // reservation. Repeated words are dropped. A rental and its overdue part on the
                // same day give, for example, "未结算/超期".
                const QString word = bar->kind == CalendarBar::Kind::Overdue ? QStringLiteral("超期")
                                     : bar->isRental()                       ? bar->state
                                                                             : QStringLiteral("预租");
                if (!words.contains(word)) words << word;
                // The cell takes the colour of the first bar listed, as 0xRRGGBB with the alpha
                // masked off.
                if (!cell.fill) cell.fill = calendarpaint::colourOf(*bar).rgb() & 0xFFFFFF;
            }
            // The inspection word is added after the bar words.
            if (v.nextInspection.isValid() && v.nextInspection == day) words << QStringLiteral("验车");
            cell.text = words.join(u'/');
            cells.push_back(cell);
        }
        return cells;
    };
    guarded([&] {
        TExcelIo& excel = session_.excelIo();
        // The export caption is the screen's title followed by the period shown.
        excel.Caption = QStringLiteral("车辆日程表 ") + model_->periodText();
        excel.ExportGrid(header, model_->rowCount(), row);
    });
}
