#pragma once

#include <QString>

#include "platform/db/fieldtype.h"

// A large database for the benchmarks: years of counter history. Generated once per machine and reused.
struct LargeDbSize {
    int vehicles = 100000;
    int customers = 100000;
    int members = 100000;
    int rentals = 1000000;
};

// The connection string of the large database of that engine, generating it first when it is missing or
// incomplete. The SQLite file lives under KARTOVIA_BENCH_DIR (default /tmp/kartovia-bench); the server
// database KARTOVIA_BENCH_PG_DATABASE (default "kt_bench_large") lives on the server named by
// KARTOVIA_TEST_PG_SERVER.
QString largeDatabase(db::EngineKind engine, const LargeDbSize& size = LargeDbSize());

// The large database with the rest of the books over the same years (installments, violation deposits,
// ranking counters, reservations, extra income and expense, fuel, servicing, repairs, insurance, violations
// and accidents), added once when missing.
QString largeStatisticsDatabase(db::EngineKind engine, const LargeDbSize& size = LargeDbSize());
// The fleet's registers are part of those books: the fleet lists are measured on the same database.
inline QString largeFleetDatabase(db::EngineKind engine, const LargeDbSize& size = LargeDbSize()) {
    return largeStatisticsDatabase(engine, size);
}

// The same for a native handle of the engine's own C API (the file path, or a libpq conninfo).
QString largeDatabaseNativeTarget(db::EngineKind engine);

// A new, empty benchmark database of that engine under a name of its own (a file in the benchmark directory,
// or a server database named after KARTOVIA_BENCH_PG_DATABASE and the name), made from the schema with the
// initial data; an old one of the name is replaced. Returns its connection string.
QString freshBenchDatabase(db::EngineKind engine, const QString& name);
