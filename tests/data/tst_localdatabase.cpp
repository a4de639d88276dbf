// The asynchronous operations of LocalDatabase: values, queries, writes,
// transactions, order, threads and the checks on names.

#include "data/Timestamp.h"
#include "datatest.h"

#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace trelvo;
using namespace trelvo::test;

// Checks LocalDatabase from the caller's side: a test issues tasks, blocks on them with await, and
// compares what comes back with what SQLite should hold. Each test gets a new database file in a
// new temporary folder, with an untyped table, loose, next to the program's own tables. Functions
// ending in _data fill a table of cases, and the test of the same name runs once for each row,
// fetching the columns by name. Jobs passed to run or transaction receive the SqlConnection on the
// worker thread, so they hand results back as return values and the assertions stay in the test.
class LocalDatabaseTest : public QObject
{
    Q_OBJECT

private:
    // Declared before m_db, so that on destruction the database goes first and the folder under it
    // last.
    std::optional<QTemporaryDir> m_dir;
    std::unique_ptr<LocalDatabase> m_db;

    // Five plans, created in order p1..p5.
    void addPlans()
    {
        // Every value follows from i: i = 0 gives p1, price 10 and 2024-01-01, i = 4 gives p5,
        // price 50 and 2024-01-05. The expected results of several tests are worked out from these
        // numbers. Columns not named here, such as is_deleted, take their defaults.
        await(m_db->transaction([](SqlConnection &c) {
            const char *names[] = {"Gold", "Silver", "Bronze", "Day pass", "Student"};
            for (int i = 0; i < 5; ++i)
                c.insert("plans", {{"id", QStringLiteral("p%1").arg(i + 1)},
                                   {"name", names[i]},
                                   {"price", 10.0 * (i + 1)},
                                   {"duration", 30},
                                   {"created_at", QStringLiteral("2024-01-0%1T00:00:00.000").arg(i + 1)}});
        }));
    }

private slots:
    void init()
    {
        // Replacing the optional's value destroys the previous folder with its files, so no rows
        // carry over from one test to the next.
        m_dir.emplace();
        m_db = std::make_unique<LocalDatabase>(m_dir->filePath("gym_management.db"));
        // No open() comes first: this call is the first use of the database. As INTEGER PRIMARY
        // KEY, id is the table's rowid, which lets writeLog compare rowids with the ids it
        // inserted.
        await(m_db->execute("CREATE TABLE loose (id INTEGER PRIMARY KEY, v)"));
    }
    // Lets go of the database before the next init removes the folder that holds its file.
    void cleanup() { m_db.reset(); }

