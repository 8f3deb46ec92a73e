#pragma once

#include <QString>
#include <QtGlobal>

// What the progress line of domfalke-cli knows at one moment.
struct ProgressCounts
{
    qint64 done = 0;           // host names filed
    qint64 total = -1;         // host names in all; -1 (or the saturated largest qint64) while unknown
    qint64 hits = 0;           // free names printed so far
    double namesPerSecond = 0; // lately; 0 while not known yet
    bool slowedDown = false;   // the DNS server is overloaded and the run has slowed down
    // Registry checks with --confirm: answered and made so far; registryMade 0 without.
    qint64 registryDone = 0;
    qint64 registryMade = 0;
};

// The progress line, a function of the counts alone: "12.345 von 139.968 geprüft (8,8 %), 2.100 Namen/s, noch
// 1:01 min, 37 Treffer"; what is not known is left out ("12.345 geprüft, 2.100 Namen/s, 37 Treffer"). Numbers in
// German form. When the text is wider than maxWidth characters (0: no limit), the pace is left out.
QString progressText(const ProgressCounts &counts, int maxWidth = 0);

// 139968 -> "139.968".
QString germanNumber(qint64 number);
// The time left: "0:42 min", "59:59 min" (minutes and seconds), from an hour on "2:03 h" (hours and minutes).
QString remainingTimeText(qint64 seconds);
