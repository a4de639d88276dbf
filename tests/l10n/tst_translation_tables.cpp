// Checks the hand-kept text tables (src/l10n/trelvo_*.ts) against each other,
// against the keys the product needs, and against every translatable literal in
// the source tree.

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

#include "textscanner.h"

namespace {

// One language's table as read from its file. The message list keeps file order and repeated
// entries for the tidiness checks; the map serves lookups by key.
struct TextTable
{
    // The language attribute of the file's root element, not the name the file was asked for by,
    // so that the two can be compared.
    QString language;
    QStringList contexts;
    QList<QPair<QString, QString>> messages; // source, translation, in file order
    QStringList problems;                    // unfinished or plural entries
    // A repeated source keeps its last translation here, so a duplicate can be seen in messages
    // but not in this map.
    QMap<QString, QString> bySource;
};

// Reads the file in one pass. Failures are collected in problems instead of being asserted,
// because a QVERIFY can only return from a function without a result. A caller that ignores
// problems gets an empty or partial table when reading fails.
TextTable readTable(const QString &language)
{
    TextTable table;
    QFile file(QStringLiteral(TRELVO_SOURCE_DIR "/l10n/trelvo_%1.ts").arg(language));
    if (!file.open(QIODevice::ReadOnly)) {
        table.problems << QStringLiteral("cannot open ") + file.fileName();
        return table;
    }
    QXmlStreamReader xml(&file);
    // Outlives the loop's turns because a translation element comes after its source element and
    // has to be paired with it.
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("TS")) {
            table.language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (xml.name() == QLatin1String("name")) {
            table.contexts << xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // A finished entry carries no type attribute. One marked "unfinished" is reported with
            // its source text, and its translation is still stored below.
            if (xml.attributes().hasAttribute(QLatin1String("type")))
                table.problems << source + QStringLiteral(": marked ") +
                                      xml.attributes().value(QLatin1String("type")).toString();
            // Text inside child elements is joined to the translation; the default mode would
            // raise a parse error at the first child.
            const QString translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            table.messages.append({source, translation});
            table.bySource.insert(source, translation);
        } else if (xml.name() == QLatin1String("numerusform")) {
            table.problems << source + QStringLiteral(": plural forms are not used");
        }
    }
    // Malformed or cut-off XML ends the loop above like a normal end of file, so the error has to
    // be asked for afterwards.
    if (xml.hasError())
        table.problems << xml.errorString();
    return table;
}

// The numbered markers of a text, sorted and with repeats kept. A translation may therefore
// reorder them, but may not drop, add or repeat one: "%2 / %1" and "Page %1 of %2" both give %1,
// %2.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%\\d+"));
    QStringList found;
    for (const auto &match : marker.globalMatch(text))
        found << match.captured();
    found.sort();
    return found;
}

// A strict order: letter case is ignored at first and decides only between texts that are
// otherwise equal. "apple" comes before "Banana", and "Save" before "save". Two identical texts
// give false, which is how repeated keys are caught.
bool inTableOrder(const QString &a, const QString &b)
{
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded < 0 || (folded == 0 && a < b);
}

// Texts that are the same in every language.
const QSet<QString> untranslated{QStringLiteral("Trelvo"), QStringLiteral("UUID"),
                                 QStringLiteral("UUID: %1")};

} // namespace

