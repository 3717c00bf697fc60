#pragma once

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include "platform/db/fieldtype.h"

// The engines' own speed: the rows of a program statement (translated once, outside the timing) stepped
// through the sqlite3 or libpq C API, every value read. The same loop serves every benchmark's baseline.
void runEngineLoop(benchmark::State& state, db::EngineKind engine, const QString& programSql);
// Several statements one after the other in each iteration, on the database of that connection target
// (largeDatabaseNativeTarget).
void runEngineLoop(benchmark::State& state, db::EngineKind engine, const QStringList& programSqls);
