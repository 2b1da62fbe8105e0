// frmMergeWizard: the merge wizard window.
#include "import/forms/frmMergeWizard.h"

#include "app/FileDialogs.h"
#include "app/INISettings.h"
#include "app/forms/FormManipulation.h"
#include "app/forms/HelpService.h"
#include "app/forms/KeysReturn.h"
#include "app/forms/MousePointer.h"
#include "import/DateOrderLook.h"
#include "import/DelimiterName.h"
#include "import/ExportDateOrder.h"
#include "import/FileAnswers.h"
#include "import/Latin1Note.h"
#include "import/MergeHeadings.h"
#include "import/MergePreviewCheck.h"
#include "import/MergePreviewModel.h"
#include "import/MergeRunner.h"
#include "import/MergeWizardLayout.h"
#include "import/NumberLanguages.h"
#include "import/OwnCsvExport.h"
#include "import/ParseLabData.h"
#include "import/ThousandsLook.h"
#include "import/csv.h"
#include "import/forms/MergeHeaderView.h"
#include "import/forms/PreviewLinesView.h"
#include "import/forms/PreviewReadGauge.h"
#include "platform/Prompt.h"
#include "platform/ReadableFile.h"
#include "platform/forms/DrawableText.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString kSection = QStringLiteral("DataFormat");
const QString kFormatFilter = QStringLiteral("Format Files (*.fmt);;All Files (*)");
const QString kDataFilter
    = QStringLiteral("Text Files (*.txt *.prn *.csv);;Leftover Records (*.rec);;CSV Files (*.csv);;"
                     "Data Files (*.dat);;All Files (*)");

QPointer<frmMergeWizard> theWizard;

// The delimiter box takes one character or the start of a named delimiter
// ("<ta" on the way to "<tab>"); any other text is refused as it is typed or
// pasted, and the window says why.
class DelimiterValidator final : public QValidator {
public:
    DelimiterValidator(QObject* parent, std::function<void()> refused)
        : QValidator(parent), refused(std::move(refused))
    {
    }
    State validate(QString& input, int&) const override
    {
        switch (DelimiterName::Check(input)) {
        case DelimiterName::Typed::Whole:
            return Acceptable;
        case DelimiterName::Typed::Partial:
            return Intermediate;
        case DelimiterName::Typed::Refused:
            break;
        }
        refused();
        return Invalid;
    }

private:
    std::function<void()> refused;
};

} // namespace

frmMergeWizard::frmMergeWizard(QWidget* main) : QWidget(nullptr, Qt::Window), mainWindow(main)
{
    MousePointer::HourglassScope wait;
    Loading = true;
    setObjectName(QStringLiteral("frmMergeWizard"));
    setWindowTitle(QStringLiteral("Merge Data"));
    setAttribute(Qt::WA_DeleteOnClose);
    HelpService::setContext(this, kHelpContext);
    buildControls();
    theWizard = this;

    StartFolder = QDir::currentPath();

    // The last format used, unless it cannot be laid out.
    clsMergeFormat& current = CurrentMergeFormat();
    current.RestoreFromFile(settingsName(), false);
    const bool restored = current.RangeProblem().isEmpty();
    if (!restored)
        current.copy(clsMergeFormat::Default());
    // With no date format of the user's, the dates start in the desktop's order.
    dateOrderChosen = restored && DateFormatStored();
    if (!dateOrderChosen)
        current.DateFormat = qint16(ExportDateOrder::DesktopDateFormat());

    // The window's place, or centred over the main window the first time
    // (once laid out, below: its controls may widen it past its design size).
    QVariantList pos;
    INISettings::ReadINISetting(kSection, QStringLiteral("MergePos"),
        QStringLiteral("-9999,-9999,-9999,-9999"), QString(), pos, 4, INISettings::TypeLong);
    const double tpp = twipsPerPixel();
    const bool placed = pos.value(0).toInt() != -9999 && pos.value(1).toInt() != -9999;
    if (placed) {
        INISettings::ReadINISetting(kSection, QStringLiteral("MergePos"),
            QStringLiteral("0,0,7275,5250"), QString(), pos, 4, INISettings::TypeWindowRect);
        setGeometry(qRound(pos.value(0).toDouble() / tpp), qRound(pos.value(1).toDouble() / tpp),
            qRound(pos.value(2).toDouble() / tpp), qRound(pos.value(3).toDouble() / tpp));
    } else {
        resize(qRound(7275 / tpp), qRound(5250 / tpp));
    }

    FormatFileName = INISettings::ReadINIValue(
        kSection, QStringLiteral("Name"), QString(), INISettings::TypeWholeText)
                         .toString()
                         .trimmed();
    if (FormatFileName.compare(QLatin1String("[Untitled]"), Qt::CaseInsensitive) == 0)
        FormatFileName.clear();

    m_InitialFormat.copy(current);
    m_Shown.copy(current);
    FormatFileLoaded = LoadFormatFile(FormatFileName);
    AlteredWhenOpened = Altered;
    UpdateFormatStatus();

    InitFormatControls();
    Loading = false;
    layOut();
    if (!placed)
        FormManipulation::CentreFrameOver(this, mainWindow);
}

frmMergeWizard::~frmMergeWizard() = default;

QString frmMergeWizard::settingsName() const
{
    int use = INISettings::UseAutomatic;
    return INISettings::ResolveSettingsFileName(QString(), use);
}

