import QtQuick
import QtQuick.Controls.Basic as C
import Lumavert.Ui

// Three flexible columns of tool tiles, and the help of the tile under the pointer or with the
// keyboard focus. The grid tracks the pointer itself: a disabled tile sees no hover, and its help
// says why it is disabled.
Grid {
    id: grid

    property var tiles: []
    signal picked(string tool, int index)

    readonly property Item pointed: gridHover.hovered
        ? grid.childAt(gridHover.point.position.x, gridHover.point.position.y) : null
    readonly property Item helped: pointed && pointed.helpText !== undefined ? pointed
        : focusedTile
    property Item focusedTile: null

    columns: 3
    columnSpacing: 6
    rowSpacing: 6

    HoverHandler { id: gridHover }

    Repeater {
        model: grid.tiles
        delegate: ToolTile {
            required property var modelData
            required property int index
            objectName: "tile_" + (modelData.tool !== undefined ? modelData.tool : "custom" + index)
            width: (grid.width - 2 * grid.columnSpacing) / 3
            symbol: modelData.symbol
            title: modelData.title
            enabled: modelData.enabled
            number: modelData.number
            help: modelData.help
            onClicked: grid.picked(modelData.tool !== undefined ? modelData.tool : "", index)
            onVisualFocusChanged: {
                if (visualFocus)
                    grid.focusedTile = this
                else if (grid.focusedTile === this)
                    grid.focusedTile = null
            }
        }
    }

    C.Popup {
        id: tip
        objectName: "tileHelp"
        readonly property Item tile: grid.helped
        // The pointer rests a moment before help shows; the keyboard gets it at once.
        visible: tile !== null && tile.helpText !== "" && (rest.done || tile === grid.focusedTile)
        x: tile ? Math.min(tile.x, grid.width - width) : 0
        y: tile ? tile.y + tile.height + 4 : 0
        padding: 6
        closePolicy: C.Popup.NoAutoClose

        Timer {
            id: rest
            property bool done: false
            interval: 500
            running: grid.pointed !== null
            onTriggered: done = true
            onRunningChanged: if (!running) done = false
        }
        contentItem: Text {
            objectName: "tileHelpText"
            text: tip.tile ? tip.tile.helpText : ""
            textFormat: Text.PlainText
            font: Typography.sized(11, Font.Normal)
            color: Tokens.ink
        }
        background: Rectangle {
            radius: 5
            color: Tokens.surface
            border.width: 0.5
            border.color: Tokens.hairline
        }
    }
}
