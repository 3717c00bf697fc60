// Opening a vehicle handover sheet with 20 damage marks and 10 photos on the large database (100,000
// vehicles, 1,000,000 rentals, 20,000 sheets): the sheet, its marks and its photo count read (the photos
// themselves are read only when shown), against the engine running the same statements; and painting the
// drawing with its marks at the screen's size.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <memory>

#include "benchsession.h"
#include "data/session.h"
#include "engineloops.h"
#include "largedb.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "rental/handover.h"
#include "rental/rentalrecords.h"
#include "rental/vehicledrawing.h"
#include "schema/schema.h"

namespace {

constexpr int kSheets = 20000;
constexpr int kMarks = 20;
constexpr int kPhotos = 10;

struct Target {
    QString contract;
    QString plate;
    qint64 sheet = 0;
    qint64 firstMark = 0;
};

std::unique_ptr<Session> openSession(db::EngineKind engine) {
    auto session = openBenchSession(engine, largeDatabase(engine));
    session->OperatorName = QStringLiteral("张经理");
    return session;
}

qint64 count(Session& session, const QString& sql) {
    db::Dataset q(&session.connection());
    q.open(sql);
    return q.field(0).asInteger();
}

// The sheet tables on a large database made before them, filled once: a rent-out sheet for each of the
// first rentals, and the measured sheet with its marks and photos.
Target prepare(Session& session) {
    db::Connection& c = session.connection();
    for (const char* name : {"随车附件", "车辆交验单", "车辆损伤", "交验损伤", "交验照片"}) {
        const QString table = QString::fromUtf8(name);
        if (c.hasTable(table)) continue;
        db::Transaction t(c);
        for (const QString& statement : schema::createTableStatements(table, c.engine()))
            c.executeNative(statement);
        if (table == QStringLiteral("随车附件"))
            for (const QString& statement : schema::initialLookupStatements()) c.executeNative(statement);
        t.commit();
    }
    if (count(session, QStringLiteral("select count(*) from [车辆交验单]")) < kSheets) {
        db::Transaction t(c);
        const QString s = session.StrDelim;
        c.execute(QStringLiteral("insert into [车辆交验单] "
                                 "([合同号],[车牌号],[交验类型],[交验时间],[操作员],[里程],[油量],[附件]) "
                                 "select [合同号], [车牌号], ") +
                  s + QStringLiteral("出车") + s + QStringLiteral(", [租车时间], [操作员], 10000, 8, ") + s +
                  QStringLiteral("备胎、钥匙") + s + QStringLiteral(" from [车辆出租] where [ID]<=") +
                  QString::number(kSheets));
        t.commit();
    }
    Target target;
    db::Dataset rental(&c);
    rental.open(QStringLiteral("select [合同号], [车牌号] from [车辆出租] where [ID]=") +
                QString::number(kSheets + 1));
    target.contract = rental.field(0).asString();
    target.plate = rental::platesOf(rental.field(1).asString()).value(0);
    std::optional<rental::HandoverSheet> stored =
        rental::loadSheet(session, target.contract, target.plate, rental::HandoverKind::Out);
    if (!stored) {
        rental::HandoverSheet sheet =
            rental::startSheet(session, target.contract, target.plate, rental::HandoverKind::Out);
        QImage photo(1600, 1200, QImage::Format_RGB32);
        for (int i = 0; i < kMarks; ++i) {
            rental::DamageMark m;
            m.view = static_cast<rental::VehicleView>(i % 3);
            m.x = 0.05 + 0.045 * i;
            m.y = 0.3 + 0.02 * (i % 10);
            m.kind = rental::damageKinds().at(i % 5);
            m.size = rental::damageSizes().at(i % 3);
            if (i < kPhotos) {
                photo.fill(QColor::fromHsv(i * 30, 200, 200));
                m.newPhotos.push_back(rental::reducedPicture(photo, rental::kPhotoSide));
            }
            sheet.marks.push_back(m);
        }
        rental::storeSheet(session, sheet);
        stored = sheet;
    }
    target.sheet = stored->id;
    target.firstMark = stored->marks.front().id;
    return target;
}

// The statements loadSheet runs, as the layer gets them.
QStringList openStatements(Session& session, const Target& t) {
    const QString s = session.StrDelim;
    QStringList marks;
    for (int i = 0; i < kMarks; ++i) marks << QString::number(t.firstMark + i);
    return {QStringLiteral("select [ID] from [车辆交验单] where [合同号]=") + s + t.contract + s +
                QStringLiteral(" and [车牌号]=") + s + t.plate + s + QStringLiteral(" and [交验类型]=") + s +
                QStringLiteral("出车") + s + QStringLiteral(" order by [ID] desc"),
            QStringLiteral("select * from [车辆交验单] where [ID]=") + QString::number(t.sheet),
            QStringLiteral(
                "select d.*, s.[新增] from [交验损伤] s inner join [车辆损伤] d on d.[ID]=s.[车损编号] "
                "where s.[交验单]=") +
                QString::number(t.sheet) + QStringLiteral(" order by s.[序号]"),
            QStringLiteral("select [车损编号], count(*) as n from [交验照片] where [车损编号] in (") +
                marks.join(u',') + QStringLiteral(") group by [车损编号]")};
}

void openLayer(benchmark::State& state, db::EngineKind engine) {
    const std::unique_ptr<Session> session = openSession(engine);
    const Target target = prepare(*session);
    int marks = 0;
    for (auto _ : state) {
        const std::optional<rental::HandoverSheet> sheet =
            rental::loadSheet(*session, target.contract, target.plate, rental::HandoverKind::Out);
        marks = static_cast<int>(sheet->marks.size());
    }
    state.counters["marks"] = marks;
}

void openEngine(benchmark::State& state, db::EngineKind engine) {
    QStringList statements;
    {
        const std::unique_ptr<Session> session = openSession(engine);
        statements = openStatements(*session, prepare(*session));
    }
    runEngineLoop(state, engine, statements);
}

void BM_HandoverOpen_SQLite_Layer(benchmark::State& state) {
    openLayer(state, db::EngineKind::SQLite);
}
void BM_HandoverOpen_SQLite_Engine(benchmark::State& state) {
    openEngine(state, db::EngineKind::SQLite);
}
void BM_HandoverOpen_PostgreSQL_Layer(benchmark::State& state) {
    openLayer(state, db::EngineKind::PostgreSQL);
}
void BM_HandoverOpen_PostgreSQL_Engine(benchmark::State& state) {
    openEngine(state, db::EngineKind::PostgreSQL);
}

// The drawing with 20 marks at the sheet screen's size.
void BM_HandoverPaintDrawing(benchmark::State& state) {
    std::vector<rental::DamageMark> marks;
    for (int i = 0; i < kMarks; ++i) {
        rental::DamageMark m;
        m.view = static_cast<rental::VehicleView>(i % 3);
        m.x = 0.05 + 0.045 * i;
        m.isNew = i % 4 == 0;
        marks.push_back(m);
    }
    QImage image(640, 500, QImage::Format_RGB32);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        rental::VehicleDrawing(QRectF(image.rect())).paint(painter, marks);
    }
}

}  // namespace

BENCHMARK(BM_HandoverOpen_SQLite_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandoverOpen_SQLite_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandoverOpen_PostgreSQL_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandoverOpen_PostgreSQL_Layer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HandoverPaintDrawing)->Unit(benchmark::kMillisecond);
