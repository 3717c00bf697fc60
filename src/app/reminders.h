#pragma once

#include <QString>

class QDialog;
class QWidget;
class Session;
class TfrmMain;

// The two reminders of the desk: rentals overdue for return and still unsettled (WARN/SRD days or more
// before today), and vehicles whose next inspection lies within WARN/STD days from today.
class Reminders {
  public:
    explicit Reminders(Session& session) : session_(session) {}

    // "[还车时间]<=" the limit day " and [状态]=" "未结算": the overdue rentals. The limit day is today −
    // WARN/SRD days (a missing setting, -1, gives tomorrow). A rental due at 00:00 on the limit day is
    // overdue, one due later that day is not.
    static QString overdueCondition(Session& session);
    // "select * from [车辆出租] where " the condition: the list.
    static QString overdueSql(Session& session);
    // The checks ask only whether there is a row: "select top 1 * from ..." with the lists' conditions.
    static QString leaseCheckSql(Session& session);
    static QString inspectionCheckSql(Session& session);

    // True when a rental is overdue; otherwise "暂无租赁到期的记录！" and false.
    bool CheckLeaseExpiry();
    // True when a vehicle is due for inspection; otherwise "暂无即将验车的车辆！" and false.
    bool CheckInspectionDue();

    // The main window became active: the reminders switched on (WARN/SRW, WARN/STW) run their checks and
    // show their screens, each with the choice "今日不再提醒", which silences them until the next day.
    void activate(QWidget* parent);
    static const QString kSilenceText;
    // True when "今日不再提醒" was chosen today on this workstation.
    bool silencedToday();

  private:
    void remind(QDialog& screen);
    bool any(const QString& sql, const QString& noneText);
    bool setting(const QString& key);

    Session& session_;
};

// Registers the reminder screens and checks with the main window and runs the reminders on its
// activation.
void installReminders(TfrmMain& main, Session& session);
