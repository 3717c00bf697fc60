#pragma once

#include <QDialog>
#include <optional>

#include "reports/dayreport.h"

class QPushButton;
class QTreeWidget;
class Session;
namespace ui {
class DateBox;
}

// 营业日报: the day's shifts and cash journal, set against the account statistics of the day; printed and
// exported. Needs the account statistics' right, as every shift's sheet does.
class Tfrmdayreport : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmdayreport(Session& session, QWidget* parent = nullptr);

    ui::DateBox* DateBox1;   // 营业日期
    QTreeWidget* ListView1;  // the report's rows
    QPushButton* BitBtn1;    // 开始统计
    QPushButton* BitBtn2;    // 打印报表
    QPushButton* BitBtn3;    // EXCEL
    QPushButton* BitBtn4;    // 打印交班单: of the shift selected
    QPushButton* BitBtn5;    // 关闭退出

    const std::optional<reports::DayReport>& shown() const { return report_; }

  public slots:
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();

  private:
    bool guarded(const std::function<void()>& action);
    Session& session_;
    std::optional<reports::DayReport> report_;
};
