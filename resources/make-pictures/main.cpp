// Draws the program's pictures into a folder (normally resources/pictures) and its desktop icons into icons/ beside
// it (the sizes a desktop menu asks for, and the emblem as SVG):
//
//   cmake --build build --target make-pictures && build/bin/make-pictures resources/
//
// Everything is drawn with QPainter from numbers in this file, so the pictures can be redrawn and changed by anyone.
// The generator is deterministic: the same build draws the same pixels.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QTextStream>
#include <QtMath>

#include <cstdio>
#include <functional>

namespace {

// Sizes the program relies on.
constexpr int kIconSize = 32;
constexpr int kDesktopIconSizes[] = {32, 48, 64, 128, 256};
constexpr QSize kBannerSize(117, 29);
constexpr int kTileWidth = 480; // the animation picture is this tile twice, side by side
constexpr QSize kAnimationSize(2 * kTileWidth, 222);
constexpr QSize kAboutBannerSize(224, 1020);
constexpr int kCursorSize = 32;

// The about dialog squeezes its 224 x 1020 banner into a box of 61 x 409 pixels. Drawing in a space this much
// narrower and stretching it to the full width makes the banner look undistorted in the dialog.
constexpr qreal kAboutBannerStretch = (409.0 / 1020.0) / (61.0 / 224.0);

const QColor kNight(0x14, 0x2b, 0x4f);
const QColor kDeepBlue(0x1f, 0x4e, 0x8c);
const QColor kSkyBlue(0x6f, 0xa8, 0xdc);
const QColor kGold(0xf2, 0xc1, 0x4e);
const QColor kCream(0xfb, 0xf3, 0xdc);

// A falcon gliding overhead, seen from below: pointed, slightly swept wings and a narrow tail.
// Wingspan from x = -50 to 50, head at y = -22, tail at y = 29.
QPainterPath falconPath()
{
    QPainterPath path;
    path.moveTo(0, -22);
    path.cubicTo(3, -22, 5, -19, 5, -15);
    path.cubicTo(8, -13, 15, -15, 24, -12); // shoulder to wrist
    path.cubicTo(33, -8, 43, 1, 50, 12);    // wrist to the swept-back wing tip
    path.cubicTo(40, 6, 26, 8, 13, 8);      // trailing edge
    path.lineTo(6, 10);
    path.cubicTo(7, 16, 9, 22, 10, 27);       // right side of the fanned tail
    path.cubicTo(5, 29.5, -5, 29.5, -10, 27); // tail tip
    path.cubicTo(-9, 22, -7, 16, -6, 10);
    path.lineTo(-13, 8);
    path.cubicTo(-26, 8, -40, 6, -50, 12);
    path.cubicTo(-43, 1, -33, -8, -24, -12);
    path.cubicTo(-15, -15, -8, -13, -5, -15);
    path.cubicTo(-5, -19, -3, -22, 0, -22);
    path.closeSubpath();
    return path;
}

// The falcon scaled to the given wingspan and centred on a point.
QPainterPath falcon(QPointF centre, qreal wingspan)
{
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.scale(wingspan / 100.0, wingspan / 100.0);
    return transform.map(falconPath());
}

// The round emblem's parts for a disc of the given radius: a blue disc with a light rim and the falcon in gold.
struct EmblemParts
{
    QRadialGradient disc;
    qreal rimWidth;
    qreal discRadius; // to the middle of the rim
    QLinearGradient feathers;
    QPainterPath falcon;
};

EmblemParts emblemParts(QPointF centre, qreal radius)
{
    QRadialGradient disc(centre.x() - radius * 0.3, centre.y() - radius * 0.4, radius * 1.5);
    disc.setColorAt(0.0, kSkyBlue);
    disc.setColorAt(0.55, kDeepBlue);
    disc.setColorAt(1.0, kNight);
    QLinearGradient feathers(centre.x(), centre.y() - radius * 0.5, centre.x(), centre.y() + radius * 0.6);
    feathers.setColorAt(0.0, kCream);
    feathers.setColorAt(0.5, kGold);
    feathers.setColorAt(1.0, kGold.darker(125));
    return {disc, qMax(1.0, radius * 0.09), radius - radius * 0.045, feathers,
            falcon(centre + QPointF(0, radius * 0.06), radius * 1.62)};
}

void drawEmblem(QPainter &painter, QPointF centre, qreal radius)
{
    const EmblemParts emblem = emblemParts(centre, radius);
    painter.save();
    painter.setPen(QPen(kCream, emblem.rimWidth));
    painter.setBrush(emblem.disc);
    painter.drawEllipse(centre, emblem.discRadius, emblem.discRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(emblem.feathers);
    painter.drawPath(emblem.falcon);
    painter.restore();
}

// Sums of sines whose periods divide the tile width, so every ridge joins itself across the tile's edges.
struct Wave
{
    int cycles; // whole periods across the tile
    qreal amplitude;
    qreal phase;
};

qreal ridge(qreal x, qreal base, std::initializer_list<Wave> waves)
{
    qreal y = base;
    for (const Wave &wave : waves)
        y += wave.amplitude * qSin(2 * M_PI * wave.cycles * x / kTileWidth + wave.phase);
    return y;
}

QPainterPath ridgeArea(const std::function<qreal(qreal)> &ridge, qreal bottom)
{
    QPainterPath path;
    path.moveTo(-2, bottom);
    for (int x = -2; x <= kTileWidth + 2; ++x)
        path.lineTo(x, ridge(x));
    path.lineTo(kTileWidth + 2, bottom);
    path.closeSubpath();
    return path;
}

// Draws something three times, shifted by a tile width either way, so whatever crosses an edge of the tile
// comes in again at the other edge.
void drawWrapped(QPainter &painter, const std::function<void()> &draw)
{
    for (int shift : {-kTileWidth, 0, kTileWidth}) {
        painter.save();
        painter.translate(shift, 0);
        draw();
        painter.restore();
    }
}

void drawPine(QPainter &painter, QPointF foot, qreal height, const QColor &colour)
{
    QPainterPath tree;
    const qreal w = height * 0.36;
    tree.moveTo(foot.x(), foot.y() - height);
    tree.lineTo(foot.x() + w * 0.35, foot.y() - height * 0.62);
    tree.lineTo(foot.x() + w * 0.22, foot.y() - height * 0.62);
    tree.lineTo(foot.x() + w * 0.5, foot.y() - height * 0.2);
    tree.lineTo(foot.x() - w * 0.5, foot.y() - height * 0.2);
    tree.lineTo(foot.x() - w * 0.22, foot.y() - height * 0.62);
    tree.lineTo(foot.x() - w * 0.35, foot.y() - height * 0.62);
    tree.closeSubpath();
    painter.fillPath(tree, colour);
    painter.fillRect(QRectF(foot.x() - 0.8, foot.y() - height * 0.22, 1.6, height * 0.22), colour);
}

// A calm lake between hills at dawn; one tile, seamless across its left and right edges.
QImage landscapeTile()
{
    const int height = kAnimationSize.height();
    constexpr qreal horizon = 150; // the lake's far shore
    QImage tile(kTileWidth, height, QImage::Format_RGB32);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, horizon);
    sky.setColorAt(0.0, QColor(0x3b, 0x5f, 0x95));
    sky.setColorAt(0.45, QColor(0x8d, 0xb3, 0xd9));
    sky.setColorAt(0.8, QColor(0xf3, 0xd9, 0xc0));
    sky.setColorAt(1.0, QColor(0xfb, 0xe3, 0xb5));
    painter.fillRect(QRectF(0, 0, kTileWidth, horizon + 1), sky);

    // The low sun and its glow.
    const QPointF sun(318, 112);
    QRadialGradient glow(sun, 90);
    glow.setColorAt(0.0, QColor(255, 240, 200, 200));
    glow.setColorAt(0.25, QColor(255, 225, 170, 90));
    glow.setColorAt(1.0, QColor(255, 220, 160, 0));
    painter.fillRect(QRectF(sun.x() - 90, sun.y() - 90, 180, 180), glow);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xf4, 0xd6));
    painter.drawEllipse(sun, 13, 13);

    // Thin drifting clouds.
    const struct
    {
        qreal x, y, w, h;
        int alpha;
    } clouds[] = {
        {40, 38, 120, 9, 120}, {95, 30, 70, 7, 90},    {250, 58, 150, 8, 110},
        {300, 50, 80, 6, 80},  {420, 22, 110, 8, 100}, {455, 16, 60, 5, 70},
    };
    drawWrapped(painter, [&] {
        for (const auto &c : clouds) {
            QRadialGradient puff(QPointF(c.x, c.y), c.w / 2);
            puff.setColorAt(0.0, QColor(255, 250, 245, c.alpha));
            puff.setColorAt(1.0, QColor(255, 250, 245, 0));
            painter.save();
            painter.translate(c.x, c.y);
            painter.scale(1.0, c.h / c.w * 2);
            painter.translate(-c.x, -c.y);
            painter.setBrush(puff);
            painter.drawEllipse(QPointF(c.x, c.y), c.w / 2, c.w / 2);
            painter.restore();
        }
    });

    // Three ranges of hills, the far ones hazy.
    const auto far = [](qreal x) { return ridge(x, 104, {{2, 9, 0.4}, {3, 6, 2.1}, {7, 2.5, 0.9}, {13, 1.2, 4}}); };
    const auto middle = [](qreal x) { return ridge(x, 128, {{1, 7, 1.3}, {4, 5, 0.2}, {9, 2, 3.3}}); };
    const auto near = [](qreal x) { return ridge(x, 143, {{2, 4, 3.0}, {5, 3, 1.1}, {11, 1.2, 0.5}}); };
    QLinearGradient farColour(0, 85, 0, horizon);
    farColour.setColorAt(0.0, QColor(0x9a, 0xa9, 0xc4));
    farColour.setColorAt(1.0, QColor(0xb7, 0xbf, 0xcd));
    painter.fillPath(ridgeArea(far, horizon + 1), farColour);
    QLinearGradient middleColour(0, 115, 0, horizon);
    middleColour.setColorAt(0.0, QColor(0x6f, 0x87, 0x95));
    middleColour.setColorAt(1.0, QColor(0x86, 0x98, 0x9f));
    painter.fillPath(ridgeArea(middle, horizon + 1), middleColour);
    const QColor forest(0x3e, 0x5a, 0x4c);
    painter.fillPath(ridgeArea(near, horizon + 1), forest);
    // Pines on the near hills; each stands on the ridge where it grows.
    const qreal pines[] = {18, 26, 31, 77, 84, 150, 158, 163, 171, 240, 247, 392, 398, 405, 412, 440, 466, 474};
    drawWrapped(painter, [&] {
        for (qreal x : pines)
            drawPine(painter, QPointF(x, near(x) + 2), 9 + 4 * qAbs(qSin(x)), forest.darker(115));
    });

    // The falcon, far off in the sky.
    drawWrapped(painter, [&] { painter.fillPath(falcon(QPointF(132, 52), 26), QColor(0x2a, 0x34, 0x48)); });

    // The lake mirrors everything above the shore, a little darker and bluer.
    const QImage above = tile.copy(0, int(horizon) - (height - int(horizon)), kTileWidth, height - int(horizon));
    painter.drawImage(QPointF(0, horizon), above.mirrored(false, true));
    QLinearGradient water(0, horizon, 0, height);
    water.setColorAt(0.0, QColor(0x30, 0x55, 0x80, 90));
    water.setColorAt(1.0, QColor(0x1c, 0x36, 0x5a, 190));
    painter.fillRect(QRectF(0, horizon, kTileWidth, height - horizon), water);
    // Ripples: short light strokes, sparse near the shore and longer closer to the viewer.
    painter.setBrush(Qt::NoBrush);
    drawWrapped(painter, [&] {
        for (int i = 0; i < 46; ++i) {
            const qreal y = horizon + 3 + qPow(i / 46.0, 1.6) * (height - horizon - 6);
            const qreal x = std::fmod(i * 173.0 + 37, kTileWidth);
            const qreal length = 6 + (y - horizon) * 0.35;
            const bool sunPath = qAbs(x - sun.x()) < 40;
            painter.setPen(QPen(QColor(255, 245, 220, sunPath ? 150 : 70), 1.0));
            painter.drawLine(QPointF(x - length / 2, y), QPointF(x + length / 2, y));
        }
    });
    // A thin bright line where the water meets the shore.
    painter.fillRect(QRectF(0, horizon, kTileWidth, 1), QColor(255, 240, 215, 60));
    return tile;
}

