// The vehicle handover sheets: stored, compared, shown on a second workstation, printed and drawn.

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "app/commandmap.h"
#include "data/commandregistry.h"
#include "fleet/carinstockdlg.h"
#include "platform/ui/sheetwidgets.h"
#include "rental/bookingstore.h"
#include "rental/handover.h"
#include "rental/handoverdlg.h"
#include "rental/handoverprint.h"
#include "rental/rentalscreens.h"
#include "rental/vehicledamagedlg.h"
#include "rental/vehicledrawing.h"
#include "rentaltest.h"

namespace {

using rental::DamageMark;
using rental::HandoverKind;
using rental::HandoverSheet;
using rental::VehicleView;

// Builds a damage mark whose x and y are fractions of the view's rectangle, as the screen test
// checks with a click a quarter of the way across. Its size is the first entry of damageSizes(),
// which the expected texts show as 小（5厘米以下）. isNew defaults to true, meaning the damage was found
// on the sheet that carries the mark.
DamageMark mark(VehicleView view, double x, double y, const char* kind, bool isNew = true) {
    DamageMark m;
    m.view = view;
    m.x = x;
    m.y = y;
    m.kind = QString::fromUtf8(kind);
    m.size = rental::damageSizes().at(0);
    m.isNew = isNew;
    return m;
}

// Fills an image with one colour and passes it through reducedPicture with kPhotoSide. The default
// 2000 × 1500 is larger than kPhotoSide, so the reduction really runs. The red pixel check further
// down relies on this single colour.
QByteArray picture(QColor color, int width = 2000, int height = 1500) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return rental::reducedPicture(image, rental::kPhotoSide);
}

// Every test starts from the same data: two vehicles, customer 00001, and one stored multi-vehicle
// rent-out whose contract covers both plates. All sheets in these tests belong to that contract.
class HandoverTest : public RentalTest {
  protected:
    void SetUp() override {
        RentalTest::SetUp();
        vehicle(QStringLiteral("京A10001"));
        vehicle(QStringLiteral("京A10002"));
        customer(QStringLiteral("00001"), QStringLiteral("王小明"));
        rental::BookingDraft d;
        d.partyNumber = QStringLiteral("00001");
        d.partyType = QStringLiteral("普通");
        d.rentalKind = QStringLiteral("多车租赁");
        d.rateKind = QStringLiteral("日租");
        d.start = QDateTime(QDate(2024, 3, 15), QTime(9, 0));
        d.end = QDateTime(QDate(2024, 3, 17), QTime(9, 0));
        d.deposit = db::Money::fromYuan(2000);
        d.rent = db::Money::fromYuan(800);
        d.registered = QDate(2024, 3, 15);
        d.operatorName = QStringLiteral("张经理");
        d.plates = {QStringLiteral("京A10001"), QStringLiteral("京A10002")};
        d.mileages = {QStringLiteral("10000"), QStringLiteral("10000")};
        // storeRentOut returns the contract number, and contract keeps it for every later
        // startSheet and loadSheet.
        contract = rental::storeRentOut(*session, d);
    }

    // A rent-out sheet with one known scratch (found at this rent-out) carrying two photos.
    HandoverSheet rentOutSheet(const QString& plate) {
        // Fuel is counted in eighths, so 6 is printed as 6/8. This sheet's scratch is new, which
        // means it was found at this rent-out.
        HandoverSheet s = rental::startSheet(*session, contract, plate, HandoverKind::Out);
        s.mileage = 10000;
        s.fuel = 6;
        DamageMark m = mark(VehicleView::Left, 0.3, 0.5, "划痕");
        // Photos waiting to be stored go in newPhotos. storeSheet moves them into the database,
        // empties the list and leaves their count in storedPhotos.
        m.newPhotos = {picture(Qt::red), picture(Qt::green, 400, 300)};
        s.marks.push_back(m);
        s.notes = QStringLiteral("左前门旧划痕");
        return s;
    }

    // Contract number of the rent-out stored in SetUp.
    QString contract;
};

