#pragma once

#include "searchrequest.h"

#include <QString>

// One name to check, as a names list line or the command line's argument gives it: a name or a pattern ("kqab",
// "kq??"), checked under every domain of the defaults, or a full domain ("kqcd.de", "www.kqcd.de", "kqab.co.uk."),
// checked under its own domain alone, which need not be one of the defaults. A leading "www." is dropped when a
// domain remains; so is a trailing dot. A full domain below the domain a registry registers ("shop.example.de",
// by the Public Suffix List) stands for that registrable domain ("example.de"); a public suffix itself ("co.uk") is
// refused. The name goes through the same checks as the window's pattern.
struct NameEntry
{
    // pattern and tlds for this entry, the classes of the defaults. Valid unless error is set.
    SearchRequest request;
    // Why the entry is refused (German); empty when it is usable.
    QString error;
    // Set when a full domain was deeper than its registrable domain: the entry as typed (trimmed) and the
    // registrable domain it is checked as, in the display form ("shop.müller.de", "müller.de").
    QString typed;
    QString checkedAs;

    bool ok() const { return error.isEmpty(); }
    // Host names the entry stands for (the largest qint64 when more); 0 for a refused entry.
    qint64 hostCount() const;
};

// text: the entry as typed (surrounding spaces are trimmed here). defaults: the classes and the domains for entries
// without a dot.
NameEntry parseNameEntry(const QString &text, const SearchRequest &defaults);

// The note for a full domain checked as its registrable domain: "shop.example.de wird als example.de geprüft".
QString checkedAsNote(const NameEntry &entry);

// A domain as --tld or a full domain gives it ("de", ".DE", "co.uk"), lower-case with its leading dot (".de"); empty
// when it is no usable domain.
QString normalizeDomain(const QString &text);
