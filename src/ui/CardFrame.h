#pragma once

class QDialog;
class QLayout;
class QPushButton;

// Lays a card out: its fields above, a tool bar along the bottom edge holding the "Сохранить"
// button, which no key presses (no key saves a card). Returns the button.
QPushButton* layOutCard(QDialog* card, QLayout* fields);

// Puts a shown card in the middle of the program's main window (its outermost shown owner), also
// when the list that owns it is hidden and would leave it at the corner of the screen.
void centreOnMainWindow(QDialog* card);
