#pragma once

#include <QString>
#include <QStringView>

// A host name in the two forms an internationalised name has: the ASCII form DNS is asked with
// ("www.xn--mller-kva.de") and the form shown to the user ("www.müller.de"). For an ASCII name both are the same.
struct IdnHost
{
    // Empty when the name cannot be converted or its ASCII form is no valid host name.
    QString ace;
    // The display form: "xn--" labels decoded. When ace is empty, the given name folded as foldName does, so
    // that an invalid name can still be shown as written.
    QString unicode;
};

// Converts a host name with UTS #46 non-transitional processing (IDNA 2008): upper case and compatibility forms
// are mapped ("MÜLLER" -> "müller", capital ẞ -> "ss"), ß stays ß, and every label with a non-ASCII character
// becomes "xn--" + punycode. The ASCII form must then pass isValidHostName (labels of 1 to 63 octets of a-z, 0-9
// and "-", no hyphen at either end, "--" in the third and fourth position only as "xn--", at most 253 octets),
// and every "xn--" label, typed or made, must decode to a valid label that encodes back to the same octets
// (which also refuses a hyphen at either end or "--" in the third and fourth position of the decoded label).
// Names of ASCII letters, digits, "-" and "." without an "xn--" label skip the conversion.
// Which letters a registry accepts is not checked here (registryAcceptsName, idnrepertoire.h).
IdnHost toIdnHost(const QString &host);

// True when a label of the ASCII host name begins with "xn--".
bool isInternationalised(QStringView aceHost);

// The display form of an ASCII host name, "xn--" labels decoded under every top-level domain (Qt decodes only
// under those on its list unless told otherwise). A label that does not decode stays as it is.
QString toUnicodeHost(const QString &aceHost);

// Typed text folded character by character as UTS #46 maps it, then composed (NFC) between the "?": upper case to
// lower case, capital ẞ to "ss", compatibility forms to their plain letters; ß, "?" and ASCII other than A-Z stay
// as they are. For patterns, whose "?" no conversion may touch; a character with no mapping is kept.
QString foldName(const QString &typed);
