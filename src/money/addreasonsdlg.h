#pragma once

#include <QDialog>
#include <functional>

class PresetGrid;
class QLabel;
class QPushButton;
class Session;

// "编辑": the deduction reasons (违章) edited in place. "编辑完成" posts what is pending; closing in any
// other way drops it. Either way the processing dialog's reason box is filled again.
class Tfrmaddreasons : public QDialog {
    Q_OBJECT
  public:
    explicit Tfrmaddreasons(Session& session, QWidget* parent = nullptr);

    // Called whenever the grid closes (the processing dialog refills its reason box).
    void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }

    PresetGrid* DBGrid1;
    QLabel* hintLabel;
    QPushButton* BitBtn1;  // 编辑完成
    QPushButton* BitBtn2;  // 取消

  public slots:
    void BitBtn1Click();

  protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

  private:
    std::function<void()> onClose_;
};
