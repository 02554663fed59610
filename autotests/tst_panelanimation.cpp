#include "fakebrowser.h"
#include "lookfixture.h"

#include "book/session.h"
#include "shell/lookconfig.h"
#include "shell/lookcontrols.h"
#include "shell/mainwindow.h"
#include "shell/panelanimation.h"

#include <QTest>

#include <memory>

using namespace zorvo;
using C = MainControl;

class TestPanelAnimation : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pauses_shrinkByOneMillisecond_data();
    void pauses_shrinkByOneMillisecond();
    void hidingTheTopPanel_takesTheTreeAndShowingBringsItBack();
    void treeHiddenByItsButton_staysHidden();
    void treeButton_whileTopPanelHidden_slidesTopPanelInFirst();
    void resizeWhileHidden_putsThePanelBackButTheButtonStillShows();
    void closingDuringASlide_isSafe();

private:
    void click(C label);
    void settle();
    // Gives the place the layout model holds for a control, which is not read from the widget
    // itself.
    const Box &box(C c) const { return m_form->layoutModel()[c]; }
    // The cast is unchecked, so the label has to name a control that really is a PictureBox.
    PictureBox *picture(C c) const { return static_cast<PictureBox *>(m_form->control(c)); }

    // Declared from the bottom up: the look is built on the book and the defaults, and the window
    // on the look, so destruction in reverse order never leaves one of them without what it was
    // given.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<DefaultPictures> m_defaults;
    std::unique_ptr<LookWindow> m_look;
    std::unique_ptr<MainWindow> m_form;
};

void TestPanelAnimation::init()
{
    m_state = std::make_unique<AppState>();
    useStandInLook(m_state->book);
    m_defaults = std::make_unique<DefaultPictures>();
    m_look = std::make_unique<LookWindow>(m_state->book, *m_defaults);
    m_form = std::make_unique<MainWindow>(m_state->book, m_state->session, *m_look,
                                          [](QWidget *p) { return new FakeBrowser(p); });
    // Shortens the pauses so the slides end quickly; the closing test sets the scale back to 1.0
    // to catch one under way.
    m_form->panelAnimation().setPauseScale(0.1);
    m_look->applyAllLookElements();
    m_form->resize(1024, 768);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestPanelAnimation::cleanup()
{
    m_form.reset();
    m_look.reset();
    m_defaults.reset();
    m_state.reset();
}

void TestPanelAnimation::click(C label)
{
    QTest::mouseClick(m_form->control(label), Qt::LeftButton);
}

// Polls through the event loop until the slide has ended, within the time limit of QTRY_VERIFY.
void TestPanelAnimation::settle()
{
    QTRY_VERIFY(!m_form->panelAnimation().isRunning());
}

void TestPanelAnimation::pauses_shrinkByOneMillisecond_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("pause");
    QTest::newRow("top, first step") << 20 << 1 << 19;
    QTest::newRow("top, last pause") << 20 << 18 << 2;
    // The pause is first minus step, except that a remainder of 1 counts as none: 20 - 18 leaves
    // 2, while 20 - 19 gives 0 and not 1.
    QTest::newRow("top, then none") << 20 << 19 << 0;
    QTest::newRow("tree, first step") << 15 << 1 << 14;
    QTest::newRow("tree, last pause") << 15 << 13 << 2;
    QTest::newRow("tree, then none") << 15 << 14 << 0;
    QTest::newRow("tree, far on") << 15 << 40 << 0;
}

void TestPanelAnimation::pauses_shrinkByOneMillisecond()
{
    QFETCH(int, first);
    QFETCH(int, step);
    QFETCH(int, pause);
    QCOMPARE(PanelAnimation::pauseAfterStep(first, step), pause);
}

