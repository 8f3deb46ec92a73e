// The search session: rows, their order and registry state, counts and phases, with the registry check in check order
// (domfalke-cli --confirm) and in the background (the window); stop, and a new search while the registry is asked.
#include "hostsource.h"
#include "ownloopback.h"
#include "rdaptestserver.h"
#include "scopedenvironment.h"
#include "scriptedresolver.h"
#include "searchsession.h"
#include "wording.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

Q_DECLARE_METATYPE(SearchSession::RegistryMode)

namespace {

// The lists as a face keeps them, from what the session emits: every row in its slot, nullopt once it has moved.
class Lists final : public QObject, public SessionRows
{
public:
    explicit Lists(SearchSession &session)
    {
        connect(&session, &SearchSession::rowAdded, this, &Lists::add);
        connect(&session, &SearchSession::rowChecked, this, &Lists::check);
        connect(&session, &SearchSession::rowMoved, this, &Lists::move);
        session.setRows(this);
    }

    std::optional<Verdict> rowVerdict(RowRef at) override { return rowsOf(at.list).at(std::size_t(at.slot)); }

    // The entries shown, in list order.
    QStringList shown(int list) const
    {
        QStringList texts;
        for (const std::optional<Verdict> &row : m_slots.at(std::size_t(list))) {
            if (row)
                texts << entryText(*row);
        }
        return texts;
    }
    // The registry state of a shown entry.
    Confirmation confirmation(const QString &entry) const
    {
        for (const auto &list : m_slots) {
            for (const std::optional<Verdict> &row : list) {
                if (row && entryText(*row) == entry)
                    return row->confirmation;
            }
        }
        return Confirmation::None;
    }
    QStringList problems;

private:
    std::vector<std::optional<Verdict>> &rowsOf(int list) { return m_slots.at(std::size_t(list)); }

    void add(RowRef at, const Verdict &verdict)
    {
        if (at.list != verdict.list() || at.slot != qint64(rowsOf(at.list).size()))
            problems << QStringLiteral("added out of place: %1").arg(verdict.host);
        rowsOf(at.list).push_back(verdict);
    }
    void check(RowRef at, const Verdict &verdict)
    {
        if (!rowsOf(at.list).at(std::size_t(at.slot)))
            problems << QStringLiteral("checked after it moved: %1").arg(verdict.host);
        rowsOf(at.list).at(std::size_t(at.slot)) = verdict;
    }
    void move(RowRef from, RowRef to, const Verdict &verdict)
    {
        rowsOf(from.list).at(std::size_t(from.slot)).reset();
        if (to.list != verdict.list() || to.slot != qint64(rowsOf(to.list).size()))
            problems << QStringLiteral("moved out of place: %1").arg(verdict.host);
        rowsOf(to.list).push_back(verdict);
    }

    std::array<std::vector<std::optional<Verdict>>, 2> m_slots;
};

// kq2 taken, kq3 without a DNS answer, every other name free in DNS.
std::unique_ptr<ScriptedResolver> resolver()
{
    auto made = std::make_unique<ScriptedResolver>();
    made->setAnswer("kq2.test", LookupResult::Address, "192.0.2.3");
    made->setAnswer("www.kq2.test", LookupResult::Address, "192.0.2.3");
    made->setAnswer("kq3.test", LookupResult::NoAnswer);
    made->setAnswer("www.kq3.test", LookupResult::NoAnswer);
    made->setTries(1);
    return made;
}

// "kq?" over the digits under .test, or a pattern over the letters.
std::unique_ptr<HostSource> names(const QString &pattern = QStringLiteral("kq?"), bool letters = false)
{
    SearchRequest request;
    request.pattern = pattern;
    request.useLetters = letters;
    request.useDigits = !letters;
    request.tlds = {QStringLiteral(".test")};
    return std::make_unique<PatternHostSource>(request);
}

SearchSession::RunSettings fast()
{
    SearchSession::RunSettings settings;
    settings.patience = SearchRun::Patience{50, 50, 2000};
    return settings;
}

std::unique_ptr<SearchSession> makeSession(SearchSession::RegistryMode mode)
{
    auto session = std::make_unique<SearchSession>(mode);
    RegistryClient::Options options;
    options.requestsPerSecond = 200;
    session->setRegistryOptions(options);
    return session;
}

} // namespace

