#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/money.h"
#include "rental/rentalrecords.h"

class QBoxLayout;
class Session;
class QLineEdit;
class QShowEvent;
class QPushButton;
class QTreeWidget;
class QWidget;

// Widgets and small steps the rental screens share.
namespace rental {

// A screen that prepares itself (FormShow) when it is first shown; tests call FormShow themselves.
class ShownOnce : public QDialog {
    Q_OBJECT
  public:
    using QDialog::QDialog;

  public slots:
    void FormShow();

  protected:
    virtual void formShow() = 0;
    void showEvent(QShowEvent* event) override;

  private:
    bool shown_ = false;
    bool tabsArranged_ = false;
};

// A report-style list view with these columns, one row selected at a time.
QTreeWidget* makeList(QWidget* parent, const QStringList& headers);
// A button that never takes Enter from a box (Enter in a box is the box's own).
QPushButton* makeButton(const QString& text, QWidget* parent);
// A line of buttons at the right of a layout, in the order of the captions.
std::vector<QPushButton*> addButtonRow(QBoxLayout* layout, QWidget* parent, const QStringList& captions);
// An amount box: digits and one decimal point; emptied, it reads "0" again.
QLineEdit* makeAmountBox(QWidget* parent);
// A read-only box showing a stored value.
QLineEdit* makeDisplay(QWidget* parent);

// The amount an amount box holds; false when its text is not a number.
bool amountOf(const QLineEdit* box, db::Money* amount);
// The captions (plates) of a list's rows, in order.
QStringList listedPlates(const QTreeWidget* list);
// Lists vehicles with the columns 车牌号, 类型, 名称, 颜色, 状态.
void showVehicles(QTreeWidget* list, const std::vector<VehicleRecord>& vehicles);
// Asks about every listed mileage (the whole number in `column`) below the vehicle's recorded 里程: true
// when there is none or the operator confirmed each; false, with that row selected, when one is to be
// corrected. Throws db::DbError.
bool confirmListedMileages(Session& session, QTreeWidget* list, int column);

}  // namespace rental