void TestPanelAnimation::hidingTheTopPanel_takesTheTreeAndShowingBringsItBack()
{
    const MainLayout &layout = m_form->layoutModel();
    const QImage restorePassive = m_state->book.pictures.picture(m_state->book.look.pictures[39]);

    click(C::TopHideArea);
    settle();
    QVERIFY(!layout.topPanelShown);
    QVERIFY(!layout.treeShown);
    // The tree went along with the top panel, so it must not count as hidden by the user; that
    // flag would keep it away when the panel returns.
    QVERIFY(!layout.treeHiddenByUser);
    // The panel rests as far to the left as TopAddMiddle lies from its origin: an offset of 900
    // would put it at -900.
    QCOMPARE(box(C::TopPanel).left, -box(C::TopAddMiddle).left);
    QCOMPARE(m_form->control(C::TopPanel)->x(), -box(C::TopAddMiddle).left);
    QCOMPARE(box(C::TreePanel).left, -box(C::TreeAddCont).left);
    QCOMPARE(picture(C::TopHidePicture)->picture(), restorePassive);
    // The browser takes the room: up to the top and left to the tree's strip.
    QCOMPARE(box(C::BrowserTopLine).top, box(C::TopPanel).top);
    QCOMPARE(box(C::BrowserTopLine).left, box(C::TreePanel).right());
    QVERIFY(m_form->contentBrowser()->isVisible());

    click(C::TopHideArea);
    settle();
    QVERIFY(layout.topPanelShown);
    QVERIFY(layout.treeShown);
    QCOMPARE(box(C::TopPanel).left, 0);
    QCOMPARE(box(C::TreePanel).left, 0);
    QCOMPARE(box(C::BrowserTopLine).left, box(C::TreePanel).width);
}

void TestPanelAnimation::treeHiddenByItsButton_staysHidden()
{
    const MainLayout &layout = m_form->layoutModel();
    click(C::TreeHideArea);
    settle();
    QVERIFY(!layout.treeShown);
    QVERIFY(layout.treeHiddenByUser);
    QCOMPARE(box(C::BrowserTopLine).left, box(C::TreePanel).right());

    click(C::TopHideArea);
    settle();
    // Bringing the top panel back must leave the tree hidden here, because treeHiddenByUser was
    // set by the tree's own button.
    click(C::TopHideArea);
    settle();
    QVERIFY(layout.topPanelShown);
    QVERIFY(!layout.treeShown);
    QCOMPARE(box(C::TreePanel).left, -box(C::TreeAddCont).left);

    click(C::TreeHideArea);
    settle();
    QVERIFY(layout.treeShown);
    QVERIFY(!layout.treeHiddenByUser);
    QCOMPARE(box(C::TreePanel).left, 0);
}

void TestPanelAnimation::treeButton_whileTopPanelHidden_slidesTopPanelInFirst()
{
    const MainLayout &layout = m_form->layoutModel();
    click(C::TopHideArea);
    settle();
    QVERIFY(!layout.treeShown);
    // One click has to bring back both panels, since the tree is not shown without the top panel.
    click(C::TreeHideArea);
    settle();
    QVERIFY(layout.topPanelShown);
    QVERIFY(layout.treeShown);
    QCOMPARE(box(C::TopPanel).left, 0);
    QCOMPARE(box(C::TreePanel).left, 0);
}

void TestPanelAnimation::resizeWhileHidden_putsThePanelBackButTheButtonStillShows()
{
    const MainLayout &layout = m_form->layoutModel();
    click(C::TreeHideArea);
    settle();
    m_form->resize(1100, 800);
    // The resize moves the panel back to 0 without touching treeShown, so the next click still
    // counts as showing the tree.
    QTRY_COMPARE(box(C::TreePanel).left, 0);
    QVERIFY(!layout.treeShown);
    click(C::TreeHideArea);
    settle();
    QVERIFY(layout.treeShown);
    QCOMPARE(box(C::TreePanel).left, 0);
}

void TestPanelAnimation::closingDuringASlide_isSafe()
{
    m_form->panelAnimation().setPauseScale(1.0);
    click(C::TopHideArea);
    QTest::qWait(30);
    QVERIFY(m_form->panelAnimation().isRunning());
    m_form.reset(); // waits for the workers, which stop at their next step
    // Getting here is the check: the window was destroyed in mid-slide without a crash or a hang.
    QVERIFY(true);
}

QTEST_MAIN(TestPanelAnimation)
#include "tst_panelanimation.moc"
