// Which RDAP service answers for a name: IANA's file (shipped, cached, refreshed, replaced) and our own table.
#include "bootstraploader.h"
#include "canaries.h"
#include "ownregistries.h"
#include "product.h"
#include "rdapbootstrap.h"
#include "rdaptestserver.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Servers of this binary listen here (see tests/registry/CMakeLists.txt).
const QHostAddress kLoopback{QStringLiteral(DOMFALKE_OWN_LOOPBACK)};
// The shipped copy's publication is 2026-07-23T02:00:03Z.
const QString kBeforeShipped = QStringLiteral("2026-01-01T00:00:00Z");
const QString kAfterShipped = QStringLiteral("2027-01-01T00:00:00Z");

QByteArray bootstrapJson(const QString &publication, const QList<std::pair<QStringList, QStringList>> &services)
{
    QJsonArray list;
    for (const auto &[suffixes, urls] : services)
        list.append(QJsonArray{QJsonArray::fromStringList(suffixes), QJsonArray::fromStringList(urls)});
    return QJsonDocument(QJsonObject{{"version", "1.0"}, {"publication", publication}, {"services", list}}).toJson();
}

// A bootstrap that sends ".com" to host, so that a lookup tells which file was used.
QByteArray comFile(const QString &publication, const QString &host)
{
    return bootstrapJson(publication, {{{"com"}, {"https://" + host + "/"}}});
}

void writeFile(const QString &fileName, const QByteArray &content)
{
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

QByteArray readFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a loader to its first bootstrap; warnings collects what it complained about.
RdapBootstrap loadBootstrap(BootstrapLoader &loader, QStringList *warnings = nullptr)
{
    QSignalSpy ready(&loader, &BootstrapLoader::ready);
    QSignalSpy warned(&loader, &BootstrapLoader::warning);
    loader.start();
    if (!ready.wait(10000))
        return {};
    if (warnings) {
        for (const QList<QVariant> &arguments : warned)
            warnings->append(arguments.at(0).toString());
    }
    return ready.first().at(0).value<RdapBootstrap>();
}

BootstrapLoader::Options localOptions(const QString &cacheFolder = {})
{
    BootstrapLoader::Options options;
    options.cacheFolder = cacheFolder;
    return options;
}

} // namespace

class TestRdapBootstrap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void builtInDomains_data();
    void builtInDomains();
    void canaryOfAnyOtherService();
    void ownTableNamesEveryDomainTheFileLacks();
    void longestMatch_data();
    void longestMatch();
    void reading_data();
    void reading();
    void fileWinsOverOwnTable();
    void sources_data();
    void sources();
    void replacementNotAFile_data();
    void replacementNotAFile();
    void replacementUrl();
    void replacementFromEnvironment();
    void refresh_data();
    void refresh();
};

void TestRdapBootstrap::initTestCase()
{
    qRegisterMetaType<RdapBootstrap>();
}

