// AltLetters: the Alt letters a window offers the user: those of its buttons,
// labels, frames and tabs that are on the screen with it, "Alt+C" for "&Cancel".
// Header only, for the tests of windows.
#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QStringList>
#include <QTabBar>

namespace AltLetters {

// Every letter once per control that has it, in no particular order; a letter
// two controls share comes twice.
inline QStringList of(const QWidget* window)
{
    QStringList letters;
    const auto add = [&](const QString& text) {
        if (const QKeySequence letter = QKeySequence::mnemonic(text); !letter.isEmpty())
            letters << letter.toString();
    };
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window))
            add(b->text());
    for (const QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisibleTo(window) && l->buddy())
            add(l->text());
    for (const QGroupBox* g : window->findChildren<QGroupBox*>())
        if (g->isVisibleTo(window))
            add(g->title());
    for (const QTabBar* t : window->findChildren<QTabBar*>())
        if (t->isVisibleTo(window))
            for (int i = 0; i < t->count(); ++i)
                if (t->isTabVisible(i))
                    add(t->tabText(i));
    return letters;
}

} // namespace AltLetters
