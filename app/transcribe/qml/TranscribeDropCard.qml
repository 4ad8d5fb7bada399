import QtQuick
import Lumavert.Ui

// The dashed card at the top of the Transcribe page: it asks for files to be dropped on the
// page or chosen, and shows when a drag with files hovers.
Item {
    id: card

    property bool targeted: false
    signal chooseFiles()

    objectName: "dropCard"
    implicitHeight: Math.max(96, column.implicitHeight + 32)
    Accessible.role: Accessible.Grouping
    Accessible.name: "Drop area: drop a voice message, recording or video here, or choose files"

    Rectangle {
        objectName: "dropFill"
        anchors.fill: parent
        radius: 12
        color: card.targeted ? Tokens.primaryContainer : Tokens.surface
        opacity: card.targeted ? 0.45 : 0.35
        Behavior on color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
    // The dashed border, stroked inside the edge.
    Canvas {
        id: border
        objectName: "dropBorder"
        anchors.fill: parent
        readonly property color stroke: card.targeted ? Tokens.primary : Tokens.ink3
        readonly property real lineWidth: card.targeted ? 2 : 1.5
        onStrokeChanged: requestPaint()
        onLineWidthChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = lineWidth
            const r = 12 - w / 2
            const x = w / 2
            const y = w / 2
            const width = border.width - w
            const height = border.height - w
            ctx.strokeStyle = stroke
            ctx.lineWidth = w
            ctx.lineCap = "butt"
            ctx.lineJoin = "miter"
            ctx.setLineDash([7 / w, 5 / w])
            ctx.beginPath()
            ctx.moveTo(x + r, y)
            ctx.lineTo(x + width - r, y)
            ctx.arcTo(x + width, y, x + width, y + r, r)
            ctx.lineTo(x + width, y + height - r)
            ctx.arcTo(x + width, y + height, x + width - r, y + height, r)
            ctx.lineTo(x + r, y + height)
            ctx.arcTo(x, y + height, x, y + height - r, r)
            ctx.lineTo(x, y + r)
            ctx.arcTo(x, y, x + r, y, r)
            ctx.closePath()
            ctx.stroke()
        }
    }
    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 6
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8
            Icon {
                objectName: "dropSymbol"
                anchors.verticalCenter: parent.verticalCenter
                name: card.targeted ? "arrow.down.circle.fill" : "square.and.arrow.down"
                size: 18
                color: card.targeted ? Tokens.primary : Tokens.ink2
            }
            Text {
                objectName: "dropTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: card.targeted ? "Drop to transcribe" : "Drop a voice message, recording or video here"
                textFormat: Text.PlainText
                font: Typography.sized(14, Font.DemiBold)
                color: Tokens.ink
            }
        }
        Flow {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, kinds.implicitWidth + 6 + choose.implicitWidth)
            spacing: 6
            Text {
                id: kinds
                width: Math.min(implicitWidth, column.width)
                text: "Voice notes, any audio or video file (MP3, M4A, MP4, MOV, MKV, WebM…), or transcripts ·"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: Typography.sized(12, Font.Normal)
                color: Tokens.ink2
            }
            Text {
                id: choose
                objectName: "chooseFiles"
                text: "Choose Files…"
                textFormat: Text.PlainText
                font: Typography.sized(12, Font.DemiBold)
                color: Tokens.primary
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: card.chooseFiles()
                activeFocusOnTab: true
                Keys.onSpacePressed: card.chooseFiles()
                Keys.onReturnPressed: card.chooseFiles()
                FocusMark {}
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.chooseFiles()
                }
            }
        }
    }
}
