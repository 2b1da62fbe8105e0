// TimeWindowGridModel: the grid of the time-window editor over the list it
// shows: one row per drug (list row r in model row r - 1), column 0 the
// drug's time bar (drawn by the window's delegate from TimeBarRole), column 1
// the drug's name.
#pragma once

#include "analysis/TimeWindowEditor.h"

#include <QAbstractTableModel>

class TimeWindowGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { BarColumn = 0, NameColumn = 1 };
    enum Role {
        ListRowRole = Qt::UserRole, // int: the row of the shown list
        HatchedRole,                // bool: the drug has adverse-event sub-rows
    };

    // Shows the intra-drug list of editor (not owned).
    explicit TimeWindowGridModel(TimeWindowEditor* editor, QObject* parent = nullptr);

    [[nodiscard]] TimeWindowEditor::List shownList() const { return shown; }
    // Shows the other list: its own rows and names.
    void setShownList(TimeWindowEditor::List which);
    // Every bar is drawn again (new dates or colours).
    void refreshBars();

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] QVariant data(
        const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    TimeWindowEditor* editor;                                     // the lists, not owned
    TimeWindowEditor::List shown = TimeWindowEditor::List::Intra; // the list the grid shows
};
