/*
 * Shows the tax calculated for the active book as text lines and a table of steps. The constructor
 * builds the widgets once and reads no data; update() then runs the calculation and passes its
 * result to show(), which refills every label and the table. Whether tax settings were saved
 * decides which half of the page is visible: the request to enter them, or the answer with its
 * details. Two texts are kept for others to read, the nearest deadline and the notices for the
 * clipboard. The data module has to be set before the first update().
 */
#include "NalogView.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include "DataM.h"
#include "DbError.h"
#include "Dialogs.h"
#include "TaxReport.h"
#include "TaxRules.h"
#include "ToolIcons.h"

namespace {

// A long caption over two lines, so that the columns stay as narrow as their figures.
QString twoLines(const QString& header) {
    // Captions under 12 characters stay on one line.
    if (header.size() < 12) return header;
    const qsizetype middle = header.size() / 2;
    qsizetype best = -1;
    // Looks for the space nearest the middle; on a tie the earlier one stays, since only a smaller
    // distance replaces it. With 20 characters and spaces at 5 and 12 the middle is 10, so the
    // break goes to 12 (distance 2 against 5).
    for (qsizetype i = 0; i < header.size(); ++i)
        if (header.at(i) == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    // A single long word has no place to break.
    if (best < 0) return header;
    QString t = header;
    t[best] = QLatin1Char('\n');
    return t;
}

QLabel* wrappedLabel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setWordWrap(true);
    l->setContentsMargins(8, 2, 8, 2);
    return l;
}

} // namespace

NalogView::NalogView(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("NalogLayout"));
    toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBarNalog"));
    toolBar->setFixedHeight(40);
    auto* row = new QHBoxLayout(toolBar);
    row->setContentsMargins(4, 2, 6, 2);
    row->setSpacing(2);
    btPrintNalog = makeToolButton(toolBar, ToolIcon::Print, QStringLiteral("btPrintNalog"));
    btPrintNalog->setToolTip(QStringLiteral("Печать расчета налога"));
    btSettingsNalog = new QToolButton(toolBar);
    btSettingsNalog->setObjectName(QStringLiteral("btSettingsNalog"));
    btSettingsNalog->setText(QStringLiteral("Настройки налога…"));
    btSettingsNalog->setToolTip(QStringLiteral("Объект, ставка, работники, ОКТМО — в карточке книги"));
    btSettingsNalog->setAutoRaise(true);
    connect(btSettingsNalog, &QToolButton::clicked, this, &NalogView::settingsRequested);
    row->addWidget(btPrintNalog);
    row->addSpacing(8);
    row->addWidget(btSettingsNalog);
    row->addStretch(1);

    lblSettings = wrappedLabel(QStringLiteral("lblSettings"), this);

    // The text and its button share one parent widget, so show() hides or reveals both with one
    // call.
    missingSettings = new QWidget(this);
    lblMissingSettings = wrappedLabel(QStringLiteral("lblMissingSettings"), missingSettings);
    lblMissingSettings->setStyleSheet(QStringLiteral("color: #B00000;"));
    btOpenSettings = new QToolButton(missingSettings);
    btOpenSettings->setObjectName(QStringLiteral("btOpenSettings"));
    btOpenSettings->setText(QStringLiteral("Задать настройки налога…"));
    connect(btOpenSettings, &QToolButton::clicked, this, &NalogView::settingsRequested);
    auto* missingRow = new QHBoxLayout(missingSettings);
    missingRow->setContentsMargins(0, 0, 8, 0);
    missingRow->addWidget(lblMissingSettings, 1);
    missingRow->addWidget(btOpenSettings, 0, Qt::AlignTop);

    lblAnswer = wrappedLabel(QStringLiteral("lblAnswer"), this);
    lblAnswer->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = lblAnswer->font();
    bold.setBold(true);
    lblAnswer->setFont(bold);

    notices = new QWidget(this);
    lblNotices = wrappedLabel(QStringLiteral("lblNotices"), notices);
    lblNotices->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btCopyNotices = new QToolButton(notices);
    btCopyNotices->setObjectName(QStringLiteral("btCopyNotices"));
    btCopyNotices->setText(QStringLiteral("Копировать уведомления"));
    btCopyNotices->setToolTip(QStringLiteral("Поля уведомлений — КБК, ОКТМО, период, год, сумма — текстом"));
    // The text is read at the moment of the click, so the button copies what the last show()
    // prepared and needs no new connection after a refresh.
    connect(btCopyNotices, &QToolButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(noticesText_); });
    auto* noticeRow = new QHBoxLayout(notices);
    noticeRow->setContentsMargins(0, 0, 8, 0);
    noticeRow->addWidget(lblNotices, 1);
    noticeRow->addWidget(btCopyNotices, 0, Qt::AlignTop);

    grNalog = new QTableView(this);
    grNalog->setObjectName(QStringLiteral("grNalog"));
    model = new QStandardItemModel(this);
    grNalog->setModel(model);
    grNalog->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grNalog->setSelectionBehavior(QAbstractItemView::SelectRows);
    grNalog->setSelectionMode(QAbstractItemView::SingleSelection);
    grNalog->setAlternatingRowColors(true);
    grNalog->verticalHeader()->hide();
    grNalog->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grNalog->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lblWarnings = wrappedLabel(QStringLiteral("lblWarnings"), this);
    lblWarnings->setStyleSheet(QStringLiteral("color: #B00000;"));
    lblNotice = wrappedLabel(QStringLiteral("lblNotice"), this);
    lblNotice->setStyleSheet(QStringLiteral("color: #505050;"));

    // The answer first; the table of steps below, for those who check.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(4);
    layout->addWidget(toolBar);
    layout->addWidget(lblSettings);
    layout->addWidget(missingSettings);
    layout->addWidget(lblAnswer);
    layout->addWidget(notices);
    layout->addWidget(lblWarnings);
    layout->addWidget(lblNotice);
    layout->addWidget(grNalog, 1);
}

