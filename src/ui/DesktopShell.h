#pragma once

#include "Shell.h"

// The shell's "open": files, web addresses and mail links go to the system's default handler.
class DesktopShell : public Shell {
public:
    bool open(const QString& target, QString* error = nullptr) override;
    // Asks the desktop (xdg-mime) for the default application of the file's type.
    bool canOpen(const QString& file) override;
};
