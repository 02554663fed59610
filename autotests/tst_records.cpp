/*
 * Checks the fixed-layout records that books and test packages are made of, together with the
 * rounding helpers. Most tests fill a record, pass it through a conversion or reset, and compare
 * the text, the fields or the raw bytes that come out. Functions ending in _data fill a table, and
 * Qt Test runs the function of the same name once for each row. The tests share no records; the
 * one process-wide setting touched, the floating-point rounding mode, is put back by the test that
 * changes it.
 */
#include "book/bookrecords.h"
#include "quiz/componentrecord.h"
#include "quiz/testrecords.h"
#include "records/rounding.h"

#include <cfenv>

#include <QTest>

#include <cstring>

using namespace zorvo;

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void shortString_russianRoundTripsThroughCp1251();
    void shortString_cutsAt255Characters();
    void shortString_keepsBytesAfterShorterText();
    void shortString_comparesExactly_data();
    void shortString_comparesExactly();
    void cp1251_everyByteRoundTrips();
    void color_encoding_data();
    void color_encoding();
    void font_recordRoundTrip();
    void font_styleBits();
    void settingsDefaults_fillTheTableAndLeaveReservedBytes();
    void newRoot_hasNoStatePictureAndNoTestLink();
    void records_growZeroed();
    void lookCount_countsEverythingButDefault();
    void componentKind_matchesNamesExactly_data();
    void componentKind_matchesNamesExactly();
    void resetTestPackage_emptiesEverything();
    void roundHalfEven_data();
    void roundHalfEven();
    void centredStart_roundsEachHalf();
};

void TestRecords::shortString_russianRoundTripsThroughCp1251()
{
    const QString text = QStringLiteral("Электронный учебник: «Сети» — ёЁ №1");
    const ShortString s = ShortString::fromText(text);
    QCOMPARE(s.text(), text);
    // Windows-1251 uses one byte for a character, so the length in bytes equals the number of
    // characters.
    QCOMPARE(int(s.length), text.size());
    // "Э" is 0xDD and "ё" 0xB8 in Windows-1251.
    QCOMPARE(quint8(s.bytes[0]), quint8(0xDD));
    QVERIFY(s.rawText().contains('\xB8'));
}

void TestRecords::shortString_cutsAt255Characters()
{
    // 300 characters must be cut to 255. A length that merely wrapped round in one byte would come
    // out as 44.
    const QString text(300, QChar(u'ж'));
    const ShortString s = ShortString::fromText(text);
    QCOMPARE(int(s.length), 255);
    QCOMPARE(s.text(), text.left(255));
}

void TestRecords::shortString_keepsBytesAfterShorterText()
{
    ShortString s = ShortString::fromText(QStringLiteral("abcdef"));
    s.setText(QStringLiteral("XY"));
    QCOMPARE(s.text(), QStringLiteral("XY"));
    // Reads six bytes although the length is now 2. setText() overwrites just the bytes it needs,
    // so "cdef" from the longer text is still there.
    QCOMPARE(QByteArray(s.bytes.data(), 6), QByteArray("XYcdef"));
}

void TestRecords::shortString_comparesExactly_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << "Пароль"
                          << "Пароль" << true;
    QTest::newRow("case") << "Пароль"
                          << "пароль" << false;
    QTest::newRow("trailing blank") << "secret"
                                    << "secret " << false;
    QTest::newRow("blank is a password") << " "
                                         << "" << false;
    QTest::newRow("both empty") << ""
                                << "" << true;
}

void TestRecords::shortString_comparesExactly()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    // The left side first holds a longer text, so stray bytes remain after the shorter one.
    // Equality must go by length and text and ignore them, while a trailing blank still counts as
    // a difference.
    ShortString sa = ShortString::fromText(QStringLiteral("garbage after the text"));
    sa.setText(a);
    QCOMPARE(sa == ShortString::fromText(b), equal);
}