TEST_P(HandoverTest, RentOutAndReturnSheetsAreStoredComparedAndSeenByAnotherWorkstation) {
    for (const char* plate : {"京A10001", "京A10002"}) {
        HandoverSheet out = rentOutSheet(QString::fromUtf8(plate));
        rental::storeSheet(*session, out);
        // storeSheet writes the new id back into the sheet passed by reference.
        EXPECT_GT(out.id, 0);
        ASSERT_EQ(out.marks.size(), 1u);
        EXPECT_EQ(out.marks[0].storedPhotos, 2);
        EXPECT_TRUE(out.marks[0].newPhotos.empty());
    }
    // A sheet of that kind is made once per vehicle and contract.
    HandoverSheet again = rentOutSheet(QStringLiteral("京A10001"));
    // The first loop has already stored a rent-out sheet for 京A1001 on this contract, so this
    // second one is refused.
    EXPECT_THROW(rental::storeSheet(*session, again), rental::HandoverRefused);

    // The return of the first vehicle starts from its rent-out sheet.
    HandoverSheet in = rental::startSheet(*session, contract, QStringLiteral("京A10001"), HandoverKind::In);
    // A return sheet starts from the stored rent-out sheet. It copies the fuel and the marks, and
    // flags the copied marks as not new.
    EXPECT_EQ(in.fuel, 6);
    ASSERT_EQ(in.marks.size(), 1u);
    EXPECT_FALSE(in.marks[0].isNew);
    in.mileage = 10420;
    in.fuel = 3;
    in.marks.push_back(mark(VehicleView::Top, 0.8, 0.3, "划痕"));
    in.accessories[1].present = false;  // 千斤顶
    in.damageCharge = db::Money::fromYuan(300);
    in.refuelCharge = db::Money::fromYuan(120);
    const std::optional<HandoverSheet> out =
        rental::loadSheet(*session, contract, QStringLiteral("京A10001"), HandoverKind::Out);
    ASSERT_TRUE(out);
    // Only the added Top mark counts as new damage; the copied scratch has isNew false. The lines
    // come in a fixed order: new damage, fuel, then accessories. Fuel falls from 6 to 3 eighths.
    const rental::HandoverDifferences diff = rental::compareSheets(*out, in);
    EXPECT_EQ(diff.lines(), (QStringList{"新增损伤：俯视 划痕 小（5厘米以下）", "油量不足：出车6/8，收车3/8",
                                         "缺少附件：千斤顶"}));
    rental::storeSheet(*session, in);

    // Another workstation reads the same sheets, the photos lazily.
    Session other(fakes.services(), QDir::tempPath());
    attachSession(other, database().connectionString(), GetParam());
    const std::optional<HandoverSheet> seen =
        rental::loadSheet(other, contract, QStringLiteral("京A10001"), HandoverKind::In);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->mileage, 10420);
    EXPECT_EQ(seen->fuel, 3);
    EXPECT_EQ(seen->missingAccessories(), QStringList{"千斤顶"});
    EXPECT_EQ(seen->damageCharge, db::Money::fromYuan(300));
    ASSERT_EQ(seen->marks.size(), 2u);
    EXPECT_FALSE(seen->marks[0].isNew);
    EXPECT_EQ(seen->marks[0].storedPhotos, 2);
    EXPECT_TRUE(seen->marks[1].isNew);
    // Thumbnails are fetched by mark id, apart from loadSheet, which only brings the photo count.
    const std::vector<rental::StoredPhoto> thumbs = rental::photoThumbnails(other, seen->marks[0].id);
    ASSERT_EQ(thumbs.size(), 2u);
    EXPECT_LE(std::max(thumbs[0].thumbnail.width(), thumbs[0].thumbnail.height()), rental::kThumbnailSide);
    const QImage full = rental::photo(other, thumbs[0].id);
    EXPECT_EQ(full.width(), rental::kPhotoSide);  // 2000 × 1500 reduced to 1280 × 960
    EXPECT_EQ(full.height(), 960);
    // The first stored photo is the red one, so photos keep the order in which they were added.
    EXPECT_GT(qRed(full.pixel(10, 10)), 200);

    // The vehicle now carries both marks; a repair clears the new one and the next rent-out starts without
    // it.
    std::vector<DamageMark> damage = rental::currentDamage(other, QStringLiteral("京A10001"));
    ASSERT_EQ(damage.size(), 2u);
    // damage[1] is the Top mark added at the return. 7 is the repair registration written into
    // 维修登记.
    rental::clearDamage(other, {damage[1].id}, QDate(2024, 3, 20), 7);
    damage = rental::currentDamage(*session, QStringLiteral("京A10001"));
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].kind, QStringLiteral("划痕"));
    // The two rent-out scratches were stored first and take the first two IDs. The third row is
    // therefore the repaired Top mark.
    EXPECT_EQ(rows("select 已修复, 维修登记 from 车辆损伤 order by ID").value(2), QStringLiteral("True|7"));

    const std::vector<rental::SheetSummary> history =
        rental::sheetHistory(*session, QStringLiteral("京A10001"));
    // History lists the newest sheet first: the return sheet, with two marks, one of them new.
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].kind, HandoverKind::In);
    EXPECT_EQ(history[0].marks, 2);
    EXPECT_EQ(history[0].newMarks, 1);
    // Only the given numbers with no sheet at all are returned; the made-up contract has none.
    EXPECT_EQ(rental::contractsWithoutSheets(*session, {contract, QStringLiteral("2024031500099")}),
              QStringList{"2024031500099"});
}

