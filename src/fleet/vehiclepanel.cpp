/*
 * Shows one vehicle in a group box: a picture above a grid of caption and value labels, one grid
 * line per Item. values_ is filled in the same order as items_, so values_[i] always shows
 * items_[i]. showQuery opens a query and chooses, from the row count and the Missing mode, between
 * showRow, a panel of "?" and clear(). showRow finds each item's column by name and formats it by
 * its kind, then passes the 图片路径 column to showPicture. picturePath_ holds the loaded file, and it
 * is empty whenever the picture is hidden.
 */
#include "fleet/vehiclepanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"

VehiclePanel::VehiclePanel(const QString& title, std::vector<Item> items, QWidget* parent)
    : QGroupBox(title, parent), items_(std::move(items)) {
    auto* layout = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    Image1->setAlignment(Qt::AlignCenter);
    // The picture's place is kept whether or not the vehicle has one, so that the screen around the panel
    // does not move while the clerk picks plates.
    Image1->setFixedSize(kPictureSize);
    // With retainSizeWhenHidden the layout keeps the hidden label's 200x150 space.
    QSizePolicy policy = Image1->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    Image1->setSizePolicy(policy);
    Image1->hide();
    layout->addWidget(Image1);
    auto* grid = new QGridLayout;
    for (size_t i = 0; i < items_.size(); ++i) {
        const int line = static_cast<int>(i);
        // Grid line i holds the caption in column 0 and the selectable value in column 1. Column 1
        // takes all the extra width.
        grid->addWidget(new QLabel(items_[i].caption, this), line, 0);
        auto* value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(value, line, 1);
        values_.push_back(value);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch(1);
}

QString VehiclePanel::value(int index) const {
    // at() throws std::out_of_range for an index outside 0..valueCount()-1.
    return values_.at(static_cast<size_t>(index))->text();
}

void VehiclePanel::fill(const QString& text) {
    for (QLabel* v : values_) v->setText(text);
}

void VehiclePanel::clear() {
    showPicture(QString());
    fill(QString());
}

void VehiclePanel::showPicture(const QString& path) {
    // The path is cleared first, so a failed load leaves picturePath() empty.
    picturePath_.clear();
    QPixmap picture;
    if (path.trimmed().isEmpty() || !picture.load(path.trimmed())) {
        Image1->clear();
        Image1->hide();
        return;
    }
    picturePath_ = path.trimmed();
    // The picture is scaled to fit 200x150 while keeping its shape. A 400x200 image, for example,
    // becomes 200x100.
    Image1->setPixmap(picture.scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    Image1->show();
}

void VehiclePanel::showRow(db::Dataset& row) {
    for (size_t i = 0; i < items_.size(); ++i) {
        const int column = row.fieldIndex(items_[i].column);
        // A column that is absent from the row shows "?", whatever the item's kind.
        QString text = QStringLiteral("?");
        if (column >= 0) {
            db::Field f = row.field(column);
            switch (items_[i].kind) {
                case Value::Text:
                    text = f.asString();
                    break;
                case Value::Date:
                    // A NULL date or distance shows empty, not "?".
                    text = f.isNull() ? QString() : f.asDate().toString(QStringLiteral("yyyy-MM-dd"));
                    break;
                case Value::Kilometres:
                    // For example, 12345 becomes "12345公里".
                    text = f.isNull() ? QString() : QString::number(f.asInteger()) + QStringLiteral("公里");
                    break;
            }
        }
        values_[i]->setText(text);
    }
    const int picture = row.fieldIndex(QStringLiteral("图片路径"));
    // A row without 图片路径 hides the picture.
    showPicture(picture >= 0 ? row.field(picture).asString() : QString());
}

void VehiclePanel::showQuery(db::Connection& connection, const QString& sql, Missing missing) {
    db::Dataset row(&connection);
    try {
        row.open(sql);
    } catch (const db::DbError&) {
        // A failed open is closed, so it counts as zero rows below.
        row.close();
    }
    const int rows = row.isOpen() ? row.recordCount() : 0;
    // For example, two rows in Clear mode clear the panel. Three rows in Unreadable mode show the
    // first one. Zero rows in Unreadable mode show "?" everywhere.
    if (rows == 1 || (rows > 1 && missing == Missing::Unreadable)) {
        row.first();
        showRow(row);
    } else if (missing == Missing::Unreadable) {
        showPicture(QString());
        fill(QStringLiteral("?"));
    } else {
        clear();
    }
}
