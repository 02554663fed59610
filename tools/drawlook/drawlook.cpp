// zorvo-drawlook: draws the shell's built-in look pictures.
//
//   zorvo-drawlook <folder>
//
// Writes <name>.png for every built-in picture into the folder. The frame
// lines are solid 3-pixel bands, so a line stretched to any length joins its
// neighbours and the corners without a seam. The strip pieces share one column
// profile, so they stack in any order and stretch vertically. NoImage is the
// empty picture and gets no file.

#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The palette of the theme.
const QColor White(0xFF, 0xFF, 0xFF);
const QColor Band(0xB4, 0xC1, 0xD1); // frame lines and strip borders
const QColor StripFill(0xE8, 0xED, 0xF3); // inside of the strips
const QColor Ink(0x50, 0x62, 0x7B); // icons, passive
const QColor InkActive(0x27, 0x3D, 0x5A); // icons, active
const QColor Chip(0xE1, 0xE8, 0xF1); // hover highlight on white
const QColor Accent(0x4A, 0x6A, 0x91); // emblem blue
const QColor AccentDark(0x34, 0x50, 0x74);
const QColor Title(0x2C, 0x41, 0x5C); // headings
const QColor Paper(0xFB, 0xFC, 0xFD);
const QColor PaperEdge(0x8C, 0x9D, 0xB4);
const QColor TextLine(0xC9, 0xD2, 0xDE);
const QColor Ribbon(0xC2, 0x9A, 0x4E);
const QColor CloseInk(0xA8, 0x3A, 0x3A);
const QColor CloseChip(0xF6, 0xE2, 0xE2);

constexpr int BandWidth = 3;
constexpr int StripWidth = 26;

QImage canvas(int w, int h, const QColor &background = White)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

void fillRect(QImage &image, int x, int y, int w, int h, const QColor &c)
{
    for (int yy = y; yy < y + h; ++yy) {
        for (int xx = x; xx < x + w; ++xx) {
            if (image.rect().contains(xx, yy)) {
                image.setPixelColor(xx, yy, c);
            }
        }
    }
}

QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A pixel icon: 'X' is full ink, '+' half ink over what lies below, any
// other character leaves the pixel alone.
using Glyph = std::vector<std::string>;

void drawGlyph(QImage &image, const Glyph &glyph, int x0, int y0, const QColor &ink)
{
    for (int row = 0; row < int(glyph.size()); ++row) {
        for (int col = 0; col < int(glyph[std::size_t(row)].size()); ++col) {
            const char c = glyph[std::size_t(row)][std::size_t(col)];
            const int x = x0 + col;
            const int y = y0 + row;
            if (!image.rect().contains(x, y)) {
                continue;
            }
            if (c == 'X') {
                image.setPixelColor(x, y, ink);
            } else if (c == '+') {
                image.setPixelColor(x, y, mix(image.pixelColor(x, y), ink, 0.45));
            }
        }
    }
}

// Places a glyph centred in the picture; odd remainders go to the right and
// to the bottom.
void drawGlyphCentred(QImage &image, const Glyph &glyph, const QColor &ink, int dy = 0)
{
    const int gw = int(glyph.front().size());
    const int gh = int(glyph.size());
    drawGlyph(image, glyph, (image.width() - gw) / 2, (image.height() - gh) / 2 + dy, ink);
}

QFont font(const QString &family, qreal pixelSize, int weight = QFont::Normal)
{
    QFont f(family);
    f.setPixelSize(int(pixelSize));
    f.setWeight(QFont::Weight(weight));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// --- Frame ---------------------------------------------------------------

QImage horizontalLine()
{
    return canvas(52, 3, Band);
}

QImage verticalLine()
{
    return canvas(3, 43, Band);
}

// A rounded corner of the frame band, drawn as the left-top corner of a w x h
// picture and then mirrored into place. The band runs along the picture's
// outer edges, where it meets the lines.
QImage corner(int w, int h, bool right, bool down)
{
    QImage image = canvas(w, h);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal radius = 11;
        QPainterPath outer;
        outer.addRoundedRect(QRectF(0, 0, w + 40, h + 40), radius, radius);
        QPainterPath inner;
        inner.addRoundedRect(QRectF(BandWidth, BandWidth, w + 40, h + 40), radius - BandWidth, radius - BandWidth);
        p.fillPath(outer.subtracted(inner), Band);
    }
    return image.mirrored(right, down);
}

