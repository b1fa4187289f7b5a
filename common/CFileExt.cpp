/*
 * Wraps a POSIX file descriptor with the open flag, access code, path and last open error the
 * header exposes. OpenExt maps a mode to open flags and an access code. ReadExt and Write loop
 * over read and write until the count is reached, and the position calls go straight to fstat and
 * lseek.
 */
#include "common/CFileExt.h"

#include "platform/files.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFileExt::~CFileExt() { CloseExt(); }

int CFileExt::OpenExt(const QString& path, unsigned mode)
{
    // Any earlier descriptor is released first, so a failed open leaves the object closed rather
    // than still holding the old file.
    CloseExt();
    m_openError = 0;
    int flags = 0;
    int access = 0;
    switch (mode) {
    // Each share-all mode opens with the same flags as its plain one; access 0, 1 and 2 are what
    // AccessMode reports.
    case modeRead:
    case modeReadShareAll:
        flags = O_RDONLY;
        access = 0;
        break;
    case modeCreate:
    case modeCreateShareAll:
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        access = 1;
        break;
    case modeCreateReadWriteShareAll:
        flags = O_RDWR | O_CREAT | O_TRUNC;
        access = 2;
        break;
    default: m_openError = EINVAL; return 0;
    }
    // Only a regular file is opened: a folder, a FIFO or a device chosen in a file dialog is refused at once,
    // and a FIFO put there meanwhile cannot hold up the user-interface thread.
    namespace files = platform::files;
    // QFile::encodeName turns the path into the local file-name encoding the system call expects.
    const files::OpenedFile opened = files::OpenRegularFile(AT_FDCWD, QFile::encodeName(path).constData(), flags);
    if (opened.fd < 0) {
        if (opened.OtherKind())
            m_openError = opened.kind == files::FileKind::Folder ? EISDIR : EINVAL;
        else
            m_openError = opened.error;
        return 0;
    }
    m_fd = opened.fd;
    m_open = 1;
    m_access = access;
    m_path = path;
    return 1;
}

void CFileExt::CloseExt()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Setting -1 makes a second CloseExt close nothing.
    m_fd = -1;
    m_open = 0;
    m_access = 0;
    m_path.clear();
}

unsigned CFileExt::ReadExt(void* buffer, unsigned count)
{
    if (!m_open || (m_access != 0 && m_access != 2) || !buffer)
        return 0;
    unsigned done = 0;
    // read may return fewer bytes than asked, so the loop goes on, retries on EINTR and stops at
    // end of file or an error with what it got; asking 100 with 60 left returns 60.
    while (done < count) {
        const ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<unsigned>(n);
    }
    return done;
}

bool CFileExt::Write(const void* buffer, unsigned count)
{
    if (!m_open || (m_access != 1 && m_access != 2) || (!buffer && count > 0))
        return false;
    unsigned done = 0;
    // A zero or failed write returns false, and any bytes written before it stay in the file.
    while (done < count) {
        const ssize_t n = ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<unsigned>(n);
    }
    return true;
}

qint64 CFileExt::GetLength() const
{
    struct stat st {};
    if (!m_open || ::fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<qint64>(st.st_size);
}

qint64 CFileExt::GetPosition() const
{
    if (!m_open)
        return 0;
    // Seeking by 0 from the current position reads the offset without moving it.
    const off_t pos = ::lseek(m_fd, 0, SEEK_CUR);
    return pos < 0 ? 0 : static_cast<qint64>(pos);
}

qint64 CFileExt::Seek(qint64 offset, int from)
{
    if (!m_open || from < 0 || from > 2)
        return -1;
    const int whence = from == 0 ? SEEK_SET : from == 1 ? SEEK_CUR : SEEK_END;
    const off_t pos = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    return pos < 0 ? -1 : static_cast<qint64>(pos);
}

void CFileExt::SeekToBegin() { Seek(0, 0); }
