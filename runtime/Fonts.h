#pragma once
// The font the program's windows are drawn in and the installed face that stands in for it, in
// one place for the windows (shell/toolkit installs the substitution) and for the commands that
// measure what the quiz window will show.

#include <QString>

namespace runtime {

inline QString windowFontFamily()
{
    return QStringLiteral("Baltica");
}

inline QString windowFontFallback()
{
    return QStringLiteral("PT Sans");
}

} // namespace runtime
