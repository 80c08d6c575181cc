// The process log: printf-style entries stamped with the local date and time, appended to the
// day's file "<name>YYYYMMDD.log" in the program folder. Every thread may write; one lock keeps
// entries whole. Failures are silent: an entry that cannot be written is lost.
#pragma once

#include "win/base.h"

// End each entry with CR LF.
#define OSK_LOG_CRLF 0x8
// Append each entry to the day's file.
#define OSK_LOG_TO_FILE 0x80000

// Creates the log lock; a non-null name (at most 259 bytes, cut otherwise) replaces "OSKLog", a
// non-zero flag word replaces 0x80008. Runs before other threads start.
void OskLogInit(const char* name, DWORD flags);
// Deletes the log lock; runs after the other threads have ended.
void OskLogClose();
// Formats the entry (at most 3999 bytes; longer texts are cut on a character boundary) and
// writes it.
void OskLogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Stamps and writes one entry.
void OskLogWriteLine(const char* text);
