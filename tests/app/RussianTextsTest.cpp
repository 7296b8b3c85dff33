/*
 * Checks that what the user reads is Russian: texts drawn by Qt itself, the icon picked for a
 * message, the locale used for dates and the buttons of a question. The tests that look at Qt's
 * widgets call installRussianTranslations() on the application first, since a box or dialog takes
 * its texts when it is built. The locale test works on the process environment, which the whole
 * test program shares, so it puts the old values back at the end.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
    // A native dialog would bring the platform's own texts and need not be backed by the file
    // system model looked up below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex root = model->index(dir.path());
    // QFileSystemModel reads folders in a background thread, so the row for the new subfolder
    // appears only after events have run; QTRY_COMPARE keeps them running until it does or the
    // time is up.
    QTRY_COMPARE(model->rowCount(root), 1);
    // Column 2 of QFileSystemModel is the type of the entry, after name and size.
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
    EXPECT_EQ(messageIcon("Взносы индивидуального предпринимателя за 2026 год\n\nФиксированные: 57 390,00 "
                          "₽"),
              QMessageBox::Information);
    EXPECT_EQ(messageIcon("База данных восстановлена из копии от 02.05.2024 09:30."),
              QMessageBox::Information);
    // Begins with the same two words as the restore message above yet must warn, so those words
    // alone cannot decide the icon.
    EXPECT_EQ(messageIcon("База данных не доступна"), QMessageBox::Warning);
}

// Qt reads the dates' locale from the environment: a system without one of its own gets Russian dates,
// a user's own locale is left alone.
TEST(RussianTexts, DatesAreRussianUnlessTheUserHasALocaleOfHisOwn) {
    const char* names[] = {"LC_ALL", "LC_TIME", "LANG"};
    QByteArray saved[3];
    for (int i = 0; i < 3; ++i)
        saved[i] = qgetenv(names[i]);
    // An empty string stands for an unset variable. In the fourth row LC_ALL=C outranks the German
    // LANG, so LC_ALL itself must change and LC_TIME stays unset; in the last row the Ukrainian
    // LC_TIME outranks LANG=C and is kept.
    const struct {
        const char* all;
        const char* time;
        const char* lang;
        const char* wantAll;
        const char* wantTime;
    } cases[] = {
        {"", "", "", "", "ru_RU.UTF-8"},
        {"", "", "C.UTF-8", "", "ru_RU.UTF-8"},
        {"", "", "en_US.UTF-8", "", "ru_RU.UTF-8"},
        {"C", "", "de_DE.UTF-8", "ru_RU.UTF-8", ""},
        {"", "", "de_DE.UTF-8", "", ""},
        {"", "uk_UA.UTF-8", "C", "", "uk_UA.UTF-8"},
    };
    for (const auto& c : cases) {
        const char* values[] = {c.all, c.time, c.lang};
        for (int i = 0; i < 3; ++i)
            *values[i] ? qputenv(names[i], values[i]) : qunsetenv(names[i]);
        preferRussianDates();
        EXPECT_EQ(qgetenv("LC_ALL"), QByteArray(c.wantAll)) << c.all << "/" << c.time << "/" << c.lang;
        EXPECT_EQ(qgetenv("LC_TIME"), QByteArray(c.wantTime)) << c.all << "/" << c.time << "/" << c.lang;
    }
    for (int i = 0; i < 3; ++i)
        saved[i].isEmpty() ? qunsetenv(names[i]) : qputenv(names[i], saved[i]);
}

// The question that can be called off takes Esc as "Отмена", never as "Нет": an import asked whether to
// leave documents out must stop, not load everything.
TEST(RussianTexts, EscCallsAQuestionOff) {
    installRussianTranslations(*qApp);
    MessageDialogs dialogs;
    QStringList buttons;
    QTimer press;
    press.setInterval(10);
    QObject::connect(&press, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer may fire before the box is on screen, and the key is sent only once it is
        // visible.
        if (!box || !box->isVisible()) return;
        press.stop();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text().remove('&');
        QTest::keyClick(box, Qt::Key_Escape);
    });
    press.start();
    // ask() blocks until the box is answered, so the key has to come from the timer running inside
    // it.
    EXPECT_EQ(dialogs.ask("Пропустить их?"), Dialogs::Answer::Cancel);
    // The order of buttons in a box depends on the platform's style, so it is sorted away.
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Да", "Нет", "Отмена"}));
}
