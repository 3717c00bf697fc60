/*
 * Turns a register table description into a read-only list configuration, shared by every detail
 * query alias.
 */
#include "fleet/registerfinddlg.h"

ListScreenConfig RegisterFindList::config(const fleet::RegisterTable& table) {
    ListScreenConfig c;
    c.caption = table.findCaption;
    c.showSql = table.listSql;
    // "显示全部" and the first showing both run the same list query.
    c.showAllSql = table.listSql;
    c.queryTables = table.table;
    c.queryFields = table.key;
    c.exportTitle = table.exportTitle;
    c.testEmptyBeforeExport = true;
    c.editing = false;
    c.bandCaption = table.bandCaption;
    c.columns = table.columns;
    // The footer is copied only when the table asks for it in its find list. Otherwise the
    // configuration keeps its default.
    if (table.findFooter) c.footer = table.footer;
    c.reportTitle = table.reportTitle;
    return c;
}

RegisterFindList::RegisterFindList(Session& session, const fleet::RegisterTable& table, QWidget* parent)
    : ListScreen(session, config(table), parent) {}
