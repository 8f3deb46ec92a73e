#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;

// A scripted WHOIS (or DAS) server on a free port of a loopback address, on the event loop of the thread that made
// it: it reads one query line per connection, answers with the text scripted for that name and closes the connection
// (RFC 3912). Names without a script get the fallback. It keeps every query as received, when it arrived, and how many
// connections were open at once.
class WhoisTestServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WhoisTestServer)

public:
    struct Answer
    {
        enum Kind
        {
            Text,   // the text, then close
            Silent, // never answers, keeps the connection open
            Close,  // closes at once without a word
        };
        Kind kind = Text;
        QByteArray text;

        static Answer withText(const QByteArray &text) { return {Text, text}; }
        // A text of about the given size: comment lines, then the text.
        static Answer huge(qint64 bytes, const QByteArray &text);
        static Answer silent() { return {Silent, {}}; }
        static Answer closed() { return {Close, {}}; }
    };

    explicit WhoisTestServer(const QHostAddress &address, QObject *parent = nullptr);
    ~WhoisTestServer() override;

    bool isListening() const;
    quint16 port() const;
    // "ADDRESS:PORT", as a WHOIS table names a server.
    QString server() const;

    void script(const QString &name, const Answer &answer);
    void setFallback(const Answer &answer) { m_fallback = answer; }

    int queries() const { return int(m_received.size()); }
    int queries(const QString &name) const { return m_queriesByName.value(name); }
    // Each query as it came, with its line end.
    const QList<QByteArray> &received() const { return m_received; }
    // When each query arrived, in ms since the server started.
    const QList<qint64> &arrivals() const { return m_arrivals; }
    // The most connections open at once.
    int maxOpen() const { return m_maxOpen; }
    int open() const { return m_open; }

    void resetCounts();

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);

    std::unique_ptr<QTcpServer> m_server;
    QHash<QString, Answer> m_scripts;
    Answer m_fallback = Answer::closed();
    QHash<QString, int> m_queriesByName;
    QList<QByteArray> m_received;
    QList<qint64> m_arrivals;
    QElapsedTimer m_clock;
    int m_open = 0;
    int m_maxOpen = 0;
};
