#include "opendocument.h"
#include "paths.h"
#include "recorders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TestOpenDocument final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showMode_data();
    void showMode();
    void documentUrl_data();
    void documentUrl();
    void showHelp_data();
    void showHelp();
    void showHelpWithPath();
    void programFolderHelp();
    void makerSite();

private:
    void placeFile(const QString &relativePath);
    QString folder() const { return m_folder->path() + QLatin1Char('/'); }
    // The help folder of one test function.
    std::optional<QTemporaryDir> m_folder;
};

void TestOpenDocument::placeFile(const QString &relativePath)
{
    QFile file(folder() + relativePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
}

void TestOpenDocument::init()
{
    m_folder.emplace();
    QVERIFY(m_folder->isValid());
}

void TestOpenDocument::cleanup()
{
    m_folder.reset();
}

void TestOpenDocument::showMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("effective");
    QTest::newRow("no preference opens normal") << 0 << 1;
    QTest::newRow("normal") << 1 << 1;
    QTest::newRow("maximised") << 3 << 3;
}

void TestOpenDocument::showMode()
{
    QFETCH(int, mode);
    QFETCH(int, effective);
    DocumentRecorder recorder;
    OpenDocument("www.example.org", mode);
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(recorder.opened[0].target, QString("www.example.org"));
    QCOMPARE(recorder.opened[0].showMode, effective);
}

void TestOpenDocument::documentUrl_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QUrl>("expected");
    QTest::newRow("www without scheme") << "www.abc.de" << QUrl("http://www.abc.de");
    QTest::newRow("www with query") << "www.quarkwerk.de/?find_update&app=domfalke"
                                    << QUrl("http://www.quarkwerk.de/?find_update&app=domfalke");
    QTest::newRow("http link") << "http://www.quarkwerk.de/cgi-bin/order-domain-name.pl?www.abc.de_by_dfk5.0b"
                               << QUrl("http://www.quarkwerk.de/cgi-bin/order-domain-name.pl?www.abc.de_by_dfk5.0b");
    QTest::newRow("https link") << "https://www.quarkwerk.de/cgi-bin/order-domain-name.pl?www.abc.de_by_dfk5.0b"
                                << QUrl("https://www.quarkwerk.de/cgi-bin/order-domain-name.pl?www.abc.de_by_dfk5.0b");
    QTest::newRow("mailto") << "mailto:support@quarkwerk.de?subject=Ihre Software"
                            << QUrl("mailto:support@quarkwerk.de?subject=Ihre%20Software");
    QTest::newRow("file path") << "/opt/domfalke/hilfe.htm" << QUrl::fromLocalFile("/opt/domfalke/hilfe.htm");
}

void TestOpenDocument::documentUrl()
{
    QFETCH(QString, target);
    QFETCH(QUrl, expected);
    QCOMPARE(::documentUrl(target), expected);
}

void TestOpenDocument::showHelp_data()
{
    // Files in the program folder and in an installation's data folder; the opened file as "program/" or "data/"
    // and its name, or empty for the message. A leading dot makes a hidden file.
    QTest::addColumn<QStringList>("programFiles");
    QTest::addColumn<QStringList>("dataFiles");
    QTest::addColumn<QString>("opened");
    QTest::newRow("both: hilfe.htm only")
        << QStringList{"hilfe.htm", "index.htm"} << QStringList{} << "program/hilfe.htm";
    QTest::newRow("only index.htm") << QStringList{"index.htm"} << QStringList{} << "program/index.htm";
    QTest::newRow("neither") << QStringList{} << QStringList{} << "";
    QTest::newRow("hidden hilfe.htm counts as missing")
        << QStringList{".hilfe.htm", "index.htm"} << QStringList{} << "program/index.htm";
    QTest::newRow("installed: the data folder's hilfe.htm")
        << QStringList{} << QStringList{"hilfe.htm", "index.htm"} << "data/hilfe.htm";
    QTest::newRow("installed: the data folder's index.htm")
        << QStringList{} << QStringList{"index.htm"} << "data/index.htm";
    QTest::newRow("the program folder before the data folder")
        << QStringList{"hilfe.htm"} << QStringList{"hilfe.htm"} << "program/hilfe.htm";
    QTest::newRow("the program folder's index.htm before the data folder's hilfe.htm")
        << QStringList{"index.htm"} << QStringList{"hilfe.htm"} << "program/index.htm";
    QTest::newRow("hidden in the data folder") << QStringList{} << QStringList{".hilfe.htm"} << "";
}

void TestOpenDocument::showHelp()
{
    QFETCH(QStringList, programFiles);
    QFETCH(QStringList, dataFiles);
    QFETCH(QString, opened);

    QVERIFY(QDir(m_folder->path()).mkpath("program") && QDir(m_folder->path()).mkpath("data"));
    for (const QString &name : programFiles)
        placeFile("program/" + name);
    for (const QString &name : dataFiles)
        placeFile("data/" + name);

    MessageRecorder messages;
    DocumentRecorder documents;
    showHelpFrom({folder() + "program/", folder() + "data/"}, {}, false);
    if (opened.isEmpty()) {
        QVERIFY(documents.opened.isEmpty());
        QCOMPARE(messages.messages.size(), 1);
        QCOMPARE(messages.messages[0].icon, MessageIcon::Information);
        QCOMPARE(messages.messages[0].text, QString("Die Online-Hilfe konnte leider nicht gefunden werden ..."));
    } else {
        QVERIFY(messages.messages.isEmpty());
        QCOMPARE(documents.opened.size(), 1);
        QCOMPARE(documents.opened[0].target, folder() + opened);
        QCOMPARE(documents.opened[0].showMode, 1);
    }
}

void TestOpenDocument::showHelpWithPath()
{
    QTemporaryDir dir;
    const QString own = dir.filePath("eigene.htm");
    QFile file(own);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    placeFile("index.htm");

    MessageRecorder messages;
    DocumentRecorder documents;
    showHelpFrom({folder()}, own, true);
    QCOMPARE(documents.opened.size(), 1);
    QCOMPARE(documents.opened[0].target, own);
    QCOMPARE(messages.messages.size(), 1);
    QCOMPARE(messages.messages[0].text, QString("HTML-Hilfetext wurde an den Standard-Browser geschickt ..."));

    // A path that names no file falls back to the program folder.
    showHelpFrom({folder()}, dir.filePath("fehlt.htm"), false);
    QCOMPARE(documents.opened.size(), 2);
    QCOMPARE(documents.opened[1].target, folder() + "index.htm");
}

void TestOpenDocument::programFolderHelp()
{
    // The build puts the German help page beside the program, so the help button works out of the box.
    DocumentRecorder documents;
    MessageRecorder messages;
    ShowHelp({}, false);
    QCOMPARE(documents.opened.size(), 1);
    QCOMPARE(documents.opened[0].target, AppFolder() + "hilfe.htm");
    QVERIFY(messages.messages.isEmpty());
}

void TestOpenDocument::makerSite()
{
    DocumentRecorder documents;
    OpenMakerSite();
    QCOMPARE(documents.opened.size(), 1);
    QVERIFY(documents.opened[0].target.startsWith("www."));
    QVERIFY(!documents.opened[0].target.contains('/'));
    QCOMPARE(documents.opened[0].showMode, 3);
}

QTEST_GUILESS_MAIN(TestOpenDocument)
#include "tst_opendocument.moc"
