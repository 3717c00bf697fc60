/*
 * Lays out the shared masked-password row above a right-aligned row of buttons, for the small lock
 * windows.
 */
#include "passwordwindow.h"

#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

void layOutPasswordWindow(QDialog* window, QLabel** label, QLineEdit** input,
                          std::initializer_list<QPushButton*> buttons) {
    *label = new QLabel(QStringLiteral("口    令"), window);
    *input = new QLineEdit(window);
    (*input)->setEchoMode(QLineEdit::Password);
    (*label)->setBuddy(*input);

    auto* inputs = new QGridLayout;
    inputs->addWidget(*label, 0, 0);
    inputs->addWidget(*input, 0, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* button : buttons) {
        button->setMinimumWidth(80);
        row->addWidget(button);
    }
    auto* layout = new QVBoxLayout(window);
    layout->addLayout(inputs);
    layout->addLayout(row);
    // The fixed size keeps the window the same whichever buttons are passed.
    window->setFixedSize(300, 120);
}
