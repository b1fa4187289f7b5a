// The job-file reader: scans a print job file (escape sequences, raster data passed over) once and keeps
// what the panel needs to print it: the raster size, the resolutions, the colour mode, the job attributes,
// and the job name, taken from the file's name.
#pragma once

#include "common/CFileExt.h"
#include "common/LanguageContext.h"

#include <QString>

#include <cstdint>

class CJobFileInfo : public CFileExt {
public:
    // The file is read in blocks of this size, one pass to its end.
    static constexpr unsigned ReadBlockSize = 1u << 20;

    CJobFileInfo() = default;

    // Reads the job file at `path` (a full path). Before the file is opened the job attributes are reset
    // and JobName is taken from the path, so both hold after a failure too; the raster size, the
    // resolutions, the colour mode and JobAttrS keep their values unless the file sets them.
    // Returns 1 when the file was read to its end and gives a usable job (raster size and both resolutions
    // above zero); 0 when it cannot be opened or read, or when the job it gives cannot be printed.
    int ParseJobFile(const QString& path);

    // The fields, as the users read them. The colour mode is the text of ESC $ c # Z (at most 64 bytes).
    QString ColorMode;
    QString JobName;
    std::int32_t RasterWidth = 0;    // pixels
    std::int32_t RasterHeight = 0;   // rows
    std::int32_t ResolutionX = 720;  // dots per inch
    std::int32_t ResolutionY = 720;
    std::int32_t JobAttrC = 1;
    std::int32_t JobAttrM = 1;
    std::int32_t JobAttrW = 0;
    std::int32_t JobFlagK = 0;  // 0, 1 or 2
    std::int32_t JobFlagM = 0;  // 0 or 1
    double JobAttrE = 0.0;
    double JobAttrS = 0.0;

    LanguageContext m_LanguageContext;

private:
    // The job name of a path: the file name after the last "/", cut before its last full stop; empty when
    // the file name has no full stop.
    static QString JobNameOf(const QString& path);
    // True when the raster size and both resolutions are above zero.
    bool HasPrintableGeometry() const;
};
