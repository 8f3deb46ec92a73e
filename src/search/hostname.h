#pragma once

#include <QString>
#include <QStringView>

// "www." + candidate + top-level domain (which brings its own dot).
QString hostNameFor(const QString &candidate, const QString &tld);

// True when the name can exist in DNS as a host name: every label 1 to 63 characters of a-z, 0-9 and "-",
// beginning and ending with a letter or digit, without "--" in its third and fourth position unless it begins with
// "xn--"; the whole name at most 253 characters. Upper-case letters are not accepted (names are lower-cased first).
bool isValidHostName(QStringView host);
