// CloseHold: the count of the holds that keep the program open.
#include "app/CloseHold.h"

namespace {

int holds = 0;

} // namespace

CloseHold::CloseHold()
{
    ++holds;
}

CloseHold::~CloseHold()
{
    --holds;
}

bool CloseHold::held()
{
    return holds > 0;
}
