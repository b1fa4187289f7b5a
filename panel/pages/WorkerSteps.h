// What the pages' workers share: one worker at a time, the connect and close steps around their engine
// calls, the frame of a command job, the offset pages' test print and the negative pressure jobs.
#pragma once

#include <QString>

#include <atomic>
#include <functional>

class CPanelPage;

namespace ui {
class Dialog;
}

// Starts `work` on a worker of `page` unless `working` says one of the page's runs; `working` is set while it
// runs. False when nothing was started.
bool BeginOneWorker(ui::Dialog& page, std::atomic<bool>& working, std::function<void()> work);
// The same, but `working` is cleared on the user-interface thread and `ended` runs there right after: a start
// that found the worker running can be made from `ended` with no moment in which it would be lost.
bool BeginOneWorker(ui::Dialog& page, std::atomic<bool>& working, std::function<void()> work,
                    std::function<void()> ended);

// Opens the engine link and keeps the result in `openResult`: 1 ready, -7 no connection, anything else not
// ready. Returns the result; only -7 owes no close.
int EngineOpenStep(std::atomic<int>& openResult);

// The open step, for a page with a status line: any result but 1 shows "Machine not ready" in the page's
// control `statusId`.
int EngineConnectStep(ui::Dialog& page, std::atomic<int>& openResult, int statusId);

// Closes the link unless the open step made none (-7); the open result is 0 afterwards.
void EngineCloseStep(std::atomic<int>& openResult);

// The steps of a command job around `job`: status word 58, `startText` in control `statusId` unless it is
// empty, the connect step (its text in `statusId`); after -7 status word 59 and "Tcp connect fail" in control
// `failId`, and no job; otherwise `job`, which goes on after a not-ready answer, the close step and 59. The
// status word only when the page has its pointer.
void CommandJobSteps(CPanelPage& page, std::atomic<int>& openResult, int statusId, int failId, const QString& startText,
                     const std::function<void()>& job);

// The test print worker of the offset pages, a command job with "Start send cmd": `send` prints test pattern
// `pattern` and answers 1 when it went out: "Send test pattern = 0%d, success", else "..., fail". Texts go to
// control `statusId`.
void TestPatternThreadProc(CPanelPage& page, std::atomic<int>& openResult, int statusId, int pattern,
                           const std::function<int()>& send);
// The same with numbered command `command` as the test pattern.
void TestPatternThreadProc(CPanelPage& page, std::atomic<int>& openResult, int statusId, int command);

// The negative pressure jobs, with the link open: 101 resets the meter to zero and waits 6 s for it; 102
// limits `kpa` to `low`..`high`, stores it as KPA in [NegativePressureControl] of the machine settings
// `machineInfo` with one decimal, sends it and waits 1 s. Any other code does nothing.
void NegativePressureJob(const QString& machineInfo, int code, double kpa, double low, double high);
