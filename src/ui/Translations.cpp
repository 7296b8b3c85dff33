/*
 * Gives Qt's own widgets Russian texts and the file dialog Russian dates. The texts come from two
 * translators owned by the application: Qt's catalogue, if it loads, and a small fixed table asked
 * before it. The dates are steered only through environment variables, so that part has to run
 * before Qt reads them.
 */
#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts that Qt's Russian catalogue does not carry: the type column of the file dialog.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No catalogue is loaded here, so the base class would report empty and Qt would skip the
    // language change event on installing.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return QString();
        struct Text {
            const char* english;
            const char* russian;
        };
        static const Text texts[] = {
            {"Folder", "Папка"},    {"File Folder", "Папка"}, {"Drive", "Диск"},     {"File", "Файл"},
            {"%1 File", "Файл %1"}, {"Alias", "Ярлык"},       {"Shortcut", "Ярлык"},
        };
        for (const Text& t : texts)
            if (qstrcmp(source, t.english) == 0) return QString::fromUtf8(t.russian);
        // A null string sends Qt on to the next translator.
        return QString();
    }
};

} // namespace

void installRussianTranslations(QCoreApplication& app) {
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    // Qt asks the translator installed last first.
    QCoreApplication::installTranslator(new MissingQtTexts(&app));
}

void preferRussianDates() {
    // The locale variables in the order that decides the dates: the first one set counts.
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (value.isEmpty()) continue;
        // LANG=de_DE.UTF-8 is kept; en_US.UTF-8 or C.UTF-8 is not.
        const bool own =
            !(value == "C" || value == "POSIX" || value.startsWith("C.") || value.startsWith("en"));
        if (own) return;
        // LC_ALL outranks LC_TIME, so it has to be replaced itself.
        if (qstrcmp(name, "LC_ALL") == 0) {
            qputenv("LC_ALL", "ru_RU.UTF-8");
            return;
        }
        break;
    }
    qputenv("LC_TIME", "ru_RU.UTF-8");
}
