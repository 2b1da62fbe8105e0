// frmHelp: the program's help window. It shows the pages of the help folder in
// a text browser with Back, Forward and Contents buttons and a search over the
// pages' text, whose hits are listed beside the page. Links between pages stay
// in the window; links to anything else (web addresses, mail, the PDF guide)
// go to the desktop through HelpService::openWebAddress.
//
// There is one help window. While a modal dialog or message box is open the
// window belongs to it, so that it can be used beside the dialog that asked
// for help (a window of its own would be blocked by the dialog). It stays
// open until the user closes it: when the window it belongs to goes (a run's
// progress window at the run's end, a dialog closed), it passes to the modal
// window then in front, or stands alone, where it was, and keeps the keys if
// it had them; should that window come back, the help goes back to it.
#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

class QKeyEvent;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextBrowser;

class frmHelp : public QWidget {
    Q_OBJECT
public:
    // Shows the help window with `page` (a local file URL, optionally with a
    // fragment), making it first when none is open; returns the window.
    static frmHelp* Open(const QUrl& page);
    // The help window now open, or nullptr.
    [[nodiscard]] static frmHelp* Current();

    // The page shown.
    [[nodiscard]] QUrl source() const;
    // Runs the search for the words of the search box and lists the hits.
    void Search();

protected:
    // Watches the window the help belongs to.
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape closes the window, as it closes every other window of the program.
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit frmHelp(QWidget* parent);
    // Makes modal (a modal window, or nullptr) the window the help belongs
    // to, keeping its place on the screen; a help on the screen stays there,
    // in front with the keys when it had them.
    void belongTo(QWidget* modal);
    void showPage(const QUrl& page);
    void linkClicked(const QUrl& link);
    void resultClicked(QListWidgetItem* item);
    void updateButtons();
    // Brings the place the page was opened at (its URL's fragment) to the top
    // of the window, giving the page room below its end where the place lies
    // too near it to scroll there. Nothing while the window is hidden.
    void placeAtTop();
    [[nodiscard]] QString folder() const;

    QTextBrowser* txtPage = nullptr;
    QPushButton* cmdBack = nullptr;
    QPushButton* cmdForward = nullptr;
    QPushButton* cmdContents = nullptr;
    QLineEdit* txtSearch = nullptr;
    QPushButton* cmdSearch = nullptr;
    QListWidget* lstResults = nullptr;
    QPointer<QWidget> owner; // the modal window F1 was last pressed in (nullptr: none)
};
