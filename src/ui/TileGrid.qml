import QtQuick
import QtQuick.Controls
import Trelvo

// Not a bound component file (pragma ComponentBehavior: Bound): the grid is
// the root, so its footer is built in the context of the screen that uses
// it, and Qt 6.4 refuses to build a bound component there ("Component is not
// ready": the loading-more tile never showed). qmllint cannot tell that the
// grid's id reached from inside the footer exists; those lines are exempted.

// The card grid of the list screens. Narrow: one column of tiles twice as
// wide as high. Wide: as many columns as fit tiles of at most `maxTileWidth`,
// each `aspect` times as wide as high. Spacing 16 both ways. While
// `loadingMore`, a tile with a progress indicator follows the last card;
// `nearEnd` fires whenever the scroll comes within 200 pixels of the end.
GridView {
    id: grid
    property bool wide: false
    property real maxTileWidth: 400
    property real aspect: 1.7
    property bool loadingMore: false
    readonly property real spacing: 16
    readonly property int columns: wide ? Math.max(1, Math.ceil((width + spacing) / (maxTileWidth + spacing))) : 1
    readonly property real tileWidth: Math.max(1, (width - (columns - 1) * spacing) / columns)
    readonly property real tileHeight: tileWidth / (wide ? aspect : 2)

    signal nearEnd()

    // Where a tile sits in its cell, measured from the cell's start side
    // (anchor it to the left with this margin; mirroring swaps both). Cells
    // split the width evenly, so the view never drops a column, and the
    // tiles keep 16 between them with the outer ones flush with the edges.
    function tileOffset(index) {
        return (index % columns) * (tileWidth + spacing - cellWidth)
    }

    clip: true
    cellWidth: Math.floor(width / columns)
    cellHeight: tileHeight + spacing
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}
    // Wheel and drag both end here.
    onContentYChanged: {
        if (contentHeight > 0 && contentY + height >= contentHeight + originY - 200)
            nearEnd()
    }

    footer: Item {
        id: footerTile
        width: grid.width // qmllint disable unqualified
        height: grid.loadingMore ? grid.tileHeight + grid.spacing : 0 // qmllint disable unqualified
        visible: grid.loadingMore // qmllint disable unqualified
        Rectangle {
            objectName: "loadingMoreTile"
            anchors.left: parent.left
            width: grid.tileWidth // qmllint disable unqualified
            height: grid.tileHeight // qmllint disable unqualified
            radius: Theme.radius
            color: Theme.surface
            border.color: Theme.outline
            BusyIndicator {
                anchors.centerIn: parent
                // Turning only while in view: a list that may have more
                // pages keeps this tile after its last card, and a turning
                // indicator out of sight would keep the window drawing.
                running: grid.loadingMore && footerTile.y < grid.contentY + grid.height // qmllint disable unqualified
                // Hidden with it: the style fades a stopped indicator out, and
                // a fade that starts while the grid is hidden or the tile out
                // of sight never ends, so the indicator went on turning.
                visible: running
            }
        }
    }
}
