#include "animation.h"

#include <QTest>

class TestAnimation final : public QObject
{
    Q_OBJECT

private slots:
    void start_data();
    void start();
    void cycle();
    void tickInterval_data();
    void tickInterval();
};

void TestAnimation::start_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("random");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("offset");

    QTest::newRow("start of the cycle") << 960 << 0.0 << 480 << 0;
    QTest::newRow("middle") << 960 << 0.5 << 480 << 240;
    // 512 pixels give a period of 256, so that these halves are exact binary fractions.
    QTest::newRow("a half rounds to even, down") << 512 << 128.5 / 256 << 256 << 128;
    QTest::newRow("a half rounds to even, up") << 512 << 129.5 / 256 << 256 << 130;
    QTest::newRow("just below 1 reaches the period") << 960 << 0.9999 << 480 << 480;
    QTest::newRow("odd width: half rounds to even") << 961 << 0.0 << 480 << 0;
    QTest::newRow("odd width rounding up") << 963 << 0.0 << 482 << 0;
}

void TestAnimation::start()
{
    QFETCH(int, width);
    QFETCH(double, random);
    Animation animation;
    animation.start(width, random);
    QTEST(animation.animationPeriod(), "period");
    QTEST(animation.animationOffset(), "offset");
}

void TestAnimation::cycle()
{
    // From every starting point the left edge stays within -(period - 1) .. 0, moves right by one pixel per tick
    // except at the wrap, and is back after exactly one period of ticks.
    for (const double random : {0.0, 0.25, 0.9999}) {
        Animation animation;
        animation.start(960, random);
        const int first = animation.scrollAnimation();
        int previous = first;
        for (int tick = 1; tick < 480; ++tick) {
            const int left = animation.scrollAnimation();
            QVERIFY2(left >= -479 && left <= 0, qPrintable(QString::number(left)));
            QVERIFY(left == previous + 1 || (previous == 0 && left == -479));
            previous = left;
        }
        QCOMPARE(animation.scrollAnimation(), first);
    }
}

void TestAnimation::tickInterval_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("milliseconds");

    QTest::newRow("0 stands still") << 0 << 0;
    QTest::newRow("1") << 1 << 1;
    QTest::newRow("2") << 2 << 8;
    QTest::newRow("11, the start-up position") << 11 << 1331;
    QTest::newRow("13, the slowest") << 13 << 2197;
}

void TestAnimation::tickInterval()
{
    QFETCH(int, position);
    QTEST(Animation::tickInterval(position), "milliseconds");
}

QTEST_APPLESS_MAIN(TestAnimation)
#include "tst_animation.moc"
