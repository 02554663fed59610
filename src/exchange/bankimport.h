#pragma once

#include "importreport.h"
#include "questionbank.h"

#include "quiz/testrecords.h"

namespace zorvo {

struct ImportSummary {
    int tests = 0;
    int questions = 0;
};

// Appends one test per category of the bank to the package, each question
// laid out on the question window (questionlayout.h), its text and rich
// choices as RTF documents and its pictures in the package's store; what
// was there stays as it was. A question of one choice becomes radio buttons
// whose key is its best choice, one of any choices check boxes whose key is
// every choice with a share of the mark; a run scores a question right or
// wrong as a whole, and the report names each question that thereby loses
// partial credit, and each question left out.
ImportSummary appendQuestionBank(TestPackage &package, const QuestionBank &bank, ImportReport &report);

} // namespace zorvo