class TestSearchSession final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void rows_data();
    void rows();
    void stopWhileChecking();
    void automaticAndSeen();
    void newSearchWhileChecking();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<RdapTestServer> m_rdap;
    std::unique_ptr<ScopedEnvironment> m_bootstrap;
};

void TestSearchSession::initTestCase()
{
    m_rdap = std::make_unique<RdapTestServer>(QHostAddress(QString::fromLatin1(kOwnLoopback)));
    QVERIFY(m_rdap->isListening());
    // Never the Internet: the bootstrap names the test server for .test.
    const QString file = m_rdap->writeBootstrap(m_dir.path());
    QVERIFY(!file.isEmpty());
    m_bootstrap = std::make_unique<ScopedEnvironment>("DOMFALKE_RDAP_BOOTSTRAP", file.toUtf8());
}

void TestSearchSession::init()
{
    // kq0 unknown to its registry, kq1 registered but not in DNS, kq3 registered; the registry does not understand
    // the question about any other.
    m_rdap->resetCounts();
    m_rdap->script("/domain/kq0.test", {RdapTestServer::Answer::notFound()});
    m_rdap->script("/domain/kq1.test", {RdapTestServer::Answer::domain("kq1.test", {"client hold"})});
    m_rdap->script("/domain/kq3.test", {RdapTestServer::Answer::domain("kq3.test", {"active"})});
    m_rdap->setFallback(RdapTestServer::Answer::withStatus(400));
}

void TestSearchSession::rows_data()
{
    QTest::addColumn<SearchSession::RegistryMode>("mode");
    QTest::addColumn<QStringList>("free");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<int>("asked");

    const QStringList dnsFree{"www.kq0.test", "www.kq1.test", "www.kq4.test", "www.kq5.test",
                              "www.kq6.test", "www.kq7.test", "www.kq8.test", "www.kq9.test"};
    QTest::newRow("no registry") << SearchSession::RegistryMode::Off << dnsFree
                                 << QStringList{"www.kq2.test [192.0.2.3]", "www.kq3.test [keine Antwort]"} << 0;
    const QStringList checkedFree{"www.kq0.test", "www.kq4.test", "www.kq5.test", "www.kq6.test",
                                  "www.kq7.test", "www.kq8.test", "www.kq9.test"};
    // In check order, each row once its registry answered.
    QTest::newRow("before each row") << SearchSession::RegistryMode::BeforeEachRow << checkedFree
                                     << QStringList{"www.kq1.test [registriert, nicht im DNS]",
                                                    "www.kq2.test [192.0.2.3]", "www.kq3.test [registriert]"}
                                     << 9;
    // Rows as DNS files them; the registry's word moves kq1 and kq3 to the end of the taken list, in the order the
    // answers come.
    QTest::newRow("in the background") << SearchSession::RegistryMode::InBackground << checkedFree
                                       << QStringList{"www.kq2.test [192.0.2.3]",
                                                      "www.kq1.test [registriert, nicht im DNS]",
                                                      "www.kq3.test [registriert]"}
                                       << 9;
}

