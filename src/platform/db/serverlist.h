#pragma once

#include <QStringList>

namespace db {

// The PostgreSQL servers this machine can reach, as data sources for a connection string ("host" or
// "host,port"), in this order:
//   1. the local server: "localhost" on the default port, or, when that does not answer, the default
//      socket directory (for a server that listens on its socket only);
//   2. the servers named in KARTOVIA_SERVERS (entries separated by ";", each "host" or "host,port");
//   3. the server named by PGHOST/PGPORT.
// Each server is listed once, and only when it answers a ping: the list offers the servers that can be
// used now, and the operator may still type any other name.
QStringList findServers();

}  // namespace db
