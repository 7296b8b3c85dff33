/*
 * Lets the user pick one database copy from a list. Rows are added in the order of files_, so a
 * row number is also an index into files_, and chosen() relies on that: sorting or filtering the
 * list widget alone would return the wrong file.
 */
#include "BackupChoice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "DbSafety.h"

BackupChoice::BackupChoice(const QStringList& files, QWidget* parent) : QDialog(parent), files_(files) {
    setWindowTitle(QStringLiteral("Восстановить из копии"));
    auto* caption = new QLabel(QStringLiteral("Копии базы данных, последняя сверху:"), this);
    lbCopies = new QListWidget(this);
    lbCopies->setObjectName(QStringLiteral("lbCopies"));
    for (const QString& f : files_)
        lbCopies->addItem(backups::label(f) + (backups::verified(f) ? QStringLiteral("  (проверена)")
                                                                    : QStringLiteral("  (не проверена)")));
    // With the first row current and the restore button as default, Enter at once accepts the top
    // copy.
    if (!files_.isEmpty()) lbCopies->setCurrentRow(0);
    connect(lbCopies, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    btRestore = new QPushButton(QStringLiteral("Восстановить"), this);
    btRestore->setDefault(true);
    btCancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(btRestore, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btRestore);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(lbCopies, 1);
    layout->addLayout(buttons);
    resize(300, 300);
}

// It gives the highlighted file after Cancel too, so the caller must test the result of exec()
// first.
QString BackupChoice::chosen() const {
    return files_.value(lbCopies->currentRow());
}