void TestRdapBootstrap::builtInDomains_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("canary"); // the name the service must know (canaries.h)

    QTest::newRow(".com") << "kqab.com"
                          << "https://rdap.verisign.com/com/v1/"
                          << "verisign.com";
    QTest::newRow(".net") << "kqab.net"
                          << "https://rdap.verisign.com/net/v1/"
                          << "gtld-servers.net";
    QTest::newRow(".org") << "kqab.org"
                          << "https://rdap.publicinterestregistry.org/rdap/"
                          << "pir.org";
    QTest::newRow(".info") << "kqab.info"
                           << "https://rdap.identitydigital.services/rdap/"
                           << "afilias-nst.info";
    QTest::newRow(".biz") << "kqab.biz"
                          << "https://rdap.nic.biz/"
                          << "nic.biz";
    QTest::newRow(".cc") << "kqab.cc"
                         << "https://tld-rdap.verisign.com/cc/v1/"
                         << "arduino.cc";
    QTest::newRow(".tv") << "kqab.tv"
                         << "https://rdap.nic.tv/"
                         << "nic.tv";
    QTest::newRow(".co.uk through uk") << "kqab.co.uk"
                                       << "https://rdap.nominet.uk/uk/"
                                       << "nominet.uk";
    QTest::newRow(".me.uk through uk") << "kqab.me.uk"
                                       << "https://rdap.nominet.uk/uk/"
                                       << "nominet.uk";
    QTest::newRow(".org.uk through uk") << "kqab.org.uk"
                                        << "https://rdap.nominet.uk/uk/"
                                        << "nominet.uk";
    QTest::newRow(".de from our table") << "kqab.de"
                                        << "https://rdap.denic.de/"
                                        << "denic.de";
    QTest::newRow(".de, internationalised") << "xn--mller-kva.de"
                                            << "https://rdap.denic.de/"
                                            << "denic.de";
    QTest::newRow(".ch from our table") << "kqab.ch"
                                        << "https://rdap.nic.ch/"
                                        << "nic.ch";
    QTest::newRow(".li from our table") << "kqab.li"
                                        << "https://rdap.nic.li/"
                                        << "nic.li";
    QTest::newRow(".at: no service") << "kqab.at"
                                     << ""
                                     << "";
    QTest::newRow(".be: no service") << "kqab.be"
                                     << ""
                                     << "";
    QTest::newRow(".ag: no service") << "kqab.ag"
                                     << ""
                                     << "";
    QTest::newRow(".ws: no service") << "kqab.ws"
                                     << ""
                                     << "";
    QTest::newRow("upper case") << "KQAB.COM"
                                << "https://rdap.verisign.com/com/v1/"
                                << "verisign.com";
    QTest::newRow("absolute name") << "kqab.com."
                                   << "https://rdap.verisign.com/com/v1/"
                                   << "verisign.com";
    QTest::newRow("unknown domain") << "kqab.invalid"
                                    << ""
                                    << "";
}

void TestRdapBootstrap::builtInDomains()
{
    QFETCH(QString, name);
    QFETCH(QString, base);
    QFETCH(QString, canary);

    BootstrapLoader loader(localOptions());
    QStringList warnings;
    const RdapBootstrap bootstrap = loadBootstrap(loader, &warnings);
    QCOMPARE(warnings, QStringList());
    QCOMPARE(bootstrap.publication(), QDateTime::fromString(QStringLiteral("2026-07-23T02:00:03Z"), Qt::ISODate));
    QCOMPARE(bootstrap.baseUrl(name).toString(), base);
    QVERIFY(!bootstrap.isReplacement());
    QCOMPARE(canaryName(bootstrap, bootstrap.baseUrl(name)), canary);
    // The canary is a name of that very service.
    if (!canary.isEmpty())
        QCOMPARE(bootstrap.baseUrl(canary).toString(), base);
}

// A service without a row of our own, and every service of a replacement: "nic." + the first suffix it serves.
void TestRdapBootstrap::canaryOfAnyOtherService()
{
    std::optional<RdapBootstrap> bootstrap = RdapBootstrap::fromJson(bootstrapJson(
        kBeforeShipped, {{{"example", "test"}, {"https://one.test/rdap/"}}, {{"com"}, {"https://two.test/"}}}));
    QVERIFY(bootstrap);
    QCOMPARE(canaryName(*bootstrap, QUrl(QStringLiteral("https://one.test/rdap/"))), QStringLiteral("nic.example"));
    // Our row for .com, unless the bootstrap is a replacement.
    QCOMPARE(canaryName(*bootstrap, QUrl(QStringLiteral("https://two.test/"))), QStringLiteral("verisign.com"));
    bootstrap->setReplacement(true);
    QCOMPARE(canaryName(*bootstrap, QUrl(QStringLiteral("https://two.test/"))), QStringLiteral("nic.com"));
    QCOMPARE(canaryName(*bootstrap, QUrl(QStringLiteral("https://three.test/"))), QString());
}

