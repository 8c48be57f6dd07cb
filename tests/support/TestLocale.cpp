// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every test program: the tests match the programs' Russian texts, so they run, and
// the programs they start run, under the C locale whatever the caller's is. A run that tests the
// languages names its locale in QUIZ_TEST_LANG, which becomes LANG with nothing set over it.

#include <cstdlib>
#include <initializer_list>

namespace {

const bool kPinned = [] {
    const char* asked = std::getenv("QUIZ_TEST_LANG");
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
        ::unsetenv(name);
    ::setenv("LANG", asked && *asked ? asked : "C.UTF-8", 1);
    return true;
}();

} // namespace
