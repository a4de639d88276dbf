import QtQuick

// One of a screen's dialogs, built the first time it is wanted rather than
// with the screen on every visit. The dialog comes from its file: Qt 6.4 will
// not build a screen's bound inline component through a Loader of another
// file when the screen itself came from a Loader.
Loader {
    // The dialog's file (Qt.resolvedUrl in the screen) and the properties it
    // is built with: at least its parent, the screen.
    property url file
    property var initial: ({})

    function dialog() {
        if (!item)
            setSource(file, initial)
        return item
    }
}
