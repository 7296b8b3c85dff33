#pragma once

#include <QIcon>

// The tool bar pictures of the list windows, drawn rather than shipped as image files so that they
// follow the screen's pixel ratio and need no resource bundle.
namespace ToolIcons {
QIcon plus();
QIcon pencil();
QIcon cross();
} // namespace ToolIcons
