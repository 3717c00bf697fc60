/*
 * Builds the printed handover sheet and paints it. handoverPrintData reads from the database what
 * the page shows besides the sheet: the rental's customer, the vehicle's type and model, the
 * rent-out sheet when the sheet is a return, and the photo images of each mark. HandoverDocument
 * holds one such record per page. paintPage lays each page out from top to bottom with a running y
 * in millimetres, through PagePainter, which maps millimetre rectangles onto the printable area in
 * device pixels. Images are drawn straight onto the same QPainter. The signatures sit at a fixed
 * foot, whatever the height of the content above them.
 */
#include "rental/handoverprint.h"

#include <QPainter>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/db/dataset.h"
#include "platform/ui/sheetwidgets.h"
#include "rental/rentalrecords.h"
#include "rental/vehicledrawing.h"

namespace rental {

namespace {

// Text drawn in a rectangle given in millimetres from the page's printable corner.
class PagePainter {
  public:
    // area: the printable rectangle in device pixels; pxPerMm: device pixels per millimetre.
    PagePainter(QPainter& painter, const QRectF& area, double pxPerMm)
        : p_(painter), area_(area), pxPerMm_(pxPerMm) {}

    // Millimetres to device pixels at the page's scale, e.g. with pxPerMm 10 the 0.25 mm box pen
    // becomes 2.5 px.
    double mm(double v) const { return v * pxPerMm_; }
    // Offsets are taken from the printable area's top-left corner, not the paper edge, so x 0 is
    // the printable left margin.
    QRectF px(double x, double y, double w, double h) const {
        return QRectF(area_.left() + mm(x), area_.top() + mm(y), mm(w), mm(h));
    }
    void text(double x, double y, double w, double h, const QString& s, double pt = 10, bool bold = false,
              int flags = Qt::AlignLeft | Qt::AlignVCenter, const QColor& color = Qt::black) {
        // Save and restore keep this font and pen from leaking into the gauges and images, which
        // are painted directly on the same painter.
        p_.save();
        p_.setFont(report::documentFont(pt, bold));
        p_.setPen(color);
        p_.drawText(px(x, y, w, h), flags, s);
        p_.restore();
    }
    void box(double x, double y, double w, double h) {
        p_.save();
        QPen pen(Qt::black);
        // The pen width is given in millimetres so the frame keeps the same thickness at any
        // device resolution.
        pen.setWidthF(mm(0.25));
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(px(x, y, w, h));
        p_.restore();
    }
    QPainter& painter() { return p_; }

