// StudyChecks: the two guards a plot window calls before it touches the study:
// is a usable study open, and does the plot belong to it. Both tell the user
// what is wrong through the prompt service and answer true when the caller must
// stop.
#pragma once

#include "platform/Prompt.h"

#include <QString>

#include <optional>

class clsDBWrapper;
class clsSite;

namespace StudyChecks {

// True (after a message) when no usable study is open: none open ("Missing
// Database"), or the study's usability test (clsDB32API::DBOK) reports a
// problem. False when the study can be used. purpose names what the user was
// about to do ("adding series").
[[nodiscard]] bool CheckDatabaseOpen(clsDBWrapper& wrapper, const QString& purpose);
[[nodiscard]] bool CheckDatabaseOpen(const QString& purpose); // the program's wrapper

// The message for a usability status of DBOK (-1 missing file, -2 locked,
// -3 error with its number and text); no value for 0 and any other status.
[[nodiscard]] std::optional<Prompt::Message> DatabaseStatusMessage(
    qint16 status, qint32 number, const QString& text, const QString& purpose);

// True when the caller must stop: no usable study (as CheckDatabaseOpen), or the
// plot belongs to another study and the user declines to go on ("Site
// Mismatch"). When the user goes on, "Attach to Site" offers to make the plot
// the open study's: Yes copies the open study's identity into plot.
[[nodiscard]] bool CheckPlotSite(clsDBWrapper& wrapper, clsSite& plot, const QString& purpose);
[[nodiscard]] bool CheckPlotSite(clsSite& plot, const QString& purpose); // the program's wrapper

} // namespace StudyChecks
