// The panel's status word: one value, owned by the main dialog, that the pages' workers set to tell what
// they are doing. The main dialog's timer hands it to the pages, which enable their buttons by it.
#pragma once

#include <atomic>
#include <cstdint>

using PanelStatusWord = std::atomic<std::int32_t>;

enum PanelStatusValue : std::int32_t {
    StatusHeadParamsLoading = 45,
    StatusHeadParamsLoaded = 46,
    StatusParamJobBusy = 47,
    StatusParamJobDone = 48,
    StatusHeadReadBusy = 49,
    StatusHeadReadDone = 50,
    StatusConnected = 54,
    StatusNotConnected = 55,
    StatusFileNone = 56,
    StatusFileLoaded = 57,
    StatusCommandBusy = 58,
    StatusCommandDone = 59,
    StatusCutFileNone = 60,
    StatusCutFileChosen = 61,
    StatusCutBusy = 62,
    StatusCutDone = 63,
    StatusLeftLimitBusy = 64,
    StatusRightLimitDone = 66,
};
