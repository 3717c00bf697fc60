#pragma once

#include <QString>
#include <memory>

#include "platform/report/report.h"

class Session;

// "挂帐凭证": the voucher of a rental returned on account, printed from the rental row as stored and the
// party it names.
namespace money {

class OnAccountVoucher {
  public:
    static const QString kFormName;  // "挂帐凭证"

    static report::FormLayout layout();
    // The filled voucher of the contract; nullptr when there is no such rental. Throws db::DbError.
    // 拖欠租金 is what is still owed: 租金总计 less what was received and less the deposit held ("0.0").
    static std::unique_ptr<report::FixedForm> build(Session& session, const QString& contract);
};

}  // namespace money
