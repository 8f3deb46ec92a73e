#include "geometry.h"
#include "paths.h"
#include "recorders.h"
#include "settings.h"
#include "version.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestSystem final : public QObject
{
    Q_OBJECT

private slots:
    void settingsRoundTrip();
    void settingsUnreadableStore();
    void addTrailingBackslash_data();
    void addTrailingBackslash();
    void appFolder();
    void fileExists_data();
    void fileExists();
    void versionText_data();
    void versionText();
    void packedVersion_data();
    void packedVersion();
    void osVersionFromRelease_data();
    void osVersionFromRelease();
    void centeredPosition_data();
    void centeredPosition();
    void centeredFramePosition_data();
    void centeredFramePosition();
};

void TestSystem::settingsRoundTrip()
{
    TemporarySettings store;
    QCOMPARE(LoadUserSetting("_SID"), QString());
    QCOMPARE(LoadUserSetting("_SID", "vorgabe"), QString("vorgabe"));

    SaveUserSetting("_SID", "5.0.222");
    QCOMPARE(LoadUserSetting("_SID"), QString("5.0.222"));
    SaveUserSetting("_SID", "5.0.223");
    QCOMPARE(LoadUserSetting("_SID"), QString("5.0.223"));

    // Numbers are kept as their decimal text.
    SaveUserSetting("Zahl", 42);
    QCOMPARE(LoadUserSetting("Zahl"), QString("42"));

    // The value lives under the program's section in a file of its own, so a later run finds it.
    QSettings file(store.file(), QSettings::IniFormat);
    QCOMPARE(file.value("Domfalke/_SID").toString(), QString("5.0.223"));
}

void TestSystem::settingsUnreadableStore()
{
    TemporarySettings store;
    // A folder where the store's file should be: nothing can be read or written, and nothing ends the program.
    QVERIFY(QDir().mkpath(store.file()));
    SaveUserSetting("_SID", "5.0.222");
    QCOMPARE(LoadUserSetting("_SID", "fehlt"), QString("fehlt"));
}

void TestSystem::addTrailingBackslash_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("folder") << "C:\\Programme\\Tool"
                            << "C:\\Programme\\Tool\\";
    QTest::newRow("drive root") << "C:\\"
                                << "C:\\";
    QTest::newRow("empty") << ""
                           << "\\";
}

void TestSystem::addTrailingBackslash()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(AddTrailingBackslash(path), expected);
}

void TestSystem::appFolder()
{
    const QString folder = AppFolder();
    QVERIFY(folder.endsWith(QDir::separator()));
    QVERIFY(!folder.endsWith(QString(QDir::separator()) + QDir::separator()));
    QVERIFY(QFileInfo(QCoreApplication::applicationFilePath()).dir() == QDir(folder));
    QCOMPARE(addTrailingSeparator("/"), QString("/"));
}

void TestSystem::fileExists_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("expected");
    QTest::newRow("plain file") << "plain.htm" << true;
    QTest::newRow("read-only file") << "readonly.htm" << true;
    QTest::newRow("hidden file") << ".hidden.htm" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("missing") << "missing.htm" << false;
    QTest::newRow("in a missing folder") << "nowhere/plain.htm" << false;
    QTest::newRow("star wildcard") << "pl*.htm" << true;
    QTest::newRow("question wildcard") << "plai?.htm" << true;
    QTest::newRow("wildcard matching only a folder") << "fold*" << false;
    QTest::newRow("wildcard matching only a hidden file") << ".hid*" << false;
    QTest::newRow("wildcard is case-sensitive") << "PLAIN.*" << false;
    QTest::newRow("wildcard in a missing folder") << "nowhere/*" << false;
    QTest::newRow("empty path") << "" << false;
}

void TestSystem::fileExists()
{
    QFETCH(QString, relative);
    QFETCH(bool, expected);

    QTemporaryDir dir;
    for (const char *name : {"plain.htm", "readonly.htm", ".hidden.htm"}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(dir.filePath("readonly.htm"), QFile::ReadOwner);
    QVERIFY(QDir(dir.path()).mkdir("folder"));

    const QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
    QCOMPARE(FileExists(path), expected);
}

void TestSystem::versionText_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short 222") << 257 << 222 << "5.0b";
    QTest::newRow("framed short 222") << 256 << 222 << " (V5.0b)";
    QTest::newRow("dotted 222") << 1 << 222 << "5.0.222";
    QTest::newRow("framed dotted 222") << 0 << 222 << " (V5.0.222)";
    QTest::newRow("other frame") << 2 << 222 << "";
    QTest::newRow("revision 99 has no letter") << 257 << 99 << "5.0";
    QTest::newRow("revision 100") << 257 << 100 << "5.0a";
    QTest::newRow("revision 149") << 257 << 149 << "5.0a";
    QTest::newRow("revision 150") << 257 << 150 << "5.0b";
    QTest::newRow("revision 250 rounds to even") << 257 << 250 << "5.0b";
    QTest::newRow("revision 251") << 257 << 251 << "5.0c";
    QTest::newRow("revision 350 rounds to even") << 257 << 350 << "5.0d";
}

