#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

#include "platform/db/dataset.h"

class QLineEdit;
class QPushButton;
class QTabWidget;
class Session;

namespace ui {
class Grid;
}

// "车辆基本设置": the four lookup lists of the vehicle records (types, model names, colours, fuel kinds), one
// tab each with a text box bound to the list's value column and a one-column grid. All commands act on the
// list of the active tab. While a row is being added or modified the other tabs are locked, so a pending row
// is always saved or discarded on the tab where it was begun.
class Tfrmcarcolor : public QDialog {
    Q_OBJECT
  public:
    enum class Mode { Browse, Edit };

    Tfrmcarcolor(Session& session, QWidget* parent = nullptr);
    ~Tfrmcarcolor() override;

    // One tab: its table, value column, query, text box and grid.
    struct List {
        QString table;
        QString column;
        std::unique_ptr<db::Dataset> query;  // ADOQuery1..4
        QLineEdit* edit = nullptr;           // DBEdit1..4
        ui::Grid* grid = nullptr;            // cxGrid1..4
    };
    static constexpr int kLists = 6;

    QTabWidget* PageControl1;
    QPushButton* ToolButton1;  // "添加"
    QPushButton* ToolButton2;  // "修改"
    QPushButton* ToolButton3;  // "删除"
    QPushButton* ToolButton4;  // "保存"
    QPushButton* ToolButton5;  // "取消"
    QPushButton* ToolButton6;  // "退出"

    List& list(int index) { return lists_[static_cast<size_t>(index)]; }
    List& active() { return list(activeIndex()); }
    int activeIndex() const;
    Mode mode() const { return mode_; }

    // Browse: "添加", "修改", "删除", the grids and the tabs enabled, "保存", "取消" and the text boxes
    // disabled. Edit: the reverse, and only the active tab can be chosen.
    void controlflag(Mode mode);

  public slots:
    void FormShow();
    void PageControl1Change(int index);
    void ToolButton1Click();  // 添加
    void ToolButton2Click();  // 修改
    void ToolButton3Click();  // 删除
    void ToolButton4Click();  // 保存
    void ToolButton5Click();  // 取消
    void ToolButton6Click();  // 退出

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    bool openList(List& l, const QString& sql);
    void showCurrent(List& l);
    void discardPending();

    Session& session_;
    std::array<List, kLists> lists_;
    Mode mode_ = Mode::Browse;
    int editing_ = -1;  // the tab whose row is pending in edit mode
};
