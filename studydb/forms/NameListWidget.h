// NameListWidget: a list box of adverse-event or drug names whose typing
// finds names as their order files them (NameCollation): accents and case
// aside, so "e" and "evan" go to "Évanouissement" among the E's. Keys typed
// in quick succession gather into one text, as in any list box; the same key
// pressed again goes on to the next name it begins; the search starts at the
// current name and wraps round.
#pragma once

#include <QElapsedTimer>
#include <QListWidget>

class NameListWidget : public QListWidget {
    Q_OBJECT
public:
    explicit NameListWidget(QWidget* parent = nullptr);

    void keyboardSearch(const QString& search) override;

private:
    QString typed;       // the keys gathered so far
    QElapsedTimer since; // since the last key
};
