/*
 * Builds a ZIP in two phases: the loop registers each source with libzip, and zip_close then
 * reads, compresses and writes them. Progress and cancelling therefore work through callbacks that
 * libzip runs inside zip_close, sharing one CallbackState on the stack of write(). Once the
 * archive is open, a libzip failure discards it and removes the file before AppError is thrown.
 */
#include "settings/backup/ZipWriter.h"

#include "common/AppError.h"

#include <QFile>
#include <QStringList>

#include <zip.h>

#include <cmath>

namespace trelvo::zipwriter {

namespace {

struct CallbackState
{
    const Progress *progress = nullptr;
    const std::atomic_bool *cancel = nullptr;
    int total = 0;
    // Starts at -1 so that a count of 0 differs from it and is reported.
    int lastDone = -1;
};

QString archiveError(zip_t *archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

// Turns libzip's fraction into a count of files and reports it when it changes. The 1e-9 makes up
// for rounding: 0.29 of 100 files computes as 28.999999999999996, which floor alone would turn
// into 28 instead of 29.
void onProgress(zip_t *, double fraction, void *data)
{
    auto *state = static_cast<CallbackState *>(data);
    // libzip moves the fraction entry by entry while it writes.
    const int done = std::clamp(int(std::floor(fraction * state->total + 1e-9)), 0, state->total);
    if (done != state->lastDone && state->progress && *state->progress) {
        state->lastDone = done;
        (*state->progress)(done, state->total);
    }
}

int onCancel(zip_t *, void *data)
{
    auto *state = static_cast<CallbackState *>(data);
    // A non-zero answer makes zip_close stop and fail.
    return state->cancel && state->cancel->load() ? 1 : 0;
}

// Pictures in these formats are compressed already: deflating them again
// costs time and saves next to nothing, so they are stored as they are.
zip_int32_t compressionFor(const QString &name)
{
    static const QStringList stored{QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                    QStringLiteral(".webp"), QStringLiteral(".gif")};
    for (const QString &suffix : stored) {
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return ZIP_CM_STORE;
    }
    return ZIP_CM_DEFLATE;
}

} // namespace

void write(const QString &path, const QList<Entry> &entries, const Progress &progress,
           const std::atomic_bool *cancel)
{
    // ZIP_EXCL refuses an existing file, so an old one has to go first. It stays gone even when
    // the writing fails later.
    QFile::remove(path);
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!archive) {
        zip_error_t detail;
        zip_error_init_with_code(&detail, error);
        // Copied before zip_error_fini, which frees what the error holds.
        const QString text = QString::fromUtf8(zip_error_strerror(&detail));
        zip_error_fini(&detail);
        throw AppError(QStringLiteral("Cannot create %1: %2").arg(path, text));
    }
    // The text must be built before the call, as zip_discard frees the archive that holds the
    // error.
    auto fail = [&](const QString &text) {
        zip_discard(archive);
        QFile::remove(path);
        throw AppError(text);
    };
    for (const Entry &entry : entries) {
        // Opened now, read only while the archive is written at zip_close.
        zip_source_t *source = zip_source_file(archive, QFile::encodeName(entry.source).constData(), 0, -1);
        if (!source)
            fail(QStringLiteral("Cannot read %1: %2").arg(entry.source, archiveError(archive)));
        const zip_int64_t index =
            zip_file_add(archive, entry.name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive owns a source once it is added; after a failed add it still has to be
            // freed here.
            zip_source_free(source);
            fail(QStringLiteral("Cannot add %1: %2").arg(entry.name, archiveError(archive)));
        }
        // The upper 16 bits of the attributes hold the Unix mode: 0100000 for a regular file plus
        // 0644.
        if (zip_set_file_compression(archive, zip_uint64_t(index), compressionFor(entry.name), 0) < 0 ||
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(0100644) << 16) < 0)
            fail(QStringLiteral("Cannot add %1: %2").arg(entry.name, archiveError(archive)));
    }
    CallbackState state{&progress, cancel, int(entries.size()), -1};
    // 0.001 is the step between reports, so with 5000 files the count can move by about 5 at a
    // time.
    zip_register_progress_callback_with_state(archive, 0.001, onProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(archive, onCancel, nullptr, &state);
    if (progress)
        progress(0, int(entries.size()));
    if (zip_close(archive) < 0) {
        // The flag decides the wording: a failure while it is set reads as Cancelled, whatever
        // libzip says. A failed zip_close leaves the archive open, hence the discard below.
        const bool cancelled = cancel && cancel->load();
        const QString text = cancelled ? QStringLiteral("Cancelled") : archiveError(archive);
        zip_discard(archive);
        QFile::remove(path);
        throw AppError(cancelled ? text : QStringLiteral("Cannot write %1: %2").arg(path, text));
    }
    if (progress)
        progress(int(entries.size()), int(entries.size()));
}

} // namespace trelvo::zipwriter
