/*
 * Counts references to a book picture, and shifts them once that picture has left the list. Both
 * jobs cover the three picture fields of the tree items, the look elements and the caller's extra
 * indexes.
 */
#include "picturelinks.h"

#include "book.h"

namespace zorvo {

namespace {

template<typename Visit> void forEachReference(const Book &book, Visit &&visit)
{
    for (const TreeItem &item : book.tree) {
        visit(item.leafPicture);
        visit(item.openPicture);
        visit(item.closedPicture);
    }
    for (std::int32_t index : book.look.pictures) {
        visit(index);
    }
}

} // namespace

int bookPictureLinkCount(const Book &book, int d, std::span<const std::int32_t> others)
{
    int count = 0;
    const auto visit = [&](std::int32_t index) { count += index == d ? 1 : 0; };
    forEachReference(book, visit);
    for (std::int32_t index : others) {
        visit(index);
    }
    return count;
}

void renumberBookPictures(Book &book, int d, std::span<std::int32_t> others)
{
    // With d = 3, an index of 4 becomes 3, while 3 itself and the negative conventions stay. An
    // index equal to d is therefore not cleared here.
    const auto lower = [d](std::int32_t &index) {
        if (index > d) {
            --index;
        }
    };
    for (TreeItem &item : book.tree) {
        lower(item.leafPicture);
        lower(item.openPicture);
        lower(item.closedPicture);
    }
    for (std::int32_t &index : book.look.pictures) {
        lower(index);
    }
    for (std::int32_t &index : others) {
        lower(index);
    }
}

int pictureIndexAfterDelete(int index, int d)
{
    if (index > d) {
        return index - 1;
    }
    return index == d ? -1 : index;
}

} // namespace zorvo
