#pragma once

#include "jsonreader.h"
#include "rawfields.h"

#include "book/bookrecords.h"
#include "quiz/testrecords.h"

#include <QJsonObject>

#include <optional>

// Each record of a book and a package to and from its manifest object. The
// readers take a record holding its defaults and change what the object
// names; the writers give only what differs from the defaults, and a "raw"
// object for whatever the readable fields cannot give back, found by packing
// the readable fields again and comparing the bytes.

namespace zorvo::booktool {

// The sizes of the lists that records refer to by index.
struct Counts {
    int pictures = 0; // the book's
    int tests = 0;
    int testPictures = 0;
    int rtfStrings = 0;
};

// Defaults of the records the program makes.
BookSettings defaultSettings();
TreeItem defaultRoot(const QString &helpText);
TreeItem defaultItem();
// A container starts as a copy of the sub-item it was made with: the first one.
TreeItem defaultContainer(const TreeItem *firstSubItem);
PackageHeader defaultPackageHeader();
TestRecord defaultTest();
QuestionRecord defaultQuestion();
// `sameKindBefore` counts the components of that kind placed before it, which
// numbers the default captions ("Кнопка 0", "Кнопка 1", ...).
ComponentRecord defaultComponent(ComponentKind kind, int sameKindBefore);

void packSettings(JsonObject &object, BookSettings &settings);
QJsonObject unpackSettings(const BookSettings &settings);

void packLook(JsonObject &object, LookAssignments &look, const Counts &counts);
QJsonObject unpackLook(const LookAssignments &look, const Counts &counts, Diagnostics &diagnostics,
                       const QString &path);

enum class ItemRole { Root, Item, Container };

// What an item's object says beyond its record's own fields; applied once
// the tree is linked.
struct ItemExtras {
    std::optional<std::int32_t> state;
    std::optional<std::uint8_t> open;
    std::optional<std::int32_t> index;
    QString indexPath;
    RawPatch raw;
};

// The readable fields of a tree item and its "state", "open", "index" and
// "raw"; "items" and "container" are the tree's to read.
void packItemFields(JsonObject &object, TreeItem &item, ItemRole role, const Counts &counts, ItemExtras &extras);
// Links the record and gives it the state the tree computes for it, then
// what the object said about state and open.
void linkItem(TreeItem &item, std::int32_t next, std::int32_t first, const ItemExtras &extras);
// The readable object of a stored record and the record those fields pack
// to, linked as the stored record is; "raw" is left to the caller, which
// knows the record's neighbours.
QJsonObject unpackItemFields(const TreeItem &stored, const TreeItem &defaults, ItemRole role, const Counts &counts,
                             Diagnostics &diagnostics, const QString &path, TreeItem &packed);

void packPackageHeader(JsonObject &object, PackageHeader &header);
void unpackPackageHeader(const PackageHeader &header, QJsonObject &into);

void packTest(JsonObject &object, TestRecord &test);
QJsonObject unpackTest(const TestRecord &test, Diagnostics &diagnostics, const QString &path);
void packQuestion(JsonObject &object, QuestionRecord &question);
QJsonObject unpackQuestion(const QuestionRecord &question);

// Reads "kind" first, as the defaults depend on it.
ComponentRecord packComponent(JsonObject &object, const QList<ComponentKind> &earlierKinds, const Counts &counts);
QJsonObject unpackComponent(const ComponentRecord &component, const QList<ComponentKind> &earlierKinds,
                            const Counts &counts, Diagnostics &diagnostics, const QString &path);
// The kind a component's object gives: its stored kind when it is one of the
// six, else the default.
ComponentKind readableKind(const ComponentRecord &component);

// Why a component's caption names nothing valid for its kind, if it does not.
std::optional<QString> captionFault(ComponentKind kind, const QString &caption, const Counts &counts);

} // namespace zorvo::booktool
