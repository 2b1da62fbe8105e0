// frmStatOps: the statistical options dialog.
#include "analysis/forms/frmStatOps.h"

#include "analysis/AtRiskMinimum.h"
#include "app/forms/HelpService.h"
#include "platform/Prompt.h"
#include "studydb/DatabaseError.h"
#include "studydb/StudyWriteFailure.h"
#include "studydb/clsDB32API.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The floor for the at-risk minimum: a stored minimum below it is shown raised to it, and Defaults
// writes it into the box.
constexpr int MinimumAtRisk = AtRiskMinimum::Least;

// Sets the object name and hands back the same pointer, so a widget can be created and named in
// one expression.
template <typename W> [[nodiscard]] W* Named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

[[nodiscard]] QPushButton* Button(QWidget* parent, const char* name, const QString& text)
{
    auto* button = Named(new QPushButton(text, parent), name);
    // Neither auto-default nor default, so Enter reaches only the one button later made default.
    button->setAutoDefault(false);
    button->setDefault(false);
    // A click leaves the focus where it is, so that OK checks the minimum itself (and
    // keeps the dialog when it refuses it) and Cancel never checks it at all.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

} // namespace

// db may be null; the controls then show the fallback values below, and OK closes without saving
// anything.
frmStatOps::frmStatOps(clsDB32API* db, QWidget* parent) : QDialog(parent), db(db)
{
    setObjectName(QStringLiteral("frmStatOps"));
    setWindowTitle(QStringLiteral("Set Statistical Options"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    HelpService::setContext(this, HelpTopic::StatisticalOptions);

    lblSort = Named(new QLabel(QStringLiteral("Sorting Order of Output:"), this), "lblSort");
    cboSort = Named(new QComboBox(this), "cboSort");
    lblBackMin
        = Named(new QLabel(QStringLiteral("Patients at Risk (Minimum):"), this), "lblBackMin");
    txtBackMin = Named(new QLineEdit(this), "txtBackMin");
    lblTrend = Named(new QLabel(QStringLiteral("Trend Test Method:"), this), "lblTrend");
    cboTrend = Named(new QComboBox(this), "cboTrend");
    lblConf = Named(new QLabel(QStringLiteral("Confidence Level:"), this), "lblConf");
    optConf[0] = Named(new QRadioButton(QStringLiteral("95%"), this), "optConf_0");
    optConf[1] = Named(new QRadioButton(QStringLiteral("99%"), this), "optConf_1");
    cmdOK = Button(this, "cmdOK", QStringLiteral("OK"));
    // Enter is OK, which takes the minimum typed or says why not.
    cmdOK->setDefault(true);
    cmdCancel = Button(this, "cmdCancel", QStringLiteral("Cancel"));
    cmdDefaults = Button(this, "cmdDefaults", QStringLiteral("&Defaults"));
    cmdHelp = Button(this, "cmdHelp", QStringLiteral("&Help"));

    // Rows 0 to 3 pair each label with its control; row 4 holds the four buttons across both
    // columns.
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblSort, 0, 0);
    grid->addWidget(cboSort, 0, 1);
    grid->addWidget(lblBackMin, 1, 0);
    grid->addWidget(txtBackMin, 1, 1);
    grid->addWidget(lblTrend, 2, 0);
    grid->addWidget(cboTrend, 2, 1);
    grid->addWidget(lblConf, 3, 0);
    auto* conf = new QHBoxLayout;
    conf->addWidget(optConf[0]);
    conf->addWidget(optConf[1]);
    grid->addLayout(conf, 3, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {cmdOK, cmdCancel, cmdDefaults, cmdHelp})
        buttons->addWidget(b);
    grid->addLayout(buttons, 4, 0, 1, 2);
    setTabOrder(cboSort, txtBackMin);
    setTabOrder(txtBackMin, cboTrend);
    setTabOrder(cboTrend, optConf[0]);
    setTabOrder(optConf[0], optConf[1]);
    setTabOrder(optConf[1], cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdDefaults);
    setTabOrder(cmdDefaults, cmdHelp);

    connect(cmdOK, &QPushButton::clicked, this, &frmStatOps::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdDefaults, &QPushButton::clicked, this, &frmStatOps::cmdDefaults_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmStatOps::cmdHelp_Click);
    // The dialog watches the minimum box's focus changes to record the value to restore and to
    // check the value on leaving.
    txtBackMin->installEventFilter(this);

    cboSort->addItems(
        {QStringLiteral("Order by Adverse Events"), QStringLiteral("Order by Drugs")});
    cboTrend->addItems({QStringLiteral("Sen's Test"), QStringLiteral("Mann-Kendall")});
    // Fallbacks shown when there is no study: first sort order, first trend method, 99% and the
    // least minimum.
    qint16 order = 0, trend = 0, confidence = 99;
    qint32 minimum = MinimumAtRisk;
    if (db != nullptr)
        db->GetStatisticalOptions(order, minimum, trend, confidence);
    // Stored indices are clamped into the two entries of each list, e.g. a stored order of 5 shows
    // "Order by Drugs".
    cboSort->setCurrentIndex(qBound(0, int(order), 1));
    // Shown as the desktop writes numbers, as the box reads them back.
    txtBackMin->setText(QLocale().toString(qMax(minimum, MinimumAtRisk)));
    cboTrend->setCurrentIndex(qBound(0, int(trend), 1));
    // Any stored confidence other than 95 selects 99%.
    optConf[confidence == 95 ? 0 : 1]->setChecked(true);
    // Set here too, so a refusal before the box ever gets the focus puts back the loaded value.
    restoreText = txtBackMin->text();
}

bool frmStatOps::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtBackMin
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        // Only a move to or from another control of the dialog counts: a context menu
        // opened on the box, another window activated, or the menu bar taking the keyboard
        // neither checks the value nor forgets the one to restore.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool withinDialog = reason != Qt::PopupFocusReason
            && reason != Qt::ActiveWindowFocusReason && reason != Qt::MenuBarFocusReason;
        // Entering records the text that a later refusal restores; leaving checks the text typed.
        if (withinDialog && event->type() == QEvent::FocusIn)
            restoreText = txtBackMin->text();
        else if (withinDialog)
            txtBackMin_Validate();
    }
    // The base result is returned, so the focus change itself always goes ahead, even after a
    // refusal.
    return QDialog::eventFilter(watched, event);
}

