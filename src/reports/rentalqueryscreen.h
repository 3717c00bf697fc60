#pragma once

#include <QString>
#include <vector>

#include "data/listscreen.h"
#include "rental/rentalrecords.h"

class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace money {
class CustomerInfoBox;
}

// What the three rental detail queries (rentals, reservations, cancelled reservations) share: the records of
// one table, newest contract first, and under them the party, the vehicles with the photo of one of them and
// the drivers of the current record. The details follow the current record from the moment the list is
// first opened. The printed list gives every record with its own party.
class RentalQueryScreen : public ListScreen {
    Q_OBJECT
  public:
    // One labelled value of a printed record.
    struct PrintedValue {
        QString label;
        QString field;
        report::Format format = report::Format::Text;
    };
    // What a screen prints for each record: its own values under a heading ("租赁信息", "预租信息"), then
    // the party, then (rentals) the guarantor.
    struct PrintedRecord {
        QString heading;
        std::vector<PrintedValue> values;
        bool guarantor = false;
    };

    // "select * from [" table "] order by [合同号] desc".
    static QString listSql(const QString& table);
    // The settings every one of the screens has: the list SQL, the query dialog on the table without "ID",
    // maximised, the band caption and the export title.
    static ListScreenConfig baseConfig(const QString& table, const QString& caption,
                                       const QString& bandCaption, const QString& exportTitle);
    // The values of the 租赁信息 block the rental and reservation reports share, with the day field
    // (登记日期 or 撤消日期) in its place.
    static std::vector<PrintedValue> leaseValues(const QString& dayField);
    // The two reservation lists (open and cancelled) with their day column (登记日期 or 撤消日期): the
    // settings and the printed record.
    static ListScreenConfig reservationConfig(const QString& table, const QString& caption,
                                              const QString& exportTitle, const char* dayField);
    static PrintedRecord reservationRecord(const char* dayField);

    RentalQueryScreen(Session& session, ListScreenConfig config, QString table, PrintedRecord printed,
                      QWidget* parent = nullptr);
    ~RentalQueryScreen() override;

    const QString& table() const { return table_; }
    // A command that chose a contract (the fleet calendar) opens the list restricted to its rows.
    void applyPreset(const ScreenPreset& preset) override;

    // The text of a column of the current record (empty without one).
    QString currentText(const QString& field);
    bool hasRecords();

    money::CustomerInfoBox* customerBox;  // 顾客信息
    QTreeWidget* vehicleList;             // 车辆信息: 车牌号, 类型, 名称, 颜色, 状态
    QLabel* photo;                        // 车辆照片
    QTreeWidget* driverList;              // 司机姓名
    // The picture file shown as the photo; empty while it is hidden.
    const QString& photoPath() const { return photoPath_; }

  public slots:
    // A line of the vehicle list was clicked: its vehicle's photo.
    void VehicleListClick(QTreeWidgetItem* item);

  protected:
    void listOpened() override;
    std::unique_ptr<report::ListReport> buildReport() override;

  private:
    void showDetails();
    void clearDetails();
    void showPhoto(const QString& path);

    QString table_;
    PrintedRecord printed_;
    bool following_ = false;
    std::vector<rental::VehicleRecord> vehicles_;
    QString photoPath_;
};
