#pragma once

#include "data/listscreen.h"

class Session;

// The driver list "司机管理": the list-screen commands over 司机档案 with the driver editor. Drivers are
// deleted without looking at rentals (rentals keep the name).
class Tfrmmotorman : public ListScreen {
    Q_OBJECT
  public:
    explicit Tfrmmotorman(Session& session, QWidget* parent = nullptr);

  protected:
    void addRecord() override;
    void modifyRecord() override;

  private:
    static ListScreenConfig makeConfig();
};