void TestSystem::versionText()
{
    QFETCH(int, flags);
    QFETCH(int, revision);
    QFETCH(QString, expected);
    QCOMPARE(VersionText(flags, 5, 0, revision), expected);
    if (revision == 222)
        QCOMPARE(VersionText(flags), expected);
}

void TestSystem::packedVersion_data()
{
    QTest::addColumn<quint32>("major");
    QTest::addColumn<quint32>("minor");
    QTest::addColumn<quint32>("build");
    QTest::addColumn<quint32>("platformId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Windows XP") << 5u << 1u << 2600u << 2u << "5.1.2600";
    QTest::newRow("Windows 7 SP1") << 6u << 1u << 7601u << 2u << "6.1.7601";
    QTest::newRow("build 32768 keeps the minor") << 6u << 2u << 32768u << 2u << "6.2.32768";
    QTest::newRow("build above 16 bits is cut") << 10u << 0u << 0x10005u << 2u << "10.0.5";
    // The old family kept major and minor in the build field itself.
    QTest::newRow("Windows 98") << 4u << 10u << ((4u << 24) | (10u << 16) | 1998u) << 1u << "4.10.1998";
}

void TestSystem::packedVersion()
{
    QFETCH(quint32, major);
    QFETCH(quint32, minor);
    QFETCH(quint32, build);
    QFETCH(quint32, platformId);
    QFETCH(QString, expected);
    QCOMPARE(WindowsVersionText(PackedWindowsVersion({major, minor, build, platformId})), expected);
}

void TestSystem::osVersionFromRelease_data()
{
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Debian kernel") << "6.1.0-18-amd64"
                                   << "6.1.0";
    QTest::newRow("two numbers") << "5.15-generic"
                                 << "5.15.0";
    QTest::newRow("nothing numeric") << "unknown"
                                     << "0.0.0";
}

void TestSystem::osVersionFromRelease()
{
    QFETCH(QString, release);
    QFETCH(QString, expected);
    QCOMPARE(WindowsVersionText(PackedWindowsVersion(::osVersionFromRelease(release))), expected);
    QVERIFY(WindowsVersionText().count('.') == 2);
}

void TestSystem::centeredPosition_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("1024x768 screen") << QSize(1024 * 15, 768 * 15) << QSize(6000, 4000) << QPoint(4680, 3760);
    QTest::newRow("odd remainder dropped") << QSize(1001, 1001) << QSize(0, 0) << QPoint(500, 500);
    QTest::newRow("larger than the screen") << QSize(3000, 3000) << QSize(4001, 4001) << QPoint(-500, -500);
}

void TestSystem::centeredPosition()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    QFETCH(QPoint, expected);
    QCOMPARE(::centeredPosition(screen, window), expected);
}

void TestSystem::centeredFramePosition_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QPoint>("expected");
    // The main window's 550 x 367 client area in a frame with a title bar of 30 and borders of 4 pixels.
    QTest::newRow("framed window") << QRect(0, 0, 1024, 768) << QSize(558, 401) << QPoint(233, 183);
    QTest::newRow("the same unframed sits lower") << QRect(0, 0, 1024, 768) << QSize(550, 367) << QPoint(237, 200);
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QSize(558, 401) << QPoint(1920 + 361, 311);
    QTest::newRow("screen above the first")
        << QRect(0, -1080, 1920, 1080) << QSize(558, 401) << QPoint(681, -1080 + 339);
    QTest::newRow("larger than the screen") << QRect(0, 0, 640, 480) << QSize(700, 500) << QPoint(-30, -10);
}

void TestSystem::centeredFramePosition()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, frame);
    QFETCH(QPoint, expected);
    QCOMPARE(::centeredFramePosition(screen, frame), expected);
}

QTEST_GUILESS_MAIN(TestSystem)
#include "tst_system.moc"
