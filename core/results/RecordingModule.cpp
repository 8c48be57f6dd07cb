// SPDX-License-Identifier: GPL-3.0-or-later
// The entry of the recording module (recording.so), which the quiz program loads on first use;
// linked straight into the tests' programs.

#include "core/results/Recorder.h"
#include "core/results/Recording.h"

extern "C" __attribute__((visibility("default"))) results::Recording*
quiz_make_recording(const results::Settings& settings)
{
    return new results::Recorder(settings);
}
