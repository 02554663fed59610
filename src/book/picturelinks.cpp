/*
 * Finds and adjusts the picture numbers held in tree items, look elements and the caller's own
 * list when a picture is deleted. Counting and renumbering must cover the same places, so a new
 * kind of reference has to be added to both.
 */
#include "picturelinks.h"

#include "book.h"

namespace zorvo {

namespace {

template<typename Visit> void forEachReference(const Book &book, Visit &&visit)
{
    for (const TTreeItem &item : book.Treearray) {
        visit(item.leafPicture);
        visit(item.openPicture);
        visit(item.closedPicture);
    }
    for (std::int32_t index : book.Look.pictures) {
        visit(index);
    }
}

} // namespace

int BookPictureLinkCount(const Book &book, int d, std::span<const std::int32_t> others)
{
    int count = 0;
    const auto visit = [&](std::int32_t index) { count += index == d ? 1 : 0; };
    forEachReference(book, visit);
    for (std::int32_t index : others) {
        visit(index);
    }
    return count;
}

void RenumberBookPictures(Book &book, int d, std::span<std::int32_t> others)
{
    // With d = 3, 5 becomes 4, while 3 and the negative special values stay.
    const auto lower = [d](std::int32_t &index) {
        if (index > d) {
            --index;
        }
    };
    for (TTreeItem &item : book.Treearray) {
        lower(item.leafPicture);
        lower(item.openPicture);
        lower(item.closedPicture);
    }
    for (std::int32_t &index : book.Look.pictures) {
        lower(index);
    }
    for (std::int32_t &index : others) {
        lower(index);
    }
}

// With d = 3, 5 gives 4, 3 gives -1 and 2 stays 2.
int PictureIndexAfterDelete(int index, int d)
{
    if (index > d) {
        return index - 1;
    }
    return index == d ? -1 : index;
}

} // namespace zorvo
