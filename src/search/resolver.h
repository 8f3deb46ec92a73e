#pragma once

#include <QByteArrayView>
#include <QMetaType>
#include <QObject>
#include <QString>

// What one lookup of a host name found.
struct LookupResult
{
    enum Kind
    {
        Address,    // the name has an address: the first IPv4 address, else the first IPv6 address
        NoAddress,  // the name exists, but has neither an IPv4 nor an IPv6 address
        NoSuchName, // the name does not exist (NXDOMAIN)
        NoAnswer,   // no usable answer: time-out, server failure, refused, no server reachable, any other error
    };

    Kind kind = NoAnswer;
    QString address; // dotted IPv4 or IPv6 text, for Address only
};

// An asynchronous name resolver. resolveHost starts a lookup and returns at once; the result arrives later through
// lookupFinished, never from inside resolveHost itself. cancelAll drops every lookup in flight: no result is
// reported for them afterwards. Names are looked up as absolute names (no search-list expansion).
class Resolver : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Resolver)

public:
    using LookupId = quint64;

    explicit Resolver(QObject *parent = nullptr) : QObject(parent) {}
    ~Resolver() override = default;

    virtual void resolveHost(LookupId id, const QString &host) = 0;
    virtual void cancelAll() = 0;

signals:
    void lookupFinished(Resolver::LookupId id, const LookupResult &result);
};

// The address text of 4 bytes (dotted decimal, no leading zeros: 10.0.0.1) or 16 bytes (IPv6 text as inet_ntop
// writes it); empty for any other length.
QString AddressToText(QByteArrayView bytes);

Q_DECLARE_METATYPE(LookupResult)
