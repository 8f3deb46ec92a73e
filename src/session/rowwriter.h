#pragma once

#include "rowformat.h"
#include "verdict.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringView>

#include <cstdio>

// Writes the filed host names as rows to the output, each as soon as it arrives (flushed, so that a script reading
// them sees each at once), in the chosen format:
// - text: the name as written, the verdict word, the address, and the German note where there is one, by tabs;
// - csv: the header "host,verdict,address,registry", then the ASCII form, the verdict word, the address and the
//   registry's word (registryWord);
// - json: one array of objects, closed by end(); ndjson: one object per line. The keys: "host" (the ASCII form),
//   "verdict", "address" (empty when none), "registry" (registryWord), "note" (where there is one), "unicode" (the
//   name as written, for internationalised names only).
// domfalke-cli writes its rows with it, and the window its saved csv lists (row() and header()).
// What the registry said of a row's name, as csv, json and ndjson give it: "free" (the registry does not know the
// name), "registered", "failed" (asked, no usable answer), "unchecked" (never asked).
QString registryWord(const Verdict &verdict);

class RowWriter final
{
    Q_DISABLE_COPY_MOVE(RowWriter)

public:
    // only: the verdict words to write (domfalke-cli's --only); empty: all.
    RowWriter(RowFormat format, const QStringList &only, FILE *out);

    // The csv header, the json array's opening.
    void begin();
    // Writes the row unless the verdict word is left out; true when written.
    bool write(const Verdict &verdict);
    // Closes the json array. Once; nothing is written after it.
    void end();

    // The csv header line without its line end; empty for the other forms.
    static QByteArray header(RowFormat format);
    // One row without its line end (json: the object alone).
    static QByteArray row(RowFormat format, const Verdict &verdict);
    // A JSON string literal, quotes included, valid UTF-8 whatever the text holds (a lone surrogate becomes U+FFFD).
    static QByteArray jsonString(QStringView text);

private:
    void put(const QByteArray &bytes);

    RowFormat m_format;
    QSet<QString> m_only;
    FILE *m_out;
    bool m_begun = false;
    bool m_ended = false;
    bool m_firstRow = true;
};
