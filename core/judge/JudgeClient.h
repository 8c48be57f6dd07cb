// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A client's side of the judge's socket: connecting, and one request with its reply, each
// within a deadline. The quiz window's source and the teachers' commands share it.

#include "core/judge/Protocol.h"

#include <QDeadlineTimer>
#include <QString>

namespace judge {

// A stream socket connected to the judge at `path`, or -1 when it cannot be.
int connectToJudge(const QString& path);

// Sends `request` over `fd` and reads one reply; false when the connection failed, the reply
// was malformed or the deadline passed.
bool exchangeWithJudge(int fd, const Message& request, Message& reply, const QDeadlineTimer& deadline);

} // namespace judge
