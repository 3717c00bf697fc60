#pragma once

#include <QString>
#include <vector>

#include "platform/ui/grid.h"

namespace fleet {

// One register of the fleet's running costs and incidents: its table, the grid its entry screen and its
// detail list both show, and the detail list's own texts.
struct RegisterTable {
    QString table;  // 加油登记, 车辆保养, ...
    QString key;    // 登记编号
    QString listSql;
    QString bandCaption;
    std::vector<ui::GridColumn> columns;
    std::vector<ui::FooterItem> footer;
    QString findCaption;  // the detail list: caption, export title, report title
    QString exportTitle;
    QString reportTitle;
    bool findFooter = true;  // the detail list shows the footer too
};

const RegisterTable& fuelRegister();       // 加油登记
const RegisterTable& servicingRegister();  // 车辆保养
const RegisterTable& repairRegister();     // 维修登记
const RegisterTable& violationRegister();  // 违章登记
const RegisterTable& accidentRegister();   // 事故登记

}  // namespace fleet