// --- Strips --------------------------------------------------------------

// One row of a strip: two white columns, the left border, the inside and the
// right border. Every strip piece and the strip buttons agree with it.
void stripRow(QImage &image, int y)
{
    for (int x = 0; x < StripWidth; ++x) {
        QColor c = StripFill;
        if (x < 2) {
            c = White;
        } else if (x == 2 || x == StripWidth - 1) {
            c = Band;
        }
        image.setPixelColor(x, y, c);
    }
}

QImage stripBody(int h)
{
    QImage image = canvas(StripWidth, h);
    for (int y = 0; y < h; ++y) {
        stripRow(image, y);
    }
    return image;
}

// The strip's upper piece: the frame band comes in from the left and turns
// down into the strip's right border with a rounded corner.
QImage stripTop()
{
    QImage image = stripBody(18);
    fillRect(image, 0, 0, StripWidth, BandWidth, Band);
    const QRect cornerArea(StripWidth - 10, 0, 10, 10);
    fillRect(image, cornerArea.x(), cornerArea.y(), cornerArea.width(), cornerArea.height(), White);
    QPainter p(&image);
    p.setClipRect(cornerArea);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal radius = 7;
    QPainterPath outer;
    outer.addRoundedRect(QRectF(-20, 0, StripWidth + 20, 60), radius, radius);
    p.fillPath(outer, Band);
    QPainterPath inner;
    inner.addRoundedRect(QRectF(-20, BandWidth, StripWidth - 1 + 20, 60), radius - 2, radius - 2);
    p.fillPath(inner, StripFill);
    p.end();
    // A small fillet where the band meets the left border.
    image.setPixelColor(3, 3, mix(StripFill, Band, 0.55));
    return image;
}

QImage stripDown()
{
    return stripTop().mirrored(false, true);
}

QImage stripFiller()
{
    return stripBody(4);
}

// The tree strip's contents piece: the word written downwards along the strip.
QImage stripContents()
{
    QImage image = stripBody(158);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    const QString word = QStringLiteral("Содержание");
    const QFont f = font(QStringLiteral("DejaVu Sans"), 12);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const qreal textWidth = fm.horizontalAdvance(word);
    // Centre of the strip's inside: columns 3 to 24.
    const qreal cx = 14.0;
    const qreal cy = 84.0;
    p.translate(cx, cy);
    p.rotate(90);
    p.setPen(Ink);
    const qreal baseline = (fm.ascent() - fm.descent()) / 2.0 - 1.0;
    p.drawText(QPointF(-textWidth / 2.0, baseline), word);
    p.resetTransform();
    // Two short rules above and below the word.
    p.setRenderHint(QPainter::Antialiasing, false);
    const int top = int(cy - textWidth / 2.0) - 10;
    const int bottom = int(cy + textWidth / 2.0) + 9;
    fillRect(image, 10, top, 8, 1, Band);
    fillRect(image, 10, bottom, 8, 1, Band);
    return image;
}

// --- Buttons -------------------------------------------------------------

const Glyph TestGlyph = {
    "+XXXXXXXXX+", //
    "X.........X", //
    "X.........X", //
    "X.......X.X", //
    "X......X+.X", //
    "X.X...X+..X", //
    "X.+X.X+...X", //
    "X..+X+....X", //
    "X...+.....X", //
    "X.........X", //
    "+XXXXXXXXX+", //
};

const Glyph HelpGlyph = {
    "....+XXX+....", //
    "..+X+...+X+..", //
    ".+X.......X+.", //
    ".X...XXX...X.", //
    "+X..X+..X..X+", //
    "X.......X...X", //
    "X......X+...X", //
    "X.....X+....X", //
    "+X....X....X+", //
    ".X.........X.", //
    ".+X...X...X+.", //
    "..+X+...+X+..", //
    "....+XXX+....", //
};

const Glyph MinGlyph = {
    "XXXXXXXXX", //
};

