#pragma once

class QDialog;
class QLayout;
class QPushButton;

// Lays a card out: its fields above, a tool bar along the bottom edge holding the "Сохранить"
// button, which no key presses (no key saves a card). Returns the button.
QPushButton* layOutCard(QDialog* card, QLayout* fields);