void TestRecords::cp1251_everyByteRoundTrips()
{
    // Every byte but the one code that Windows-1251 leaves unassigned.
    for (int b = 1; b < 256; ++b) {
        // 0x98 has no character of its own, so there is nothing it could be turned into and back.
        if (b == 0x98) {
            continue;
        }
        const QByteArray raw(1, char(b));
        QCOMPARE(toCp1251(fromCp1251(raw)), raw);
    }
}

void TestRecords::color_encoding_data()
{
    QTest::addColumn<qint32>("stored");
    QTest::addColumn<QColor>("color");
    // Kept apart from the stored value because system colours do not come back as they were. They
    // are resolved to plain colours: the tooltip background turns into red FF, green FF, blue E1,
    // and is stored as 0xE1FFFF, blue in the high byte.
    QTest::addColumn<qint32>("storedBack");
    QTest::newRow("red is the low byte") << qint32(0x0000FF) << QColor(255, 0, 0) << qint32(0x0000FF);
    QTest::newRow("blue is the high byte") << qint32(0xFF0000) << QColor(0, 0, 255) << qint32(0xFF0000);
    QTest::newRow("grey") << qint32(0x808080) << QColor(128, 128, 128) << qint32(0x808080);
    QTest::newRow("window text") << StoredColour::WindowText << QColor(0, 0, 0) << qint32(0);
    QTest::newRow("button face") << StoredColour::BtnFace << QColor(192, 192, 192) << qint32(0xC0C0C0);
    QTest::newRow("tooltip background") << StoredColour::system(24) << QColor(0xFF, 0xFF, 0xE1) << qint32(0xE1FFFF);
}

void TestRecords::color_encoding()
{
    QFETCH(qint32, stored);
    QFETCH(QColor, color);
    QFETCH(qint32, storedBack);
    QCOMPARE(StoredColour::toQColor(stored), color);
    QCOMPARE(StoredColour::fromQColor(color), storedBack);
}

void TestRecords::font_recordRoundTrip()
{
    FontRecord rec;
    rec.charset = 204;
    rec.color = 0x123456;
    rec.name.setText(QStringLiteral("Times New Roman"));
    rec.size = 12;
    rec.style = StyleItalic | StyleStrikeOut;
    const ControlFont font = fontFromRec(rec);
    QCOMPARE(font.font.family(), QStringLiteral("Times New Roman"));
    QCOMPARE(font.font.pointSize(), 12);
    // The low byte is red, so 0x123456 splits into red 0x56, green 0x34 and blue 0x12.
    QCOMPARE(font.color, QColor(0x56, 0x34, 0x12));
    const FontRecord back = fontToRec(font);
    // Compares the whole record, so the charset and the bytes after the name must survive the trip
    // through ControlFont as well.
    QCOMPARE(std::memcmp(&back, &rec, sizeof rec), 0);
}

void TestRecords::font_styleBits()
{
    FontRecord rec;
    // 5 is 1 + 4, the bits for bold and underline; the other two styles must stay off.
    rec.style = 5;
    const QFont f = fontFromRec(rec).font;
    QVERIFY(f.bold());
    QVERIFY(f.underline());
    QVERIFY(!f.italic());
    QVERIFY(!f.strikeOut());
}

void TestRecords::settingsDefaults_fillTheTableAndLeaveReservedBytes()
{
    BookSettings s;
    // A pattern that is neither zero nor a likely default, so any write to the reserved bytes
    // would show, even one that clears them.
    std::memset(s.reservedBytes, 0x5A, sizeof s.reservedBytes);
    setSettingsDefaults(s);
    QCOMPARE(s.bookName.text(), QStringLiteral("Электронный учебник"));
    QCOMPARE(s.testButtonHint.text(), QStringLiteral("Тестирование"));
    QCOMPARE(s.closeButtonHint.text(), QStringLiteral("Закрыть"));
    QCOMPARE(s.treeHideHintHidden.text(), QStringLiteral("Восстановить панель"));
    // 8421504 is 0x808080, the middle grey.
    QCOMPARE(s.navButtonsColor, 8421504);
    QCOMPARE(int(s.navButtonsHint.length), 83);
    // The hint is one text with a line break in it: 36 characters come before the carriage return.
    QCOMPARE(s.navButtonsHint.bytes[36], '\r');
    QCOMPARE(int(s.showSplash), 1);
    QVERIFY(s.bookPassword.isEmpty());
    QCOMPARE(int(s.reservedBytes[100]), 0x5A);
}

