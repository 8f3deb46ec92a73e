#pragma once

#include "clioptions.h"

#include <cstdio>

// --count and --list: the host names a search would check, without asking DNS. --count prints their number (decimal
// digits, exact for a pattern however large); --list prints them in check order, one per line, as written
// ("www.müller.de"). A names list is read to its end (refused lines go to err as "Zeile N: ..."). Returns the exit
// status: 0, or 2 when the names list cannot be read or held a refused line.
int runDryRun(const CliOptions &options, FILE *out, FILE *err);
