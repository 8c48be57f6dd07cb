// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the openers of a questions file share it. Linux has no sharing modes, so every opener of
// this program keeps to one agreement, made of open-file-description record locks (F_OFD_*) on
// bytes far past any real end of a file. The writers' bytes are those of the writers' lock file
// (".tovi.rec.lock" beside the file, core/questions/FolderEntry.h), which only writers may open,
// so that no reader can get in their way; where there is none and none can be made, those of
// the file itself:
//  - a writer holds a write lock on the writers' byte for as long as it has the file open for
//    writing (the editor from its create to its close); a command that replaces the file holds
//    the byte before it too, so that a second writer can tell which kind it met;
//  - a program that does not share the file at all is one holding a write lock on its contents
//    (lockf, or fcntl over the whole file); every opener refuses it;
//  - readers take no lock, so no writer ever keeps them out.
// A write lock needs a descriptor open for writing, so only an account that may write the file
// can hold one. A read lock, which any reader can take on any byte of the file, is no part of the
// agreement: a writer on the file's own bytes that meets only read locks goes on without its lock
// rather than let a reader shut it out. On the lock file, which readers cannot open, any lock
// that keeps a writer out is another writer's.

namespace questions {

enum class LockConflict
{
    None,
    NotShared, // a write lock on the contents: another program does not share the file
    Editor,    // another writer has it open for writing
    Replacing, // a command is replacing it
};

// For every opener: whether another program holds the file without sharing it.
bool heldWithoutSharing(int fd);

// For a writer on `fd`, open for writing: takes the writers' lock (and the replacing byte when
// `replacing`), which the descriptor then holds until it is closed. Returns the conflict that
// kept it from the lock; None also when the file system has no locks.
LockConflict lockForWriting(int fd, bool replacing);

// The same on the writers' lock file: a lock of any kind in the way is another writer.
LockConflict lockWritersFile(int fd, bool replacing);

// For a replacing command that may only read the old file: who holds it, without locking.
LockConflict writerOf(int fd);

} // namespace questions
