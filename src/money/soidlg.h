#pragma once

#include <QDialog>
#include <functional>

class PresetGrid;
class QLabel;
class Session;

// "预制收支备注信息": the preset remarks of extra income and expense (收支预制) edited in place. Closing
// keeps what was typed (an empty row is not stored) and the entry screen fills its remark list again.
class Tfrmsoi : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmsoi(Session& session, QWidget* parent = nullptr);

    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    PresetGrid* DBGrid1;
    QLabel* hintLabel;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

  private:
    std::function<void()> onClose_;
};
