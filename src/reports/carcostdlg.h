#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

#include "platform/db/money.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
class Session;

namespace report {
class ListReport;
}
namespace ui {
class DateBox;
}

// Vehicle cost statistics (caption "车辆消耗统计"): fuel, servicing, repairs, insurance and extra expense per
// vehicle over a period, with column totals and a grand total; printed or exported as listed.
class Tfrmcarcost : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmcarcost(Session& session, QWidget* parent = nullptr);

    QGroupBox* GroupBox1;  // "统计条件"
    ui::DateBox* DateTimePicker1;
    ui::DateBox* DateTimePicker2;
    QCheckBox* CheckBox1;  // "单车统计  车牌号:"
    QComboBox* ComboBox1;  // the plate
    QPushButton* Button1;  // "开始统计"
    QPushButton* Button2;  // "打印报表"
    QPushButton* Button3;  // "excel导出"
    QPushButton* Button4;  // "退    出"
    QPushButton* Button5;  // "清空条件"
    QGroupBox* GroupBox2;  // "数据列表"
    QTreeWidget* ListView1;

    static QString progressText() { return QStringLiteral("正在统计中，请稍候......"); }
    // Money as the list shows it: yuan with two decimals.
    static QString display(db::Money value) { return value.toString(2); }
    // The printed list as "打印报表" builds it.
    std::unique_ptr<report::ListReport> buildReport() const;
    // Vehicle lines of the list (the two total lines not counted).
    int vehicleCount() const;

  public Q_SLOTS:
    void FormShow();
    void CheckBox1Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    Session& session_;
};