// Each test reads the files anew, so the tests share no state and can run singly or in any order.
class TestTranslationTables : public QObject
{
    Q_OBJECT

private slots:
    void tableIsTidy_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addRow("fa") << "fa";
        QTest::addRow("ps") << "ps";
    }

    // One context, sorted by source text, no duplicates, nothing unfinished.
    void tableIsTidy()
    {
        QFETCH(QString, language);
        const TextTable table = readTable(language);
        // Checked first, since a file that could not be opened leaves the other fields empty and
        // would fail below with a less useful message.
        QVERIFY2(table.problems.isEmpty(), qPrintable(table.problems.join(QLatin1Char('\n'))));
        QCOMPARE(table.language, language);
        QCOMPARE(table.contexts, QStringList{QStringLiteral("Trelvo")});
        // Comparing neighbours is enough: the order is strict and transitive, so if each pair is
        // in order the whole list is sorted and holds no key twice. A table with one entry or none
        // skips the loop.
        for (qsizetype i = 1; i < table.messages.size(); ++i) {
            const QString &before = table.messages[i - 1].first;
            const QString &after = table.messages[i].first;
            QVERIFY2(
                inTableOrder(before, after),
                qPrintable(
                    QStringLiteral("out of order or repeated: \"%1\" before \"%2\"").arg(before, after)));
        }
    }

    // Uses the same language rows as tableIsTidy, so a language added there is checked here too.
    void everyTextIsTranslated_data() { tableIsTidy_data(); }

    // Non-empty, not English copied, and the same placeholders as the key.
    void everyTextIsTranslated()
    {
        QFETCH(QString, language);
        const TextTable table = readTable(language);
        // Faults are gathered and reported together, so one run lists every entry that needs work.
        QStringList problems;
        for (const auto &[source, translation] : table.messages) {
            // A translation made of spaces alone counts as empty.
            if (translation.trimmed().isEmpty())
                problems << QStringLiteral("empty: ") + source;
            else if (translation == source && !untranslated.contains(source))
                problems << QStringLiteral("English copied: ") + source;
            // Separate from the checks above, so an empty translation of a text with %1 is
            // reported twice, once for each fault.
            if (placeholders(source) != placeholders(translation))
                problems << QStringLiteral("placeholders differ: ") + source;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void tablesHoldTheSameKeys()
    {
        const TextTable persian = readTable(QStringLiteral("fa"));
        const TextTable pashto = readTable(QStringLiteral("ps"));
        // QMap returns its keys sorted, so the position of an entry in its file plays no part in
        // this comparison.
        QCOMPARE(persian.bySource.keys(), pashto.bySource.keys());
    }

    // The keys the screens are described with (prefix texts as %1 templates).
    void requiredKeysArePresent()
    {
        QFile file(QStringLiteral(TRELVO_L10N_TEST_DIR "/required_keys.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // Skipping empty parts drops blank lines and the empty piece after the final line break.
        const QStringList required =
            QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // Guards against a list that was cut short, which would let the check below pass without
        // testing much.
        QVERIFY(required.size() > 200);
        // Looking in one table is enough here, because tablesHoldTheSameKeys requires the other to
        // have the same keys.
        const TextTable persian = readTable(QStringLiteral("fa"));
        QStringList missing;
        for (const QString &key : required) {
            if (!persian.bySource.contains(key))
                missing << key;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }

    void scannerFindsLiterals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("texts");
        QTest::addRow("qsTr") << "text: qsTr(\"Access Granted\")" << QStringList{"Access Granted"};
        QTest::addRow("single quotes") << "text: qsTr('Save')" << QStringList{"Save"};
        QTest::addRow("template") << "qsTr(\"Page %1 of %2\").arg(p).arg(n)" << QStringList{"Page %1 of %2"};
        // After C++ unescaping, the scanner sees backslashes before the inner quotes. They must
        // neither end the literal early nor remain in the result.
        QTest::addRow("escaped quote") << "qsTr( \"Say \\\"hi\\\"\" )" << QStringList{"Say \"hi\""};
        QTest::addRow("tr") << "emit failed(tr(\"Sync completed\"));" << QStringList{"Sync completed"};
        // The first argument is the context, so "X" must not be reported as a text.
        QTest::addRow("translate") << "QCoreApplication::translate(\"X\", \"Refresh\")"
                                   << QStringList{"Refresh"};
        QTest::addRow("noop") << "QT_TR_NOOP(\"Morning\"), qsTranslate(\"C\", \"Night\")"
                              << QStringList{"Morning", "Night"};
        QTest::addRow("text()") << "AppLocalizations::text(QStringLiteral(\"Members\"))"
                                << QStringList{"Members"};
        QTest::addRow("variable") << "qsTr(label)" << QStringList{};
        // Names that merely contain a known one must not match: qsTrId continues after qsTr, and
        // str has a letter before tr.
        QTest::addRow("other name") << "qsTrId(\"x\"); str(\"y\")" << QStringList{};
    }

    void scannerFindsLiterals()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, texts);
        QStringList found;
        for (const FoundText &text : translatableTexts(code))
            found << text.text;
        // The scanner returns its finds grouped by kind of call, so both lists are sorted before
        // they are compared.
        found.sort();
        texts.sort();
        QCOMPARE(found, texts);
    }

    // Every literal given to qsTr()/tr() anywhere under src/ has its Persian and
    // Pashto text. A new screen text fails here until it is added to both tables.
    void sourceTextsAreInTheTables()
    {
        const TextTable persian = readTable(QStringLiteral("fa"));
        const TextTable pashto = readTable(QStringLiteral("ps"));
        QStringList missing;
        int scanned = 0;
        // The file patterns cover QML, JavaScript and C++ with its headers, in all folders below
        // the source folder.
        QDirIterator files(QStringLiteral(TRELVO_SOURCE_DIR), {"*.qml", "*.js", "*.cpp", "*.h"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            ++scanned;
            for (const FoundText &found : translatableTexts(QString::fromUtf8(file.readAll()))) {
                // A text is reported if either table lacks it. In the message the text is filled
                // in last, so that a %1 inside it is not taken for a place to fill.
                if (!persian.bySource.contains(found.text) || !pashto.bySource.contains(found.text))
                    missing << QStringLiteral("%1:%2: \"%3\"")
                                   .arg(file.fileName())
                                   .arg(found.line)
                                   .arg(found.text);
            }
        }
        // A wrong source folder would give no files and so nothing missing; this keeps such a run
        // from passing.
        QVERIFY(scanned > 0);
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("texts without a translation:\n") + missing.join('\n')));
    }
};

// The tests read files only, so they run without a display.
QTEST_GUILESS_MAIN(TestTranslationTables)
#include "tst_translation_tables.moc"
