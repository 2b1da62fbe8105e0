// frmAbout: the About box. It shows the product name and version, the pill
// animation (played once at opening, replayed to a random frame by a click on
// the picture) and either the information frame or the support frame, switched
// by cmdToggle. Help topic 7700 with the information frame, 17600 with the
// support frame.
#pragma once

#include "app/forms/ProductPictures.h"

#include <QDialog>

#include <functional>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    // True shows the support frame, false the information frame.
    void setDisplayTech(bool support);
    [[nodiscard]] bool displayTech() const { return DisplayTech; }
    // The product named in Label1 (the callers name the product they present).
    void setProductCaption(const QString& caption);
    // Shows the picture of the product presented in imgTrashCan.
    void setProductPicture(ProductPictures::Product product);
    // Source of the replay's stop frame: a uniform number in [0, 1). The
    // default is a fixed-seed generator, so the sequence is the same every run.
    static void setRandomSource(std::function<double()> source);

private slots:
    void cmdToggle_Click();
    void cmdOK_Click();
    void Timer2_Timer();

protected:
    [[nodiscard]] bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFrame();

    QLabel* imgSplash = nullptr;
    QLabel* imgTrashCan = nullptr;
    QTimer* Timer2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* fraInfo = nullptr;
    QFrame* fraSupport = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QPushButton* cmdToggle = nullptr;
    QPushButton* cmdOK = nullptr;
    bool DisplayTech = false;
    int frame = 0;     // next picture
    int cycle = 0;     // rounds completed
    int stopFrame = 0; // the replay stops once this frame is reached
};
