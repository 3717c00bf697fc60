/*
 * Builds the shared frame of the picker dialogs. The constructor creates the buttons, the grid and
 * a windowed dataset bound to the grid. A subclass then calls layOut to place them around its own
 * filter row and to wire the buttons to its FilterClick, RefreshClick and ChooseClick. The
 * subclass fills the list through openList and reads the chosen row through query().
 */
#include "rental/pickerdialog.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/ui/grid.h"

PickerDialog::PickerDialog(Session& session, PickerCaller& caller, const QString& filter, QWidget* parent)
    : ShownOnce(parent),
      session_(session),
      caller_(caller),
      filter_(filter),
      query_(std::make_unique<db::Dataset>(&session.connection())) {
    query_->setWindowed(true);  // every vehicle or party on record: the list reads what it shows
    filterButton = new QPushButton(QStringLiteral("过滤"), this);
    refreshButton = new QPushButton(QStringLiteral("刷新"), this);
    chooseButton = new QPushButton(QStringLiteral("选择"), this);
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    grid = new ui::Grid(this);
    grid->setDataset(query_.get());
}

PickerDialog::~PickerDialog() = default;

// Must run once after construction, because until then the buttons are in no layout and not
// connected.
void PickerDialog::layOut(QHBoxLayout* filters, const std::vector<ui::GridColumn>& columns,
                          const QString& countField, const QString& countFormat, QWidget* beside) {
    countField_ = countField;
    auto* layout = new QVBoxLayout(this);
    filters->addWidget(filterButton);
    filters->addWidget(refreshButton);
    layout->addLayout(filters);
    grid->setColumns(columns);
    // The footer counts the rows under countField in countFormat, and footerText reads it back by
    // the same field name.
    grid->setFooter({{countField, ui::FooterItem::Kind::Count, countFormat}});
    auto* middle = new QHBoxLayout;
    middle->addWidget(grid, 1);
    if (beside) middle->addWidget(beside);
    layout->addLayout(middle, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(chooseButton);
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);

    connect(filterButton, &QPushButton::clicked, this, &PickerDialog::FilterClick);
    connect(refreshButton, &QPushButton::clicked, this, &PickerDialog::RefreshClick);
    connect(chooseButton, &QPushButton::clicked, this, &PickerDialog::ChooseClick);
    connect(exitButton, &QPushButton::clicked, this, &PickerDialog::ExitClick);
    connect(grid, &ui::Grid::rowDoubleClicked, this, [this](int) { ChooseClick(); });
    // Enter chooses only while the grid's view has focus, so Enter in a filter box does not
    // choose.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), grid->view());
    enter->setContext(Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, &PickerDialog::ChooseClick);
}

void PickerDialog::openList(const QString& sql) {
    // Closing first lets the same dataset take the new statement. The footer is recounted only
    // after the new rows are open.
    query_->close();
    query_->open(sql);
    grid->updateFooter();
}

void PickerDialog::setCurrentRow(int row) {
    query_->moveTo(row);
}

QString PickerDialog::footerText() const {
    return grid->footerText(countField_);
}

bool PickerDialog::hasCurrent() const {
    // A closed dataset, or one without a current record (recNo below 0), has no current row.
    return query_->isOpen() && query_->recNo() >= 0;
}

QString PickerDialog::like(const QString& value) const {
    return sqlContains(session_, value);
}

void PickerDialog::ExitClick() {
    reject();
}
