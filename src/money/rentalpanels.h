#pragma once

#include <QGroupBox>
#include <QString>
#include <functional>

class QLineEdit;
class Session;

namespace db {
class Dataset;
}

// The read-only groups the settlement screens show for the rental they loaded.
namespace money {

// "客户信息": 姓名, 性别, 类型, 证件, 证件号码 of the party a rental names.
class CustomerInfoBox : public QGroupBox {
    Q_OBJECT
  public:
    explicit CustomerInfoBox(QWidget* parent = nullptr);

    // Shows the party of the rental: type "会员" is read from 会员档案 by 会员编号, anything else from
    // 客户档案 by 客户编号; 类型 shows the type text. False (the party's boxes left empty) when there is no
    // such party. Throws db::DbError.
    bool showParty(Session& session, const QString& type, const QString& number);
    void clear();

    QLineEdit* nameEdit;
    QLineEdit* sexEdit;
    QLineEdit* typeEdit;
    QLineEdit* idKindEdit;
    QLineEdit* idNumberEdit;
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
    void showRental(db::Dataset& rental);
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

// Runs a screen action; a database failure or any other error it raises is shown as the general error
// report shows it. False when the action failed.
bool runGuarded(Session& session, const std::function<void()>& action);

// A rental's date-time as the screens show it, "yyyy-MM-dd hh:mm"; empty for null.
QString minuteText(const QDateTime& value);

}  // namespace money
