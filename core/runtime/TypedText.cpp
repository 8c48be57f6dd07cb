// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/runtime/TypedText.h"

#include <algorithm>

namespace runtime {

bool showsAsTyped(const QString& text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Other_Format: // U+200B to U+200F, U+202A to U+202E, U+2066 to U+2069, U+FEFF...
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
        }
    });
}

} // namespace runtime
