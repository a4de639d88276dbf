// The attendance log's state and its CSV export on small real databases.

#include "../reportsfixture.h"

#include "reports/attendance/AttendanceCsv.h"
#include "reports/attendance/AttendanceLogState.h"

#include <QFile>
#include <QTest>

using namespace trelvo;
using namespace trelvo::test;

namespace {

QStringList names(const AttendanceLogState &state)
{
    QStringList out;
    for (const QVariant &row : state.model()->rows()) {
        const QVariantMap map = row.toMap();
        out << (map.value("known").toBool() ? map.value("member_name").toString() : QStringLiteral("?"));
    }
    return out;
}

// The cells of a CSV text as a spreadsheet splits it on `separator`, lines
// included. Minding quotes, a cell that starts with one runs to its closing
// quote ("" inside stands for one), and what follows is taken as written.
QStringList csvCells(const QString &text, QChar separator, bool quotes)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    bool atStart = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                cell += c;
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
            continue;
        }
        if (quotes && atStart && c == u'"') {
            quoted = true;
            atStart = false;
            continue;
        }
        if (c == separator || c == u'\n' || c == u'\r') {
            cells << cell;
            cell.clear();
            atStart = true;
            continue;
        }
        cell += c;
        atStart = false;
    }
    cells << cell;
    return cells;
}

void settle(const AttendanceLogState &state)
{
    QTRY_VERIFY(!state.loading());
    QVERIFY2(state.loaded(), qPrintable(state.errorText()));
}

// `n` check-ins of m1, one a minute on 1 March 2026 from 08:00, newest last.
Puts minutes(int n)
{
    Puts rows{member("m1", "Ana")};
    for (int i = 0; i < n; ++i)
        rows << checkIn(QStringLiteral("a%1").arg(i), "m1", local(2026, 3, 1, 8 + i / 60, i % 60));
    return rows;
}

} // namespace

class AttendanceLogTest : public QObject
{
    Q_OBJECT

private slots:
    // The count read ahead shows nothing, and the count the first visit
    // finds kept still follows the check-ins written since: new ones, and
    // an older one deleted.
    void countReadAheadStaysTrue()
    {
        ReportsDb t;
        t.put(minutes(25));
        AttendanceLogState state(*t.db);
        await(state.readCountAheadAsync());
        QVERIFY(!state.loading());
        QVERIFY(!state.loaded());
        QCOMPARE(state.model()->count(), 0);

        t.put({checkIn("late1", "m1", local(2026, 3, 2, 9, 0)),
               checkIn("late2", "m1", local(2026, 3, 2, 9, 5))});
        auto job = [](SqlConnection &c) {
            c.rawQuery(QStringLiteral("UPDATE attendance SET is_deleted = 1 WHERE id = ?"),
                       {QStringLiteral("a3")});
        };
        await(t.db->transaction(std::move(job)));
        state.ensureLoaded();
        settle(state);
        QCOMPARE(state.totalCount(), 26);
        QCOMPARE(state.model()->get(0).value("id").toString(), QStringLiteral("late2"));
    }

    void paging_data()
    {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pageCount");
        QTest::addRow("first") << 10 << 1 << 1 << 10 << 3;
        QTest::addRow("last, part full") << 10 << 3 << 3 << 5 << 3;
        QTest::addRow("past the end") << 10 << 9 << 3 << 5 << 3;
        QTest::addRow("before the start") << 20 << 0 << 1 << 20 << 2;
        QTest::addRow("one page holds all") << 100 << 2 << 1 << 25 << 1;
    }
    void paging()
    {
        QFETCH(int, pageSize);
        QFETCH(int, asked);
        QFETCH(int, page);
        QFETCH(int, rows);
        QFETCH(int, pageCount);
        ReportsDb t;
        t.put(minutes(25));
        AttendanceLogState state(*t.db);
        state.setPageSize(pageSize);
        settle(state);
        state.goToPage(asked);
        settle(state);
        QCOMPARE(state.page(), page);
        QCOMPARE(state.model()->count(), rows);
        QCOMPARE(state.pageCount(), pageCount);
        QCOMPARE(state.totalCount(), 25);
        // Newest first, across pages.
        QCOMPARE(state.model()->get(0).value("id").toString(),
                 QStringLiteral("a%1").arg(24 - (page - 1) * pageSize));
    }

