// ProgressWindowHook: how a long step of the study's opening or closing
// reaches the program's progress window, which the windows library above this
// one owns: show it with a title before the step begins (the study's progress
// signals reach it through the program's relay meanwhile), hide it once the
// step ends. The windows library registers one for each such step; with none
// registered the step runs unseen. Empty members unregister.
#pragma once

#include <QString>

#include <functional>

struct ProgressWindowHook {
    std::function<void(const QString& title)> show;
    std::function<void()> hide;
    // Hides it with no closing countdown, for a step whose end leads straight
    // on to a question or a message; an alert shown still keeps it until the
    // user closes it. Empty: hide.
    std::function<void()> hideAtOnce = {};
};
