/*
 * Grows a book's tree as one flat list whose entries link by index: next leads to the following
 * sibling, first to a container entry that heads the children. Each setter changes the held book
 * or package at once and returns the builder, so calls chain and their order matters. A finished
 * package enters a book through tests(), and bytes() serialises both together.
 */
#include "bookbuilder.h"

#include "book/bookfile.h"

namespace zorvo::testing {

BookBuilder::BookBuilder()
{
    ResetTestPackage(m_package);
}

int BookBuilder::lastOfChain(int index) const
{
    // A negative next ends the chain; index must name an existing entry.
    while (m_book.Treearray[index].next >= 0) {
        index = m_book.Treearray[index].next;
    }
    return index;
}

BookBuilder &BookBuilder::root(const QString &startPage)
{
    TTreeItem r = TTreeItem::newRoot();
    r.page.setText(startPage);
    r.caption.setText(QStringLiteral("Начало"));
    // Replaces the whole tree, so items added earlier and the root's help copy are lost; call this
    // before item() and help().
    m_book.Treearray = { r };
    return *this;
}

BookBuilder &BookBuilder::item(const QString &caption, const QString &page)
{
    if (m_book.Treearray.isEmpty()) {
        root(QString());
    }
    TTreeItem it = TTreeItem::newRoot();
    it.caption.setText(caption);
    it.page.setText(page);
    it.state = StateLeaf;
    const int last = lastOfChain(0);
    m_book.Treearray.append(it);
    m_book.Treearray[last].next = int(m_book.Treearray.size() - 1);
    return *this;
}

BookBuilder &BookBuilder::subItem(int parent, const QString &caption, const QString &page)
{
    TTreeItem it = TTreeItem::newRoot();
    it.caption.setText(caption);
    it.page.setText(page);
    it.state = StateLeaf;
    TTreeItem &p = m_book.Treearray[parent];
    // The first child brings a container entry with it. With the root at 0 and one item at 1,
    // subItem(1) puts the container at 2 and the child at 3; a second call adds 4, linked 2 to 3
    // to 4. Callers must count containers when working out later indices.
    if (p.first < 0) {
        TTreeItem container = TTreeItem::newRoot();
        container.kind = KindContainer;
        m_book.Treearray.append(container);
        // Indexed afresh because the append may reallocate the list and leave p dangling.
        m_book.Treearray[parent].first = int(m_book.Treearray.size() - 1);
        m_book.Treearray[parent].state = StateClosed;
    }
    const int last = lastOfChain(m_book.Treearray[parent].first);
    m_book.Treearray.append(it);
    m_book.Treearray[last].next = int(m_book.Treearray.size() - 1);
    return *this;
}

BookBuilder &BookBuilder::help(const QString &text)
{
    m_book.HelpText = text;
    if (!m_book.Treearray.isEmpty()) {
        m_book.Treearray[0].helpCopy.setText(text);
    }
    return *this;
}

BookBuilder &BookBuilder::picture(const QImage &image)
{
    m_book.Pictures.append(image);
    return *this;
}

BookBuilder &BookBuilder::password(const QString &text)
{
    m_book.Settings.bookPassword.setText(text);
    return *this;
}

BookBuilder &BookBuilder::tests(const TestPackage &package)
{
    m_package = package;
    return *this;
}

QByteArray BookBuilder::bytes()
{
    return WriteBook(m_book, m_package);
}

PackageBuilder::PackageBuilder()
{
    ResetTestPackage(m_package);
}

PackageBuilder &PackageBuilder::test(const QString &name)
{
    Tts_s t;
    t.Name.setText(name);
    t.TimeMode = TimeUnlimited;
    m_package.Tests.append(t);
    return *this;
}

PackageBuilder &PackageBuilder::question(const QString &name)
{
    oneq q;
    q.Name.setText(name);
    q.FormWidth = 400;
    q.FormHeight = 300;
    q.AnswerTime = DefaultAnswerTime;
    // Goes to the newest test, so test() must come first: last() needs a non-empty list.
    m_package.Tests.last().Questions.append(q);
    return *this;
}

PackageBuilder &PackageBuilder::component(ComponentKind kind, const QString &caption, bool checked)
{
    TComponentRec c;
    c.setKind(kind);
    c.Caption.setText(caption);
    c.Checked = checked ? 1 : 0;
    c.ControlIndex = -1;
    auto &components = m_package.Tests.last().Questions.last().Components;
    c.Left = 8;
    // Rows are 24 apart: the third component gets 8 + 24 * 2 = 56, leaving a gap of 4 below the
    // one above it.
    c.Top = 8 + 24 * int(components.size());
    c.Width = 200;
    c.Height = 20;
    components.append(c);
    return *this;
}

PackageBuilder &PackageBuilder::picture(const QImage &image)
{
    m_package.TestPictures.append(image);
    return *this;
}

PackageBuilder &PackageBuilder::rtf(const QByteArray &document)
{
    m_package.RtfStrings.append(document);
    return *this;
}

PackageBuilder &PackageBuilder::password(const QString &text)
{
    m_package.PackageHeader.PackagePassword.setText(text);
    return *this;
}

QImage checkerPicture(int width, int height, QRgb a, QRgb b)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // An even sum picks b, so the top left pixel is b and its direct neighbours are a.
            image.setPixel(x, y, ((x + y) % 2) ? a : b);
        }
    }
    return image;
}

} // namespace zorvo::testing
