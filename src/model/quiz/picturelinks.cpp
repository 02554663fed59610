/*
 * Finds picture components by parsing their captions, then counts or lowers the numbers in them.
 * Both operations walk the stored questions first and then the live list, which is passed
 * separately and may be null. They share one walk that skips other kinds and captions that are no
 * number.
 */
#include "picturelinks.h"

namespace zorvo {

namespace {

bool namesPicture(const ComponentRecord &record, int &index)
{
    if (record.kind() != ComponentKind::Image) {
        return false;
    }
    bool ok = false;
    index = record.caption.text().toInt(&ok);
    return ok;
}

// Taking the list type as a parameter lets one walk serve both const lists for counting and
// mutable ones for rewriting.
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

int testPictureIndex(const ComponentRecord &record)
{
    bool ok = false;
    const int index = record.caption.text().toInt(&ok);
    return ok ? index : -1;
}

int testPictureLinkCount(const TestPackage &package, const ComponentRecords *live, int d)
{
    int count = 0;
    const auto visit = [&](const ComponentRecord &, int index) { count += index == d ? 1 : 0; };
    for (const Test &test : package.tests) {
        for (const Question &question : test.questions) {
            forEachPictureRecord(question.components, visit);
        }
    }
    if (live) {
        forEachPictureRecord(*live, visit);
    }
    return count;
}

void renumberTestPictures(TestPackage &package, ComponentRecords *live, int d)
{
    const auto renumber = [d](ComponentRecords &components) {
        // Only lists that hold a later picture are written, so that lists
        // shared with a run's copies stay shared.
        bool later = false;
        // Walking a mutable list would already detach it from its copies, so the search for later
        // numbers uses a const view.
        forEachPictureRecord(std::as_const(components),
                             [&](const ComponentRecord &, int index) { later = later || index > d; });
        if (later) {
            forEachPictureRecord(components, [d](ComponentRecord &record, int index) {
                if (index > d) {
                    // With d = 2, "3" becomes "2", while "1" and "2" stay.
                    record.caption.setText(QString::number(index - 1));
                }
            });
        }
    };
    for (Test &test : package.tests) {
        for (Question &question : test.questions) {
            renumber(question.components);
        }
    }
    if (live) {
        renumber(*live);
    }
}

} // namespace zorvo
