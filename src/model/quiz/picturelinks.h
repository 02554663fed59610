#pragma once

#include "testrecords.h"

namespace zorvo {

// The test package's picture components name their picture by its number,
// written in decimal in their Caption; "-1" is the default picture. They lie
// in every question of every test and, while a question is shown, on the
// question window (`live`).

// How many picture components name picture d.
int testPictureLinkCount(const TestPackage &package, const ComponentRecords *live, int d);

// After picture d left the list: every picture component that names a later
// picture is lowered by one. "-1" and text that is not a number stay.
void renumberTestPictures(TestPackage &package, ComponentRecords *live, int d);

// The picture a picture component's caption names; -1 (the default picture)
// for text that is not a number.
int testPictureIndex(const ComponentRecord &record);

} // namespace zorvo
