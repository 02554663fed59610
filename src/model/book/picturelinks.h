#pragma once

#include <cstdint>
#include <span>

namespace zorvo {

struct Book;

// The places that refer to the book's pictures by number: the leaf, open and
// closed pictures of every tree item and the 52 look elements. The item
// dialog's working pictures, while it is open, are passed as `others`.

// How many of those references name picture d.
int bookPictureLinkCount(const Book &book, int d, std::span<const std::int32_t> others = {});

// After picture d left the list (the later ones moved up a place): every
// reference to a later picture is lowered by one.
void renumberBookPictures(Book &book, int d, std::span<std::int32_t> others = {});

// Where a reference held elsewhere points after picture d was deleted: a
// later picture is one place lower; d itself is gone (-1); the rest stay.
int pictureIndexAfterDelete(int index, int d);

} // namespace zorvo
