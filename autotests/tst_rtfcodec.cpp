#include "rtf/rtfcodec.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

using namespace zorvo;

namespace {

struct Piece {
    QString text;
    QTextCharFormat format;
};

struct Paragraph {
    Qt::Alignment alignment = Qt::AlignLeft;
    QList<Piece> pieces;
};

using DocumentSpec = QList<Paragraph>;

// A character format: family and size when given, flags from "b" bold,
// "i" italic, "u" underline, "s" strike-out, "^" superscript, "_" subscript.
QTextCharFormat format(const QString &family = {}, double points = 0, const QString &flags = {},
                       const QColor &foreground = {}, const QColor &background = {})
{
    QTextCharFormat f;
    if (!family.isEmpty()) {
        f.setFontFamilies({ family });
    }
    if (points > 0) {
        f.setFontPointSize(points);
    }
    if (flags.contains(u'b')) {
        f.setFontWeight(QFont::Bold);
    }
    f.setFontItalic(flags.contains(u'i'));
    f.setFontUnderline(flags.contains(u'u'));
    f.setFontStrikeOut(flags.contains(u's'));
    if (flags.contains(u'^')) {
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (flags.contains(u'_')) {
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    }
    if (foreground.isValid()) {
        f.setForeground(foreground);
    }
    if (background.isValid()) {
        f.setBackground(background);
    }
    return f;
}

void build(QTextDocument &document, const DocumentSpec &spec)
{
    QTextCursor cursor(&document);
    for (qsizetype p = 0; p < spec.size(); ++p) {
        if (p > 0) {
            cursor.insertBlock();
        }
        QTextBlockFormat block;
        block.setAlignment(spec[p].alignment);
        cursor.setBlockFormat(block);
        for (const Piece &piece : spec[p].pieces) {
            cursor.insertText(piece.text, piece.format);
        }
    }
}

// The document as text and the formatting in effect for each span of it:
// one line per paragraph, "[alignment]" then "{format}text" per span.
QStringList summary(const QTextDocument &document)
{
    const QFont base = document.defaultFont();
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line = u'[' + QString::number(int(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask)) + u']';
        QString last;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QStringList families = f.fontFamilies().toStringList();
            QString flags = u"----"_qs;
            if (f.fontWeight() >= QFont::DemiBold) {
                flags[0] = u'b';
            }
            if (f.fontItalic()) {
                flags[1] = u'i';
            }
            if (f.fontUnderline()) {
                flags[2] = u'u';
            }
            if (f.fontStrikeOut()) {
                flags[3] = u's';
            }
            const QString desc
                = QStringLiteral("{%1 %2 %3 %4 %5 %6}")
                      .arg(families.isEmpty() ? base.family() : families.first())
                      .arg(f.fontPointSize() > 0 ? f.fontPointSize() : base.pointSizeF())
                      .arg(flags)
                      .arg(int(f.verticalAlignment()))
                      .arg(f.foreground().style() == Qt::NoBrush ? u"-"_qs : f.foreground().color().name())
                      .arg(f.background().style() == Qt::NoBrush ? u"-"_qs : f.background().color().name());
            if (desc != last) {
                line += desc;
                last = desc;
            }
            line += it.fragment().text();
        }
        lines.append(line);
    }
    return lines;
}

QStringList readSummary(const QByteArray &rtf)
{
    QTextDocument document;
    ReadRtf(rtf, document);
    return summary(document);
}

