// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The recorder as the quiz program sees it. The recorder and its stores live in a module of their
// own (recording.so) that the program loads when it first records: they bring Qt's SQL library,
// which the program's first window does not wait for.

#include "core/exam/AttemptObserver.h"
#include "core/results/Settings.h"

#include <QString>
#include <functional>
#include <optional>

namespace results {

struct PupilName
{
    QString name;
    QString group; // the class
};

struct PupilAnswer
{
    std::optional<PupilName> name; // none: the dialog was closed without one
    bool programEnding = false;    // the program ended while it asked: no attempt begins
};

class Recording : public exam::AttemptObserver
{
public:
    // Asked at the start of each attempt when the settings say so; no answer leaves the name
    // empty and the quiz goes on.
    virtual void setPupilAsker(std::function<PupilAnswer()> ask) = 0;
    // At exit: an attempt still running is kept as unfinished, and a send is tried once more.
    virtual void finishUnfinished() noexcept = 0;
    // Sends what earlier runs left pending; the program calls it once the main window is up.
    virtual void sendPending() noexcept = 0;
    // Failures seen in this run.
    virtual int failures() const = 0;
};

} // namespace results

// The module's one entry: a recorder for these settings, never null (a failure throws). The
// module's name for it is kMakeRecording.
extern "C" results::Recording* quiz_make_recording(const results::Settings& settings);
namespace results {
inline constexpr char kMakeRecording[] = "quiz_make_recording";
using MakeRecording = Recording*(const Settings& settings);
} // namespace results
