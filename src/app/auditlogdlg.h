#pragma once

#include <QString>
#include <memory>

#include "data/audittrail.h"
#include "data/listscreen.h"

class QComboBox;
class QLineEdit;
class QTableWidget;
namespace ui {
class DateBox;
}

// "操作日志" (系统管理): the audit trail, newest record first, read only. The filter row restricts it by
// time, operator, table and contract number ("筛选"; "显示全部" forgets the filter); the record under the
// cursor is shown with its values before and after side by side, the changed ones marked. "EXCEL" exports the
// list as it stands, "打印" prints it with each record's changes on one line.
class Tfrmauditlog : public ListScreen {
    Q_OBJECT
  public:
    explicit Tfrmauditlog(Session& session, QWidget* parent = nullptr);
    ~Tfrmauditlog() override;

    static ListScreenConfig config();

    ui::DateBox* fromBox;       // "时间从"
    ui::DateBox* toBox;         // "到"
    QComboBox* operatorBox;     // "操作员", editable: the operators found in the trail
    QComboBox* tableBox;        // "表": the audited tables
    QLineEdit* contractEdit;    // "合同号"
    QPushButton* filterButton;  // "筛选"
    QTableWidget* detail;       // "字段", "修改前", "修改后" of the current record

    audit::Filter filter() const;

  public slots:
    void FilterClick();

  protected:
    void listOpened() override;
    std::unique_ptr<report::ListReport> buildReport() override;

  private:
    void showDetail();
    void fillOperators();
};