TEST_P(HandoverTest, ReturnSheetPrintsBothStatesWithTheNewDamage) {
    HandoverSheet out = rentOutSheet(QStringLiteral("京A10002"));
    rental::storeSheet(*session, out);
    HandoverSheet in = rental::startSheet(*session, contract, QStringLiteral("京A10002"), HandoverKind::In);
    in.mileage = 10655;
    in.fuel = 2;
    in.marks.push_back(mark(VehicleView::Right, 0.6, 0.4, "凹陷"));
    in.damageCharge = db::Money::fromYuan(450);
    in.notes = QStringLiteral("右后门凹陷，客户认可");
    rental::storeSheet(*session, in);

    // The PDF's text is searched piece by piece, so layout and line breaks do not matter. Only the
    // presence of each expected phrase is checked.
    const QString text = pdfText(rental::HandoverDocument({rental::handoverPrintData(*session, in)}));
    for (const char* expected :
         {"车辆交验单", "（收车）", "合同号", "客户：王小明（00001）", "京A10002轿车桑塔纳", "操作员：张经理",
          "出车10000公里，收车10655公里", "出车油量：6/8", "收车油量：2/8",
          "1.左侧划痕小（5厘米以下）【已有】", "2.右侧凹陷小（5厘米以下）【新增】", "新增损伤：右侧凹陷",
          "油量不足：出车6/8，收车2/8", "损伤费：450.00元", "右后门凹陷，客户认可", "承租方签字",
          "出租方签字"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
}

TEST_P(HandoverTest, SheetScreenMarksDamageAddsPhotosAndSignsBeforeSaving) {
    QTemporaryDir dir;
    const QString photoPath = dir.filePath(QStringLiteral("scratch.png"));
    QImage shot(3000, 2000, QImage::Format_RGB32);
    shot.fill(Qt::blue);
    ASSERT_TRUE(shot.save(photoPath));
    // The fake file dialog answers with this path when the screen asks for a photo.
    fakes.files->answer(photoPath);

    HandoverSheet start =
        rental::startSheet(*session, contract, QStringLiteral("京A10001"), HandoverKind::Out);
    start.mileage = 10000;
    Tfrmhandover screen(*session, start);
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));

    // A click on the top view places a mark of the chosen kind where the drawing was hit.
    screen.kindBox()->setCurrentText(QStringLiteral("裂纹"));
    rental::VehicleDrawingWidget* drawing = screen.drawing();
    // Computes the view rectangles for the widget's rect inset by 4 pixels on each side. This
    // matches where the widget draws, so the click lands a quarter across and halfway down the top
    // view.
    const rental::VehicleDrawing geometry(QRectF(drawing->rect()).adjusted(4, 4, -4, -4));
    const QRectF top = geometry.viewRect(VehicleView::Top);
    const QPoint click = (top.topLeft() + QPointF(top.width() * 0.25, top.height() * 0.5)).toPoint();
    QTest::mouseClick(drawing, Qt::LeftButton, {}, click);
    ASSERT_EQ(screen.sheet().marks.size(), 1u);
    EXPECT_EQ(screen.sheet().marks[0].kind, QStringLiteral("裂纹"));
    EXPECT_EQ(screen.sheet().marks[0].view, VehicleView::Top);
    EXPECT_NEAR(screen.sheet().marks[0].x, 0.25, 0.01);
    // In the mark table, column 2 holds the kind and column 5 the photo count.
    EXPECT_EQ(screen.markTable()->item(0, 2)->text(), QStringLiteral("裂纹"));

    screen.addPhotoClick();
    EXPECT_EQ(screen.markTable()->item(0, 5)->text(), QStringLiteral("1"));
    screen.fuelGauge()->setEighths(5);
    // Unchecking row 0 makes 备胎 the only missing accessory in the stored row.
    screen.accessoryList()->item(0)->setCheckState(Qt::Unchecked);  // 备胎
    // QTest::mouseMove does not report held buttons, so the move is sent by hand with LeftButton
    // set. That way the pad records a stroke between press and release.
    QTest::mousePress(screen.signaturePad(), Qt::LeftButton, {}, QPoint(20, 40));
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 60), QPointF(150, 60), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(screen.signaturePad(), &move);
    QTest::mouseRelease(screen.signaturePad(), Qt::LeftButton, {}, QPoint(150, 60));

    screen.saveClick();
    ASSERT_TRUE(screen.saved());
    EXPECT_EQ(messageTexts(), QStringList{"交验单已保存！"});
    // Present accessories are stored joined by 、 and the missing ones in a separate column.
    EXPECT_EQ(rows("select 交验类型, 里程, 油量, 附件, 缺少附件, 操作员 from 车辆交验单"),
              QStringList{"出车|10000|5|千斤顶、随车工具、灭火器、三角警示牌、行驶证、钥匙|备胎|张经理"});
    EXPECT_EQ(rows("select 部位, 损伤类型, 发现交验单 from 车辆损伤"),
              QStringList{"俯视|裂纹|" + QString::number(screen.sheet().id)});
    EXPECT_EQ(rows("select count(*) from 交验照片"), QStringList{"1"});
    // The signature is stored as base64 text of an encoded image, so decoding it must give a valid
    // QImage.
    const QImage signature =
        QImage::fromData(QByteArray::fromBase64(rows("select 签名 from 车辆交验单").value(0).toLatin1()));
    EXPECT_FALSE(signature.isNull());

    // Saved, the sheet is a document: no new marks.
    QTest::mouseClick(drawing, Qt::LeftButton, {}, click + QPoint(40, 0));
    EXPECT_EQ(screen.sheet().marks.size(), 1u);
}

