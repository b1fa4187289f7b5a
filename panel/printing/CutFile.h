// A cut file read whole, so that the engine takes it in one call, and cut positions in the engine's units.
// The cutter page and the print-and-cut worker send their cut files through it.
#pragma once

#include <QString>

#include <memory>
#include <string>

struct CutFileData {
    enum class Outcome {
        Read,        // `bytes` holds the whole file
        CannotOpen,  // missing, no access
        NotAFile,    // a FIFO, a device, a folder, a socket: `otherKind` names it
        TooLarge,    // longer than the engine takes in one call
        NoMemory,    // no buffer of its length could be had
        ReadFailed,  // a read failed or the file shrank while it was read
    };
    Outcome outcome = Outcome::CannotOpen;
    std::unique_ptr<unsigned char[]> bytes;  // never null when read, an empty file included
    int length = 0;
    long long fileLength = 0;  // the length the file had when it was opened
    std::string otherKind;
};

// Reads the cut file at `path`. It is opened without waiting and only when it is a regular file, and its
// length is checked against the engine's bound before a buffer is taken for it.
CutFileData ReadCutFile(const QString& path);

// The status line's text for a cut file that was not read, naming the file by `name`.
QString CutFileFailureText(const CutFileData& file, const QString& name);

// A value truncated toward zero and held to the int range (NaN gives 0).
int TruncateToInt(double value);

// A position in mm in the cutter's units of 1/40 mm, truncated toward zero.
inline int MmToCutUnits(double mm) { return TruncateToInt(mm * 40.0); }
