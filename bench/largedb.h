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
// database "kt_bench_large" lives on the server named by KARTOVIA_TEST_PG_SERVER.
QString largeDatabase(db::EngineKind engine, const LargeDbSize& size = LargeDbSize());

// The large database with the fleet's registers filled besides: 1,000,000 rows over fuelling, servicing,
// repairs, insurance, violations and accidents, added to an existing large database when they are missing.
QString largeFleetDatabase(db::EngineKind engine, const LargeDbSize& size = LargeDbSize());

// The same for a native handle of the engine's own C API (the file path, or a libpq conninfo).
QString largeDatabaseNativeTarget(db::EngineKind engine);
