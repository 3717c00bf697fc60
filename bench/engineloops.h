#pragma once

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/db/fieldtype.h"

// The engines' own speed: the rows of a program statement (translated once, outside the timing) stepped
// through the sqlite3 or libpq C API, every value read. The same loop serves every benchmark's baseline.
void runEngineLoop(benchmark::State& state, db::EngineKind engine, const QString& programSql);
// The same for a screen that runs several statements at a time: each iteration runs the statements of the
// next round (cycling through them), each stepped as above.
// Several statements one after the other in each iteration (one round).
void runEngineLoop(benchmark::State& state, db::EngineKind engine, const QStringList& programSqls);
// The same for statements already in the engine's own text (as the layer ran them).
void runNativeLoop(benchmark::State& state, db::EngineKind engine, const QStringList& engineSqls);
void runEngineRounds(benchmark::State& state, db::EngineKind engine, const std::vector<QStringList>& rounds);
// The same on another database (its native target: the file, or a libpq conninfo; opened for writing),
// with prepare run before each iteration outside the timing (the next round's state, through the layer).
void runEngineRoundsOn(benchmark::State& state, db::EngineKind engine, const QString& nativeTarget,
                       const std::vector<QStringList>& rounds, const std::function<void()>& prepare);
