#include "FileDialogs.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QSplitter>
#include <QTreeView>

std::unique_ptr<QFileDialog> statementFileDialog(QWidget* parent) {
    auto dialog = std::make_unique<QFileDialog>(
        parent, QStringLiteral("Выбор файла банковской выписки"), QString(),
        QStringLiteral("Текстовые файлы (банк) (*.txt);;CSV файлы (юмани) (*.csv);;Все файлы (*)"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setViewMode(QFileDialog::Detail);
    dialog->resize(760, 460);
    // The list's columns keep their first widths otherwise, and a date with its time is cut there.
    if (auto* list = dialog->findChild<QTreeView*>())
        for (int column = 1; column < 4; ++column)
            list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Room for "Компьютер" in the places on the left.
    if (auto* split = dialog->findChild<QSplitter*>()) split->setSizes({150, 610});
    return dialog;
}
