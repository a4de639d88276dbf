/*
 * Opens the local database at start and turns the outcome into state the root window can bind to.
 * On success, outside pictures are adopted before m_ready is set; on failure the problem, place
 * and detail are filled instead. Both paths then set m_settled and emit changed before
 * databaseSettled, so listeners find the final values.
 */
#include "app/StartupState.h"

#include "data/DataFolder.h"
#include "data/LocalDatabase.h"
#include "data/PhotoFolder.h"
#include "photos/PhotoAdoption.h"

#include <QPointer>

#include <cstdio>

namespace trelvo {

StartupState::StartupState(QObject *parent) : QObject(parent) {}

StartupState &StartupState::instance()
{
    static StartupState *state = new StartupState();
    return *state;
}

StartupState *StartupState::create(QQmlEngine *, QJSEngine *)
{
    auto *state = &instance();
    // The engine would otherwise take ownership and could delete the object that instance() still
    // hands out.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

QCoro::Task<void> StartupState::openDatabase(LocalDatabase &database)
{
    QString problem;
    QString place;
    QString detail;
    try {
        co_await database.open();
    } catch (const datafolder::FolderError &e) {
        problem = datafolder::FolderError::reasonName(e.reason());
        place = e.place();
        detail = e.detail();
        std::fprintf(stderr, "Trelvo: %s\n", qPrintable(e.message()));
    } catch (const std::exception &e) {
        // A failure without a folder reason is filed as "other", with the database path as its
        // place.
        problem = QStringLiteral("other");
        place = database.path();
        detail = errorText(e);
        std::fprintf(stderr, "Trelvo: %s\n", qPrintable(detail));
    }
    if (problem.isEmpty()) {
        // Before the screens read a row: they show only pictures inside.
        co_await adoptOutsidePhotos(database, photofolder::root(), oldImagesFolder());
        m_ready = true;
        std::fprintf(stderr, "Trelvo: database ready at %s\n", qPrintable(database.path()));
    } else {
        m_problem = problem;
        m_place = place;
        m_detail = detail;
    }
    std::fflush(stderr);
    m_settled = true;
    emit changed();
    emit databaseSettled();
}

} // namespace trelvo