void TestRecords::newRoot_hasNoStatePictureAndNoTestLink()
{
    const TreeItem root = TreeItem::newRoot();
    // -1 marks a link that leads nowhere: a new root has no neighbour and no children.
    QCOMPARE(root.next, -1);
    QCOMPARE(root.first, -1);
    QCOMPARE(root.kind, int(KindItem));
    QCOMPARE(root.leafPicture, DefaultPicture);
    QCOMPARE(root.openPicture, DefaultPicture);
    QCOMPARE(root.closedPicture, DefaultPicture);
    QCOMPARE(root.state, int(StateNone));
    QCOMPARE(root.testLink, NoTestLink);
    QVERIFY(root.caption.isEmpty() && root.page.isEmpty());
}

void TestRecords::records_growZeroed()
{
    TreeItems tree;
    tree.resize(3);
    ComponentRecords components;
    components.resize(2);
    const QByteArray zeros(int(sizeof(ComponentRecord)), '\0');
    // The last element of each array is compared byte by byte, so padding has to be zero too.
    // Cutting the zeros to size works as long as a TreeItem is no larger than a ComponentRecord.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&tree[2]), sizeof(TreeItem)), zeros.left(sizeof(TreeItem)));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&components[1]), sizeof(ComponentRecord)), zeros);
}

void TestRecords::lookCount_countsEverythingButDefault()
{
    LookAssignments look;
    applyLookDefaults(look);
    QCOMPARE(look.assignedCount(), 0);
    // NoPicture and picture 0 are real choices and count as assigned; only DefaultPicture does
    // not.
    look.pictures[3] = NoPicture;
    look.pictures[10] = 0;
    look.pictures[51] = 7;
    QCOMPARE(look.assignedCount(), 3);

    // A count above zero marks a look of the book's own, which applyLookDefaults() leaves alone.
    // With the count back at 0 it fills the table again, and entry 3 loses its NoPicture.
    look.count = 3;
    applyLookDefaults(look); // a book's own look stays
    QCOMPARE(look.pictures[3], NoPicture);
    look.count = 0;
    applyLookDefaults(look);
    QCOMPARE(look.pictures[3], DefaultPicture);
}

void TestRecords::componentKind_matchesNamesExactly_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("kind");
    QTest::newRow("button") << QByteArray("TestButton") << int(ComponentKind::Button);
    QTest::newRow("check box") << QByteArray("TestCheckBox") << int(ComponentKind::CheckBox);
    QTest::newRow("lower-case b") << QByteArray("TestCheckbox") << int(ComponentKind::Unknown);
    QTest::newRow("radio") << QByteArray("TestRadioButton") << int(ComponentKind::RadioButton);
    QTest::newRow("edit") << QByteArray("TestEdit") << int(ComponentKind::Edit);
    QTest::newRow("label") << QByteArray("TestLabel") << int(ComponentKind::Label);
    QTest::newRow("image") << QByteArray("TestImage") << int(ComponentKind::Image);
    QTest::newRow("prefix only") << QByteArray("TestImag") << int(ComponentKind::Unknown);
    QTest::newRow("empty") << QByteArray() << int(ComponentKind::Unknown);
}

void TestRecords::componentKind_matchesNamesExactly()
{
    QFETCH(QByteArray, name);
    QFETCH(int, kind);
    ComponentRecord rec;
    rec.kindName.setRawText(name);
    QCOMPARE(int(rec.kind()), kind);
    // A known kind must also write exactly the name it is read from. Unknown is skipped, since it
    // stands for many names and has none to give back.
    if (kind >= 0) {
        ComponentRecord other;
        other.setKind(ComponentKind(kind));
        QCOMPARE(other.kindName.rawText(), name);
    }
}

