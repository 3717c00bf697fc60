#pragma once

#include <QComboBox>
#include <QString>

// The filters of the vehicle and customer pickers: up to three clauses, each joined to the condition so far
// by the relation chosen between them ("并且" and, "或者" or).
namespace rental {

// "并且" gives "and", "或者" gives "or", anything else nothing.
inline QString relationWord(const QComboBox* box) {
    const QString t = box->currentText().trimmed();
    if (t == QStringLiteral("并且")) return QStringLiteral("and");
    if (t == QStringLiteral("或者")) return QStringLiteral("or");
    return QString();
}

// The clause after the condition so far and the relation word when both are there; otherwise the clause in
// place of the condition (replacement: the clause's text when it stands alone).
inline QString joinClause(const QString& condition, const QString& relation, const QString& clause,
                          const QString& replacement) {
    if (!condition.trimmed().isEmpty() && !relation.isEmpty())
        return condition + QLatin1Char(' ') + relation + clause;
    return replacement;
}

// A relation box: empty, "并且", "或者".
inline void fillRelationBox(QComboBox* box) {
    box->addItems({QString(), QStringLiteral("并且"), QStringLiteral("或者")});
}

}  // namespace rental
