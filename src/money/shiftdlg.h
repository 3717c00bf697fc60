#pragma once

#include <QDialog>
#include <optional>

#include "money/shifts.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class Session;

// 开班交班: the shift of this workstation's cash drawer. Open: the float in the drawer (proposed: the cash
// the last shift counted). Close: the cash counted; the handover sheet is shown and printed. Every operator
// who takes money may open and close; a closed shift stays closed.
class Tfrmshift : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmshift(Session& session, QWidget* parent = nullptr);

    QLabel* stateLabel;        // the open shift, or none
    QLineEdit* floatEdit;      // 备用金
    QLineEdit* countedEdit;    // 实点现金
    QTreeWidget* sheetList;    // the shift's journal by kind and by method
    QLabel* cashLabel;         // 应有现金 / 实点现金 / 差额
    QPushButton* openButton;   // 开班
    QPushButton* closeButton;  // 交班
    QPushButton* printButton;  // 打印交班单
    QPushButton* exitButton;   // 退出

  public slots:
    void FormShow();
    void OpenClick();
    void CloseClick();
    void PrintClick();

  private:
    void show(const money::ShiftSheet& sheet);
    Session& session_;
    std::optional<money::ShiftSheet> sheet_;
};
