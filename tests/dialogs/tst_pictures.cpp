#include "pictures.h"

#include <QImage>
#include <QImageReader>
#include <QTest>

class TestPictures final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerPictures(); }

    void sizeAndFormat_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");

        QTest::newRow("window icon") << kWindowIconPath << QSize(32, 32) << QByteArray("png");
        QTest::newRow("banner") << kBannerPath << QSize(117, 29) << QByteArray("png");
        QTest::newRow("animation") << kAnimationPicturePath << QSize(960, 222) << QByteArray("png");
        QTest::newRow("about banner") << kAboutBannerPath << QSize(224, 1020) << QByteArray("jpeg");
        QTest::newRow("cursor") << kMakerSiteCursorPath << QSize(32, 32) << QByteArray("png");
    }

    void sizeAndFormat()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QImageReader reader(path);
        QCOMPARE(reader.format(), format);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), size);
    }

    // The animation scrolls by wrapping around: the right half is the left half again, and the picture's last
    // column must join its first one as smoothly as any two neighbouring columns inside it.
    void animationWrapsSeamlessly()
    {
        const QImage picture = animationPicture().toImage().convertToFormat(QImage::Format_RGB32);
        const int half = picture.width() / 2;
        QCOMPARE(picture.copy(half, 0, half, picture.height()), picture.copy(0, 0, half, picture.height()));

        const auto columnStep = [&](int left, int right) {
            qint64 sum = 0;
            for (int y = 0; y < picture.height(); ++y) {
                const QRgb a = picture.pixel(left, y);
                const QRgb b = picture.pixel(right, y);
                sum += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            }
            return sum;
        };
        qint64 largestInside = 0;
        for (int x = 0; x + 1 < half; ++x)
            largestInside = qMax(largestInside, columnStep(x, x + 1));
        QVERIFY2(
            columnStep(half - 1, 0) <= largestInside,
            qPrintable(QStringLiteral("seam %1, inside at most %2").arg(columnStep(half - 1, 0)).arg(largestInside)));
    }

    // A two-colour cursor: every pixel black, white or transparent, and the hot spot on the picture.
    void cursorHasTwoColours()
    {
        const QImage cursor = QImage(kMakerSiteCursorPath).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < cursor.height(); ++y) {
            for (int x = 0; x < cursor.width(); ++x) {
                const QRgb pixel = cursor.pixel(x, y);
                const bool allowed = qAlpha(pixel) == 0 || pixel == qRgb(0, 0, 0) || pixel == qRgb(255, 255, 255);
                QVERIFY2(allowed, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
        QVERIFY(qAlpha(cursor.pixel(kMakerSiteCursorHotSpot)) != 0);
        QCOMPARE(makerSiteCursor().hotSpot(), kMakerSiteCursorHotSpot);
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
