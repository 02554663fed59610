/*
 * Assembles a book and a test package in memory through chained setters and hands both to
 * writeBook when bytes() is called. The book tree is one flat list linked by index: next leads to
 * the following sibling, first to a container entry whose own next leads to the first child. Later
 * calls build on earlier ones, as item() links behind the last top-level entry and component()
 * adds to the last question.
 */
#include "bookbuilder.h"

#include "book/bookfile.h"

namespace zorvo::testing {

BookBuilder::BookBuilder()
{
    resetTestPackage(m_package);
}

// The index must already be in the tree; an entry with a negative next ends the chain.
int BookBuilder::lastOfChain(int index) const
{
    while (m_book.tree[index].next >= 0) {
        index = m_book.tree[index].next;
    }
    return index;
}

// Replaces the whole tree, so entries added earlier are dropped.
BookBuilder &BookBuilder::root(const QString &startPage)
{
    TreeItem r = TreeItem::newRoot();
    r.page.setText(startPage);
    r.caption.setText(QStringLiteral("Начало"));
    m_book.tree = { r };
    return *this;
}

BookBuilder &BookBuilder::item(const QString &caption, const QString &page)
{
    if (m_book.tree.isEmpty()) {
        root(QString());
    }
    TreeItem it = TreeItem::newRoot();
    it.caption.setText(caption);
    it.page.setText(page);
    it.state = StateLeaf;
    const int last = lastOfChain(0);
    m_book.tree.append(it);
    m_book.tree[last].next = int(m_book.tree.size() - 1);
    return *this;
}

BookBuilder &BookBuilder::subItem(int parent, const QString &caption, const QString &page)
{
    TreeItem it = TreeItem::newRoot();
    it.caption.setText(caption);
    it.page.setText(page);
    it.state = StateLeaf;
    TreeItem &p = m_book.tree[parent];
    // Only the first child needs a container. With the root at 0 and one item at 1, subItem(1,
    // ...) puts the container at 2 and the child at 3; a second call links its child at 4 behind
    // 3.
    if (p.first < 0) {
        TreeItem container = TreeItem::newRoot();
        container.kind = KindContainer;
        m_book.tree.append(container);
        // Indexed afresh instead of through p, because the append may have moved the tree's
        // elements.
        m_book.tree[parent].first = int(m_book.tree.size() - 1);
        m_book.tree[parent].state = StateClosed;
    }
    const int last = lastOfChain(m_book.tree[parent].first);
    m_book.tree.append(it);
    m_book.tree[last].next = int(m_book.tree.size() - 1);
    return *this;
}

BookBuilder &BookBuilder::help(const QString &text)
{
    m_book.helpText = text;
    // The root's copy needs a root to exist, so call help() after root() or the first item().
    if (!m_book.tree.isEmpty()) {
        m_book.tree[0].helpCopy.setText(text);
    }
    return *this;
}

BookBuilder &BookBuilder::picture(const QImage &image)
{
    m_book.pictures.append(image);
    return *this;
}

BookBuilder &BookBuilder::password(const QString &text)
{
    m_book.settings.bookPassword.setText(text);
    return *this;
}

BookBuilder &BookBuilder::tests(const TestPackage &package)
{
    m_package = package;
    return *this;
}

QByteArray BookBuilder::bytes()
{
    return writeBook(m_book, m_package);
}

PackageBuilder::PackageBuilder()
{
    resetTestPackage(m_package);
}

PackageBuilder &PackageBuilder::test(const QString &name)
{
    Test t;
    t.name.setText(name);
    t.timeMode = TimeUnlimited;
    m_package.tests.append(t);
    return *this;
}

PackageBuilder &PackageBuilder::question(const QString &name)
{
    Question q;
    q.name.setText(name);
    q.formWidth = 400;
    q.formHeight = 300;
    q.answerTime = DefaultAnswerTime;
    m_package.tests.last().questions.append(q);
    return *this;
}

PackageBuilder &PackageBuilder::component(ComponentKind kind, const QString &caption, bool checked)
{
    ComponentRecord c;
    c.setKind(kind);
    c.caption.setText(caption);
    c.checked = checked ? 1 : 0;
    c.controlIndex = -1;
    auto &components = m_package.tests.last().questions.last().components;
    c.left = 8;
    // The size is read before the append: the first component lands at 8, the third at 56, four
    // pixels below the second.
    c.top = 8 + 24 * int(components.size());
    c.width = 200;
    c.height = 20;
    components.append(c);
    return *this;
}

PackageBuilder &PackageBuilder::picture(const QImage &image)
{
    m_package.pictures.append(image);
    return *this;
}

PackageBuilder &PackageBuilder::rtf(const QByteArray &document)
{
    m_package.rtfDocuments.append(document);
    return *this;
}

PackageBuilder &PackageBuilder::password(const QString &text)
{
    m_package.header.packagePassword.setText(text);
    return *this;
}

QImage checkerPicture(int width, int height, QRgb a, QRgb b)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // An even x + y takes b, so the top left pixel is b.
            image.setPixel(x, y, ((x + y) % 2) ? a : b);
        }
    }
    return image;
}

} // namespace zorvo::testing
