/*
 * Counts and lowers the picture numbers that Image components keep as caption text. Both passes go
 * through the questions of each test and then the live list, if there is one. They share
 * forEachPictureRecord, which hands on just the Image records whose caption parses as an integer.
 */
#include "picturelinks.h"

namespace zorvo {

namespace {

bool namesPicture(const TComponentRec &record, int &index)
{
    if (record.kind() != ComponentKind::Image) {
        return false;
    }
    bool ok = false;
    // "-1" parses as well, so the default picture is visited like the others.
    index = record.Caption.text().toInt(&ok);
    return ok;
}

// Components may be a const list, which is walked without detaching it from its copies.
template<typename Components, typename Visit> void forEachPictureRecord(Components &components, Visit &&visit)
{
    for (auto &record : components) {
        int index = 0;
        if (namesPicture(record, index)) {
            visit(record, index);
        }
    }
}

} // namespace

// The kind is not checked here, unlike in namesPicture.
int TestPictureIndex(const TComponentRec &record)
{
    bool ok = false;
    const int index = record.Caption.text().toInt(&ok);
    return ok ? index : -1;
}

int TestPictureLinkCount(const TestPackage &package, const Tcomponents *live, int d)
{
    int count = 0;
    const auto visit = [&](const TComponentRec &, int index) { count += index == d ? 1 : 0; };
    for (const Tts_s &test : package.Tests) {
        for (const oneq &question : test.Questions) {
            forEachPictureRecord(question.Components, visit);
        }
    }
    if (live) {
        forEachPictureRecord(*live, visit);
    }
    return count;
}

void RenumberTestPictures(TestPackage &package, Tcomponents *live, int d)
{
    const auto renumber = [d](Tcomponents &components) {
        // Only lists that hold a later picture are written, so that lists
        // shared with a run's copies stay shared.
        bool later = false;
        forEachPictureRecord(std::as_const(components),
                             [&](const TComponentRec &, int index) { later = later || index > d; });
        if (later) {
            forEachPictureRecord(components, [d](TComponentRec &record, int index) {
                // When picture 2 has gone, "3" becomes "2", while "2" and "1" stay.
                if (index > d) {
                    record.Caption.setText(QString::number(index - 1));
                }
            });
        }
    };
    for (Tts_s &test : package.Tests) {
        for (oneq &question : test.Questions) {
            renumber(question.Components);
        }
    }
    if (live) {
        renumber(*live);
    }
}

} // namespace zorvo