QImage animationPicture()
{
    const QImage tile = landscapeTile();
    QImage picture(kAnimationSize, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.drawImage(0, 0, tile);
    painter.drawImage(kTileWidth, 0, tile);
    return picture;
}

// The emblem filling a square icon; at 32 pixels it is the window's icon.
QImage appIcon(int size)
{
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    drawEmblem(painter, QPointF(size / 2.0, size / 2.0), size * (15.8 / 32));
    return icon;
}

QString svgNumber(qreal value)
{
    return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

QString svgColour(const QColor &colour)
{
    return colour.name(QColor::HexRgb);
}

QString svgStops(const QGradientStops &stops)
{
    QString text;
    for (const QGradientStop &stop : stops)
        text += QStringLiteral("      <stop offset=\"%1\" stop-color=\"%2\"/>\n")
                    .arg(svgNumber(stop.first), svgColour(stop.second));
    return text;
}

QString svgPathData(const QPainterPath &path)
{
    QStringList commands;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        const QString point = svgNumber(e.x) + QLatin1Char(',') + svgNumber(e.y);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            commands << QStringLiteral("M") + point;
            break;
        case QPainterPath::LineToElement:
            commands << QStringLiteral("L") + point;
            break;
        case QPainterPath::CurveToElement:
            commands << QStringLiteral("C") + point;
            break;
        case QPainterPath::CurveToDataElement:
            commands << point;
            break;
        }
    }
    return commands.join(QLatin1Char(' ')) + QStringLiteral(" Z");
}