QByteArray sampleFile(const QString &name)
{
    QFile file(QStringLiteral(ZORVO_SAMPLE_DIR "/tests/rtf/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

Q_DECLARE_METATYPE(DocumentSpec)

class TestRtfCodec : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void writerEncoding_data();
    void writerEncoding();
    void writerListsEachFontOnce();
    void plainText_data();
    void plainText();
    void formatting_data();
    void formatting();
    void sampleFiles_data();
    void sampleFiles();
    void awkwardInput_data();
    void awkwardInput();
};

void TestRtfCodec::roundTrip_data()
{
    QTest::addColumn<DocumentSpec>("spec");

    const QColor red(200, 10, 20), blue(0, 40, 250), yellow(255, 240, 0);
    QTest::newRow("empty") << DocumentSpec { Paragraph {} };
    QTest::newRow("ascii and escapes") << DocumentSpec { { Qt::AlignLeft, { { u"a\\b {c} d; 50% ?"_qs, format() } } } };
    QTest::newRow("cyrillic") << DocumentSpec {
        { Qt::AlignLeft, { { u"Съешь же ещё этих мягких французских булок — «Ёж» №1 €"_qs, format(u"Arial"_qs, 11) } } }
    };
    QTest::newRow("beyond 1251") << DocumentSpec {
        { Qt::AlignLeft, { { u"Ωμέγα 中文 \U0001F600 ½ ‰ \u00a0\u00ad\u2011"_qs, format(u"Times New Roman"_qs, 12) } } }
    };
    QTest::newRow("character formats") << DocumentSpec { { Qt::AlignLeft,
                                                           { { u"bold "_qs, format(u"Arial"_qs, 10, u"b"_qs) },
                                                             { u"italic "_qs, format(u"Arial"_qs, 10, u"i"_qs) },
                                                             { u"underline "_qs, format(u"Arial"_qs, 10, u"u"_qs) },
                                                             { u"strike "_qs, format(u"Arial"_qs, 10, u"s"_qs) },
                                                             { u"all"_qs, format(u"Courier New"_qs, 14.5, u"bius"_qs) },
                                                             { u" x"_qs, format(u"Arial"_qs, 10) },
                                                             { u"2"_qs, format(u"Arial"_qs, 10, u"^"_qs) },
                                                             { u"i"_qs, format(u"Arial"_qs, 10, u"_"_qs) } } } };
    QTest::newRow("colours") << DocumentSpec { { Qt::AlignLeft,
                                                 { { u"red "_qs, format(u"Arial"_qs, 9, {}, red) },
                                                   { u"on yellow "_qs, format(u"Arial"_qs, 9, {}, {}, yellow) },
                                                   { u"blue on red"_qs, format(u"Arial"_qs, 9, u"b"_qs, blue, red) },
                                                   { u" plain"_qs, format(u"Arial"_qs, 9) } } } };
    QTest::newRow("paragraphs") << DocumentSpec {
        { Qt::AlignLeft, { { u"left"_qs, format(u"Arial"_qs, 10) } } },
        { Qt::AlignHCenter, { { u"центр"_qs, format(u"Arial"_qs, 16, u"b"_qs) } } },
        Paragraph {},
        { Qt::AlignRight, { { u"right"_qs, format(u"Arial"_qs, 8) } } },
        { Qt::AlignJustify, { { u"justified text"_qs, format(u"Arial"_qs, 10) } } },
        { Qt::AlignHCenter, {} }
    };
    QTest::newRow("line breaks and tabs")
        << DocumentSpec { { Qt::AlignLeft, { { u"one\u2028two\tthree\u2028"_qs, format(u"Arial"_qs, 10) } } },
                          { Qt::AlignLeft, { { u"\ttab first"_qs, format(u"Arial"_qs, 10, u"i"_qs) } } } };
    QTest::newRow("default font") << DocumentSpec { { Qt::AlignLeft, { { u"no family, no size"_qs, format() } } } };
}

void TestRtfCodec::roundTrip()
{
    QFETCH(DocumentSpec, spec);
    QTextDocument original;
    build(original, spec);
    const QByteArray rtf = WriteRtf(original);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1251\\deff0"));
    for (const char c : rtf) {
        QVERIFY2(uchar(c) < 0x80, rtf.constData()); // all of it 7-bit
    }

    QTextDocument read;
    ReadRtf(rtf, read);
    QCOMPARE(summary(read), summary(original));
    QCOMPARE(read.toPlainText(), original.toPlainText());
    // A second pass writes the same bytes.
    QCOMPARE(WriteRtf(read), rtf);
}

void TestRtfCodec::writerEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("cyrillic as hex") << u"Яё"_qs << QByteArray("\\'df\\'b8");
    QTest::newRow("outside 1251 as unicode") << u"Ω"_qs << QByteArray("\\u937?");
    QTest::newRow("above 32767 negative") << u"\uff01"_qs << QByteArray("\\u-255?");
    QTest::newRow("surrogate pair") << u"\U0001F600"_qs << QByteArray("\\u-10179?\\u-8704?");
    QTest::newRow("escapes") << u"a{b}\\c"_qs << QByteArray("a\\{b\\}\\\\c");
    QTest::newRow("tab and line") << u"a\tb\u2028c"_qs << QByteArray("a\\tab b\\line c");
}

void TestRtfCodec::writerEncoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    const QByteArray rtf = WriteRtf(document);
    QVERIFY2(rtf.contains(written), rtf.constData());
    QCOMPARE(RtfPlainText(rtf), QString(text).replace(QChar::LineSeparator, u'\n'));
}

