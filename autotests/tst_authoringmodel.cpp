/*
 * Checks the bookkeeping behind picture references, page fields and unsaved state, using small
 * books and packages built in memory. Items, look slots and picture components refer to a picture
 * by its index, so taking one out of the list shifts the indices after it. The link counts tell
 * whether an index is still referred to, and the renumbering then lowers the references above the
 * deleted one. References are held both in the stored data and in a working set still being
 * edited, and the tests pass the two together. The remaining tests compare a file path with a book
 * folder, and a package with its last saved state.
 */
#include "bookbuilder.h"

#include "book/pagefield.h"
#include "book/picturelinks.h"
#include "book/unsavedchanges.h"
#include "quiz/picturelinks.h"

#include <QTest>

#include <array>

using namespace zorvo;
using namespace zorvo::testing;

namespace {

// A book of three pictures with an item and its sub-item.
BookBuilder threePictures()
{
    BookBuilder b;
    b.root(QStringLiteral("start.html"))
        .item(QStringLiteral("Глава"), QStringLiteral("ch.html"))
        .subItem(1, QStringLiteral("Раздел"), QStringLiteral("s.html"));
    // The widths are 1, 2 and 3, one more than the index, so a test can tell by width which
    // picture is left at an index after a deletion.
    for (int i = 0; i < 3; ++i) {
        b.picture(checkerPicture(i + 1, 1, 0xFF000000, 0xFFFFFFFF));
    }
    return b;
}

// An image component keeps the index of its picture as text in its caption, so "2" refers to the
// third picture.
ComponentRecord pictureRec(const QString &caption)
{
    ComponentRecord rec {};
    rec.setKind(ComponentKind::Image);
    rec.caption.setText(caption);
    return rec;
}

// Gathers the captions in component order, so that one comparison covers the whole list.
QStringList captions(const ComponentRecords &components)
{
    QStringList list;
    for (const ComponentRecord &rec : components) {
        list << rec.caption.text();
    }
    return list;
}

} // namespace

class TestAuthoringModel : public QObject {
    Q_OBJECT

private slots:
    void bookLinkCount_countsItemsLookAndWorkingPictures();
    void deleteMiddleOfThree_lowersLaterReferencesOnly();
    void pictureIndexAfterDelete_data();
    void pictureIndexAfterDelete();
    void testLinkCount_countsStoredAndLivePictureComponents();
    void testRenumber_lowersLaterCaptionsOnly();
    void pageField_data();
    void pageField();
    void unsavedChanges_followBookAndPackage();
};

void TestAuthoringModel::bookLinkCount_countsItemsLookAndWorkingPictures()
{
    BookBuilder b = threePictures();
    Book &book = b.book();
    // One reference from an item and one from a look slot make 2 for picture 1. Picture 0 has
    // none, which also shows that fields left alone do not hold index 0.
    book.tree[1].leafPicture = 1;
    book.look.pictures[12] = 1;
    QCOMPARE(bookPictureLinkCount(book, 1), 2);
    QCOMPARE(bookPictureLinkCount(book, 0), 0);

    // An item being added in the item dialog counts with its working pictures.
    const std::array<std::int32_t, 3> working { 1, 0, DefaultPicture };
    // The working set adds one link to each of the two indices: 2 + 1 = 3 for picture 1 and 0 + 1
    // = 1 for picture 0. Its DefaultPicture entry counts for neither.
    QCOMPARE(bookPictureLinkCount(book, 1, working), 3);
    QCOMPARE(bookPictureLinkCount(book, 0, working), 1);
}

