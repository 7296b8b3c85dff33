/*
 * Builds the settings dialog: a tree on the left decides which of the stacked panes on the right
 * is visible. The constructor makes the widgets once through FormCreate, while each show event
 * hides the panes again, so a newly opened window has just the tree until a child node is clicked.
 * A click travels from the tree item to the name stored in it and on to the pane whose object name
 * has the same ending, so the two sets of names must stay in step. Typing in the filter box
 * arrives through the event filter and ends, like the clear button, in grTextReplaceUpdate.
 */
#include "TfOptions.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "DataM.h"
#include "KeyOrigin.h"
#include "ToolIcons.h"

namespace {

// The node's name is kept apart from its visible text, so a caption can be reworded without
// breaking the search for the pane.
constexpr int kNameRole = Qt::UserRole + 1;

QTreeWidgetItem* node(QTreeWidgetItem* parent, const QString& text, const QString& name) {
    auto* n = new QTreeWidgetItem(parent, {text});
    n->setData(0, kNameRole, name);
    return n;
}

QWidget* placeholderPane(const QString& name, const QString& caption, QWidget* parent) {
    auto* pane = new QWidget(parent);
    pane->setObjectName(name);
    auto* l = new QVBoxLayout(pane);
    auto* label = new QLabel(caption, pane);
    label->setAlignment(Qt::AlignCenter);
    l->addWidget(label);
    return pane;
}

QToolButton* toolButton(const QIcon& icon, const QString& hint, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(icon);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setIconSize(QSize(20, 20));
    return b;
}

} // namespace

TfOptions::TfOptions(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    FormCreate();
}

QString TfOptions::nodeName(const QTreeWidgetItem* n) {
    return n ? n->data(0, kNameRole).toString() : QString();
}

void TfOptions::FormCreate() {
    setWindowTitle(QStringLiteral("Настройки"));

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setFixedWidth(185);
    tvImport = new QTreeWidgetItem(TreeView1, {QStringLiteral("Импорт")});
    tvImport->setData(0, kNameRole, QStringLiteral("tvImport"));
    tvExcept = node(tvImport, QStringLiteral("Исключения"), QStringLiteral("tvExcept"));
    tvText = node(tvImport, QStringLiteral("Замена текста"), QStringLiteral("tvText"));
    tvLinks = node(tvImport, QStringLiteral("Связи"), QStringLiteral("tvLinks"));
    tvImport->setExpanded(true);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* n) { TreeViewClick(n); });

    // The object names steer the window: the "lt" prefix lets hideAllPanes find a pane, and the
    // rest must equal the ending of the node's name.
    ltExcept = placeholderPane(QStringLiteral("ltExcept"), QStringLiteral("Except"), this);
    ltLinks = placeholderPane(QStringLiteral("ltLinks"), QStringLiteral("Links"), this);
    ltText = makeTextPane();

    auto* panes = new QVBoxLayout;
    panes->setContentsMargins(0, 0, 0, 0);
    // The panes share one vertical layout. A hidden widget takes no room in it, so the one pane
    // that is shown gets the whole area.
    panes->addWidget(ltExcept);
    panes->addWidget(ltText);
    panes->addWidget(ltLinks);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(TreeView1);
    layout->addLayout(panes, 1);
    hideAllPanes();
    resize(640, 480);
}

