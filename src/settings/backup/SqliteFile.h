#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace trelvo {

// A database file that backup and restore open beside the live database (a
// copy being written, a backup being checked), on their own threads and
// without the program's connection and schema. Each failure is thrown as an
// AppError with the text its caller gave for that kind of step, followed by
// SQLite's own words.
class SqliteFile
{
public:
    enum class Mode
    {
        ReadOnly,
        ReadWrite,
        Create
    };
    struct Texts
    {
        QString open;  // the file cannot be opened or created
        QString read;  // a query fails or stops early
        QString write; // a statement, the copy or the closing fails
    };

    SqliteFile(const QString &path, Mode mode, Texts texts);
    ~SqliteFile();
    SqliteFile(const SqliteFile &) = delete;
    SqliteFile &operator=(const SqliteFile &) = delete;

    // The first column of every row, as text (NULL reads as empty). A read
    // that stops early, as on a damaged page, throws rather than passing for
    // a short answer.
    QStringList column(const QString &sql, const QStringList &args = {}) const;
    void exec(const QString &sql, const QStringList &args = {});
    // Replaces this file's content with `source`'s main database, page by
    // page, in one step: one snapshot of it, WAL content included.
    void copyFrom(sqlite3 *source);
    // Closes the file and throws when SQLite cannot finish writing it.
    void close();

private:
    [[noreturn]] void fail(const QString &what, int rc = 0) const;

    sqlite3 *m_db = nullptr;
    Texts m_texts;
};

} // namespace trelvo