    void pageSizeChangeReturnsToPageOne()
    {
        ReportsDb t;
        t.put(minutes(25));
        AttendanceLogState state(*t.db);
        state.setPageSize(10);
        settle(state);
        state.goToPage(3);
        settle(state);
        QCOMPARE(state.page(), 3);
        state.setPageSize(20);
        settle(state);
        QCOMPARE(state.page(), 1);
        QCOMPARE(state.pageSize(), 20);
        QCOMPARE(state.model()->count(), 20);
    }

    // A range of whole days: from the first day's 00:00 up to, not
    // including, the next day's; reversed days are swapped. Rows stored with
    // an offset or "Z" count on their local day (Kabul, +04:30), not on the
    // date their text shows.
    void dayRange_data()
    {
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("last");
        QTest::addColumn<QStringList>("ids");
        const QVariant d5 = QDate(2026, 3, 5);
        QTest::addRow("one day") << d5 << d5 << QStringList{"late", "midnight", "zulu"};
        QTest::addRow("two days") << d5 << QVariant(QDate(2026, 3, 6))
                                  << QStringList{"next", "late", "offset", "midnight", "zulu"};
        QTest::addRow("reversed") << QVariant(QDate(2026, 3, 6)) << QVariant(QDate(2026, 3, 4))
                                  << QStringList{"next", "late", "offset", "midnight", "before", "zulu"};
        QTest::addRow("the day before")
            << QVariant(QDate(2026, 3, 4)) << QVariant(QDate(2026, 3, 4)) << QStringList{"before"};
        QTest::addRow("from a date") << QVariant(QDateTime(QDate(2026, 3, 6), QTime(15, 0))) << QVariant()
                                     << QStringList{"next", "offset"};
        QTest::addRow("none") << QVariant() << QVariant()
                              << QStringList{"next", "late", "offset", "midnight", "before", "zulu"};
    }
    void dayRange()
    {
        QFETCH(QVariant, first);
        QFETCH(QVariant, last);
        QFETCH(QStringList, ids);
        ReportsDb t;
        t.put({checkIn("before", "m1", local(2026, 3, 4, 23, 59, 59, 999999)),
               checkIn("midnight", "m1", local(2026, 3, 5, 0, 0)),
               checkIn("late", "m1", local(2026, 3, 5, 23, 59, 59, 500000)),
               checkIn("next", "m1", local(2026, 3, 6, 0, 0)),
               // 07:30 on the 6th in Kabul.
               checkIn("offset", "m1", "2026-03-05T22:00:00.000-05:00"),
               // 02:00 on the 5th in Kabul.
               checkIn("zulu", "m1", "2026-03-04T21:30:00Z")});
        AttendanceLogState state(*t.db);
        state.applyFilters({}, first, last);
        settle(state);
        QStringList got;
        for (const QVariant &row : state.model()->rows())
            got << row.toMap().value("id").toString();
        QCOMPARE(got, ids);
        QCOMPARE(state.totalCount(), ids.size());
    }

    // Names come with the page, whatever the size of the gym; only a deleted
    // or absent member is unknown.
    void namesBeyondTheFirstHundred()
    {
        ReportsDb t;
        Puts rows;
        for (int i = 0; i < 150; ++i)
            rows << member(QStringLiteral("m%1").arg(i),
                           QStringLiteral("Member %1").arg(i, 3, 10, QLatin1Char('0')));
        rows << member("gone", "Gone", local(2025, 1, 1), "active", 1);
        rows << checkIn("a1", "m149", local(2026, 3, 1, 9, 0))
             << checkIn("a2", "gone", local(2026, 3, 1, 10, 0))
             << checkIn("a3", "nobody", local(2026, 3, 1, 11, 0))
             << checkIn("a4", "m120", local(2026, 3, 1, 12, 0));
        t.put(rows);
        AttendanceLogState state(*t.db);
        state.ensureLoaded();
        settle(state);
        QCOMPARE(names(state), (QStringList{"Member 120", "?", "?", "Member 149"}));
        QCOMPARE(state.model()->get(0).value("initial").toString(), "M");
        QCOMPARE(state.model()->get(0).value("time_text").toString(), "12:00 PM");
        QCOMPARE(state.model()->get(0).value("date_text").toString(), "Mar 1, 2026");
    }

