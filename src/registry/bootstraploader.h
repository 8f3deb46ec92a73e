#pragma once

#include "rdapbootstrap.h"
#include "whoistable.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkReply;
class RdapNetworkManager;
class RegistryClient;

// Finds the bootstrap to use and keeps the cached copy fresh. The sources, in order:
// 1. a replacement (DOMFALKE_RDAP_BOOTSTRAP: a regular file or an http(s) URL; a FIFO, a device or a folder is
//    refused at once), which stands in for the shipped copy, the cache and our own table of registries alike, and
//    turns the refresh off (tests, benchmarks);
// 2. else the newer, by "publication", of the shipped copy (compiled in) and the cached copy in the user's cache
//    folder, plus our own table for the domains that file lacks.
// Beside it the table of WHOIS and DAS services: a replacement (DOMFALKE_WHOIS_TABLE: a file) or the built-in one.
// No source is read beyond 1 MB. Then, when refresh is on and the cached copy is older than a week (or missing), one
// download from IANA; a usable file is written to the cache (and serves at once when it is newer), a failed one changes
// nothing.
class BootstrapLoader final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BootstrapLoader)

public:
    struct Options
    {
        // A file name or an http(s) URL; empty: none.
        QString replacement;
        QString shippedFile = QStringLiteral(":/rdap/dns.json");
        // The folder of the cached copy ("rdap-dns.json" inside); empty: no cache, no refresh.
        QString cacheFolder;
        bool refresh = false;
        QUrl refreshUrl = QUrl(QStringLiteral("https://data.iana.org/rdap/dns.json"));
        qint64 refreshIntervalSecs = 7 * 24 * 3600;
        int timeoutMs = 30000;
        QList<QSslCertificate> extraCaCertificates;
        // A WHOIS table file in place of the built-in table; empty: the built-in table.
        QString whoisTableFile;
    };

    // The file in cacheFolder that holds the cached copy.
    static QString cacheFileName(const QString &cacheFolder);
    // The programs' options: replacement from DOMFALKE_RDAP_BOOTSTRAP; the cache in the window's
    // QStandardPaths::CacheLocation (~/.cache/Quarkwerk Software/Domfalke), shared with domfalke-cli; refresh on unless
    // the variable is set; the WHOIS table from DOMFALKE_WHOIS_TABLE.
    static Options programOptions();

    // Hands the WHOIS table and every bootstrap to client (connects whoisTableReady and ready); call before start().
    void supply(RegistryClient *client);

    explicit BootstrapLoader(const Options &options, QObject *parent = nullptr);
    ~BootstrapLoader() override;

    // Loads; ready follows, never from inside start(). Call once.
    void start();

signals:
    // The WHOIS table to use, once after start() and before the first ready(). A replacement file that cannot be read
    // or holds a malformed row gives an empty table (nothing is asked over WHOIS) and a warning.
    void whoisTableReady(const WhoisTable &table);
    // The bootstrap to use: once after start(), and again when a refresh brought a newer file. When no source could
    // be read the bootstrap is empty (every name "no service") and warning says why.
    void ready(const RdapBootstrap &bootstrap);
    // A source that could not be used, in German, for a message on stderr or in a status bar.
    void warning(const QString &text);
    // The refresh ended: true when a usable file was written to the cache. Not emitted when no refresh was due.
    void refreshFinished(bool written);

private:
    std::unique_ptr<RdapNetworkManager> &network();
    void loadReplacement();
    void loadWhoisTable();
    void loadLocal();
    void refreshIfDue();
    // GET url, at most kMaxFileBytes; done gets the body, or an empty array and the reason.
    void download(const QUrl &url, std::function<void(const QByteArray &body, const QString &problem)> done);

    Options m_options;
    std::unique_ptr<RdapNetworkManager> m_network;
    QDateTime m_publicationInUse;
};