const Glyph CloseGlyph = {
    "X+.....+X", //
    "+X+...+X+", //
    ".+X+.+X+.", //
    "..+X+X+..", //
    "...+X+...", //
    "..+X+X+..", //
    ".+X+.+X+.", //
    "+X+...+X+", //
    "X+.....+X", //
};

const Glyph HideGlyph = {
    "...+X...+X", //
    "..+X+..+X+", //
    ".+X+..+X+.", //
    "+X+..+X+..", //
    "X+...X+...", //
    "X+...X+...", //
    "+X+..+X+..", //
    ".+X+..+X+.", //
    "..+X+..+X+", //
    "...+X...+X", //
};

Glyph mirroredGlyph(const Glyph &glyph)
{
    Glyph result;
    for (const std::string &row : glyph) {
        result.emplace_back(row.rbegin(), row.rend());
    }
    return result;
}

void drawChip(QImage &image, const QColor &fill, const QColor &border)
{
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1.5, 1.5, image.width() - 3, image.height() - 3);
    p.setPen(border.isValid() ? QPen(border, 1) : QPen(Qt::NoPen));
    p.setBrush(fill);
    p.drawRoundedRect(r, 4, 4);
}

// A top panel button, 23 x 22 on the white panel.
QImage panelButton(const Glyph &glyph, bool active, int dy = 0, bool close = false)
{
    QImage image = canvas(23, 22);
    if (active) {
        drawChip(image, close ? CloseChip : Chip, QColor());
    }
    const QColor ink = active ? (close ? CloseInk : InkActive) : Ink;
    drawGlyphCentred(image, glyph, ink, dy);
    return image;
}

// A strip button, 22 x 22. It lies over the strip's inside, so it wears the
// strip's colour.
QImage stripButton(const Glyph &glyph, bool active)
{
    QImage image = canvas(22, 22, StripFill);
    if (active) {
        drawChip(image, White, Band);
    }
    drawGlyphCentred(image, glyph, active ? InkActive : Ink);
    return image;
}

// --- Pictures ------------------------------------------------------------

// An open book seen from above, drawn into the rectangle r.
void drawOpenBook(QPainter &p, const QRectF &r, const QColor &page, const QColor &edge, const QColor &lines,
                  qreal edgeWidth, bool withLines)
{
    const qreal cx = r.center().x();
    const qreal top = r.top();
    const qreal bottom = r.bottom();
    const qreal sag = r.height() * 0.08;
    for (int side = -1; side <= 1; side += 2) {
        const qreal outerX = cx + side * r.width() / 2.0;
        QPainterPath leaf;
        leaf.moveTo(cx, top + sag);
        leaf.cubicTo(cx + side * r.width() * 0.18, top - sag * 0.6, cx + side * r.width() * 0.36, top - sag * 0.6,
                     outerX, top);
        leaf.lineTo(outerX, bottom - sag);
        leaf.cubicTo(cx + side * r.width() * 0.36, bottom - sag * 1.6, cx + side * r.width() * 0.18, bottom - sag * 1.4,
                     cx, bottom);
        leaf.closeSubpath();
        p.setPen(QPen(edge, edgeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(page);
        p.drawPath(leaf);
        if (withLines) {
            p.setPen(QPen(lines, 1.0, Qt::SolidLine, Qt::FlatCap));
            const int count = 6;
            for (int i = 0; i < count; ++i) {
                const qreal t = (i + 1.0) / (count + 1.0);
                const qreal y = top + sag * 0.4 + (bottom - top - sag * 1.6) * t;
                const qreal inner = cx + side * r.width() * 0.07;
                const qreal outer = cx + side * r.width() * (i == count - 1 ? 0.30 : 0.43);
                p.drawLine(QPointF(inner, std::round(y) + 0.5), QPointF(outer, std::round(y) + 0.5));
            }
        }
    }
    p.setPen(QPen(edge, edgeWidth, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx, top + sag), QPointF(cx, bottom));
}

// The book picture of the tree panel.
QImage themeBook()
{
    QImage image = canvas(132, 81);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A soft shadow under the book.
    QRadialGradient shadow(QPointF(66, 74), 60);
    shadow.setColorAt(0, QColor(0xE2, 0xE7, 0xEE));
    shadow.setColorAt(1, White);
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QRectF(8, 68, 116, 12));
    // The cover, a little larger than the pages.
    QPainterPath cover;
    cover.moveTo(66, 18);
    cover.cubicTo(48, 10, 28, 9, 8, 12);
    cover.lineTo(8, 70);
    cover.cubicTo(28, 67, 48, 68, 66, 76);
    cover.cubicTo(84, 68, 104, 67, 124, 70);
    cover.lineTo(124, 12);
    cover.cubicTo(104, 9, 84, 10, 66, 18);
    cover.closeSubpath();
    QLinearGradient coverFill(0, 10, 0, 76);
    coverFill.setColorAt(0, Accent.lighter(108));
    coverFill.setColorAt(1, Accent.darker(112));
    p.setBrush(coverFill);
    p.drawPath(cover);
    // The pages.
    drawOpenBook(p, QRectF(12, 8, 108, 64), Paper, PaperEdge, TextLine, 1.0, true);
    // A ribbon bookmark.
    QPainterPath ribbon;
    ribbon.moveTo(96, 6.5);
    ribbon.lineTo(103, 6.5);
    ribbon.lineTo(103, 30);
    ribbon.lineTo(99.5, 26.5);
    ribbon.lineTo(96, 30);
    ribbon.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Ribbon);
    p.drawPath(ribbon);
    return image;
}

