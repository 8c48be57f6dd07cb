// SPDX-License-Identifier: GPL-3.0-or-later
// How many characters of typical Russian text fit a question line and an answer of the quiz
// window, in the face it shows them in and in the other Cyrillic faces it could have had. The
// figures in core/exam/ShownText.h come from this.

#include "core/exam/ShownText.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// School questions as teachers write them; every one is longer than a line can be.
const char* const kText[] = {
    "Какой город является столицей Российской Федерации и где находится Кремль?",
    "Сколько будет семь умножить на восемь, если сначала прибавить к семи единицу?",
    "Какое из перечисленных слов пишется с мягким знаком на конце после шипящей?",
    "Выберите правильный ответ: в каком году Юрий Гагарин впервые полетел в космос?",
    "Укажите, какая планета Солнечной системы находится ближе всех к Солнцу.",
    "Найдите существительное женского рода среди следующих слов русского языка.",
    "Определите, в каком предложении допущена пунктуационная ошибка при перечислении.",
    "Чему равна сумма углов треугольника, если один из углов прямой, а другой острый?",
    "Какой химический элемент обозначается в таблице Менделеева символом Fe и почему?",
    "Кто написал роман «Война и мир», над которым автор работал больше шести лет?",
    "Какая река является самой длинной в Европе и впадает в Каспийское море у города?",
    "Что изучает наука ботаника, и чем она отличается от зоологии и от экологии?",
    "Расставьте события в правильном порядке: крещение Руси, Куликовская битва.",
    "Переведите десятичную дробь ноль целых двадцать пять сотых в обыкновенную дробь.",
    "Какое животное считается самым крупным млекопитающим на нашей планете Земля?",
    "Назовите главную часть речи, которая обозначает действие или состояние предмета.",
};

int fitting(const QFontMetrics& fm, const QString& text, int room)
{
    int n = 0;
    while (n < text.size() && fm.horizontalAdvance(text.left(n + 1)) <= room)
        ++n;
    return n;
}

// Median and fewest characters that fit `room`, over texts starting at every word.
std::pair<int, int> fits(const QFont& font, int room)
{
    QStringList parts;
    for (const char* line : kText)
        parts << QString::fromUtf8(line);
    const QString all = parts.join(u' ');
    const QFontMetrics fm(font);
    std::vector<int> counts;
    for (qsizetype i = 0; i + 100 < all.size(); ++i) {
        if (i == 0 || all[i - 1] == u' ')
            counts.push_back(fitting(fm, all.mid(i, 100), room));
    }
    std::sort(counts.begin(), counts.end());
    return {counts[counts.size() / 2], counts.front()};
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::printf("characters that fit (median / fewest): question line %d px, answer %d px\n",
                exam::kQuestionLineRoom, exam::kAnswerRoom);
    const struct
    {
        const char* family;
        int pixels;
    } faces[] = {{exam::kShownFont.family, exam::kShownFont.pixelSize},
                 {"PT Sans", 16},
                 {"PT Sans Narrow", 16},
                 {"Liberation Sans Narrow", 16},
                 {"DejaVu Sans Condensed", 16}};
    for (const auto& face : faces) {
        const bool shown = &face == &faces[0];
        QFont font(QString::fromLatin1(face.family));
        font.setPixelSize(face.pixels);
        const auto [line, fewestLine] = fits(font, exam::kQuestionLineRoom);
        const auto [answer, fewestAnswer] = fits(font, exam::kAnswerRoom);
        std::printf("%-24s %2d px, line %2d px: %2d / %2d per line, %2d / %2d per answer%s\n",
                    qPrintable(QFontInfo(font).family()), face.pixels, QFontMetrics(font).height(), line,
                    fewestLine, answer, fewestAnswer, shown ? "  (shown)" : "");
    }
    return 0;
}
