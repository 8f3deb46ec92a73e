#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// Our own table of registries for built-in domains that IANA's bootstrap file lacks, each row found in the registry's
// own documentation. A row without a base URL records a registry that documents no public RDAP service: its names
// are not confirmable ("no service"), as are those of any domain that neither the file nor this table lists.
struct OwnRegistry
{
    QString suffix;
    QUrl baseUrl; // empty: no public RDAP service
};

const QList<OwnRegistry> &ownRegistries();
