/* The engine library: the panel's only link to the printer.
 *
 * Every call is safe from any thread; calls are carried out one at a time. The link to the printer is
 * opened by the first EngineOpen and closed by the matching last EngineClose; the printer's address is read
 * from TcpSetting Address and Port of <program folder>/TolvarPR880XT/UserData/MachineInfo.ini at each
 * EngineOpen. Every call ends within its limit (10 s), its wait for its turn included; the two calls that
 * carry data (EngineSendCutData, FwWData) get 2 s more for each MiB they carry. A printer that does
 * not answer in time, or does not take what is written in time, counts as lost, and every later call returns
 * its failure value at once until an EngineOpen connects afresh. The last parameter reply (GetData60) and the last
 * register word (EngineGetReplyWord) are kept per calling thread.
 *
 * Text is UTF-16 (char16_t), NUL-terminated. Buffers filled by the Get calls hold host-order integers. */
#ifndef TOLVARPR880XT_H
#define TOLVARPR880XT_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(TOLVAR_ENGINE_BUILD)
#define TOLVAR_ENGINE_API __attribute__((visibility("default")))
#else
#define TOLVAR_ENGINE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The most bytes one call carries to the printer (256 MiB): EngineSendCutData and FwWData refuse a longer
 * buffer with 0 and send nothing, the link staying open. */
#define TOLVAR_ENGINE_MAX_DATA (256 * 1024 * 1024)

/* The 76-byte record that starts a print job: 19 signed 32-bit fields, little-endian, no gaps. */
typedef struct PrintJobHeader {
    int32_t Magic; /* 0x1234 */
    int32_t ResolutionX;
    int32_t ResolutionY;
    int32_t BytesPerLine;
    int32_t LineCount;
    int32_t PixelWidth;
    int32_t Reserved6; /* 0 */
    int32_t SlotCount;
    int32_t Reserved8; /* 1 */
    int32_t Quality;
    int32_t Reserved10; /* 2 */
    int32_t SpotWhite;
    int32_t SpotVarnish;
    int32_t PrintDirection;
    int32_t OverPrint;
    int32_t PosXDots;
    int32_t PosYDots;
    int32_t JobType;
    int32_t Reserved18; /* 15 */
} PrintJobHeader;

/* Link. EngineOpen: 1 ready, 0 not ready, -7 no TCP connection (no EngineClose is owed after -7). */
TOLVAR_ENGINE_API int EngineOpen(void);
TOLVAR_ENGINE_API void EngineClose(void);

/* Print job. EngineStartJob: above 0 accepted, 0 refused or failed. EngineSendLine: 1 queued, -1 stop
 * (the printer asked to stop, or the link is lost). The others: 1 done, 0 failed. */
TOLVAR_ENGINE_API int EnginePrepareJob(int mode);
TOLVAR_ENGINE_API int EngineStartJob(const PrintJobHeader* header, const char16_t* jobName);
TOLVAR_ENGINE_API int EngineSendLine(const unsigned char* line, int bytesPerLine);
TOLVAR_ENGINE_API int EngineCancelJob(void);
TOLVAR_ENGINE_API int EngineEndJob(void);

/* Numbered command: 1 success, 0 failure. */
TOLVAR_ENGINE_API int EngineRunCommand(int command);

/* Cut: x, y and height in 1/40 mm. EngineStartCut: non-zero when cut data may follow, 0 failure.
 * EngineSendCutData: 1 sent, 0 failed; 0 without sending for a length above TOLVAR_ENGINE_MAX_DATA. */
TOLVAR_ENGINE_API int EngineStartCut(int x, int y, int height, int cutType);
TOLVAR_ENGINE_API int EngineSendCutData(const unsigned char* data, int length);

/* Media size of axis 0 or 1 and media position, in 1/40 mm; 0 on failure. */
TOLVAR_ENGINE_API unsigned int EngineGetMediaSize(int axis);
TOLVAR_ENGINE_API unsigned int EngineGetMediaPos(void);