void NalogView::bindPrint(QAction* action) {
    connect(btPrintNalog, &QToolButton::clicked, action, &QAction::trigger);
}

// Recalculates everything on each call; nothing of the previous calculation is reused. The data
// module is dereferenced at once, so setDataModule() must have been called with a live object.
bool NalogView::update() {
    TDM& dm = *dm_;
    // clear() drops the headers together with the rows, which is why show() sets the column count
    // and captions anew each time.
    model->clear();
    // Emptied before anything can fail, so the status bar does not keep a deadline from an earlier
    // calculation.
    nearest_.clear();
    if (!dm.connected()) {
        ctx_.dialogs->showMessage(QStringLiteral("База данных не доступна"));
        return false;
    }
    try {
        // Filling the page is inside the try as well: an exception thrown while the table is half
        // built is reported the same way as a failed calculation.
        show(calculateBookTax(dm));
    } catch (const std::exception& e) {
        // Removes the rows that show() may have added before the exception.
        model->clear();
        ctx_.dialogs->showMessage(QStringLiteral("Ошибка БД [grNalogUpdate]\r\n") + errorText(e));
        return false;
    }
    return true;
}

// Expects an empty model, which update() provides, because the rows are appended. Without saved
// settings only the request to enter them is left visible.
void NalogView::show(const BookTax& tax) {
    const TaxSettings& s = tax.settings;
    const bool saved = tax.settingsSaved;
    missingSettings->setVisible(!saved);
    lblMissingSettings->setText(missingSettingsText(tax.figures.year));
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblSettings, lblAnswer, notices, grNalog, lblWarnings, lblNotice})
        w->setVisible(saved);
    // Cleared before the early return, so a book without settings leaves no notices of the
    // previous book to copy.
    noticesText_.clear();
    if (!saved) return;

    // The first arg() takes the year for %1; the second fills %2 to %4 in one pass, so a percent
    // sign inside one of those texts is not taken for a placeholder.
    QString settings = QStringLiteral("%1 год. Объект: %2, ставка %3 %, работников %4")
                           .arg(tax.figures.year)
                           .arg(taxObjectText(s.object), taxRateText(s.rate),
                                s.employees ? QStringLiteral("есть") : QStringLiteral("нет"));
    // The remark on fixed contributions concerns only the income object; for the other one the
    // flag is ignored here.
    if (s.object == TaxObject::Income && s.fixedContributionsFromQ1)
        settings += QStringLiteral("; фиксированные взносы за год учтены с I квартала");
    settings += QStringLiteral("; ОКТМО ") + (s.oktmo.isEmpty() ? missingOktmoText() : s.oktmo);
    lblSettings->setText(settings + QLatin1Char('.'));

    const TaxResult& r = tax.result;
    lblAnswer->setText(taxAnswerLines(tax).join(QLatin1Char('\n')));

    const std::vector<TaxNotice> list = taxNotices(tax.input, r);
    // Each notice is worded twice: one line for the label, and the field-by-field text for the
    // clipboard. A missing ОКТМО is spelled out in the line rather than left blank.
    QStringList shown, copied;
    for (const TaxNotice& n : list) {
        const QString oktmo = n.oktmo.isEmpty() ? missingOktmoText() : n.oktmo;
        const QString deadline = n.deadline.toString(QStringLiteral("dd.MM.yyyy"));
        shown << QStringLiteral(
                     "Уведомление %1 за %2 год: КБК %3, ОКТМО %4, сумма %5 ₽ "
                     "— "
                     "подать "
                     "до "
                     "%6")
                     .arg(n.periodCode, QString::number(n.year), n.kbk, oktmo, wholeRoublesText(n.amount),
                          deadline);
        copied << noticeText(n);
    }
    // A blank line separates the notices in the copied text. With no notices the text is empty and
    // the copy button is hidden below.
    noticesText_ = copied.join(QStringLiteral("\n\n"));
    lblNotices->setText(list.empty() ? QStringLiteral("Уведомлений об авансовых платежах подавать не нужно: "
                                                      "сумм к уплате за отчетные периоды нет.")
                                     : shown.join(QLatin1Char('\n')));
    btCopyNotices->setVisible(!list.empty());

    const TaxTable table = taxTable(tax.input, r);
    // The columns must exist before their captions: setHeaderData() on a column the model does not
    // have changes nothing.
    model->setColumnCount(int(table.headers.size()));
    for (int c = 0; c < table.headers.size(); ++c) {
        model->setHeaderData(c, Qt::Horizontal, twoLines(table.headers[c]));
        // The hints are indexed by the header's number, so the table must bring at least as many
        // hints as headers.
        model->setHeaderData(c, Qt::Horizontal, table.hints[c], Qt::ToolTipRole);
    }
    for (const std::vector<TaxCell>& cells : table.rows) {
        QList<QStandardItem*> items;
        for (const TaxCell& cell : cells) {
            auto* item = new QStandardItem(cell.text);
            // Amounts are set to the right so that their digits line up; other cells are centred.
            item->setTextAlignment(cell.amount ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
            items << item;
        }
        // The first cell names the row and goes left, overriding the loop above. A row without
        // cells would break first(), so each row needs at least one.
        items.first()->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // The model takes ownership of the items.
        model->appendRow(items);
    }
    // Measured only now, when both the captions and the rows are in place.
    grNalog->resizeColumnsToContents();

    lblWarnings->setText(r.warnings.join(QLatin1Char('\n')));
    // Narrows the visibility set at the top: with settings saved, the warnings and the calendar
    // note still hide when they have no text.
    lblWarnings->setVisible(!r.warnings.isEmpty());
    lblNotice->setText(r.calendarNotice);
    lblNotice->setVisible(!r.calendarNotice.isEmpty());
    // Reached only with saved settings; otherwise the deadline stays empty as update() left it.
    nearest_ = nearestDeadlineText(tax, ctx_.currentDate());
}
