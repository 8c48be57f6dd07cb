/*
 * Supplies the bare questions file name, without any folder part.
 */
#include "questions/QuestionsFolder.h"

namespace questions {

QString questionsFileName()
{
    return QStringLiteral("tovi.rec");
}

} // namespace questions