void TestRtfCodec::writerListsEachFontOnce()
{
    QTextDocument document;
    build(document,
          { { Qt::AlignLeft,
              { { u"a"_qs, format(u"Arial"_qs, 10) },
                { u"b"_qs, format(u"Times New Roman"_qs, 10, u"b"_qs) },
                { u"c"_qs, format(u"Arial"_qs, 12) } } },
            { Qt::AlignLeft, { { u"d"_qs, format(u"Times New Roman"_qs, 10) } } } });
    const QByteArray rtf = WriteRtf(document);
    QCOMPARE(rtf.count(" Arial;"), 1);
    QCOMPARE(rtf.count(" Times New Roman;"), 1);
    QCOMPARE(rtf.count("\\fcharset204"), rtf.count("{\\f") - 1); // all but {\fonttbl
    QCOMPARE(rtf.count("\\par\r\n"), 2);
}

void TestRtfCodec::plainText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    QTest::newRow("hex in 1251") << QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 "
                                               "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}")
                                 << u"Привет"_qs;
    QTest::newRow("raw 8-bit bytes") << QByteArray("{\\rtf1\\ansi \xcf\xf0\xe8}") << u"При"_qs;
    QTest::newRow("1252 code page") << QByteArray("{\\rtf1\\ansi\\ansicpg1252 caf\\'e9}") << u"café"_qs;
    QTest::newRow("unknown code page") << QByteArray("{\\rtf1\\ansi\\ansicpg99999 \\'cf}") << u"П"_qs;
    QTest::newRow("font charsets") << QByteArray(
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 B;}"
        "{\\f2\\fcharset238 C;}{\\f3\\fcharset161 D;}{\\f4\\fcharset1 E;}{\\f5\\fcharset186 F;}}"
        "\\f0\\'e8\\f1\\'e8\\f2\\'e8\\f3\\'e8\\f4\\'e8\\f5\\'e8}")
                                   << u"èиčθиč"_qs;
    QTest::newRow("unicode") << QByteArray("{\\rtf1\\uc1 \\u1055?\\u1088?\\u1080? \\u-10179?\\u-8704?}")
                             << u"При \U0001F600"_qs;
    QTest::newRow("uc2 counts hex as one") << QByteArray("{\\rtf1\\uc2\\u1055\\'cf\\'cf x}") << u"П x"_qs;
    QTest::newRow("uc0") << QByteArray("{\\rtf1\\uc0\\u1055 A}") << u"ПA"_qs;
    QTest::newRow("uc scoped to group") << QByteArray("{\\rtf1{\\uc2\\u1055 ab}\\u1056 cd}") << u"ПРd"_qs;
    QTest::newRow("fallback ends with group") << QByteArray("{\\rtf1\\uc3{\\u1055 a}bc}") << u"Пbc"_qs;
    QTest::newRow("symbols") << QByteArray("{\\rtf1 \\{\\}\\\\\\~\\emdash\\endash\\bullet\\lquote\\rquote\\ldblquote"
                                           "\\rdblquote\\_\\-}")
                             << u"{}\\ —–•‘’“”\u2011\u00ad"_qs;
    QTest::newRow("paragraphs") << QByteArray("{\\rtf1 A\\par B\\line C\\tab D\\par\r\n}") << u"A\nB\nC\tD"_qs;
    QTest::newRow("empty last paragraph") << QByteArray("{\\rtf1 A\\par\\par}") << u"A\n"_qs;
    QTest::newRow("skipped destinations")
        << QByteArray("{\\rtf1{\\*\\generator Riched20;}{\\info{\\title X}}{\\stylesheet{\\s0 Normal;}}"
                      "{\\pict\\pngblip 0011}{\\header H}{\\footer F}{\\object{\\*\\objdata 00}}Text"
                      "{\\*\\unknown zz}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}{\\v hidden}}")
        << u"Textlink"_qs;
    QTest::newRow("binary data") << QByteArray("{\\rtf1 a{\\pict\\bin3 }{}}b}") << u"ab"_qs;
    QTest::newRow("unknown words ignored") << QByteArray("{\\rtf1\\foo\\bar12 x\\baz-3 y}") << u"xy"_qs;
    QTest::newRow("text after the document") << QByteArray("{\\rtf1 A}B") << u"A"_qs;
}

