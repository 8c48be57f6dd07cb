// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The language of the teacher's programs and the commands. Their texts are written in Russian;
// an English translation (translations/*.ts, built into the program) is installed when the
// locale (LC_ALL, LC_MESSAGES, LANG, LANGUAGE) asks for it, and Russian stays for every other
// locale. The quiz program installs none: its windows read the same in every locale.

#include <QLocale>
#include <memory>

class QTranslator;

namespace runtime {

class Translations
{
public:
    // Qt's own texts (the standard buttons of dialogs) are for the windows only: a command reads
    // Qt's English messages itself.
    enum class QtTexts
    {
        Skip,
        Load
    };
    // Needs the application object; the translations stay installed while this lives.
    explicit Translations(QtTexts qt = QtTexts::Skip);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // Russian or English.
    QLocale::Language language() const noexcept { return m_language; }

private:
    QLocale::Language m_language = QLocale::Russian;
    std::unique_ptr<QTranslator> m_own, m_qt;
};

} // namespace runtime