// Every built-in domain is either in IANA's file or in our table, so that a missing service is a decision taken with
// the registry's documentation at hand, not an oversight.
void TestRdapBootstrap::ownTableNamesEveryDomainTheFileLacks()
{
    QFile shipped(QStringLiteral(":/rdap/dns.json"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const std::optional<RdapBootstrap> file = RdapBootstrap::fromJson(shipped.readAll());
    QVERIFY(file);
    QStringList own;
    for (const OwnRegistry &registry : ownRegistries())
        own.append(registry.suffix);
    for (const char *domain : {"ag", "at", "be", "biz", "cc", "ch", "co.uk", "com", "de", "info", "li", "me.uk", "net",
                               "org", "org.uk", "tv", "ws"}) {
        const QString suffix = QLatin1String(domain);
        const bool inFile = !file->baseUrl("kqab." + suffix).isEmpty();
        QVERIFY2(inFile != own.contains(suffix), domain);
    }
}

void TestRdapBootstrap::longestMatch_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");

    QTest::newRow("second-level entry") << "kqab.co.uk"
                                        << "https://co.test/";
    QTest::newRow("top-level entry") << "kqab.org.uk"
                                     << "https://uk.test/";
    QTest::newRow("labels, not characters") << "kqab.xco.uk"
                                            << "https://uk.test/";
    QTest::newRow("the suffix itself") << "co.uk"
                                       << "https://co.test/";
    QTest::newRow("deeper name") << "www.kqab.co.uk"
                                 << "https://co.test/";
    QTest::newRow("no entry") << "kqab.de"
                              << "";
    QTest::newRow("empty name") << ""
                                << "";
}

void TestRdapBootstrap::longestMatch()
{
    QFETCH(QString, name);
    QFETCH(QString, base);

    const auto bootstrap = RdapBootstrap::fromJson(
        bootstrapJson(kAfterShipped, {{{"uk"}, {"https://uk.test/"}}, {{"co.uk"}, {"https://co.test/"}}}));
    QVERIFY(bootstrap);
    QCOMPARE(bootstrap->baseUrl(name).toString(), base);
}

void TestRdapBootstrap::reading_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("base"); // for kqab.test; "refused" when the file is not taken at all

    QTest::newRow("https preferred") << bootstrapJson(kAfterShipped,
                                                      {{{"test"}, {"http://plain.test/", "https://tls.test/"}}})
                                     << "https://tls.test/";
    QTest::newRow("trailing slash added")
        << bootstrapJson(kAfterShipped, {{{"test"}, {"https://tls.test/rdap"}}}) << "https://tls.test/rdap/";
    QTest::newRow("http to loopback") << bootstrapJson(kAfterShipped, {{{"test"}, {"http://127.0.0.1:8080/"}}})
                                      << "http://127.0.0.1:8080/";
    QTest::newRow("http elsewhere left out")
        << bootstrapJson(kAfterShipped, {{{"test"}, {"http://plain.test/"}}, {{"other"}, {"https://o.test/"}}}) << "";
    QTest::newRow("http to a name for loopback left out")
        << bootstrapJson(kAfterShipped, {{{"test"}, {"http://localhost/"}}, {{"other"}, {"https://o.test/"}}}) << "";
    QTest::newRow("other schemes left out")
        << bootstrapJson(kAfterShipped, {{{"test"}, {"ftp://tls.test/"}}, {{"other"}, {"https://o.test/"}}}) << "";
    QTest::newRow("upper-case entry") << bootstrapJson(kAfterShipped, {{{"TEST"}, {"https://tls.test/"}}})
                                      << "https://tls.test/";
    QTest::newRow("not JSON") << QByteArray("<html>Wartungsarbeiten</html>") << "refused";
    QTest::newRow("a list") << QByteArray("[]") << "refused";
    QTest::newRow("no services") << QByteArray(R"({"publication": "2027-01-01T00:00:00Z"})") << "refused";
    QTest::newRow("services not a list") << QByteArray(R"({"services": {}})") << "refused";
    QTest::newRow("no usable service") << bootstrapJson(kAfterShipped, {{{"test"}, {"http://plain.test/"}}})
                                       << "refused";
    QTest::newRow("malformed service skipped")
        << QByteArray(R"({"services": [["test"], [["test"], ["https://tls.test/"]]]})") << "https://tls.test/";
}

void TestRdapBootstrap::reading()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, base);

    QString error;
    const std::optional<RdapBootstrap> bootstrap = RdapBootstrap::fromJson(json, &error);
    if (base == QLatin1String("refused")) {
        QVERIFY(!bootstrap);
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(bootstrap, qPrintable(error));
    QCOMPARE(bootstrap->baseUrl(QStringLiteral("kqab.test")).toString(), base);
}

