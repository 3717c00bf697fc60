#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "app/session.h"
#include "platform/db/dataset.h"
#include "platform/ui/grid.h"
#include "support/fakes.h"
#include "support/testdb.h"

// The rows a list draws as blacklisted (red), by the text of their first column; the grid's columns are
// those of the screen, without 黑名单.
inline QStringList redRows(ui::Grid* grid) {
    ui::DatasetModel* model = grid->model();
    EXPECT_EQ(model->columnOf(QStringLiteral("黑名单")), -1);
    QStringList out;
    for (int r = 0; r < model->rowCount(); ++r) {
        const bool red = model->data(model->index(r, 0), Qt::ForegroundRole).value<QColor>() == Qt::red;
        EXPECT_EQ(red, model->data(model->index(r, 0), Qt::BackgroundRole).isValid()) << r;
        if (red) out << model->displayText(r, 0);
    }
    return out;
}

// A session on the test's database for the customer and driver screens, with a helper to read values back.
class PartiesTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        session = std::make_unique<Session>(fakes.services(), QDir::tempPath());
        session->connection().open(database().connectionString());
        session->bast().SetDBObject(isSqlite() ? pAccess : pMSSQL);
        session->StrDelim = session->bast().StrDelimiter();
        session->DateDelim = session->bast().DateDelimiter();
        session->AllowModifyDelete = true;
    }
    void TearDown() override {
        session.reset();
        EngineTest::TearDown();
    }

    // The rows of a query, each as its column texts joined by "|".
    QStringList rows(const QString& sql) {
        db::Dataset q(&conn());
        q.open(sql);
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (int c = 0; c < q.fieldCount(); ++c) cells << q.field(c).asString();
            out << cells.join(u'|');
        }
        return out;
    }

    // A small picture file that loads.
    QString picture(const QString& name) {
        const QString path = pictures.filePath(name);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path, "PNG");
        return path;
    }

    FakeServices fakes;
    std::unique_ptr<Session> session;
    QTemporaryDir pictures;
};
