pragma Singleton
import QtQuick

// Colours, sizes and type of the one light theme.
QtObject {
    readonly property color primary: "#009688"
    readonly property color primaryDark: "#00796B"
    readonly property color textOnPrimary: "#FFFFFF"
    readonly property color primaryContainer: "#C9EDE8"
    readonly property color textOnPrimaryContainer: "#00201D"
    readonly property color secondary: "#FF9800"
    readonly property color secondaryContainer: "#FFE0B2"
    readonly property color background: "#F4F8F7"
    readonly property color surface: "#FFFFFF"
    readonly property color surfaceVariant: "#E7EFED"
    readonly property color outline: "#C2CFCC"
    readonly property color outlineStrong: "#8A9A97"
    readonly property color text: "#172321"
    readonly property color textMuted: "#55655F"
    readonly property color error: "#F44336"
    readonly property color errorContainer: "#FDECEA"
    readonly property color success: "#4CAF50"
    readonly property color successContainer: "#E8F5E9"
    readonly property color neutralBar: "#323232"

    readonly property int radiusSmall: 8
    readonly property int radius: 12
    readonly property int radiusLarge: 20
    readonly property int spacing: 16

    readonly property string fontFamily: "Inter"
    readonly property string iconFamily: "Material Icons"

    // Window width from which lists show tiles instead of one column.
    readonly property int wideBreakpoint: 600
}
