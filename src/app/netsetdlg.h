#pragma once

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class Session;

// The database configuration dialog (caption "数据库配制："), opened by start-up on a first run or when the
// database cannot be opened. It writes the database settings, creates the server database from the backup
// that comes with the program, and ends the program so that the next start uses the new settings. Every way
// out ends the program; the window-close box (and Esc) acts as "取消(&C)".
class Tnetsetdlg : public QDialog {
    Q_OBJECT
  public:
    explicit Tnetsetdlg(Session& session, QWidget* parent = nullptr);
    ~Tnetsetdlg() override;

    // 0, 1 or 2: the page shown.
    int currentPage() const;

    // Page 1: database kind.
    QGroupBox* GroupBox1;
    QRadioButton* RadioButton1;  // "MS_ACCESS-----单机版"
    QRadioButton* RadioButton2;  // "MS_SQL------单机版/网络版"
    QPushButton* BitBtn1;        // "完成(&F)" or "下一步(&N)"
    QPushButton* BitBtn2;        // "取消(&C)"

    // Page 2: server and security.
    QGroupBox* GroupBox2;
    QComboBox* ComboBox1;        // server name
    QRadioButton* RadioButton3;  // "系统集成安全设置"
    QRadioButton* RadioButton4;  // "使用用户名与密码"
    QLineEdit* Edit1;            // user name
    QLineEdit* Edit2;            // password
    QLabel* StatusBar1;
    QPushButton* BitBtn3;  // "上一步(&P)"
    QPushButton* BitBtn4;  // "下一步(&N)", the default button
    QPushButton* BitBtn5;  // "取消(&C)"

    // Page 3: edition.
    QGroupBox* GroupBox3;
    QRadioButton* RadioButton5;  // "单机版"
    QRadioButton* RadioButton6;  // "网络版(服务器端)"
    QRadioButton* RadioButton7;  // "网络版(客户端)"
    QLabel* StatusBar2;
    QPushButton* BitBtn6;  // "上一步(&P)"
    QPushButton* BitBtn7;  // "完成(&F)"
    QPushButton* BitBtn8;  // "取消(&C)"

  public Q_SLOTS:
    void RadioButton1Click();
    void BitBtn1Click();
    void CancelClick();  // "取消(&C)" of every page
    void SecurityModeClick();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn6Click();
    void BitBtn7Click();

    // The window-close box and Esc.
    void reject() override;

  private:
    void showPage(int page);
    // Runs a settings write; a failure is reported and gives false.
    template <typename Write>
    bool writeSettings(Write&& write);

    Session& session_;
    QStackedWidget* pages_;
    bool leaving_ = false;  // a way out has been taken
};
