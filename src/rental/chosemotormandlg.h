#pragma once

#include <QString>
#include <QWidget>

class PickerCaller;
class QPushButton;
class QTreeWidget;
class Session;

// The driver list "选择司机": a small borderless window, on top, beside the caller's driver button, with one
// check box per driver. It belongs to its caller (the caller's child window) and closes with it; the caller
// keeps its driver button disabled while the list is open.
class Tfrmchosemotorman : public QWidget {
    Q_OBJECT
  public:
    // parent is the caller's form; the window deletes itself when closed.
    Tfrmchosemotorman(Session& session, PickerCaller& caller, QWidget* parent);

    // Moves the window beside the caller's button: the form's top + the button's top + 25, the form's left
    // + the button's right edge + 5.
    void placeBeside(const QWidget* button);

    QTreeWidget* list;          // one checkable row per driver (姓名)
    QPushButton* okButton;      // "确定保存"
    QPushButton* cancelButton;  // "取消退出"

  public slots:
    void FormShow();
    void OkClick();
    void CancelClick();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    Session& session_;
    PickerCaller& caller_;
};
