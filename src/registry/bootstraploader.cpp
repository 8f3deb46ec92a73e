#include "bootstraploader.h"

#include "ownregistries.h"
#include "product.h"
#include "rdapnetworkmanager.h"
#include "registryclient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// IANA's file has 71 KB; one fourteen times that size is not a bootstrap file. No more than this is read.
constexpr qint64 kMaxFileBytes = 1024 * 1024;

std::optional<RdapBootstrap> readFile(const QString &fileName, QString *problem)
{
    // Only a regular file (or one compiled in): a FIFO would block the program until someone writes to it, a
    // device such as /dev/zero never ends.
    const QFileInfo info(fileName);
    if (info.exists() && !info.isFile()) {
        *problem = info.isDir() ? QStringLiteral("ein Ordner, keine Datei") : QStringLiteral("keine gewöhnliche Datei");
        return std::nullopt;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = file.errorString();
        return std::nullopt;
    }
    const QByteArray content = file.read(kMaxFileBytes + 1);
    if (content.size() > kMaxFileBytes) {
        *problem = QStringLiteral("zu groß");
        return std::nullopt;
    }
    return RdapBootstrap::fromJson(content, problem);
}

RdapBootstrap withOwnRegistries(RdapBootstrap bootstrap)
{
    for (const OwnRegistry &registry : ownRegistries()) {
        if (!registry.baseUrl.isEmpty())
            bootstrap.addIfMissing(registry.suffix, registry.baseUrl);
    }
    return bootstrap;
}

bool isUrl(const QString &text)
{
    return text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
           text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
}

} // namespace

QString BootstrapLoader::cacheFileName(const QString &cacheFolder)
{
    return QDir(cacheFolder).filePath(QStringLiteral("rdap-dns.json"));
}

BootstrapLoader::Options BootstrapLoader::programOptions()
{
    Options options;
    options.replacement = qEnvironmentVariable("DOMFALKE_RDAP_BOOTSTRAP");
    // The window's CacheLocation, spelled out, so that domfalke-cli (another application name) shares the copy.
    options.cacheFolder = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
                              .filePath(kOrganizationName + QLatin1Char('/') + kProductName);
    options.refresh = options.replacement.isEmpty();
    options.whoisTableFile = qEnvironmentVariable("DOMFALKE_WHOIS_TABLE");
    return options;
}

BootstrapLoader::BootstrapLoader(const Options &options, QObject *parent) : QObject(parent), m_options(options) {}

BootstrapLoader::~BootstrapLoader() = default;

std::unique_ptr<RdapNetworkManager> &BootstrapLoader::network()
{
    if (!m_network)
        m_network = std::make_unique<RdapNetworkManager>(m_options.extraCaCertificates);
    return m_network;
}

void BootstrapLoader::start()
{
    // Queued first, so that the table is in place before the first bootstrap lets waiting checks go.
    QMetaObject::invokeMethod(this, &BootstrapLoader::loadWhoisTable, Qt::QueuedConnection);
    if (!m_options.replacement.isEmpty()) {
        loadReplacement();
        return;
    }
    QMetaObject::invokeMethod(this, &BootstrapLoader::loadLocal, Qt::QueuedConnection);
}

void BootstrapLoader::loadWhoisTable()
{
    if (m_options.whoisTableFile.isEmpty()) {
        emit whoisTableReady(WhoisTable::builtIn());
        return;
    }
    QString problem;
    const std::optional<WhoisTable> table = WhoisTable::fromFile(m_options.whoisTableFile, &problem);
    if (!table)
        emit warning(QStringLiteral("WHOIS-Tabelle %1 nicht verwendbar: %2").arg(m_options.whoisTableFile, problem));
    emit whoisTableReady(table.value_or(WhoisTable()));
}

