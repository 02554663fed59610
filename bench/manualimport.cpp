// A CHM help file of 10,000 topics made a book by "zorvo-book import-chm",
// against extract_chmLib (Debian's libchm-bin) writing the same files out.
//
//   zorvo_bench_manualimport [runs]   import-chm time / extract_chmLib time

#include "benchutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int Chapters = 100;
constexpr int TopicsPerChapter = 100;

// Ends the process from any depth, so the helpers below return only on success and their callers
// check nothing.
[[noreturn]] void die(const QString &text)
{
    std::fprintf(stderr, "error: %s\n", qPrintable(text));
    std::exit(1);
}

void write(const QString &path, const QByteArray &bytes)
{
    // The result is not looked at: if the folder could not be made, opening the file fails and is
    // reported there.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure too, since a cut page would change what both tools are
    // timed on.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        die(path + QStringLiteral(": cannot be written"));
    }
}

QString program(const char *name)
{
    // Searched on the PATH, so a missing tool is named before it is started.
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty()) {
        die(QStringLiteral("%1 is not installed").arg(QLatin1String(name)));
    }
    return path;
}

void run(const QString &command, const QStringList &arguments, const QString &folder = QString())
{
    QProcess process;
    if (!folder.isEmpty()) {
        process.setWorkingDirectory(folder);
    }
    // Error output joins the normal output, so the message below can show either, cut to the last
    // 2000 bytes.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command, arguments);
    // Also false when the program could not be started or has not ended after ten minutes.
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        die(command + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAll().right(2000)));
    }
}

// The help file's project: topic pages in a folder a chapter, each with a
// few paragraphs and links to its neighbours, and the contents nesting them.
QString makeHelpFile(const QString &folder)
{
    QByteArray contents = "<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"></HEAD>"
                          "<BODY><UL>\n";
    // Filled in the same loop as the contents: this becomes the project's [FILES] list, the other
    // the tree in toc.hhc.
    QByteArray files;
    const QByteArray text = QByteArray("Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                                       "incididunt ut labore et dolore magna aliqua. ")
                                .repeated(12);
    for (int c = 0; c < Chapters; ++c) {
        const QByteArray chapter = "chapter" + QByteArray::number(c);
        // A chapter has no page of its own; its entry opens its first topic. The inner list opened
        // here is closed after the chapter's last topic.
        contents += "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Chapter " + QByteArray::number(c)
            + "\"><param name=\"Local\" value=\"" + chapter + "/topic0.html\"></OBJECT>\n<UL>\n";
        for (int t = 0; t < TopicsPerChapter; ++t) {
            const QByteArray name = chapter + "/topic" + QByteArray::number(t) + ".html";
            // The last topic links back to the first, 99 to 0, so no link leads nowhere. The link
            // is relative to the page and leaves out the chapter folder, which the name above
            // needs because it is relative to the project.
            const QByteArray next = "topic" + QByteArray::number((t + 1) % TopicsPerChapter) + ".html";
            write(folder + u'/' + QString::fromLatin1(name),
                  "<html><head><title>Topic " + QByteArray::number(t)
                      + "</title><link rel=\"stylesheet\" "
                        "href=\"../style.css\"></head><body><h1 id=\"top\">Topic "
                      + QByteArray::number(t) + "</h1><p>" + text + "</p><p><a href=\"" + next
                      + "#top\">next</a></p><p>" + text + "</p></body></html>\n");
            files += name + '\n';
            contents += "<LI><OBJECT type=\"text/sitemap\"><param name=\"Name\" value=\"Topic " + QByteArray::number(c)
                + '.' + QByteArray::number(t) + "\"><param name=\"Local\" value=\"" + name + "#top\"></OBJECT>\n";
        }
        contents += "</UL>\n";
    }
    contents += "</UL></BODY></HTML>\n";
    write(folder + QStringLiteral("/style.css"), "body { font-family: sans-serif }\n");
    write(folder + QStringLiteral("/toc.hhc"), contents);
    write(folder + QStringLiteral("/manual.hhp"),
          "[OPTIONS]\nCompiled file=manual.chm\nContents file=toc.hhc\nDefault topic=chapter0/topic0.html\n"
          "Language=0x409 English\nTitle=Synthetic manual\n\n[FILES]\nstyle.css\n"
              + files);
    // Run inside the project folder, because the project names its files and its output,
    // manual.chm, by relative paths.
    run(program("chmcmd"), { QStringLiteral("--no-html-scan"), QStringLiteral("manual.hhp") }, folder);
    return folder + QStringLiteral("/manual.chm");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so the medians below always have
    // a value.
    const int runs = std::max(1, app.arguments().value(1, QStringLiteral("5")).toInt());
    QTemporaryDir dir;
    if (!dir.isValid()) {
        die(QStringLiteral("no temporary directory"));
    }
    // Looked up before the help file is built, so that a missing extractor stops the program
    // before the long part.
    const QString extract = program("extract_chmLib");
    const QString chm = makeHelpFile(dir.filePath(QStringLiteral("project")));
    std::printf("help file: %d topics, %lld bytes\n", Chapters * TopicsPerChapter, QFileInfo(chm).size());

    std::vector<double> ours;
    std::vector<double> theirs;
    // One round more than asked for: 5 runs make 6 rounds, and round 0 is not recorded.
    for (int i = 0; i < runs + 1; ++i) {
        // Each into a fresh folder, in turns, so that neither finds the
        // other's files or a warmer cache; the first round warms up.
        const QString book = dir.filePath(QStringLiteral("book%1").arg(i));
        const QString out = dir.filePath(QStringLiteral("extracted%1").arg(i));
        // Both sides are timed through run(), so each figure includes starting the process and
        // waiting for its end.
        const double a = zorvo::bench::secondsOf([&] {
            run(QStringLiteral(ZORVO_BOOK_TOOL), { QStringLiteral("import-chm"), chm, QStringLiteral("-o"), book });
        });
        const double b = zorvo::bench::secondsOf([&] { run(extract, { chm, out }); });
        if (i > 0) {
            ours.push_back(a);
            theirs.push_back(b);
        }
        // Removed outside the timed calls, so that clearing up adds to neither figure and the
        // copies do not pile up on the disk.
        QDir(book).removeRecursively();
        QDir(out).removeRecursively();
    }
    zorvo::bench::printTimes("import-chm", ours);
    zorvo::bench::printTimes("extract", theirs);
    // The median of each side is taken first, then the ratio: 3 s against 2.5 s gives 1.2. Below 1
    // the import is the faster one.
    zorvo::bench::printResult("manual-import", "ratio", zorvo::bench::median(ours) / zorvo::bench::median(theirs), 1.5);
    return 0;
}