// The vehicle records open the damage record of the current vehicle: its marks, its sheets read-only, and a
// mended mark cleared with the repair registered for it.
TEST_P(HandoverTest, VehicleRecordsOpenTheDamageRecordWhereARepairClearsAMark) {
    HandoverSheet out = rentOutSheet(QStringLiteral("京A10001"));
    rental::storeSheet(*session, out);
    conn().execute("insert into [维修登记] ([车牌号],[维修厂]) values (" + s("京A10001") + "," +
                   s("城东修理厂") + ")");
    // The repair number is read back, since the clear step must write it into the damage row.
    const QString repair = rows("select max(登记编号) from 维修登记").value(0);

    // The main-window commands and the rental screens are registered so the vehicle screen can
    // open the damage record.
    CommandRegistry registry(*session, nullptr);
    for (const CommandEntry& e : mainWindowCommands()) registry.add(e);
    registerRentalScreens(registry);
    Tfrmcarinstock vehicles(*session);
    vehicles.setCommands(&registry);
    vehicles.FormShow();
    // FormShow selects the first vehicle, 京A1001, which carries the stored scratch.
    ASSERT_TRUE(vehicles.damageButton->isEnabled());
    ASSERT_EQ(vehicles.query().fieldByName(QStringLiteral("车牌号")).asString(), QStringLiteral("京A10001"));

    // Each queued handler runs when a dialog of that type is shown modally. The handover handler
    // is queued inside, so it serves the sheet opened from the damage record.
    fakes.modal->push<Tfrmvehicledamage>([this, &repair](Tfrmvehicledamage& record) {
        ASSERT_EQ(record.damage().size(), 1u);
        EXPECT_EQ(record.markTable()->item(0, 2)->text(), QStringLiteral("划痕"));
        // Column 4 of the mark table shows the scratch's two stored photos.
        EXPECT_EQ(record.markTable()->item(0, 4)->text(), QStringLiteral("2"));
        ASSERT_EQ(record.sheetTable()->rowCount(), 1);
        EXPECT_EQ(record.sheetTable()->item(0, 1)->text(), contract);
        fakes.modal->push<Tfrmhandover>([](Tfrmhandover& sheet) {
            EXPECT_TRUE(sheet.saved());
            EXPECT_EQ(sheet.sheet().notes, QStringLiteral("左前门旧划痕"));
            // An opened sheet that is already saved cannot take new marks, so its kind box is
            // disabled.
            EXPECT_FALSE(sheet.kindBox()->isEnabled());
        });
        record.sheetTable()->selectRow(0);
        record.openSheetClick();
        record.markTable()->selectRow(0);
        // Answers yes to the question asked before a mark is cleared.
        fakes.messages->answer({true});
        record.clearClick();
        EXPECT_TRUE(record.damage().empty());
        EXPECT_EQ(rows("select 已修复, 修复日期, 维修登记 from 车辆损伤"),
                  QStringList{"True|2024-03-15|" + repair});
    });
    vehicles.DamageRecordClick();
    // Both dialogs were shown, in the order in which they were opened.
    EXPECT_EQ(fakes.modal->shown(), (QStringList{"Tfrmvehicledamage", "Tfrmhandover"}));
}