    // A column without a declared type keeps every storage class as written.
    void storageClasses_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("storedAs");
        QTest::addColumn<QVariant>("readBack");
        QTest::addRow("qint64") << QVariant(qint64(5)) << "integer" << QVariant(qint64(5));
        // Integers are read back as qint64 whatever type they went in as, so int 7 and true
        // (stored as 1) each need a separate readBack value.
        QTest::addRow("int") << QVariant(7) << "integer" << QVariant(qint64(7));
        QTest::addRow("bool") << QVariant(true) << "integer" << QVariant(qint64(1));
        QTest::addRow("double") << QVariant(2.5) << "real" << QVariant(2.5);
        // 3.0 must stay real. A column with numeric affinity would turn it into the integer 3.
        QTest::addRow("whole double") << QVariant(3.0) << "real" << QVariant(3.0);
        QTest::addRow("text") << QVariant("Zahra") << "text" << QVariant(QStringLiteral("Zahra"));
        // Empty text is a value and must not come back as null; the isNull comparison in the test
        // tells the two apart.
        QTest::addRow("empty text") << QVariant(QString("")) << "text" << QVariant(QString(""));
        QTest::addRow("Persian text") << QVariant("سلام") << "text" << QVariant(QStringLiteral("سلام"));
        QTest::addRow("null") << QVariant() << "null" << QVariant();
        // A null that carries the QString type is stored as plain NULL, so the type is gone when
        // it is read back.
        QTest::addRow("typed null") << QVariant(QMetaType::fromType<QString>()) << "null" << QVariant();
        QTest::addRow("blob") << QVariant(QByteArray("\x01\x02", 2)) << "blob"
                              << QVariant(QByteArray("\x01\x02", 2));
        // All six digits of the microseconds must survive, and the UTC zone shows as the final Z.
        const auto ts = Timestamp::fromFields({2024, 5, 6, 7, 8, 9, 123456}, Timestamp::Zone::Utc);
        QTest::addRow("timestamp") << QVariant::fromValue(ts) << "text"
                                   << QVariant(QStringLiteral("2024-05-06T07:08:09.123456Z"));
    }
    void storageClasses()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, storedAs);
        QFETCH(QVariant, readBack);
        await(m_db->insert("loose", {{"id", 1}, {"v", value}}));
        const auto rows = await(m_db->rawQuery("SELECT v, typeof(v) AS t FROM loose"));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(u"t").toString(), storedAs);
        const QVariant v = rows[0].value(u"v");
        // Type and nullness are compared on their own because QVariant's equality is too lenient:
        // an int 7 equals a qint64 7, and a null QString equals an empty one.
        QCOMPARE(v.typeId(), readBack.typeId());
        QCOMPARE(v.isNull(), readBack.isNull());
        QCOMPARE(v, readBack);
    }

    // The rows a connection wrote to a table, for a reader's cache: listed
    // while few and known, "unknown" when rows may have gone unheard.
    void writeLog_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("known");
        QTest::addColumn<QList<qint64>>("rowids");
        // The rowids come in the order of the writes: 3 is inserted, 1 updated, 2 deleted. The
        // first inserts of 1 and 2 are not listed again, as they precede the first takeWrites.
        QTest::addRow("insert, update, delete") << "rows" << true << QList<qint64>{3, 1, 2};
        QTest::addRow("another table only") << "other" << true << QList<qint64>{};
        QTest::addRow("more than the limit") << "many" << false << QList<qint64>{};
        // SQLite can empty a table without visiting its rows when there is no WHERE, so there are
        // no single rowids to list.
        QTest::addRow("delete without WHERE") << "truncate" << false << QList<qint64>{};
        // SQLite's update hook is not told of the row that a REPLACE conflict removes.
        QTest::addRow("insert or replace") << "replace" << false << QList<qint64>{};
    }
    void writeLog()
    {
        QFETCH(QString, write);
        QFETCH(bool, known);
        QFETCH(QList<qint64>, rowids);
        // The job collects its findings in a tuple instead of asserting, since QVERIFY and
        // QCOMPARE return without a value from the function they stand in. It captures write by
        // copy because it runs on another thread.
        auto job = [write](SqlConnection &c) {
            // Written before either reader has asked for anything. A reader's first takeWrites
            // answers "unknown" even so, and its log counts from that call on.
            c.insert("loose", {{"id", 1}, {"v", "a"}});
            c.insert("loose", {{"id", 2}, {"v", "b"}});
            // Two readers: each has a log of its own.
            const bool firstIsUnknown = !c.takeWrites("loose", "cache", 4).has_value() &&
                                        !c.takeWrites("loose", "count", 4).has_value();
            if (write == "rows") {
                c.insert("loose", {{"id", 3}, {"v", "c"}});
                c.update("loose", {{"v", "z"}}, "id = ?", {1});
                c.remove("loose", "id = ?", {2});
            } else if (write == "other") {
                // Neither the new table nor its row may show up in the log of loose. The answer is
                // a known, empty list, which is not the same as "unknown".
                c.execute("CREATE TABLE other (id INTEGER PRIMARY KEY)");
                c.insert("other", {{"id", 1}});
            } else if (write == "many") {
                // Five rows against the limit of 4 passed to takeWrites: one too many for a list.
                for (int id = 10; id < 15; ++id)
                    c.insert("loose", {{"id", id}});
            } else if (write == "truncate") {
                c.remove("loose");
            } else {
                // Id 1 exists already, so this insert really does displace a row.
                c.insert("loose", {{"id", 1}, {"v", "again"}}, ConflictRule::Replace);
            }
            const auto taken = c.takeWrites("loose", "cache", 4);
            // Taking empties the log, also after an "unknown": with no write in between, the next
            // answer is a known, empty list.
            const bool emptiedAfter =
                c.takeWrites("loose", "cache", 4) == std::optional<QList<qint64>>(QList<qint64>{});
            // The "count" reader has not asked since its first call, so it still gets the writes
            // that "cache" has already taken.
            const bool otherReaderSame = c.takeWrites("loose", "count", 4) == taken;
            return std::tuple{firstIsUnknown, taken, emptiedAfter, otherReaderSame};
        };
        const auto [firstIsUnknown, taken, emptiedAfter, otherReaderSame] = await(m_db->run(std::move(job)));
        QVERIFY(firstIsUnknown);
        QCOMPARE(taken.has_value(), known);
        // An "unknown" answer holds no list, and reading through an empty optional is undefined.
        if (known)
            QCOMPARE(*taken, rowids);
        QVERIFY(emptiedAfter);
        QVERIFY(otherReaderSame);
    }

    void unsupportedValueIsRefused()
    {
        // A string list has no matching storage class. Had the insert succeeded, errorOf would
        // return an empty string and the check below would fail.
        const QString error = errorOf(m_db->insert("loose", {{"id", 1}, {"v", QStringList{"a"}}}));
        QVERIFY2(error.contains("cannot be stored"), qPrintable(error));
    }

    void queryOptions_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<int>("limit");  // -1: none
        QTest::addColumn<int>("offset"); // -1: none
        QTest::addColumn<QString>("expected");
        QTest::addRow("all, storage order")
            << QStringList{} << "" << QVariantList{} << "" << -1 << -1 << "p1 p2 p3 p4 p5";
        QTest::addRow("ordered") << QStringList{} << "" << QVariantList{} << "created_at DESC" << -1 << -1
                                 << "p5 p4 p3 p2 p1";
        // The price condition leaves p2 to p5; of these Silver, Bronze and Student contain an "e"
        // and Day pass does not.
        QTest::addRow("where with args") << QStringList{} << "price > ? AND name LIKE ?"
                                         << QVariantList{15.0, "%e%"} << "" << -1 << -1 << "p2 p3 p5";
        QTest::addRow("limit") << QStringList{} << "" << QVariantList{} << "id" << 2 << -1 << "p1 p2";
        QTest::addRow("limit and offset")
            << QStringList{} << "" << QVariantList{} << "id" << 2 << 3 << "p4 p5";
        // SQLite accepts OFFSET only after a LIMIT, so an offset alone has to work without the
        // caller giving a limit.
        QTest::addRow("offset only") << QStringList{} << "" << QVariantList{} << "id" << -1 << 4 << "p5";
        // A column may be an expression. All five plans have duration 30, so the single row holds
        // 5.
        QTest::addRow("expression column") << QStringList{"COUNT(*) as count"} << "duration = ?"
                                           << QVariantList{30} << "" << -1 << -1 << "5";
        QTest::addRow("no match") << QStringList{} << "id = ?" << QVariantList{"x"} << "" << -1 << -1 << "";
    }
    void queryOptions()
    {
        QFETCH(QStringList, columns);
        QFETCH(QString, where);
        QFETCH(QVariantList, args);
        QFETCH(QString, orderBy);
        QFETCH(int, limit);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        addPlans();
        // Limit and offset start out unset; the -1 of the data table stands for that and is never
        // passed on.
        QueryOptions options{columns, where, args, orderBy};
        if (limit >= 0)
            options.limit = limit;
        if (offset >= 0)
            options.offset = offset;
        QStringList got;
        // Only the first column is compared. With no columns named, that is the plan's id.
        for (const Row &row : await(m_db->query("plans", options)))
            got << row.values().first().toString();
        QCOMPARE(got.join(' '), expected);
    }

    void rowsKeepColumnOrder()
    {
        addPlans();
        // The columns are asked for in an order that is neither alphabetical nor id first, so a
        // sorted or table-ordered row would be noticed.
        const auto rows =
            await(m_db->query("plans", {.columns = {"name", "id"}, .where = "id = ?", .args = {"p2"}}));
        QCOMPARE(rows.size(), 1);
        // The extra parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        QCOMPARE(rows[0].columns(), (QStringList{"name", "id"}));
        QCOMPARE(rows[0].value(u"name"), QVariant("Silver"));
    }

    void conflictRules_data()
    {
        QTest::addColumn<ConflictRule>("rule");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("nameAfter");
        QTest::addColumn<qint64>("result");
        QTest::addColumn<bool>("replacedWhole"); // columns the row leaves out are reset
        // The insert fails here, so the -1 is a filler that is never compared.
        QTest::addRow("abort") << ConflictRule::Abort << "UNIQUE constraint failed: plans.id"
                               << "Gold" << qint64(-1) << false;
        QTest::addRow("ignore") << ConflictRule::Ignore << ""
                                << "Gold" << qint64(0) << false;
        // Replace deletes p1 and inserts it anew. The highest rowid left is 5, so the new row gets
        // 6.
        QTest::addRow("replace") << ConflictRule::Replace << ""
                                 << "Platinum" << qint64(6) << true;
        // The row keeps its rowid 1, yet columns left out are reset just as with Replace.
        QTest::addRow("replace by id") << ConflictRule::ReplaceById << ""
                                       << "Platinum" << qint64(1) << true;
    }
    void conflictRules()
    {
        QFETCH(ConflictRule, rule);
        QFETCH(QString, error);
        QFETCH(QString, nameAfter);
        QFETCH(qint64, result);
        QFETCH(bool, replacedWhole);
        addPlans();
        // Moves is_deleted away from its default of 0, so that a reset by the insert below can be
        // seen.
        await(m_db->update("plans", {{"is_deleted", 1}}, "id = ?", {"p1"}));
        const Row row = {{"id", "p1"}, {"name", "Platinum"}};
        if (error.isEmpty())
            QCOMPARE(await(m_db->insert("plans", row, rule)), result);
        else
            QCOMPARE(errorOf(m_db->insert("plans", row, rule)), error);
        const auto rows = await(m_db->query("plans", {.where = "id = ?", .args = {"p1"}}));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(u"name").toString(), nameAfter);
        // The new row gives no price: it is null after a whole replacement and still 10 when the
        // old row stays.
        QCOMPARE(rows[0].isNull(u"price"), replacedWhole);
        QCOMPARE(rows[0].value(u"is_deleted"),
                 QVariant(qint64(replacedWhole ? 0 : 1))); // back to its default
    }

    // Consecutive inserts of other shapes, or after a schema change, get their own statement.
    void insertStatementsFollowTheRow()
    {
        await(m_db->transaction([](SqlConnection &c) {
            c.insert("loose", {{"id", 1}, {"v", "a"}});
            // The same columns in another order. Binding these values by position to the previous
            // statement would put "b" into id.
            c.insert("loose", {{"v", "b"}, {"id", 2}});
            c.insert("loose", {{"id", 3}});
        }));
        QCOMPARE(await(m_db->rawQuery("SELECT group_concat(id || ':' || ifnull(v, '-')) AS r FROM loose"))[0]
                     .value(u"r"),
                 QVariant("1:a,2:b,3:-"));

        await(m_db->insert("loose", {{"id", 1}, {"v", "x"}}, ConflictRule::ReplaceById));
        // The column is added between two inserts of the same shape. A statement kept from before
        // would not know w and could not reset it.
        await(m_db->execute("ALTER TABLE loose ADD COLUMN w DEFAULT 5"));
        // Without a condition the update reaches every row, so w is 9 until the next insert has to
        // bring back the default 5.
        await(m_db->update("loose", {{"w", 9}}));
        await(m_db->insert("loose", {{"id", 1}, {"v", "y"}}, ConflictRule::ReplaceById));
        const auto rows = await(m_db->query("loose", {.where = "id = ?", .args = {1}}));
        QCOMPARE(rows[0].value(u"v"), QVariant("y"));
        QCOMPARE(rows[0].value(u"w"), QVariant(qint64(5)));
    }

    void updateAndRemoveCount()
    {
        addPlans();
        // Prices 30, 40 and 50 match. The removal then also counts three, which relies on new
        // plans not having is_active set to 1.
        QCOMPARE(await(m_db->update("plans", {{"is_active", 1}}, "price >= ?", {30.0})), qint64(3));
        QCOMPARE(await(m_db->remove("plans", "is_active = ?", {1})), qint64(3));
        QCOMPARE(await(m_db->query("plans")).size(), 2);
    }

    void transactionCommitsOrRollsBack()
    {
        const qint64 rows = await(m_db->transaction([](SqlConnection &c) {
            c.insert("loose", {{"id", 1}, {"v", "a"}});
            c.insert("loose", {{"id", 2}, {"v", "b"}});
            // The count is read inside the transaction, which sees its own uncommitted rows, and
            // travels back to the caller as the result of the task.
            return qint64(c.rawQuery("SELECT * FROM loose").size());
        }));
        QCOMPARE(rows, qint64(2));

        const QString error = errorOf(m_db->transaction([](SqlConnection &c) {
            // This insert succeeds by itself, but the failure of the next one must undo it,
            // leaving the two earlier rows.
            c.insert("loose", {{"id", 3}, {"v", "c"}});
            c.insert("loose", {{"id", 1}, {"v", "again"}}); // fails
        }));
        QCOMPARE(error, "UNIQUE constraint failed: loose.id");
        QCOMPARE(await(m_db->query("loose")).size(), 2);

        // A nested transaction (savepoint) rolls back alone.
        await(m_db->transaction([](SqlConnection &c) {
            c.insert("loose", {{"id", 4}, {"v", "kept"}});
            // The exception is caught within the outer job. If it escaped, the outer transaction
            // would roll back as well and row 4 would be lost.
            try {
                c.transaction([](SqlConnection &inner) {
                    inner.insert("loose", {{"id", 5}, {"v", "dropped"}});
                    throw AppError("stop");
                });
            } catch (const AppError &) {
            }
        }));
        QCOMPARE(
            await(m_db->rawQuery("SELECT group_concat(id) AS ids FROM loose"))[0].value(u"ids").toString(),
            "1,2,4");
    }

    void jobsRunInIssueOrderOnTheWorker()
    {
        QThread *caller = QThread::currentThread();
        auto workerThread = std::make_shared<QThread *>(nullptr);
        // The inserts are issued without awaiting any of them. No id is given, so ids show the
        // order in which the jobs ran and v the order in which they were issued.
        std::vector<QCoro::Task<qint64>> pending;
        for (int i = 1; i <= 20; ++i)
            pending.push_back(m_db->insert("loose", {{"v", i}}));
        auto check = m_db->run([workerThread](SqlConnection &c) {
            *workerThread = QThread::currentThread();
            // Issued last but awaited first: it sees all 20 rows only if every earlier job has
            // already run.
            return c.rawQuery("SELECT group_concat(v) AS vs FROM (SELECT v FROM loose ORDER BY id)");
        });
        const auto rows = await(std::move(check));
        QCOMPARE(QThread::currentThread(), caller);
        // Read only after the await, when the job that sets it has finished.
        QVERIFY(*workerThread && *workerThread != caller);
        QCOMPARE(rows[0].value(u"vs").toString(), "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20");
        // Awaiting the remaining tasks brings out the exception of an insert that failed.
        for (auto &task : pending)
            await(std::move(task));
    }

    void namesAreChecked_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("error");
        QTest::addRow("insert unknown column") << "insert"
                                               << "table plans has no column named colour";
        QTest::addRow("update unknown column") << "update"
                                               << "table plans has no column named colour";
        // Pasted between double quotes, this name would end the quoting and add a second
        // assignment. It has to be compared as a whole with the table's columns, so the message
        // repeats it in full.
        QTest::addRow("column with SQL in it") << "inject"
                                               << "table plans has no column named name\" = 'x', \"price";
        QTest::addRow("query unknown table") << "query"
                                             << "no such table: plans; DROP TABLE plans";
        QTest::addRow("remove unknown table") << "remove"
                                              << "no such table: ghosts";
    }
    void namesAreChecked()
    {
        QFETCH(QString, operation);
        QFETCH(QString, error);
        addPlans();
        // Stays empty for an operation that no branch handles, which then fails the comparison.
        QString got;
        if (operation == "insert")
            got = errorOf(m_db->insert("plans", {{"id", "x"}, {"colour", "red"}}));
        else if (operation == "update")
            got = errorOf(m_db->update("plans", {{"colour", "red"}}));
        else if (operation == "inject")
            got = errorOf(m_db->update("plans", {{"name\" = 'x', \"price", 1}}));
        else if (operation == "query")
            got = errorOf(m_db->query("plans; DROP TABLE plans"));
        else if (operation == "remove")
            got = errorOf(m_db->remove("ghosts"));
        QCOMPARE(got, error);
        // The refused calls must have had no effect: the table still exists with its five plans.
        QCOMPARE(await(m_db->query("plans")).size(), 5);
    }

    void statementMistakes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<QString>("error");
        QTest::addRow("too few arguments")
            << "SELECT * FROM plans WHERE id = ? AND name = ?" << QVariantList{"p1"}
            << "The statement takes 2 arguments but 1 were given";
        // The refusal must come before the DELETE takes effect, which the count of plans at the
        // end of the test confirms.
        QTest::addRow("two statements")
            << "SELECT 1; DELETE FROM plans" << QVariantList{} << "Only one SQL statement may be given here";
        QTest::addRow("SQLite's message")
            << "SELECT colour FROM plans" << QVariantList{} << "no such column: colour";
    }
    void statementMistakes()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, args);
        QFETCH(QString, error);
        addPlans();
        QCOMPARE(errorOf(m_db->rawQuery(sql, args)), error);
        QCOMPARE(await(m_db->query("plans")).size(), 5);
    }

    void executeRunsEveryStatement()
    {
        // The comment after the last semicolon is not a statement and must not cause an error.
        await(m_db->execute("INSERT INTO loose (v) VALUES (1); INSERT INTO loose (v) VALUES (2); -- done"));
        // Arguments bind from left to right: the row holding 2 becomes 10, and the row holding 1
        // is left alone.
        await(m_db->execute("UPDATE loose SET v = ? WHERE v = ?", {10, 2}));
        QCOMPARE(await(m_db->rawQuery("SELECT group_concat(v) AS vs FROM loose"))[0].value(u"vs").toString(),
                 "1,10");
    }
};

QTEST_MAIN(LocalDatabaseTest)
#include "tst_localdatabase.moc"