    // Refresh lists everyone again; the filter is what the screen keeps.
    void memberFilterAndReset()
    {
        ReportsDb t;
        t.put({member("m1", "Ana"), member("m2", "Bo"), checkIn("a1", "m1", local(2026, 3, 1, 9, 0)),
               checkIn("a2", "m2", local(2026, 3, 1, 10, 0)), checkIn("a3", "m1", local(2026, 3, 1, 11, 0))});
        AttendanceLogState state(*t.db);
        state.setPageSize(20);
        settle(state);
        state.applyFilters("m1", {}, {});
        settle(state);
        QCOMPARE(names(state), (QStringList{"Ana", "Ana"}));
        QCOMPARE(state.memberId(), "m1");
        QCOMPARE(state.pageSize(), 20);
        state.reset();
        settle(state);
        QCOMPARE(state.totalCount(), 3);
        QCOMPARE(state.memberId(), "");
        QCOMPARE(state.pageSize(), 100);
    }

    // The unfiltered count is kept between reads and follows every write.
    void countFollowsWrites()
    {
        ReportsDb t;
        t.put(minutes(5));
        const AttendanceQueries q(*t.db);
        QCOMPARE(await(q.count({})), qint64(5));
        t.put({checkIn("n1", "m1", local(2026, 3, 2)), checkIn("n2", "m1", local(2026, 3, 2)),
               checkIn("n3", "m1", local(2026, 3, 2), 1)});
        QCOMPARE(await(q.count({})), qint64(7));
        await(t.db->execute("UPDATE attendance SET is_deleted = 1 WHERE id = 'a0'"));
        QCOMPARE(await(q.count({})), qint64(6));
        await(t.db->execute("UPDATE attendance SET is_deleted = 0 WHERE id = 'n3'"));
        QCOMPARE(await(q.count({})), qint64(7));
        QCOMPARE(await(q.count({})),
                 t.scalar("SELECT COUNT(*) FROM attendance WHERE is_deleted = 0").toLongLong());
    }

