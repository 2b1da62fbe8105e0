// PrintKeys: the print keys of the result windows, which the windows' controls
// leave to the window: Ctrl+P prints through the window's print dialog,
// Ctrl+Shift+P prints what the window shows.
#pragma once

#include <functional>

class QKeyEvent;

namespace PrintKeys {

// Runs print or printCurrent for those keys and accepts the event; false (the
// event untouched) for any other key.
[[nodiscard]] bool Handle(QKeyEvent* event, const std::function<void()>& print,
    const std::function<void()>& printCurrent);

} // namespace PrintKeys