/* Sends a frame of `length` bytes (0 or 60; `frame` may be NULL when 0) with an opcode and a parameter
 * (the block id x 256 for parameter blocks). Non-zero: sent and answered; 0: not sent (no link, lost link,
 * refused). A parameter read (opcode 0x512) keeps the reply for GetData60 and a register read (0x312) its
 * word for EngineGetReplyWord, for the calling thread; any request that fails clears both. */
TOLVAR_ENGINE_API int EngineCommand(const unsigned char* frame, int length, int opcode, int param);
/* Copies the calling thread's last parameter reply into `frame` (60 bytes): 1; 0 when the thread's last
 * request brought no parameter reply (the frame is left as it is). */
TOLVAR_ENGINE_API int GetData60(unsigned char* frame);
/* The calling thread's last register word (0..65535); -1 when its last request brought none. */
TOLVAR_ENGINE_API int EngineGetReplyWord(void);

/* Ink cartridge memory: channel 0-7, position 0-31, a byte per position. Read (write = 0): the value;
 * write (write = 1): 1; -1 on failure (no link, position or value out of range). */
TOLVAR_ENGINE_API int EngineInkEeprom(int channel, int position, int value, int write);
/* The ink ID of a channel; -1 on failure. */
TOLVAR_ENGINE_API int EngineReadInkId(int channel);

/* 1 next copy may start, 3 stop, 0 not yet; -1 when the link is lost. */
TOLVAR_ENGINE_API int GetMachineStatus(void);
/* Fill `buffer` (two uint32_t / three int32_t hours, minutes, seconds / three uint16_t packets sent,
 * received, CRC errors) and return 1; 0 on failure, the buffer left as it is. */
TOLVAR_ENGINE_API int GetEngineEncoder(void* buffer);
TOLVAR_ENGINE_API int GetJobPrintTime(void* buffer);
TOLVAR_ENGINE_API int GetZaduRodiruOpticalFiberStatus(int pass, void* buffer);

/* Machine values: the value, -1 on failure. */
TOLVAR_ENGINE_API int GetEngineHwVersion(void);
TOLVAR_ENGINE_API int GetPrimerPrintVarnish(void);
TOLVAR_ENGINE_API int GetUvLampType(void);
/* These send the values the panel has just written into its settings (1 sent, 0 failed):
 *   WriteEngineHwVersion     AdvanceSettings EngineHwVersion (MachineInfo.ini, default 2)
 *   WritePrimerPrintVarnish  MBParameters UsePrimerPrintVarnish (MachineInfo.ini, default 0)
 *   WriteUvLampType          MBParameters UvLampType (MachineInfo.ini, default 0) with TestUvLed UvOnOff,
 *                            LLampUvPower, RLampUvPower (HardwareTest.ini, default 0) */
TOLVAR_ENGINE_API int WriteEngineHwVersion(void);
TOLVAR_ENGINE_API int WritePrimerPrintVarnish(void);
TOLVAR_ENGINE_API int WriteUvLampType(void);
TOLVAR_ENGINE_API int WriteNPressureMeterResetToZero(void);
TOLVAR_ENGINE_API int WriteNPressureMeterKpa(double kpa);

/* Image upload: kind 0 firmware, 1 test pattern, 2 loader; 1 accepted, 0 failed (0 without sending for a
 * length above TOLVAR_ENGINE_MAX_DATA). FwRStatus: 0 idle,
 * 2 checking CRC, 3 CRC incorrect, 4 erasing, 5 updating, 6 complete; -1 on failure. FwRPercentage:
 * 0..100, -1 on failure. FwBootMode: 1 firmware, 2 loader; 1 done, 0 failed. */
TOLVAR_ENGINE_API int FwWData(const unsigned char* data, int length, int kind);
TOLVAR_ENGINE_API int FwRStatus(void);
TOLVAR_ENGINE_API int FwRPercentage(void);
TOLVAR_ENGINE_API int FwBootMode(int mode);

/* Test print: 1 success, 0 failure. */
TOLVAR_ENGINE_API int TestPrintV2(int pattern, int overprint);

#ifdef __cplusplus
}
#endif

#endif
