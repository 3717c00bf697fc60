/*
 * Sets up the cancelled-reservation list. reservationConfig supplies the shared reservation layout
 * for the table named by kCancelled, and this screen adds the deletion texts and the report title.
 * The constructor hides adding and modifying, so only deletion remains.
 */
#include "reports/bleasecancelfinddlg.h"

#include <QPushButton>

namespace {

const QString kCancelled = QStringLiteral("预租撤消");

}  // namespace

ListScreenConfig Tfrmbleasecancelfind::config() {
    ListScreenConfig c = reservationConfig(kCancelled, QStringLiteral("预租撤消查询"),
                                           QStringLiteral("预租撤消记录明细"), "撤消日期");
    // After a deletion, the list is reloaded with this statement, sorted by contract number.
    c.afterDeleteSql = QStringLiteral("select * from [预租撤消] order by [合同号]");
    c.deleteEmptyText = QStringLiteral("数据为空，没有可以删除的数据！");
    // An empty table on deletion is reported as a warning, not an error.
    c.deleteEmptyIsWarning = true;
    c.deleteQuestion = QStringLiteral("确信要删除次条数据？");
    c.reportTitle = QStringLiteral("预租撤消明细");
    return c;
}

Tfrmbleasecancelfind::Tfrmbleasecancelfind(Session& session, QWidget* parent)
    : RentalQueryScreen(session, config(), kCancelled, reservationRecord("撤消日期"), parent) {
    addButton->hide();
    modifyButton->hide();
}

Tfrmbleasecancelfind::~Tfrmbleasecancelfind() = default;
