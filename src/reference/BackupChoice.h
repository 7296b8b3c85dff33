#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// The copies of the database to restore one from, listed by their dates, newest first.
class BackupChoice : public QDialog {
    Q_OBJECT
public:
    BackupChoice(const QStringList& files, QWidget* parent = nullptr);
    // The file of the chosen copy; empty when none is chosen.
    QString chosen() const;

    QListWidget* lbCopies = nullptr;
    QPushButton* btRestore = nullptr;
    QPushButton* btCancel = nullptr;

private:
    QStringList files_;
};
