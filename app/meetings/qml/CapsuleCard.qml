import QtQuick
import Lumavert.Ui

// The frame of the one-line cards (warning, countdown, tip, notes on): a glass capsule around a
// row, at least 42 high and, unless `minimumWidth` says otherwise, 420 wide.
GlassSurface {
    id: capsule

    property real minimumWidth: 420
    property real maximumWidth: 556
    // The row's width without its flexible space at more than its minimum.
    property real naturalWidth: row.implicitWidth
    default property alias items: row.data
    readonly property alias row: row

    width: Math.min(maximumWidth, Math.max(minimumWidth, naturalWidth + 36))
    height: Math.max(42, row.implicitHeight + 12)
    glassStyle: "pill"
    radius: -1
    edge: true

    Row {
        id: row
        x: 18
        width: capsule.width - 36
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
    }
}
