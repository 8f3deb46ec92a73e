#include "geometry.h"
#include "recorders.h"
#include "settings.h"
#include "startinfodialog.h"
#include "startinfodialogmodule.h"
#include "textfit.h"
#include "texts.h"
#include "version.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>

namespace {
// How the test answers the notice once it is open.
enum class Answer
{
    Ok,
    OkTicked,
    EnterTicked,
    EscapeThenOkTicked,
    CloseTicked
};

// What the test saw while the notice was open.
struct Seen
{
    bool shown = false;
    QString title;
    QString noticeText;
    QString labelText;
    bool tickedAtStart = true;
    bool okHasFocus = false;
    bool openAfterEscape = false;
    bool centred = false;
};

// Runs ShowFirstRunNotice and answers the notice from inside its modal loop. The checks happen after the call,
// so a failing check can never leave the dialog open.
Seen showAndAnswer(const QString &text, Answer answer)
{
    Seen seen;
    QTimer answering;
    answering.setSingleShot(true);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<StartInfoDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen.shown = true;
        seen.title = dialog->windowTitle();
        seen.noticeText = dialog->noticeText();
        seen.labelText = dialog->findChild<QLabel *>(QStringLiteral("InfoLbl"))->text();
        auto *tick = dialog->findChild<QCheckBox *>(QStringLiteral("NeverShowAgainChk"));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("OKButton"));
        seen.tickedAtStart = tick->isChecked();
        seen.okHasFocus = dialog->focusWidget() == ok;
        // By its outer frame (offscreen windows have a frame of two pixels).
        const QRect frame = dialog->frameGeometry();
        seen.centred = frame.size() != dialog->size() &&
                       frame.topLeft() == centeredFramePosition(dialog->screen()->geometry(), frame.size());
        if (answer != Answer::Ok)
            tick->setChecked(true);
        switch (answer) {
        case Answer::Ok:
        case Answer::OkTicked:
            ok->click();
            break;
        case Answer::EnterTicked:
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
            break;
        case Answer::EscapeThenOkTicked:
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
            seen.openAfterEscape = dialog->isVisible();
            ok->click();
            break;
        case Answer::CloseTicked:
            dialog->close(); // what the title bar's close button does
            break;
        }
        if (dialog->isVisible()) // a broken answer must not hang the test
            dialog->reject();
    });
    answering.start(0);
    ShowFirstRunNotice(text);
    return seen;
}

// The stored "_SID", or a null text when there is none.
QString storedSid()
{
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quarkwerk Software"),
                    QStringLiteral("Domfalke"));
    const QVariant value = store.value(QStringLiteral("Domfalke/_SID"));
    return value.isValid() ? value.toString() : QString();
}
} // namespace

Q_DECLARE_METATYPE(Answer)

