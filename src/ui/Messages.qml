pragma Singleton
import QtQuick

// Where screens send the texts the message bar shows for 4 seconds.
QtObject {
    signal shown(string text, string kind)

    function error(text) { shown(text, "error") }
    function success(text) { shown(text, "success") }
    function info(text) { shown(text, "info") }

    // The localized form of a failure's text: a known sentence in the UI
    // language, anything else after "Error: ".
    // The message alone, translated when it is one of the program's own.
    function plainText(message) {
        let text = String(message)
        if (text.startsWith("Error: "))
            text = text.substring(7)
        if (text.startsWith("Exception: "))
            text = text.substring(11)
        return qsTranslate("Trelvo", text)
    }

    function errorText(message) {
        let text = String(message)
        if (text.startsWith("Error: "))
            text = text.substring(7)
        if (text.startsWith("Exception: "))
            text = text.substring(11)
        const localized = qsTranslate("Trelvo", text)
        if (localized !== text)
            return localized
        return qsTr("Error: %1").arg(text)
    }
}
