#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "app/session.h"
#include "platform/db/dataset.h"
#include "support/fakes.h"
#include "support/testdb.h"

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
