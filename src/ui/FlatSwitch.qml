import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Trelvo

// A switch with a flat knob: the style's raised knob is drawn through a
// shader effect, which the software renderer leaves out (the knob would
// vanish).
Switch {
    Component.onCompleted: indicator.Material.elevation = 0
    Material.accent: Theme.primary
}
