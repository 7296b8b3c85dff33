#pragma once

#include <QLabel>

// A label drawn as a link: blue, a hand cursor, and a click that the owner turns into an address.
class LinkLabel : public QLabel {
    Q_OBJECT
public:
    LinkLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};