double frmMergeWizard::twipsPerPixel() const
{
    const int dpi = logicalDpiX();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

void frmMergeWizard::buildControls()
{
    QFont font = this->font();
    font.setPointSize(9);
    setFont(font);

    buildPreview();
    buildFileRow();
    buildFormatSettings();
    buildButtons();
    buildStatusBar();
    connectControls();
}

// The preview of the file's lines, with the model the grid shows.
void frmMergeWizard::buildPreview()
{
    picView = new QFrame(this);
    picView->setObjectName(QStringLiteral("picView"));
    picView->setFrameShape(QFrame::StyledPanel);
    auto* box = new QVBoxLayout(picView);
    box->setContentsMargins(1, 1, 1, 1);
    tdgView = new MergePreviewGrid(picView);
    tdgView->setObjectName(QStringLiteral("tdgView"));
    box->addWidget(tdgView);
    preview = new MergePreviewModel(this);
    tdgView->setPreviewModel(preview);
}

// The file to merge and the button that selects it.
void frmMergeWizard::buildFileRow()
{
    lblFile = new QLabel(QStringLiteral("Merge file:"), this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName(QStringLiteral("txtFileName"));
    txtFileName->setReadOnly(true);
    txtFileName->installEventFilter(this);
    cmdSelect = new QPushButton(QStringLiteral("Select &File..."), this);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect->setDefault(true);
    cmdSelect->setAutoDefault(true);
}

// The Format Settings frame: its parts, then its Save and Restore buttons.
void frmMergeWizard::buildFormatSettings()
{
    fraFormat = new QGroupBox(QStringLiteral("Format Settings"), this);
    fraFormat->setObjectName(QStringLiteral("fraFormat"));
    buildSegmentationStyle();
    buildDateFormat();
    buildNumbers();

    cmdSaveSettings = new QPushButton(QStringLiteral("&Save..."), fraFormat);
    cmdSaveSettings->setObjectName(QStringLiteral("cmdSaveSettings"));
    cmdRestoreSettings = new QPushButton(QStringLiteral("&Restore..."), fraFormat);
    cmdRestoreSettings->setObjectName(QStringLiteral("cmdRestoreSettings"));
    // A button with the focus answers Enter itself; see keyPressEvent for the rest.
    cmdSaveSettings->setAutoDefault(true);
    cmdRestoreSettings->setAutoDefault(true);
    auto* format = new QHBoxLayout(fraFormat);
    format->setContentsMargins(6, 0, 6, 4);
    format->addWidget(fraSegStyle);
    format->addWidget(fraDate);
    format->addWidget(fraNumbers);
    format->addWidget(cmdSaveSettings, 0, Qt::AlignBottom);
    format->addWidget(cmdRestoreSettings, 0, Qt::AlignBottom);
}

// Fixed Column or Delimited, and the delimiter.
void frmMergeWizard::buildSegmentationStyle()
{
    fraSegStyle = new QGroupBox(QStringLiteral("Segmentation Style"), fraFormat);
    fraSegStyle->setObjectName(QStringLiteral("fraSegStyle"));
    optSeg0 = new QRadioButton(QStringLiteral("Fixed Column"), fraSegStyle);
    optSeg0->setObjectName(QStringLiteral("optSeg0"));
    optSeg1 = new QRadioButton(QStringLiteral("Delimited"), fraSegStyle);
    optSeg1->setObjectName(QStringLiteral("optSeg1"));
    cboDelimiter = new QComboBox(fraSegStyle);
    cboDelimiter->setObjectName(QStringLiteral("cboDelimiter"));
    cboDelimiter->setEditable(true);
    cboDelimiter->setInsertPolicy(QComboBox::NoInsert);
    cboDelimiter->setValidator(
        new DelimiterValidator(cboDelimiter, [this] { TellDelimiterRule(); }));
    auto* seg = new QGridLayout(fraSegStyle);
    seg->setContentsMargins(6, 0, 6, 0);
    seg->setVerticalSpacing(0);
    seg->addWidget(optSeg0, 0, 0);
    seg->addWidget(optSeg1, 1, 0);
    cboDelimiter->setMinimumContentsLength(8);
    // The list shows only for Delimited, but its room is kept either way, so
    // choosing Delimited never squeezes the frame's other controls.
    QSizePolicy delimiterPolicy = cboDelimiter->sizePolicy();
    delimiterPolicy.setRetainSizeWhenHidden(true);
    cboDelimiter->setSizePolicy(delimiterPolicy);
    seg->addWidget(cboDelimiter, 1, 1);
}

// The date format the file's dates are read in.
void frmMergeWizard::buildDateFormat()
{
    fraDate = new QGroupBox(QStringLiteral("Date Format"), fraFormat);
    fraDate->setObjectName(QStringLiteral("fraDate"));
    lblDateFormat = new QLabel(QStringLiteral("Format:"), fraDate);
    lblDateFormat->setObjectName(QStringLiteral("lblDateFormat"));
    cboDateFormat = new QComboBox(fraDate);
    cboDateFormat->setObjectName(QStringLiteral("cboDateFormat"));
    auto* date = new QHBoxLayout(fraDate);
    date->setContentsMargins(6, 0, 6, 2);
    date->addWidget(lblDateFormat);
    date->addWidget(cboDateFormat, 1);
}

// The number language the file's counts are read in.
void frmMergeWizard::buildNumbers()
{
    fraNumbers = new QGroupBox(QStringLiteral("Numbers"), fraFormat);
    fraNumbers->setObjectName(QStringLiteral("fraNumbers"));
    auto* lblNumberLanguage = new QLabel(QStringLiteral("Language:"), fraNumbers);
    lblNumberLanguage->setObjectName(QStringLiteral("lblNumberLanguage"));
    cboNumberLanguage = new QComboBox(fraNumbers);
    cboNumberLanguage->setObjectName(QStringLiteral("cboNumberLanguage"));
    cboNumberLanguage->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboNumberLanguage->setMinimumContentsLength(16);
    lblNumberLanguage->setBuddy(cboNumberLanguage);
    auto* numbers = new QHBoxLayout(fraNumbers);
    numbers->setContentsMargins(6, 0, 6, 2);
    numbers->addWidget(lblNumberLanguage);
    numbers->addWidget(cboNumberLanguage, 1);
}

// Close, Merge, Help and the check box that hides the format settings.
void frmMergeWizard::buildButtons()
{
    cmdOK = new QPushButton(QStringLiteral("&Close"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setAutoDefault(true);
    cmdMerge = new QPushButton(QStringLiteral("&Merge"), this);
    cmdMerge->setObjectName(QStringLiteral("cmdMerge"));
    cmdMerge->setEnabled(false);
    cmdMerge->setAutoDefault(true);
    chkHideSettings = new QCheckBox(QStringLiteral(" Hide Format Settings "), this);
    chkHideSettings->setObjectName(QStringLiteral("chkHideSettings"));
    cmdHelp = new QPushButton(QStringLiteral("&Help"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setAutoDefault(true);
}

// The status bar: what the wizard tells, the file's notes and the preview's read gauge.
void frmMergeWizard::buildStatusBar()
{
    sbrStatus = new QStatusBar(this);
    sbrStatus->setObjectName(QStringLiteral("sbrStatus"));
    sbrStatus->setSizeGripEnabled(true);
    sbrStatusPanel = new QLabel(sbrStatus);
    sbrStatusPanel->setObjectName(QStringLiteral("Status"));
    sbrStatus->addWidget(sbrStatusPanel, 1);
    lblOwnExport = new QLabel(sbrStatus);
    lblOwnExport->setObjectName(QStringLiteral("lblOwnExport"));
    lblOwnExport->hide();
    sbrStatus->addWidget(lblOwnExport, 3);
    // Lines that are not UTF-8 are read as Latin-1: told as soon as the file's
    // lines are indexed, before anything is merged.
    auto* lblLatin1 = new QLabel(sbrStatus);
    lblLatin1->setObjectName(QStringLiteral("lblLatin1"));
    lblLatin1->hide();
    sbrStatus->addWidget(lblLatin1, 3);
    connect(preview, &QAbstractItemModel::modelReset, lblLatin1, [this, lblLatin1] {
        const QString note
            = Latin1Note::Text(preview->lines().latin1Lines(), preview->lines().firstLatin1Line());
        lblLatin1->setText(note);
        lblLatin1->setVisible(!note.isEmpty());
    });
    sbrStatus->addPermanentWidget(new PreviewReadGauge(preview, sbrStatus));
}

// What each control does.
void frmMergeWizard::connectControls()
{
    connect(cmdSelect, &QPushButton::clicked, this, &frmMergeWizard::cmdSelect_Click);
    connect(cmdMerge, &QPushButton::clicked, this, &frmMergeWizard::cmdMerge_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmMergeWizard::cmdOK_Click);
    connect(cmdSaveSettings, &QPushButton::clicked, this, &frmMergeWizard::cmdSaveSettings_Click);
    connect(
        cmdRestoreSettings, &QPushButton::clicked, this, &frmMergeWizard::cmdRestoreSettings_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmMergeWizard::cmdHelp_Click);
    connect(optSeg0, &QRadioButton::clicked, this, &frmMergeWizard::optSeg_Click);
    connect(optSeg1, &QRadioButton::clicked, this, &frmMergeWizard::optSeg_Click);
    connect(
        cboDelimiter, &QComboBox::currentTextChanged, this, &frmMergeWizard::cboDelimiter_Change);
    connect(
        cboDateFormat, &QComboBox::currentIndexChanged, this, &frmMergeWizard::cboDateFormat_Click);
    connect(cboNumberLanguage, &QComboBox::currentIndexChanged, this,
        &frmMergeWizard::cboNumberLanguage_Click);
    // An entry the user picks is their choice, even the one the box showed:
    // no index changes then, but the choice is made.
    connect(cboDateFormat, &QComboBox::activated, this,
        [this] { PickedInTheBox(OwnCsvExport::Dates); });
    connect(cboNumberLanguage, &QComboBox::activated, this,
        [this] { PickedInTheBox(OwnCsvExport::Numbers); });
    // However the entry is chosen (by the user, the format file, restored).
    connect(cboNumberLanguage, &QComboBox::currentIndexChanged, this, [this] {
        fitNumberLanguage();
        layOut();
        // The format frame's least width takes the entry's once its layouts
        // have caught up: the window grows to it then.
        QTimer::singleShot(0, this, &frmMergeWizard::layOut);
    });
    connect(chkHideSettings, &QCheckBox::toggled, this, &frmMergeWizard::chkHideSettings_Click);

    connect(tdgView, &MergePreviewGrid::headingPressed, this, &frmMergeWizard::headingPressed);
    connect(tdgView, &MergePreviewGrid::headingReleased, this, &frmMergeWizard::headingReleased);
    connect(tdgView, &MergePreviewGrid::insertRequested, this, &frmMergeWizard::insertColumnAt);
    connect(tdgView, &MergePreviewGrid::columnResized, this, &frmMergeWizard::columnResized);
    connect(tdgView, &MergePreviewGrid::columnMoved, this, &frmMergeWizard::columnMoved);
}

void frmMergeWizard::keyPressEvent(QKeyEvent* event)
{
    // Only keys no control took arrive here: an open drop-down list keeps its
    // Enter and Escape, and a focused button has answered Enter itself. Enter
    // is then the default button's (Select File), Escape the Close button's.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (cmdSelect->isEnabled())
            cmdSelect->click();
        return;
    }
    if (mods == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        cmdOK_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmMergeWizard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtFileName && event->type() == QEvent::MouseButtonDblClick) {
        cmdSelect_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- opening from the study ----

frmMergeWizard* frmMergeWizard::instance()
{
    return theWizard.data();
}

void frmMergeWizard::ActivateWizard()
{
    if (frmMergeWizard* w = theWizard.data()) {
        w->show();
        KeysReturn::bringForward(w);
    }
}

void frmMergeWizard::ShowAndWait(MergeRunner* study, QWidget* mainWindow)
{
    if (theWizard) {
        ActivateWizard();
        return;
    }
    auto* wizard = new frmMergeWizard(mainWindow);
    wizard->setMyDB(study);
    QEventLoop loop;
    connect(wizard, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (mainWindow)
        mainWindow->setEnabled(false);
    // However the wait ends, the main window takes input again; the keys
    // come back to it as the wizard goes (KeysReturn).
    const auto enableMain = qScopeGuard([mainWindow] {
        if (mainWindow)
            mainWindow->setEnabled(true);
    });
    wizard->show();
    KeysReturn::bringForward(wizard);
    loop.exec();
}

// ---- format controls ----

void frmMergeWizard::InitFormatControls()
{
    UpdatingControls = true;
    cboDelimiter->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral("<space>"),
        QStringLiteral("<tab>"), QStringLiteral("<CSV>")});
    cboDateFormat->addItems(ParseLabData::DateFormatNames());
    // A separator of a script the desktop's fonts lack is named by its code.
    for (const NumberLanguages::Entry& language : NumberLanguages::List())
        cboNumberLanguage->addItem(
            DrawableText::For(language.caption, cboNumberLanguage->view()->font()), language.name);
    UpdatingControls = false;

    QVariantList split;
    INISettings::ReadINISetting(kSection, QStringLiteral("SplitSize"), QStringLiteral("2,1"),
        QString(), split, 2, INISettings::TypeInteger);
    const int a = qMax(1, split.value(0).toInt());
    const int b = qMax(1, split.value(1).toInt());
    tdgView->setSizes({a * 1000, b * 1000});

    CurrentMergeFormat().FixDelimitedOverlaps();
    SetControlsFromFormat(CurrentMergeFormat());
}

void frmMergeWizard::SetControlsFromFormat(const clsMergeFormat& fmt)
{
    // The format in force as the program set it: what differs from it later
    // is the user's doing.
    m_Shown.copy(fmt);
    UpdatingControls = true;
    (fmt.Delimited ? optSeg1 : optSeg0)->setChecked(true);
    cboDelimiter->setVisible(fmt.Delimited);
    cboDelimiter->setEditText(fmt.Delimiter);
    cboDateFormat->setCurrentIndex(
        fmt.DateFormat >= 0 && fmt.DateFormat < cboDateFormat->count() ? fmt.DateFormat : -1);
    int language = cboNumberLanguage->findData(fmt.NumberLanguage);
    if (language < 0) {
        // A name this Qt does not list stays as the format file gives it.
        cboNumberLanguage->addItem(fmt.NumberLanguage, fmt.NumberLanguage);
        language = cboNumberLanguage->count() - 1;
    }
    cboNumberLanguage->setCurrentIndex(language);
    UpdatingControls = false;
    cols.SetColumnsFromFormat(fmt);
    showColumns();
    postRebuild();
}

void frmMergeWizard::GetFormatFromControls(clsMergeFormat& fmt, bool Reverse) const
{
    cols.GetFormatFromColumns(fmt, optSeg1->isChecked(), Reverse);
    // A name half typed ("<ta") is no delimiter yet: the format keeps the last one.
    if (DelimiterName::Check(cboDelimiter->currentText()) == DelimiterName::Typed::Whole)
        fmt.Delimiter = cboDelimiter->currentText();
    fmt.DateFormat = qint16(cboDateFormat->currentIndex());
    fmt.NumberLanguage = cboNumberLanguage->currentData().toString();
}

bool frmMergeWizard::LoadFormatFile(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    m_LoadedFormat.RestoreFromFile(path, true);
    Altered = !OwnFormat().FormatsAreEqual(m_LoadedFormat);
    return true;
}

void frmMergeWizard::CheckFormatAltered()
{
    // What the user changed of a format set from the file, or answered for
    // it, is theirs.
    if (fileSetup.holdsFileParts()) {
        fileSetup.userChanged(m_Shown, CurrentMergeFormat());
        UpdateOwnExportNote();
    }
    m_Shown.copy(CurrentMergeFormat());
    // The format file's state is the user's own format's.
    const clsMergeFormat& reference = FormatFileLoaded ? m_LoadedFormat : m_InitialFormat;
    Altered = !OwnFormat().FormatsAreEqual(reference);
}

bool frmMergeWizard::DateFormatStored() const
{
    QVariantList items;
    INISettings::ReadINISetting(kSection, QStringLiteral("Date"), QString(), settingsName(), items,
        5, INISettings::TypeText, INISettings::UseStore);
    return !items.value(4).toString().trimmed().isEmpty();
}

void frmMergeWizard::ForgetStartDateFormat() const
{
    QVariantList items;
    INISettings::ReadINISetting(kSection, QStringLiteral("Date"), QString(), settingsName(), items,
        5, INISettings::TypeText, INISettings::UseStore);
    QStringList place;
    for (int i = 0; i < 4; ++i)
        place << items.value(i).toString();
    INISettings::SaveINISetting(kSection, QStringLiteral("Date"), place.join(QLatin1Char(',')),
        settingsName(), INISettings::UseStore);
}

clsMergeFormat frmMergeWizard::OwnFormat() const
{
    return fileSetup.own(CurrentMergeFormat());
}

void frmMergeWizard::ApplyFormat(const clsMergeFormat& fmt)
{
    CurrentMergeFormat().copy(fmt);
    SetControlsFromFormat(CurrentMergeFormat());
    CheckFormatAltered();
    UpdateFormatStatus();
    UpdateOwnExportNote();
}

void frmMergeWizard::UpdateOwnExportNote()
{
    QString note = fileSetup.active() ? OwnCsvExport::RecognisedNote(CurrentMergeFormat(),
                       fileSetup.partsFromFile(), fileSetup.dates(), fileSetup.datesAllRead())
                                      : QString();
    // A continuation file says where its reading came from.
    if (note.isEmpty() && !continued.isEmpty())
        note = continued.Note((fileSetup.answeredParts() & OwnCsvExport::Dates) != 0,
            (fileSetup.answeredParts() & OwnCsvExport::Numbers) != 0);
    lblOwnExport->setText(note);
    lblOwnExport->setVisible(!note.isEmpty());
}

void frmMergeWizard::TellDelimiterRule()
{
    // Typed or pasted: a text set by the program is not the user's to be told about.
    if (!cboDelimiter->hasFocus())
        return;
    const QPoint below = cboDelimiter->mapToGlobal(QPoint(0, cboDelimiter->height()));
    QToolTip::showText(below, DelimiterName::Rule(), cboDelimiter);
    sbrStatus->showMessage(DelimiterName::Rule(), 5000);
}

void frmMergeWizard::UpdateFormatStatus()
{
    QString text;
    if (!FormatFileName.isEmpty()) {
        if (!FormatFileLoaded)
            // Something else may have taken the file's name (a FIFO, a folder).
            text = u' ' + FormatFileName.trimmed()
                + (QFileInfo::exists(FormatFileName.trimmed())
                        ? QStringLiteral(" (not a regular file)")
                        : QStringLiteral(" (no longer exists)"));
        else if (Altered)
            text = u' ' + FormatFileName + QStringLiteral(" (altered)");
        else
            text = u' ' + FormatFileName;
    } else {
        text = Altered ? QStringLiteral(" format altered") : QStringLiteral(" ");
    }
    sbrStatusPanel->setText(text);
}

QString frmMergeWizard::statusText() const
{
    return sbrStatusPanel->text();
}

void frmMergeWizard::optSeg_Click()
{
    cboDelimiter->setVisible(optSeg1->isChecked());
    if (UpdatingControls)
        return;
    clsMergeFormat& current = CurrentMergeFormat();
    fileSetup.userSet(OwnCsvExport::Columns);
    current.Delimited = optSeg1->isChecked();
    GetFormatFromControls(current, true);
    current.FixDelimitedOverlaps();
    SetControlsFromFormat(current);
    GetFormatFromControls(current, true);
    CheckFormatAltered();
    UpdateFormatStatus();
    UpdateOwnExportNote();
    recut();
}

void frmMergeWizard::cboDelimiter_Change()
{
    if (UpdatingControls || Loading)
        return;
    GetFormatFromControls(CurrentMergeFormat(), false);
    CheckFormatAltered();
    UpdateFormatStatus();
    recut();
}

void frmMergeWizard::cboDateFormat_Click()
{
    if (UpdatingControls || Loading)
        return;
    CurrentMergeFormat().DateFormat = qint16(cboDateFormat->currentIndex());
    dateOrderChosen = true;
    CheckFormatAltered();
    UpdateFormatStatus();
    GetFormatFromControls(CurrentMergeFormat(), false);
    recut();
}

void frmMergeWizard::PickedInTheBox(int part)
{
    if (UpdatingControls || Loading)
        return;
    if (part == OwnCsvExport::Dates)
        dateOrderChosen = true;
    if (fileSetup.holdsFileParts()) {
        fileSetup.userSet(part);
        UpdateOwnExportNote();
    }
}

void frmMergeWizard::cboNumberLanguage_Click()
{
    // Taken from the controls, checked and shown again as a new delimiter is.
    cboDelimiter_Change();
}

void frmMergeWizard::fitNumberLanguage()
{
    // The entry chosen shows whole, the language and how it writes numbers:
    // the window grows to it (layOut) rather than cut it.
    QStyleOptionComboBox option;
    option.initFrom(cboNumberLanguage);
    const QFontMetrics metrics = cboNumberLanguage->fontMetrics();
    const QSize text(metrics.horizontalAdvance(cboNumberLanguage->currentText()), metrics.height());
    cboNumberLanguage->setMinimumWidth(
        cboNumberLanguage->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option, text, cboNumberLanguage)
            .width());
}

void frmMergeWizard::keepOnScreen(int rightEdge)
{
    const QScreen* shownOn = screen();
    if (!shownOn || !isVisible())
        return;
    const QRect room = shownOn->availableGeometry();
    const QRect frame = frameGeometry();
    const int past = frame.right() - qMax(rightEdge, room.right());
    if (past > 0)
        move(qMax(qMin(room.left(), frame.left()), frame.left() - past), frame.top());
}

void frmMergeWizard::chkHideSettings_Click()
{
    layOut();
}

// ---- commands ----

void frmMergeWizard::cmdSelect_Click()
{
    Prompt::FileRequest request;
    request.kind = Prompt::FileDialogKind::Open;
    request.title = QStringLiteral("Select Sample Data File to Import");
    request.filter = kDataFilter;
    const Prompt::FileChoice choice = Prompt::file(request);
    if (!choice.accepted || choice.files.isEmpty())
        return;
    const QString path = choice.files.first();
    txtFileName->setText(path); // as on disk: names differ by case here
    DataFileName = path;
    cmdMerge->setEnabled(true);
    cmdMerge->setFocus();
    TakeOwnExportFormat(path);
    TakeFileAnswers(path);

    QString why;
    bool read = false;
    {
        MousePointer::HourglassScope wait;
        read = preview->readFile(path, &why);
    }
    if (!read) {
        // A file the merge would refuse (a FIFO, a device, a folder, one that
        // may not be read) is told now, not when Merge is pressed: the preview
        // stays empty and Merge waits for another file.
        cmdMerge->setEnabled(false);
        cmdSelect->setFocus();
        Prompt::exclamation(windowTitle(),
            QStringLiteral("Couldn't open the file ") + path + QStringLiteral(" for merging: ")
                + why + QStringLiteral(". Select another file."));
        return;
    }
    MousePointer::HourglassScope wait;
    showColumns();
    GetFormatFromControls(CurrentMergeFormat(), false);
    recut();
}

void frmMergeWizard::TakeOwnExportFormat(const QString& path)
{
    const clsMergeFormat own = OwnFormat();
    const std::optional<OwnCsvExport::Recognition> recognised = OwnCsvExport::Recognise(path, own);
    if (!recognised) {
        // The user's own format comes back: what was set from the last file,
        // or answered for it, was for that file alone.
        if (fileSetup.holdsFileParts()) {
            fileSetup.end();
            ApplyFormat(own);
        }
        return;
    }
    fileSetup.take(own, recognised->dates, recognised->allRead);
    ApplyFormat(recognised->format);
}

void frmMergeWizard::TakeFileAnswers(const QString& path)
{
    continued = FileAnswers();
    const FileAnswers answers = myDB ? myDB->AnswersFor(path) : FileAnswers();
    clsMergeFormat format;
    format.copy(CurrentMergeFormat());
    int parts = 0;
    if (answers.dateFormat >= 0 && answers.dateFormat < cboDateFormat->count()) {
        format.DateFormat = qint16(answers.dateFormat);
        parts |= OwnCsvExport::Dates;
    }
    if (answers.countsAnswered()) {
        format.NumberLanguage = answers.numberLanguage;
        parts |= OwnCsvExport::Numbers;
    }
    if (parts == 0) {
        UpdateOwnExportNote();
        return;
    }
    continued = answers;
    fileSetup.answered(parts, CurrentMergeFormat());
    ApplyFormat(format);
}

bool frmMergeWizard::olderExportDatesRead() const
{
    return (fileSetup.partsFromFile() & OwnCsvExport::Dates) != 0
        && fileSetup.dates() != ExportDateOrder::Order::YearFirst && fileSetup.datesAllRead();
}

FileAnswers frmMergeWizard::AnswersToKeep(
    const DateOrderLook::Reading& looked, const DateOrderLook::Tally& dates) const
{
    const clsMergeFormat& format = CurrentMergeFormat();
    const int answered = fileSetup.answeredParts();
    FileAnswers answers;
    // The order answered, or told by the file's own dates (some read only
    // in it, none only in the other, or, in an older export, every date read
    // for it): its rest is read in it too.
    if ((answered & OwnCsvExport::Dates) != 0
        || (looked.dateFormat >= 0 && looked.dateFormat == format.DateFormat && dates.chosen > 0
            && dates.other == 0)
        || olderExportDatesRead())
        answers.dateFormat = format.DateFormat;
    if ((answered & OwnCsvExport::Numbers) != 0) {
        if (format.NumberLanguage.isEmpty())
            answers.countsAsReadOn = QLocale().name();
        else
            answers.numberLanguage = format.NumberLanguage;
    }
    return answers;
}

void frmMergeWizard::cmdMerge_Click()
{
    cmdMerge->setEnabled(false);
    cmdSelect->setFocus();
    setEnabled(false);
    // A merge that fails by an exception still leaves the wizard usable; the
    // keys come back to it as the progress window goes (KeysReturn).
    const auto enableWizard = qScopeGuard([this] {
        cmdMerge->setEnabled(true);
        setEnabled(true);
    });
    if (!myDB)
        return;
    merging = true;
    const auto ended = qScopeGuard([this] { merging = false; });
    // A merge an earlier failure left unfinished is settled first, as the
    // next opening would settle it: the questions below read the study as
    // it is.
    if (!myDB->SettleStoppedMerges())
        return;
    // The progress window shows from the first moment: the read of the file
    // that comes before anything is stored may take a while on a large file.
    myDB->ShowStatus(QStringLiteral("Merging ") + DataFileName);
    // A study replaced, moved away or made read-only while open is told as
    // such before the file is read or anything is asked.
    if (!myDB->StudyTakesMerge()) {
        myDB->HideStatus();
        return;
    }
    // One read serves both questions: counts that look like another
    // language's thousands, and a file that begins with lines merged before
    // (the whole file, or its first part, under any name), which merges
    // nothing unless the user says so.
    const clsMergeFormat& format = CurrentMergeFormat();
    MergeFileScan::Result read;
    MergeFileScan::Request request
        = MergeFileScan::ForMerge(DataFileName, format, myDB->EarlierParts(DataFileName));
    // An older export's dates are read for their order, which the file may not say.
    request.dates = fileSetup.datesToSettle();
    // A file most of whose records the study holds already is asked about.
    request.sample = myDB->LooksForRecordsHeld(DataFileName);
    // So is a file that holds most of an earlier merge's lines.
    if (request.sample)
        request.sketches = myDB->EarlierSketches(DataFileName);
    // Any other file's dates are read for the order the format reads them in:
    // a date such as 01.03.2019 is stored as the day the file means, or asked about.
    const bool exportDates
        = fileSetup.active() && (fileSetup.partsFromFile() & OwnCsvExport::Dates) != 0;
    if (!exportDates)
        request.dateOrder = DateOrderLook::ReadingOf(format);
    // An order answered for this file (or for the file it continues) holds.
    const bool orderChosen
        = dateOrderChosen || (fileSetup.answeredParts() & OwnCsvExport::Dates) != 0;
    if (!myDB->ReadBeforeMerge(request, read)) {
        myDB->TellNothingMerged(QStringLiteral("Merge cancelled while the file was read: "
                                               "nothing was merged."));
        myDB->HideStatus();
        return;
    }
    if (request.dates) {
        const int dateFormat = ExportDateOrder::SettleBeforeMerge(read.dates, DataFileName);
        if (dateFormat < 0) {
            myDB->TellNothingMerged(QStringLiteral("Nothing was merged."));
            myDB->HideStatus();
            return;
        }
        // What the dates say, or the user's answer, stands for this file.
        fileSetup.datesSettled(ExportDateOrder::OrderOf(dateFormat));
        clsMergeFormat settled;
        settled.copy(format);
        settled.DateFormat = qint16(dateFormat);
        ApplyFormat(settled);
    }
    if (request.dateOrder.dateFormat >= 0 && read.dateOrder.inDoubt(orderChosen)) {
        const int dateFormat = DateOrderLook::AskBeforeMerge(
            read.dateOrder, DataFileName, format.DateFormat, orderChosen);
        if (dateFormat < 0) {
            myDB->TellNothingMerged(QStringLiteral("Nothing was merged."));
            myDB->HideStatus();
            return;
        }
        // The answer is the order of this file's dates and its continuation
        // files': the next file is asked again.
        fileSetup.answered(OwnCsvExport::Dates, format);
        clsMergeFormat answered;
        answered.copy(format);
        answered.DateFormat = qint16(dateFormat);
        ApplyFormat(answered);
    }
    // How the counts are read, once answered for this file (or for the file
    // it continues), holds for it.
    const bool countsAnswered = (fileSetup.answeredParts() & OwnCsvExport::Numbers) != 0;
    const ThousandsLook::Merge how = !OwnCsvExport::MergeAsSet(DataFileName, format)
        ? ThousandsLook::Merge::Nothing
        : countsAnswered ? ThousandsLook::Merge::AsRead
                         : ThousandsLook::AskBeforeMerge(read.tally, DataFileName, format);
    // An answer to the question is this file's and its continuation files',
    // never the user's own format: the next file is looked at again.
    if (!countsAnswered && read.tally.looksGrouped() && how != ThousandsLook::Merge::Nothing)
        fileSetup.answered(OwnCsvExport::Numbers, format);
    if (const QString language = ThousandsLook::LanguageFor(how, read.tally, format);
        !language.isEmpty()) {
        clsMergeFormat answered;
        answered.copy(format);
        answered.NumberLanguage = language;
        ApplyFormat(answered);
    }
    std::optional<MergeStart> start = how == ThousandsLook::Merge::Nothing
        ? std::nullopt
        : myDB->ConfirmMerge(DataFileName, format, read);
    if (!start) {
        myDB->TellNothingMerged(QStringLiteral("Nothing was merged."));
        myDB->HideStatus();
        return;
    }
    // Kept with the merge, for the continuation files it may make.
    start->answers = AnswersToKeep(request.dateOrder, read.dateOrder);
    // A file that grew since it was read is still being written.
    start->readLength = read.length;
    myDB->MergeSampleData(DataFileName, format, QStringLiteral("Merged File"), *start);
    myDB->HideStatus();
}

void frmMergeWizard::cmdOK_Click()
{
    // What is kept is the user's own format, never what was set from a file.
    clsMergeFormat current = OwnFormat();
    // Kept for the next opening; a store that refuses it is told, and this
    // run goes on with the format all the same.
    if (const auto failure = current.SaveToFile(settingsName(), false))
        INISettings::TellSaveFailure(*failure);
    else if (!dateOrderChosen)
        ForgetStartDateFormat();
    if (FormatFileLoaded && !current.FormatsAreEqual(m_LoadedFormat)) {
        if (!current.TestMergeFormat())
            return; // the window stays with the format in force
        if (!FormatFileName.isEmpty() && !AlteredWhenOpened) {
            const Prompt::Answer answer
                = Prompt::show({QStringLiteral("Merge Settings Have Changed"),
                    QStringLiteral("Do you want to update the settings in the merge format file ")
                        + FormatFileName
                        + QStringLiteral("?\r\nYou will still automatically retain "
                                         "this format for your next merge even if "
                                         "you choose No."),
                    Prompt::Icon::Question, Prompt::Buttons::YesNo, 2});
            // A file that refuses the update is told, and the window stays
            // open with the format, to be saved elsewhere or closed again.
            if (answer == Prompt::Yes) {
                if (const auto failure = current.SaveToFile(FormatFileName, true)) {
                    INISettings::TellSaveFailure(*failure);
                    return;
                }
            }
        }
    }
    close();
}

void frmMergeWizard::cmdSaveSettings_Click()
{
    Prompt::FileRequest request;
    request.kind = Prompt::FileDialogKind::Save;
    request.title = QStringLiteral("Save Format Settings to File");
    request.filter = kFormatFilter;
    request.fileName = FormatFileName;
    request.overwritePrompt = true;
    const QString path = FileUtils::ChooseSaveName(request, QStringLiteral("FMT"));
    if (!path.isEmpty()) {
        // The file holds the whole format in use, the fixed-width places a
        // delimited format keeps included, so that it reads back equal to the
        // format the next opening restores.
        // The user's own format: what was set from the chosen file is not theirs to keep.
        clsMergeFormat fmt;
        fmt.copy(CurrentMergeFormat());
        GetFormatFromControls(fmt, false);
        if (fileSetup.holdsFileParts())
            fmt = fileSetup.own(fmt);
        // The file becomes the format file in use only once it holds the
        // format: one refused by the check or by the disk leaves the window's
        // format file as it was.
        if (fmt.TestMergeFormat()) {
            if (const auto failure = fmt.SaveToFile(path, true)) {
                INISettings::TellSaveFailure(*failure);
            } else {
                FormatFileName = path;
                if (!fileSetup.holdsFileParts())
                    CurrentMergeFormat().copy(fmt);
                m_LoadedFormat.copy(fmt);
                FormatFileLoaded = true;
                Altered = AlteredWhenOpened = false;
            }
        }
        UpdateFormatStatus();
    }
    QDir::setCurrent(StartFolder);
}

void frmMergeWizard::cmdRestoreSettings_Click()
{
    Prompt::FileRequest request;
    request.kind = Prompt::FileDialogKind::Open;
    request.title = QStringLiteral("Restore Format Settings from File");
    request.filter = kFormatFilter;
    const Prompt::FileChoice choice = Prompt::file(request);
    if (choice.accepted && !choice.files.isEmpty()) {
        const QString path = choice.files.first();
        clsMergeFormat read;
        // A FIFO or a device is refused before it is read: reading it would hold the
        // program, or never end.
        QString problem = ReadableFile::Refusal(path);
        if (problem.isEmpty()) {
            read.RestoreFromFile(path, true);
            problem = read.RangeProblem();
        }
        if (!problem.isEmpty()) {
            Prompt::exclamation(QStringLiteral("Vigitrax"),
                QStringLiteral("The format file ") + path + QStringLiteral(" cannot be used: ")
                    + problem + QStringLiteral("."));
        } else {
            FormatFileName = path;
            // A format the user restores is wholly theirs, the chosen file's setup gone.
            fileSetup.end();
            dateOrderChosen = true;
            UpdateOwnExportNote();
            clsMergeFormat& current = CurrentMergeFormat();
            current.copy(read);
            current.FixDelimitedOverlaps();
            SetControlsFromFormat(current);
            m_LoadedFormat.copy(current);
            Altered = AlteredWhenOpened = false;
            FormatFileLoaded = true;
            UpdateFormatStatus();
            recut();
        }
    }
    QDir::setCurrent(StartFolder);
}

void frmMergeWizard::cmdHelp_Click()
{
    HelpService::showTopic(kHelpContext);
}

// ---- closing ----

void frmMergeWizard::saveWindowSettings()
{
    if (!isMinimized() && !isMaximized()) {
        const double tpp = twipsPerPixel();
        const QRect g = geometry();
        INISettings::SaveINISetting(kSection, QStringLiteral("MergePos"),
            QStringLiteral("%1,%2,%3,%4")
                .arg(qRound(g.left() * tpp))
                .arg(qRound(g.top() * tpp))
                .arg(qRound(g.width() * tpp))
                .arg(qRound(g.height() * tpp)));
    }
    const QList<int> sizes = tdgView->sizes();
    INISettings::SaveINISetting(kSection, QStringLiteral("SplitSize"),
        QStringLiteral("%1,%2").arg(sizes.value(0)).arg(sizes.value(1)));
    INISettings::SaveINISetting(kSection, QStringLiteral("Name"),
        FormatFileName.isEmpty() ? QStringLiteral("[Untitled]") : FormatFileName);
}

void frmMergeWizard::closeEvent(QCloseEvent* event)
{
    // The merge uses the wizard to its end; the progress window's Cancel stops it.
    if (merging) {
        event->ignore();
        return;
    }
    saveWindowSettings();
    myDB = nullptr;
    // The format shared with the rest of the program is the user's own, not
    // what was set from the last file chosen.
    CurrentMergeFormat().copy(OwnFormat());
    fileSetup.end();
    QDir::setCurrent(StartFolder);
    event->accept();
}

// ---- the preview ----

int frmMergeWizard::gridIndexOf(int modelColumn) const
{
    return modelColumn >= 0 && size_t(modelColumn) < modelToGrid.size()
        ? modelToGrid[size_t(modelColumn)]
        : -1;
}

void frmMergeWizard::showColumns()
{
    const std::vector<ColumnPlace> layout = cols.GetColumnLayout();
    modelToGrid = cols.visibleColumns();
    modelToGrid.push_back(cols.checkColumn());
    QList<PreviewColumn> shown;
    QList<double> widths;
    for (int g : modelToGrid) {
        const ColumnPlace& place = layout[size_t(g)];
        shown.append({place.VisiblePos, place.FirstChar, place.CharWidth, cols.heading(g)});
        widths.append(cols.width(g));
    }
    const int top = tdgView->checkView()->topLine();
    preview->setColumns(shown);
    tdgView->applyColumns(widths);
    tdgView->checkView()->setTopLine(top);
}

void frmMergeWizard::recut()
{
    const bool delimited = optSeg1->isChecked();
    const QString delimiter = cboDelimiter->currentText();
    auto splitter = [delimiter](const QString& line) {
        QStringList fields;
        QString error;
        const int n = csv::SplitDelimitedLine(delimiter, line, fields, error);
        return n > 0 ? fields.mid(1, n) : QStringList();
    };
    // The file's counts are tallied once per format, when a line is first
    // checked, for the check to tell counts that look like thousands.
    auto tally = std::make_shared<std::optional<ThousandsLook::Tally>>();
    auto checker = [this, tally](const QString& line) {
        if (!*tally)
            *tally = ThousandsLook::OfFile(
                preview->fileName(), CurrentMergeFormat(), ThousandsLook::PreviewLines);
        return MergePreviewCheck::LineCheck(line, CurrentMergeFormat(), QLocale(), &**tally);
    };
    preview->setCutting(delimited, splitter, checker);
}

void frmMergeWizard::postRebuild()
{
    if (rebuildPosted)
        return;
    rebuildPosted = true;
    QTimer::singleShot(0, this, &frmMergeWizard::rebuildFromColumns);
}

void frmMergeWizard::rebuildFromColumns()
{
    rebuildPosted = false;
    MergeHeadings::FixUpColumnDisplay(cols);
    showColumns();
    GetFormatFromControls(CurrentMergeFormat(), false);
    CheckFormatAltered();
    UpdateFormatStatus();
    recut();
}

// ---- editing in the headings ----

void frmMergeWizard::headingPressed(Qt::MouseButton button, const MergePreviewGrid::Hit& hit)
{
    DownColumn = DownHeadLine = -1;
    if (button != Qt::RightButton || hit.column < 0)
        return;
    const int c = gridIndexOf(hit.column) + 1;
    if (c < 1 || c - 1 == cols.checkColumn())
        return;
    QWidget* pointer = tdgView->fieldHeader()->viewport();
    if (cols.delimitedLayout()) {
        DownHeadLine = hit.line;
        DownColumn = c;
        const QString name = hit.line == 1 ? cols.headingLine1(c) : cols.headingLine2(c);
        if (!name.isEmpty()) {
            dragPointer = 9;
            pointer->setCursor(Qt::SizeHorCursor);
        }
        return;
    }
    DownHeadLine = hit.line;
    DownColumn = c;
    if (hit.line == 1) {
        if (!cols.headingLine1(c).isEmpty()) {
            dragPointer = 10;
            pointer->setCursor(Qt::UpArrowCursor);
        }
        return;
    }
    if (cols.width(c - 1) <= 0) {
        DownColumn = DownHeadLine = -1;
        return;
    }
    DownColumn = cols.CharPosFromX(hit.offsetChars, c);
    for (int f = 5; f >= 1; --f) {
        if (cols.spanStart(f) >= 0
            && (cols.spanStart(f) == DownColumn || cols.spanEnd(f) == DownColumn)) {
            dragPointer = 10;
            pointer->setCursor(Qt::UpArrowCursor);
            return;
        }
    }
    DownColumn = DownHeadLine = -1;
}

void frmMergeWizard::headingReleased(Qt::MouseButton, const MergePreviewGrid::Hit& hit)
{
    const int drag = std::exchange(dragPointer, 0);
    const int t = gridIndexOf(hit.column) + 1;
    const bool onField = t >= 1 && t - 1 != cols.checkColumn();
    if (drag == 9 && onField && DownHeadLine >= 1 && DownColumn >= 1
        && cols.headingLine2(t).isEmpty()) {
        const int s = DownColumn;
        const QString name = DownHeadLine == 1 ? cols.headingLine1(s) : cols.headingLine2(s);
        if (DownHeadLine == 1)
            cols.setHeadingLine1(s, QString());
        else
            cols.setHeadingLine2(s, QString());
        if (cols.headingLine1(t).isEmpty())
            cols.setHeadingLine1(t, name);
        else
            cols.setHeadingLine2(t, name);
        if (cols.headingLine1(s).isEmpty() && !cols.headingLine2(s).isEmpty()) {
            cols.setHeadingLine1(s, cols.headingLine2(s));
            cols.setHeadingLine2(s, QString());
        }
        for (int c : {s, t}) {
            const QString two = cols.headingLine2(c);
            cols.setHeading(c - 1,
                two.isEmpty() && cols.headingLine1(c).isEmpty()
                    ? QString()
                    : cols.headingLine1(c) + u'\n' + two);
        }
    } else if (drag == 10 && onField && DownHeadLine > 0 && DownColumn > 0 && hit.line == 2
        && cols.width(t - 1) > 0) {
        const int p = cols.CharPosFromX(hit.offsetChars, t);
        if (DownHeadLine == 2) {
            for (int f = 5; f >= 1; --f) {
                if (cols.spanStart(f) < 0)
                    continue;
                if (cols.spanStart(f) == DownColumn) {
                    cols.setSpan(f, p, cols.spanEnd(f));
                    break;
                }
                if (cols.spanEnd(f) == DownColumn) {
                    cols.setSpan(f, cols.spanStart(f), p);
                    break;
                }
            }
        } else {
            const int f = MergeColumnModel::fieldFromCaption(cols.headingLine1(DownColumn));
            if (f > 0) {
                const int end = MergeColumnModel::nearest(
                    cols.width(DownColumn - 1) + p - MergeColumnModel::kCellExtra - 1);
                cols.setSpan(f, p, end);
                cols.setHeadingLine1(DownColumn, QString());
            }
        }
    }
    tdgView->fieldHeader()->viewport()->unsetCursor();
    DownColumn = DownHeadLine = -1;
    // A field dragged to its place is the user's.
    if (drag != 0)
        fileSetup.userSet(OwnCsvExport::Columns);
    MergeHeadings::FixUpColumnDisplay(cols);
    showColumns();
    GetFormatFromControls(CurrentMergeFormat(), false);
    recut();
    CheckFormatAltered();
    UpdateFormatStatus();
}

void frmMergeWizard::insertColumnAt(int modelColumn)
{
    const int g = gridIndexOf(modelColumn);
    if (g < 0 || g == cols.checkColumn())
        return;
    cols.InsertColumn(cols.order(g));
    fileSetup.userSet(OwnCsvExport::Columns);
    postRebuild();
}

void frmMergeWizard::columnResized(int modelColumn, double cells)
{
    const int g = gridIndexOf(modelColumn);
    if (g < 0 || g == cols.checkColumn())
        return;
    if (cells < 0.5) {
        // A named column cannot disappear; an unnamed one sized to nothing goes.
        if (!cols.headingLine1(g + 1).isEmpty()) {
            cols.setWidth(g, 2.85);
            cols.setVisible(g, true);
        } else {
            cols.RemoveColumn(g);
        }
    } else {
        cols.setWidth(g, MergeColumnModel::nearest(cells - 0.5) + MergeColumnModel::kCellExtra);
    }
    fileSetup.userSet(OwnCsvExport::Columns);
    postRebuild();
}

void frmMergeWizard::columnMoved(int modelColumn, int newPosition)
{
    const int g = gridIndexOf(modelColumn);
    const int target = gridIndexOf(newPosition);
    if (g < 0 || target < 0 || g == cols.checkColumn() || target == cols.checkColumn())
        return;
    cols.setOrder(g, cols.order(target));
    fileSetup.userSet(OwnCsvExport::Columns);
    postRebuild();
}

// ---- layout ----

void frmMergeWizard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

void frmMergeWizard::layOut()
{
    if (Loading || isMinimized() || !picView)
        return;
    const double tpp = twipsPerPixel();
    const bool hidden = chkHideSettings->isChecked();
    const QSize least = MergeWizardLayout::minimumSize(hidden);
    // The design's least width is too narrow for the format controls at the
    // desktop's fonts: the window never gets narrower than they need.
    const int formatMargin = qRound(2 * 120 / tpp);
    const int leastWidth = qMax(qRound(least.width() / tpp),
        hidden ? 0 : fraFormat->minimumSizeHint().width() + formatMargin);
    // A window grown to its controls (a longer Numbers entry, the delimiter
    // shown) stays on its screen: it moves left as far as it grew past it.
    const int widthBefore = width();
    const int rightEdge = frameGeometry().right();
    setMinimumSize(leastWidth, qRound(least.height() / tpp));
    if (width() > widthBefore) // once the window system has taken the new size
        QTimer::singleShot(0, this, [this, rightEdge] { keepOnScreen(rightEdge); });

    // The status bar takes its design height of the inner height, so that all
    // the rest goes to the preview; one taller at the desktop's fonts takes
    // its extra from the preview.
    const int statusHeight = sbrStatus->sizeHint().height();
    const int W = qRound(width() * tpp);
    const int H = qRound((height() - statusHeight) * tpp) + MergeWizardLayout::kStatusBarHeight;
    const MergeWizardLayout l = MergeWizardLayout::compute(W, H, hidden);
    auto px = [tpp](const QRect& r) {
        return QRect(qRound(r.left() / tpp), qRound(r.top() / tpp), qRound(r.width() / tpp),
            qRound(r.height() / tpp));
    };
    // Labels whose text needs more room than the design gave them push their
    // neighbours aside rather than being cut.
    const int gap = qRound(75 / tpp);
    QRect label = px(l.lblFile);
    label.setWidth(qMax(label.width(), lblFile->sizeHint().width()));
    // Select File keeps its right edge and grows leftwards when its caption
    // needs more than the design width; the file name box gives up the room.
    QRect select = px(l.cmdSelect);
    select.setLeft(qMin(select.left(), select.right() + 1 - cmdSelect->sizeHint().width()));
    QRect file = px(l.txtFileName);
    file.setLeft(qMax(file.left(), label.right() + gap));
    file.setRight(qMin(file.right(), select.left() - 1 - qRound(135 / tpp)));
    // The box is as tall as its text needs, accents of capitals included,
    // around the same middle: the design height cuts them off.
    const int fileHeight = qMax(file.height(), txtFileName->sizeHint().height());
    file.adjust(0, -(fileHeight - file.height()) / 2, 0, 0);
    file.setHeight(fileHeight);
    QRect hide = px(l.chkHideSettings);
    const int hideWidth = qMax(hide.width(), chkHideSettings->sizeHint().width());
    const int shift = qMax(0, hideWidth - (px(l.cmdHelp).left() - gap - hide.left()));
    hide.setWidth(hideWidth);
    hide.translate(-shift, 0);
    picView->setGeometry(px(l.picView));
    lblFile->setGeometry(label);
    txtFileName->setGeometry(file);
    cmdSelect->setGeometry(select);
    // The frame spans the preview's width: the design width is too narrow for
    // the controls at the desktop's fonts.
    QRect frame = px(l.fraFormat);
    frame.setWidth(qMax(frame.width(), px(l.picView).width()));
    fraFormat->setGeometry(frame);
    fraFormat->setVisible(l.fraFormatVisible);
    cmdOK->setGeometry(px(l.cmdOK).translated(-shift, 0));
    cmdMerge->setGeometry(px(l.cmdMerge).translated(-shift, 0));
    chkHideSettings->setGeometry(hide);
    cmdHelp->setGeometry(px(l.cmdHelp));
    sbrStatus->setGeometry(0, height() - statusHeight, width(), statusHeight);
}