void TestSearchSession::rows()
{
    QFETCH(SearchSession::RegistryMode, mode);
    QFETCH(QStringList, free);
    QFETCH(QStringList, taken);
    QFETCH(int, asked);

    // kq0's registry answers late: the DNS search is over by then.
    RdapTestServer::Answer late = RdapTestServer::Answer::notFound();
    late.delayMs = 300;
    m_rdap->script("/domain/kq0.test", {late});
    std::unique_ptr<ScriptedResolver> dns = resolver();
    std::unique_ptr<SearchSession> session = makeSession(mode);
    Lists lists(*session);
    QList<SearchSession::Phase> phases;
    connect(session.get(), &SearchSession::phaseChanged, this,
            [&phases](SearchSession::Phase phase) { phases << phase; });
    QSignalSpy searchFinished(session.get(), &SearchSession::searchFinished);
    QSignalSpy finished(session.get(), &SearchSession::finished);

    session->start(names(), dns.get(), fast());
    QCOMPARE(session->phase(), SearchSession::Phase::Searching);
    QVERIFY(finished.wait(10000));
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<SearchOutcome>(), SearchOutcome::Completed);
    QCOMPARE(searchFinished.size(), 1);
    QVERIFY2(lists.problems.isEmpty(), qPrintable(lists.problems.join(", ")));

    QCOMPARE(lists.shown(FreeList), free);
    QStringList shownTaken = lists.shown(TakenList);
    if (mode == SearchSession::RegistryMode::InBackground) {
        // The two moved names may come in either order.
        std::sort(shownTaken.begin() + 1, shownTaken.end());
        std::sort(taken.begin() + 1, taken.end());
    }
    QCOMPARE(shownTaken, taken);

    const SearchSession::Counts &counts = session->counts();
    QCOMPARE(counts.filed, 10);
    QCOMPARE(counts.hits, free.size());
    QCOMPARE(counts.registryAsked, asked);
    QCOMPARE(counts.registryChecked, asked);
    QCOMPARE(counts.registryConfirmed, asked > 0 ? 1 : 0);
    QCOMPARE(counts.unconfirmed, asked > 0 ? 6 : 0);
    QCOMPARE(m_rdap->requests(), asked > 0 ? asked + 1 : 0); // and the registry's canary
    QCOMPARE(m_rdap->canaryRequests(), asked > 0 ? 1 : 0);
    QCOMPARE(lists.confirmation("www.kq0.test"), asked > 0 ? Confirmation::Free : Confirmation::None);
    QCOMPARE(lists.confirmation("www.kq4.test"), asked > 0 ? Confirmation::NotConfirmable : Confirmation::None);
    QCOMPARE(lists.confirmation("www.kq2.test [192.0.2.3]"), Confirmation::None);

    using Phase = SearchSession::Phase;
    QList<Phase> expected{Phase::Searching, Phase::Idle};
    if (mode == SearchSession::RegistryMode::BeforeEachRow)
        expected = {Phase::Searching, Phase::CheckingRegistry, Phase::Idle};
    // The face hears of the end of the search while the phase is idle; then the checks begin.
    if (mode == SearchSession::RegistryMode::InBackground)
        expected = {Phase::Searching, Phase::Idle, Phase::CheckingRegistry, Phase::Idle};
    QCOMPARE(phases, expected);
}

void TestSearchSession::stopWhileChecking()
{
    // In check order, kq1's registry never answers. A stop then hands out every row at once: those whose registry
    // answered (behind kq1) with the answer, kq1 as not confirmable.
    RdapTestServer::Answer silent;
    silent.silent = true;
    m_rdap->script("/domain/kq1.test", {silent});
    std::unique_ptr<ScriptedResolver> dns = resolver();
    std::unique_ptr<SearchSession> session = makeSession(SearchSession::RegistryMode::BeforeEachRow);
    Lists lists(*session);
    QSignalSpy finished(session.get(), &SearchSession::finished);
    session->start(names(), dns.get(), fast());
    QTRY_COMPARE_WITH_TIMEOUT(session->counts().registryChecked, 8, 10000);
    QCOMPARE(session->phase(), SearchSession::Phase::CheckingRegistry);
    QCOMPARE(lists.shown(FreeList), QStringList{"www.kq0.test"});

    session->stop();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<SearchOutcome>(), SearchOutcome::Stopped);
    QCOMPARE(session->phase(), SearchSession::Phase::Idle);
    QCOMPARE(lists.shown(FreeList).size(), 8);
    QCOMPARE(lists.shown(TakenList), (QStringList{"www.kq2.test [192.0.2.3]", "www.kq3.test [registriert]"}));
    QCOMPARE(lists.confirmation("www.kq1.test"), Confirmation::NotConfirmable);
    QCOMPARE(lists.confirmation("www.kq0.test"), Confirmation::Free);
    QCOMPARE(lists.confirmation("www.kq3.test [registriert]"), Confirmation::Registered);
    QCOMPARE(session->counts().unconfirmed, 7);
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
}

