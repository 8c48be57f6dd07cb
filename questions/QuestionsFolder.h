#pragma once
// Where the questions file is: "tovi.rec" in the questions folder that the installation's
// settings name, or in the current folder when they name none.

#include <QString>

namespace questions {

// The file's name as the quiz window and the editor attach it.
QString questionsFileName();

} // namespace questions
