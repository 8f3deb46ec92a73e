#pragma once

// The two flags through which the window and a running search meet. Both are false at program start.
// StopRequested keeps its value after a search has ended; only the start of the next search clears it.
struct RunState
{
    // A search is in progress: from the start of the request checks (refusal message included) to the end.
    bool SearchActive = false;
    // The user asked the running search to stop.
    bool StopRequested = false;

    // Start of a search: StopRequested := false, SearchActive := true.
    void BeginSearch();
    // End of a search (finished, stopped or refused): SearchActive := false, StopRequested unchanged.
    void EndSearch();
    // The stop button while a search is active: sets StopRequested and returns true; does nothing when idle.
    bool RequestStop();
};
