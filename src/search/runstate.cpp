#include "runstate.h"

void RunState::BeginSearch()
{
    StopRequested = false;
    SearchActive = true;
}

void RunState::EndSearch()
{
    SearchActive = false;
}

bool RunState::RequestStop()
{
    if (!SearchActive)
        return false;
    StopRequested = true;
    return true;
}
