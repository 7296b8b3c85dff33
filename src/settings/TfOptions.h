#pragma once

#include <QDialog>

#include "AppContext.h"
#include "Interfaces.h"

class QLineEdit;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The settings window: a frame for import settings that stores nothing.
class TfOptions : public QDialog, public IModalWindow {
    Q_OBJECT
public:
    TfOptions(AppContext& ctx, QWidget* parent = nullptr);
    QWidget* widget() override { return this; }
    void showModal() override { exec(); }

    void FormShow();
    void TreeViewClick(QTreeWidgetItem* node);
    void filterTRKeyUp(int key);
    void btClearFilterTRClick();
    void grTextReplaceUpdate();

    // Hides every pane: each widget of the window whose name begins with "lt".
    void hideAllPanes();
    // Shows the pane named "lt" + the node's name from its third character; the visible pane or null.
    QWidget* showPaneFor(const QString& nodeName);

    // A tree node's name ("tvText"), kept in the item.
    static QString nodeName(const QTreeWidgetItem* node);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The controls, named as here ("TreeView1", "filterTR", "ltText", …); a tree node keeps its name
    // in the item (nodeName).
    QTreeWidget* TreeView1 = nullptr;
    QTreeWidgetItem* tvImport = nullptr;
    QTreeWidgetItem* tvExcept = nullptr;
    QTreeWidgetItem* tvText = nullptr;
    QTreeWidgetItem* tvLinks = nullptr;
    QWidget* ltExcept = nullptr;
    QWidget* ltText = nullptr;
    QWidget* ltLinks = nullptr;
    QToolButton* btNew = nullptr;
    QToolButton* btEdit = nullptr;
    QToolButton* btDel = nullptr;
    QLineEdit* filterTR = nullptr;
    QToolButton* btClearFilterTR = nullptr;
    QTableWidget* grTextReplace = nullptr;
    void FormCreate();
    QWidget* makeTextPane();
    AppContext& ctx_;
};
