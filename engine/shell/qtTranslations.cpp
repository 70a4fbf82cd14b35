/*
 * Loads the Russian qtbase catalogue from Qt's translations directory and installs it. The
 * application object has to exist first, since it becomes the translator's parent.
 */
#include "qtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtDebug>

bool installQtTranslations()
{
    // Set only after success, so a failed load is tried again on the next call.
    static QTranslator* installed = nullptr;
    if (installed)
        return true;
    // The interface is Russian whatever the system locale says.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        qWarning() << "Qt translations not found:" << QLibraryInfo::location(QLibraryInfo::TranslationsPath);
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}