// Once IANA lists a registry, the file's entry is used and our own row no longer matters.
void TestRdapBootstrap::fileWinsOverOwnTable()
{
    auto bootstrap = RdapBootstrap::fromJson(bootstrapJson(kAfterShipped, {{{"de"}, {"https://iana-listed.test/"}}}));
    QVERIFY(bootstrap);
    bootstrap->addIfMissing(QStringLiteral("de"), QUrl(QStringLiteral("https://rdap.denic.de/")));
    bootstrap->addIfMissing(QStringLiteral("ch"), QUrl(QStringLiteral("https://rdap.nic.ch/")));
    bootstrap->addIfMissing(QStringLiteral("li"), QUrl(QStringLiteral("http://plain.test/")));
    QCOMPARE(bootstrap->baseUrl(QStringLiteral("kqab.de")).toString(), QStringLiteral("https://iana-listed.test/"));
    QCOMPARE(bootstrap->baseUrl(QStringLiteral("kqab.ch")).toString(), QStringLiteral("https://rdap.nic.ch/"));
    QCOMPARE(bootstrap->baseUrl(QStringLiteral("kqab.li")).toString(), QString());
}

void TestRdapBootstrap::sources_data()
{
    QTest::addColumn<QByteArray>("cached");      // empty: no cached copy
    QTest::addColumn<QByteArray>("replacement"); // empty: none; "missing": a file that does not exist
    QTest::addColumn<QString>("comBase");
    QTest::addColumn<QString>("deBase");
    QTest::addColumn<bool>("warns");

    const QString verisign = QStringLiteral("https://rdap.verisign.com/com/v1/");
    const QString denic = QStringLiteral("https://rdap.denic.de/");
    QTest::newRow("shipped copy") << QByteArray() << QByteArray() << verisign << denic << false;
    QTest::newRow("cache newer than shipped")
        << comFile(kAfterShipped, "cache.test") << QByteArray() << "https://cache.test/" << denic << false;
    QTest::newRow("cache older than shipped")
        << comFile(kBeforeShipped, "cache.test") << QByteArray() << verisign << denic << false;
    QTest::newRow("cache damaged") << QByteArray("{\"services\": [") << QByteArray() << verisign << denic << false;
    QTest::newRow("replacement beats a newer cache, without our table")
        << comFile(kAfterShipped, "cache.test") << comFile(kBeforeShipped, "replacement.test")
        << "https://replacement.test/"
        << "" << false;
    QTest::newRow("replacement missing: no service at all") << QByteArray() << QByteArray("missing") << ""
                                                            << "" << true;
    QTest::newRow("replacement damaged: no service at all") << QByteArray() << QByteArray("Wartungsarbeiten") << ""
                                                            << "" << true;
}

