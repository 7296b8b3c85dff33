#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "BackupChoice.h"
#include "MainWindowFixture.h"
#include "TfAbout.h"
#include "TfAktiv.h"
#include "TfBook.h"
#include "TfDohod.h"
#include "TfOptions.h"
#include "TfOrg.h"
#include "TfSprav.h"
#include "TfSpravCard.h"
#include "TfTorg.h"
#include "TfUpdate.h"
#include "TfVznos.h"

namespace {

bool digitsOnly(const QString& text) {
    for (QChar c : text)
        if (c.isLetter()) return false;
    return !text.trimmed().isEmpty();
}

QString where(const QWidget* w) {
    return w->window()->windowTitle() + " / " + w->metaObject()->className() + " " + w->objectName();
}

// Every text of `window` that its widget shows cut: labels, buttons, choices, group titles, combo
// boxes narrower than their texts need, column headings, and cells of figures (amounts, dates,
// document numbers), which must never lose a digit; the window's own title beside its buttons.
QStringList cutTexts(QWidget* window) {
    QStringList cut;
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    if (window->isWindow() && title.horizontalAdvance(window->windowTitle()) + 150 > window->width())
        cut << "title: " + window->windowTitle();
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || Qt::mightBeRichText(l->text())) continue;
            int need = 0;
            for (const QString& line : l->text().split('\n'))
                need = qMax(need, l->fontMetrics().horizontalAdvance(line));
            if (need > l->contentsRect().width()) cut << where(l) + ": " + l->text();
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty()) continue;
            if (auto* t = qobject_cast<QToolButton*>(b); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly)
                continue;
            if (b->sizeHint().width() > b->width() + 1) cut << where(b) + ": " + b->text();
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->fontMetrics().horizontalAdvance(g->title()) + 16 > g->width())
                cut << where(g) + ": " + g->title();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // The box's own measure of its longest choice beside the arrow.
            if (c->count() > 0 && c->sizeHint().width() > c->width() + 1)
                cut << where(c) + QStringLiteral(": %1 < %2").arg(c->width()).arg(c->sizeHint().width());
        } else if (auto* v = qobject_cast<QTableView*>(w)) {
            const QAbstractItemModel* m = v->model();
            // Totals are painted bold.
            QFont font = v->font();
            font.setBold(v->objectName().endsWith("Itog"));
            const QFontMetrics fm(font);
            for (int col = 0; col < m->columnCount(); ++col) {
                if (v->isColumnHidden(col)) continue;
                const int width = v->columnWidth(col);
                if (v->horizontalHeader()->isVisible()) {
                    const QString head = m->headerData(col, Qt::Horizontal).toString();
                    if (v->horizontalHeader()->fontMetrics().horizontalAdvance(head) + 8 > width)
                        cut << where(v) + " heading: " + head;
                }
                for (int row = 0; row < qMin(m->rowCount(), 60); ++row) {
                    const QString text = m->data(m->index(row, col)).toString();
                    const int need = fm.horizontalAdvance(text) + 6;
                    if ((digitsOnly(text) || text.endsWith(':')) && need > width)
                        cut << where(v) + QStringLiteral(" cell %1,%2: ").arg(row).arg(col) + text;
                }
            }
        }
    }
    return cut;
}

// With BUKHTON_SHOTS set to a folder, each window checked is saved there as a picture, for a person
// to look at (run under a real X server of 1024x768 for the screen's look).
void shoot(QWidget* window, const QString& name) {
    const QString folder = qEnvironmentVariable("BUKHTON_SHOTS");
    if (!folder.isEmpty()) window->grab().save(folder + '/' + name + ".png");
}

} // namespace

class WindowTextsTest : public MainWindowTest {
protected:
    // Runs `open`, which shows `window` modally, and checks its texts while it is up.
    void expectWhole(
        QWidget* window, const std::function<void()>& open, const char* name,
        const std::function<void()>& inside = [] {}) {
        withModal(window, open, [&] {
            inside();
            shoot(window, QString::fromLatin1(name));
            EXPECT_EQ(cutTexts(window), QStringList()) << name;
        });
    }
};

