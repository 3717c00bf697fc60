// The seams the screens build on: a record saved together with other statements, and the command presets
// that every list screen takes from the main window.

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/commandregistry.h"
#include "data/listscreen.h"
#include "data/recordeditor.h"
#include "support/sessiontest.h"

namespace {

// A colour editor that also writes a second statement with the record; the test decides whether that
// statement fails.
class ColourEditor : public RecordEditor {
  public:
    explicit ColourEditor(Session& session) : RecordEditor(session, QStringLiteral("颜色")) {
        colour = new QLineEdit(this);
        body()->addWidget(colour);
        bind(colour, QStringLiteral("颜色"));
        storeFailedText = QStringLiteral("数据库发生异常，存储失败！");
    }
    QLineEdit* colour;
    QString companion;  // the statement written with the record

  protected:
    void writeWithRecord(SaveKind) override { session().connection().execute(companion); }
};

class SeamsTest : public SessionTest {};

TEST_P(SeamsTest, RecordAndCompanionStatementsAreStoredTogetherOrNotAtAll) {
    ColourEditor editor(*session);
    editor.openAppend(QStringLiteral("select * from [车辆颜色]"));
    editor.colour->setText(QStringLiteral("霞光紫"));
    // The companion names a column that does not exist: the engine refuses it after the post went through.
    editor.companion = QStringLiteral("update [车辆颜色] set [没有此列]=1");
    editor.SaveExitClick();
    EXPECT_EQ(fakes.messages->texts(), QStringList{QStringLiteral("数据库发生异常，存储失败！")});
    EXPECT_TRUE(editor.lastStoreError().contains(QStringLiteral("没有此列")))
        << editor.lastStoreError().toStdString();
    EXPECT_TRUE(rows(QStringLiteral("select 颜色 from 车辆颜色 where 颜色='霞光紫'")).isEmpty());
    EXPECT_EQ(editor.colour->text(), QStringLiteral("霞光紫"));  // the input is kept for another try

    // The second try stores the row once, with the companion's change.
    fakes.messages->clear();
    editor.companion = QStringLiteral("update [车辆颜色] set [颜色]=") + s(QStringLiteral("晨光紫")) +
                       QStringLiteral(" where [颜色]=") + s(QStringLiteral("霞光紫"));
    editor.SaveExitClick();
    EXPECT_TRUE(fakes.messages->texts().isEmpty()) << fakes.messages->texts().join(u'\n').toStdString();
    EXPECT_TRUE(editor.lastStoreError().isEmpty());
    EXPECT_EQ(rows(QStringLiteral("select 颜色 from 车辆颜色 where 颜色 like '%光紫'")),
              QStringList{QStringLiteral("晨光紫")});
}

class ColourList : public ListScreen {
  public:
    static ListScreenConfig config() {
        ListScreenConfig c;
        c.caption = QStringLiteral("颜色");
        c.showSql = QStringLiteral("select * from [车辆颜色] order by [颜色]");
        c.queryTables = QStringLiteral("车辆颜色");
        c.exportTitle = QStringLiteral("颜色");
        return c;
    }
    explicit ColourList(Session& session, QWidget* parent = nullptr) : ListScreen(session, config(), parent) {
        insertButton(QStringLiteral("押金处理"));
    }
    int modified = 0;
    ScreenPreset seen;
    QString shownSql;

  protected:
    void modifyRecord() override { ++modified; }
    void presetApplied(const ScreenPreset& preset) override { seen = preset; }
    void listOpened() override { shownSql = query().sql(); }
};

// The registry gives every list screen its command's preset: caption, period, query and the buttons a
// read-only variant hides (the double click does not edit behind a hidden "修改").
TEST_P(SeamsTest, RegistryAppliesPresetsToListScreens) {
    conn().execute(QStringLiteral("insert into [车辆颜色] ([颜色]) values (") + s(QStringLiteral("红")) +
                   ")");
    QWidget parent;
    CommandRegistry registry(*session, &parent);
    ColourList* shown = nullptr;
    registry.registerScreen(QStringLiteral("Tcolours"), [&](const ScreenPreset&, QWidget* p) {
        auto screen = std::make_unique<ColourList>(*session, p);
        shown = screen.get();
        return std::unique_ptr<QDialog>(std::move(screen));
    });
    CommandEntry readOnly;
    readOnly.name = QStringLiteral("颜色查询");
    readOnly.preset.formClass = QStringLiteral("Tcolours");
    readOnly.preset.caption = QStringLiteral("颜色查询");
    readOnly.preset.period = QStringLiteral("本月账目");
    readOnly.preset.sql = QStringLiteral("select * from [车辆颜色] where [颜色]=") + s(QStringLiteral("红"));
    readOnly.preset.hiddenButtons = {QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除"),
                                     QStringLiteral("押金处理")};
    registry.add(readOnly);
    CommandEntry full;
    full.name = QStringLiteral("颜色管理");
    full.preset.formClass = QStringLiteral("Tcolours");
    registry.add(full);

    bool checked = false;
    const auto script = [&](QDialog& dialog) {
        auto* list = dynamic_cast<ColourList*>(&dialog);
        ASSERT_NE(list, nullptr);
        if (list->windowTitle() == QStringLiteral("颜色查询")) {
            EXPECT_EQ(list->period(), QStringLiteral("本月账目"));
            EXPECT_EQ(list->shownSql, readOnly.preset.sql);
            EXPECT_TRUE(list->isReadOnly());
            for (const char* caption : {"添加", "修改", "删除", "押金处理"})
                EXPECT_TRUE(list->toolbarButton(QString::fromUtf8(caption))->isHidden()) << caption;
            EXPECT_FALSE(list->findButton->isHidden());
            list->GridDblClick();
            EXPECT_EQ(list->modified, 0);
        } else {
            EXPECT_FALSE(list->isReadOnly());
            EXPECT_TRUE(list->period().isEmpty());
            EXPECT_EQ(list->shownSql, ColourList::config().showSql);
            EXPECT_FALSE(list->toolbarButton(QStringLiteral("押金处理"))->isHidden());
            list->GridDblClick();
            EXPECT_EQ(list->modified, 1);
        }
        checked = true;
    };
    fakes.modal->push(script);
    fakes.modal->push(script);
    ASSERT_TRUE(registry.run(QStringLiteral("颜色查询")));
    EXPECT_TRUE(checked);
    checked = false;
    ASSERT_TRUE(registry.run(QStringLiteral("颜色管理")));
    EXPECT_TRUE(checked);
    (void)shown;
}

KT_BOTH_ENGINES(SeamsTest);

}  // namespace
