#include "rental/chosecusdlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "data/session.h"
#include "data/sqltext.h"
#include "platform/ui/grid.h"
#include "rental/pickercaller.h"
#include "rental/pickerfilter.h"

Tfrmchosecus::Tfrmchosecus(Session& session, PickerCaller& caller, const QString& filter, QWidget* parent)
    : QDialog(parent),
      session_(session),
      caller_(caller),
      filter_(filter),
      member_(caller.memberSelected()),
      query_(std::make_unique<db::Dataset>()) {
    setWindowTitle(QStringLiteral("选择客户"));
    query_->setConnection(&session.connection());

    auto* layout = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    numberEdit = new QLineEdit(this);
    relation1Box = new QComboBox(this);
    nameEdit = new QLineEdit(this);
    relation2Box = new QComboBox(this);
    sexBox = new QComboBox(this);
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
    filterButton = new QPushButton(QStringLiteral("过滤"), this);
    refreshButton = new QPushButton(QStringLiteral("刷新"), this);
    filters->addWidget(filterButton);
    filters->addWidget(refreshButton);
    layout->addLayout(filters);

    grid = new ui::Grid(this);
    grid->setDataset(query_.get());
    std::vector<ui::GridColumn> columns;
    for (const QString& field :
         {key(), QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("证件"),
          QStringLiteral("证件号码"), QStringLiteral("联系电话")}) {
        ui::GridColumn c;
        c.field = field;
        columns.push_back(c);
    }
    grid->setColumns(columns);
    grid->setFooter({{key(), ui::FooterItem::Kind::Count, QStringLiteral("总计:0人")}});
    layout->addWidget(grid, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    chooseButton = new QPushButton(QStringLiteral("选择"), this);
    exitButton = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(chooseButton);
    buttons->addWidget(exitButton);
    layout->addLayout(buttons);
    resize(720, 420);

    connect(filterButton, &QPushButton::clicked, this, &Tfrmchosecus::FilterClick);
    connect(refreshButton, &QPushButton::clicked, this, &Tfrmchosecus::RefreshClick);
    connect(chooseButton, &QPushButton::clicked, this, &Tfrmchosecus::ChooseClick);
    connect(exitButton, &QPushButton::clicked, this, &Tfrmchosecus::ExitClick);
    connect(grid, &ui::Grid::rowDoubleClicked, this, [this](int) { ChooseClick(); });
}

Tfrmchosecus::~Tfrmchosecus() = default;

QString Tfrmchosecus::table() const {
    return member_ ? QStringLiteral("会员档案") : QStringLiteral("客户档案");
}

QString Tfrmchosecus::key() const {
    return member_ ? QStringLiteral("会员编号") : QStringLiteral("客户编号");
}

void Tfrmchosecus::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!shown_) FormShow();
}

void Tfrmchosecus::FormShow() {
    shown_ = true;
    QString where;
    if (!filter_.trimmed().isEmpty())
        where = QStringLiteral("where ") + key() + QStringLiteral(" like ") +
                sqlString(session_, QStringLiteral("%") + filter_ + QStringLiteral("%")) +
                QStringLiteral(" ");
    openList(QStringLiteral("select * from [") + table() + QStringLiteral("] ") + where +
             QStringLiteral("order by [") + key() + QStringLiteral("]"));
}

void Tfrmchosecus::openList(const QString& sql) {
    query_->close();
    query_->open(sql);
    grid->updateFooter();
}

void Tfrmchosecus::setCurrentRow(int row) {
    query_->moveTo(row);
}

QString Tfrmchosecus::footerText() const {
    return grid->footerText(key());
}

void Tfrmchosecus::FilterClick() {
    const QString number = numberEdit->text().trimmed();
    const QString name = nameEdit->text().trimmed();
    const QString sex = sexBox->currentText().trimmed();
    if (number.isEmpty() && name.isEmpty() && sex.isEmpty()) {
        session_.messages().error(QStringLiteral("请您选择正确的字段！"));
        return;
    }
    auto like = [this](const QString& value) {
        return sqlString(session_, QStringLiteral("%") + value + QStringLiteral("%"));
    };
    QString condition;
    if (!number.isEmpty())
        condition = QStringLiteral(" [") + key() + QStringLiteral("] like ") + like(number);
    if (!name.isEmpty()) {
        const QString clause = QStringLiteral(" [姓名] like ") + like(name);
        condition = rental::joinClause(condition, rental::relationWord(relation1Box), clause, clause);
    }
    if (!sex.isEmpty()) {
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
    if (!query_->isOpen() || query_->recNo() < 0) return;  // nothing listed, nothing to choose
    if (query_->fieldByName(QStringLiteral("黑名单")).asBoolean()) {
        session_.messages().error(member_ ? QStringLiteral("该会员已被列入黑名单！")
                                          : QStringLiteral("该客户已被列入黑名单！"));
        return;
    }
    caller_.partyChosen(query_->fieldByName(key()).asString(), member_);
    accept();
}

void Tfrmchosecus::ExitClick() {
    reject();
}
