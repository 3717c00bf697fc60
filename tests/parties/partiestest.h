#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "data/session.h"
#include "platform/db/dataset.h"
#include "platform/ui/grid.h"
#include "support/fakes.h"
#include "support/sessiontest.h"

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

// An editor whose number another workstation stores after every check of the save passed, just before the
// post: race gets the number the editor is about to store (box: the editor's number input).
template <typename Editor, QLineEdit* Editor::*box>
class LateRacingEditor : public Editor {
  public:
    template <typename... Args>
    explicit LateRacingEditor(std::function<void(const QString&)> race, Args&&... args)
        : Editor(std::forward<Args>(args)...), race_(std::move(race)) {}

  protected:
    void storeRecord() override {
        Editor::storeRecord();
        race_((this->*box)->text().trimmed());
    }

  private:
    std::function<void(const QString&)> race_;
};
