// The report facility's bounds on a flood of reports (core/app/mv_report.h). Lines of one kind
// (the same text once its numbers are left out) are written kRepeatsShown times a second; the
// rest are counted, and the end of the second (endRepeatWindow, the game tick's once-a-second
// call, and the facility's stop) writes "... N more like this" for each kind that had more. A
// fatal report is always written. The log file holds at most kMaxLogFileBytes: then it is renamed
// to "MVReport<n>.old.log" (replacing the one before) and a fresh file goes on under its name.
#pragma once
#include <cstddef>
#include <cstdint>

namespace MVReport {

constexpr unsigned kRepeatsShown = 10;
constexpr size_t kMaxLogFileBytes = size_t(8) << 20;
void endRepeatWindow();
// The quit-signal handler's at-once line goes to the open log from now on, and follows it to the
// fresh file at a roll-over and to the errata file once that takes the log's place.
void logQuitSignalsHere();
// Lines were counted in the current second: its end is due.
bool repeatWindowOpen();
// Bytes given to the log since the start, across roll-overs (a bound of the fuzz targets).
uint64_t bytesLogged();
// For tests: the file's bound (0: kMaxLogFileBytes), and the counts forgotten (nothing written).
void setLogFileBoundForTest(size_t bytes);
void forgetRepeatsForTest();

}  // namespace MVReport
