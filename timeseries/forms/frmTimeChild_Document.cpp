// frmTimeChild: the document commands: opening a saved plot, Save, Save As
// and the change test of the close question.
#include "timeseries/forms/frmTimeChild.h"

#include "app/FileDialogs.h"
#include "app/StringUtils.h"
#include "app/forms/MainTravenor.h"
#include "platform/Prompt.h"
#include "studydb/StudyChecks.h"
#include "studydb/StudyOpener.h"
#include "studydb/clsDBWrapper.h"
#include "timeseries/data/OffScaleList.h"
#include "timeseries/model/PlotDocumentStore.h"
#include "timeseries/operations/SeriesOperations.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

bool frmTimeChild::OpenFile(const QString& file)
{
    Form_Load();
    PlotDocumentFile::ReadError error;
    if (!PlotDocumentStore::OpenDocument(file, Document, error, &opened)) {
        // The document is as it was; the dispatcher discards the window.
        Prompt::show({MainTravenor::ApplicationTitle, PlotDocumentFile::CorruptFileMessage(error),
            Prompt::Icon::None, Prompt::Buttons::Ok});
        return false;
    }
    const QString title = Document.UserTitle.trimmed();
    const QString text = Document.UserText.trimmed();
    settingTitle = true;
    txtTitle->setText(title);
    settingTitle = false;
    txtUserText->setPlainText(text);
    Document.UserTitle = title;
    Document.UserText = text;
    if (QAction* outliers = actions.value(QStringLiteral("mnuManualOutliers")))
        outliers->setChecked(Document.PlotInfo.ManualOutliers);
    ShowCaption(PlotDocumentStore::DocumentCaption(Document));
    // A series added now goes on after those of the plot, never taking the
    // colour and marker of its first one.
    NextSeriesNumber = SeriesOperations::NextSeriesNumber(Document);
    FillLegendLists();
    // The points outside the saved scale, as the plot was left.
    ShowOffScale(TimeSeriesBase::OffScaleEntries(Document));
    if (isVisible())
        Form_Resize();
    UpdateDatabaseMenu();
    if ((Document.TimeSeriesCount[0] >= 1 || Document.TimeSeriesCount[1] >= 1)
        && mnuEditEmpty->menuAction()->isVisible()) {
        ShowSeriesEditMenu(true);
        UpdateLegendMenus();
    }
    return true;
}

void frmTimeChild::UpdateDatabaseMenu()
{
    if (QAction* database = actions.value(QStringLiteral("mnuDatabase"))) {
        clsDB32API* db = DBWrapper().clsMyDB();
        database->setEnabled(db && Document.Site.Compare(db->Site()) == 0);
    }
}

bool frmTimeChild::CheckSite(const QString& purpose)
{
    const bool stop = StudyChecks::CheckPlotSite(Document.Site, purpose);
    UpdateDatabaseMenu();
    return stop;
}

bool frmTimeChild::SaveTo(const QString& path)
{
    QString error;
    if (PlotDocumentStore::SaveDocument(Document, path, error))
        return true;
    Prompt::show({MainTravenor::ApplicationTitle,
        QStringLiteral("The plot could not be saved to ") + path + QStringLiteral(".\n")
            + StringUtils::AsSentence(error),
        Prompt::Icon::Exclamation, Prompt::Buttons::Ok});
    return false;
}

bool frmTimeChild::mnuSave_Click()
{
    // Its boxes and dialog open the window's page of saving.
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::PlotSave));
    if (Document.FileName.trimmed().isEmpty())
        return mnuSaveAs_Click();
    return SaveTo(Document.FileName);
}

bool frmTimeChild::mnuSaveAs_Click()
{
    if (!SaveDocumentAs())
        return false;
    ShowCaption(PlotDocumentStore::DocumentCaption(Document));
    return true;
}

bool frmTimeChild::SaveDocumentAs()
{
    const Prompt::HelpScope help(HelpTopics::number(HelpTopic::PlotSave));
    const bool scatter = ScatterGraph();
    const QString kind = PlotDocumentStore::DocumentKind(Document);
    const QString extension = PlotDocumentStore::DocumentExtension(Document);
    const QString filter = scatter ? QStringLiteral("Scatter Plots (*.SP)|*.SP")
                                   : QStringLiteral("Time Series Plots (*.TS)|*.TS");
    // The dialog starts in the folder the open study last used for its files,
    // else in the study's own folder (without a study, where the dialogs
    // last were, else in the user's documents), and the folder the plot is
    // saved in becomes the study's.
    clsDB32API* study = DBWrapper().clsMyDB();
    if (study)
        StudyOpener::StartDialogsInStudyFolder(*study);
    const QString path = FileUtils::ShowSaveFileDialog(kind, extension,
        PlotDocumentStore::SuggestedFileName(Document), true, QStringLiteral("Save"), filter,
        QString());
    if (path.isEmpty())
        return false;
    const QString previous = Document.FileName;
    Document.FileName = path;
    if (!SaveTo(path)) {
        Document.FileName = previous;
        return false;
    }
    // Only now does the folder hold a file, which a study's folder must to
    // be kept: a folder chosen empty would not be.
    if (study)
        StudyOpener::CarryFileOpenDir(*study, false);
    return true;
}

bool frmTimeChild::DocumentChanged() const
{
    return PlotDocumentStore::DocumentChanged(Document, &opened);
}
