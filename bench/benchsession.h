#pragma once

#include <QString>
#include <memory>

#include "data/session.h"
#include "platform/db/fieldtype.h"

// A session of the benchmarks on a database of that engine: services as given, the connection opened and
// the dialect set as the login sets it for the engine.
std::unique_ptr<Session> openBenchSession(db::EngineKind engine, const QString& connection,
                                          Services services = Services::real());