void TestAuthoringModel::deleteMiddleOfThree_lowersLaterReferencesOnly()
{
    BookBuilder b = threePictures();
    Book &book = b.book();
    // The references lie on both sides of index 1, the one to be deleted: each 2 has to become 1
    // and each 0 has to stay. The NoPicture and DefaultPicture markers are no positions and must
    // come through unchanged.
    book.tree[1].openPicture = 2;
    book.tree[1].closedPicture = 0;
    book.tree[2].leafPicture = 2;
    book.look.pictures[0] = 2;
    book.look.pictures[1] = NoPicture;
    std::array<std::int32_t, 3> working { 2, DefaultPicture, 0 };

    // Nothing refers to picture 1, so its removal leaves no reference without a picture.
    QCOMPARE(bookPictureLinkCount(book, 1, working), 0);
    // The renumbering is given the index the picture had before it was removed.
    book.pictures.remove(1);
    renumberBookPictures(book, 1, working);

    QCOMPARE(book.tree[1].openPicture, 1);
    QCOMPARE(book.tree[1].closedPicture, 0);
    // This field was never set here, so it shows that a default reference survives the
    // renumbering.
    QCOMPARE(book.tree[1].leafPicture, DefaultPicture);
    QCOMPARE(book.tree[2].leafPicture, 1);
    QCOMPARE(book.look.pictures[0], 1);
    QCOMPARE(book.look.pictures[1], NoPicture);
    QCOMPARE(book.look.pictures[2], DefaultPicture);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(working, (std::array<std::int32_t, 3> { 1, DefaultPicture, 0 }));
    QCOMPARE(book.pictures.size(), 2);
    QCOMPARE(book.pictures.picture(1).width(), 3); // the former third picture
}

void TestAuthoringModel::pictureIndexAfterDelete_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("expected");
    QTest::newRow("below it: one lower") << 2 << 0 << 1;
    QTest::newRow("just below it") << 2 << 1 << 1;
    QTest::newRow("above it: the same") << 0 << 1 << 0;
    // A reference to the deleted picture itself becomes -1, the same value as no picture.
    QTest::newRow("itself: gone") << 1 << 1 << -1;
    QTest::newRow("none stays none") << -1 << 0 << -1;
    // The markers -1 and -2 are lower than any deleted index, so only indices above the deleted
    // one may be lowered.
    QTest::newRow("default stays default") << -2 << 0 << -2;
}

void TestAuthoringModel::pictureIndexAfterDelete()
{
    QFETCH(int, index);
    QFETCH(int, deleted);
    QFETCH(int, expected);
    // The qualification is needed: inside the class the plain name finds this test slot, not the
    // function under test.
    QCOMPARE(zorvo::pictureIndexAfterDelete(index, deleted), expected);
}

void TestAuthoringModel::testLinkCount_countsStoredAndLivePictureComponents()
{
    TestPackage package = PackageBuilder()
                              .test(QStringLiteral("Первый"))
                              .question(QStringLiteral("1"))
                              .component(ComponentKind::Image, QStringLiteral("1"))
                              .component(ComponentKind::Label, QStringLiteral("1")) // a string, not a picture
                              .question(QStringLiteral("2"))
                              .component(ComponentKind::Image, QStringLiteral("-1"))
                              .test(QStringLiteral("Второй"))
                              .question(QStringLiteral("1"))
                              .component(ComponentKind::Image, QStringLiteral("2"))
                              .package();
    ComponentRecords live { pictureRec(QStringLiteral("0")), pictureRec(QStringLiteral("1")) };

    // One stored image and one live image have the caption "1", which makes 2. The label with the
    // same caption is left out, as only the component's kind makes its caption an index.
    QCOMPARE(testPictureLinkCount(package, &live, 1), 2);
    QCOMPARE(testPictureLinkCount(package, nullptr, 1), 1);
    // A picture only the question on the window shows is linked.
    QCOMPARE(testPictureLinkCount(package, &live, 0), 1);
    // Without the live list no component refers to picture 0.
    QCOMPARE(testPictureLinkCount(package, nullptr, 0), 0);
    // The only "2" is in the second test, so the count has to go beyond the first.
    QCOMPARE(testPictureLinkCount(package, &live, 2), 1);
}

