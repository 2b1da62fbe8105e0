// ProgramState: the program's shared state and the one installed.
#include "app/ProgramState.h"

namespace {

// The instance the program's top installed; null while none is.
ProgramState* installed = nullptr;

} // namespace

ProgramState& ProgramState::Current()
{
    if (installed)
        return *installed;
    static ProgramState own;
    return own;
}

void ProgramState::Install(ProgramState* state)
{
    installed = state;
}