void TestRecords::resetTestPackage_emptiesEverything()
{
    TestPackage p;
    p.tests.resize(2);
    p.pictures.append(QImage(2, 2, QImage::Format_RGB32));
    p.rtfDocuments.append("{\\rtf1}");
    // The fields start away from their reset values, so the checks below cannot pass on what a new
    // package holds anyway.
    p.currentTest = 1;
    p.currentQuestion = 0;
    p.header.packagePassword.setText(QStringLiteral("pw"));
    p.header.reservedInt1 = 9;
    p.header.reservedBool1 = 0;

    resetTestPackage(p);
    QVERIFY(p.tests.isEmpty() && p.pictures.isEmpty() && p.rtfDocuments.isEmpty());
    // -1 means that no test or question is chosen; 0 would be the first one.
    QCOMPARE(p.currentTest, -1);
    QCOMPARE(p.currentQuestion, -1);
    QVERIFY(p.header.packagePassword.isEmpty());
    QCOMPARE(p.header.packagePassword.bytes[0], 'p'); // only the length is cleared
    QCOMPARE(p.header.reservedInt1, 0);
    QCOMPARE(p.header.reservedInt2, 0);
    // The reserved flags are reset to 1, not to 0 like the reserved numbers.
    QCOMPARE(int(p.header.reservedBool1), 1);
    QCOMPARE(int(p.header.reservedBool2), 1);
}

void TestRecords::roundHalfEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("2.5 down to even") << 2.5 << 2;
    QTest::newRow("3.5 up to even") << 3.5 << 4;
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("-2.5") << -2.5 << -2;
    QTest::newRow("-3.5") << -3.5 << -4;
    // Exact halves do turn up in percentages: 1 of 8 is 12.5 and goes down to 12, while 3 of 8 is
    // 37.5 and goes up to 38, each time to the even neighbour.
    QTest::newRow("12.5 (1 of 8 in percent)") << 12.5 << 12;
    QTest::newRow("37.5 (3 of 8 in percent)") << 37.5 << 38;
    QTest::newRow("below a half") << 2.49 << 2;
    QTest::newRow("above a half") << 2.51 << 3;
    QTest::newRow("whole") << 7.0 << 7;
}

void TestRecords::roundHalfEven()
{
    QFETCH(double, value);
    QFETCH(int, rounded);
    // The namespace is spelled out because this test slot has the same name and would hide the
    // function.
    QCOMPARE(zorvo::roundHalfEven(value), rounded);
    // The rounding mode of the process does not change it.
    const int saved = std::fegetround();
    // Rounding that followed the process would turn 2.5 into 3 here and 3.5 into 3 under
    // FE_TOWARDZERO.
    std::fesetround(FE_UPWARD);
    const int upward = zorvo::roundHalfEven(value);
    std::fesetround(FE_TOWARDZERO);
    const int towardZero = zorvo::roundHalfEven(value);
    // Restored before the comparisons, because a failed QCOMPARE returns at once and would leave
    // the mode changed for later tests.
    std::fesetround(saved);
    QCOMPARE(upward, rounded);
    QCOMPARE(towardZero, rounded);
}

void TestRecords::centredStart_roundsEachHalf()
{
    // The total and the size are halved and rounded separately, then subtracted, which gives 412.
    // Halving the difference of 823 in whole numbers would give 411, one pixel off.
    QCOMPARE(centredStart(1024, 201), 512 - 100); // 100.5 rounds to 100
    QCOMPARE(centredStart(1024, 203), 512 - 102); // 101.5 rounds to 102
    QCOMPARE(centredStart(185, 60), 92 - 30); // 92.5 rounds to 92
    QCOMPARE(centredStart(10, 10), 0);
}

// Starts without a GUI application, so tests added here cannot create widgets.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
