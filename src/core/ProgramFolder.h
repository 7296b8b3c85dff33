#pragma once

#include <QString>

// Where the program reads and writes: the templates, the workbooks it produces (files), the downloaded
// updates (update) and the data file with its backups (db). Every such path comes from here.
//
// Two layouts:
// - portable: the executable sits in a folder it can write that carries its templates (build/app/, a
//   copy on a USB stick); templates/, files/, update/ and db/ all lie beside it;
// - installed: anything else (/usr/bin/bukhton); the data file, backups and updates go to the user's
//   data folder (~/.local/share/Bukhton), the workbooks to a "Бухтон" folder of the user's documents,
//   the templates are read beside the executable when it has them, else from ../share/bukhton/templates.
class ProgramFolder {
public:
    ProgramFolder() = default;
    // The portable layout at `root` (with or without the closing delimiter).
    explicit ProgramFolder(const QString& root);

    // The user's folders an installed program writes to; the defaults are the system's.
    struct UserFolders {
        QString data;      // QStandardPaths::AppDataLocation
        QString documents; // QStandardPaths::DocumentsLocation
    };
    static UserFolders systemUserFolders();
    // Decides the layout for an executable in `executableDir`.
    static ProgramFolder forExecutable(const QString& executableDir, const UserFolders& user);

    bool installed() const { return installed_; }
    // Each ends with the path delimiter.
    const QString& templates() const { return templates_; }
    const QString& files() const { return files_; }
    const QString& update() const { return update_; }
    const QString& db() const { return db_; }

    // Creates the data and workbook folders that are missing, readable by their owner only (0700).
    void createFolders() const;
    // Creates `path` and its missing parents readable by the owner only (0700); true when it exists.
    static bool makePrivateFolder(const QString& path);

private:
    bool installed_ = false;
    QString templates_;
    QString files_;
    QString update_;
    QString db_;
};