void TestRtfCodec::plainText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(RtfPlainText(rtf), text.replace(QChar::Nbsp, u' '));
}

void TestRtfCodec::formatting_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("expected"); // %1, %2: the default size and family

    QTest::newRow("character and paragraph formats")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1 Times New Roman;}}"
                      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                      "\\pard\\qc\\f1\\fs28\\b\\i\\ul\\strike\\cf1\\highlight2 X\\plain Y{\\b\\chcbpat1 Z}\\ulnone W"
                      "\\par\\pard\\qr\\cb2\\ul\\strike0 V\\par\\pard\\qj\\cf9\\super U}")
        << QStringList { u"[4]{Times New Roman 14 bius 0 #ff0000 #0000ff}X{Arial %1 ---- 0 - -}Y"
                         "{Arial %1 b--- 0 - #ff0000}Z{Arial %1 ---- 0 - -}W"_qs,
                         u"[2]{Arial %1 --u- 0 - #0000ff}V"_qs, u"[8]{Arial %1 --u- 1 - #0000ff}U"_qs };
    QTest::newRow("font table forms")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0{\\*\\panose 0204}{\\fcharset204} \\'c0\\'f0;}\\f1 Courier\\u8364?;"
                      "{\\f2 Broken}}\\f0 A{\\f1 B}\\f2 C\\f7 D}")
        << QStringList {
               u"[1]{Ар %1 ---- 0 - -}A{Courier€ %1 ---- 0 - -}B{Broken %1 ---- 0 - -}C{%2 %1 ---- 0 - -}D"_qs
           };
}

void TestRtfCodec::formatting()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, expected);
    const QFont base = QTextDocument().defaultFont();
    for (QString &line : expected) {
        line.replace(u"%1"_qs, QString::number(base.pointSizeF())).replace(u"%2"_qs, base.family());
    }
    QCOMPARE(readSummary(rtf), expected);
}

void TestRtfCodec::sampleFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("boldWord");
    QTest::addColumn<QString>("hint");

    QTest::newRow("t1-q1") << u"t1-q1.rtf"_qs << u"топология"_qs << u"Выберите один ответ."_qs;
    QTest::newRow("t1-q4") << u"t1-q4.rtf"_qs << u"объединение компьютеров в сеть"_qs
                           << u"Отметьте все верные ответы."_qs;
    QTest::newRow("t2-q6") << u"t2-q6.rtf"_qs << u"DNS"_qs << u"Выберите один ответ."_qs;
}

