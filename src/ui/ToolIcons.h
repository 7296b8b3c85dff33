#pragma once

#include <QIcon>

// The toolbar pictures of the views and list windows, drawn rather than shipped as files so that the
// program folder stays the executable and its templates.
enum class ToolIcon {
    New = 0,
    Edit = 1,
    Delete = 2,
    Copy = 3,
    Print = 4,
    Sum = 5,
    Filter = 6,
    Import = 7,
    Restore = 8
};

QIcon toolIcon(ToolIcon kind);

// The program's own icon, at every size the menu entry has it.
QIcon programIcon();

class QToolButton;
class QWidget;

// A picture button of a view toolbar (40 pixels high), named after its control.
QToolButton* makeToolButton(QWidget* parent, ToolIcon kind, const QString& objectName);
