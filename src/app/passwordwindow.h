#pragma once

#include <initializer_list>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

// The small lock windows of the desk (pause and wake-up): a masked password row above a row of buttons.
// Creates the label "口    令" and the masked input on window and lays them out with the buttons.
void layOutPasswordWindow(QDialog* window, QLabel** label, QLineEdit** input,
                          std::initializer_list<QPushButton*> buttons);