// The emblem: a rounded square with an open book in it.
void drawEmblem(QPainter &p, const QRectF &r)
{
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, Accent.lighter(112));
    fill.setColorAt(1, AccentDark);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, r.width() * 0.2, r.width() * 0.2);
    const qreal m = r.width() * 0.18;
    const QRectF bookArea(r.left() + m, r.top() + r.height() * 0.28, r.width() - 2 * m, r.height() * 0.46);
    drawOpenBook(p, bookArea, QColor(0xF4, 0xF7, 0xFB), QColor(0xF4, 0xF7, 0xFB), QColor(), 1.0, false);
    p.setPen(QPen(Accent, 1.2, Qt::SolidLine, Qt::RoundCap));
    const qreal cx = bookArea.center().x();
    p.drawLine(QPointF(cx, bookArea.top() + bookArea.height() * 0.1), QPointF(cx, bookArea.bottom() - 0.6));
}

// Fits a font of the family to a width: the largest pixel size not above max.
QFont fittedFont(const QString &family, const QString &text, qreal width, int maxSize, int weight)
{
    for (int size = maxSize; size > 6; --size) {
        const QFont f = font(family, size, weight);
        if (QFontMetricsF(f).horizontalAdvance(text) <= width) {
            return f;
        }
    }
    return font(family, 6, weight);
}

// The main theme picture at the top left.
QImage themePicture()
{
    QImage image = canvas(157, 56);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    drawEmblem(p, QRectF(3, 9, 38, 38));
    const QString first = QStringLiteral("Электронный");
    const QString second = QStringLiteral("учебник");
    const qreal textLeft = 49;
    const qreal room = image.width() - textLeft - 2;
    const QFont bold = fittedFont(QStringLiteral("DejaVu Sans"), first, room, 15, QFont::Bold);
    const QFont regular = font(QStringLiteral("DejaVu Sans"), bold.pixelSize(), QFont::Normal);
    p.setPen(Title);
    p.setFont(bold);
    p.drawText(QPointF(textLeft, 25), first);
    p.setPen(Accent);
    p.setFont(regular);
    p.drawText(QPointF(textLeft, 43), second);
    return image;
}

// The logo strip under the book picture.
QImage logoStrip()
{
    QImage image = canvas(151, 12);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString word = QStringLiteral("Zorvo");
    const QFont f = font(QStringLiteral("DejaVu Sans"), 10, QFont::DemiBold);
    p.setFont(f);
    const QFontMetricsF fm(f);
    const qreal textWidth = fm.horizontalAdvance(word);
    const qreal x = image.width() - textWidth - 1;
    p.setPen(Ink);
    p.drawText(QPointF(x, 10), word);
    p.end();
    // A thin rule that fades in from the left.
    const int ruleEnd = int(x) - 5;
    for (int xx = 0; xx < ruleEnd; ++xx) {
        const double t = std::min(1.0, double(xx) / (ruleEnd * 0.7));
        image.setPixelColor(xx, 6, mix(White, Band, t));
    }
    return image;
}