// Lets AtRiskMinimum::Read judge the text; when the reading is not taken, its own title and text
// are shown, the box gets back the text recorded on entry, and false is returned.
bool frmStatOps::txtBackMin_Validate()
{
    const AtRiskMinimum::Reading reading = AtRiskMinimum::Read(txtBackMin->text());
    if (reading.taken())
        return true;
    Prompt::show({reading.title, reading.text, Prompt::Icon::Information, Prompt::Buttons::Ok, 1});
    txtBackMin->setText(restoreText);
    return false;
}

// Only the controls change; nothing is saved before OK, and the value recorded for restoring stays
// as it was.
void frmStatOps::cmdDefaults_Click()
{
    cboSort->setCurrentIndex(0);
    txtBackMin->setText(QLocale().toString(MinimumAtRisk));
    cboTrend->setCurrentIndex(0);
    optConf[1]->setChecked(true);
}

void frmStatOps::cmdOK_Click()
{
    // A minimum the box does not take is refused here too, and the dialog stays.
    if (!txtBackMin_Validate()) {
        // Putting the focus back records the restored text as the one to restore next time.
        txtBackMin->setFocus();
        return;
    }
    // Read again to get the number itself; the check above has just accepted this same text.
    const qint32 minimum = AtRiskMinimum::Read(txtBackMin->text()).value;
    const int confidence = optConf[0]->isChecked() ? 95 : 99;
    if (db != nullptr) {
        try {
            // The list positions are saved as the order and trend codes, matching how the
            // constructor turns them back into positions.
            db->SaveStatisticalOptions(qint16(cboSort->currentIndex()), minimum,
                qint16(cboTrend->currentIndex()), qint16(confidence));
        } catch (const DatabaseError& e) {
            StudyWriteFailure::Show(e, db);
            return;
        }
    }
    accept();
}

void frmStatOps::cmdHelp_Click()
{
    HelpService::showTopic(HelpTopic::StatisticalOptions);
}
