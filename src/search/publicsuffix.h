#pragma once

#include <QString>

// Registrable domains by the Public Suffix List (through libpsl), its ICANN section only: the suffixes under which
// registries take registrations ("de", "co.uk", "xn--55qx5d.cn"), never the private section's ("blogspot.com"),
// which a registry does not know. A suffix the list does not know counts as one label, so that names under a
// made-up top-level domain ("kqab.test") are registrable too.
//
// Names in ACE form or as Unicode, lower case, without a trailing dot. The list is the newer of the one built into
// libpsl and the one of the system (the publicsuffix package), read once.

// The domain a registry registers for a name: its public suffix plus one label ("shop.example.co.uk" ->
// "example.co.uk", "www.kqab.de" -> "kqab.de", "kqab.de" -> "kqab.de"). Empty when the name is a public suffix
// itself ("co.uk", "de") or empty.
QString registrableDomain(const QString &domain);

// True for a public suffix ("de", "co.uk", a made-up "test"), false for a name under one ("example.com").
bool isPublicSuffix(const QString &domain);