void TestRdapBootstrap::sources()
{
    QFETCH(QByteArray, cached);
    QFETCH(QByteArray, replacement);
    QFETCH(QString, comBase);
    QFETCH(QString, deBase);
    QFETCH(bool, warns);

    QTemporaryDir cache;
    QTemporaryDir folder;
    BootstrapLoader::Options options = localOptions(cache.path());
    if (!cached.isEmpty())
        writeFile(BootstrapLoader::cacheFileName(cache.path()), cached);
    if (replacement == "missing") {
        options.replacement = folder.filePath(QStringLiteral("missing.json"));
    } else if (!replacement.isEmpty()) {
        options.replacement = folder.filePath(QStringLiteral("replacement.json"));
        writeFile(options.replacement, replacement);
    }

    BootstrapLoader loader(options);
    QStringList warnings;
    const RdapBootstrap bootstrap = loadBootstrap(loader, &warnings);
    QCOMPARE(bootstrap.baseUrl(QStringLiteral("kqab.com")).toString(), comBase);
    QCOMPARE(bootstrap.baseUrl(QStringLiteral("kqab.de")).toString(), deBase);
    QCOMPARE(!warnings.isEmpty(), warns);
    QCOMPARE(bootstrap.isReplacement(), !replacement.isEmpty());
}

void TestRdapBootstrap::replacementNotAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");

    QTest::newRow("FIFO") << "fifo"
                          << "keine gewöhnliche Datei";
    QTest::newRow("device that never ends") << "/dev/zero"
                                            << "keine gewöhnliche Datei";
    QTest::newRow("folder") << "folder"
                            << "ein Ordner, keine Datei";
    QTest::newRow("a file over 1 MB") << "large"
                                      << "zu groß";
}

