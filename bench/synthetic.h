#pragma once

#include "book/book.h"
#include "quiz/testrecords.h"

#include <cstdint>

namespace zorvo {

// The shape of a generated book. The defaults describe a large but
// plausible textbook; smaller values give quick books for checks.
struct SyntheticSize {
    int treeItems = 20000; // chapters + sections + pages; containers come on top
    int chapters = 50;
    int sectionsPerChapter = 8; // the remaining items are spread as pages over the sections
    int pictures = 200;
    int pictureSide = 256; // square RGB32 pictures
    int tests = 25;
    int questions = 500; // over all tests
    int componentsPerQuestion = 20;
    int testPictures = 20; // pictures the image components show
    std::uint64_t seed = 0x5A6F72766FULL;
};

struct SyntheticBook {
    Book book;
    TestPackage package;
};

// The same size and seed always give the same bytes.
SyntheticBook makeSyntheticBook(const SyntheticSize &size = {});

// The tree of the big-book benchmarks: the root (the start page
// "pages/index.html"), a first chapter (record 1) of `bigSections` sections
// with `subSections` sub-sections each, and further chapters of up to a
// hundred sections each until the tree holds `records` records, containers
// counted. Every item has a page of its own.
TreeItems makeBigTree(int records = 100000, int bigSections = 5000, int subSections = 9);
constexpr int BigChapter = 1;

// One picture with gradients and shapes, so that it is neither blank nor
// trivially compressible.
QImage makeSyntheticPicture(int side, std::uint64_t seed);

// An 8-bit run-length compressed BMP file of diagonal bands: a few bytes a
// row on disk, width × height pixels once decoded.
QByteArray makeRlePicture(int width, int height, std::uint64_t seed);

// A small book whose pictures are `count` such files of side × side pixels;
// every look element shows the first one.
SyntheticBook makePictureBomb(int count = 100, int side = 5600);

} // namespace zorvo
