#pragma once

#include <QFrame>
#include <QString>

#include "reports/todayboard.h"

class CommandRegistry;
class QLabel;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class Session;

// The centre of the main window: the counter's day (reports::TodayBoard) in five panels over the background
// picture. A line opens its screen through the command map, so the operator's rights apply: a return due
// opens 还车结算 on its contract, a reservation starting today opens 车辆出租 on it, a vehicle due opens its
// record, today's money opens 今日账目. The board reads again, after the window has painted, whenever it is
// asked to (the window active again, a command finished); a read that fails shows its message on the board
// and never stops the counter.
class TodayBoardView : public QFrame {
    Q_OBJECT
  public:
    TodayBoardView(Session& session, CommandRegistry& commands, QWidget* parent = nullptr);

    // Reads the board once the events waiting now have been handled; several requests make one read.
    void scheduleRefresh();
    // Reads the board now. False (the message shown on the board) when the database refused.
    bool refresh();

    const reports::TodayBoard& board() const { return board_; }

    // The panels' lists, for the operator's keys and the tests: returns, reservations, free vehicles,
    // vehicles due, money.
    QTreeWidget* returnsList;
    QTreeWidget* reservationsList;
    QTreeWidget* freeList;
    QTreeWidget* dueList;
    QTreeWidget* moneyList;
    QLabel* stateLabel;  // when the board was read, or why it could not be

    // Opens the screen of a line (as a double-click or Enter on it does). False when the command did not run.
    bool openLine(QTreeWidgetItem* item);

  private:
    QTreeWidget* addPanel(class QGridLayout* grid, int row, int column, const QString& title,
                          const QStringList& headers);
    void fill(const reports::TodayBoard& board);

    Session& session_;
    CommandRegistry& commands_;
    QTimer* refreshTimer_;
    reports::TodayBoard board_;
};
