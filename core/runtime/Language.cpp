// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace runtime {

Translations::Translations(QtTexts qt)
{
    // Russian is the source language: it needs no file, and a locale no file matches gets it.
    // LANGUAGE names languages in their order of preference, but, as for gettext, not under the
    // C locale, which a script asks for to read the same output everywhere.
    const QLocale locale = QLocale::system();
    auto own = std::make_unique<QTranslator>();
    if (locale.language() != QLocale::C &&
        own->load(locale, QStringLiteral("velt-quiz"), QStringLiteral("_"),
                  QStringLiteral(":/translations")) &&
        QCoreApplication::installTranslator(own.get())) {
        m_own = std::move(own);
        m_language = QLocale::English;
    }
    if (qt == QtTexts::Load) {
        // Qt's texts in the same language as ours, whatever else the locale asks for.
        auto qtOwn = std::make_unique<QTranslator>();
        const QString name =
            m_language == QLocale::English ? QStringLiteral("qtbase_en") : QStringLiteral("qtbase_ru");
        if (qtOwn->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
            QCoreApplication::installTranslator(qtOwn.get()))
            m_qt = std::move(qtOwn);
    }
}

// The translators take themselves out of the application when destroyed.
Translations::~Translations() = default;

} // namespace runtime
