// Log lines to the outside log viewer, the window titled "TolvarLog".
//
// Each line is sent as a WM_COPYDATA message holding the NUL-terminated UTF-16 text
// "[seconds since system start][seconds since the previous line] message\r\n". Without a viewer nothing is
// sent and nothing is reported.
#pragma once

#include <QtGlobal>

// How long a line waits at most for the viewer to take it.
constexpr int kLogMessageTimeoutMs = 1000;
// The longest message, in UTF-16 characters; a longer one is cut.
constexpr int kLogMessageMaxChars = 255;

// printf-style: the format is a literal of ours, `%s` takes UTF-8 text (qUtf8Printable), numbers come out in
// the C locale. Safe to call from any thread; lines from several threads are sent one at a time.
void LogMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The main window id sent as wParam with every line (0, the default, while the program has none).
void SetLogMessageWindow(quint64 window);

// Forgets the previous line, as at program start.
void ResetLogMessageForTests();
