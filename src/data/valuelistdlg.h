#pragma once

#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace db {
class Connection;
class Dataset;
}  // namespace db
namespace ui {
class MessageService;
}

// "可选条件-<column>": the distinct non-empty values of a column, narrowed by a filter, from which the
// operator picks a condition value for the query dialog.
class Tfrmvaluelist : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmvaluelist(ui::MessageService& messages, QWidget* parent = nullptr);
    ~Tfrmvaluelist() override;

    // column is the column expression without its alias; title the grid's column title (the column's display
    // name). The database kind is read from dateDelim: "#" is Access, anything else SQL Server.
    void setSource(db::Connection* connection, const QString& tables, const QString& column,
                   const QString& join, const QString& strDelim, const QString& dateDelim,
                   const QString& title = QString());

    QLineEdit* Edit1;       // "过滤:"
    QPushButton* BitBtn1;   // "选择"
    QPushButton* BitBtn2;   // "取消"
    QTableWidget* DBGrid1;  // the values
    db::Dataset& query() { return *query_; }

    // The value picked by "选择" or a double click; nothing when the dialog was left without one.
    const std::optional<QString>& chosen() const { return chosen_; }
    // The value query for the current filter text.
    QString valueSql() const;

  public slots:
    void FormShow();
    void Edit1Change();
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();
    void BitBtn1Click();
    void BitBtn2Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void fillGrid();
    QString nullSafeColumn() const;

    ui::MessageService& messages_;
    std::unique_ptr<db::Dataset> query_;
    QString tables_;
    QString column_;
    QString join_;
    QString strDelim_ = QStringLiteral("\"");
    QString dateDelim_ = QStringLiteral("#");
    QString title_;
    std::optional<QString> chosen_;
    int sortColumn_ = -1;
    bool sortAscending_ = false;
};