void TestSearchSession::automaticAndSeen()
{
    // In the background, after a search of 676 free names: the first 100 in check order are checked; names a person
    // sees later are checked too, and a whole list on request.
    m_rdap->setFallback(RdapTestServer::Answer::notFound());
    std::unique_ptr<ScriptedResolver> dns = resolver();
    std::unique_ptr<SearchSession> session = makeSession(SearchSession::RegistryMode::InBackground);
    Lists lists(*session);
    QSignalSpy finished(session.get(), &SearchSession::finished);
    session->start(names(QStringLiteral("kq??"), true), dns.get(), fast());
    QVERIFY(finished.wait(20000));
    QCOMPARE(session->counts().registryAsked, SearchSession::kAutomaticChecks);
    QCOMPARE(m_rdap->requests("/domain/kqaa.test"), 1);
    QCOMPARE(m_rdap->requests("/domain/kqvd.test"), 1); // the 100th: the last letter turns fastest
    QCOMPARE(m_rdap->requests("/domain/kqwd.test"), 0);
    QCOMPARE(session->uncheckedCount(FreeList), 576);
    QCOMPARE(session->checkSeconds(FreeList), 3); // 576 names at 200 a second

    session->noteSeen({{FreeList, 600}, {FreeList, 601}, {FreeList, 0}});
    QCOMPARE(session->phase(), SearchSession::Phase::CheckingRegistry);
    QVERIFY(finished.wait(10000));
    QCOMPARE(session->counts().registryAsked, SearchSession::kAutomaticChecks + 2);
    QCOMPARE(m_rdap->requests("/domain/kqaa.test"), 1); // not twice

    session->checkList(FreeList);
    QVERIFY(finished.wait(20000));
    QCOMPARE(session->counts().registryAsked, 676);
    QCOMPARE(m_rdap->requests(), 676 + 1); // and the registry's canary
    QCOMPARE(session->uncheckedCount(FreeList), 0);
    QVERIFY2(lists.problems.isEmpty(), qPrintable(lists.problems.join(", ")));
}

void TestSearchSession::newSearchWhileChecking()
{
    // A new search ends the registry check of the one before: none of its answers arrives afterwards.
    RdapTestServer::Answer slow = RdapTestServer::Answer::notFound();
    slow.delayMs = 400;
    m_rdap->setFallback(slow);
    std::unique_ptr<ScriptedResolver> dns = resolver();
    std::unique_ptr<SearchSession> session = makeSession(SearchSession::RegistryMode::InBackground);
    Lists lists(*session);
    QSignalSpy searchFinished(session.get(), &SearchSession::searchFinished);
    QSignalSpy moved(session.get(), &SearchSession::rowMoved);
    QSignalSpy checked(session.get(), &SearchSession::rowChecked);
    session->start(names(), dns.get(), fast());
    QVERIFY(searchFinished.wait(10000));
    QCOMPARE(session->phase(), SearchSession::Phase::CheckingRegistry);

    session->setAutomaticChecks(false);
    std::unique_ptr<ScriptedResolver> second = resolver();
    const qsizetype answersBefore = moved.size() + checked.size();
    session->start(names(), second.get(), fast());
    QVERIFY(searchFinished.wait(10000));
    QCOMPARE(session->phase(), SearchSession::Phase::Idle);
    QTest::qWait(600);
    QCOMPARE(moved.size() + checked.size(), answersBefore);
    QCOMPARE(session->counts().registryAsked, 0);
    QCOMPARE(session->counts().filed, 10);
}

QTEST_GUILESS_MAIN(TestSearchSession)
#include "tst_searchsession.moc"
