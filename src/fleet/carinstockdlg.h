#pragma once

#include <QPixmap>
#include <QString>

#include "data/listscreen.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

// "车辆入库": the vehicle list with the picture of the current vehicle, a tree narrowing the list by type,
// model name or colour, the record editor for adding and modifying vehicles, and the status check
// "校验状态" that frees vehicles no open rental or reservation names any more. A vehicle is modified or
// deleted only while it is "待租".
class CommandRegistry;

class Tfrmcarinstock : public ListScreen {
    Q_OBJECT
  public:
    static const QString kListSql;  // "select * from [车辆档案] order by [车辆编号]"

    explicit Tfrmcarinstock(Session& session, QWidget* parent = nullptr);
    ~Tfrmcarinstock() override;

    static ListScreenConfig config();

    // True when a plate list (plates each followed by "/", or one plate alone) names the plate as a whole
    // plate; "京A12/" does not name "京A1". Plates compare trimmed and without regard to letter case.
    static bool plateListNames(const QString& plates, const QString& plate);

    QLabel* Image1;             // the picture of the current vehicle
    QTreeWidget* TreeView1;     // 所有车辆 / 车辆类型 / 车辆名称 / 车辆颜色
    QPushButton* checkButton;   // "校验状态"
    QPushButton* damageButton;  // "损伤记录": the current vehicle's damage and handover sheets
    // The commands the screen opens others through; without them "损伤记录" is disabled.
    void setCommands(CommandRegistry* commands);
    // Opened on a vehicle (another screen's plate): the list shows that vehicle; 显示全部 shows them all.
    void applyPreset(const ScreenPreset& preset) override;
    // The picture file shown, empty when the box is hidden.
    const QString& picturePath() const { return picturePath_; }

  public slots:
    // The list as the base shows it, then the tree rebuilt from the lookup lists.
    void FormShow();
    void TreeView1Click(QTreeWidgetItem* item);
    void CheckStatusClick();
    void DamageRecordClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void addRecord() override;
    void modifyRecord() override;
    bool canDelete() override;
    void listOpened() override;

  private:
    CommandRegistry* commands_ = nullptr;
    void rebuildTree();
    void showPicture();
    // Scales the picture into the box above the tree.
    void fitPicture();
    // Frees the listed vehicles whose status no rental or reservation supports; returns the number freed.
    int checkStatuses();

    QString picturePath_;
    QPixmap picture_;
    QVBoxLayout* pictureColumn_ = nullptr;  // the picture above the tree
};
