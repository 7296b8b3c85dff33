/*
 * Drives the settings window with mouse and key events while it is shown modally. Each test hands
 * a lambda to withOptions, which opens the window, runs the lambda inside the modal loop and
 * closes the window again; clicks in the tree then decide which pane is visible. All openings
 * within a test share the one window object the program owns, so each test opens it twice to tell
 * what an opening resets from what it keeps.
 */
#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <stdexcept>

#include <gtest/gtest.h>

#include "ProgramFixture.h"
#include "TfOptions.h"

namespace {

// The whole program in a temporary folder; the settings window needs no database.
class OptionsTest : public ProgramTest {
protected:
    void SetUp() override { startProgram(); }

    TfOptions& options() { return *program->fOptions; }

    // Shows the window modally and runs `inside` while it is up, then closes it.
    void withOptions(const std::function<void(TfOptions&)>& inside) {
        bool ran = false;
        // showModal returns only after the window closes, so the timer is queued first and fires
        // from the window's own event loop. The close stands outside the check: if some other
        // widget is modal, the loop is still asked to end, `ran` stays false and the test fails
        // instead of passing with nothing checked.
        QTimer::singleShot(0, [&] {
            if (QApplication::activeModalWidget() == &options()) {
                ran = true;
                inside(options());
            }
            options().close();
        });
        program->fOptions->showModal();
        EXPECT_TRUE(ran);
    }

    // isVisible needs the parents shown as well, so this list means something only inside
    // withOptions.
    QStringList visiblePanes() {
        QStringList out;
        for (QWidget* w : options().findChildren<QWidget*>())
            if (w->objectName().startsWith("lt") && w->isVisible()) out << w->objectName();
        return out;
    }

    // The tree node named `name` ("tvText").
    QTreeWidgetItem* node(const QString& name) {
        QTreeWidget* tree = child<QTreeWidget>(&options(), "TreeView1");
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (TfOptions::nodeName(*it) == name) return *it;
        throw std::runtime_error("no tree node named " + name.toStdString());
    }

    // The item must lie under expanded parents, because Qt gives a hidden item an empty rectangle
    // and the click would miss it. The rectangle is in viewport coordinates, hence the click goes
    // to the viewport.
    void clickNode(QTreeWidgetItem* node) {
        QTreeWidget* tree = child<QTreeWidget>(&options(), "TreeView1");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
    }
};

} // namespace

TEST_F(OptionsTest, EachNodeShowsExactlyItsOwnPane) {
    withOptions([&](TfOptions& o) {
        EXPECT_EQ(o.windowTitle(), "Настройки");
        EXPECT_TRUE(node("tvImport")->isExpanded());
        EXPECT_TRUE(visiblePanes().isEmpty());
        struct Case {
            QTreeWidgetItem* node;
            QString pane;
        };
        // tvText comes first and last, so going back to a pane already seen is checked too.
        const Case cases[] = {{node("tvText"), "ltText"},
                              {node("tvExcept"), "ltExcept"},
                              {node("tvLinks"), "ltLinks"},
                              {node("tvText"), "ltText"}};
        for (const Case& c : cases) {
            clickNode(c.node);
            EXPECT_EQ(visiblePanes(), QStringList({c.pane}));
        }
        // The root only groups its children.
        clickNode(node("tvImport"));
        // ltText is still up from the last case.
        EXPECT_EQ(visiblePanes(), QStringList({"ltText"}));
    });
    // Every opening starts with no pane.
    withOptions([&](TfOptions&) { EXPECT_TRUE(visiblePanes().isEmpty()); });
}

TEST_F(OptionsTest, TheReplacementTableIsInertButKeepsWhatWasTyped) {
    withOptions([&](TfOptions& o) {
        clickNode(node("tvText"));
        QTableWidget* t = child<QTableWidget>(&o, "grTextReplace");
        EXPECT_EQ(t->rowCount(), 1);
        EXPECT_TRUE(t->isColumnHidden(0));
        EXPECT_EQ(t->horizontalHeaderItem(1)->text(), "Найти строку");
        EXPECT_EQ(t->horizontalHeaderItem(2)->text(), "Заменить на строку");
        EXPECT_EQ(t->columnWidth(1), 210);
        EXPECT_FALSE(child<QToolButton>(&o, "btEdit")->isEnabled());
        EXPECT_FALSE(child<QToolButton>(&o, "btDel")->isEnabled());
        t->item(0, 1)->setText("ООО");
        child<QLineEdit>(&o, "filterTR")->setFocus();
        QTest::keyClicks(child<QLineEdit>(&o, "filterTR"), "abc");
        EXPECT_EQ(child<QLineEdit>(&o, "filterTR")->text(), "abc");
        // Backspace clears the whole filter, not one character.
        QTest::keyClick(child<QLineEdit>(&o, "filterTR"), Qt::Key_Backspace);
        EXPECT_EQ(child<QLineEdit>(&o, "filterTR")->text(), "");
        EXPECT_EQ(t->rowCount(), 1);
        // Left in the filter for the second opening to find.
        QTest::keyClicks(child<QLineEdit>(&o, "filterTR"), "xyz");
    });
    withOptions([&](TfOptions& o) {
        EXPECT_EQ(child<QTableWidget>(&o, "grTextReplace")->item(0, 1)->text(), "ООО");
        EXPECT_EQ(child<QLineEdit>(&o, "filterTR")->text(), "xyz");
    });
}