// The emblem as a scalable icon, drawn from the same parts as the pictures.
QString appIconSvg()
{
    constexpr int size = 256;
    const QPointF centre(size / 2.0, size / 2.0);
    const EmblemParts emblem = emblemParts(centre, size * (15.8 / 32));
    const QRadialGradient &disc = emblem.disc;
    const QLinearGradient &feathers = emblem.feathers;
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
               "  <defs>\n"
               "    <radialGradient id=\"disc\" gradientUnits=\"userSpaceOnUse\" cx=\"%2\" cy=\"%3\" r=\"%4\">\n"
               "%5"
               "    </radialGradient>\n"
               "    <linearGradient id=\"feathers\" gradientUnits=\"userSpaceOnUse\" x1=\"%6\" y1=\"%7\" "
               "x2=\"%8\" y2=\"%9\">\n"
               "%10"
               "    </linearGradient>\n"
               "  </defs>\n"
               "  <circle cx=\"%11\" cy=\"%11\" r=\"%12\" fill=\"url(#disc)\" stroke=\"%13\" "
               "stroke-width=\"%14\"/>\n"
               "  <path fill=\"url(#feathers)\" d=\"%15\"/>\n"
               "</svg>\n")
        .arg(QString::number(size), svgNumber(disc.center().x()), svgNumber(disc.center().y()),
             svgNumber(disc.radius()), svgStops(disc.stops()), svgNumber(feathers.start().x()),
             svgNumber(feathers.start().y()), svgNumber(feathers.finalStop().x()), svgNumber(feathers.finalStop().y()))
        .arg(svgStops(feathers.stops()), svgNumber(centre.x()), svgNumber(emblem.discRadius), svgColour(kCream),
             svgNumber(emblem.rimWidth), svgPathData(emblem.falcon));
}

