#pragma once

#include <QByteArrayView>
#include <QMetaType>
#include <QObject>
#include <QString>

// The record type a question asks for.
enum class QueryType : quint8
{
    A,    // IPv4 addresses
    AAAA, // IPv6 addresses
};

// What the answer to one question (one name, one record type) says.
struct LookupResult
{
    enum Kind
    {
        Address,    // the name has an address of the type asked (the first one of the answer)
        NoAddress,  // the name exists (possibly as an alias) without an address of the type asked
        NoSuchName, // the name does not exist (NXDOMAIN, no answer records)
        NoAnswer,   // a reply, but no usable one: server failure, refused, malformed, an unknown response code
        TimedOut,   // no reply at all within the time-outs
    };

    Kind kind = NoAnswer;
    QString address; // dotted IPv4 or IPv6 text, for Address only

    // No usable answer: the question may be asked again.
    bool failed() const { return kind == NoAnswer || kind == TimedOut; }
};

// An asynchronous name resolver. resolveHost starts one question and returns at once; the result arrives later
// through lookupFinished, never from inside resolveHost itself. cancelAll drops every question in flight: no result
// is reported for them afterwards. Names are looked up as absolute names (no search-list expansion). The resolver
// asks each of its servers at most once per question; asking again after a failure is the caller's business.
class Resolver : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Resolver)

public:
    using LookupId = quint64;

    static constexpr int kDefaultTries = 3;

    explicit Resolver(QObject *parent = nullptr) : QObject(parent) {}
    ~Resolver() override = default;

    virtual void resolveHost(LookupId id, const QString &host, QueryType type = QueryType::A) = 0;
    virtual void cancelAll() = 0;
    // How often a caller should ask a failing question before it gives up (resolv.conf's "attempts:").
    virtual int tries() const { return kDefaultTries; }

signals:
    void lookupFinished(Resolver::LookupId id, const LookupResult &result);
};

// The address text of 4 bytes (dotted decimal, no leading zeros: 10.0.0.1) or 16 bytes (IPv6 text as inet_ntop
// writes it); empty for any other length.
QString AddressToText(QByteArrayView bytes);

Q_DECLARE_METATYPE(LookupResult)
