#include "fleet/registerfinddlg.h"

ListScreenConfig RegisterFindList::config(const fleet::RegisterTable& table) {
    ListScreenConfig c;
    c.caption = table.findCaption;
    c.showSql = table.listSql;
    c.showAllSql = table.listSql;
    c.queryTables = table.table;
    c.queryFields = table.key;
    c.exportTitle = table.exportTitle;
    c.testEmptyBeforeExport = true;
    c.editing = false;
    c.bandCaption = table.bandCaption;
    c.columns = table.columns;
    if (table.findFooter) c.footer = table.footer;
    c.reportTitle = table.reportTitle;
    return c;
}

RegisterFindList::RegisterFindList(Session& session, const fleet::RegisterTable& table, QWidget* parent)
    : ListScreen(session, config(table), parent) {
    resize(980, 600);
}

Tfrmoilfind::Tfrmoilfind(Session& session, QWidget* parent)
    : RegisterFindList(session, fleet::fuelRegister(), parent) {}

Tfrmbaoyangfind::Tfrmbaoyangfind(Session& session, QWidget* parent)
    : RegisterFindList(session, fleet::servicingRegister(), parent) {}

Tfrmmaintainfind::Tfrmmaintainfind(Session& session, QWidget* parent)
    : RegisterFindList(session, fleet::repairRegister(), parent) {}

Tfrmpeccancyfind::Tfrmpeccancyfind(Session& session, QWidget* parent)
    : RegisterFindList(session, fleet::violationRegister(), parent) {}

Tfrmaccidentfind::Tfrmaccidentfind(Session& session, QWidget* parent)
    : RegisterFindList(session, fleet::accidentRegister(), parent) {}
