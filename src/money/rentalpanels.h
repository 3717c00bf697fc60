#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

#include "money/loadedrental.h"
#include "platform/ui/datasetmodel.h"
#include "rental/rentalstate.h"

class QBoxLayout;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class Session;

namespace db {
class Dataset;
}

// The parts the settlement screens share: the groups they show for the rental they loaded, the contract
// entry, amount boxes, button rows, and the way they report a refused or failed action.
namespace money {

// "客户信息": 姓名, 性别, 类型, 证件, 证件号码 of the party a rental names; with contact also 联系电话 and
// 电子信箱.
class CustomerInfoBox : public QGroupBox {
    Q_OBJECT
  public:
    struct Options {
        QString title = QStringLiteral("客户信息");
        bool contact = false;
    };
    explicit CustomerInfoBox(QWidget* parent = nullptr) : CustomerInfoBox(Options(), parent) {}
    CustomerInfoBox(const Options& options, QWidget* parent = nullptr);

    // Shows the party of the rental (a member for type "会员", a customer otherwise); 类型 shows the type
    // text. False (the party's boxes left empty) when there is no such party. Throws db::DbError.
    bool showParty(Session& session, const QString& type, const QString& number);
    void clear();

    QLineEdit* nameEdit;
    QLineEdit* sexEdit;
    QLineEdit* typeEdit;
    QLineEdit* idKindEdit;
    QLineEdit* idNumberEdit;
    QLineEdit* phoneEdit = nullptr;  // with Options::contact
    QLineEdit* mailEdit = nullptr;   // with Options::contact
};

// "租赁信息": 租赁时间 (租车时间 至 还车时间, "yyyy-MM-dd hh:mm"), 租赁类型, 租赁模式, 配备司机, 已付押金,
// and when asked for, 合同号 and 租金总计.
class LeaseInfoBox : public QGroupBox {
    Q_OBJECT
  public:
    struct Options {
        bool contract = false;
        bool rentTotal = false;
    };
    explicit LeaseInfoBox(QWidget* parent = nullptr) : LeaseInfoBox(Options(), parent) {}
    LeaseInfoBox(Options options, QWidget* parent = nullptr);

    // Shows the current row of a rental query (select * from 车辆出租 ...).
    void showRental(db::Dataset& row);
    void clear();

    QLineEdit* contractEdit = nullptr;  // with Options::contract
    QLineEdit* startEdit;
    QLineEdit* endEdit;
    QLineEdit* leaseKindEdit;
    QLineEdit* rateKindEdit;
    QLineEdit* driverEdit;
    QLineEdit* depositEdit;
    QLineEdit* rentTotalEdit = nullptr;  // with Options::rentTotal
};

// The contract entry at the top of a settlement screen: the label, an editable drop-down of contract
// numbers and the search button beside it, added to row. Enter in the box searches; the button never takes
// Enter from another box.
struct ContractEntry {
    QComboBox* box;
    QPushButton* button;
};
ContractEntry addContractEntry(QHBoxLayout* row, QWidget* parent, const QString& label,
                               const std::function<void()>& search);

// A right-aligned box for an amount, read-only when asked.
QLineEdit* amountBox(QWidget* parent, bool readOnly);
// Label and box pairs side by side on one line of a grid group.
void addPairsInLine(QWidget* group, std::initializer_list<std::pair<const char*, QLineEdit*>> pairs);
// The buttons at the right end of a new line of layout.
void addButtonRow(QBoxLayout* layout, std::initializer_list<QPushButton*> buttons);

// A grid column of a list screen.
ui::GridColumn gridColumn(const char* field, ui::ColumnKind kind = ui::ColumnKind::Auto, bool visible = true);

// Runs a screen action; a database failure or any other error it raises is shown as the general error
// report shows it. False when the action failed.
bool runGuarded(Session& session, const std::function<void()>& action);
// Runs an action that stores money: a rental that does not allow it any more, or an entry the store refuses
// (rental::Refusal), is refused with its message, a database failure is reported as
// "数据库发生异常导致操作失败！" with the database's text. False when nothing was stored.
bool runStoring(Session& session, const std::function<void()>& action);

}  // namespace money
