// DesktopPatience: how long the desktop tests wait for the program's answer
// to a key, a click or a window, for every wait of the lane alike. The lane
// runs beside builds and other tests (./test.sh runs everything at once), where
// an answer that takes a second alone can take a quarter of a minute: a wait
// ends as soon as its answer comes, so only a wait that gives up pays the whole
// patience, and a green run costs no more with a long one.
//
// VIGITRAX_DESKTOP_PATIENCE sets it in seconds (a slower machine, or a quicker
// red run where a fault is known); otherwise it is DefaultSeconds. It stays
// well inside the lane's CTest timeout (900 s), so that a wait that gives up
// fails its test, naming what it waited for, before CTest ends the test.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTest>

#include <functional>

namespace DesktopPatience {

constexpr int DefaultSeconds = 60;

// The patience in milliseconds.
int ms();

// Waits, events running, until ready() holds, at most ms(); false when it
// never does.
bool wait(const std::function<bool()>& ready);
// The same, and when it gives up it warns, naming what it waited for.
bool waitFor(const QString& what, const std::function<bool()>& ready);

// "Gave up after 60 s waiting for <what>": what a wait that gave up says.
QByteArray gaveUp(const QString& what);

} // namespace DesktopPatience

// The lane's QTRY_VERIFY and QTRY_COMPARE: they wait the lane's patience, and
// one that gives up says what it waited for (what) before the check fails.
#define DESKTOP_TRY_VERIFY(expr, what)                                                             \
    do {                                                                                           \
        if (!DesktopPatience::wait([&]() -> bool { return (expr); }))                              \
            QVERIFY2(expr, DesktopPatience::gaveUp(what).constData());                             \
    } while (false)

#define DESKTOP_TRY_COMPARE(actual, expected, what)                                                \
    do {                                                                                           \
        DesktopPatience::waitFor(what, [&]() -> bool { return (actual) == (expected); });          \
        QCOMPARE(actual, expected);                                                                \
    } while (false)
