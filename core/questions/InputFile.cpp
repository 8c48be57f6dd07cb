// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/questions/InputFile.h"

#include "core/runtime/Failures.h"
#include "core/runtime/OsErrors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace questions {

// Hands out bytes a block at a time, from memory or from a descriptor whose kind is checked before
// the first read. The constructor does the refusing and leaves a file it opened blocking, so
// read() deals with interrupted calls and real errors alone. m_ownFd keeps standard input from
// being closed or having its flags changed. The memory source holds just a view, so the bytes must
// outlive it.
qint64 MemorySource::read(char* into, qint64 max)
{
    const qint64 n = std::min<qint64>(max, m_bytes.size() - m_at);
    if (n > 0)
        std::memcpy(into, m_bytes.data() + m_at, static_cast<size_t>(n));
    m_at += n;
    return n;
}

InputFile::InputFile(const QString& path) : m_path(path)
{
    if (path == QStringLiteral("-")) {
        m_fd = STDIN_FILENO;
    } else {
        const QByteArray name = QFile::encodeName(path);
        // Not blocking on the open: a named pipe without a writer would wait here for ever.
        do {
            m_fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd < 0) {
            const int err = errno;
            // A missing file and a missing folder both give ENOENT; the second argument tells them
            // apart.
            throw EInOutError(runtime::ioCodeForErrno(err, err == ENOENT && !QFileInfo(path).dir().exists()));
        }
        m_ownFd = true;
    }
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        throw EInOutError(runtime::ioCodeForErrno(errno));
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
        const QString what =
            S_ISDIR(st.st_mode) ? QCoreApplication::translate("QuestionFiles", "папка")
            : S_ISCHR(st.st_mode) ? QCoreApplication::translate("QuestionFiles", "устройство или терминал")
            : S_ISBLK(st.st_mode) ? QCoreApplication::translate("QuestionFiles", "дисковое устройство")
                                  : QCoreApplication::translate("QuestionFiles", "не обычный файл");
        // The destructor does not run for a constructor that throws, so the descriptor is closed
        // here.
        if (m_ownFd)
            ::close(m_fd);
        m_fd = -1;
        throw Exception(QCoreApplication::translate("QuestionFiles",
                                                    "%1 — %2, а читать можно только обычный файл или канал")
                            .arg(path == QStringLiteral("-")
                                     ? QCoreApplication::translate("QuestionFiles", "стандартный ввод")
                                     : path,
                                 what));
    }
    // Without this, read() would fail with EAGAIN on a pipe that is empty for the moment. Standard
    // input may share its flags with other processes, so they stay as they are.
    if (m_ownFd)
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

InputFile::~InputFile()
{
    if (m_ownFd && m_fd >= 0)
        ::close(m_fd);
}

qint64 InputFile::read(char* into, qint64 max)
{
    for (;;) {
        // May give fewer bytes than asked, as pipes do; 0 is the end.
        const ssize_t got = ::read(m_fd, into, static_cast<size_t>(max));
        if (got >= 0)
            return got;
        if (errno != EINTR)
            throw EInOutError(runtime::ioCodeForErrno(errno));
    }
}

} // namespace questions
