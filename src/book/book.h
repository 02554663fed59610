#pragma once

#include "bookrecords.h"
#include "records/picturestore.h"

#include <QString>

namespace zorvo {

// The book in memory: its tree, settings, look, help text and pictures.
struct Book {
    zorvo::Treearray Treearray;
    TBookSettings Settings;
    LookAssignments Look;
    QString HelpText;
    PictureStore Pictures; // the book picture store, in store order
    bool BookLoaded = false;

    Book();
};

} // namespace zorvo
