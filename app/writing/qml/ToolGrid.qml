import QtQuick

// Three flexible columns of tool tiles.
Grid {
    id: grid

    property var tiles: []
    signal picked(string tool, int index)

    columns: 3
    columnSpacing: 6
    rowSpacing: 6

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
        }
    }
}