// The start-up splash.
QImage splash()
{
    const int w = 576;
    const int h = 403;
    QImage image = canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0, White);
    background.setColorAt(1, QColor(0xEE, 0xF2, 0xF7));
    p.fillRect(QRect(0, 0, w, h), background);
    // The emblem in a pale halo.
    QRadialGradient halo(QPointF(w / 2.0, 138), 92);
    halo.setColorAt(0, QColor(0xE6, 0xEC, 0xF4));
    halo.setColorAt(0.7, QColor(0xF1, 0xF4, 0xF8));
    halo.setColorAt(1, QColor(0xFF, 0xFF, 0xFF, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(halo);
    p.drawEllipse(QPointF(w / 2.0, 138), 92, 92);
    drawEmblem(p, QRectF(w / 2.0 - 44, 94, 88, 88));
    // The title.
    const QString title = QStringLiteral("Электронный учебник");
    const QFont titleFont = font(QStringLiteral("DejaVu Sans"), 30, QFont::Normal);
    p.setFont(titleFont);
    p.setPen(Title);
    const QFontMetricsF fm(titleFont);
    p.drawText(QPointF((w - fm.horizontalAdvance(title)) / 2.0, 256), title);
    // A rule under the title with a small diamond.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(w / 2 - 110, 282, 100, 1), Band);
    p.fillRect(QRect(w / 2 + 10, 282, 100, 1), Band);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath diamond;
    diamond.moveTo(w / 2.0, 278.5);
    diamond.lineTo(w / 2.0 + 4, 282.5);
    diamond.lineTo(w / 2.0, 286.5);
    diamond.lineTo(w / 2.0 - 4, 282.5);
    diamond.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Accent);
    p.drawPath(diamond);
    // The maker, small, near the bottom.
    const QFont small = font(QStringLiteral("DejaVu Sans"), 12, QFont::DemiBold);
    p.setFont(small);
    p.setPen(Ink);
    const QString maker = QStringLiteral("Zorvo");
    p.drawText(QPointF((w - QFontMetricsF(small).horizontalAdvance(maker)) / 2.0, h - 30), maker);
    // A frame: a thin line and an accent band along the bottom.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, h - 6, w, 6), Accent);
    p.setPen(QPen(PaperEdge, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, w - 1, h - 1));
    return image;
}

// --- Navigation face -----------------------------------------------------