// Runs each TEST_P once per database engine; GetParam gives the engine used by attachSession.
KT_BOTH_ENGINES(HandoverTest);

// The drawing puts a mark where it was clicked at any size, and finds it there again.
TEST(VehicleDrawing, PointsAndMarksRoundTripInEveryViewAndScale) {
    // The areas are square-ish, wide and offset, and tall, so that scaling and placement are both
    // exercised.
    for (const QRectF area : {QRectF(0, 0, 520, 400), QRectF(10, 20, 1600, 500), QRectF(0, 0, 300, 900)}) {
        const rental::VehicleDrawing drawing(area);
        for (VehicleView view : {VehicleView::Left, VehicleView::Top, VehicleView::Right}) {
            const QRectF r = drawing.viewRect(view);
            EXPECT_TRUE(area.contains(r)) << rental::vehicleViewText(view).toStdString();
            const QPointF p = r.topLeft() + QPointF(r.width() * 0.7, r.height() * 0.2);
            const std::optional<rental::DrawingPoint> hit = drawing.pointAt(p);
            ASSERT_TRUE(hit);
            EXPECT_EQ(hit->view, view);
            const DamageMark m = mark(view, hit->x, hit->y, "划痕");
            EXPECT_NEAR(drawing.position(m).x(), p.x(), 1e-6);
            // markAt returns the index of the mark at the point. The Top mark at 0.1, 0.1 is index
            // 0 and lies elsewhere, so the answer is 1.
            EXPECT_EQ(drawing.markAt({mark(VehicleView::Top, 0.1, 0.1, "其他"), m}, p), 1);
        }
        // A point one pixel inside the area's corner lies in no view.
        EXPECT_FALSE(drawing.pointAt(area.topLeft() + QPointF(1, 1)));
    }
}

TEST(HandoverRules, DifferencesListWhatTheReturnLacks) {
    HandoverSheet out;
    out.fuel = 8;
    out.accessories = {
        {QStringLiteral("备胎"), true}, {QStringLiteral("钥匙"), true}, {QStringLiteral("行驶证"), false}};
    struct Case {
        int fuelIn;
        std::vector<bool> present;  // 备胎, 钥匙, 行驶证
        bool newMark;
        QStringList lines;
    };
    // A full tank prints as 满箱 and 0 eighths as 空箱. An accessory absent at rent-out but present at
    // return is not a difference.
    const Case cases[] = {
        {8, {true, true, false}, false, {}},
        {8, {true, true, true}, false, {}},  // found again: not a difference
        {7, {true, true, false}, false, {"油量不足：出车满箱，收车7/8"}},
        {0,
         {false, true, false},
         true,
         {"新增损伤：左侧 划痕 小（5厘米以下）", "油量不足：出车满箱，收车空箱", "缺少附件：备胎"}},
    };
    for (const Case& c : cases) {
        HandoverSheet in = out;
        in.fuel = c.fuelIn;
        // present follows the order of out.accessories: 备胎, 钥匙, 行驶证.
        for (std::size_t i = 0; i < c.present.size(); ++i) in.accessories[i].present = c.present[i];
        if (c.newMark) in.marks.push_back(mark(VehicleView::Left, 0.5, 0.5, "划痕"));
        const rental::HandoverDifferences d = rental::compareSheets(out, in);
        EXPECT_EQ(d.lines(), c.lines);
        EXPECT_EQ(d.any(), !c.lines.isEmpty());
    }
}

}  // namespace