QWidget* TfOptions::makeTextPane() {
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("ltText"));

    auto* title = new QLabel(QStringLiteral("Замена или удаление текста"), pane);
    QFont big = title->font();
    big.setPointSize(30);
    title->setFont(big);
    title->setWordWrap(true);

    btNew = toolButton(toolIcon(ToolIcon::New), QStringLiteral("Создать"), QStringLiteral("btNew"), pane);
    btEdit = toolButton(toolIcon(ToolIcon::Edit), QStringLiteral("Изменить"), QStringLiteral("btEdit"), pane);
    btDel = toolButton(toolIcon(ToolIcon::Delete), QStringLiteral("Удалить"), QStringLiteral("btDel"), pane);
    btEdit->setEnabled(false);
    btDel->setEnabled(false);
    filterTR = new QLineEdit(pane);
    filterTR->setObjectName(QStringLiteral("filterTR"));
    filterTR->setPlaceholderText(QStringLiteral("фильтр таблицы"));
    filterTR->setFixedWidth(180);
    // From here on the box's events pass through eventFilter before the box handles them; without
    // this line no key would reach filterTRKeyUp.
    filterTR->installEventFilter(this);
    KeyOrigin::watch();
    btClearFilterTR = new QToolButton(pane);
    btClearFilterTR->setObjectName(QStringLiteral("btClearFilterTR"));
    btClearFilterTR->setText(QStringLiteral("╳"));
    btClearFilterTR->setToolTip(QStringLiteral("Очистить фильтр"));
    btClearFilterTR->setAutoRaise(true);
    connect(btClearFilterTR, &QToolButton::clicked, this, &TfOptions::btClearFilterTRClick);

    auto* bar = new QHBoxLayout;
    bar->setSpacing(2);
    bar->addWidget(btNew);
    bar->addWidget(btEdit);
    bar->addWidget(btDel);
    bar->addStretch(1);
    bar->addWidget(filterTR);
    bar->addWidget(btClearFilterTR);

    grTextReplace = new QTableWidget(1, 3, pane);
    grTextReplace->setObjectName(QStringLiteral("grTextReplace"));
    grTextReplace->setHorizontalHeaderLabels(
        {QStringLiteral("id"), QStringLiteral("Найти строку"), QStringLiteral("Заменить на строку")});
    // The hidden id column still counts in the numbering, so the visible texts are columns 1 and
    // 2.
    grTextReplace->setColumnHidden(0, true);
    grTextReplace->setColumnWidth(1, 210);
    grTextReplace->setColumnWidth(2, 210);
    grTextReplace->setSelectionBehavior(QAbstractItemView::SelectRows);
    grTextReplace->setAlternatingRowColors(true);
    grTextReplace->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    grTextReplace->verticalHeader()->hide();
    // A new table has no items in its cells, and item() returns null for them until one is set.
    for (int c = 0; c < 3; ++c)
        grTextReplace->setItem(0, c, new QTableWidgetItem);

    auto* l = new QVBoxLayout(pane);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(title);
    l->addLayout(bar);
    l->addWidget(grTextReplace, 1);
    return pane;
}

// Runs at every show, not just the first, so a reused dialog also opens with its panes hidden.
void TfOptions::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TfOptions::FormShow() {
    hideAllPanes();
    grTextReplace->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grTextReplace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void TfOptions::hideAllPanes() {
    // The search goes down through all levels, so a control inside a pane must not be given a name
    // beginning with "lt": it would be hidden here, and showPaneFor shows just the pane itself.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->objectName().startsWith(QLatin1String("lt"))) child->hide();
}

QWidget* TfOptions::showPaneFor(const QString& name) {
    hideAllPanes();
    // "tvText" loses its first two letters and becomes "ltText". A name without a matching pane
    // leaves them all hidden.
    auto* pane = findChild<QWidget*>(QStringLiteral("lt") + name.mid(2));
    if (pane) pane->show();
    return pane;
}

void TfOptions::TreeViewClick(QTreeWidgetItem* n) {
    // The root only groups the import settings.
    if (!n || n == tvImport) return;
    showPaneFor(nodeName(n));
}

bool TfOptions::eventFilter(QObject* watched, QEvent* e) {
    if (watched == filterTR && e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A release can arrive in a window that did not get the press, for example after the key
        // closed another window, so pressedIn decides whether it counts here.
        if (KeyOrigin::pressedIn(k, this)) filterTRKeyUp(k->key());
    }
    // The event is passed on in either case, so the box still gets its key.
    return QDialog::eventFilter(watched, e);
}

void TfOptions::filterTRKeyUp(int key) {
    // Backspace empties the whole filter rather than one character. That branch needs no update of
    // its own, because the clearing method ends with one.
    if (key == Qt::Key_Backspace)
        btClearFilterTRClick();
    else
        grTextReplaceUpdate();
}

void TfOptions::btClearFilterTRClick() {
    filterTR->clear();
    filterTR->setFocus();
    grTextReplaceUpdate();
}

// The replacement rules are not kept anywhere yet, so there is nothing to filter.
void TfOptions::grTextReplaceUpdate() {}