// The navigation window's face, 36 x 54. The shapes themselves are the
// glyphs: a back arrow (rows 0-15), a forward arrow (rows 18-33), a contents
// list (left, rows 35-47) and a move cross (right, rows 36-52) where the
// window is dragged. Everything else is pure white and is cut away; the
// shapes are shaded greys without a single pure white pixel.
QImage navigationFace()
{
    const int w = 36;
    const int h = 54;
    std::vector<std::vector<int>> piece(std::size_t(h), std::vector<int>(std::size_t(w), 0));
    auto set = [&](int x, int y, int id) {
        if (x >= 0 && x < w && y >= 0 && y < h) {
            piece[std::size_t(y)][std::size_t(x)] = id;
        }
    };
    // Back arrow: head on the left, 16 rows tall, a shaft of 6 rows.
    for (int r = 0; r < 16; ++r) {
        const int k = (r < 8) ? 7 - r : r - 8;
        for (int x = 1 + k; x <= 13; ++x) {
            set(x, r, 1);
        }
        if (r >= 5 && r <= 10) {
            const bool endRow = (r == 5 || r == 10);
            for (int x = 14; x <= (endRow ? 33 : 34); ++x) {
                set(x, r, 1);
            }
        }
    }
    // Forward arrow: the mirror image, 18 rows lower.
    for (int r = 0; r < 16; ++r) {
        for (int x = 0; x < w; ++x) {
            if (piece[std::size_t(r)][std::size_t(x)] == 1) {
                set(w - 1 - x, r + 18, 2);
            }
        }
    }
    // Contents: three bullets and bars.
    for (int i = 0; i < 3; ++i) {
        const int y = 35 + i * 5;
        for (int yy = y; yy < y + 3; ++yy) {
            for (int x = 1; x <= 3; ++x) {
                set(x, yy, 3);
            }
            for (int x = 5; x <= (i == 2 ? 12 : 15); ++x) {
                set(x, yy, 3);
            }
        }
    }
    // Move cross, centred on (27, 44): arms 3 wide ending in arrow heads
    // 7 wide, 17 pixels from tip to tip.
    const int cx = 27;
    const int cy = 44;
    for (int d = 0; d <= 8; ++d) {
        const int half = d <= 4 ? 1 : 8 - d;
        for (int t = -half; t <= half; ++t) {
            set(cx - d, cy + t, 4);
            set(cx + d, cy + t, 4);
            set(cx + t, cy - d, 4);
            set(cx + t, cy + d, 4);
        }
    }
    // Shading: a darker rim, a light inner edge at the top left and a fill
    // that darkens downwards within each shape.
    const QColor rim(0x6A, 0x70, 0x79);
    const QColor light(0xDA, 0xDD, 0xE1);
    const QColor upper(0xBC, 0xC0, 0xC6);
    const QColor lower(0x93, 0x99, 0xA2);
    auto inside = [&](int x, int y) {
        return x >= 0 && x < w && y >= 0 && y < h && piece[std::size_t(y)][std::size_t(x)] != 0;
    };
    std::vector<int> topOf(5, h);
    std::vector<int> bottomOf(5, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int id = piece[std::size_t(y)][std::size_t(x)];
            if (id != 0) {
                topOf[std::size_t(id)] = std::min(topOf[std::size_t(id)], y);
                bottomOf[std::size_t(id)] = std::max(bottomOf[std::size_t(id)], y);
            }
        }
    }
    QImage image = canvas(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int id = piece[std::size_t(y)][std::size_t(x)];
            if (id == 0) {
                continue;
            }
            const bool edge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            QColor c;
            if (edge) {
                c = rim;
            } else if (!inside(x - 1, y - 1) || !inside(x, y - 2) || !inside(x - 2, y)) {
                c = light;
            } else {
                const int span = std::max(1, bottomOf[std::size_t(id)] - topOf[std::size_t(id)]);
                c = mix(upper, lower, double(y - topOf[std::size_t(id)]) / span);
            }
            image.setPixelColor(x, y, c);
        }
    }
    return image;
}

struct Picture {
    const char *name;
    std::function<QImage()> draw;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorvo-drawlook <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "zorvo-drawlook: cannot create %s\n", argv[1]);
        return 1;
    }

    const Glyph maxGlyph = mirroredGlyph(HideGlyph);
    const std::vector<Picture> pictures = {
        { "ltbr", [] { return corner(18, 22, false, false); } },
        { "rtbr", [] { return corner(18, 22, true, false); } },
        { "ldbr", [] { return corner(19, 22, false, true); } },
        { "rdbr", [] { return corner(18, 21, true, true); } },
        { "tbl", horizontalLine },
        { "lbl", verticalLine },
        { "cont", stripContents },
        { "rtlr", stripTop },
        { "fill", stripFiller },
        { "rtdr", stripDown },
        { "testpas", [] { return panelButton(TestGlyph, false); } },
        { "testac", [] { return panelButton(TestGlyph, true); } },
        { "helppas", [] { return panelButton(HelpGlyph, false); } },
        { "helpac", [] { return panelButton(HelpGlyph, true); } },
        { "minpas", [] { return panelButton(MinGlyph, false, 4); } },
        { "minac", [] { return panelButton(MinGlyph, true, 4); } },
        { "closepas", [] { return panelButton(CloseGlyph, false, 0, true); } },
        { "closeac", [] { return panelButton(CloseGlyph, true, 0, true); } },
        { "hidepas", [] { return stripButton(HideGlyph, false); } },
        { "hideac", [] { return stripButton(HideGlyph, true); } },
        { "maxpas", [&] { return stripButton(maxGlyph, false); } },
        { "maxac", [&] { return stripButton(maxGlyph, true); } },
        { "splash", splash },
        { "Theme", themeBook },
        { "kel", logoStrip },
        { "Themepic", themePicture },
        { "NavBut", navigationFace },
    };

    int failures = 0;
    for (const Picture &picture : pictures) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(picture.name) + QStringLiteral(".png"));
        if (!picture.draw().save(path, "PNG")) {
            std::fprintf(stderr, "zorvo-drawlook: cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
