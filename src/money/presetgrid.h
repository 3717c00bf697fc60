#pragma once

#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <memory>

class Session;

namespace db {
class Dataset;
}

// The rows of a one-column table of presets (remarks, deduction reasons), edited in place: Down on the last
// row appends a row, Del deletes the current row, a click edits a cell. An edited or new row is pending
// until it is posted (by moving to another row or by post()) or cancelled. An empty row is never stored: a
// new row left empty is dropped, a row emptied is deleted.
class PresetGrid : public QTableWidget {
    Q_OBJECT
  public:
    PresetGrid(Session& session, const QString& table, const QString& column, const QString& title,
               QWidget* parent = nullptr);
    ~PresetGrid() override;

    // Reads the rows again ("select * from  <table>"), dropping anything pending.
    void reload();
    // Posts the pending row. False (the operator told) when the database refused it.
    bool post();
    // Drops the pending change or new row.
    void cancelPending();
    bool hasPending() const;
    // The texts of the rows as shown.
    QStringList values() const;

    // Down on the last row, Del.
    void appendRow();
    void deleteCurrentRow();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void cellEdited(QTableWidgetItem* item);
    void showRows();

    Session& session_;
    QString table_;
    QString column_;
    std::unique_ptr<db::Dataset> data_;
    bool filling_ = false;
};