// The main window at 1024x768 with every register holding figures as long as they get (amounts
// near the limit, document numbers of six digits), then every card and window at its own size.
TEST_F(WindowTextsTest, EveryWindowShowsItsTextsWholeAt1024x768) {
    startWithBook();
    addKniga(1, "+", "2024-01-10", "999999999.99", "Альфа", "Услуги", "Договор", "299999");
    addKniga(1, "-", "2024-03-31", "999999999.99", "Бета", "Аренда", "Счёт", "2999999");
    addAktiv(2, "Станок", "2024-05-30", "2024-06-15", "999999999.99", "999999999.99", "33.3333333333333",
             "999999999.99");
    addTorg(3, "2024-07-05", "299999", "3 квартал 2024", "999999999.99");
    exec(QStringLiteral("INSERT INTO OPS(YEAR_ID, KV, DATE, DOC_NUM, PERIOD, TYPE, OPS, UCHET) "
                        "VALUES(%1, 4, '2024-12-28', '299999', '2024', 'Ф', 999999999.99, 1)")
             .arg(book));
    start();
    main->resize(1024, 768);
    for (const char* page : {"acDohod", "acAktiv", "acTorgSbor", "acVznos"}) {
        command(page);
        QApplication::processEvents();
        shoot(main, QString::fromLatin1(page));
        EXPECT_EQ(cutTexts(main), QStringList()) << page;
    }
    // The tax page is laid out anew elsewhere; here it is only pictured.
    command("acNalog");
    QApplication::processEvents();
    shoot(main, "acNalog");

    BackupChoice choice({dir.filePath("db/bukhton-20240501-093000.db")}, main);
    const struct {
        QWidget* window;
        std::function<void()> open;
        const char* name;
    } windows[] = {
        {program->fDohod.get(), [&] { program->fDohod->Initialize(nullptr, 1, QString()); }, "TfDohod"},
        {program->fAktiv.get(), [&] { program->fAktiv->Initialize(nullptr, 1, QString()); }, "TfAktiv"},
        {program->fTorg.get(), [&] { program->fTorg->Initialize(nullptr, 1, QString()); }, "TfTorg"},
        {program->fVznos.get(), [&] { program->fVznos->Initialize(nullptr, 1, QString()); }, "TfVznos"},
        {program->fOrg.get(), [&] { program->fOrg->showModal(); }, "TfOrg"},
        {program->fAbout.get(), [&] { program->fAbout->showModal(); }, "TfAbout"},
        {program->fUpdate.get(), [&] { program->fUpdate->showModal(); }, "TfUpdate"},
        {program->fSpravCard.get(), [&] { program->fSpravCard->openRow(0); }, "TfSpravCard"},
        {program->fSprav.get(), [&] { program->fSprav->open(TSpravType::stClient, main); }, "TfSprav"},
        {program->fSprav.get(), [&] { program->fSprav->open(TSpravType::stBook, main); }, "TfSprav books"},
        {program->fOptions.get(), [&] { program->fOptions->showModal(); }, "TfOptions"},
        {&choice, [&] { choice.exec(); }, "BackupChoice"},
    };
    for (const auto& w : windows)
        expectWhole(w.window, w.open, w.name);
    // Both pages of the book card.
    expectWhole(
        program->fBook.get(), [&] { program->fBook->openRow(book); }, "TfBook",
        [&] {
            auto* pages = program->fBook->findChild<QTabWidget*>();
            ASSERT_NE(pages, nullptr);
            shoot(program->fBook.get(), "TfBook page 1");
            EXPECT_EQ(cutTexts(program->fBook.get()), QStringList()) << "TfBook page 1";
            pages->setCurrentIndex(1);
        });
}

// The card opened from a list or the menu stands in the middle of the main window, not at the
// corner of the screen where its hidden owner would put it.
TEST_F(WindowTextsTest, TheOrganisationCardOpensInTheMiddleOfTheMainWindow) {
    startWithBook();
    start();
    main->setGeometry(200, 150, 900, 600);
    QPoint cardCentre, mainCentre;
    withModal(
        program->fOrg.get(), [&] { main->openOrg(); },
        [&] {
            cardCentre = program->fOrg->frameGeometry().center();
            mainCentre = main->frameGeometry().center();
        });
    EXPECT_LE((cardCentre - mainCentre).manhattanLength(), 4) << cardCentre.x() << "," << cardCentre.y();
}

// Enter on a focused button presses it, in a card (where no other key saves) and in the main window.
TEST_F(WindowTextsTest, EnterOnAFocusedButtonPressesIt) {
    startWithBook();
    start();
    withModal(
        program->fOrg.get(), [&] { program->fOrg->showModal(); },
        [&] {
            auto* save = child<QPushButton>(program->fOrg.get(), "btnSave");
            save->setFocus();
            QTest::keyClick(save, Qt::Key_Return);
            EXPECT_FALSE(program->fOrg->isVisible()) << "the save ran and closed the card";
        });
    command("acDohod");
    auto* newButton = part<QToolButton>(registerView("Dohod"), "btNew");
    int opened = 0;
    whenModal(
        program->fDohod.get(), [&] { ++opened; }, true);
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    newButton->setFocus();
    QTest::keyClick(newButton, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(opened, 1);
}
