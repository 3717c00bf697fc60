#pragma once

#include <QImage>
#include <optional>
#include <vector>

#include "platform/report/report.h"
#include "rental/handover.h"

class Session;

namespace rental {

// What the printed handover sheet shows besides the sheet itself.
struct HandoverPrintData {
    HandoverSheet sheet;
    std::optional<HandoverSheet> outSheet;        // at return: the rent-out sheet printed beside it
    QString customer;                             // name and number of the rental's party
    QString vehicle;                              // plate, type and model
    std::vector<std::vector<QImage>> thumbnails;  // per mark of the sheet, its photos
};

// Reads the party, the vehicle, the rent-out sheet (for a return sheet) and the photo thumbnails.
HandoverPrintData handoverPrintData(Session& session, const HandoverSheet& sheet);

// "车辆交验单": one A4 page per vehicle with the contract, customer, vehicle, time, odometer, fuel gauge,
// checklist, the drawing with its numbered marks and their list, photo thumbnails, notes and both
// signatures; a return sheet puts the rent-out state beside the return state and marks the new damage.
class HandoverDocument : public report::Document {
  public:
    explicit HandoverDocument(std::vector<HandoverPrintData> sheets);

    Kind kind() const override { return Kind::Form; }
    QString name() const override { return QStringLiteral("车辆交验单"); }
    const std::vector<HandoverPrintData>& sheets() const { return sheets_; }

  protected:
    int paginate(QPainter& painter, const Page& page) const override;
    void paintPage(QPainter& painter, const Page& page, int index, int count) const override;

  private:
    std::vector<HandoverPrintData> sheets_;
};

}  // namespace rental
