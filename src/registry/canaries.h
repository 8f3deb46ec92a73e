#pragma once

#include "rdapbootstrap.h"

#include <QString>
#include <QStringList>
#include <QUrl>

// A registry's canary: a name its RDAP service must know, asked once before its "not registered" answers count. A
// service that denies its canary (a wrong base path, a proxy or a broken endpoint answering 404 for everything)
// would call every name free.
//
// For the registries of the built-in domains the names are the registries' own (canaryNames, each with its source);
// for every other service, and for every service of a replacement bootstrap (tests, benchmarks), "nic." + the first
// suffix the service serves, the name ICANN's registry agreements reserve for the registry itself.

// Our table: names registered at the registries of the built-in domains that offer RDAP, one per registry.
const QStringList &canaryNames();

// The canary of the service at baseUrl: the first name of canaryNames that the bootstrap sends there, unless it is a
// replacement; else "nic." + the first suffix of the service. Empty when the bootstrap does not hold baseUrl.
QString canaryName(const RdapBootstrap &bootstrap, const QUrl &baseUrl);
