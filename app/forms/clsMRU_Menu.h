// clsMRU_Menu: shows the recent-studies list (clsMRU) in a window's menu.
#pragma once

class QWidget;
class clsMRU;

namespace clsMRU_Menu {

// The actions named "mnuMRU" of MyForm are the list's entries (element 0
// belongs to the window and is only shown or hidden; the others are made and
// removed here). Each action carries its element number in the property
// "Index"; captions are the bare paths.
void SetMenuForMRU(const clsMRU& mru, QWidget* MyForm);

} // namespace clsMRU_Menu
