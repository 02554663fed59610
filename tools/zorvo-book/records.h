#pragma once

#include "jsonreader.h"
#include "rawfields.h"

#include "book/bookrecords.h"
#include "quiz/model/testrecords.h"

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
TBookSettings DefaultSettings();
TTreeItem DefaultRoot(const QString &helpText);
TTreeItem DefaultItem();
// A container starts as a copy of the sub-item it was made with: the first one.
TTreeItem DefaultContainer(const TTreeItem *firstSubItem);
TPackageHeader DefaultPackageHeader();
Tts_sFields DefaultTest();
oneqFields DefaultQuestion();
// `sameKindBefore` counts the components of that kind placed before it, which
// numbers the default captions ("Кнопка 0", "Кнопка 1", ...).
TComponentRec DefaultComponent(ComponentKind kind, int sameKindBefore);

void PackSettings(JsonObject &object, TBookSettings &settings);
QJsonObject UnpackSettings(const TBookSettings &settings);

void PackLook(JsonObject &object, LookAssignments &look, const Counts &counts);
QJsonObject UnpackLook(const LookAssignments &look, const Counts &counts, Diagnostics &diagnostics,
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
void PackItemFields(JsonObject &object, TTreeItem &item, ItemRole role, const Counts &counts, ItemExtras &extras);
// Links the record and gives it the state the tree computes for it, then
// what the object said about state and open.
void LinkItem(TTreeItem &item, std::int32_t next, std::int32_t first, const ItemExtras &extras);
// The readable object of a stored record and the record those fields pack
// to, linked as the stored record is; "raw" is left to the caller, which
// knows the record's neighbours.
QJsonObject UnpackItemFields(const TTreeItem &stored, const TTreeItem &defaults, ItemRole role, const Counts &counts,
                             Diagnostics &diagnostics, const QString &path, TTreeItem &packed);

void PackPackageHeader(JsonObject &object, TPackageHeader &header);
void UnpackPackageHeader(const TPackageHeader &header, QJsonObject &into);

void PackTest(JsonObject &object, Tts_sFields &test);
QJsonObject UnpackTest(const Tts_sFields &test, Diagnostics &diagnostics, const QString &path);
void PackQuestion(JsonObject &object, oneqFields &question);
QJsonObject UnpackQuestion(const oneqFields &question);

// Reads "kind" first, as the defaults depend on it.
TComponentRec PackComponent(JsonObject &object, const QList<ComponentKind> &earlierKinds, const Counts &counts);
QJsonObject UnpackComponent(const TComponentRec &component, const QList<ComponentKind> &earlierKinds,
                            const Counts &counts, Diagnostics &diagnostics, const QString &path);
// The kind a component's object gives: its stored kind when it is one of the
// six, else the default.
ComponentKind ReadableKind(const TComponentRec &component);

// Why a component's caption names nothing valid for its kind, if it does not.
std::optional<QString> CaptionFault(ComponentKind kind, const QString &caption, const Counts &counts);

} // namespace zorvo::booktool