void TestAuthoringModel::testRenumber_lowersLaterCaptionsOnly()
{
    TestPackage package = PackageBuilder()
                              .test(QStringLiteral("Тест"))
                              .question(QStringLiteral("1"))
                              .component(ComponentKind::Image, QStringLiteral("0"))
                              .component(ComponentKind::Image, QStringLiteral("2"))
                              .component(ComponentKind::Image, QStringLiteral("-1"))
                              .component(ComponentKind::Button, QStringLiteral("5"))
                              .package();
    // Taken before the renumbering, this copy must still read "2" afterwards: changing the package
    // may not reach questions that were copied out of it earlier.
    const Questions before = package.tests[0].questions; // a run's copy
    ComponentRecords live { pictureRec(QStringLiteral("3")), pictureRec(QStringLiteral("1")) };

    // With index 1 deleted, the stored "2" becomes "1" and the live "3" becomes "2", while "0" and
    // "-1" stay. The button's "5" is higher than 1 but is text, so it stays too.
    renumberTestPictures(package, &live, 1);

    QCOMPARE(captions(package.tests[0].questions[0].components),
             (QStringList { QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("-1"), QStringLiteral("5") }));
    // A caption equal to the deleted index is left as it is, unlike in pictureIndexAfterDelete(),
    // which gives -1 for it.
    QCOMPARE(captions(live), (QStringList { QStringLiteral("2"), QStringLiteral("1") }));
    QCOMPARE(captions(before[0].components).at(1), QStringLiteral("2"));
}

void TestAuthoringModel::pageField_data()
{
    QTest::addColumn<QString>("bookDir");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("in the folder") << "/books/net/"
                                   << "/books/net/intro.html"
                                   << "intro.html";
    QTest::newRow("folder without separator") << "/books/net"
                                              << "/books/net/intro.html"
                                              << "intro.html";
    QTest::newRow("in a sub-folder") << "/books/net/"
                                     << "/books/net/главы/два.html"
                                     << "главы/два.html";
    QTest::newRow("outside: the full path") << "/books/net/"
                                            << "/home/t/page.htm"
                                            << "/home/t/page.htm";
    // As text, "/books/net" also begins "/books/network", so a match has to end at a separator.
    QTest::newRow("a folder that starts alike") << "/books/net/"
                                                << "/books/network/a.html"
                                                << "/books/network/a.html";
    QTest::newRow("another folder by letter case") << "/books/net/"
                                                   << "/books/Net/a.html"
                                                   << "/books/Net/a.html";
    // The path is resolved before the comparison: x/.. cancels out and leaves a.html directly in
    // the folder.
    QTest::newRow("dots resolved") << "/books/net/"
                                   << "/books/net/x/../a.html"
                                   << "a.html";
}

void TestAuthoringModel::pageField()
{
    QFETCH(QString, bookDir);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QCOMPARE(pageFieldForFile(bookDir, file), expected);
}

void TestAuthoringModel::unsavedChanges_followBookAndPackage()
{
    TestPackage package = PackageBuilder().test(QStringLiteral("Тест")).package();
    UnsavedChanges changes;
    changes.saved(package);
    QVERIFY(!changes.modified(package));

    // A book change is only reported by this call and holds until the next saved(); a package
    // change is found by comparing with the package last given to saved().
    changes.bookChanged();
    QVERIFY(changes.modified(package));
    changes.saved(package);
    QVERIFY(!changes.modified(package));

    // The test editor changes the package on its own.
    package.tests[0].name.setText(QStringLiteral("Другой"));
    // Nothing was reported here, so the changed name alone has to show, and only on the package's
    // side.
    QVERIFY(changes.packageModified(package));
    QVERIFY(!changes.bookModified());
    changes.saved(package);
    QVERIFY(!changes.modified(package));
    package.currentTest = 0; // which test is current is not saved
    QVERIFY(!changes.modified(package));
}

// No window is shown, so the guiless main with its plain QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestAuthoringModel)
#include "tst_authoringmodel.moc"
