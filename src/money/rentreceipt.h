#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "platform/report/report.h"

class Session;

// The rent receipt every screen that takes money for a rental prints: one receipt on the sheet, or two when
// a violation deposit was taken with the rent (the second half, its frame and the line between the halves
// are hidden otherwise).
namespace money {

// What one receipt says: the contract, the plate list of the rental and the amount, as text. item follows
// the plates on the 交来 line ("租金", or "违章押金" for a deposit).
struct ReceiptPart {
    QString contract;
    QString plates;
    QString amount;
    QString item = QStringLiteral("租金");
    QString detail;  // a line under 交来 (the handover charges in the rent); empty: none
};

class RentReceipt {
  public:
    static const QString kFormName;      // "租金收据"
    static const QString kDepositGroup;  // the group of the second half
    static const QString kBadAmountText;

    // The layout of the sheet. Field names of the first receipt: 年, 月, 日, 编号, 交来, 明细, 金额, 大写,
    // 小写, 收款人; the second receipt's carry a "2" (交来2, ...).
    static report::FormLayout layout();

    // The filled sheet, dated today, with the operator as 收款人. An amount that is not a plain number of at
    // least zero is refused: the operator is told (kBadAmountText) and nothing is returned.
    static std::unique_ptr<report::FixedForm> build(Session& session, const ReceiptPart& rent,
                                                    const std::optional<ReceiptPart>& deposit = std::nullopt);
    // Builds the sheet and shows it in the print preview. False when an amount was refused.
    static bool print(Session& session, const ReceiptPart& rent,
                      const std::optional<ReceiptPart>& deposit = std::nullopt);
};

}  // namespace money
