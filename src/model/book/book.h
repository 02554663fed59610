#pragma once

#include "bookrecords.h"
#include "records/picturestore.h"

#include <QString>

namespace zorvo {

// The book in memory: its tree, settings, look, help text and pictures.
struct Book {
    zorvo::TreeItems tree;
    BookSettings settings;
    LookAssignments look;
    QString helpText;
    PictureStore pictures; // the book picture store, in store order
    bool loaded = false;

    Book();
};

} // namespace zorvo
