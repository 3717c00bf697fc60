#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/db/money.h"

class Session;

// The vehicle handover sheet (车辆交验单): the vehicle's condition when it goes out (出车) and when it comes
// back (收车): odometer, fuel, the accessories and documents on board, the damage marked on a drawing of the
// vehicle with its photos, notes and the customer's signature. The vehicle keeps its known damage between
// rentals (车辆损伤); a rent-out sheet starts from it, a return sheet from the rent-out sheet, and what the
// return sheet finds anew is the vehicle's new damage. Widget-free: the sheet screen and the printout both
// work on these values.
namespace rental {

enum class HandoverKind { Out, In };
QString handoverKindText(HandoverKind kind);  // "出车" / "收车"

// The three views of the drawing.
enum class VehicleView { Top, Left, Right };
QString vehicleViewText(VehicleView view);  // "俯视" / "左侧" / "右侧"
std::optional<VehicleView> vehicleViewFromText(const QString& text);

// The damage kinds and sizes the operator picks from.
const QStringList& damageKinds();  // 划痕, 凹陷, 裂纹, 缺失, 其他
const QStringList& damageSizes();  // 小（5厘米以下）, 中（5-20厘米）, 大（20厘米以上）

// Fuel is read in eighths of a tank, 0 (empty) to 8 (full).
constexpr int kFullTank = 8;
QString fuelText(int eighths);  // "满箱", "空箱", "3/8"

struct DamageMark {
    qint64 id = 0;  // 车辆损伤.ID; 0 until stored
    VehicleView view = VehicleView::Top;
    double x = 0.5;  // position inside the view, 0..1 from its left and top
    double y = 0.5;
    QString kind;
    QString size;
    QString note;
    bool isNew = false;                 // found on this sheet (at return: new damage)
    int storedPhotos = 0;               // photos already in the database
    std::vector<QByteArray> newPhotos;  // JPEG pictures to store with the sheet
};

struct AccessoryCheck {
    QString name;
    bool present = true;
};

struct HandoverSheet {
    qint64 id = 0;  // 车辆交验单.ID; 0 until stored
    QString contract;
    QString plate;
    HandoverKind kind = HandoverKind::Out;
    QDateTime time;
    QString operatorName;
    std::optional<qint64> mileage;  // the rental's odometer reading, entered once for both
    int fuel = kFullTank;
    std::vector<AccessoryCheck> accessories;
    std::vector<DamageMark> marks;  // numbered in this order on the drawing and the printout
    QString notes;
    QByteArray signature;    // PNG; empty when the customer did not sign
    db::Money damageCharge;  // at return: what the operator charges for the new damage
    db::Money refuelCharge;  // at return: what the operator charges for the missing fuel

    QStringList missingAccessories() const;
    db::Money charges() const;  // damage and refuel charge together
};

// What a return sheet finds against the rent-out sheet.
struct HandoverDifferences {
    std::vector<DamageMark> newDamage;
    int fuelOut = kFullTank;
    int fuelIn = kFullTank;
    QStringList missingAccessories;  // on board at rent-out, missing at return

    bool fuelLower() const { return fuelIn < fuelOut; }
    bool any() const { return !newDamage.empty() || fuelLower() || !missingAccessories.isEmpty(); }
    // One line per difference, as the return screen lists them.
    QStringList lines() const;
};
HandoverDifferences compareSheets(const HandoverSheet& out, const HandoverSheet& in);

// A picture as it is stored: at most maxSide pixels on its longer side, JPEG. Empty for a null image.
QByteArray reducedPicture(const QImage& image, int maxSide);
constexpr int kPhotoSide = 1280;
constexpr int kThumbnailSide = 160;

// A sheet that cannot be stored, with the operator's message.
class HandoverRefused : public std::runtime_error {
  public:
    explicit HandoverRefused(const QString& message);
    const QString& message() const { return message_; }

  private:
    QString message_;
};

// The accessories and documents checked at handover (随车附件, edited under 基础设置).
QStringList accessoryList(Session& session);

// The vehicle's known damage not repaired yet, oldest first, as existing marks.
std::vector<DamageMark> currentDamage(Session& session, const QString& plate);

// A new sheet for a vehicle of a contract, not stored: at rent-out from the vehicle's known damage with
// every accessory on board; at return from the rent-out sheet (fuel, accessories, its marks and any damage
// known since), or like a rent-out sheet when there is none.
HandoverSheet startSheet(Session& session, const QString& contract, const QString& plate, HandoverKind kind);

// The stored sheet of that kind for a vehicle of a contract; nothing when none was made. Photos are
// counted, not read.
std::optional<HandoverSheet> loadSheet(Session& session, const QString& contract, const QString& plate,
                                       HandoverKind kind);

// Stores a new sheet in one transaction: the sheet, the marks it found (added to the vehicle's known
// damage), the list of every mark it showed, and the new photos. Sets the ids of the sheet and of its new
// marks and moves newPhotos to storedPhotos. Throws HandoverRefused (a sheet of that kind already stored
// for the vehicle of that contract) or db::DbError with nothing stored.
void storeSheet(Session& session, HandoverSheet& sheet);
// The same inside the caller's transaction (a return stores its sheets with the return). On a throw the
// sheet is unchanged and the caller's transaction is to be abandoned.
void storeSheetIn(Session& session, HandoverSheet& sheet);

struct StoredPhoto {
    qint64 id = 0;
    QImage thumbnail;
};
// The photos of a damage mark, as thumbnails; the full picture is read only when asked for.
std::vector<StoredPhoto> photoThumbnails(Session& session, qint64 markId);
QImage photo(Session& session, qint64 photoId);

// A repair clears marks: they are kept as repaired (with the day and the repair record) and no longer
// belong to the vehicle's current damage.
void clearDamage(Session& session, const std::vector<qint64>& markIds, const QDate& day, qint64 repairId = 0);

// The sheets of a vehicle, newest first: id, contract, kind and time.
struct SheetSummary {
    qint64 id = 0;
    QString contract;
    HandoverKind kind = HandoverKind::Out;
    QDateTime time;
    int marks = 0;
    int newMarks = 0;
};
std::vector<SheetSummary> sheetHistory(Session& session, const QString& plate);

// The stored sheets of a contract, in the order they were made.
std::vector<HandoverSheet> contractSheets(Session& session, const QString& contract);

// A condition on [合同号] of 车辆出租 for the rentals without a rent-out sheet (the rental query's filter).
QString withoutSheetsCondition(Session& session);

// The contracts among the given ones that have no sheet for some vehicle (the rental query marks them).
QStringList contractsWithoutSheets(Session& session, const QStringList& contracts);

}  // namespace rental