// Refused at once with a warning (a FIFO without a writer would block the program in open()), nothing read beyond
// 1 MB: no service at all.
void TestRdapBootstrap::replacementNotAFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);

    QTemporaryDir folder;
    BootstrapLoader::Options options = localOptions();
    if (kind == QLatin1String("fifo")) {
        options.replacement = folder.filePath(QStringLiteral("dns.json"));
        QCOMPARE(::mkfifo(QFile::encodeName(options.replacement).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        options.replacement = folder.path();
    } else if (kind == QLatin1String("large")) {
        options.replacement = folder.filePath(QStringLiteral("dns.json"));
        // A usable file but for its padding.
        QByteArray content = comFile(kBeforeShipped, "large.test");
        content.insert(content.lastIndexOf('}'), ", \"padding\": \"" + QByteArray(1024 * 1024, 'x') + "\"");
        writeFile(options.replacement, content);
    } else {
        options.replacement = kind;
    }

    BootstrapLoader loader(options);
    QStringList warnings;
    const RdapBootstrap bootstrap = loadBootstrap(loader, &warnings);
    QCOMPARE(bootstrap.size(), 0);
    QCOMPARE(warnings,
             QStringList{QStringLiteral("RDAP-Bootstrap %1 nicht verwendbar: %2").arg(options.replacement, problem)});
}

void TestRdapBootstrap::replacementUrl()
{
    RdapTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.script(QStringLiteral("/dns.json"),
                  {RdapTestServer::Answer::withStatus(200, comFile(kBeforeShipped, "served.test"))});

    BootstrapLoader::Options options = localOptions();
    options.replacement = server.baseUrl().resolved(QUrl(QStringLiteral("dns.json"))).toString();
    BootstrapLoader loader(options);
    const RdapBootstrap bootstrap = loadBootstrap(loader);
    QCOMPARE(bootstrap.baseUrl(QStringLiteral("kqab.com")).toString(), QStringLiteral("https://served.test/"));
    QCOMPARE(bootstrap.baseUrl(QStringLiteral("kqab.de")).toString(), QString());
    QCOMPARE(server.requests(), 1);
}

void TestRdapBootstrap::replacementFromEnvironment()
{
    const QByteArray before = qgetenv("DOMFALKE_RDAP_BOOTSTRAP");
    const auto restore = qScopeGuard([&before] {
        if (before.isNull())
            qunsetenv("DOMFALKE_RDAP_BOOTSTRAP");
        else
            qputenv("DOMFALKE_RDAP_BOOTSTRAP", before);
    });

    qunsetenv("DOMFALKE_RDAP_BOOTSTRAP");
    BootstrapLoader::Options options = BootstrapLoader::programOptions();
    QCOMPARE(options.replacement, QString());
    QVERIFY(options.refresh);
    // The window's cache folder, whatever the application name of the program that asks.
    QCOMPARE(options.cacheFolder, QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + '/' +
                                      kOrganizationName + '/' + kProductName);

    qputenv("DOMFALKE_RDAP_BOOTSTRAP", "/tmp/dns.json");
    options = BootstrapLoader::programOptions();
    QCOMPARE(options.replacement, QStringLiteral("/tmp/dns.json"));
    QVERIFY(!options.refresh);
}

void TestRdapBootstrap::refresh_data()
{
    QTest::addColumn<bool>("cached"); // a cached copy (older than the shipped one) exists
    QTest::addColumn<int>("cacheAgeDays");
    QTest::addColumn<QByteArray>("served"); // empty: the server answers 500
    QTest::addColumn<int>("requests");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("comBase"); // after the refresh

    const QString verisign = QStringLiteral("https://rdap.verisign.com/com/v1/");
    const QByteArray newer = comFile(kAfterShipped, "fresh.test");
    QTest::newRow("no cache: fetched, used at once") << false << 0 << newer << 1 << true << "https://fresh.test/";
    QTest::newRow("cache a week old: fetched") << true << 8 << newer << 1 << true << "https://fresh.test/";
    QTest::newRow("fetched, but older than shipped: kept, not used")
        << true << 8 << comFile(kBeforeShipped, "stale.test") << 1 << true << verisign;
    QTest::newRow("cache fresh: not asked") << true << 1 << newer << 0 << false << verisign;
    QTest::newRow("server error changes nothing") << true << 8 << QByteArray() << 1 << false << verisign;
    QTest::newRow("damaged file changes nothing") << true << 8 << QByteArray("{\"services\"") << 1 << false << verisign;
}

void TestRdapBootstrap::refresh()
{
    QFETCH(bool, cached);
    QFETCH(int, cacheAgeDays);
    QFETCH(QByteArray, served);
    QFETCH(int, requests);
    QFETCH(bool, written);
    QFETCH(QString, comBase);

    RdapTestServer server(kLoopback);
    QVERIFY(server.isListening());
    server.script(QStringLiteral("/dns.json"), {served.isEmpty() ? RdapTestServer::Answer::withStatus(500)
                                                                 : RdapTestServer::Answer::withStatus(200, served)});
    QTemporaryDir cache;
    const QString cacheFile = BootstrapLoader::cacheFileName(cache.path());
    const QByteArray oldCopy = comFile(kBeforeShipped, "old.test");
    if (cached) {
        writeFile(cacheFile, oldCopy);
        QFile file(cacheFile);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addDays(-cacheAgeDays), QFileDevice::FileModificationTime));
    }

    BootstrapLoader::Options options = localOptions(cache.path());
    options.refresh = true;
    options.refreshUrl = server.baseUrl().resolved(QUrl(QStringLiteral("dns.json")));
    BootstrapLoader loader(options);
    QSignalSpy ready(&loader, &BootstrapLoader::ready);
    QSignalSpy finished(&loader, &BootstrapLoader::refreshFinished);
    loader.start();
    QVERIFY(ready.wait(10000));
    if (requests > 0) {
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.first().at(0).toBool(), written);
    } else {
        // Nothing to wait for: a refresh that was due would have asked by now.
        QTest::qWait(200);
        QCOMPARE(finished.count(), 0);
    }
    QCOMPARE(server.requests(), requests);
    QCOMPARE(readFile(cacheFile), written ? served : cached ? oldCopy : QByteArray());
    QCOMPARE(ready.last().at(0).value<RdapBootstrap>().baseUrl(QStringLiteral("kqab.com")).toString(), comBase);
}

QTEST_GUILESS_MAIN(TestRdapBootstrap)
#include "tst_rdapbootstrap.moc"
