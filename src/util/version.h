#pragma once

#include <QString>
#include <QtGlobal>

// The program's version as text. Bit 8 (256) of the flags writes the revision as a letter (its hundreds, rounded
// half to even, as a letter from "a"; nothing below 100); without it as ".revision". The low 8 bits choose the
// frame: 0 gives " (V" core ")", 1 the core alone, anything else the empty text.
QString VersionText(int flags);
QString VersionText(int flags, int major, int minor, int revision);

// The four fields of the operating system's version record that the version texts use.
struct OsVersionRecord
{
    quint32 major = 0;
    quint32 minor = 0;
    quint32 build = 0;
    quint32 platformId = 2; // 1 was the family whose build field already held major and minor
};

// Bits 24-31 major, 16-23 minor, 0-15 build.
quint32 PackedWindowsVersion(const OsVersionRecord &record);
quint32 PackedWindowsVersion();

// "major.minor.build" from a packed version.
QString WindowsVersionText(quint32 packed);
QString WindowsVersionText();

// The running system's version: on Linux the kernel release ("6.1.0-18-amd64" gives 6, 1, 0).
OsVersionRecord currentOsVersion();
OsVersionRecord osVersionFromRelease(const QString &release);
