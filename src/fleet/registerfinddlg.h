#pragma once

#include "data/listscreen.h"
#include "fleet/registertables.h"

// The read-only detail list of a fleet register: its grid, "查找" over the table (the key left out),
// "显示全部", "EXCEL" (an empty list is refused with a warning), "打印" and "退出".
class RegisterFindList : public ListScreen {
    Q_OBJECT
  public:
    RegisterFindList(Session& session, const fleet::RegisterTable& table, QWidget* parent = nullptr);
    static ListScreenConfig config(const fleet::RegisterTable& table);
};

// "加油明细查询"
class Tfrmoilfind : public RegisterFindList {
    Q_OBJECT
  public:
    explicit Tfrmoilfind(Session& session, QWidget* parent = nullptr);
};

// "保养明细查询"
class Tfrmbaoyangfind : public RegisterFindList {
    Q_OBJECT
  public:
    explicit Tfrmbaoyangfind(Session& session, QWidget* parent = nullptr);
};

// "维修明细查询"
class Tfrmmaintainfind : public RegisterFindList {
    Q_OBJECT
  public:
    explicit Tfrmmaintainfind(Session& session, QWidget* parent = nullptr);
};

// "违章明细查询"
class Tfrmpeccancyfind : public RegisterFindList {
    Q_OBJECT
  public:
    explicit Tfrmpeccancyfind(Session& session, QWidget* parent = nullptr);
};

// "事故明细查询"
class Tfrmaccidentfind : public RegisterFindList {
    Q_OBJECT
  public:
    explicit Tfrmaccidentfind(Session& session, QWidget* parent = nullptr);
};
