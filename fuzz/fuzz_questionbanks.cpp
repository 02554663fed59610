// Fuzzes the readers of question banks (Moodle XML, GIFT, Aiken), the
// layout of the questions they give and the writers. The first byte chooses
// the format as a file's name would; any bytes must read without harm, and
// what was taken must go out again as files that read back without error.

#include "exchange/bankexport.h"
#include "exchange/bankimport.h"
#include "exchange/testexchange.h"
#include "quiz/testpackage.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace zorvo;

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "round trip failed: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Rich text is laid out with a graphical application's fonts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int qtArgc = 1;
    static char *qtArgv[] = { (*argv)[0], nullptr };
    Q_UNUSED(argc)
    new QGuiApplication(qtArgc, qtArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    static const char *const names[] = { "bank.xml", "bank.gift", "bank.txt" };
    const QString name = QString::fromLatin1(names[data[0] % 3]);
    const QByteArray content(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QuestionBank bank;
    ImportReport report;
    if (readQuestionBank(content, name, bank, report)) {
        return 0;
    }
    TestPackage package;
    appendQuestionBank(package, bank, report);
    QByteArray written = writeTestPackage(package);
    TestPackage read;
    require(loadTestPackageInPlace(read, written.data(), written.size()) == PackageReadResult::Loaded,
            "the package made reads back");
    const QuestionBank out = packageToBank(package, report);
    for (const BankFormat format : { BankFormat::MoodleXml, BankFormat::Gift }) {
        QuestionBank again;
        ImportReport notes;
        require(
            !readQuestionBank(writeQuestionBank(out, format),
                              format == BankFormat::MoodleXml ? QStringLiteral("out.xml") : QStringLiteral("out.gift"),
                              again, notes),
            "a bank written reads back");
        require(again.questionCount() == out.questionCount(), "a bank written keeps its questions");
    }
    return 0;
}
