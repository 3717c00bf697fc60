#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class Session;

// True when typed, exactly as typed, is the logged-in operator's password (OperatorRow.密码).
bool operatorPasswordMatches(Session& session, const QString& typed);

// The pause window (caption "挂起离开"): the operator's password locks the program until it is given again in
// the lock window.
class TfrmPause : public QDialog {
    Q_OBJECT
  public:
    explicit TfrmPause(Session& session, QWidget* parent = nullptr);
    ~TfrmPause() override;

    QLabel* Label1;        // "口    令"
    QLineEdit* Edit1;      // the password, masked
    QPushButton* BitBtn1;  // "挂起"
    QPushButton* BitBtn2;  // "取消"

  public Q_SLOTS:
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();

  protected:
    void showEvent(QShowEvent* event) override;
    // Enter anywhere moves the focus to "挂起"; on "挂起" it presses it.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    Session& session_;
};

// "离开挂起": shows the pause window modally.
void runPause(Session& session, QWidget* parent = nullptr);
