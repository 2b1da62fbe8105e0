// frmHelp: the help window.
#include "app/forms/frmHelp.h"

#include "app/HelpPages.h"
#include "app/ProgramState.h"
#include "app/forms/HelpService.h"
#include "app/forms/KeysReturn.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QVBoxLayout>

namespace {

QPointer<frmHelp>& instance()
{
    static QPointer<frmHelp> window;
    return window;
}

[[nodiscard]] bool isHelpPage(const QUrl& url)
{
    if (!url.isLocalFile())
        return false;
    const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
    return suffix == QLatin1String("html") || suffix == QLatin1String("htm");
}

// A page's link to the Getting Started Guide opens it as the Help menu does,
// with the same messages when it cannot be shown.
[[nodiscard]] bool isGuide(const QUrl& url)
{
    return url.isLocalFile()
        && QFileInfo(url.toLocalFile()).fileName()
        == QFileInfo(HelpService::guideFile()).fileName();
}

[[nodiscard]] QPushButton* button(const QString& text, const char* name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmHelp* frmHelp::Current()
{
    return instance();
}

frmHelp* frmHelp::Open(const QUrl& page)
{
    QWidget* modal = QApplication::activeModalWidget();
    frmHelp* window = instance();
    // A message box of the help's own (a page's link refused) is no window to
    // give the help to.
    if (window && modal && (modal == window || window->isAncestorOf(modal)))
        modal = window->parentWidget();
    if (!window) {
        window = new frmHelp(modal);
        instance() = window;
    }
    window->owner = modal;
    // Hand the window (and its history) to the dialog now in front.
    window->belongTo(modal);
    window->showPage(page);
    window->show();
    // Laid out at its size only now that it shows.
    window->placeAtTop();
    KeysReturn::bringForward(window);
    return window;
}

void frmHelp::belongTo(QWidget* modal)
{
    if (modal)
        modal->installEventFilter(this);
    if (parentWidget() == modal)
        return;
    const bool shown = isVisible();
    const bool keys = isActiveWindow();
    const QRect geometry = this->geometry();
    setParent(modal, Qt::Window); // hides the window
    setGeometry(geometry);
    if (!shown)
        return;
    // Back where it was; without the keys when another window had them, so
    // that the window the user was in keeps them.
    setAttribute(Qt::WA_ShowWithoutActivating, !keys);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    // The window it leaves gives the keys back once the events at hand have
    // run; the help that had them takes them after that.
    if (keys)
        QMetaObject::invokeMethod(
            this, [this] { KeysReturn::bringForward(this); }, Qt::QueuedConnection);
}

bool frmHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->spontaneous() || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    auto* window = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Hide && window == parentWidget()) {
        // The window the help belongs to goes (it may be about to be
        // destroyed, and its children with it): the help passes to the modal
        // window in front now, or stands alone.
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && (modal == window || modal == this || isAncestorOf(modal)))
            modal = nullptr;
        belongTo(modal);
    } else if (event->type() == QEvent::Show && window == owner && window != parentWidget()
        && window->isModal()) {
        // The window F1 was pressed in comes back (hidden and shown again,
        // modal): the help goes back to it, which would otherwise block it.
        belongTo(window);
    }
    return QWidget::eventFilter(watched, event);
}

