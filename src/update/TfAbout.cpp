#include "TfAbout.h"

#include <QDate>
#include <QDir>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "AboutInfo.h"
#include "Dialogs.h"
#include "Functions.h"
#include "LinkLabel.h"
#include "Shell.h"
#include "ToolIcons.h"

namespace {

// The parent owns the label, so nothing here deletes it. The object name makes it reachable
// through findChild and style sheets.
QLabel* namedLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

// The context is kept by reference and used again on link clicks, so it must outlive the window.
TfAbout::TfAbout(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setWindowTitle(QStringLiteral("О программе \"Бухтон\""));
    setFixedSize(421, 279);

    auto* Label1 = namedLabel(QStringLiteral("Бухтон"), QStringLiteral("Label1"), this);
    // This is a copy: the new size takes effect only when the font is set back on the label.
    QFont big = Label1->font();
    big.setPointSize(36);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    auto* Image1 = namedLabel(QString(), QStringLiteral("Image1"), this);
    Image1->setFixedSize(81, 81);
    Image1->setPixmap(programIcon().pixmap(81, 81));
    lblVersion = namedLabel(QStringLiteral("версия "), QStringLiteral("lblVersion"), this);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* btnCheckVersion = new QPushButton(QStringLiteral("Проверить обновление"), this);
    btnCheckVersion->setObjectName(QStringLiteral("btnCheckVersion"));
    // Buttons in a dialog are auto-default unless told otherwise, and Enter would then press one.
    // With this off on both buttons, Enter starts neither a check nor a close.
    btnCheckVersion->setAutoDefault(false);
    auto* Text1 =
        namedLabel(QStringLiteral("Программа для индивидуальных предпринимателей и юридических лиц для учета "
                                  "доходов и расходов и формирования Книги доходов и расходов для разных "
                                  "налоговых режимов и других документов."),
                   QStringLiteral("Text1"), this);
    Text1->setWordWrap(true);
    Text1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* Label4 =
        namedLabel(QStringLiteral("Адрес для вопросов и предложений:"), QStringLiteral("Label4"), this);
    auto* Label5 = new LinkLabel(AboutInfo::supportEmail(), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    auto* Label6 = new LinkLabel(AboutInfo::webSite(), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    auto* Label7 = new LinkLabel(QStringLiteral("Руководство пользователя"), this);
    Label7->setObjectName(QStringLiteral("Label7"));
    auto* Label8 = new LinkLabel(QStringLiteral("иконки от icons8"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    // Where the data file lies, so that a user can find it for a copy; the whole path in the tip.
    const QString dataFolder = QDir::toNativeSeparators(ctx_.folder.db());
    auto* lblDataFolder = namedLabel(QString(), QStringLiteral("lblDataFolder"), this);
    // A folder name may contain characters that look like markup; plain text shows them as they
    // are.
    lblDataFolder->setTextFormat(Qt::PlainText);
    lblDataFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblDataFolder->setToolTip(dataFolder);
    // Cutting in the middle keeps the start and the end of the path readable. The limit of 330
    // pixels covers the path alone, which leaves 91 of the window's 421 for the prefix and the
    // margins.
    lblDataFolder->setText(QStringLiteral("Данные: ") +
                           lblDataFolder->fontMetrics().elidedText(dataFolder, Qt::ElideMiddle, 330));
    // Stays empty until FormCreate; like lblVersion it is a member because it is filled outside
    // the constructor.
    Label2 = namedLabel(QString(), QStringLiteral("Label2"), this);
    auto* Label3 = namedLabel(AboutInfo::maker(), QStringLiteral("Label3"), this);
    auto* btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    // The logo spans both rows, with the name and the version stacked beside it in the column that
    // takes the spare width.
    head->addWidget(Image1, 0, 0, 2, 1);
    head->addWidget(Label1, 0, 1);
    head->addWidget(lblVersion, 1, 1);
    head->setColumnStretch(1, 1);
    layout->addLayout(head);
    layout->addWidget(Text1);
    auto* contact = new QHBoxLayout;
    contact->addWidget(Label4);
    contact->addWidget(Label5);
    contact->addStretch(1);
    layout->addLayout(contact);
    auto* links = new QHBoxLayout;
    links->addWidget(Label6);
    links->addWidget(Label7);
    links->addWidget(Label8);
    links->addStretch(1);
    layout->addLayout(links);
    // Takes up the spare height, so the lines below and the buttons stay at the bottom edge.
    layout->addStretch(1);
    layout->addWidget(lblDataFolder);
    layout->addWidget(Label2);
    layout->addWidget(Label3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCheckVersion);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(btnCheckVersion, &QPushButton::clicked, this, &TfAbout::btnCheckVersionClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    // The mailto: prefix makes this a mail address for the system rather than a page or a file.
    connect(Label5, &LinkLabel::clicked, this,
            [this] { openLink(QStringLiteral("mailto:") + AboutInfo::supportEmail()); });
    connect(Label6, &LinkLabel::clicked, this, [this] { openLink(AboutInfo::webSite()); });
    connect(Label7, &LinkLabel::clicked, this, [this] { openLink(AboutInfo::userGuide()); });
    connect(Label8, &LinkLabel::clicked, this, [this] { openLink(AboutInfo::iconsSite()); });

    // Has to follow the creation of the labels: FormCreate writes through lblVersion and Label2,
    // which are null until then.
    FormCreate();
}

void TfAbout::FormCreate() {
    Label2->setText(AboutInfo::rightsLine(getDatePart(1, QDate::currentDate())));
    lblVersion->setText(QStringLiteral("версия: ") + getAppVersion());
}

void TfAbout::btnCheckVersionClick() {
    // The check is requested before the window is shown because showModal returns only when that
    // window closes. The answer arrives through the event loop running meanwhile. While a download
    // is running, checkAgain does nothing and the window simply opens. With no update window set,
    // the click just closes this one.
    if (update_) {
        update_->checkAgain();
        update_->showModal();
    }
    close();
}

void TfAbout::openLink(const QString& address) {
    QString error;
    // A failure without a text stays silent, so no empty message box appears.
    if (!ctx_.shell->open(address, &error) && !error.isEmpty()) ctx_.dialogs->showMessage(error);
}
