#pragma once

#include <QDialog>
#include <memory>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QTableWidget;
class QToolButton;
class Session;
namespace db {
class Dataset;
}

// Operator administration (caption "管理员设置"): the operators of 管理员 and their nine permission flags.
// A password is set when an operator is added and may be replaced on a modification; it is never read back.
class Tfrmuser : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmuser(Session& session, QWidget* parent = nullptr);
    ~Tfrmuser() override;

    // The permission items, index 0 to 8; item i stands for the column of the same name.
    static const QStringList& permissionNames();

    db::Dataset& dataset() { return *ADOQuery1; }

    QGroupBox* GroupBox1;        // "管理员设置"
    QLineEdit* Edit1;            // "管 理 员"
    QLineEdit* Edit2;            // "登陆口令"
    QLineEdit* Edit3;            // "确认口令"
    QTableWidget* DBGrid1;       // 名称 (类型 hidden; the passwords are never read)
    QListWidget* CheckListBox1;  // "权限类别"
    QToolButton* ToolButton1;    // "添加"
    QToolButton* ToolButton2;    // "修改"
    QToolButton* ToolButton3;    // "删除"
    QToolButton* ToolButton4;    // "保存"
    QToolButton* ToolButton5;    // "取消"
    QToolButton* ToolButton6;    // "退出"

    // Browse mode (true) or edit mode (false).
    void controlflag(bool browse);
    bool browsing() const { return browsing_; }

  public Q_SLOTS:
    void FormShow();
    void DBGrid1CellClick(int row);
    void ToolButton1Click();  // 添加
    void ToolButton2Click();  // 修改
    void ToolButton3Click();  // 删除
    void ToolButton4Click();  // 保存
    void ToolButton5Click();  // 取消
    void ToolButton6Click();  // 退出

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fillGrid();
    void showRow();
    void clearInputs();
    void setChecks(bool checked);
    // True when the current row is the only operator holding 系统管理 (as stored).
    bool isLastSystemAdministrator();
    void reopen();
    void insertOperator(const QString& name, const QString& password);

    Session& session_;
    std::unique_ptr<db::Dataset> ADOQuery1;
    bool browsing_ = true;
    bool adding_ = false;  // the mode marker: addition or modification
};
