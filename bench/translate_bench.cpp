// Translation time per statement, for statements as the screens write them.

#include <benchmark/benchmark.h>

#include <QString>

#include "platform/db/sqltranslator.h"

namespace {

struct Sample {
    const char* program;
    db::EngineKind engine;
};

const Sample kSamples[] = {
    // 0: lease expiry list (a date literal and a string)
    {"select * from [车辆出租] where [还车时间]<=#2008-05-17# and [状态]=\"未结算\"", db::EngineKind::SQLite},
    // 1: installment update
    {"update 车辆出租 set 实收金额=实收金额+300,分期结算=True,状态=\"部分结算\" where "
     "合同号=\"2008051000003\"",
     db::EngineKind::SQLite},
    // 2: vehicle picker filter on the server
    {"select * from [车辆档案] where [状态]='待租' and [车型] like '%轿车%' and [颜色]like '%红%'order by "
     "[车牌号]",
     db::EngineKind::PostgreSQL},
    // 3: account statistics, a bounded figure (long: nested DateOnly/DateOrToday/iif/isnull)
    {"select iif(isnull(sum(实收金额)),0,sum(实收金额)) as tp from [车辆出租] where "
     "CDate(Format(iif(isnull(实际还车时间),#2008-05-10#,实际还车时间),\"yyyy-MM-dd\"))>=#2008-05-01# and "
     "CDate(Format(iif(isnull(实际还车时间),#2008-05-10#,实际还车时间),\"yyyy-MM-dd\"))<=#2008-05-10# and "
     "分期结算=False",
     db::EngineKind::SQLite},
    // 4: the same figure in T-SQL
    {"select isnull(sum(实收金额),0) as tp from [车辆出租] where CONVERT(varchar, "
     "isnull(实际还车时间,'2008-05-10'),23)"
     ">='2008-05-01' and CONVERT(varchar, isnull(实际还车时间,'2008-05-10'),23)<='2008-05-10' and 分期结算=0",
     db::EngineKind::PostgreSQL},
};

void BM_Translate(benchmark::State& state) {
    const Sample& sample = kSamples[state.range(0)];
    const QString program = QString::fromUtf8(sample.program);
    for (auto _ : state) {
        db::TranslatedStatement t = db::SqlTranslator::translate(program, sample.engine);
        benchmark::DoNotOptimize(t.sql.constData());
    }
    state.counters["chars"] = static_cast<double>(program.size());
}

BENCHMARK(BM_Translate)->DenseRange(0, 4)->Unit(benchmark::kNanosecond);

}  // namespace
