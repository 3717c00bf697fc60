// Draws the built-in background picture of the main window (main.jpg beside this file). Not part of the
// build: run it once when the picture is to be redrawn.
//
//   g++ -std=c++20 -fPIC makebackground.cpp $(pkg-config --cflags --libs Qt6Gui) -o makebackground
//   QT_QPA_PLATFORM=offscreen ./makebackground main.jpg
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("main.jpg");
    QImage image(1024, 640, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0.0, QColor(0x14, 0x3d, 0x73));
    sky.setColorAt(0.6, QColor(0x3a, 0x86, 0xc8));
    sky.setColorAt(1.0, QColor(0xd9, 0xe8, 0xf5));
    p.fillRect(image.rect(), sky);

    QRadialGradient glow(image.width() * 0.75, image.height() * 0.3, 260);
    glow.setColorAt(0.0, QColor(255, 255, 255, 70));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(image.rect(), glow);

    // A road running to the horizon.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 48, 60, 150));
    p.drawPolygon(QPolygonF({QPointF(180, 640), QPointF(490, 380), QPointF(534, 380), QPointF(844, 640)}));
    p.setBrush(QColor(255, 255, 255, 160));
    for (int i = 0; i < 6; ++i) {
        const double y = 400 + i * i * 7.0 + i * 18.0;
        const double h = 6 + i * 4.0;
        const double w = 2 + i * 1.2;
        p.drawRect(QRectF(512 - w / 2, y, w, h));
    }

    QFont title(QStringLiteral("Noto Sans CJK SC"));
    title.setPixelSize(56);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(0, 0, 0, 90));
    p.drawText(image.rect().adjusted(3, 3, 3, -337), Qt::AlignCenter, QStringLiteral("嘉途汽车租赁管理系统"));
    p.setPen(Qt::white);
    p.drawText(image.rect().adjusted(0, 0, 0, -340), Qt::AlignCenter, QStringLiteral("嘉途汽车租赁管理系统"));
    p.end();
    return image.save(out, "JPG", 80) ? 0 : 1;
}