class TestStartInfoDialog final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The notice is the only window here; closing it must not end the test's application.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void noticeText()
    {
        const QString text = ExpandText(kFirstRunNoticeTemplate, {QStringLiteral("Domfalke")});
        const QStringList paragraphs = text.split(QStringLiteral("\r\r"));
        QCOMPARE(paragraphs.size(), 3);
        QCOMPARE(text.count(QLatin1Char('\r')), 4);
        QVERIFY(!text.contains(QLatin1Char('\\')));
        QVERIFY(!text.contains(QLatin1Char('\n')));
        QVERIFY(!text.contains(QLatin1Char('%')));
        QVERIFY(paragraphs[0].startsWith(
            QStringLiteral("Domfalke prüft jeden Namen zuerst über das DNS (Domain Name System): Ist eine Domain")));
        QVERIFY(paragraphs[0].endsWith(QStringLiteral("zwar registriert, aber nicht konnektiert.")));
        QVERIFY(
            paragraphs[1].startsWith(QStringLiteral("Daher fragt das Tool nach der Suche für die ersten 100 freien")));
        QVERIFY(paragraphs[1].contains(QStringLiteral("Ein grünes Häkchen heißt: laut Registry frei.")));
        QVERIFY(paragraphs[1].endsWith(QStringLiteral("der Tooltip nennt den Grund.")));
        QVERIFY(paragraphs[2].startsWith(
            QStringLiteral("Sehen Sie Namen ohne grünes Häkchen also als eine GROBsortierung an")));
        QVERIFY(
            paragraphs[2].endsWith(QStringLiteral("zu einer UNVERBINDLICHEN 2. Prüfung zu dessen Web-Site führt.")));
    }

    // The fixed layout holds the whole notice and every caption with the font the dialog ends up with.
    void nothingCutOff()
    {
        StartInfoDialog dialog;
        dialog.setNoticeText(ExpandText(kFirstRunNoticeTemplate, {QStringLiteral("Domfalke")}));
        const auto *label = dialog.findChild<QLabel *>(QStringLiteral("InfoLbl"));
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        const auto *tick = dialog.findChild<QCheckBox *>(QStringLiteral("NeverShowAgainChk"));
        QVERIFY(tick->sizeHint().width() <= tick->width());
        const auto *frame = dialog.findChild<QGroupBox *>(QStringLiteral("Frame1"));
        QVERIFY(label->geometry().bottom() < frame->height());
        QVERIFY(frame->geometry().right() < dialog.width());
        QCOMPARE(dialog.size(), QSize(494, 291));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("OKButton"))->geometry(), QRect(364, 260, 121, 25));
    }

    void showFirstRunNotice_data()
    {
        QTest::addColumn<QString>("stored"); // a null text: nothing stored yet
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("storedAfter");

        const QString current = QStringLiteral("5.0.222");
        QTest::newRow("first start, OK unticked") << QString() << Answer::Ok << true << QString();
        QTest::newRow("first start, OK ticked") << QString() << Answer::OkTicked << true << current;
        QTest::newRow("Enter presses OK") << QString() << Answer::EnterTicked << true << current;
        QTest::newRow("Escape does nothing") << QString() << Answer::EscapeThenOkTicked << true << current;
        QTest::newRow("close button stores nothing") << QString() << Answer::CloseTicked << true << QString();
        QTest::newRow("switched off for this version") << current << Answer::OkTicked << false << current;
        QTest::newRow("switched off for another version")
            << QStringLiteral("4.9.100") << Answer::OkTicked << true << current;
        QTest::newRow("another version, OK unticked")
            << QStringLiteral("4.9.100") << Answer::Ok << true << QStringLiteral("4.9.100");
        QTest::newRow("compared exactly")
            << QStringLiteral("5.0.222 ") << Answer::Ok << true << QStringLiteral("5.0.222 ");
    }

    void showFirstRunNotice()
    {
        QFETCH(QString, stored);
        QFETCH(Answer, answer);
        QFETCH(bool, shown);
        QFETCH(QString, storedAfter);
        QCOMPARE(VersionText(1), QStringLiteral("5.0.222"));

        TemporarySettings settings;
        if (!stored.isNull())
            SaveUserSetting(QStringLiteral("_SID"), stored);
        const QString text = QStringLiteral("Erster Absatz\r\rZweiter Absatz mit %1");

        const Seen seen = showAndAnswer(text, answer);
        QCOMPARE(seen.shown, shown);
        if (shown) {
            QCOMPARE(seen.title, QStringLiteral("Domfalke"));
            QCOMPARE(seen.noticeText, text);
            QCOMPARE(seen.labelText, QStringLiteral("Erster Absatz\n\nZweiter Absatz mit %1"));
            QVERIFY(!seen.tickedAtStart);
            QVERIFY(seen.okHasFocus);
            QVERIFY(seen.centred);
        }
        if (answer == Answer::EscapeThenOkTicked)
            QVERIFY(seen.openAfterEscape);
        QCOMPARE(storedSid(), storedAfter);

        // The next start shows the notice unless it is now switched off for this version.
        const Seen next = showAndAnswer(text, Answer::Ok);
        QCOMPARE(next.shown, storedAfter != QStringLiteral("5.0.222"));
    }
};

QTEST_MAIN(TestStartInfoDialog)
#include "tst_startinfodialog.moc"
