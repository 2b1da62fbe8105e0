// ModalGuard: a watch over the active modal window of a test's QApplication.
#include "ModalGuard.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace ModalGuard {

namespace {

int patienceMs = DefaultPatienceMs;

// What the window says: the texts of its labels and text boxes, in the order
// they were made (a message box's text, then its informative text).
QString textOf(const QWidget* window)
{
    QStringList texts;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window))
            continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            text = label->text();
        else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
            text = plain->toPlainText();
        else if (const auto* rich = qobject_cast<const QTextEdit*>(w))
            text = rich->toPlainText();
        else if (const auto* line = qobject_cast<const QLineEdit*>(w))
            text = line->text();
        text = text.simplified();
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(QStringLiteral(" | "));
}

QByteArray described(const QWidget* window, qint64 waitedMs)
{
    return QStringLiteral("A modal window waited %1 s for an answer the test never gave: %2 "
                          "\"%3\": %4")
        .arg(waitedMs / 1000)
        .arg(QString::fromLatin1(window->metaObject()->className()), window->windowTitle(),
            textOf(window))
        .toUtf8();
}

// Makes the executable end with a failure, whatever its main answers: the
// answer is made before a window met outside every test function is known.
void failAtExit()
{
    static bool failing = false;
    if (std::exchange(failing, true))
        return;
    std::atexit([] {
        std::fputs("FAIL!  : a modal window waited outside every test function\n", stderr);
        std::fflush(nullptr);
        std::_Exit(EXIT_FAILURE);
    });
}

// Looks at the active modal window a few times a second; timers run in the
// window's own wait (exec()) as in any other event loop.
class Watch final : public QObject {
public:
    explicit Watch(QObject* parent) : QObject(parent)
    {
        timer.setInterval(250);
        connect(&timer, &QTimer::timeout, this, &Watch::look);
        timer.start();
    }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal != window) {
            window = modal;
            since.start();
            rejected = false;
            return;
        }
        if (!window || since.elapsed() < patienceMs)
            return;
        const QByteArray told = described(window, since.elapsed());
        if (rejected)
            qFatal("%s; rejecting it did not close it", told.constData());
        // The failure goes to the test function under way; outside one
        // (before the first, after the last, as the test object or the
        // application goes, in a helper process of a test) no function can
        // fail, so the executable does as it ends.
        if (QTest::currentTestFunction()) {
            QTest::qFail(told.constData(), __FILE__, __LINE__);
        } else {
            qCritical("%s", told.constData());
            failAtExit();
        }
        rejected = true;
        since.start();
        if (auto* dialog = qobject_cast<QDialog*>(window.data()))
            dialog->reject();
        else
            window->close();
    }

    QTimer timer;
    QPointer<QWidget> window; // the active modal window last seen
    QElapsedTimer since;      // since it became the active one, or was rejected
    bool rejected = false;    // already failed and rejected
};

} // namespace

void setPatience(int ms)
{
    patienceMs = ms;
}

} // namespace ModalGuard

namespace {

void startModalGuard()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        new ModalGuard::Watch(app);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startModalGuard)