frmHelp::frmHelp(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmHelp"));
    setWindowTitle(QStringLiteral("Vigitrax Help"));
    // F1 here is about the help window itself, not the dialog it may belong to.
    HelpService::setContext(this, HelpTopic::HowToUseHelp);
    setAttribute(Qt::WA_DeleteOnClose);
    // Help left open does not keep the program running once its windows close.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(780, 600);

    cmdBack = button(QStringLiteral("&Back"), "cmdBack");
    cmdForward = button(QStringLiteral("&Forward"), "cmdForward");
    cmdContents = button(QStringLiteral("&Contents"), "cmdContents");
    txtSearch = new QLineEdit;
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->setPlaceholderText(QStringLiteral("Words to find in the help"));
    txtSearch->setClearButtonEnabled(true);
    cmdSearch = button(QStringLiteral("&Search"), "cmdSearch");

    auto* bar = new QHBoxLayout;
    bar->addWidget(cmdBack);
    bar->addWidget(cmdForward);
    bar->addWidget(cmdContents);
    bar->addSpacing(12);
    auto* findLabel = new QLabel(QStringLiteral("F&ind:"));
    findLabel->setBuddy(txtSearch);
    bar->addWidget(findLabel);
    bar->addWidget(txtSearch, 1);
    bar->addWidget(cmdSearch);

    lstResults = new QListWidget;
    lstResults->setObjectName(QStringLiteral("lstResults"));
    lstResults->hide();
    txtPage = new QTextBrowser;
    txtPage->setObjectName(QStringLiteral("txtPage"));
    txtPage->setOpenLinks(false);
    auto* split = new QSplitter;
    split->addWidget(lstResults);
    split->addWidget(txtPage);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 560});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(cmdBack, &QPushButton::clicked, txtPage, &QTextBrowser::backward);
    connect(cmdForward, &QPushButton::clicked, txtPage, &QTextBrowser::forward);
    connect(cmdContents, &QPushButton::clicked, this,
        [this] { showPage(HelpService::topicUrl(HelpTopic::Contents)); });
    connect(cmdSearch, &QPushButton::clicked, this, &frmHelp::Search);
    connect(txtSearch, &QLineEdit::returnPressed, this, &frmHelp::Search);
    connect(txtPage, &QTextBrowser::anchorClicked, this, &frmHelp::linkClicked);
    connect(txtPage, &QTextBrowser::historyChanged, this, &frmHelp::updateButtons);
    connect(txtPage, &QTextBrowser::sourceChanged, this, [this] {
        placeAtTop();
        const QString title = txtPage->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Vigitrax Help")
                                       : QStringLiteral("Vigitrax Help - ") + title);
    });
    connect(lstResults, &QListWidget::itemActivated, this, &frmHelp::resultClicked);
    connect(lstResults, &QListWidget::itemClicked, this, &frmHelp::resultClicked);
    updateButtons();
}

QUrl frmHelp::source() const
{
    return txtPage->source();
}

QString frmHelp::folder() const
{
    return QFileInfo(ProgramState::Current().helpFile).absolutePath();
}

void frmHelp::showPage(const QUrl& page)
{
    if (page.isEmpty())
        return;
    txtPage->setSource(page);
}

void frmHelp::placeAtTop()
{
    const QString place = txtPage->source().fragment();
    if (place.isEmpty() || !txtPage->isVisible())
        return;
    QTextDocument* document = txtPage->document();
    int at = -1;
    for (QTextBlock block = document->begin(); block.isValid() && at < 0; block = block.next())
        for (auto it = block.begin(); !it.atEnd() && at < 0; ++it)
            if (it.fragment().charFormat().anchorNames().contains(place))
                at = it.fragment().position();
    if (at < 0)
        return;
    QTextCursor cursor(document);
    cursor.setPosition(at);
    const qreal top = txtPage->cursorRect(cursor).top() + txtPage->verticalScrollBar()->value();
    // A page that ends less than a window's height below the place is made
    // that much longer: a short page, or the last section of a long one,
    // opens with its place at the top, not scrolled to its end.
    const qreal missing = top + txtPage->viewport()->height() - document->size().height();
    if (missing > 0) {
        QTextFrameFormat format = document->rootFrame()->frameFormat();
        format.setBottomMargin(format.bottomMargin() + missing);
        document->rootFrame()->setFrameFormat(format);
    }
    txtPage->scrollToAnchor(place);
}

void frmHelp::linkClicked(const QUrl& link)
{
    const QUrl target = txtPage->source().resolved(link);
    if (isHelpPage(target))
        showPage(target);
    else if (isGuide(target))
        HelpService::showGettingStartedGuide();
    else
        HelpService::openWebAddress(target.toString());
}

void frmHelp::Search()
{
    lstResults->clear();
    const QString words = txtSearch->text().simplified();
    if (words.isEmpty()) {
        lstResults->hide();
        return;
    }
    const QList<HelpPages::Hit> hits = HelpPages::Search(folder(), words);
    for (const HelpPages::Hit& hit : hits) {
        auto* item = new QListWidgetItem(hit.title, lstResults);
        item->setData(Qt::UserRole, QUrl::fromLocalFile(hit.file));
    }
    if (hits.isEmpty()) {
        auto* item = new QListWidgetItem(QStringLiteral("No page holds these words."), lstResults);
        item->setFlags(Qt::NoItemFlags);
    }
    lstResults->show();
}

void frmHelp::resultClicked(QListWidgetItem* item)
{
    const QUrl page = item->data(Qt::UserRole).toUrl();
    if (page.isEmpty())
        return;
    showPage(page);
    txtPage->find(txtSearch->text().simplified().section(QLatin1Char(' '), 0, 0));
}

void frmHelp::keyPressEvent(QKeyEvent* event)
{
    // Only keys no control took arrive here: the search box and the page
    // leave Escape alone.
    if (event->key() == Qt::Key_Escape
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmHelp::updateButtons()
{
    cmdBack->setEnabled(txtPage->isBackwardAvailable());
    cmdForward->setEnabled(txtPage->isForwardAvailable());
}
