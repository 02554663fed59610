#pragma once

#include "book/book.h"
#include "shell/defaultlook.h"

#include <QHash>
#include <QImage>
#include <QSize>

// The sizes of the built-in pictures, as the shell is designed around them.
inline const QHash<QString, QSize> &defaultPictureSizes()
{
    static const QHash<QString, QSize> sizes = {
        { "ltbr", { 18, 22 } },     { "rtbr", { 18, 22 } },    { "ldbr", { 19, 22 } },      { "rdbr", { 18, 21 } },
        { "tbl", { 52, 3 } },       { "lbl", { 3, 43 } },      { "cont", { 26, 158 } },     { "rtlr", { 26, 18 } },
        { "fill", { 26, 4 } },      { "rtdr", { 26, 18 } },    { "testpas", { 23, 22 } },   { "testac", { 23, 22 } },
        { "helppas", { 23, 22 } },  { "helpac", { 23, 22 } },  { "minpas", { 23, 22 } },    { "minac", { 23, 22 } },
        { "closepas", { 23, 22 } }, { "closeac", { 23, 22 } }, { "hidepas", { 22, 22 } },   { "hideac", { 22, 22 } },
        { "maxpas", { 22, 22 } },   { "maxac", { 22, 22 } },   { "splash", { 576, 403 } },  { "NoImage", { 0, 0 } },
        { "Theme", { 132, 81 } },   { "kel", { 151, 12 } },    { "Themepic", { 157, 56 } }, { "NavBut", { 36, 54 } },
    };
    return sizes;
}

// Gives a book a look of its own with the built-in pictures' sizes: element
// i shows book picture i, filled with one colour per element, so tests see
// the designed geometry whatever pictures the build carries.
inline void useStandInLook(zorvo::Book &book)
{
    book.pictures.clear();
    for (int i = 0; i < int(zorvo::LookElements.size()); ++i) {
        const QSize size
            = defaultPictureSizes().value(QString::fromLatin1(zorvo::LookElements[std::size_t(i)].defaultPicture));
        if (size.isEmpty()) {
            book.look.pictures[i] = zorvo::NoPicture;
            continue;
        }
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv((i * 37) % 360, 120, 220));
        book.look.pictures[i] = int(book.pictures.size());
        book.pictures.append(picture);
    }
    book.look.count = book.look.assignedCount();
}