void TestRtfCodec::sampleFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, boldWord);
    QFETCH(QString, hint);
    const QByteArray rtf = sampleFile(file);
    QVERIFY(!rtf.isEmpty());

    QTextDocument document;
    ReadRtf(rtf, document);
    QCOMPARE(document.blockCount(), 2);
    QCOMPARE(document.lastBlock().text(), hint);

    // The bold run is the key word, in Arial 11 pt.
    QString bold;
    for (auto it = document.firstBlock().begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        QCOMPARE(f.fontFamilies().toStringList(), QStringList { u"Arial"_qs });
        QCOMPARE(f.fontPointSize(), 11.0);
        if (f.fontWeight() == QFont::Bold) {
            bold += it.fragment().text();
        }
    }
    QCOMPARE(bold.trimmed(), boldWord);
    const QTextCharFormat hintFormat = document.lastBlock().begin().fragment().charFormat();
    QVERIFY(hintFormat.fontItalic());
    QCOMPARE(hintFormat.fontPointSize(), 10.0);
    QCOMPARE(hintFormat.foreground().color(), QColor(110, 110, 110));

    QCOMPARE(readSummary(WriteRtf(document)), summary(document));
}

void TestRtfCodec::awkwardInput_data()
{
    QTest::addColumn<QByteArray>("rtf");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no rtf1") << QByteArray("just text, \\b bold");
    QTest::newRow("only a backslash") << QByteArray("\\");
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1{{{\\b x{\\i y");
    QTest::newRow("too many closings") << QByteArray("}}}{\\rtf1 a}}}}b}}");
    QTest::newRow("huge bin") << QByteArray("{\\rtf1 a\\bin2147483647 xyz}");
    QTest::newRow("bin with 30 digits") << QByteArray("{\\rtf1\\bin123456789012345678901234567890 x}");
    QTest::newRow("deep nesting") << QByteArray(100000, '{') + "x" + QByteArray(100000, '}');
    QTest::newRow("deep nesting unclosed") << QByteArray("{\\rtf1 a") + QByteArray(100000, '{') + "\\'";
    QTest::newRow("unterminated hex") << QByteArray("{\\rtf1 a\\'");
    QTest::newRow("half hex") << QByteArray("{\\rtf1 a\\'4");
    QTest::newRow("bad hex") << QByteArray("{\\rtf1 a\\'zz}");
    QTest::newRow("30-digit number") << QByteArray("{\\rtf1\\fs123456789012345678901234567890 x"
                                                   "\\u-123456789012345678901234567890 y\\cf99999999999999999999 z}");
    QTest::newRow("long control word") << QByteArray("{\\rtf1\\") + QByteArray(5000, 'a') + "12 x}";
    QTest::newRow("huge uc") << QByteArray("{\\rtf1\\uc2147483647\\u1055 abc}");
    QTest::newRow("broken tables") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset-5\\'ff;\\f2147483647;{\\f1 x"
                                                 "}{\\colortbl\\red9999;;\\green-1\\cf3\\b\\'ff\\par");
    static constexpr char withNul[] = "{\\rtf1 a\0b\0\\'00c}";
    QTest::newRow("text before a cut-short font table") << QByteArray("{\\rtf1 x{\\fonttbl{\\f0 Arial\\~");
    QTest::newRow("nul bytes") << QByteArray(withNul, sizeof withNul - 1);

    QRandomGenerator random(20240229);
    for (int i = 0; i < 4; ++i) {
        QByteArray bytes(4096, '\0');
        for (char &c : bytes) {
            // Mostly RTF syntax, so the noise gets past the first byte.
            static constexpr char syntax[] = "{}\\\\'*;0123456789abcfiuv- ";
            const quint32 r = random.generate();
            c = (r & 1) ? syntax[(r >> 1) % (sizeof syntax - 1)] : char(r >> 8);
        }
        QTest::addRow("random %d", i) << bytes;
    }
}

void TestRtfCodec::awkwardInput()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    ReadRtf(rtf, document);
    // Whatever was read writes and reads back the same.
    const QByteArray written = WriteRtf(document);
    QTextDocument again;
    ReadRtf(written, again);
    QCOMPARE(summary(again), summary(document));
    QCOMPARE(WriteRtf(again), written);
}

QTEST_MAIN(TestRtfCodec)
#include "tst_rtfcodec.moc"
