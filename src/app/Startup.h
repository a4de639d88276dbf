#pragma once

#include <QStringList>

class QGuiApplication;
class QQmlApplicationEngine;

namespace trelvo {

// Steps shared by the program and the screenshot tool: application identity,
// style and font. Must run right after the QGuiApplication is created.
void prepareApplication(QGuiApplication &app);

// Starts the services that follow the machine's state for the whole run.
void startBackgroundServices();
// Drops and reads again the held lists that show rows of these tables.
void refreshListsAfterSync(const QStringList &tables);

// Loads the root window (AppRoot) into the engine. Returns false when it fails.
bool loadRoot(QQmlApplicationEngine &engine);

// The program entry: the start-up sequence, then the event loop.
int runApplication(int argc, char *argv[]);

} // namespace trelvo
