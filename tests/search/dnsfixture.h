#pragma once

#include "dnsresponder.h"

// The earlier name of a DnsResponder on 127.0.0.1 that refuses, fails or stays silent, for tests outside this folder
// that still use it (tests/mainwindow); new tests take a DnsResponder on a loopback address of their own.
class FakeDnsServer final
{
    Q_DISABLE_COPY_MOVE(FakeDnsServer)

public:
    enum class Mode
    {
        Refused,
        ServerFailure,
        Silent
    };

    explicit FakeDnsServer(Mode mode) : m_responder(QStringLiteral("127.0.0.1"), behaviour(mode)) {}

    bool isListening() const { return m_responder.isListening(); }
    quint16 port() const { return m_responder.port(); }
    QString server() const { return m_responder.server(); }
    int queries() const { return m_responder.queries(); }

private:
    static DnsResponder::Behaviour behaviour(Mode mode)
    {
        switch (mode) {
        case Mode::Refused:
            return DnsResponder::Behaviour::Refused;
        case Mode::ServerFailure:
            return DnsResponder::Behaviour::ServerFailure;
        case Mode::Silent:
            break;
        }
        return DnsResponder::Behaviour::Silent;
    }

    DnsResponder m_responder;
};
