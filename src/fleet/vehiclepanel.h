#pragma once

#include <QGroupBox>
#include <QSize>
#include <QString>
#include <vector>

class QLabel;

namespace db {
class Connection;
class Dataset;
}  // namespace db

// The panel beside a fleet register or the insurance list that shows a vehicle: its picture and a few
// labelled values of its 车辆档案 row.
class VehiclePanel : public QGroupBox {
    Q_OBJECT
  public:
    // The place of the vehicle's picture, kept also while there is none.
    static constexpr QSize kPictureSize{200, 150};
    enum class Value {
        Text,       // the text as stored
        Date,       // "yyyy-MM-dd"
        Kilometres  // a whole number followed by "公里"
    };
    struct Item {
        QString caption;  // "车名：", "车 牌 号：", ...
        QString column;
        Value kind = Value::Text;
    };
    // What shows when the vehicle's row cannot be read.
    enum class Missing {
        Clear,      // the panel is cleared (a typed plate naming no vehicle)
        Unreadable  // every value shows "?" (a record whose vehicle no longer exists)
    };

    VehiclePanel(const QString& title, std::vector<Item> items, QWidget* parent = nullptr);

    // Hides the picture and empties every value.
    void clear();
    // Opens sql and shows the vehicle of its row. Clear: exactly one row shows it, anything else clears the
    // panel. Unreadable: the first row shows it, none gives "?" throughout. A failing query counts as no row.
    void showQuery(db::Connection& connection, const QString& sql, Missing missing);

    int valueCount() const { return static_cast<int>(values_.size()); }
    QString value(int index) const;
    // The picture file shown; empty when the picture is hidden.
    const QString& picturePath() const { return picturePath_; }
    QLabel* Image1;

  private:
    void showRow(db::Dataset& row);
    void showPicture(const QString& path);
    void fill(const QString& text);

    std::vector<Item> items_;
    std::vector<QLabel*> values_;
    QString picturePath_;
};
