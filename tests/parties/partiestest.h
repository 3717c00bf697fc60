#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <memory>

#include "data/session.h"
#include "platform/db/dataset.h"
#include "support/fakes.h"
#include "support/sessiontest.h"

// A session on the test's database for the customer and driver screens, with pictures to choose.
class PartiesTest : public SessionTest {
  protected:
    // A small picture file that loads.
    QString picture(const QString& name) {
        const QString path = pictures.filePath(name);
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        image.save(path, "PNG");
        return path;
    }

    QTemporaryDir pictures;
};
