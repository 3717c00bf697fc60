#include "upgrade.h"

#include <QSet>

#include <map>
#include "platform/crypto/passwordhash.h"
#include "platform/db/backend.h"

#include "audit.h"
#include "journal.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/log/log.h"
#include "schema.h"

namespace schema {
namespace {

const QString kVersionTable = QString::fromUtf8(db::storage::kSchemaVersionTable);
const QString kVersionColumn = QStringLiteral("版本");
// Upgrading workstations of one server database take turns on this lock (held to the end of a step).
constexpr int kUpgradeLockKey = 20070308;
// Duplicates listed per column in the refusal; the rest are counted.
constexpr int kListedDuplicates = 20;
// Rows with values no guard can mend listed in the refusal.
constexpr int kListedRows = 20;
// Rows passed through the guards at once when looking for the ones they refuse.
constexpr int kMendingChunk = 1000;

// Takes the turn of this workstation among those upgrading one server database (held to the end of the
// transaction). The embedded database's write lock, taken by the transaction, does the same there.
void takeUpgradeTurn(db::Connection& connection) {
    if (connection.engine() == db::EngineKind::PostgreSQL)
        connection.executeNative(QStringLiteral("select pg_advisory_xact_lock(") +
                                 QString::number(kUpgradeLockKey) + QLatin1Char(')'));
}

// The rows of a result of engine text, each as its texts.
std::vector<QStringList> catalogueRows(db::Connection& connection, const QString& sql) {
    db::ResultBuffer result;
    connection.backend()->query(sql, {}, result);
    std::vector<QStringList> rows;
    for (int r = 0; r < result.physicalRows(); ++r) {
        QStringList row;
        for (int c = 0; c < result.columnCount(); ++c) {
            const db::Cell cell = result.cell(r, c);
            row << (cell.kind == db::Cell::Int ? QString::number(cell.i) : db::ResultBuffer::text(cell));
        }
        rows.push_back(row);
    }
    return rows;
}

// Passes every stored row of the embedded database through the guards. A value no guard can mend (an
// invalid date, an amount out of range) refuses the step; the refusal names each such row by its table,
// key and column, as the duplicate numbers are named, so that support can correct it.
void mendStoredValues(Upgrade& u) {
    QStringList refused;
    bool more = false;
    for (const Mending& mending : sqliteMendings()) {
        // Tables that later steps bring are not there yet.
        if (!u.connection().hasTable(mending.table)) continue;
        try {
            u.run(mending.statement);
            continue;
        } catch (const db::DbError&) {
            // A failed statement changes nothing; the rows it refused are looked for below.
        }
        const Table* table = findTable(mending.table);
        const QString key = table ? table->key : QStringLiteral("rowid");
        const auto rowids =
            catalogueRows(u.connection(), QStringLiteral("select rowid from ") + mending.table +
                                              QStringLiteral(" order by rowid"));
        const auto passes = [&](const QString& statement, const QString& where) {
            try {
                u.run(statement + QStringLiteral(" where ") + where);
                return true;
            } catch (const db::DbError&) {
                return false;
            }
        };
        for (size_t first = 0; first < rowids.size() && !more; first += kMendingChunk) {
            const size_t last = std::min(rowids.size(), first + kMendingChunk) - 1;
            if (passes(mending.statement,
                       QStringLiteral("rowid between %1 and %2").arg(rowids[first][0], rowids[last][0])))
                continue;
            for (size_t row = first; row <= last && !more; ++row) {
                const QString rowid = rowids[row][0];
                if (passes(mending.statement, QStringLiteral("rowid=") + rowid)) continue;
                if (refused.size() == kListedRows) {
                    more = true;
                    break;
                }
                const QString keyValue =
                    catalogueRows(u.connection(), QStringLiteral("select ") + key + QStringLiteral(" from ") +
                                                      mending.table + QStringLiteral(" where rowid=") + rowid)
                        .front()
                        .value(0);
                for (const QString& column : mending.columns) {
                    try {
                        u.run(QStringLiteral("update ") + mending.table + QStringLiteral(" set ") + column +
                              QLatin1Char('=') + column + QStringLiteral(" where rowid=") + rowid);
                    } catch (const db::DbError& e) {
                        refused << QStringLiteral("表[") + mending.table + QStringLiteral("]中[") + key +
                                       QStringLiteral("]为") + keyValue + QStringLiteral("的记录的[") +
                                       column + QStringLiteral("]：") + e.message();
                    }
                }
            }
        }
    }
    if (refused.isEmpty()) return;
    if (more) refused << QStringLiteral("……（只列出前%1条记录）").arg(kListedRows);
    throw db::DbError(QStringLiteral("以下记录中的值不能按新的规则保存。请先修改这些记录，再启动本程序：\n") +
                      refused.join(QLatin1Char('\n')));
}

// The unique numbers: one party number per party, one plate per vehicle, one contract number per rental
// and per reservation.
void uniqueNumbers(Upgrade& u) {
    const std::vector<std::pair<QString, QString>> numbers = {
        {QStringLiteral("客户档案"), QStringLiteral("客户编号")},
        {QStringLiteral("会员档案"), QStringLiteral("会员编号")},
        {QStringLiteral("车辆档案"), QStringLiteral("车牌号")},
        {QStringLiteral("车辆出租"), QStringLiteral("合同号")},
        {QStringLiteral("车辆预租"), QStringLiteral("合同号")},
    };
    u.requireUnique(numbers);
    for (const auto& [table, column] : numbers) u.makeIndexUnique(table, column);
}

// The indexes the lists and statistics read by (dates, return times, plates), and on the embedded kind the
// guards that keep its values to the server's rules. The guards' mending pass refuses, and so reports, a
// stored value that cannot be mended (an invalid date).
// Tables that later steps bring get their indexes and guards from those steps.
// Creates every index (unique ones aside) of the tables present that the database does not have yet, in the
// given engine's form.
void createMissingIndexes(Upgrade& u, db::EngineKind form) {
    for (const Table& table : tables()) {
        if (!u.connection().hasTable(table.name)) continue;
        for (const Index& index : table.indexes)
            if (!index.unique) u.run(createIndex(table, index, true, form));
    }
}

void indexesAndGuards(Upgrade& u) {
    createMissingIndexes(u, db::EngineKind::SQLite);  // the plain form, as this step was released
    if (u.engine() != db::EngineKind::SQLite) return;
    for (const SchemaObject& object : generatedObjects(db::EngineKind::SQLite))
        if (object.kind == SchemaObject::Kind::Trigger && u.connection().hasTable(object.table))
            u.run(object.create);
    mendStoredValues(u);
}

// The vehicle handover sheets: their tables, and the accessory list they check, filled with its usual rows.
void handoverSheets(Upgrade& u) {
    const bool listMissing = !u.connection().hasTable(QStringLiteral("随车附件"));
    for (const char* name : {"随车附件", "车辆交验单", "车辆损伤", "交验损伤", "交验照片"}) {
        const QString table = QString::fromUtf8(name);
        if (u.connection().hasTable(table)) continue;
        for (const QString& statement : createTableStatements(table, u.engine())) u.run(statement);
    }
    if (listMissing)
        for (const QString& statement : initialLookupStatements()) u.run(statement);
}

// The server's checks of amounts, numbers and dates (see serverDomains and serverColumnCheck) and "+"
// between texts. Rows that break a check are reported, table, row and value, before anything changes; the
// embedded kind has kept these rules in its guards all along. Tables an earlier step brought have their
// column checks already.
void serverChecks(Upgrade& u) {
    if (u.engine() != db::EngineKind::PostgreSQL) return;
    std::map<QString, QString> domainChecks;
    for (const ServerDomain& d : serverDomains()) domainChecks[d.name] = d.check;
    const auto checkOf = [&](const Column& c) -> QString {
        switch (c.type) {
            case ColumnType::Money:
                return domainChecks[QStringLiteral("kt_money")];
            case ColumnType::DateTime:
                return domainChecks[QStringLiteral("kt_datetime")];
            case ColumnType::Date:
                return c.dayOnly ? QString() : domainChecks[QStringLiteral("kt_date")];
            default:
                return QString();
        }
    };
    std::vector<Upgrade::ColumnCheck> checks;
    std::vector<std::pair<const Table*, const Column*>> columnChecks;
    for (const Table& table : tables()) {
        if (!u.connection().hasTable(table.name)) continue;
        for (const Column& c : table.columns) {
            // The column in parentheses: the condition's literals ('NaN') are the server's own, not values
            // for the column that the translator would check.
            const QString value = u'(' + c.name + u')';
            QString condition = serverColumnCheck(c, value);
            if (!condition.isEmpty()) {
                columnChecks.push_back({&table, &c});
            } else {
                condition = checkOf(c);
                if (condition.isEmpty()) continue;
                condition.replace(QStringLiteral("VALUE"), value);
            }
            checks.push_back({table.name, table.key, c.name, condition});
        }
    }
    u.requireValid(checks);
    for (const ServerDomain& domain : serverDomains())
        if (!domain.check.isEmpty())
            u.run(QStringLiteral("alter domain ") + domain.name + QStringLiteral(" add constraint ") +
                  serverCheckName(domain) + QStringLiteral(" check (") + domain.check + u')');
    for (const auto& [table, column] : columnChecks) {
        const QString name = serverColumnCheckName(*table, *column);
        if (u.hasConstraint(name)) continue;
        u.run(QStringLiteral("alter table ") + table->name + QStringLiteral(" add constraint ") + name +
              QStringLiteral(" check (") + serverColumnCheck(*column) + u')');
    }
    u.run(serverTextPlusStatement());
}

// The counters of the contract numbers, each started at the largest number of its kind and day that any
// table holds (yyyyMMdd and a counter of five digits or more), so that no number in use is drawn again. A
// database that has the table already (a backup restored from before versions were recorded) keeps the
// larger of its counter and the numbers found.
void contractCounters(Upgrade& u) {
    const QString counters = QString::fromUtf8(kContractCounterTable);
    const bool sqlite = u.engine() == db::EngineKind::SQLite;
    if (!u.connection().hasTable(counters))
        for (const QString& statement : createTableStatements(counters, u.engine())) u.run(statement);
    for (const QString& kind : contractNumberKinds()) {
        QStringList numbers;
        for (const auto& [table, column] : contractNumberColumns(kind))
            numbers << QStringLiteral("select trim(") + column + QStringLiteral(") as n from ") + table;
        // Counters of up to nine digits: they fit the column; longer ones are no numbers the program drew.
        const QString wellFormed =
            sqlite ? QStringLiteral("length(n) between 13 and 17 and n not glob '*[^0-9]*'")
                   : QStringLiteral("n ~ '^[0-9]{13,17}$'");
        const QString larger =
            sqlite ? QStringLiteral("max(末号, excluded.末号)")
                   : QStringLiteral("greatest(") + counters + QStringLiteral(".末号, excluded.末号)");
        u.run(QStringLiteral("insert into ") + counters + QStringLiteral(" (类别, 日期, 末号) select '") +
              kind + QStringLiteral("', substr(n, 1, 8), max(cast(substr(n, 9) as integer)) from (") +
              numbers.join(QStringLiteral(" union all ")) + QStringLiteral(") as numbers where ") +
              wellFormed +
              QStringLiteral(" group by substr(n, 1, 8) on conflict (类别, 日期) do update set 末号=") +
              larger);
    }
}

// Operator passwords kept as hashes instead of plain text, and the table of wrong passwords typed at the
// login. A stored password is compared trimmed at the login, so its trimmed text is hashed; an empty one
// (which never logged in) stays empty.
void hashedPasswords(Upgrade& u) {
    db::Dataset operators(&u.connection());
    operators.open(QStringLiteral("select * from 管理员"));
    for (operators.first(); !operators.eof(); operators.next()) {
        db::Field password = operators.fieldByName(QStringLiteral("密码"));
        const QString stored = password.asString().trimmed();
        if (stored.isEmpty() || crypto::isPasswordHash(stored)) continue;
        operators.edit();
        password.setString(crypto::hashPassword(stored));
        operators.post();  // by the row's own key: each operator gets a salt of its own
    }
    const QString failures = QStringLiteral("登录失败");
    if (!u.connection().hasTable(failures))
        for (const QString& statement : createTableStatements(failures, u.engine())) u.run(statement);
}

// The audit trail: its table, and the triggers that record every change of the contract and money tables
// and of the operators (audit.h). The trail starts empty: what was stored before has no history.
void auditTrail(Upgrade& u) {
    if (u.connection().hasTable(auditTable())) return;
    for (const QString& statement : createTableStatements(auditTable(), u.engine())) u.run(statement);
}

// The cash journal, the shifts it is kept in and the payment methods. The journal starts empty at the
// upgrade: the money taken before it has no rows.
void cashJournal(Upgrade& u) {
    for (const QString& table : {shiftTable(), journalTable(), paymentMethodTable()}) {
        if (u.connection().hasTable(table)) continue;
        for (const QString& statement : createTableStatements(table, u.engine())) u.run(statement);
        if (table == paymentMethodTable())
            for (const QString& statement : initialPaymentMethodStatements()) u.run(statement);
    }
}

void writeVersion(db::Connection& connection, int version) {
    if (!connection.hasTable(kVersionTable)) {
        for (const QString& statement : versionTableStatements()) connection.executeNative(statement);
    }
    connection.executeNative(QStringLiteral("update ") + kVersionTable + QStringLiteral(" set ") +
                             kVersionColumn + QStringLiteral("=") + QString::number(version));
}

// The server's indexes made again with their columns' nulls first, the order in which the program's lists
// sort ascending (the embedded engine's indexes hold them so already).
void serverIndexOrder(Upgrade& u) {
    if (u.engine() != db::EngineKind::PostgreSQL) return;
    for (const Table& table : tables()) {
        if (!u.connection().hasTable(table.name)) continue;
        for (const Index& index : table.indexes) {
            u.run(QStringLiteral("drop index if exists ") + indexName(table.name, index));
            u.run(createIndex(table, index, false, db::EngineKind::PostgreSQL));
        }
    }
}

// The indexes the today board reads by (open rentals by their return, reservations by their start, free
// vehicles by type, insurance by its end), on the tables present.
void todayBoardIndexes(Upgrade& u) {
    createMissingIndexes(u, u.engine());
}

}  // namespace

// The upgrade steps. To change the schema of the databases in use (a new index, a new column, another
// storage of money or dates):
//   1. append a step at the end of this list (never change or reorder a step that has been released: the
//      databases at the counters have applied it already); its statements run in one transaction and must
//      work on both engines (Upgrade::run with each engine's text where they differ);
//   2. change tables.cpp (or createStatements) so that a new database is created in the same shape as an old
//      one after all steps;
//   3. extend the upgrade test in tests/schema, which compares an upgraded database with a new one.
// A step that changes the columns of an audited table (schema/audit.h) ends by running auditStatements()
// again, so that the trail records the new columns.
const std::vector<UpgradeStep>& upgradeSteps() {
    static const std::vector<UpgradeStep> steps = {
        {QStringLiteral("客户编号、会员编号、车牌号和合同号不能重复"), uniqueNumbers},
        {QStringLiteral("查询和统计用的索引；内嵌数据库的金额、日期和数值按服务器的规则保存"),
         indexesAndGuards},
        {QStringLiteral("车辆交验单：出车和收车时车辆的状况、损伤、照片和签名"), handoverSheets},
        {QStringLiteral("服务器数据库的金额、日期和数值按内嵌数据库的规则保存；文本可以用“+”连接"),
         serverChecks},
        {QStringLiteral("合同号按类别和日期计数，用过的合同号不再重复使用"), contractCounters},
        {QStringLiteral("管理员的口令只保存其散列值；登录失败的记录"), hashedPasswords},
        {QStringLiteral("操作日志：记录合同、金额和管理员表的每一次改动"), auditTrail},
        {QStringLiteral("服务器数据库的索引按空值在前排序，列表不必读完所有的行"), serverIndexOrder},
        {QStringLiteral("收款流水、班次和付款方式"), cashJournal},
        {QStringLiteral("今日看板用的索引：未结算的合同、当天的预租、待租车辆和保险到期"), todayBoardIndexes},
    };
    return steps;
}

QStringList tablesMadeByUpgrades() {
    QStringList made;
    for (const char* name : {"随车附件", "车辆交验单", "车辆损伤", "交验损伤", "交验照片"})
        made << QString::fromUtf8(name);
    made << QString::fromUtf8(kContractCounterTable) << QStringLiteral("登录失败");
    made << shiftTable() << journalTable() << paymentMethodTable();
    return made;
}

int currentVersion() {
    return static_cast<int>(upgradeSteps().size());
}

QStringList versionTableStatements() {
    return {QStringLiteral("create table ") + kVersionTable + QStringLiteral(" (") + kVersionColumn +
                QStringLiteral(" integer not null)"),
            QStringLiteral("insert into ") + kVersionTable + QStringLiteral(" (") + kVersionColumn +
                QStringLiteral(") values (") + QString::number(currentVersion()) + QStringLiteral(")")};
}

int storedVersion(db::Connection& connection) {
    if (!connection.hasTable(kVersionTable)) return 0;
    db::Dataset query(&connection);
    query.open(QStringLiteral("select max(") + kVersionColumn + QStringLiteral(") from ") + kVersionTable);
    if (query.isEmpty() || query.isNull(0, 0))
        throw db::DbError(QStringLiteral("数据库的版本记录是空的：表") + kVersionTable +
                          QStringLiteral("没有版本号"));
    return static_cast<int>(query.field(0).asInteger());
}

QString newerDatabaseText(int stored, int current) {
    return QStringLiteral(
               "数据库的版本（%1）比本程序的版本（%"
               "2）新，本程序不能使用这个数据库。请您安装新版本的程序后再启动！")
        .arg(stored)
        .arg(current);
}

db::EngineKind Upgrade::engine() const {
    return connection_.engine();
}

void Upgrade::run(const QString& sql) {
    connection_.executeNative(sql);
}

void Upgrade::run(const QString& sqlite, const QString& postgres) {
    connection_.executeNative(engine() == db::EngineKind::SQLite ? sqlite : postgres);
}

void Upgrade::requireUnique(const std::vector<std::pair<QString, QString>>& columns) {
    QStringList found;
    for (const auto& [table, column] : columns) {
        db::Dataset query(&connection_);
        query.open(QStringLiteral("select ") + column + QStringLiteral(", count(*) from ") + table +
                   QStringLiteral(" where ") + column + QStringLiteral(" is not null group by ") + column +
                   QStringLiteral(" having count(*)>1 order by ") + column);
        if (query.isEmpty()) continue;
        QStringList values;
        for (int row = 0; row < query.recordCount() && row < kListedDuplicates; ++row) {
            const QString value = query.text(row, 0);
            values << (value.isEmpty() ? QStringLiteral("（空）") : value) + QStringLiteral("（") +
                          query.text(row, 1) + QStringLiteral("条）");
        }
        if (query.recordCount() > kListedDuplicates)
            values << QStringLiteral("等共%1个").arg(query.recordCount());
        found << QStringLiteral("表[") + table + QStringLiteral("]的[") + column + QStringLiteral("]：") +
                     values.join(QStringLiteral("、"));
    }
    if (found.isEmpty()) return;
    throw db::DbError(
        QStringLiteral(
            "以下编号在数据库中有重复，每个编号只能用于一条记录。请先修改这些记录，再启动本程序：\n") +
        found.join(QLatin1Char('\n')));
}

void Upgrade::requireValid(const std::vector<ColumnCheck>& checks) {
    QStringList found;
    for (const ColumnCheck& check : checks) {
        db::Dataset query(&connection_);
        query.open(QStringLiteral("select ") + check.key + QStringLiteral(", CAST(") + check.column +
                   QStringLiteral(" AS text) from ") + check.table + QStringLiteral(" where not (") +
                   check.condition + QStringLiteral(") order by ") + check.key);
        if (query.isEmpty()) continue;
        QStringList rows;
        for (int row = 0; row < query.recordCount() && row < kListedDuplicates; ++row)
            rows << check.key + u'=' + query.text(row, 0) + QStringLiteral("（") + query.text(row, 1) +
                        QStringLiteral("）");
        if (query.recordCount() > kListedDuplicates)
            rows << QStringLiteral("等共%1行").arg(query.recordCount());
        found << QStringLiteral("表[") + check.table + QStringLiteral("]的[") + check.column +
                     QStringLiteral("]：") + rows.join(QStringLiteral("、"));
    }
    if (found.isEmpty()) return;
    throw db::DbError(
        QStringLiteral("以下记录的值不能保存：金额不能是NaN、不能超过15位有效数字，数值不能是NaN或"
                       "无穷大，日期须在1年到9999年之间。请先修改这些记录，再启动本程序：\n") +
        found.join(QLatin1Char('\n')));
}

bool Upgrade::hasConstraint(const QString& name) {
    db::Dataset query(&connection_);
    // The server keeps unquoted names in small letters.
    query.open(QStringLiteral("select count(*) from pg_constraint where lower(conname)=lower('") + name +
               QStringLiteral("')"));
    return query.field(0).asInteger() > 0;
}

void Upgrade::makeIndexUnique(const QString& table, const QString& column) {
    Index index;
    index.columns << column;
    index.unique = true;
    const QString name = indexName(table, index);
    run(QStringLiteral("drop index if exists ") + name);
    run(QStringLiteral("create unique index ") + name + QStringLiteral(" on ") + table +
        QStringLiteral(" (") + column + QStringLiteral(")"));
}

UpgradeResult upgradeDatabase(db::Connection& connection) {
    const int current = currentVersion();
    UpgradeResult result;
    result.from = storedVersion(connection);
    if (result.from > current) throw db::DbError(newerDatabaseText(result.from, current));
    int version = result.from;
    while (version < current) {
        db::Transaction transaction(connection);  // takes the write lock (SQLite) at once
        takeUpgradeTurn(connection);
        // Another workstation may have upgraded meanwhile.
        const int found = storedVersion(connection);
        if (found > current) throw db::DbError(newerDatabaseText(found, current));
        if (found != version)
            logging::info(QStringLiteral("数据库已由其他工作站从版本%1升级到版本%2，本工作站没有再做这些步骤")
                              .arg(version)
                              .arg(found));
        version = found;
        if (version == current) break;
        const UpgradeStep& step = upgradeSteps()[static_cast<size_t>(version)];
        try {
            Upgrade upgrade(connection);
            step.apply(upgrade);
            writeVersion(connection, version + 1);
            transaction.commit();
        } catch (const db::DbError& e) {
            throw db::DbError(QStringLiteral("数据库不能从版本%1升级到版本%2（%3），这一步没有做任何改动。\n")
                                      .arg(version)
                                      .arg(version + 1)
                                      .arg(step.description) +
                                  e.message(),
                              e.statement(), e.kind());
        }
        logging::info(QStringLiteral("数据库已从版本%1升级到版本%2：").arg(version).arg(version + 1) +
                      step.description);
        ++version;
        ++result.applied;
    }
    result.to = version;
    return result;
}

namespace {

QString kindName(SchemaObject::Kind kind) {
    switch (kind) {
        case SchemaObject::Kind::Index:
            return QStringLiteral("索引");
        case SchemaObject::Kind::Trigger:
            return QStringLiteral("触发器");
        case SchemaObject::Kind::Constraint:
            return QStringLiteral("约束");
    }
    return QString();
}

// The generated objects of expected that the database does not hold (names compared without regard to
// case: the server keeps unquoted names in small letters).
std::vector<SchemaObject> missingObjects(db::Connection& connection,
                                         const std::vector<SchemaObject>& expected) {
    const QString sql =
        connection.engine() == db::EngineKind::SQLite
            ? QStringLiteral("select type, name from sqlite_master where type in ('index','trigger')")
            : QStringLiteral(
                  "select 'index', indexname::text from pg_indexes where schemaname='public' "
                  "union all select 'trigger', t.tgname::text from pg_trigger t join pg_class c on "
                  "c.oid=t.tgrelid where c.relnamespace='public'::regnamespace and not t.tgisinternal "
                  "union all select 'constraint', conname::text from pg_constraint where "
                  "connamespace='public'::regnamespace");
    QSet<QString> present;
    for (const QStringList& row : catalogueRows(connection, sql))
        present.insert(row.value(0) + QLatin1Char(':') + row.value(1).toLower());
    static const QHash<SchemaObject::Kind, QString> kinds = {
        {SchemaObject::Kind::Index, QStringLiteral("index")},
        {SchemaObject::Kind::Trigger, QStringLiteral("trigger")},
        {SchemaObject::Kind::Constraint, QStringLiteral("constraint")}};
    std::vector<SchemaObject> missing;
    for (const SchemaObject& object : expected)
        if (!present.contains(kinds.value(object.kind) + QLatin1Char(':') + object.name.toLower()))
            missing.push_back(object);
    return missing;
}

}  // namespace

QStringList restoreMissingObjects(db::Connection& connection) {
    const std::vector<SchemaObject> expected = generatedObjects(connection.engine());
    if (missingObjects(connection, expected).empty()) return {};
    db::Transaction transaction(connection);
    takeUpgradeTurn(connection);
    // Looked at again in turn: another workstation starting now may have made them meanwhile.
    const std::vector<SchemaObject> missing = missingObjects(connection, expected);
    Upgrade upgrade(connection);
    // A unique index can only come back over unique values: duplicates stored meanwhile are named first.
    std::vector<std::pair<QString, QString>> unique;
    for (const SchemaObject& object : missing) {
        const Table* table = findTable(object.table);
        if (object.kind != SchemaObject::Kind::Index || !table) continue;
        for (const Index& index : table->indexes)
            if (index.unique && index.columns.size() == 1 && indexName(table->name, index) == object.name)
                unique.emplace_back(table->name, index.columns.front());
    }
    QStringList restored;
    try {
        upgrade.requireUnique(unique);
        for (const SchemaObject& object : missing) {
            upgrade.run(object.create);
            restored << kindName(object.kind) + object.name + QStringLiteral("（表[") + object.table +
                            QStringLiteral("]）");
        }
        transaction.commit();
    } catch (const db::DbError& e) {
        throw db::DbError(
            QStringLiteral("数据库缺少的索引或触发器不能重新建立，没有做任何改动。\n") + e.message(),
            e.statement(), e.kind());
    }
    for (const QString& object : restored)
        logging::warning(QStringLiteral("数据库缺少") + object + QStringLiteral("，已重新建立"));
    return restored;
}

}  // namespace schema