void BootstrapLoader::loadReplacement()
{
    const QString source = m_options.replacement;
    auto use = [this, source](const std::optional<RdapBootstrap> &bootstrap, const QString &problem) {
        if (!bootstrap)
            emit warning(QStringLiteral("RDAP-Bootstrap %1 nicht verwendbar: %2").arg(source, problem));
        RdapBootstrap chosen = bootstrap.value_or(RdapBootstrap());
        chosen.setReplacement(true);
        emit ready(chosen);
    };
    if (isUrl(source)) {
        download(QUrl(source), [use](const QByteArray &body, const QString &problem) {
            QString why = problem;
            use(problem.isEmpty() ? RdapBootstrap::fromJson(body, &why) : std::nullopt, why);
        });
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [use, source] {
            QString problem;
            const std::optional<RdapBootstrap> bootstrap = readFile(source, &problem);
            use(bootstrap, problem);
        },
        Qt::QueuedConnection);
}

void BootstrapLoader::loadLocal()
{
    QString problem;
    std::optional<RdapBootstrap> chosen = readFile(m_options.shippedFile, &problem);
    if (!chosen)
        emit warning(QStringLiteral("RDAP-Bootstrap %1 nicht verwendbar: %2").arg(m_options.shippedFile, problem));
    if (!m_options.cacheFolder.isEmpty() && QFile::exists(cacheFileName(m_options.cacheFolder))) {
        // A damaged cached copy is passed over in silence: the next refresh replaces it.
        const std::optional<RdapBootstrap> cached = readFile(cacheFileName(m_options.cacheFolder), &problem);
        if (cached && (!chosen || cached->publication() > chosen->publication()))
            chosen = cached;
    }
    const RdapBootstrap bootstrap = withOwnRegistries(chosen.value_or(RdapBootstrap()));
    m_publicationInUse = bootstrap.publication();
    emit ready(bootstrap);
    refreshIfDue();
}

void BootstrapLoader::refreshIfDue()
{
    if (!m_options.refresh || m_options.cacheFolder.isEmpty())
        return;
    const QFileInfo cached(cacheFileName(m_options.cacheFolder));
    if (cached.exists() && cached.lastModified().secsTo(QDateTime::currentDateTime()) < m_options.refreshIntervalSecs)
        return;
    download(m_options.refreshUrl, [this](const QByteArray &body, const QString &problem) {
        std::optional<RdapBootstrap> fresh;
        if (problem.isEmpty())
            fresh = RdapBootstrap::fromJson(body);
        if (!fresh) {
            emit refreshFinished(false);
            return;
        }
        // Written even when it is no newer, so that its time tells when IANA was last asked.
        QDir().mkpath(m_options.cacheFolder);
        QSaveFile file(cacheFileName(m_options.cacheFolder));
        const bool written = file.open(QIODevice::WriteOnly) && file.write(body) == body.size() && file.commit();
        if (fresh->publication() > m_publicationInUse) {
            m_publicationInUse = fresh->publication();
            emit ready(withOwnRegistries(*fresh));
        }
        emit refreshFinished(written);
    });
}

void BootstrapLoader::download(const QUrl &url,
                               std::function<void(const QByteArray &body, const QString &problem)> done)
{
    if (!RdapNetworkManager::isAllowedUrl(url)) {
        QMetaObject::invokeMethod(
            this, [done] { done({}, QStringLiteral("nur https (http nur zu Loopback-Adressen)")); },
            Qt::QueuedConnection);
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(m_options.timeoutMs);
    QNetworkReply *reply = network()->get(request);
    auto body = std::make_shared<QByteArray>();
    connect(reply, &QNetworkReply::readyRead, this, [reply, body] {
        *body += reply->readAll();
        if (body->size() > kMaxFileBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [reply, body, done] {
        reply->deleteLater();
        *body += reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (body->size() > kMaxFileBytes)
            done({}, QStringLiteral("zu groß"));
        else if (reply->error() != QNetworkReply::NoError)
            done({}, reply->errorString());
        else if (status != 200)
            done({}, QStringLiteral("HTTP %1").arg(status));
        else
            done(*body, {});
    });
}

void BootstrapLoader::supply(RegistryClient *client)
{
    connect(this, &BootstrapLoader::whoisTableReady, client, &RegistryClient::setWhoisTable);
    connect(this, &BootstrapLoader::ready, client, &RegistryClient::setBootstrap);
}