QFont brandFont(qreal pixelSize, int weight)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(QFont::Weight(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// The main window's banner: the emblem and the maker's name.
QImage mainBanner()
{
    QImage banner(kBannerSize, QImage::Format_RGB32);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient back(0, 0, 0, kBannerSize.height());
    back.setColorAt(0.0, kDeepBlue);
    back.setColorAt(1.0, kNight);
    painter.fillRect(banner.rect(), back);
    painter.fillRect(QRectF(0, kBannerSize.height() - 2, kBannerSize.width(), 2), kGold);

    drawEmblem(painter, QPointF(14, 13.5), 11.5);

    painter.setPen(kCream);
    painter.setFont(brandFont(13, QFont::Bold));
    painter.drawText(QRectF(29, 1, 88, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quarkwerk"));
    painter.setPen(kGold);
    painter.setFont(brandFont(8.5, QFont::Normal));
    painter.drawText(QRectF(30, 15, 88, 11), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("S O F T W A R E"));
    return banner;
}

// The about dialog's tall banner: night sky into dawn, the emblem, the product's name read bottom to top, and the
// maker's name above a strip of hills.
QImage aboutBanner()
{
    const QSize size = kAboutBannerSize;
    QImage banner(size, QImage::Format_RGB32);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(kAboutBannerStretch, 1.0);
    const qreal width = size.width() / kAboutBannerStretch;
    const qreal height = size.height();

    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, kNight);
    sky.setColorAt(0.55, kDeepBlue);
    sky.setColorAt(0.82, QColor(0x7f, 0xa7, 0xcf));
    sky.setColorAt(0.93, QColor(0xf0, 0xcf, 0xa8));
    sky.setColorAt(1.0, QColor(0xf6, 0xdf, 0xb4));
    painter.fillRect(QRectF(0, 0, width, height), sky);

    // A few stars in the dark upper part.
    painter.setPen(Qt::NoPen);
    const struct
    {
        qreal x, y, r;
    } stars[] = {{20, 205, 1.6}, {120, 250, 1.2}, {60, 300, 1.0}, {135, 360, 1.5}, {28, 420, 1.1}, {100, 470, 0.9},
                 {12, 540, 1.3}, {140, 585, 1.0}, {18, 30, 1.2},  {138, 40, 1.4},  {132, 170, 1.0}};
    for (const auto &star : stars) {
        painter.setBrush(QColor(255, 255, 240, 200));
        painter.drawEllipse(QPointF(star.x, star.y), star.r * 1.6, star.r * 1.6);
    }

    drawEmblem(painter, QPointF(width / 2, 100), 62);

    // "Domfalke" along the banner, read from bottom to top.
    painter.save();
    painter.translate(width / 2, 560);
    painter.rotate(-90);
    painter.setFont(brandFont(76, QFont::Bold));
    painter.setPen(QColor(0, 0, 0, 90));
    painter.drawText(QRectF(-300 + 3, -50 + 3, 600, 100), Qt::AlignCenter, QStringLiteral("Domfalke"));
    painter.setPen(kCream);
    painter.drawText(QRectF(-300, -50, 600, 100), Qt::AlignCenter, QStringLiteral("Domfalke"));
    painter.restore();

    painter.fillRect(QRectF(width / 2 - 30, 842, 60, 3), kGold);

    // Hills at the foot of the banner.
    QPainterPath hills;
    hills.moveTo(0, height);
    hills.lineTo(0, 968);
    hills.cubicTo(30, 950, 60, 958, 85, 972);
    hills.cubicTo(105, 960, 130, 952, width, 962);
    hills.lineTo(width, height);
    hills.closeSubpath();
    painter.fillPath(hills, QColor(0x3e, 0x5a, 0x4c));

    painter.setFont(brandFont(22, QFont::Bold));
    painter.setPen(kNight);
    painter.drawText(QRectF(0, 868, width, 30), Qt::AlignCenter, QStringLiteral("Quarkwerk"));
    QFont small = brandFont(13, QFont::DemiBold);
    small.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    painter.setFont(small);
    painter.setPen(kDeepBlue);
    painter.drawText(QRectF(0, 898, width, 20), Qt::AlignCenter, QStringLiteral("SOFTWARE"));
    return banner;
}

// A pointing hand in black and white, drawn without smoothing so it keeps to two colours. The tip of the index
// finger, the hot spot, is at (10, 1).
QImage handCursor()
{
    QImage cursor(kCursorSize, kCursorSize, QImage::Format_ARGB32);
    cursor.fill(Qt::transparent);
    const auto rounded = [](QRectF box, qreal radius) {
        QPainterPath part;
        part.addRoundedRect(box, radius, radius);
        return part;
    };
    QPainterPath thumb;
    thumb.moveTo(9, 15);
    thumb.lineTo(5, 12.5);
    thumb.cubicTo(3, 11.5, 2, 13.5, 3, 15);
    thumb.lineTo(8.5, 22);
    thumb.closeSubpath();
    QPainterPath cuff;
    cuff.addRect(QRectF(10, 24, 11, 5));
    const QPainterPath hand = rounded(QRectF(8, 1, 5, 15), 2.5)                  // index finger
                                  .united(rounded(QRectF(12, 8, 4.5, 9), 2.2))   // middle finger
                                  .united(rounded(QRectF(15.5, 9, 4.5, 9), 2.2)) // ring finger
                                  .united(rounded(QRectF(19, 10, 4, 9), 2))      // little finger
                                  .united(rounded(QRectF(8, 13, 15, 12), 3))     // palm
                                  .united(thumb)
                                  .united(cuff);

    QPainter painter(&cursor);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1.0));
    painter.setBrush(Qt::white);
    painter.translate(0.5, 0.5);
    painter.drawPath(hand);
    // Creases between the folded fingers and the cuff's seam.
    painter.drawLine(QPointF(12, 13), QPointF(12, 16));
    painter.drawLine(QPointF(15.5, 13), QPointF(15.5, 16));
    painter.drawLine(QPointF(19, 13), QPointF(19, 16));
    painter.drawLine(QPointF(10, 24), QPointF(21, 24));
    return cursor;
}

bool save(const QImage &image, const QDir &folder, const QString &name, const char *format, int quality = -1)
{
    const QString path = folder.filePath(name);
    if (!image.save(path, format, quality)) {
        std::fprintf(stderr, "make-pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
    return true;
}

bool saveText(const QString &text, const QDir &folder, const QString &name)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.flush()) {
        std::fprintf(stderr, "make-pictures: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Drawing needs fonts but no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-pictures RESOURCES-FOLDER\n"
                             "Draws the pictures into RESOURCES-FOLDER/pictures and the desktop icons into\n"
                             "RESOURCES-FOLDER/icons.\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir icons(folder);
    if (!folder.mkpath(QStringLiteral("pictures")) || !folder.cd(QStringLiteral("pictures")) ||
        !icons.mkpath(QStringLiteral("icons")) || !icons.cd(QStringLiteral("icons"))) {
        std::fprintf(stderr, "make-pictures: cannot use %s\n", argv[1]);
        return 1;
    }
    bool ok = save(appIcon(kIconSize), folder, QStringLiteral("windowicon.png"), "png") &&
              save(mainBanner(), folder, QStringLiteral("banner.png"), "png") &&
              save(animationPicture(), folder, QStringLiteral("landscape.png"), "png") &&
              save(aboutBanner(), folder, QStringLiteral("aboutbanner.jpg"), "jpeg", 92) &&
              save(handCursor(), folder, QStringLiteral("handcursor.png"), "png");
    for (int size : kDesktopIconSizes)
        ok = ok && save(appIcon(size), icons, QStringLiteral("domfalke-%1.png").arg(size), "png");
    ok = ok && saveText(appIconSvg(), icons, QStringLiteral("domfalke.svg"));
    return ok ? 0 : 1;
}
