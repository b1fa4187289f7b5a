// A file with an open flag, an access mode and its path, through which the panel reads job, cut and
// firmware files. Reads are refused unless the file is open for reading.
#pragma once

#include <QString>
#include <QtGlobal>

class CFileExt {
public:
    enum : unsigned {
        modeRead = 0,                         // reading
        modeCreate = 1,                       // created (emptied) and written
        modeReadShareAll = 0x40,              // reading, others may read and write
        modeCreateShareAll = 0x41,            // created and written, others may read and write
        modeCreateReadWriteShareAll = 0x1002  // created, read and written, others may read and write
    };

    CFileExt() = default;
    ~CFileExt();
    CFileExt(const CFileExt&) = delete;
    CFileExt& operator=(const CFileExt&) = delete;

    // Closes any open file, then opens `path` by `mode` (any other mode opens nothing). Returns the open
    // flag: 1 when open, 0 when the open failed (OpenError then holds the reason). Only a regular file is
    // opened, without waiting on it: a folder fails with EISDIR, a FIFO, a device or a socket with EINVAL.
    int OpenExt(const QString& path, unsigned mode);
    void CloseExt();
    // The bytes read; 0 unless open with access mode 0 or 2.
    unsigned ReadExt(void* buffer, unsigned count);
    // True when every byte was written; false unless open with access mode 1 or 2.
    bool Write(const void* buffer, unsigned count);

    qint64 GetLength() const;    // 0 when closed
    qint64 GetPosition() const;  // 0 when closed
    // The new position, from 0 the beginning, 1 the current position or 2 the end; -1 when it fails.
    qint64 Seek(qint64 offset, int from);
    void SeekToBegin();

    bool IsOpenExt() const { return m_open != 0; }
    int AccessMode() const { return m_access; }    // 0 read, 1 write, 2 read and write; 0 when closed
    QString PathExt() const { return m_path; }     // empty when closed
    int OpenError() const { return m_openError; }  // errno of the failed open, 0 otherwise

private:
    int m_fd = -1;
    int m_open = 0;
    int m_access = 0;
    QString m_path;
    int m_openError = 0;
};
