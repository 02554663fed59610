#pragma once

#include "records/colour.h"
#include "records/fontrecord.h"
#include "records/shortstring.h"

#include <QList>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// The book's records. They are written to the book file as their raw bytes,
// so every size and offset below is part of the file format. A record starts
// with every byte zero, as one made by growing an array does.

namespace zorvo {

static_assert(std::endian::native == std::endian::little, "records are stored little-endian as they lie in memory");

// Picture index convention of the book's pictures.
constexpr std::int32_t DefaultPicture = -2;
constexpr std::int32_t NoPicture = -1;

enum TreeItemKind : std::int32_t { KindItem = 0, KindContainer = 1, KindPictureRow = 2, KindSeparator = 3 };
enum TreeItemState : std::int32_t { StateNone = -1, StateClosed = 0, StateLeaf = 1, StateOpen = 2 };

// Test link of a tree item.
constexpr std::int32_t NoTestLink = -2;
constexpr std::int32_t AllTestsLink = -1;

struct TreeItem {
    ShortString page {}; // relative to the book's folder; empty = no page
    ShortString caption {};
    ShortString helpCopy {}; // root only: the first 255 characters of the help text
    std::int32_t next {};
    std::int32_t first {};
    std::int32_t kind {};
    std::int32_t leafPicture {};
    std::int32_t openPicture {};
    std::int32_t closedPicture {};
    std::int32_t state {};
    std::uint8_t open {};
    std::uint8_t padding1[3] = {};
    FontRecord normalFont {};
    FontRecord hoverFont {};
    std::int32_t normalColor {};
    std::int32_t selectedColor {};
    std::int16_t cursor {};
    std::uint8_t padding2[2] = {};
    std::int32_t testLink {};

    // The root record that the first item of an empty book brings.
    static TreeItem newRoot();
};
static_assert(sizeof(TreeItem) == 1360);
static_assert(std::is_trivially_copyable_v<TreeItem> && std::is_standard_layout_v<TreeItem>);
static_assert(offsetof(TreeItem, page) == 0);
static_assert(offsetof(TreeItem, caption) == 256);
static_assert(offsetof(TreeItem, helpCopy) == 512);
static_assert(offsetof(TreeItem, next) == 768);
static_assert(offsetof(TreeItem, first) == 772);
static_assert(offsetof(TreeItem, kind) == 776);
static_assert(offsetof(TreeItem, leafPicture) == 780);
static_assert(offsetof(TreeItem, openPicture) == 784);
static_assert(offsetof(TreeItem, closedPicture) == 788);
static_assert(offsetof(TreeItem, state) == 792);
static_assert(offsetof(TreeItem, open) == 796);
static_assert(offsetof(TreeItem, normalFont) == 800);
static_assert(offsetof(TreeItem, hoverFont) == 1072);
static_assert(offsetof(TreeItem, normalColor) == 1344);
static_assert(offsetof(TreeItem, selectedColor) == 1348);
static_assert(offsetof(TreeItem, cursor) == 1352);
static_assert(offsetof(TreeItem, testLink) == 1356);

using TreeItems = QList<TreeItem>;

struct BookSettings {
    ShortString bookName {};
    std::uint8_t testButtonShown {};
    ShortString testButtonHint {};
    std::uint8_t helpButtonShown {};
    ShortString helpButtonHint {};
    std::uint8_t minimizeButtonShown {};
    ShortString minimizeButtonHint {};
    std::uint8_t closeButtonShown {}; // stored only: the close button is always shown
    ShortString closeButtonHint {};
    std::uint8_t topHideButtonShown {}; // stored only
    ShortString topHideHintOpen {};
    ShortString topHideHintHidden {};
    std::uint8_t treeHideButtonShown {}; // stored only
    ShortString treeHideHintOpen {};
    ShortString treeHideHintHidden {};
    std::uint8_t padding1[2] {};
    std::int32_t navButtonsColor {};
    ShortString navButtonsHint {};
    std::uint8_t showSplash {};
    ShortString bookPassword {}; // empty = none
    ShortString reservedString {};
    std::uint8_t reservedBytes[259] {};
    std::int32_t reservedInt1 {};
    std::int32_t reservedInt2 {};
    std::uint8_t reservedByte1 {};
    std::uint8_t reservedByte2 {};
    std::uint8_t padding2[2] {};
};
static_assert(sizeof(BookSettings) == 3356);
static_assert(std::is_trivially_copyable_v<BookSettings> && std::is_standard_layout_v<BookSettings>);
static_assert(offsetof(BookSettings, bookName) == 0);
static_assert(offsetof(BookSettings, testButtonShown) == 256);
static_assert(offsetof(BookSettings, testButtonHint) == 257);
static_assert(offsetof(BookSettings, helpButtonShown) == 513);
static_assert(offsetof(BookSettings, helpButtonHint) == 514);
static_assert(offsetof(BookSettings, minimizeButtonShown) == 770);
static_assert(offsetof(BookSettings, minimizeButtonHint) == 771);
static_assert(offsetof(BookSettings, closeButtonShown) == 1027);
static_assert(offsetof(BookSettings, closeButtonHint) == 1028);
static_assert(offsetof(BookSettings, topHideButtonShown) == 1284);
static_assert(offsetof(BookSettings, topHideHintOpen) == 1285);
static_assert(offsetof(BookSettings, topHideHintHidden) == 1541);
static_assert(offsetof(BookSettings, treeHideButtonShown) == 1797);
static_assert(offsetof(BookSettings, treeHideHintOpen) == 1798);
static_assert(offsetof(BookSettings, treeHideHintHidden) == 2054);
static_assert(offsetof(BookSettings, navButtonsColor) == 2312);
static_assert(offsetof(BookSettings, navButtonsHint) == 2316);
static_assert(offsetof(BookSettings, showSplash) == 2572);
static_assert(offsetof(BookSettings, bookPassword) == 2573);
static_assert(offsetof(BookSettings, reservedString) == 2829);
static_assert(offsetof(BookSettings, reservedBytes) == 3085);
static_assert(offsetof(BookSettings, reservedInt1) == 3344);
static_assert(offsetof(BookSettings, reservedInt2) == 3348);
static_assert(offsetof(BookSettings, reservedByte1) == 3352);
static_assert(offsetof(BookSettings, reservedByte2) == 3353);

// Writes every default of the settings record. The reserved bytes and the
// padding keep what they hold.
void setSettingsDefaults(BookSettings &settings);

constexpr int LookElementCount = 52;

struct LookAssignments {
    std::int32_t count {}; // elements whose picture index is not DefaultPicture
    std::int32_t pictures[LookElementCount] {};

    // The number of elements whose index is not DefaultPicture.
    std::int32_t assignedCount() const;
};
static_assert(sizeof(LookAssignments) == 212);
static_assert(offsetof(LookAssignments, count) == 0);
static_assert(offsetof(LookAssignments, pictures) == 4);

// With the count at 0 every element returns to its built-in picture.
void applyLookDefaults(LookAssignments &look);

} // namespace zorvo
