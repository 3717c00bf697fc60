#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "data/commandregistry.h"
#include "data/rights.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "platform/ui/grid.h"

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class QWidget;
class Session;

// What makes one record list screen: its caption, its list SQL, the query dialog's settings, the export
// title, the grid and the printed list.
struct ListScreenConfig {
    QString caption;
    QString showSql;  // opened when the screen is shown
    QString
        showAllSql;  // set by "显示全部"/"刷新" and by a reread after deleting; empty: reopen the current SQL
    QString showAllCaption = QStringLiteral("显示全部");  // or "刷新"
    QString afterDeleteSql;  // the reread after a deletion; empty: as "显示全部"

    // Query dialog ("查找"): mode 0: the table and the fields left out of the choice; mode 1: the tables, the
    // select list and the join condition.
    QString queryTables;
    QString queryFields;
    int queryMode = 0;
    QString queryJoin;

    QString exportTitle;
    bool testEmptyBeforeExport =
        false;  // refuse an empty list with a warning instead of the exporter's error

    // Editing commands: shown unless the screen is read-only; "修改"/"删除" follow AllowModifyDelete when
    // gated.
    bool editing = true;
    QString addCaption = QStringLiteral("添加");
    bool gateModify = true;
    bool gateDelete = true;
    // The menu right that adding, modifying and deleting need (data/rights.h); empty: the right of
    // queryTables.
    QString right;

    // Texts of the shared checks.
    QString modifyEmptyText = QStringLiteral("数据为空，没有可以修改的对象！");
    bool modifyEmptyIsWarning = false;  // the box of modifyEmptyText: an error unless set
    QString deleteEmptyText = QStringLiteral("数据为空，没有可以删除的对象！");
    bool deleteEmptyIsWarning = false;  // the box of deleteEmptyText: an error unless set
    QString deleteQuestion = QStringLiteral("您确信要删除此条纪录吗？");
    QString exportEmptyText = QStringLiteral("数据为空，没有可以导出的数据！");

    // Grid.
    QString bandCaption;
    std::vector<ui::GridColumn> columns;  // empty: every field of the query
    std::vector<ui::FooterItem> footer;

    // Printed list ("打印"): title, page footer, and either table columns (empty: the grid's visible columns)
    // or labelled values per record.
    QString reportTitle;
    QString reportDateLabel = QStringLiteral("打印日期：");
    QString reportFooter = QStringLiteral("第%1页");
    std::vector<report::Column> reportColumns;
    std::vector<report::LabelledValue> reportRecord;
    QString reportPictureField;
    QString reportPictureLabel;
};

// The shape every record list screen shares: a grid over one query of a table and the toolbar "添加", "修改",
// "删除" (management screens), then "查找", "显示全部"/"刷新", "EXCEL", "打印", "退出". A double click acts
// as "修改" while that command is enabled. A concrete screen is a configuration of this base and the hooks
// for its editing commands; screen-specific buttons go into the toolbar with insertButton().
class ListScreen : public QDialog, public PresetScreen {
    Q_OBJECT
  public:
    ListScreen(Session& session, ListScreenConfig config, QWidget* parent = nullptr);
    ~ListScreen() override;

    Session& session() const { return session_; }
    const ListScreenConfig& config() const { return config_; }
    // The screen's query (ADOQuery1 of the screens): the grid, the export and the report use it.
    db::Dataset& query() { return *query_; }
    ui::Grid* grid() const { return grid_; }

    // Read-only variant: the editing buttons are hidden.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }

    // What a command of the main window sets, in one place for every list screen: the caption, the period
    // word, the list query, and the buttons and groups a read-only variant hides. Hiding "修改" also ends the
    // double click's editing; hiding all of "添加", "修改" and "删除" makes the screen read-only.
    void applyPreset(const ScreenPreset& preset) override;
    // The period word the command named ("今日账目", "本周租赁排名", ...); empty when none.
    const QString& period() const { return period_; }
    // The toolbar button with this caption, blanks around it aside (nullptr when there is none).
    QPushButton* toolbarButton(const QString& caption) const;
    // Adds a screen-specific button before `before` (nullptr: after the editing buttons, before "查找").
    QPushButton* insertButton(const QString& caption, QPushButton* before = nullptr);

    QPushButton* addButton;
    QPushButton* modifyButton;
    QPushButton* deleteButton;
    QPushButton* findButton;
    QPushButton* showAllButton;
    QPushButton* excelButton;
    QPushButton* printButton;
    QPushButton* exitButton;

    // Reopens the query with sql (closing it first); a failure is reported.
    bool reopen(const QString& sql);
    // Reopens with the list SQL ("显示全部"/"刷新"), forgetting a filter.
    void refreshList();

  public slots:
    void FormShow();
    void AddClick();
    void ModifyClick();
    void DeleteClick();
    void FindClick();
    void ShowAllClick();
    void ExcelClick();
    void PrintClick();
    void ExitClick();
    void GridDblClick();

  protected:
    void showEvent(QShowEvent* event) override;

    // Hooks of the concrete screens.
    // "添加": open the record form in append mode.
    virtual void addRecord() {}
    // "修改" on a non-empty list: open the record form over the current row.
    virtual void modifyRecord() {}
    // Screen-specific guards of "删除", checked before the question; false stops (after the screen's
    // message).
    virtual bool canDelete() { return true; }
    // Deletes the current row. The base deletes it from its table; the list is reread afterwards.
    virtual void deleteRecord();
    // The printed list over the current rows.
    virtual std::unique_ptr<report::ListReport> buildReport();
    // After the list was (re)opened.
    virtual void listOpened() {}
    // A screen's own part of a preset (after the base applied its part).
    virtual void presetApplied(const ScreenPreset& preset) { (void)preset; }

    // Runs action; a database or export failure is shown as the general error report shows it.
    bool guarded(const std::function<void()>& action);

    // The operator's right to action on this screen's records, checked by the handlers themselves whatever
    // called them; false after the refusal was shown.
    bool permits(rights::Action action);

  private:
    void applyPermissions();

    Session& session_;
    ListScreenConfig config_;
    std::unique_ptr<db::Dataset> query_;
    ui::Grid* grid_;
    QHBoxLayout* toolbar_;
    bool readOnly_ = false;
    QString period_;
};
