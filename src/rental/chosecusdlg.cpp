/*
 * Runs the party picker for either members or customers. member_ is read from the caller once, at
 * construction. From then on it fixes the table (会员档案 or 客户档案) and the number column used by the
 * label, the first list column, the sort and every query. formShow lists parties whose number
 * matches the caller's text, and FilterClick combines number, name and sex conditions. ChooseClick
 * passes the chosen number and the member flag back unless the party is blacklisted.
 */
#include "rental/chosecusdlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "data/session.h"
#include "data/sqltext.h"
#include "rental/pickercaller.h"
#include "rental/pickerfilter.h"

Tfrmchosecus::Tfrmchosecus(Session& session, PickerCaller& caller, const QString& filter, QWidget* parent)
    : PickerDialog(session, caller, filter, parent), member_(caller.memberSelected()) {
    setWindowTitle(QStringLiteral("选择客户"));
    auto* filters = new QHBoxLayout;
    numberEdit = new QLineEdit(this);
    relation1Box = new QComboBox(this);
    nameEdit = new QLineEdit(this);
    relation2Box = new QComboBox(this);
    sexBox = new QComboBox(this);
    // The blank first item means no sex filter, and RefreshClick returns to it.
    sexBox->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    rental::fillRelationBox(relation1Box);
    rental::fillRelationBox(relation2Box);
    filters->addWidget(new QLabel(member_ ? QStringLiteral("会员编号") : QStringLiteral("客户编号"), this));
    filters->addWidget(numberEdit);
    filters->addWidget(relation1Box);
    filters->addWidget(new QLabel(QStringLiteral("姓名"), this));
    filters->addWidget(nameEdit);
    filters->addWidget(relation2Box);
    filters->addWidget(new QLabel(QStringLiteral("性别"), this));
    filters->addWidget(sexBox);
    std::vector<ui::GridColumn> columns;
    for (const QString& field :
         {key(), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("证件"),
          QStringLiteral("证件号码"), QStringLiteral("联系电话")}) {
        ui::GridColumn c;
        c.field = field;
        columns.push_back(c);
    }
    layOut(filters, columns, key(), QStringLiteral("总计:0人"), nullptr);
    resize(720, 420);
}

QString Tfrmchosecus::table() const {
    return member_ ? QStringLiteral("会员档案") : QStringLiteral("客户档案");
}

QString Tfrmchosecus::key() const {
    return member_ ? QStringLiteral("会员编号") : QStringLiteral("客户编号");
}

void Tfrmchosecus::formShow() {
    QString where;
    // The caller's filter text narrows the list by number only.
    if (!filter_.trimmed().isEmpty())
        where =
            QStringLiteral("where ") + key() + QStringLiteral(" like ") + like(filter_) + QStringLiteral(" ");
    openList(QStringLiteral("select * from [") + table() + QStringLiteral("] ") + where +
             QStringLiteral("order by [") + key() + QStringLiteral("]"));
}

void Tfrmchosecus::FilterClick() {
    const QString number = numberEdit->text().trimmed();
    const QString name = nameEdit->text().trimmed();
    const QString sex = sexBox->currentText().trimmed();
    if (number.isEmpty() && name.isEmpty() && sex.isEmpty()) {
        session_.messages().error(QStringLiteral("请您选择正确的字段！"));
        return;
    }
    QString condition;
    if (!number.isEmpty())
        condition = QStringLiteral(" [") + key() + QStringLiteral("] like ") + like(number);
    if (!name.isEmpty()) {
        const QString clause = QStringLiteral(" [姓名] like ") + like(name);
        condition = rental::joinClause(condition, rental::relationWord(relation1Box), clause, clause);
    }
    if (!sex.isEmpty()) {
        // Sex is matched exactly against a quoted string, while number and name are matched with
        // like.
        const QString clause = QStringLiteral(" [性别]=") + sqlString(session_, sex);
        condition = rental::joinClause(condition, rental::relationWord(relation2Box), clause, clause);
    }
    if (condition.trimmed().isEmpty()) {
        session_.messages().error(QStringLiteral("请您输入完整的查询条件！"));
        return;
    }
    openList(QStringLiteral("select * from [") + table() + QStringLiteral("] where") + condition +
             QStringLiteral("order by [") + key() + QStringLiteral("]"));
    if (query_->isEmpty()) session_.messages().warning(QStringLiteral("没有符合条件的客户！"));
}

// Clears every filter and lists the whole table, ignoring the caller's filter text.
void Tfrmchosecus::RefreshClick() {
    numberEdit->clear();
    nameEdit->clear();
    sexBox->setCurrentIndex(0);
    relation1Box->setCurrentIndex(0);
    relation2Box->setCurrentIndex(0);
    openList(QStringLiteral("select * from [") + table() + QStringLiteral("] order by [") + key() +
             QStringLiteral("]"));
}

void Tfrmchosecus::ChooseClick() {
    if (!hasCurrent()) return;  // nothing listed, nothing to choose
    // A blacklisted party cannot be chosen, and the dialog stays open for another pick.
    if (query_->fieldByName(QStringLiteral("黑名单")).asBoolean()) {
        session_.messages().error(member_ ? QStringLiteral("该会员已被列入黑名单！")
                                          : QStringLiteral("该客户已被列入黑名单！"));
        return;
    }
    // Passes the number untrimmed together with member_, which tells the caller which table the
    // number belongs to.
    caller_.partyChosen(query_->fieldByName(key()).asString(), member_);
    accept();
}
