#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <memory>

class QPushButton;
class QTreeView;
class Session;

namespace ui {
class DateBox;
}

// "验车处理": the vehicles whose next inspection falls due within WARN/STD days. The operator ticks the
// vehicles inspected and sets each one's next due date in the date editor laid over its "下次验车时间"
// cell; "确定验车" stores, for all ticked vehicles in one transaction, the due date handled as 上次验车 and
// the new date as 下次验车, both written yyyy-MM-dd. The list reads its rows from the query as they are
// shown, so that a fleet with many vehicles due opens at once.
class Tfrmwarnyc : public QDialog {
    Q_OBJECT
  public:
    enum Column { Plate = 0, Last = 1, Due = 2, Next = 3 };

    explicit Tfrmwarnyc(Session& session, QWidget* parent = nullptr);
    ~Tfrmwarnyc() override;

    // "下次验车<=" the day WARN/STD days after today (a missing setting or settings file counts -1): the
    // vehicles due.
    static QString dueCondition(Session& session);
    // "select * from 车辆档案 where " the condition: the list.
    static QString dueSql(Session& session);

    QTreeView* ListView1;          // "待验车辆": a check box and the four columns per vehicle
    ui::DateBox* DateTimePicker1;  // the editor of the selected row's "下次验车时间"
    QPushButton* Button1;          // 打印
    QPushButton* Button2;          // 确定验车
    QPushButton* Button3;          // 退出

    // The list as shown.
    int rowCount() const;
    QString cell(int row, Column column) const;
    bool isTicked(int row) const;
    // Ticks or clears a row's check box as a click on it does.
    void setTicked(int row, bool ticked);
    // The selected row; -1 when none.
    int currentRow() const;

  public slots:
    void FormShow();
    // A row's check box was set or cleared.
    void ListView1Check(int row);
    // A click on a row away from its check box; -1: outside the rows.
    void ListView1Click(int row);
    void DateTimePicker1Change();
    void Button1Click();
    void Button2Click();
    void Button3Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class DueList;
    void selectRow(int row);
    void placeEditor(bool emptied);
    void realign();

    Session& session_;
    DueList* list_;
    int tickedByClick_ = -1;  // the row whose box the click now ending has set or cleared
};
