#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "MessageDialogs.h"
#include "Translations.h"

// What Qt itself shows must be Russian too: the standard buttons and the file dialog of the import.
TEST(RussianTexts, QtButtonsAndTheFileDialogSpeakRussian) {
    installRussianTranslations(*qApp);
    QMessageBox box(QMessageBox::Question, "Бухтон", "?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "Да");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&'), "Нет");

    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("Выписки"));
    QFileDialog dialog(nullptr, "Выбор файла банковской выписки", dir.path(), "Все файлы (*.*)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(dir.path());
    QTRY_COMPARE(model->rowCount(root), 1);
    const QModelIndex folder = model->index(0, 2, root);
    EXPECT_EQ(model->data(folder).toString(), "Папка");
    for (int c = 0; c < model->columnCount(root); ++c) {
        const QString caption = model->headerData(c, Qt::Horizontal).toString();
        EXPECT_FALSE(caption.contains(QRegularExpression("[A-Za-z]"))) << caption.toStdString();
    }
}

TEST(RussianTexts, MessagesWarnExceptTheStartUpRequests) {
    EXPECT_EQ(messageIcon("Отсутствует запись об организации.\r\nСоздайте ее в справочнике \"Организация\"."),
              QMessageBox::Information);
    EXPECT_EQ(messageIcon("Ошибка БД [acDelRowExecute]\r\nFOREIGN KEY constraint failed"),
              QMessageBox::Warning);
    EXPECT_EQ(messageIcon("База данных не доступна"), QMessageBox::Warning);
}