  private:
    QPainter& p_;
    QRectF area_;
    double pxPerMm_;
};

// Empty when the sheet has no odometer reading, so the header shows a blank value rather than a
// number.
QString mileageText(const HandoverSheet& s) {
    return s.mileage ? QString::number(*s.mileage) + QStringLiteral(" 公里") : QString();
}

// Each accessory gets a ticked or empty box before its name, and entries are joined by two spaces;
// no accessories gives an empty string.
QString checklistText(const HandoverSheet& s) {
    QStringList items;
    for (const AccessoryCheck& a : s.accessories)
        items << (a.present ? QStringLiteral("☑") : QStringLiteral("☐")) + a.name;
    return items.join(QStringLiteral("  "));
}

}  // namespace

// For a return sheet (In) the rent-out sheet of the same contract and plate is loaded; when there
// is none, the page prints like a single sheet.
HandoverPrintData handoverPrintData(Session& session, const HandoverSheet& sheet) {
    HandoverPrintData data;
    data.sheet = sheet;
    if (sheet.kind == HandoverKind::In)
        data.outSheet = loadSheet(session, sheet.contract, sheet.plate, HandoverKind::Out);
    db::Dataset rental(&session.connection());
    rental.open(QStringLiteral("select [客户编号], [客户类型] from [车辆出租] where [合同号]=") +
                sqlString(session, sheet.contract));
    // With no rental row the customer stays empty; with a found party it reads "name（number）",
    // otherwise the number alone.
    if (!rental.isEmpty()) {
        rental.first();
        const QString number = rental.field(0).asString();
        const std::optional<PartyRecord> party = readParty(session, rental.field(1).asString(), number);
        data.customer = party ? party->name + QStringLiteral("（") + number + QStringLiteral("）") : number;
    }
    const std::vector<VehicleRecord> vehicles = readVehicles(session, {sheet.plate});
    data.vehicle = sheet.plate;
    // The plate alone unless the vehicle record was found, then plate, two spaces, type, a space
    // and name.
    if (!vehicles.empty() && vehicles.front().found)
        data.vehicle += QStringLiteral("  ") + vehicles.front().type + u' ' + vehicles.front().name;
    // One entry per mark, in mark order and even when empty, so paintPage can index thumbnails by
    // the mark's position. Stored photos are fetched only for marks already saved (nonzero id)
    // that report stored photos; unsaved photos are decoded from their JPEG bytes.
    for (const DamageMark& m : sheet.marks) {
        std::vector<QImage> images;
        if (m.id != 0 && m.storedPhotos > 0)
            for (const StoredPhoto& p : photoThumbnails(session, m.id)) images.push_back(p.thumbnail);
        for (const QByteArray& jpeg : m.newPhotos) images.push_back(QImage::fromData(jpeg));
        data.thumbnails.push_back(std::move(images));
    }
    return data;
}

HandoverDocument::HandoverDocument(std::vector<HandoverPrintData> sheets) : sheets_(std::move(sheets)) {}

// One page per sheet, but at least one, so an empty document still yields a page; paintPage leaves
// that page blank.
int HandoverDocument::paginate(QPainter&, const Page&) const {
    return std::max<int>(1, static_cast<int>(sheets_.size()));
}

void HandoverDocument::paintPage(QPainter& painter, const Page& page, int index, int) const {
    if (index >= static_cast<int>(sheets_.size())) return;
    const HandoverPrintData& d = sheets_[index];
    const HandoverSheet& s = d.sheet;
    const bool atReturn = s.kind == HandoverKind::In;
    PagePainter pp(painter, page.area, page.pxPerMm);
    // The printable width in millimetres, which every later x and width is measured against.
    const double width = page.area.width() / page.pxPerMm;

    pp.text(0, 0, width, 10, QStringLiteral("车辆交验单"), 18, true, Qt::AlignCenter);
    pp.text(0, 10, width, 6, QStringLiteral("（") + handoverKindText(s.kind) + QStringLiteral("）"), 11,
            false, Qt::AlignCenter);

    // The header: two columns of labelled values.
    const double col = width / 2;
    // Vertical position in millimetres; each header row advances 6.5 mm, a 6 mm line plus a gap.
    double y = 19;
    // A 24 mm bold label, then the value in the rest of the half-page column less a 2 mm gap
    // before the next column.
    auto pair = [&](double x, const QString& label, const QString& value) {
        pp.text(x, y, 24, 6, label + QStringLiteral("："), 10, true);
        pp.text(x + 24, y, col - 26, 6, value, 10);
    };
    pair(0, QStringLiteral("合同号"), s.contract);
    pair(col, QStringLiteral("客户"), d.customer);
    y += 6.5;
    pair(0, QStringLiteral("车辆"), d.vehicle);
    pair(col, QStringLiteral("交验时间"), minuteText(s.time));
    y += 6.5;
    pair(0, QStringLiteral("操作员"), s.operatorName);
    if (atReturn && d.outSheet)
        pair(col, QStringLiteral("里程"),
             QStringLiteral("出车 ") + mileageText(*d.outSheet) + QStringLiteral("，收车 ") + mileageText(s));
    else
        pair(col, QStringLiteral("里程"), mileageText(s));
    y += 8;

    // Fuel: one gauge, or the rent-out and return gauges side by side.
    const double gaugeTop = y;
    // A 36 × 20 mm gauge with a 5 mm caption under it; the fuel level is given in eighths.
    auto gauge = [&](double x, const QString& caption, int eighths, const QColor& needle) {
        ui::FuelGauge::paintGauge(painter, pp.px(x, gaugeTop, 36, 20), eighths, needle);
        pp.text(x, gaugeTop + 20, 36, 5, caption + QStringLiteral("油量：") + fuelText(eighths), 9, false,
                Qt::AlignCenter);
    };
    if (atReturn && d.outSheet) {
        gauge(0, QStringLiteral("出车"), d.outSheet->fuel, QColor(0x1f, 0x5f, 0xa8));
        // The return needle takes the new-damage colour when fuel came back lower, e.g. 3 eighths
        // against 6 at rent-out.
        gauge(40, QStringLiteral("收车"), s.fuel,
              s.fuel < d.outSheet->fuel ? VehicleDrawing::newColor() : QColor(0x1f, 0x5f, 0xa8));
    } else {
        gauge(0, QString(), s.fuel, QColor(0x1f, 0x5f, 0xa8));
    }
    // The checklist starts to the right of the gauges: 82 mm after two gauges at 0 and 40 (each 36
    // wide), 42 mm after one.
    const double listX = atReturn && d.outSheet ? 82 : 42;
    pp.text(listX, gaugeTop, width - listX, 6, QStringLiteral("随车附件及证件："), 10, true);
    if (atReturn && d.outSheet) {
        pp.text(listX, gaugeTop + 6, width - listX, 8, QStringLiteral("出车：") + checklistText(*d.outSheet),
                9, false, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
        pp.text(listX, gaugeTop + 14, width - listX, 8, QStringLiteral("收车：") + checklistText(s), 9, false,
                Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    } else {
        pp.text(listX, gaugeTop + 6, width - listX, 16, checklistText(s), 9, false,
                Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);
    }
    // 27 mm covers the 20 mm gauge, its 5 mm caption and a gap; the two 8 mm checklist lines end
    // at +22.
    y = gaugeTop + 27;

    // The drawing and the list of marks.
    const double drawingHeight = 96;
    pp.box(0, y, width, drawingHeight);
    // The drawing is inset 2 mm inside its 96 mm frame.
    const VehicleDrawing drawing(pp.px(2, y + 2, width - 4, drawingHeight - 4));
    drawing.paint(painter, s.marks);
    y += drawingHeight + 2;
    pp.text(0, y, width, 6,
            atReturn ? QStringLiteral("损伤记录（蓝色：出车时已有；红色：收车时新增）")
                     : QStringLiteral("损伤记录（蓝色：已有损伤；红色：本次发现）"),
            10, true);
    y += 6.5;
    const double thumb = 14;
    for (std::size_t i = 0; i < s.marks.size(); ++i) {
        const DamageMark& m = s.marks[i];
        // Guards against a thumbnails vector shorter than the marks; a mark with images gets a 15
        // mm row instead of 5.5 mm.
        const bool hasPhotos = i < d.thumbnails.size() && !d.thumbnails[i].empty();
        const double rowHeight = hasPhotos ? thumb + 1 : 5.5;
        // Rows stop at 246 mm to keep clear of the signature foot; the closing line gives the
        // total number of marks, e.g. "……（共12处损伤）".
        if (y + rowHeight > 246) {
            pp.text(0, y, width, 5, QStringLiteral("……（共%1处损伤）").arg(s.marks.size()), 9);
            y += 5.5;
            break;
        }
        const QColor color = m.isNew ? VehicleDrawing::newColor() : QColor(Qt::black);
        const QString state = m.isNew ? (atReturn ? QStringLiteral("新增") : QStringLiteral("本次发现"))
                                      : QStringLiteral("已有");
        // The text is 90 mm wide, so thumbnails start at 92 mm.
        pp.text(0, y, 90, 5.5,
                QStringLiteral("%1. %2 %3 %4 【%5】")
                        .arg(i + 1)
                        .arg(vehicleViewText(m.view), m.kind, m.size, state) +
                    (m.note.isEmpty() ? QString() : QStringLiteral(" ") + m.note),
                9, m.isNew, Qt::AlignLeft | Qt::AlignVCenter, color);
        if (hasPhotos) {
            double x = 92;
            for (const QImage& image : d.thumbnails[i]) {
                // Thumbnails stop at the right edge: each takes 15.5 mm, so with a 190 mm width
                // they land at 92 to 169.5, six in all.
                if (x + thumb > width) break;
                const QRectF target = pp.px(x, y, thumb, thumb);
                // Scaled to keep the image's aspect ratio inside the square and anchored at its
                // top-left corner.
                const QSizeF fitted = QSizeF(image.size()).scaled(target.size(), Qt::KeepAspectRatio);
                painter.drawImage(QRectF(target.topLeft(), fitted), image);
                x += thumb + 1.5;
            }
        }
        y += rowHeight;
    }
    if (s.marks.empty()) {
        pp.text(0, y, width, 5.5, QStringLiteral("无"), 9);
        y += 5.5;
    }

    // At return: what differs from the rent-out sheet, and what was charged for it.
    if (atReturn && d.outSheet) {
        // Differences from the rent-out state are joined by "；" and drawn in the new-damage
        // colour; with none, a black "无".
        const HandoverDifferences diff = compareSheets(*d.outSheet, s);
        y += 1;
        pp.text(0, y, width, 6, QStringLiteral("收车差异："), 10, true);
        const QStringList lines = diff.lines();
        pp.text(24, y, width - 24, 6,
                lines.isEmpty() ? QStringLiteral("无") : lines.join(QStringLiteral("；")), 9, false,
                Qt::AlignLeft | Qt::AlignVCenter,
                lines.isEmpty() ? QColor(Qt::black) : VehicleDrawing::newColor());
        y += 6.5;
        // The charges line appears only when either charge is nonzero.
        if (!s.damageCharge.isZero() || !s.refuelCharge.isZero()) {
            pp.text(0, y, width, 6,
                    QStringLiteral("损伤费：%1元    加油费：%2元")
                        .arg(s.damageCharge.toString(2), s.refuelCharge.toString(2)),
                    10, true);
            y += 6.5;
        }
    }
    pp.text(0, y, 16, 6, QStringLiteral("备注："), 10, true);
    pp.text(16, y, width - 16, 12, s.notes, 9, false, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap);

    // Signatures at the foot of the page.
    const double foot = 252;
    pp.text(0, foot, 30, 8, QStringLiteral("承租方签字："), 10, true);
    if (!s.signature.isEmpty()) {
        const QImage signature = QImage::fromData(s.signature);
        // The signature box starts 8 mm above the label row and is 22 mm tall, so the image spans
        // the label line.
        const QRectF target = pp.px(30, foot - 8, 60, 22);
        const QSizeF fitted = QSizeF(signature.size()).scaled(target.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRectF(target.topLeft(), fitted), signature);
    }
    pp.text(col, foot, 30, 8, QStringLiteral("出租方签字："), 10, true);
    // The lessor side prints the operator's name as text, not an image.
    pp.text(col + 30, foot, col - 30, 8, s.operatorName, 10);
    pp.text(0, foot + 16, width, 6,
            QStringLiteral("承租方已按本单检查车辆，确认车辆状况、附件与本单记录一致。"), 9);
}

}  // namespace rental
