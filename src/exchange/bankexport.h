#pragma once

#include "importreport.h"
#include "questionbank.h"

#include "quiz/testrecords.h"

#include <QList>

namespace zorvo {

// The tests of the package as a question bank, one category a test, for the
// writers of other systems' formats. A question of radio buttons with one
// chosen is a one-answer question; one of check boxes (or of both kinds)
// takes any answers, its right choices sharing the whole mark and each
// wrong one taking it all away, in the shares Moodle accepts. Its text is
// the rich text on the question that is not a choice's, its pictures those
// on it, in reading order. A question Moodle has no form for (fewer than two
// check boxes or radio buttons, no answer chosen, a choice without text) is left out and
// named in the report; so is each one Moodle would give partial credit for.
QuestionBank packageToBank(const TestPackage &package, ImportReport &report);

// The shares of the mark in percent, among Moodle's grades, that `count`
// right choices of a question take together to make the whole mark; none
// when its grades cannot make it (more than 20 right choices).
QList<double> rightChoiceShares(int count);

} // namespace zorvo
