// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A first password for the editor that a teacher can type and an offline search cannot find: the
// settings file with its hash is readable by every pupil, so four digits would fall in minutes.

#include <QString>

namespace passwords {

// Four groups of two consonant-vowel syllables in lower-case Latin letters, joined by "-"
// ("bado-kemi-rutu-filo"): about 50 bits from the system's random source, on any keyboard layout.
QString randomPassphrase();

} // namespace passwords
