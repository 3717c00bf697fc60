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

// The detail list of one register.
template <const fleet::RegisterTable& (*Register)()>
class RegisterFind final : public RegisterFindList {
  public:
    explicit RegisterFind(Session& session, QWidget* parent = nullptr)
        : RegisterFindList(session, Register(), parent) {}
};

using Tfrmoilfind = RegisterFind<&fleet::fuelRegister>;            // "加油明细查询"
using Tfrmbaoyangfind = RegisterFind<&fleet::servicingRegister>;   // "保养明细查询"
using Tfrmmaintainfind = RegisterFind<&fleet::repairRegister>;     // "维修明细查询"
using Tfrmpeccancyfind = RegisterFind<&fleet::violationRegister>;  // "违章明细查询"
using Tfrmaccidentfind = RegisterFind<&fleet::accidentRegister>;   // "事故明细查询"
