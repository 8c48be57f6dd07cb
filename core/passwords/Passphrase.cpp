// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/passwords/Passphrase.h"

#include <sodium.h>

namespace passwords {

QString randomPassphrase()
{
    if (sodium_init() < 0)
        qFatal("libsodium cannot start");
    // No letters that read alike on a screen or in a teacher's handwriting (l/i, q/g, c/k, x).
    static constexpr char kConsonants[] = "bdfghjkmnprstvwz";
    static constexpr char kVowels[] = "aeiou";
    QString phrase;
    for (int group = 0; group < 4; ++group) {
        if (group > 0)
            phrase += u'-';
        for (int syllable = 0; syllable < 2; ++syllable) {
            phrase += QLatin1Char(kConsonants[randombytes_uniform(sizeof kConsonants - 1)]);
            phrase += QLatin1Char(kVowels[randombytes_uniform(sizeof kVowels - 1)]);
        }
    }
    return phrase;
}

} // namespace passwords