    void csvField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("field");
        QTest::addRow("plain") << "Ana" << QByteArray("Ana");
        QTest::addRow("comma") << "Doe, Jo" << QByteArray("\"Doe, Jo\"");
        QTest::addRow("quote") << "Jo \"JJ\"" << QByteArray("\"Jo \"\"JJ\"\"\"");
        QTest::addRow("formula") << "=1+1" << QByteArray("'=1+1");
        QTest::addRow("formula after a semicolon") << "Ali;=1+1" << QByteArray("\"Ali;'=1+1\"");
        QTest::addRow("fullwidth formula")
            << QStringLiteral("\uFF1D1+1") << QStringLiteral("'\uFF1D1+1").toUtf8();
        QTest::addRow("hyphenated name") << "Jean-Luc" << QByteArray("Jean-Luc");
        QTest::addRow("persian") << QStringLiteral("احمد") << QStringLiteral("احمد").toUtf8();
    }
    void csvField()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, field);
        QCOMPARE(AttendanceCsv::field(text), field);
    }

    // Whatever a name or an id holds, no cell of the file starts a formula,
    // read with a comma, semicolon or tab as separator, minding quotes or not.
    void exportLeavesNoLiveFormula_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("leading") << "=1+1";
        QTest::addRow("after a semicolon") << "Ali;=1+1";
        QTest::addRow("after a comma") << "Ali,+1";
        QTest::addRow("after a tab") << "Ali\t-1+1";
        QTest::addRow("after a line break") << "Ali\n@SUM(A1)";
        QTest::addRow("after a carriage return") << "Ali\r=1";
        QTest::addRow("behind blanks and quotes") << "Ali; \"=1+1";
        QTest::addRow("leading tab") << "\t=1";
        QTest::addRow("fullwidth") << QStringLiteral("Ali;\uFF1D1+1;\uFF0B1;\uFF0D1;\uFF20A1");
    }
    void exportLeavesNoLiveFormula()
    {
        QFETCH(QString, text);
        ReportsDb t;
        t.put({member("m1", text), checkIn("a1", "m1", local(2026, 3, 1, 9, 0)),
               checkIn("a2", text, QVariant(text))});
        const QString path = t.dir.filePath("out.csv");
        QCOMPARE(await(AttendanceCsv::write(*t.db, {}, path, {{text, "T", "N", "I"}, text})), qint64(2));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString all = QString::fromUtf8(file.readAll());
        if (all.startsWith(QChar(0xFEFF)))
            all.remove(0, 1);

        // A cell is live when its first character past blanks, quotes and
        // control characters starts a formula.
        static const QString skipped = QStringLiteral(" \"\t\r\n");
        static const QString triggers = QStringLiteral("=+-@\uFF1D\uFF0B\uFF0D\uFF20");
        for (const QChar separator : {u',', u';', u'\t'}) {
            for (const bool quotes : {true, false}) {
                for (const QString &cell : csvCells(all, separator, quotes)) {
                    qsizetype i = 0;
                    while (i < cell.size() && skipped.contains(cell.at(i)))
                        ++i;
                    QVERIFY2(
                        i == cell.size() || !triggers.contains(cell.at(i)),
                        qPrintable(QStringLiteral("%1 (separator %2, quotes %3)")
                                       .arg(cell,
                                            separator == u'\t' ? QStringLiteral("tab") : QString(separator),
                                            quotes ? "minded" : "ignored")));
                }
            }
        }
        // Read as written, each of the five places the text went (header,
        // name, and the unreadable date, unknown name and id of the second
        // check-in) gives it back with only apostrophes added.
        qsizetype found = 0;
        for (const QString &cell : csvCells(all, u',', true))
            found += QString(cell).remove(QLatin1Char('\'')) == text;
        QCOMPARE(found, 5);
    }

    // Every row of the filter, across slices, in the list's order, ties and
    // undated rows included; UTF-8 with a byte-order mark.
    void exportWritesEveryRow()
    {
        ReportsDb t;
        const int n = int(AttendanceCsv::kSliceRows) * 2 + 7;
        Puts rows{member("m1", QStringLiteral("نور, احمد")), member("m2", "Bo")};
        for (int i = 0; i < n; ++i) // most share one moment: the walk must not lose or repeat any
            rows << checkIn(QStringLiteral("a%1").arg(i, 5, 10, QLatin1Char('0')), i % 2 ? "m1" : "m2",
                            i < 5 ? local(2026, 3, 2, 8, i) : local(2026, 3, 1, 9, 30));
        rows << checkIn("undated", "gone", QVariant());
        t.put(rows);

        const QString path = t.dir.filePath("out.csv");
        QList<qint64> seen;
        const qint64 written = await(
            AttendanceCsv::write(*t.db, {}, path, {{"Date", "Time", "Member Name", "Member ID"}, "Unknown"},
                                 [&](qint64 count) { seen << count; }));
        QCOMPARE(written, qint64(n + 1));
        QVERIFY(seen.size() >= 3);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray all = file.readAll();
        QVERIFY(all.startsWith("\xEF\xBB\xBF"
                               "Date,Time,Member Name,Member ID\r\n"));
        const QList<QByteArray> lines = all.trimmed().split('\n');
        QCOMPARE(lines.size(), n + 2);
        QCOMPARE(lines[1], QByteArray("2026-03-02,08:04:00,Bo,m2\r"));
        QCOMPARE(lines[2],
                 QByteArray("2026-03-02,08:03:00,\"") + QStringLiteral("نور, احمد").toUtf8() + "\",m1\r");
        QCOMPARE(lines.last(), QByteArray(",,Unknown,gone"));
        QSet<QByteArray> distinct(lines.begin(), lines.end());
        QCOMPARE(distinct.size(),
                 1 + 5 + 2 + 1); // header, the early rows, the shared moment of each member, undated
    }

    void exportOfAFilter()
    {
        ReportsDb t;
        t.put({member("m1", "Ana"), checkIn("a1", "m1", local(2026, 3, 1, 9, 0)),
               checkIn("a2", "m2", local(2026, 3, 1, 10, 0)), checkIn("a3", "m1", local(2026, 3, 2, 11, 0))});
        AttendanceLogState state(*t.db);
        state.applyFilters("m1", QDate(2026, 3, 1), QDate(2026, 3, 1));
        settle(state);
        const QString path = t.dir.filePath("ana.csv");
        const QVariantMap answer = await(state.exportTo(path, {"D", "T", "N", "I"}, "?")).toMap();
        QVERIFY2(answer.value("success").toBool(), qPrintable(answer.value("error").toString()));
        QCOMPARE(answer.value("rows").toInt(), 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                            "D,T,N,I\r\n2026-03-01,09:00:00,Ana,m1\r\n"));
        QVERIFY(!state.exporting());
    }

    // A file that cannot be written is a clear error, and nothing is left behind.
    void exportFailure()
    {
        ReportsDb t;
        t.put(minutes(3));
        AttendanceLogState state(*t.db);
        const QString path = t.dir.filePath("missing/folder/out.csv");
        const QVariantMap answer = await(state.exportTo(path, {"D", "T", "N", "I"}, "?")).toMap();
        QVERIFY(!answer.value("success").toBool());
        QVERIFY(!answer.value("error").toString().isEmpty());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!state.exporting());
    }
};

int main(int argc, char *argv[])
{
    qputenv("TZ", "Asia/Kabul");
    QCoreApplication app(argc, argv);
    AttendanceLogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_attendance_log.moc"
